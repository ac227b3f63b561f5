#pragma once

#include "engine/ui/Widget.h"

namespace engine::ui {

// A widget that holds and places other widgets. So far it carries what the widgets inside it
// ask of it: whether it clips them, which also limits where they can be touched.
class Layout : public Widget {
public:
    // Autoreleased, or null when init fails.
    static Layout* create();

    ~Layout() override;

    std::string getDescription() const override;

    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    virtual bool isClippingEnabled() const { return _clippingEnabled; }

protected:
    Layout() = default;

    Widget* createEmptyClone() override;

    bool _clippingEnabled = false;
};

} // namespace engine::ui
