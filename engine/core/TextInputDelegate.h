#pragma once

#include <cstddef>

namespace engine {

struct KeyboardNotificationInfo;

// Something that edits text and takes typed text, backspace and the keyboard's comings and
// goings from the text-input dispatcher.
class TextInputDelegate {
public:
    virtual ~TextInputDelegate();

    // UTF-8, length in bytes.
    virtual void insertText(const char* text, std::size_t length) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyboardWillShow(KeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidShow(KeyboardNotificationInfo& info) = 0;
    virtual void keyboardWillHide(KeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidHide(KeyboardNotificationInfo& info) = 0;
};

} // namespace engine
