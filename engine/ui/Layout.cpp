#include "engine/ui/Layout.h"

#include <new>

namespace engine::ui {

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout == nullptr) {
        return nullptr;
    }
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Layout::~Layout() = default;

std::string Layout::getDescription() const
{
    return "Layout";
}

Widget* Layout::createEmptyClone()
{
    return Layout::create();
}

} // namespace engine::ui
