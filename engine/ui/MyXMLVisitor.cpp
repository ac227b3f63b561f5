/*
 * Turns parser events for rich text markup into elements appended to a RichText. An opening tag is
 * looked up in a shared table, and its handler turns the attributes into a style map, an element
 * or both. For a font tag the map becomes a record on a style stack, which the matching closing
 * tag pops. Text is given the style found by searching that stack from the innermost record
 * outwards, property by property. The stack therefore has to follow the nesting of the tags, and
 * events must arrive in document order.
 */
#include "engine/ui/MyXMLVisitor.h"

#include <unordered_map>

#include "engine/ui/RichElementImage.h"
#include "engine/ui/RichElementNewLine.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

namespace {

// The flag decides whether a tag takes part in the style stack: startElement pushes a record for
// it and endElement pops one. A tag without it, such as img or br, has its style map ignored.
struct TagEntry {
    bool isFontElement = false;
    MyXMLVisitor::TagHandler handler;
};

// Shared by every visitor; each visitor registers the same stateless handlers again.
std::unordered_map<std::string, TagEntry>& tagTable()
{
    // Built on first use, so a tag can be registered during static initialisation without
    // depending on the order in which source files are initialised.
    static std::unordered_map<std::string, TagEntry> table;
    return table;
}

constexpr int kFloorRecords = 20;
constexpr float kDefaultFontSize = 12.0f;
const char* const kDefaultFace = "fonts/Marker Felt.ttf";

// Null means the key is absent, which callers keep apart from a key holding an empty or false
// value. The pointer refers into the map and lasts only while that entry does.
const Value* find(const ValueMap& map, const std::string& key)
{
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// Copies the listed attributes that are present under their style keys.
void copyPresent(const ValueMap& attributes, ValueMap& style,
                 std::initializer_list<std::pair<const char*, const std::string*>> names)
{
    // An attribute that is missing leaves its style key unset, so the property is inherited. A
    // font tag with only size="20" yields just KEY_FONT_SIZE, and its colour and face still come
    // from the enclosing tags.
    for (const auto& [attribute, key] : names) {
        if (const Value* value = find(attributes, attribute)) {
            style[*key] = *value;
        }
    }
}

std::pair<ValueMap, RichElement*> styleOnly(ValueMap style)
{
    return {std::move(style), nullptr};
}

// Without a src there is no element, and startElement then adds nothing. A missing or negative
// width or height leaves the image's own setting alone: width="-5" is skipped while width="40" is
// applied. A type that reads as a nonzero integer selects the frame form.
std::pair<ValueMap, RichElement*> imageTag(const ValueMap& attributes)
{
    const Value* src = find(attributes, "src");
    const std::string path = src != nullptr ? src->asString() : std::string();
    if (path.empty()) {
        return {ValueMap(), nullptr};
    }
    const Value* width = find(attributes, "width");
    const Value* height = find(attributes, "height");
    const Value* type = find(attributes, "type");
    const bool frame = type != nullptr && type->asInt() != 0;
    // White is only a starting colour; addElement replaces it with the inherited one.
    RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, path, "", frame);
    if (image != nullptr) {
        if (width != nullptr && width->asInt() >= 0) {
            image->setWidth(width->asInt());
        }
        if (height != nullptr && height->asInt() >= 0) {
            image->setHeight(height->asInt());
        }
    }
    return {ValueMap(), image};
}

} // namespace

// The stack starts with kFloorRecords default-constructed records beneath those pushed by tags.
MyXMLVisitor::MyXMLVisitor(RichText* richText) : _styleStack(kFloorRecords), _richText(richText)
{
    registerTags();
}

MyXMLVisitor::~MyXMLVisitor() = default;

// Registering a name again replaces its entry for every visitor. Each constructor registers the
// built-in names anew, so a custom handler under one of those names lasts only until the next
// visitor is built.
void MyXMLVisitor::registerTag(const std::string& name, bool isFontElement, TagHandler handler)
{
    tagTable()[name] = TagEntry{isFontElement, std::move(handler)};
}

void MyXMLVisitor::registerTags()
{
    registerTag("font", true, [](const ValueMap& a) {
        ValueMap style;
        copyPresent(a, style,
                    {{"size", &RichText::KEY_FONT_SIZE},
                     {"color", &RichText::KEY_FONT_COLOR_STRING},
                     {"face", &RichText::KEY_FONT_FACE}});
        return styleOnly(std::move(style));
    });
    registerTag("b", true, [](const ValueMap&) { return styleOnly({{RichText::KEY_TEXT_BOLD, Value(true)}}); });
    registerTag("i", true, [](const ValueMap&) { return styleOnly({{RichText::KEY_TEXT_ITALIC, Value(true)}}); });
    registerTag("del", true, [](const ValueMap&) {
        return styleOnly({{RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_DEL)}});
    });
    registerTag("u", true, [](const ValueMap&) {
        return styleOnly({{RichText::KEY_TEXT_LINE, Value(RichText::VALUE_TEXT_LINE_UNDER)}});
    });
    registerTag("small", true, [](const ValueMap&) { return styleOnly({{RichText::KEY_FONT_SMALL, Value(true)}}); });
    registerTag("big", true, [](const ValueMap&) { return styleOnly({{RichText::KEY_FONT_BIG, Value(true)}}); });
    registerTag("img", false, imageTag);
    registerTag("a", true, [](const ValueMap& a) {
        ValueMap style;
        copyPresent(a, style, {{"href", &RichText::KEY_URL}});
        return styleOnly(std::move(style));
    });
    registerTag("br", false, [](const ValueMap&) {
        return std::pair<ValueMap, RichElement*>(ValueMap(), RichElementNewLine::create(0, Color3B::WHITE, 255));
    });
    registerTag("outline", true, [](const ValueMap& a) {
        ValueMap style{{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_OUTLINE)}};
        copyPresent(a, style,
                    {{"color", &RichText::KEY_TEXT_OUTLINE_COLOR}, {"size", &RichText::KEY_TEXT_OUTLINE_SIZE}});
        return styleOnly(std::move(style));
    });
    registerTag("shadow", true, [](const ValueMap& a) {
        ValueMap style{{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_SHADOW)}};
        copyPresent(a, style,
                    {{"color", &RichText::KEY_TEXT_SHADOW_COLOR},
                     {"offsetWidth", &RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH},
                     {"offsetHeight", &RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT},
                     {"blurRadius", &RichText::KEY_TEXT_SHADOW_BLUR_RADIUS}});
        return styleOnly(std::move(style));
    });
    registerTag("glow", true, [](const ValueMap& a) {
        ValueMap style{{RichText::KEY_TEXT_STYLE, Value(RichText::VALUE_TEXT_STYLE_GLOW)}};
        copyPresent(a, style, {{"color", &RichText::KEY_TEXT_GLOW_COLOR}});
        return styleOnly(std::move(style));
    });
}

// Finds the innermost record that sets a property; sets is the test for "this record has it". Null
// means no open tag sets it and the caller picks the default. The pointer refers into the stack,
// so it must not be kept across a push or pop.
const MyXMLVisitor::StyleRecord* MyXMLVisitor::topmost(const std::function<bool(const StyleRecord&)>& sets) const
{
    for (auto record = _styleStack.rbegin(); record != _styleStack.rend(); ++record) {
        if (sets(*record)) {
            return &*record;
        }
    }
    return nullptr;
}

float MyXMLVisitor::inheritedFontSize() const
{
    // A size of -1 marks a record that sets none, so a bold tag inside a sized font tag does not
    // hide the outer size.
    const StyleRecord* sized = topmost([](const StyleRecord& r) { return r.fontSize != -1.0f; });
    return sized != nullptr ? sized->fontSize : kDefaultFontSize;
}

// Fills a link's record from the RichText's anchor defaults. The values go into the link's own
// record, so they end with its closing tag.
void MyXMLVisitor::applyLinkStyle(StyleRecord& record) const
{
    const ValueMap& defaults = _richText->getDefaults();
    auto text = [&](const std::string& key) {
        const Value* value = find(defaults, key);
        return value != nullptr ? value->asString() : std::string();
    };
    auto colorOr = [&](const std::string& key, const Color3B& absent) {
        const Value* value = find(defaults, key);
        return value != nullptr ? colorFromString(value->asString()) : absent;
    };
    record.color = colorFromString(text(RichText::KEY_ANCHOR_FONT_COLOR_STRING));
    record.hasColor = true;
    const Value* bold = find(defaults, RichText::KEY_ANCHOR_TEXT_BOLD);
    const Value* italic = find(defaults, RichText::KEY_ANCHOR_TEXT_ITALIC);
    // A default can only switch bold on. Set to false, it does not cancel bold from an enclosing
    // tag, because textHandler accepts bold from any record on the stack; italic works the same
    // way.
    if (bold != nullptr && bold->asBool()) {
        record.bold = true;
    }
    if (italic != nullptr && italic->asBool()) {
        record.italic = true;
    }
    const std::string line = text(RichText::KEY_ANCHOR_TEXT_LINE);
    if (line == RichText::VALUE_TEXT_LINE_UNDER) {
        record.line = 1;
    }
    if (line == RichText::VALUE_TEXT_LINE_DEL) {
        record.line = 2;
    }
    const std::string style = text(RichText::KEY_ANCHOR_TEXT_STYLE);
    // Effect codes 1, 2 and 3 stand for outline, shadow and glow, and textHandler tests for the
    // same numbers. A record holds one effect, so combining them takes nested tags.
    if (style == RichText::VALUE_TEXT_STYLE_OUTLINE) {
        record.effect = 1;
        record.outlineColor = colorOr(RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR, Color3B::BLACK);
        const Value* size = find(defaults, RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE);
        record.outlineSize = size != nullptr ? size->asInt() : -1;
    } else if (style == RichText::VALUE_TEXT_STYLE_SHADOW) {
        record.effect = 2;
        record.shadowColor = colorOr(RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR, Color3B::BLACK);
        const Value* width = find(defaults, RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH);
        const Value* height = find(defaults, RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT);
        // Each half falls back on its own: with only a width default of 4 the offset is 4, -2.
        record.shadowOffset = Size(width != nullptr ? width->asFloat() : 2.0f, height != nullptr ? height->asFloat() : -2.0f);
        const Value* blur = find(defaults, RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS);
        record.shadowBlurRadius = blur != nullptr ? blur->asInt() : 0;
    } else if (style == RichText::VALUE_TEXT_STYLE_GLOW) {
        record.effect = 3;
        record.glowColor = colorOr(RichText::KEY_ANCHOR_TEXT_GLOW_COLOR, Color3B::BLACK);
    }
}

// Translates a handler's style map into a record. It must run before that record is pushed, since
// the relative sizes are worked out from the enclosing tags.
MyXMLVisitor::StyleRecord MyXMLVisitor::recordFromStyle(const ValueMap& style) const
{
    StyleRecord record;
    if (const Value* size = find(style, RichText::KEY_FONT_SIZE)) {
        record.fontSize = size->asFloat();
    }
    if (find(style, RichText::KEY_FONT_SMALL) != nullptr) {
        // Scales the inherited size, not one set just above in this record. With no size set,
        // small gives 12 * 0.8 = 9.6, and small inside big gives 15 * 0.8 = 12.
        record.fontSize = inheritedFontSize() * 0.8f;
    }
    if (find(style, RichText::KEY_FONT_BIG) != nullptr) {
        record.fontSize = inheritedFontSize() * 1.25f;
    }
    if (const Value* color = find(style, RichText::KEY_FONT_COLOR_STRING)) {
        record.color = colorFromString(color->asString());
        record.hasColor = true;
    }
    if (const Value* face = find(style, RichText::KEY_FONT_FACE)) {
        record.face = face->asString();
    }
    // Presence alone counts here: a key holding false would still make the text bold.
    record.bold = find(style, RichText::KEY_TEXT_BOLD) != nullptr;
    record.italic = find(style, RichText::KEY_TEXT_ITALIC) != nullptr;
    if (const Value* line = find(style, RichText::KEY_TEXT_LINE)) {
        const std::string kind = line->asString();
        if (kind == RichText::VALUE_TEXT_LINE_DEL) {
            record.line = 2;
        } else if (kind == RichText::VALUE_TEXT_LINE_UNDER) {
            record.line = 1;
        }
    }
    if (const Value* url = find(style, RichText::KEY_URL)) {
        record.url = url->asString();
        // Runs before the tag's own effect is read, so an effect given in the same style map
        // overrides the link's default effect code.
        applyLinkStyle(record);
    }
    if (const Value* effect = find(style, RichText::KEY_TEXT_STYLE)) {
        const std::string kind = effect->asString();
        if (kind == RichText::VALUE_TEXT_STYLE_OUTLINE) {
            record.effect = 1;
            if (const Value* color = find(style, RichText::KEY_TEXT_OUTLINE_COLOR)) {
                record.outlineColor = colorFromString(color->asString());
            }
            if (const Value* size = find(style, RichText::KEY_TEXT_OUTLINE_SIZE)) {
                record.outlineSize = size->asInt();
            }
        } else if (kind == RichText::VALUE_TEXT_STYLE_SHADOW) {
            record.effect = 2;
            if (const Value* color = find(style, RichText::KEY_TEXT_SHADOW_COLOR)) {
                record.shadowColor = colorFromString(color->asString());
            }
            const Value* width = find(style, RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH);
            const Value* height = find(style, RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT);
            // Both halves are required, unlike in the anchor defaults: offsetWidth on its own
            // leaves the record's initial offset in place.
            if (width != nullptr && height != nullptr) {
                record.shadowOffset = Size(width->asFloat(), height->asFloat());
            }
            if (const Value* blur = find(style, RichText::KEY_TEXT_SHADOW_BLUR_RADIUS)) {
                record.shadowBlurRadius = blur->asInt();
            }
        } else if (kind == RichText::VALUE_TEXT_STYLE_GLOW) {
            record.effect = 3;
            if (const Value* color = find(style, RichText::KEY_TEXT_GLOW_COLOR)) {
                record.glowColor = colorFromString(color->asString());
            }
        }
    }
    return record;
}

// Gives elements made by tag handlers the colour, and for images the link, of the surrounding
// tags, which the handlers cannot see. Text elements receive theirs when textHandler creates them.
void MyXMLVisitor::addElement(RichElement* element) const
{
    if (element->getType() == RichElement::Type::NEWLINE || element->getType() == RichElement::Type::IMAGE) {
        const StyleRecord* colored = topmost([](const StyleRecord& r) { return r.hasColor; });
        element->setColor(colored != nullptr ? colored->color : Color3B::WHITE);
    }
    if (element->getType() == RichElement::Type::IMAGE) {
        const StyleRecord* linked = topmost([](const StyleRecord& r) { return !r.url.empty(); });
        // The type check makes this cast valid. Outside a link the address is set to an empty
        // string.
        static_cast<RichElementImage*>(element)->setUrl(linked != nullptr ? linked->url : std::string());
    }
    _richText->pushBackElement(element);
}

void MyXMLVisitor::startElement(void*, const char* name, const char** attributes)
{
    auto& table = tagTable();
    auto entry = table.find(name);
    // An unknown tag pushes nothing, and endElement pops nothing for it, so the stack stays
    // balanced and the text inside keeps the surrounding style.
    if (entry == table.end()) {
        return;
    }
    ValueMap attributeMap;
    // A name without a value ends the list: nothing after it can be read safely.
    for (const char** pair = attributes; pair != nullptr && pair[0] != nullptr && pair[1] != nullptr; pair += 2) {
        // If a name occurs twice, the later value wins.
        attributeMap[pair[0]] = Value(pair[1]);
    }
    // A copy: a handler may not register tags, but the table must not move under the call.
    const TagEntry tag = entry->second;
    auto [style, element] = tag.handler(attributeMap);
    // The push comes before addElement, so an element returned by a font tag's handler is coloured
    // by that tag's own style.
    if (tag.isFontElement) {
        _styleStack.push_back(recordFromStyle(style));
    }
    if (element != nullptr) {
        addElement(element);
    }
}

void MyXMLVisitor::endElement(void*, const char* name)
{
    auto& table = tagTable();
    auto entry = table.find(name);
    // The flag is looked up again here, so it must not change between a tag's opening and closing.
    // The empty check matters because pop_back on an empty vector is undefined.
    if (entry != table.end() && entry->second.isFontElement && !_styleStack.empty()) {
        _styleStack.pop_back();
    }
}

// Builds one text element from a run of characters. Each property is searched separately, so
// colour may come from one tag, face from another and size from a third.
void MyXMLVisitor::textHandler(void*, const char* text, std::size_t length)
{
    const StyleRecord* colored = topmost([](const StyleRecord& r) { return r.hasColor; });
    const StyleRecord* faced = topmost([](const StyleRecord& r) { return !r.face.empty(); });
    const StyleRecord* linked = topmost([](const StyleRecord& r) { return !r.url.empty(); });
    const StyleRecord* outlined = topmost([](const StyleRecord& r) { return r.effect == 1; });
    const StyleRecord* shadowed = topmost([](const StyleRecord& r) { return r.effect == 2; });
    const StyleRecord* glowing = topmost([](const StyleRecord& r) { return r.effect == 3; });

    RichElementText::Style style;
    // These properties add up over the whole stack, so an inner tag cannot switch off what an
    // outer one set. Text in a del inside a u is both underlined and struck through.
    auto any = [&](const std::function<bool(const StyleRecord&)>& test) { return topmost(test) != nullptr; };
    if (any([](const StyleRecord& r) { return r.italic; })) {
        style.flags |= RichElementText::ITALICS_FLAG;
    }
    if (any([](const StyleRecord& r) { return r.bold; })) {
        style.flags |= RichElementText::BOLD_FLAG;
    }
    if (any([](const StyleRecord& r) { return r.line == 1; })) {
        style.flags |= RichElementText::UNDERLINE_FLAG;
    }
    if (any([](const StyleRecord& r) { return r.line == 2; })) {
        style.flags |= RichElementText::STRIKETHROUGH_FLAG;
    }
    if (linked != nullptr) {
        style.flags |= RichElementText::URL_FLAG;
        style.url = linked->url;
    }
    // The effects are found independently, so a shadow tag inside an outline tag gives both. For
    // two nested outlines, the inner one supplies colour and size together.
    if (outlined != nullptr) {
        style.flags |= RichElementText::OUTLINE_FLAG;
        style.outlineColor = outlined->outlineColor;
        style.outlineSize = outlined->outlineSize;
    }
    if (shadowed != nullptr) {
        style.flags |= RichElementText::SHADOW_FLAG;
        style.shadowColor = shadowed->shadowColor;
        style.shadowOffset = shadowed->shadowOffset;
        style.shadowBlurRadius = shadowed->shadowBlurRadius;
    }
    if (glowing != nullptr) {
        style.flags |= RichElementText::GLOW_FLAG;
        style.glowColor = glowing->glowColor;
    }
    // Exactly length characters are copied, so the text needs no terminating zero and need not
    // outlive the call.
    RichElementText* element = RichElementText::create(0, colored != nullptr ? colored->color : Color3B::WHITE, 255,
                                                       std::string(text, length),
                                                       faced != nullptr ? faced->face : kDefaultFace,
                                                       inheritedFontSize(), style);
    if (element == nullptr) {
        return;
    }
    // Without this default, the system font stays off.
    const Value* system = find(_richText->getDefaults(), RichText::KEY_USE_SYSTEM_FONT);
    element->setUseSystemFont(system != nullptr && system->asBool());
    _richText->pushBackElement(element);
}

} // namespace engine::ui
