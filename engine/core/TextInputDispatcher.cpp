/*
 * Keeps a list of delegates and one current delegate, and routes input by kind: text and backspace
 * reach the current one alone, keyboard notifications go through the list in attach order.
 * Attaching and detaching update both together, so the current delegate is either null or in the
 * list.
 */
#include "engine/core/TextInputDispatcher.h"

#include <list>

#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/core/TextInputDelegate.h"

namespace engine {

class TextInputDispatcher::Impl {
public:
    // Not owned.
    std::list<TextInputDelegate*> delegates;
    TextInputDelegate* current = nullptr;

    // Takes the call to make as a parameter, so the four keyboard notifications share one loop and
    // its null check.
    template <class Notify>
    void broadcast(Notify notify) const
    {
        for (TextInputDelegate* delegate : delegates) {
            if (delegate != nullptr) {
                notify(delegate);
            }
        }
    }
};

TextInputDispatcher* TextInputDispatcher::getInstance()
{
    static TextInputDispatcher instance;
    return &instance;
}

TextInputDispatcher::TextInputDispatcher() : _impl(new Impl())
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TextInputDispatcher::~TextInputDispatcher() = default;

void TextInputDispatcher::attachDelegate(TextInputDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    // Removing first keeps a delegate in the list once: attaching A, B, A leaves B, A with A
    // current, and a broadcast reaches A a single time.
    _impl->delegates.remove(delegate);
    _impl->delegates.push_back(delegate);
    _impl->current = delegate;
}

void TextInputDispatcher::detachDelegate(TextInputDelegate* delegate)
{
    _impl->delegates.remove(delegate);
    // There is no fallback to an earlier delegate: typed text is dropped until the next attach.
    if (_impl->current == delegate) {
        _impl->current = nullptr;
    }
}

void TextInputDispatcher::dispatchInsertText(const char* text, std::size_t length)
{
    if (text == nullptr || length == 0 || _impl->current == nullptr) {
        return;
    }
    _impl->current->insertText(text, length);
}

void TextInputDispatcher::dispatchDeleteBackward()
{
    if (_impl->current != nullptr) {
        _impl->current->deleteBackward();
    }
}

void TextInputDispatcher::dispatchKeyboardWillShow(KeyboardNotificationInfo& info)
{
    _impl->broadcast([&info](TextInputDelegate* delegate) { delegate->keyboardWillShow(info); });
}

void TextInputDispatcher::dispatchKeyboardDidShow(KeyboardNotificationInfo& info)
{
    _impl->broadcast([&info](TextInputDelegate* delegate) { delegate->keyboardDidShow(info); });
}

void TextInputDispatcher::dispatchKeyboardWillHide(KeyboardNotificationInfo& info)
{
    _impl->broadcast([&info](TextInputDelegate* delegate) { delegate->keyboardWillHide(info); });
}

void TextInputDispatcher::dispatchKeyboardDidHide(KeyboardNotificationInfo& info)
{
    _impl->broadcast([&info](TextInputDelegate* delegate) { delegate->keyboardDidHide(info); });
}

} // namespace engine
