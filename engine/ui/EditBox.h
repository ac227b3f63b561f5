#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

#include "engine/base/Color4B.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
}

namespace engine::ui {

class EditBoxDelegate;
class EditBoxImpl;

// A one-line or multi-line text entry. A tap on it opens the keyboard; the return key of a
// one-line box, or a tap elsewhere, ends the editing. Reports go to the delegate.
class EditBox : public Widget {
public:
    // Autoreleased, or null when init fails.
    static EditBox* create(const Size& size);

    EditBox();
    ~EditBox() override;

    bool init() override;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    std::string getText() const;
    void setText(const std::string& text);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    // Negative: no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const;
    void setInputMode(int mode);
    void setInputFlag(int flag);
    void setReturnType(int kind);
    // How wide a text is drawn; the first value of queryImpl comes from it.
    void setTextMeasure(std::function<float(const std::string&)> measure);

    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const;

    std::vector<float> queryImpl() const;
    void notifyImpl();

    // What is drawn: the text (dots for a secret one) and the text being composed, or the
    // placeholder when both are empty.
    std::string getDisplayText() const;
    bool isShowingPlaceHolder() const;
    // Brings the drawn text up to date with the field.
    void refreshText();

    // The resting text is drawn with a system font, by default at two thirds of the box's
    // height, white, with the placeholder in light grey.
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color4B& color);
    void setPlaceholderFontColor(const Color4B& color);
    Label* getTextLabel() const { return _label; }

    EditBoxImpl* getImpl() const { return _impl.get(); }

protected:
    // A tap that ends on the box opens the keyboard.
    void fireReleaseEvent() override;
    void onSizeChanged() override;
    void onExit() override;
    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

private:
    bool onTouchElsewhere(Touch* touch);
    void placeLabel();

    std::unique_ptr<EditBoxImpl> _impl;
    EditBoxDelegate* _delegate = nullptr;
    EventListenerTouchOneByOne* _elsewhereListener = nullptr;
    Label* _label = nullptr;
    float _fontSize = 0.0f;  // 0: two thirds of the height
    Color4B _fontColor{255, 255, 255, 255};
    Color4B _placeholderColor{170, 170, 170, 255};
};

}  // namespace engine::ui
