#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/platform/TextInputSink.h"

namespace engine::ui {

class EditBoxImpl;

// The text field behind an edit box: takes the keyboard from the text input service while
// editing, keeps the text with the maximum length, holds back text being composed until it is
// committed, and reports beginning, changes and the end of editing to the implementation.
// A one-line field ends editing on the return key; a multi-line field takes it as a line
// break. Main thread only.
class UIEditBoxImpl : public TextInputSink {
public:
    // Keyboard kinds, return keys, capitalisation and correction in the system's own codes.
    enum KeyboardType { KEYBOARD_DEFAULT = 0, KEYBOARD_URL = 3, KEYBOARD_PHONE_PAD = 5,
                        KEYBOARD_EMAIL = 7, KEYBOARD_DECIMAL_PAD = 8 };
    enum ReturnKey { RETURN_DEFAULT = 0, RETURN_GO = 1, RETURN_NEXT = 4, RETURN_SEARCH = 6,
                     RETURN_SEND = 7, RETURN_DONE = 9 };

    explicit UIEditBoxImpl(EditBoxImpl* editBox);
    ~UIEditBoxImpl() override;
    UIEditBoxImpl(const UIEditBoxImpl&) = delete;
    UIEditBoxImpl& operator=(const UIEditBoxImpl&) = delete;

    // Mode 0 is the multi-line form; every other mode the one-line form with a keyboard kind.
    // Text, placeholder and looks carry over when the form changes.
    void setInputMode(int mode);
    void setInputFlag(int flag);
    void setReturnType(int kind);
    void setText(const std::string& text) { _text = text; }
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& text) { _placeholder = text; }
    const std::string& getPlaceHolder() const { return _placeholder; }
    void setVisible(bool visible) { _visible = visible; }

    void openKeyboard();
    // Ends editing as a tap elsewhere does, unless the return key ended it.
    void closeKeyboard();
    int getEndAction() const;

    // Width of the text as drawn, from the measure the edit box gives.
    void setTextMeasure(std::function<float(const std::string&)> measure);
    float getTextFieldWidth() const;

    // Whether a replacement of `length` characters at `location` by `replacementLength`
    // characters keeps within the maximum length.
    bool shouldChangeCharacters(std::size_t location, std::size_t length,
                                std::size_t replacementLength) const;

    bool isEditState() const { return _editState; }
    bool isMultiline() const { return _multiline; }
    bool isSecureTextEntry() const { return _secure; }
    bool isVisible() const { return _visible; }
    int getKeyboardType() const { return _keyboardType; }
    int getReturnKeyType() const { return _returnKey; }
    int getAutocapitalization() const { return _autocapitalization; }
    bool isAutocorrectionOff() const { return _autocorrectionOff; }
    const std::string& getMarkedText() const { return _marked; }
    // What is drawn: the text followed by the text being composed.
    std::string getDisplayText() const { return _text + _marked; }

    void insertText(const char* text, std::size_t length) override;
    void setMarkedText(const char* text, std::size_t length) override;
    void pasteText(const char* text, std::size_t length) override;
    void deleteBackward() override;
    void keyboardWillShow() override {}
    void keyboardDidShow() override {}
    void keyboardWillHide() override {}
    void keyboardDidHide() override;

private:
    void beginEditing();
    void endEditing();
    void shouldReturn();
    void textChanged();
    bool isComposing() const { return !_marked.empty(); }

    EditBoxImpl* _editBox;
    std::function<float(const std::string&)> _measure;
    std::string _text;
    std::string _placeholder;
    std::string _marked;
    int _dataInputMode = 5;
    int _keyboardReturnType = 0;
    int _keyboardType = KEYBOARD_DEFAULT;
    int _returnKey = RETURN_DEFAULT;
    int _autocapitalization = 0;
    bool _autocorrectionOff = false;
    bool _secure = false;
    bool _multiline = true;
    bool _visible = true;
    bool _editState = false;
    bool _returnPressed = false;
};

}  // namespace engine::ui
