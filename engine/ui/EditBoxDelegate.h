#pragma once

#include <cstdint>
#include <string>

namespace engine::ui {

class EditBox;

// What a game object hears of the editing in an edit box.
class EditBoxDelegate {
public:
    // How the editing ended: without the return key, or with a return key of the default or
    // done kind, UNKNOWN; with the next kind, TAB_TO_NEXT; with go, send or search, RETURN.
    enum class EditBoxEndAction : int32_t {
        UNKNOWN = 0,
        TAB_TO_NEXT = 1,
        TAB_TO_PREVIOUS = 2,
        RETURN = 3,
    };

    virtual ~EditBoxDelegate();

    virtual void onEditingBegan(EditBox* editBox) {}
    virtual void onTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void onReturn(EditBox* editBox) = 0;
    virtual void onEditingEnded(EditBox* editBox, EditBoxEndAction action) {}
};

}  // namespace engine::ui
