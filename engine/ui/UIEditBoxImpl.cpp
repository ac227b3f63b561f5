#include "engine/ui/UIEditBoxImpl.h"

#include <algorithm>

#include "engine/base/StringUTF8.h"
#include "engine/platform/TextInputService.h"
#include "engine/ui/EditBoxImpl.h"

namespace engine::ui {

namespace {

std::size_t characterCount(const std::string& text)
{
    return StringUtils::StringUTF8(text).length();
}

std::string firstCharacters(const std::string& text, std::size_t count)
{
    return StringUtils::StringUTF8(text).getAsCharSequence(0, count);
}

}  // namespace

UIEditBoxImpl::UIEditBoxImpl(EditBoxImpl* editBox) : _editBox(editBox)
{
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

UIEditBoxImpl::~UIEditBoxImpl()
{
    TextInputService* service = TextInputService::getInstance();
    if (service->getHolder() == this)
        service->close(this);
}

void UIEditBoxImpl::setInputMode(int mode)
{
    _multiline = mode == 0;
    switch (mode) {
    case 1: _keyboardType = KEYBOARD_EMAIL; break;
    case 2: _keyboardType = KEYBOARD_DECIMAL_PAD; break;
    case 3: _keyboardType = KEYBOARD_PHONE_PAD; break;
    case 4: _keyboardType = KEYBOARD_URL; break;
    case 5: _keyboardType = KEYBOARD_DECIMAL_PAD; break;
    default: _keyboardType = KEYBOARD_DEFAULT; break;
    }
    // A new field of the other form takes the settings the old one had.
    setInputFlag(_dataInputMode);
    setReturnType(_keyboardReturnType);
}

void UIEditBoxImpl::setInputFlag(int flag)
{
    _dataInputMode = flag;
    switch (flag) {
    case 0: _secure = true; break;
    case 1: _autocorrectionOff = true; break;
    case 2: _autocapitalization = 1; break;
    case 3: _autocapitalization = 2; break;
    case 4: _autocapitalization = 3; break;
    case 5: _autocapitalization = 0; break;
    default: break;
    }
}

void UIEditBoxImpl::setReturnType(int kind)
{
    _keyboardReturnType = kind;
    switch (kind) {
    case 1: _returnKey = RETURN_DONE; break;
    case 2: _returnKey = RETURN_SEND; break;
    case 3: _returnKey = RETURN_SEARCH; break;
    case 4: _returnKey = RETURN_GO; break;
    case 5: _returnKey = RETURN_NEXT; break;
    default: _returnKey = RETURN_DEFAULT; break;
    }
}

int UIEditBoxImpl::getEndAction() const
{
    if (!_returnPressed)
        return 0;
    if (_keyboardReturnType == 5)
        return 1;
    if (_keyboardReturnType == 2 || _keyboardReturnType == 3 || _keyboardReturnType == 4)
        return 3;
    return 0;
}

void UIEditBoxImpl::setTextMeasure(std::function<float(const std::string&)> measure)
{
    _measure = std::move(measure);
}

float UIEditBoxImpl::getTextFieldWidth() const
{
    return _measure ? _measure(_text) : 0.0f;
}

void UIEditBoxImpl::openKeyboard()
{
    if (_editState)
        return;
    beginEditing();
    TextInputService::getInstance()->open(this);
}

void UIEditBoxImpl::closeKeyboard()
{
    if (!_editState)
        return;
    // Not editing from here on, so the keyboard's going away below ends nothing twice.
    _editState = false;
    TextInputService::getInstance()->close(this);
    endEditing();
}

void UIEditBoxImpl::keyboardDidHide()
{
    // The keyboard was taken away (another field took it): the editing ends as a tap
    // elsewhere would end it.
    if (_editState)
        endEditing();
}

void UIEditBoxImpl::beginEditing()
{
    _editState = true;
    _returnPressed = false;
    _marked.clear();
    if (_editBox != nullptr)
        _editBox->editingDidBegin();
}

void UIEditBoxImpl::endEditing()
{
    _editState = false;
    // Whatever was still being composed is dropped, as the keyboard drops it.
    _marked.clear();
    if (_editBox != nullptr)
        _editBox->editingDidEnd(_text, getEndAction());
}

void UIEditBoxImpl::shouldReturn()
{
    _returnPressed = true;
    closeKeyboard();
}

bool UIEditBoxImpl::shouldChangeCharacters(std::size_t location, std::size_t length,
                                           std::size_t replacementLength) const
{
    const int maxLength = _editBox != nullptr ? _editBox->getMaxLength() : -1;
    if (maxLength < 0)
        return true;
    const std::size_t current = characterCount(_text);
    if (current < location + length)
        return false;
    return static_cast<std::size_t>(maxLength) + length >= current + replacementLength;
}

void UIEditBoxImpl::textChanged()
{
    if (isComposing())
        return;
    const int maxLength = _editBox != nullptr ? _editBox->getMaxLength() : -1;
    if (maxLength >= 0 && characterCount(_text) > static_cast<std::size_t>(maxLength))
        _text = firstCharacters(_text, static_cast<std::size_t>(maxLength));
    if (_editBox != nullptr)
        _editBox->editingChanged(_text);
}

void UIEditBoxImpl::insertText(const char* text, std::size_t length)
{
    if (!_editState || text == nullptr || length == 0)
        return;
    _marked.clear();
    const std::string typed(text, length);
    if (typed == "\n" && !_multiline) {
        shouldReturn();
        return;
    }
    const std::size_t typedCount = characterCount(typed);
    // Text that is not UTF-8 counts as no characters and is not taken.
    if (typedCount == 0 || !shouldChangeCharacters(characterCount(_text), 0, typedCount))
        return;
    _text += typed;
    textChanged();
}

void UIEditBoxImpl::pasteText(const char* text, std::size_t length)
{
    if (!_editState || text == nullptr || length == 0)
        return;
    _marked.clear();
    std::string pasted(text, length);
    if (characterCount(pasted) == 0)
        return;
    if (!_multiline)
        std::replace_if(pasted.begin(), pasted.end(),
                        [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // A paste goes in whole and is then cut to the maximum length, in one change.
    _text += pasted;
    textChanged();
}

void UIEditBoxImpl::setMarkedText(const char* text, std::size_t length)
{
    if (!_editState)
        return;
    _marked.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
    // Shown as it is composed, but not reported.
    if (_editBox != nullptr)
        _editBox->notifyImpl();
}

void UIEditBoxImpl::deleteBackward()
{
    if (!_editState || isComposing())
        return;
    const std::size_t count = characterCount(_text);
    if (count == 0)
        return;
    _text = firstCharacters(_text, count - 1);
    textChanged();
}

}  // namespace engine::ui
