/*
 * Shows a text box as a single label and leaves the editing to a field behind EditBoxImpl. Setters
 * that change what is drawn, such as setText, end in refreshText or placeLabel so that the label
 * matches. A tap on the box opens the keyboard; a touch off it, or leaving the scene, closes it.
 * Changes reported by the field come back through EditBoxImpl::notifyImpl, which calls refreshText
 * again. The label is made in init, so layout and redraw calls arriving sooner return at once.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>

#include "engine/base/StringUTF8.h"
#include "engine/content/Label.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/ui/EditBoxImpl.h"
#include "engine/ui/UIEditBoxImpl.h"

namespace engine::ui {

namespace {

// Stands for each character of secret text.
constexpr const char* kSecretDot = "\xE2\x97\x8F";
// Space between the box's edges and its text, in points.
constexpr float kInset = 5.0f;
constexpr const char* kDefaultFont = "sans-serif";

}  // namespace

EditBox* EditBox::create(const Size& size)
{
    auto* editBox = new EditBox();
    if (!editBox->init()) {
        delete editBox;
        return nullptr;
    }
    editBox->setContentSize(size);
    // Lays the label out for the given size without relying on setContentSize to report a change.
    editBox->placeLabel();
    editBox->autorelease();
    return editBox;
}

EditBox::EditBox() : _impl(std::make_unique<EditBoxImpl>(this)) {}

EditBox::~EditBox()
{
    // The helper forgets the box first, so a report made while it and its field are being
    // destroyed finds no edit box and no delegate.
    _impl->detach();
    // Null when init failed before making the listener. Its callback captures this box, so it has
    // to leave the dispatcher before the box is gone.
    if (_elsewhereListener != nullptr) {
        if (_eventDispatcher != nullptr)
            _eventDispatcher->removeEventListener(_elsewhereListener);
        _elsewhereListener->release();
    }
}

bool EditBox::init()
{
    if (!Widget::init())
        return false;
    setTouchEnabled(true);
    _label = Label::createWithSystemFont("", kDefaultFont, 12.0f);
    if (_label == nullptr)
        return false;
    addProtectedChild(_label);
    // Hears every touch, claims none: a touch that begins off the box ends the editing.
    _elsewhereListener = EventListenerTouchOneByOne::create();
    // Held by the box itself, because the destructor needs the pointer to unregister it.
    _elsewhereListener->retain();
    _elsewhereListener->onTouchBegan = [this](Touch* touch, Event*) {
        return onTouchElsewhere(touch);
    };
    if (_eventDispatcher != nullptr)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_elsewhereListener, this);
    return true;
}

bool EditBox::onTouchElsewhere(Touch* touch)
{
    if (isEditing() && !hitTest(touch->getLocation(), Camera::getVisitingCamera(), nullptr))
        closeKeyboard();
    // False leaves the touch unclaimed, so other listeners can still take it.
    return false;
}

void EditBox::onSizeChanged()
{
    Widget::onSizeChanged();
    placeLabel();
}

void EditBox::placeLabel()
{
    if (_label == nullptr)
        return;
    // A box of 200 by 30 points gives a label of 190 by 20 and, with no font size set, a 20 point
    // font (30 * 2 / 3). A side under 10 points gives 0 instead of a negative length.
    const float width = std::max(_contentSize.width - 2.0f * kInset, 0.0f);
    const float height = std::max(_contentSize.height - 2.0f * kInset, 0.0f);
    _label->setSystemFontSize(_fontSize > 0.0f ? _fontSize : _contentSize.height * 2.0f / 3.0f);
    _label->setDimensions(width, height);
    _label->setAnchorPoint(Vec2(0.0f, 0.0f));
    _label->setPosition(Vec2(kInset, kInset));
    refreshText();
}

void EditBox::refreshText()
{
    if (_label == nullptr)
        return;
    const bool placeholder = isShowingPlaceHolder();
    // Multi-line text starts at the top; a single line is centred between the edges.
    _label->setVerticalAlignment(_impl->getField()->isMultiline() ? TextVAlignment::TOP
                                                                  : TextVAlignment::CENTER);
    _label->setTextColor(placeholder ? _placeholderColor : _fontColor);
    _label->setString(getDisplayText());
}

void EditBox::setFontName(const std::string& name)
{
    _label->setSystemFontName(name);
}

void EditBox::setFontSize(float size)
{
    _fontSize = size;
    placeLabel();
}

void EditBox::setFontColor(const Color4B& color)
{
    _fontColor = color;
    refreshText();
}

void EditBox::setPlaceholderFontColor(const Color4B& color)
{
    _placeholderColor = color;
    refreshText();
}

void EditBox::fireReleaseEvent()
{
    Widget::fireReleaseEvent();
    openKeyboard();
}

void EditBox::onExit()
{
    // Leaving the scene ends the editing as a tap elsewhere would.
    closeKeyboard();
    Widget::onExit();
}

Widget* EditBox::createEmptyClone()
{
    return EditBox::create(getContentSize());
}

void EditBox::copySubclassProperties(Widget* model)
{
    auto* box = dynamic_cast<EditBox*>(model);
    if (box == nullptr)
        return;
    setPlaceHolder(box->getPlaceHolder());
    // The limit goes in before the text, so it is already set when the field receives the text.
    setMaxLength(box->getMaxLength());
    setText(box->getText());
    setDelegate(box->getDelegate());
}

std::string EditBox::getText() const
{
    return _impl != nullptr ? _impl->getText() : std::string();
}

void EditBox::setText(const std::string& text)
{
    _impl->setText(text);
    refreshText();
}

void EditBox::setPlaceHolder(const std::string& text)
{
    _impl->getField()->setPlaceHolder(text);
    refreshText();
}

const std::string& EditBox::getPlaceHolder() const
{
    return _impl->getField()->getPlaceHolder();
}

void EditBox::setMaxLength(int maxLength)
{
    _impl->setMaxLength(maxLength);
}

int EditBox::getMaxLength() const
{
    return _impl->getMaxLength();
}

void EditBox::setInputMode(int mode)
{
    _impl->getField()->setInputMode(mode);
    refreshText();
}

void EditBox::setInputFlag(int flag)
{
    _impl->getField()->setInputFlag(flag);
    refreshText();
}

void EditBox::setReturnType(int kind)
{
    _impl->getField()->setReturnType(kind);
}

void EditBox::setTextMeasure(std::function<float(const std::string&)> measure)
{
    _impl->getField()->setTextMeasure(std::move(measure));
}

void EditBox::openKeyboard()
{
    _impl->openKeyboard();
}

void EditBox::closeKeyboard()
{
    _impl->closeKeyboard();
}

bool EditBox::isEditing() const
{
    return _impl->getField()->isEditState();
}

std::vector<float> EditBox::queryImpl() const
{
    return _impl->queryImpl();
}

void EditBox::notifyImpl()
{
    _impl->notifyImpl();
}

bool EditBox::isShowingPlaceHolder() const
{
    // The field's display text decides, not getText, so the placeholder goes away as soon as
    // composing begins.
    return _impl->getField()->getDisplayText().empty();
}

std::string EditBox::getDisplayText() const
{
    const UIEditBoxImpl* field = _impl->getField();
    if (isShowingPlaceHolder())
        return field->getPlaceHolder();
    if (!field->isSecureTextEntry())
        return field->getDisplayText();
    std::string dots;
    // Characters are counted, not bytes: two characters of three bytes each give two dots, not
    // six. The text still being composed is appended in readable form.
    const std::size_t count = StringUtils::StringUTF8(field->getText()).length();
    for (std::size_t i = 0; i < count; ++i)
        dots += kSecretDot;
    return dots + field->getMarkedText();
}

}  // namespace engine::ui
