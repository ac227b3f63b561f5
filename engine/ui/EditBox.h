#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace engine::ui {

class EditBoxDelegate;
class EditBoxImpl;

// A one-line or multi-line text entry. A tap on it opens the keyboard; the return key of a
// one-line box, or a tap elsewhere, ends the editing. Reports go to the delegate.
class EditBox : public Widget {
public:
    // Autoreleased, or null when init fails.
    static EditBox* create(const Size& size);

    EditBox();
    ~EditBox() override;

    bool init() override;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    std::string getText() const;
    void setText(const std::string& text);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    // Negative: no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const;
    void setInputMode(int mode);
    void setInputFlag(int flag);
    void setReturnType(int kind);
    // How wide a text is drawn; the first value of queryImpl comes from it.
    void setTextMeasure(std::function<float(const std::string&)> measure);

    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const;

    std::vector<float> queryImpl() const;
    void notifyImpl();

    // What is drawn: the text (dots for a secret one) and the text being composed, or the
    // placeholder when both are empty.
    std::string getDisplayText() const;
    bool isShowingPlaceHolder() const;
    // The text shown changed.
    virtual void refreshText() {}

    EditBoxImpl* getImpl() const { return _impl.get(); }

protected:
    // A tap that ends on the box opens the keyboard.
    void fireReleaseEvent() override;
    void onExit() override;
    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

private:
    bool onTouchElsewhere(Touch* touch);

    std::unique_ptr<EditBoxImpl> _impl;
    EditBoxDelegate* _delegate = nullptr;
    EventListenerTouchOneByOne* _elsewhereListener = nullptr;
};

}  // namespace engine::ui
