#pragma once

#include <cstddef>
#include <memory>

namespace engine {

class TextInputDelegate;
struct KeyboardNotificationInfo;

// Where the view hands typed text, backspace and keyboard notifications. Typed text and
// backspace go to the current delegate; notifications go to every delegate. The game attaches
// none, so every call finds no receiver; the view still calls it on every keystroke.
//
// Main thread only; creating the instance is thread-safe.
class TextInputDispatcher {
public:
    static TextInputDispatcher* getInstance();

    ~TextInputDispatcher();
    TextInputDispatcher(const TextInputDispatcher&) = delete;
    TextInputDispatcher& operator=(const TextInputDispatcher&) = delete;

    // Not owned; the last one attached is the current delegate. A delegate detaches itself
    // before it goes.
    void attachDelegate(TextInputDelegate* delegate);
    void detachDelegate(TextInputDelegate* delegate);

    // Empty text and a null pointer are dropped before any delegate is consulted.
    void dispatchInsertText(const char* text, std::size_t length);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(KeyboardNotificationInfo& info);

private:
    class Impl;

    TextInputDispatcher();

    std::unique_ptr<Impl> _impl;
};

} // namespace engine
