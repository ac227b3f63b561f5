#pragma once

#include <cstddef>

namespace engine {

// Where the view's text input goes: committed UTF-8 text, backward deletes and the keyboard's
// appearance. A desktop keyboard has no on-screen rectangle, so the keyboard events carry
// none.
class TextInputSink {
public:
    virtual ~TextInputSink() = default;

    virtual void insertText(const char* text, std::size_t length) = 0;
    // Text the keyboard is still composing; empty when the composition ends. It becomes text
    // only through insertText.
    virtual void setMarkedText(const char* text, std::size_t length) {}
    // Text taken from the clipboard; a sink that tells pasting from typing overrides it.
    virtual void pasteText(const char* text, std::size_t length) { insertText(text, length); }
    virtual void deleteBackward() = 0;
    virtual void keyboardWillShow() = 0;
    virtual void keyboardDidShow() = 0;
    virtual void keyboardWillHide() = 0;
    virtual void keyboardDidHide() = 0;
};

}  // namespace engine
