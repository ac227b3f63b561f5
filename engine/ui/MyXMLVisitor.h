#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/platform/SAXDelegator.h"

namespace engine::ui {

class RichElement;
class RichText;

// Turns rich-text markup into elements of a rich text. Styling tags push a style record when
// they open and pop it when they close; a text run takes its style from the whole stack;
// "img" and "br" add elements of their own. Tags it does not know are skipped, their text
// kept.
class MyXMLVisitor : public SAXDelegator {
public:
    // Attribute map in, (style map, element or null) out.
    using TagHandler = std::function<std::pair<ValueMap, RichElement*>(const ValueMap& attributes)>;

    // One entry of the style stack. Fresh values mean "not set here".
    struct StyleRecord {
        std::string face;
        std::string url;
        float fontSize = -1.0f;
        Color3B color = Color3B::BLACK;
        bool hasColor = false;
        bool bold = false;
        bool italic = false;
        int line = 0;   // 1 underline, 2 strike-through
        int effect = 0; // 1 outline, 2 shadow, 3 glow
        Color3B outlineColor = Color3B::BLACK;
        int outlineSize = -1;
        Color3B shadowColor = Color3B::BLACK;
        Size shadowOffset;
        int shadowBlurRadius = 0;
        Color3B glowColor = Color3B::BLACK;
    };

    explicit MyXMLVisitor(RichText* richText);
    ~MyXMLVisitor() override;

    void startElement(void* context, const char* name, const char** attributes) override;
    void endElement(void* context, const char* name) override;
    void textHandler(void* context, const char* text, std::size_t length) override;

    static void registerTag(const std::string& name, bool isFontElement, TagHandler handler);

    const std::vector<StyleRecord>& getStyleStack() const { return _styleStack; }

private:
    StyleRecord recordFromStyle(const ValueMap& style) const;
    void applyLinkStyle(StyleRecord& record) const;
    void addElement(RichElement* element) const;
    float inheritedFontSize() const;
    const StyleRecord* topmost(const std::function<bool(const StyleRecord&)>& sets) const;
    void registerTags();

    std::vector<StyleRecord> _styleStack;
    RichText* _richText;
};

} // namespace engine::ui
