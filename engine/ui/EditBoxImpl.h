#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class EditBox;
class UIEditBoxImpl;

// Keeps an edit box's text and maximum length, owns the text field that does the editing and
// passes its reports on to the edit box's delegate.
class EditBoxImpl {
public:
    explicit EditBoxImpl(EditBox* editBox);
    ~EditBoxImpl();
    EditBoxImpl(const EditBoxImpl&) = delete;
    EditBoxImpl& operator=(const EditBoxImpl&) = delete;

    EditBox* getEditBox() const { return _editBox; }
    // The edit box is going away: nothing more is reported to it.
    void detach() { _editBox = nullptr; }
    UIEditBoxImpl* getField() const { return _field.get(); }

    const std::string& getText() const { return _text; }
    void setText(const std::string& text);
    // Negative: no limit.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }

    void openKeyboard();
    void closeKeyboard();

    // The field's reports.
    void editingDidBegin();
    void editingChanged(const std::string& text);
    void editingDidEnd(const std::string& text, int action);

    // The first value is the width of the text as drawn.
    std::vector<float> queryImpl() const;
    // The text changed under the edit box: it redraws it.
    void notifyImpl();

private:
    EditBox* _editBox;
    std::unique_ptr<UIEditBoxImpl> _field;
    std::string _text;
    int _maxLength = -1;
};

}  // namespace engine::ui
