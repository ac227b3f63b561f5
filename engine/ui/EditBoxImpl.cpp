/*
 * Sits between the edit box and its text field: requests go down to the field, and the field's
 * reports store the text, reach the delegate and redraw the box. With no delegate, or after
 * detach, the delegate calls are skipped but the text is still stored.
 */
#include "engine/ui/EditBoxImpl.h"

#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/UIEditBoxImpl.h"

namespace engine::ui {

namespace {

EditBoxDelegate* delegateOf(EditBox* editBox)
{
    return editBox != nullptr ? editBox->getDelegate() : nullptr;
}

}  // namespace

EditBoxImpl::EditBoxImpl(EditBox* editBox)
    : _editBox(editBox), _field(std::make_unique<UIEditBoxImpl>(this))
{
}

EditBoxImpl::~EditBoxImpl() = default;

void EditBoxImpl::setText(const std::string& text)
{
    _text = text;
    _field->setText(text);
}

void EditBoxImpl::openKeyboard()
{
    _field->openKeyboard();
}

void EditBoxImpl::closeKeyboard()
{
    _field->closeKeyboard();
}

void EditBoxImpl::editingDidBegin()
{
    if (EditBoxDelegate* delegate = delegateOf(_editBox))
        delegate->onEditingBegan(_editBox);
}

void EditBoxImpl::editingChanged(const std::string& text)
{
    // Stored before the delegate is called, so getText inside the callback returns the new text.
    _text = text;
    if (EditBoxDelegate* delegate = delegateOf(_editBox))
        delegate->onTextChanged(_editBox, text);
    notifyImpl();
}

void EditBoxImpl::editingDidEnd(const std::string& text, int action)
{
    _text = text;
    EditBox* editBox = _editBox;
    EditBoxDelegate* delegate = delegateOf(editBox);
    if (delegate == nullptr) {
        notifyImpl();
        return;
    }
    // The delegate may let go of the edit box, and with it of this object.
    editBox->retain();
    delegate->onEditingEnded(editBox, static_cast<EditBoxDelegate::EditBoxEndAction>(action));
    delegate->onReturn(editBox);
    // A count of 1 means that the reference taken above is the last one: a redraw would be wasted,
    // and the release below destroys the box and this object, so no member may be used after it.
    if (editBox->getReferenceCount() > 1)
        notifyImpl();
    editBox->release();
}

std::vector<float> EditBoxImpl::queryImpl() const
{
    return {_field->getTextFieldWidth()};
}

void EditBoxImpl::notifyImpl()
{
    if (_editBox != nullptr)
        _editBox->refreshText();
}

}  // namespace engine::ui
