/*
 * Turns a list of rich elements into rows of labels and sprites and places, aligns, reveals,
 * recolours and shrinks them. Markup is parsed by a visitor working on this object;
 * pushBackElement adds elements and marks the format as dirty. formatText does its work only while
 * that mark is set: it breaks the elements into _lineRenderers, then positionRenderers makes them
 * protected children, records the labels in _lineLabels and drops the line lists. Reveal,
 * recolouring and measuring go through _lineLabels, so they act on the result of the last
 * formatting.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4B.h"
#include "engine/base/StringUTF8.h"
#include "engine/base/StringUtils.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SAXParser.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/ui/ListenerComponent.h"
#include "engine/ui/MyXMLVisitor.h"
#include "engine/ui/RichElement.h"
#include "engine/ui/RichElementImage.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichTextLineBreaker.h"

namespace engine::ui {

// These strings are the actual keys and values of the defaults maps, so changing one also changes
// what callers have to put in their maps.
const std::string RichText::KEY_VERTICAL_SPACE = "KEY_VERTICAL_SPACE";
const std::string RichText::KEY_WRAP_MODE = "KEY_WRAP_MODE";
const std::string RichText::KEY_HORIZONTAL_ALIGNMENT = "KEY_HORIZONTAL_ALIGNMENT";
const std::string RichText::KEY_FONT_COLOR_STRING = "KEY_FONT_COLOR_STRING";
const std::string RichText::KEY_FONT_SIZE = "KEY_FONT_SIZE";
const std::string RichText::KEY_FONT_SMALL = "KEY_FONT_SMALL";
const std::string RichText::KEY_FONT_BIG = "KEY_FONT_BIG";
const std::string RichText::KEY_FONT_FACE = "KEY_FONT_FACE";
const std::string RichText::KEY_TEXT_BOLD = "KEY_TEXT_BOLD";
const std::string RichText::KEY_TEXT_ITALIC = "KEY_TEXT_ITALIC";
const std::string RichText::KEY_TEXT_LINE = "KEY_TEXT_LINE";
const std::string RichText::VALUE_TEXT_LINE_NONE = "VALUE_TEXT_LINE_NONE";
const std::string RichText::VALUE_TEXT_LINE_DEL = "VALUE_TEXT_LINE_DEL";
const std::string RichText::VALUE_TEXT_LINE_UNDER = "VALUE_TEXT_LINE_UNDER";
const std::string RichText::KEY_TEXT_STYLE = "KEY_TEXT_STYLE";
const std::string RichText::VALUE_TEXT_STYLE_NONE = "VALUE_TEXT_STYLE_NONE";
const std::string RichText::VALUE_TEXT_STYLE_OUTLINE = "VALUE_TEXT_STYLE_OUTLINE";
const std::string RichText::VALUE_TEXT_STYLE_SHADOW = "VALUE_TEXT_STYLE_SHADOW";
const std::string RichText::VALUE_TEXT_STYLE_GLOW = "VALUE_TEXT_STYLE_GLOW";
const std::string RichText::KEY_TEXT_OUTLINE_COLOR = "KEY_TEXT_OUTLINE_COLOR";
const std::string RichText::KEY_TEXT_OUTLINE_SIZE = "KEY_TEXT_OUTLINE_SIZE";
const std::string RichText::KEY_TEXT_SHADOW_COLOR = "KEY_TEXT_SHADOW_COLOR";
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_WIDTH = "KEY_TEXT_SHADOW_OFFSET_WIDTH";
const std::string RichText::KEY_TEXT_SHADOW_OFFSET_HEIGHT = "KEY_TEXT_SHADOW_OFFSET_HEIGHT";
const std::string RichText::KEY_TEXT_SHADOW_BLUR_RADIUS = "KEY_TEXT_SHADOW_BLUR_RADIUS";
const std::string RichText::KEY_TEXT_GLOW_COLOR = "KEY_TEXT_GLOW_COLOR";
const std::string RichText::KEY_URL = "KEY_URL";
const std::string RichText::KEY_ANCHOR_FONT_COLOR_STRING = "KEY_ANCHOR_FONT_COLOR_STRING";
const std::string RichText::KEY_ANCHOR_TEXT_BOLD = "KEY_ANCHOR_TEXT_BOLD";
const std::string RichText::KEY_ANCHOR_TEXT_ITALIC = "KEY_ANCHOR_TEXT_ITALIC";
const std::string RichText::KEY_ANCHOR_TEXT_LINE = "KEY_ANCHOR_TEXT_LINE";
const std::string RichText::KEY_ANCHOR_TEXT_STYLE = "KEY_ANCHOR_TEXT_STYLE";
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_COLOR = "KEY_ANCHOR_TEXT_OUTLINE_COLOR";
const std::string RichText::KEY_ANCHOR_TEXT_OUTLINE_SIZE = "KEY_ANCHOR_TEXT_OUTLINE_SIZE";
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_COLOR = "KEY_ANCHOR_TEXT_SHADOW_COLOR";
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH = "KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH";
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT = "KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT";
const std::string RichText::KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS = "KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS";
const std::string RichText::KEY_ANCHOR_TEXT_GLOW_COLOR = "KEY_ANCHOR_TEXT_GLOW_COLOR";
const std::string RichText::KEY_USE_SYSTEM_FONT = "KEY_USE_SYSTEM_FONT";
const std::string RichText::KEY_LANGUAGE = "KEY_LANGUAGE";

namespace {

// Takes both letter cases; -1 marks a character that is no hexadecimal digit, which hexNumber
// passes on.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of count hexadecimal digits from first on, or -1 when one is not a digit.
int hexNumber(const std::string& text, std::size_t first, std::size_t count)
{
    int value = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        // The caller must keep first + count within the text; colorFromString does so by choosing
        // the digit count from the length.
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            return -1;
        }
        // For "ff" the value goes 15, then 15 * 16 + 15 = 255.
        value = value * 16 + digit;
    }
    return value;
}

// The start tag that wraps every markup text in the text's default face, size and colour.
std::string defaultFontTag(const ValueMap& defaults)
{
    // A key that is not in the map gives an empty attribute.
    auto text = [&](const std::string& key) {
        auto found = defaults.find(key);
        return found != defaults.end() ? found->second.asString() : std::string();
    };
    auto size = defaults.find(RichText::KEY_FONT_SIZE);
    std::ostringstream tag;
    tag << "<font face=\"" << text(RichText::KEY_FONT_FACE) << "\" size=\""
        << (size != defaults.end() ? size->second.asFloat() : 12.0f) << "\" color=\""
        << text(RichText::KEY_FONT_COLOR_STRING) << "\">";
    return tag.str();
}

} // namespace

// Reads a colour written as a leading character and three, six or eight hexadecimal digits. The
// leading character is skipped whatever it is. Another length, or a character that is no digit
// among those read, gives white.
Color3B colorFromString(const std::string& text)
{
    std::size_t digits = 0;
    int width = 0;
    switch (text.size()) {
    case 4:
        digits = 1;
        // A single digit stands for the same digit twice, d * 16 + d = d * 17: "f" gives 255 and
        // "8" gives 136, which is 0x88.
        width = 17;
        break;
    case 7:
    // The last two digits of the nine-character form are not read, as the result has no alpha.
    case 9:
        digits = 2;
        width = 1;
        break;
    default:
        return Color3B::WHITE;
    }
    int parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        parts[i] = hexNumber(text, 1 + i * digits, digits);
        if (parts[i] < 0) {
            return Color3B::WHITE;
        }
    }
    return Color3B(static_cast<uint8_t>(parts[0] * width), static_cast<uint8_t>(parts[1] * width),
                   static_cast<uint8_t>(parts[2] * width));
}

// The inverse of colorFromString for the seven-character form: (255, 128, 0) gives "#ff8000".
std::string RichText::stringFromColor3B(const Color3B& color)
{
    // Seven characters and the closing zero, which is all that three two-digit parts can need.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

// Fills in the settings the formatting code reads with at(), which throws when a key is missing.
// applyDefaults only overwrites entries and does not remove them, so those reads stay valid.
RichText::RichText()
{
    _defaults[KEY_VERTICAL_SPACE] = Value(0.0f);
    _defaults[KEY_WRAP_MODE] = Value(0);
    _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(0);
    _defaults[KEY_FONT_COLOR_STRING] = Value("#ffffff");
    _defaults[KEY_FONT_SIZE] = Value(12.0f);
    _defaults[KEY_FONT_FACE] = Value("Verdana");
    _defaults[KEY_ANCHOR_FONT_COLOR_STRING] = Value("#0000FF");
    _defaults[KEY_ANCHOR_TEXT_BOLD] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_ITALIC] = Value(false);
    _defaults[KEY_ANCHOR_TEXT_LINE] = Value(VALUE_TEXT_LINE_NONE);
    _defaults[KEY_ANCHOR_TEXT_STYLE] = Value(VALUE_TEXT_STYLE_NONE);
}

// Gives back the reference pushBackElement took on each element. The link components call back
// into this object, so they are taken off while the list of protected children can still be
// walked.
RichText::~RichText()
{
    for (RichElement* element : _elements) {
        element->release();
    }
    _elements.clear();
    releaseLineRenderers();
    unlinkRenderers();
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    auto* richText = new (std::nothrow) RichText();
    // The null test comes first, so initWithXML is not called when the allocation failed.
    return autoreleaseIfInitialised(richText, richText != nullptr && richText->initWithXML(xml, defaults, handleOpenUrl));
}

// Builds the whole element list from markup; the result is false when the widget cannot be
// initialised or the parser reports failure.
bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    if (!Widget::init()) {
        return false;
    }
    // Has to come before the font tag is made, since the tag is written from _defaults.
    applyDefaults(defaults);
    _handleOpenUrl = handleOpenUrl;
    // The wrapping tag gives the document one root element, so the markup may be plain text or
    // several tags side by side.
    std::string document = defaultFontTag(_defaults) + xml + "</font>";
    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
    // The parser gets the mutable buffer of the local copy, so the caller's string is left as it
    // was. The visitor is local too and serves only during this call.
    return parser.parseIntrusive(document.data(), static_cast<std::ptrdiff_t>(document.size()));
}

std::string RichText::getDescription() const
{
    return "RichText";
}

bool RichText::init()
{
    return Widget::init();
}

// Takes over the settings listed in the table and ignores other keys. Each value is converted to
// the kind the code later reads, so a font size given as a string is stored as a float. Keys the
// caller leaves out keep their present value.
void RichText::applyDefaults(const ValueMap& defaults)
{
    enum class As { FLOAT, INT, STRING, BOOL };
    // Holds pointers to the key strings, not copies; it is built on the first call.
    static const std::pair<const std::string*, As> kKnown[] = {
        {&KEY_VERTICAL_SPACE, As::FLOAT},
        {&KEY_WRAP_MODE, As::INT},
        {&KEY_HORIZONTAL_ALIGNMENT, As::INT},
        {&KEY_FONT_COLOR_STRING, As::STRING},
        {&KEY_FONT_SIZE, As::FLOAT},
        {&KEY_FONT_FACE, As::STRING},
        {&KEY_USE_SYSTEM_FONT, As::BOOL},
        {&KEY_ANCHOR_FONT_COLOR_STRING, As::STRING},
        {&KEY_ANCHOR_TEXT_BOLD, As::BOOL},
        {&KEY_ANCHOR_TEXT_ITALIC, As::BOOL},
        {&KEY_ANCHOR_TEXT_LINE, As::STRING},
        {&KEY_ANCHOR_TEXT_STYLE, As::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_COLOR, As::STRING},
        {&KEY_ANCHOR_TEXT_OUTLINE_SIZE, As::INT},
        {&KEY_ANCHOR_TEXT_SHADOW_COLOR, As::STRING},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH, As::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT, As::FLOAT},
        {&KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS, As::INT},
        {&KEY_ANCHOR_TEXT_GLOW_COLOR, As::STRING},
        {&KEY_LANGUAGE, As::STRING},
    };
    for (const auto& [key, as] : kKnown) {
        auto found = defaults.find(*key);
        if (found == defaults.end()) {
            continue;
        }
        const Value& value = found->second;
        switch (as) {
        case As::FLOAT:
            _defaults[*key] = Value(value.asFloat());
            break;
        case As::INT:
            _defaults[*key] = Value(value.asInt());
            break;
        case As::STRING:
            _defaults[*key] = Value(value.asString());
            break;
        case As::BOOL:
            _defaults[*key] = Value(value.asBool());
            break;
        }
    }
}

// For left-to-right text 0 is left, 1 centre and 2 right, as alignRow reads them. Setting the
// present value again causes no new formatting.
void RichText::setHorizontalAlignment(int alignment)
{
    if (alignment != getHorizontalAlignment()) {
        _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(alignment);
        _formatDirty = true;
        SceneChanges::note();
    }
}

int RichText::getHorizontalAlignment() const
{
    return _defaults.at(KEY_HORIZONTAL_ALIGNMENT).asInt();
}

void RichText::setVerticalSpace(float space)
{
    _defaults[KEY_VERTICAL_SPACE] = Value(space);
}

// 0 wraps between words and any other value between characters; layoutTextPiece reads it anew for
// each piece.
void RichText::setWrapMode(int mode)
{
    if (mode != _defaults.at(KEY_WRAP_MODE).asInt()) {
        _defaults[KEY_WRAP_MODE] = Value(mode);
        _formatDirty = true;
        SceneChanges::note();
    }
}

// Keeps a reference to the element until the destructor; null is ignored.
void RichText::pushBackElement(RichElement* element)
{
    if (element == nullptr) {
        return;
    }
    element->retain();
    _elements.push_back(element);
    if (element->getType() == RichElement::Type::TEXT && static_cast<RichElementText*>(element)->isRightToLeft()) {
        // One Arabic run turns the whole text right to left, and adding further left-to-right runs
        // does not turn it back.
        _rightToLeft = true;
    }
    _formatDirty = true;
    SceneChanges::note();
}

void RichText::openLink(const std::string& url)
{
    // An empty address stands for no link at all.
    if (url.empty()) {
        return;
    }
    // A handler replaces the default action: the application opens the address only when no
    // handler is set.
    if (_handleOpenUrl) {
        _handleOpenUrl(url);
    } else if (Application* application = Application::getInstance()) {
        application->openURL(url);
    }
}

// ---- formatting ----

namespace {

// Below this a label has nothing left to draw; shrinking stops there.
constexpr float kSmallestFontSize = 1.0f;

// Works on single bytes. In UTF-8 the bytes of a longer character are all 0x80 or above, so
// trimming with this test cannot cut one in half.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One entry for each character, holding its UTF-8 bytes. The line-breaking code counts in these
// entries and not in bytes, so "é" counts as one.
std::vector<std::string> charactersOf(const std::string& text)
{
    const StringUtils::StringUTF8 utf8(text);
    std::vector<std::string> chars;
    chars.reserve(utf8.length());
    for (std::size_t i = 0; i < utf8.length(); ++i) {
        chars.push_back(utf8.getAsCharSequence(i, 1));
    }
    return chars;
}

// A count beyond the end gives the whole text.
std::string joinCharacters(const std::vector<std::string>& chars, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < chars.size(); ++i) {
        text += chars[i];
    }
    return text;
}

float widthOf(const Node* node)
{
    return node->getContentSize().width;
}

// Nodes that are no labels count as 0, so an image does not lift the baseline of its line.
float baselineOf(const Node* node)
{
    const auto* label = dynamic_cast<const Label*>(node);
    return label != nullptr ? label->getBaseline() : 0.0f;
}

// The highest baseline of the line's texts: each text is raised onto it, so the letters of
// faces whose line boxes reach further below (an Arabic face beside a Latin number) stand on
// one line.
float lineBaseline(const std::vector<Node*>& line)
{
    float baseline = 0.0f;
    for (const Node* renderer : line) {
        baseline = std::max(baseline, baselineOf(renderer));
    }
    return baseline;
}

// How far a renderer is lifted above the foot of its row. With baselines of 8 and 5 the second
// label goes up by 3; images stay on the foot.
float raiseOf(const Node* renderer, float baseline)
{
    return dynamic_cast<const Label*>(renderer) != nullptr ? baseline - baselineOf(renderer) : 0.0f;
}

// Counts the lift as part of the height. A label 20 high with baseline 5 beside one 18 high with
// baseline 8 is raised by 3, so the line is 23 high and not 20.
float lineHeightOf(const std::vector<Node*>& line)
{
    const float baseline = lineBaseline(line);
    float height = 0.0f;
    for (const Node* renderer : line) {
        height = std::max(height, renderer->getContentSize().height + raiseOf(renderer, baseline));
    }
    return height;
}

// The scale that gives the image the width and height it asks for (-1 keeps an axis; an
// image without extent on an axis is not scaled on it).
Vec2 imageScale(const RichElementImage* image, const Size& natural)
{
    // Each axis is scaled by itself: an image of 200 by 100 asked for width 50 and height -1 gets
    // (0.25, 1), so its proportions change.
    Vec2 scale(1.0f, 1.0f);
    if (image->getWidth() != -1 && natural.width > 0.0f) {
        scale.x = static_cast<float>(image->getWidth()) / natural.width;
    }
    if (image->getHeight() != -1 && natural.height > 0.0f) {
        scale.y = static_cast<float>(image->getHeight()) / natural.height;
    }
    return scale;
}

void shiftRow(const std::vector<Node*>& line, float shift)
{
    if (shift == 0.0f) {
        return;
    }
    for (Node* renderer : line) {
        renderer->setPosition(renderer->getPosition() + Vec2(shift, 0.0f));
    }
}

// The label's new width minus its old one after cutting ASCII white space off one end.
float trimLabel(Label* label, bool atEnd)
{
    const std::string& text = label->getString();
    std::size_t first = 0;
    std::size_t last = text.size();
    if (atEnd) {
        while (last > 0 && isAsciiSpace(text[last - 1])) {
            --last;
        }
    } else {
        while (first < last && isAsciiSpace(text[first])) {
            ++first;
        }
    }
    if (first == 0 && last == text.size()) {
        return 0.0f;
    }
    // Measured before the string changes; the returned difference is negative when the cut made
    // the label narrower, and callers add it to the row's end.
    const float before = widthOf(label);
    label->setString(text.substr(first, last - first));
    return widthOf(label) - before;
}

} // namespace

// Switches between unwrapped rows and rows wrapped to the custom width, which formatText handles
// on different paths.
void RichText::setIgnoreSize(bool ignore)
{
    if (ignore != _ignoreSize) {
        _formatDirty = true;
        SceneChanges::note();
        Widget::setIgnoreSize(ignore);
    }
}

void RichText::updateRenderers()
{
    formatText();
}

// Gives back the one reference each renderer in the line lists holds, taken by appendToLine or
// splitLabel. Both lists are emptied together, since they are read by the same index.
void RichText::releaseLineRenderers()
{
    for (auto& line : _lineRenderers) {
        for (Node* renderer : line) {
            renderer->release();
        }
    }
    _lineRenderers.clear();
    _lineHeights.clear();
}

// A renderer someone else still holds must not call back into this text once it is gone.
void RichText::unlinkRenderers()
{
    for (Node* renderer : _protectedChildren) {
        renderer->removeComponent(ListenerComponent::COMPONENT_NAME);
    }
}

// Opens an empty line with the full custom width free. A renderer list and a height are pushed
// together to keep the two lists the same length. Height 0 means that none was given, and
// positionRenderers then uses the default font size if the line stays empty.
void RichText::startNewLine()
{
    _spaceLeft = _customSize.width;
    _lineRenderers.emplace_back();
    _lineHeights.push_back(0.0f);
}

// The reference taken here keeps the renderer alive until releaseLineRenderers, as it is not yet a
// child of this widget.
void RichText::appendToLine(Node* renderer)
{
    renderer->retain();
    _lineRenderers.back().push_back(renderer);
}

// Rebuilds all renderers from the elements, but only when something marked the format as dirty.
// Elements themselves are not changed, so it can be run again after a setting or a font size was
// altered.
void RichText::formatText()
{
    if (!_formatDirty) {
        return;
    }
    // Must run before the children are removed, because it finds the renderers through the list of
    // protected children.
    unlinkRenderers();
    removeAllProtectedChildren();
    releaseLineRenderers();
    // The map is keyed by label pointers, and the labels it knew belong to the formatting that was
    // just thrown away.
    _labelSources.clear();
    // From here on there is at least one line, which the code calling _lineRenderers.back() relies
    // on.
    startNewLine();
    for (RichElement* element : _elements) {
        if (_ignoreSize) {
            addUnwrappedRenderer(element);
            continue;
        }
        switch (element->getType()) {
        case RichElement::Type::TEXT:
            layoutTextElement(static_cast<RichElementText*>(element));
            break;
        case RichElement::Type::IMAGE:
            layoutImageElement(static_cast<RichElementImage*>(element));
            break;
        case RichElement::Type::NEWLINE:
            // Leaves the line's height at 0, so a blank line made this way is as high as the
            // default font size.
            startNewLine();
            break;
        default:
            break;
        }
    }
    positionRenderers();
    _formatDirty = false;
}

// Makes one label in the element's font and style. The font name is used as a file when such a
// file exists and the element does not ask for the system font. The result is null when neither
// kind of label can be made, so callers must test it.
Label* RichText::makeTextLabel(const RichElementText* element, const std::string& s)
{
    const std::string& font = element->getFontName();
    const float size = element->getFontSize();
    const bool systemFont = element->isUseSystemFont() || !FileUtils::getInstance()->isFileExist(font);
    Label* label = systemFont ? nullptr : Label::createWithTTF(s, font, size);
    // A font file that exists but cannot be read is drawn with the system font of that name.
    if (label == nullptr) {
        label = Label::createWithSystemFont(s, font, size);
    }
    if (label == nullptr) {
        return nullptr;
    }
    const RichElementText::Style& style = element->getStyle();
    if ((style.flags & RichElementText::ITALICS_FLAG) != 0) {
        label->enableItalics();
    }
    if ((style.flags & RichElementText::BOLD_FLAG) != 0) {
        label->enableBold();
    }
    if ((style.flags & RichElementText::UNDERLINE_FLAG) != 0) {
        label->enableUnderline();
    }
    if ((style.flags & RichElementText::STRIKETHROUGH_FLAG) != 0) {
        label->enableStrikethrough();
    }
    if ((style.flags & RichElementText::URL_FLAG) != 0) {
        addLinkComponent(label, style.url);
    }
    if ((style.flags & RichElementText::OUTLINE_FLAG) != 0) {
        label->enableOutline(Color4B(style.outlineColor, 255), style.outlineSize);
    }
    if ((style.flags & RichElementText::SHADOW_FLAG) != 0) {
        label->enableShadow(Color4B(style.shadowColor, 255), style.shadowOffset, style.shadowBlurRadius);
    }
    if ((style.flags & RichElementText::GLOW_FLAG) != 0) {
        label->enableGlow(Color4B(style.glowColor, 255));
    }
    // The colour is set fully opaque; how transparent the text is comes from the element's opacity
    // on the next line.
    label->setTextColor(Color4B(element->getColor(), 255));
    label->setOpacity(element->getOpacity());
    return label;
}

void RichText::addLinkComponent(Node* renderer, const std::string& url)
{
    // Only a real address makes a renderer touch-active.
    if (url.empty()) {
        return;
    }
    // The callback holds this object's plain pointer, which is why unlinkRenderers takes the
    // component off before the renderers or this text go away.
    ListenerComponent* component =
        ListenerComponent::create(renderer, url, [this](const std::string& target) { openLink(target); });
    if (component != nullptr) {
        renderer->addComponent(component);
    }
}

// May give null, for instance when the picture cannot be loaded; both callers then leave the image
// out.
Node* RichText::makeImageRenderer(const RichElementImage* image) const
{
    return image->isFrame() ? Sprite::createWithSpriteFrameName(image->getFilePath())
                            : Sprite::createWithFile(image->getFilePath());
}

// Used when the size is ignored: renderers are appended without measuring the room left, so a row
// ends only at a new-line element. Text is not split at line feeds here and goes into a single
// label.
void RichText::addUnwrappedRenderer(RichElement* element)
{
    switch (element->getType()) {
    case RichElement::Type::TEXT: {
        auto* text = static_cast<RichElementText*>(element);
        if (Label* label = makeTextLabel(text, text->getText())) {
            appendToLine(label);
        }
        break;
    }
    case RichElement::Type::IMAGE: {
        auto* image = static_cast<RichElementImage*>(element);
        Node* sprite = makeImageRenderer(image);
        if (sprite == nullptr) {
            break;
        }
        if (image->getWidth() != -1 || image->getHeight() != -1) {
            const Size natural = sprite->getContentSize();
            const Vec2 scale = imageScale(image, natural);
            sprite->setScale(scale.x, scale.y);
            sprite->setContentSize(Size(natural.width * scale.x, natural.height * scale.y));
            addLinkComponent(sprite, image->getUrl());
            sprite->setColor(image->getColor());
        }
        sprite->setOpacity(image->getOpacity());
        appendToLine(sprite);
        break;
    }
    case RichElement::Type::NEWLINE:
        startNewLine();
        break;
    default:
        break;
    }
}

void RichText::layoutImageElement(const RichElementImage* image)
{
    // Placing reads the width from the content size, so the size the image asks for has to be set
    // before placeRenderer is called.
    Node* sprite = makeImageRenderer(image);
    if (sprite == nullptr) {
        return;
    }
    const Size natural = sprite->getContentSize();
    const Vec2 scale = imageScale(image, natural);
    // Drawn at that size by stretching, not by scaling.
    sprite->setContentSize(Size(natural.width * scale.x, natural.height * scale.y));
    sprite->setScale(1.0f);
    placeRenderer(sprite);
    addLinkComponent(sprite, image->getUrl());
}

// Puts an unbreakable renderer on the current line if it fits, else on a new one. With a width of
// 100, 30 left and an image 50 wide, the room becomes -20, a new line starts with 100, and 50
// remain.
void RichText::placeRenderer(Node* renderer)
{
    _spaceLeft -= widthOf(renderer);
    if (_spaceLeft < 0.0f) {
        startNewLine();
        appendToLine(renderer);
        // startNewLine has reset the room to the full width, so the width is taken off again here.
        // A renderer wider than the line leaves 0 and not a negative room.
        _spaceLeft = std::max(0.0f, _spaceLeft - widthOf(renderer));
    } else {
        appendToLine(renderer);
    }
}

// Splits the text at line feeds and lays out each piece by itself; "a\n\nb\n" gives "a", an empty
// piece and "b". The first piece continues the current line, each later one starts its own.
void RichText::layoutTextElement(const RichElementText* element)
{
    // A line feed at the very end gives no extra piece; two in a row give an empty one.
    const std::string& text = element->getText();
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (!first) {
            startNewLine();
            // Counts only if the line stays empty: a blank line inside a text is then as high as
            // that text's font and not the default one.
            _lineHeights.back() = element->getFontSize();
        }
        layoutTextPiece(element, text.substr(start, end - start));
        first = false;
        start = end + 1;
    }
}

// Where the labels that end the current line begin: the line's start, or behind its last image.
std::size_t RichText::trailingLabelsStart() const
{
    // A line of label, image, label, label gives 2. A line that ends with an image gives its size,
    // meaning no labels, and an empty line gives 0.
    const std::vector<Node*>& line = _lineRenderers.back();
    std::size_t first = line.size();
    while (first > 0 && dynamic_cast<const Label*>(line[first - 1]) != nullptr) {
        --first;
    }
    return first;
}

// The characters of the labels that end the current line.
std::vector<std::string> RichText::lineText() const
{
    const std::vector<Node*>& line = _lineRenderers.back();
    std::vector<std::string> text;
    for (std::size_t i = trailingLabelsStart(); i < line.size(); ++i) {
        // The cast holds because trailingLabelsStart has checked that the renderers from there on
        // are labels.
        const std::vector<std::string> characters = charactersOf(static_cast<const Label*>(line[i])->getString());
        text.insert(text.end(), characters.begin(), characters.end());
    }
    return text;
}

// A line may always break behind an image, and a line that holds nothing has nothing to break
// from.
bool RichText::lineEndsAtObject() const
{
    const std::vector<Node*>& line = _lineRenderers.back();
    return line.empty() || dynamic_cast<const Label*>(line.back()) == nullptr;
}

// Phrases stay whole until shrinkToFitHeight gives them up to save height.
LineBreaks::Unit RichText::breakUnit() const
{
    return _keepPhrases ? LineBreaks::Unit::phrase : LineBreaks::Unit::word;
}

std::string RichText::language() const
{
    const auto found = _defaults.find(KEY_LANGUAGE);
    return found != _defaults.end() ? found->second.asString() : std::string();
}

// The words at the end of the current line that may not be parted from following: the labels
// from the line's last place to break on, the one that holds it cut there (the word gets a
// label of its own element's style). Each is still retained. None when they would leave the
// line empty, as a new line would not give them more room.
std::vector<Node*> RichText::takeTrailingWord(const std::vector<std::string>& following)
{
    std::vector<Node*>& line = _lineRenderers.back();
    // Index of the first renderer to leave the line; cut counts characters from that same place,
    // as lineText starts there too.
    std::size_t keep = trailingLabelsStart();
    const std::size_t cut = LineBreaks::lastOpportunity(lineText(), following, breakUnit(), language());
    // With an image in front, keep is above 0 and all the labels behind it may go, since the image
    // still holds the line.
    if (cut == 0 && keep == 0) {
        return {};
    }
    std::vector<Node*> taken;
    // start is the character index at which the current label begins. For the labels "foo " and
    // "bar" with cut 4, the first is passed over and the second is taken whole. For one label "foo
    // bar" with cut 4, the label is split and only "bar" is taken.
    for (std::size_t start = 0; keep < line.size(); ++keep) {
        auto* label = static_cast<Label*>(line[keep]);
        const std::vector<std::string> characters = charactersOf(label->getString());
        if (cut < start + characters.size()) {
            if (cut > start) {
                Label* tail = splitLabel(label, characters, cut - start);
                if (tail == nullptr) {
                    // Nothing has been moved yet, so the line is still complete and the caller can
                    // fall back to hanging a word.
                    return {};
                }
                taken.push_back(tail);
                // The shortened label stays on the line; only what stands behind it is moved along
                // with the tail.
                ++keep;
            }
            break;
        }
        start += characters.size();
    }
    // The references move with the pointers: erasing does not release, and moveDown puts the
    // renderers on the new line without retaining them again.
    taken.insert(taken.end(), line.begin() + static_cast<std::ptrdiff_t>(keep), line.end());
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(keep), line.end());
    return taken;
}

// The label keeps its first cut characters; a new label in the same element's style takes the
// rest, retained. Null when the element is not known or no label can be made.
Label* RichText::splitLabel(Label* label, const std::vector<std::string>& characters, std::size_t cut)
{
    const auto source = _labelSources.find(label);
    if (source == _labelSources.end()) {
        return nullptr;
    }
    std::string rest;
    for (std::size_t i = cut; i < characters.size(); ++i) {
        rest += characters[i];
    }
    // Made before the old label is shortened, so a failure loses no text.
    Label* tail = makeTextLabel(source->second, rest);
    if (tail == nullptr) {
        return nullptr;
    }
    // The tail does not pass through appendToLine, so the reference that releaseLineRenderers
    // gives back is taken here.
    tail->retain();
    // Lets the tail be split again if it later ends a line itself.
    _labelSources[tail] = source->second;
    label->setString(joinCharacters(characters, cut));
    return tail;
}

// Remembers which element the label came from, so that splitLabel can make its second half in the
// same style.
void RichText::appendText(const RichElementText* element, Label* label)
{
    _labelSources[label] = element;
    appendToLine(label);
}

// The text up to its first place to break that found no word on the line to go down with stays
// at the end of this line, past its edge, and uses up what room the line had.
void RichText::hangFirstWord(const RichElementText* element, std::vector<std::string>& rest)
{
    const std::vector<bool> breaks = LineBreaks::opportunities(rest, breakUnit(), language());
    // Starts at 1, so at least one character is used up on each call and the loop in
    // layoutTextPiece moves on. If the first place to break is at 3, characters 0 to 2 are hung.
    std::size_t count = 1;
    while (count < rest.size() && !breaks[count]) {
        ++count;
    }
    if (Label* word = makeTextLabel(element, joinCharacters(rest, count))) {
        appendText(element, word);
        _spaceLeft = std::max(0.0f, _spaceLeft - widthOf(word));
    }
    // The characters are dropped from rest even when no label could be made for them.
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(count));
}

// Nothing of rest fitted on a line that holds something. The line breaks in front of it where
// the text there lets it; elsewhere the word the line ends with goes down with it, or, when that
// word fills the line alone, rest's first word stays behind it (an ideographic stop always
// does, as Japanese and Chinese are set). True when the new line holds words carried down,
// which the line may not be broken behind.
bool RichText::moveDown(const RichElementText* element, std::vector<std::string>& rest)
{
    std::vector<Node*> carried;
    // After an image, or on an empty line, the break is allowed as it is, and the text simply goes
    // to a new line.
    if (!lineEndsAtObject()) {
        std::vector<std::string> text = lineText();
        // Index of the first character of rest in the joined text. The entry of opportunities at
        // that index tells whether the line may break between what it holds and what follows.
        const std::size_t front = text.size();
        text.insert(text.end(), rest.begin(), rest.end());
        if (!LineBreaks::opportunities(text, breakUnit(), language())[front]) {
            // rest must not be empty here; the loop in layoutTextPiece sees to that.
            if (!mayHangPastLineEnd(rest.front())) {
                carried = takeTrailingWord(rest);
            }
            if (carried.empty()) {
                hangFirstWord(element, rest);
                if (rest.empty()) {
                    // All the text was hung on the old line, so no new line is opened that would
                    // stay blank.
                    return false;
                }
            }
        }
    }
    startNewLine();
    _lineHeights.back() = element->getFontSize();
    for (Node* renderer : carried) {
        // Pushed directly and not through appendToLine, because takeTrailingWord hands the
        // renderers over already retained.
        _lineRenderers.back().push_back(renderer);
        _spaceLeft = std::max(0.0f, _spaceLeft - widthOf(renderer));
    }
    return !carried.empty();
}

// Lays out text without line feeds, starting in the room the current line has left. Each round
// makes a label for all that remains; if it fits, the work is done. Otherwise the breaker finds
// how many characters fit, those stay, and the remainder goes to a new line. When none fit, the
// line is broken first and the same text is tried again.
void RichText::layoutTextPiece(const RichElementText* element, const std::string& piece)
{
    const bool byCharacter = _defaults.at(KEY_WRAP_MODE).asInt() != 0;
    std::vector<std::string> rest = charactersOf(piece);
    bool carried = false;
    while (!rest.empty()) {
        Label* label = makeTextLabel(element, joinCharacters(rest, rest.size()));
        if (label == nullptr) {
            return;
        }
        const float width = widthOf(label);
        const float space = _spaceLeft;
        // No new line is opened after a fit, so the next element continues right behind this text.
        if (width > 0.0f && width <= space) {
            _spaceLeft = space - width;
            appendText(element, label);
            return;
        }
        // Only a first guess from the full width, the room and the font size; the breaker goes on
        // from there.
        const int estimate = RichTextLineBreaker::estimate(width, space, rest.size(), element->getFontSize());
        // The third argument is true while the line still has its full width free or holds only
        // words carried down from the line above. Comparing the floats for equality works because
        // startNewLine assigns that same value. The measuring function writes each trial text into
        // the label itself.
        const RichTextLineBreaker breaker(
            rest, space, space == _customSize.width || carried,
            [&](std::size_t count) {
                label->setString(joinCharacters(rest, count));
                return widthOf(label);
            },
            breakUnit(), {lineText(), language()});
        const int taken = byCharacter ? breaker.splitByCharacter(estimate) : breaker.splitByWord(estimate);
        if (taken <= 0 && byCharacter) {
            // Between any two characters a line may break.
            startNewLine();
            _lineHeights.back() = element->getFontSize();
            continue;
        }
        if (taken <= 0) {
            // The same text is tried again on the next round; moveDown may have shortened it by a
            // hung word.
            carried = moveDown(element, rest);
            continue;
        }
        // The label still holds the last text that was measured, which need not be the one chosen,
        // so it is set again.
        label->setString(joinCharacters(rest, static_cast<std::size_t>(taken)));
        appendText(element, label);
        // A piece that runs past the line's edge (a word wider than the line, a stop hung
        // behind it) leaves no room for what follows.
        _spaceLeft = std::max(0.0f, space - widthOf(label));
        rest.erase(rest.begin(), rest.begin() + std::min<std::ptrdiff_t>(taken, static_cast<std::ptrdiff_t>(rest.size())));
        // A new line is opened only when text remains; otherwise a text that ends at the edge
        // would leave a blank line behind it.
        if (!rest.empty()) {
            startNewLine();
            _lineHeights.back() = element->getFontSize();
            carried = false;
        }
    }
}

// Sets one row with its foot at y, makes its renderers protected children and returns where the
// row ends. Widths of 30 and 20 give 50, or -50 for right-to-left text, which grows from 0 to the
// left.
float RichText::placeLine(const std::vector<Node*>& line, float y)
{
    float x = 0.0f;
    const float baseline = lineBaseline(line);
    for (Node* renderer : line) {
        // Anchoring at the right edge lets the same x serve as the start of a renderer that
        // extends to the left.
        renderer->setAnchorPoint(_rightToLeft ? Vec2(1.0f, 0.0f) : Vec2(0.0f, 0.0f));
        renderer->setPosition(Vec2(x, y + raiseOf(renderer, baseline)));
        addProtectedChild(renderer, 1);
        x += _rightToLeft ? -widthOf(renderer) : widthOf(renderer);
    }
    return x;
}

// Places all rows, aligns them and then hands over from the line lists to _lineLabels. With the
// size ignored, rows go down from 0 into negative y; otherwise the height is added up first and
// rows are set from the top down to 0.
void RichText::positionRenderers()
{
    const float verticalSpace = _defaults.at(KEY_VERTICAL_SPACE).asFloat();
    const float fontSize = _defaults.at(KEY_FONT_SIZE).asFloat();
    std::vector<float> rowEnds;
    if (_ignoreSize) {
        float totalWidth = 0.0f;
        float y = 0.0f;
        for (const auto& line : _lineRenderers) {
            for (Node* renderer : line) {
                totalWidth += widthOf(renderer);
            }
            const float height = lineHeightOf(line);
            rowEnds.push_back(placeLine(line, y));
            y -= height;
        }
        setContentSize(Size(totalWidth, -y));
    } else {
        std::vector<float> heights;
        float total = 0.0f;
        for (std::size_t i = 0; i < _lineRenderers.size(); ++i) {
            float height = lineHeightOf(_lineRenderers[i]);
            if (_lineRenderers[i].empty()) {
                // An empty line has no renderer to measure, so it takes the font size noted when
                // it was opened, or the default font size.
                height = _lineHeights[i] != 0.0f ? _lineHeights[i] : fontSize;
            }
            heights.push_back(height);
            total += height;
        }
        if (!_lineRenderers.empty()) {
            // The space goes between lines only, so n lines have n - 1 of them.
            total += verticalSpace * static_cast<float>(_lineRenderers.size() - 1);
        }
        _customSize.height = total;
        float y = total;
        for (std::size_t i = 0; i < _lineRenderers.size(); ++i) {
            // Heights of 20 and 10 with a space of 5 make a total of 35: the first row stands at
            // 35 - 20 = 15 and the second at 15 - 10 - 5 = 0.
            y -= heights[i] + (i > 0 ? verticalSpace : 0.0f);
            rowEnds.push_back(placeLine(_lineRenderers[i], y));
        }
    }
    for (std::size_t i = 0; i < _lineRenderers.size(); ++i) {
        alignRow(_lineRenderers[i], rowEnds[i]);
    }
    // One entry for each line, empty ones included, and without images. The labels are not
    // retained here; they stay usable as children of this widget, and the next formatting builds
    // the list anew.
    _lineLabels.clear();
    for (const auto& line : _lineRenderers) {
        std::vector<Label*> labels;
        for (Node* renderer : line) {
            if (auto* label = dynamic_cast<Label*>(renderer)) {
                labels.push_back(label);
            }
        }
        _lineLabels.push_back(std::move(labels));
    }
    // Comes last because the alignment and the list of labels above still read the line lists.
    // Being protected children now, the renderers no longer need these references.
    releaseLineRenderers();
    setContentSize(_ignoreSize ? getRendererSize() : _customSize);
    updateContentSizeWithRendererSize(_contentSize);
}

// Shifts a placed row sideways; x is the end that placeLine returned, negative for right-to-left
// text.
void RichText::alignRow(const std::vector<Node*>& line, float x)
{
    const int alignment = getHorizontalAlignment();
    const float width = _contentSize.width;
    float shift = 0.0f;
    if (!_rightToLeft) {
        if (alignment == 0) {
            return;
        }
        const float trimmed = trimRowTrailingSpaces(line);
        // trimmed is zero or negative. In a width of 100, a row that ends at 62 with a space 2
        // wide behind it has 100 - (62 - 2) = 40 to spare: right alignment shifts it by 40,
        // centring by 20.
        const float room = width - (x + trimmed);
        shift = alignment == 2 ? room : (alignment == 1 ? room / 2.0f : 0.0f);
    } else if (alignment == 0) {
        // The row reaches from x up to 0, so moving it by -x puts its left edge at 0.
        shift = -x;
    } else if (alignment == 2) {
        shift = width - trimRowLeadingSpaces(line);
    } else {
        const float trimmed = trimRowTrailingSpaces(line);
        shift = alignment == 1 ? (width - (x + trimmed)) / 2.0f : 0.0f;
    }
    shiftRow(line, shift);
}

// Looks only at the last renderer of the row; a row that is empty or ends with an image is not
// trimmed.
float RichText::trimRowTrailingSpaces(const std::vector<Node*>& line)
{
    auto* label = line.empty() ? nullptr : dynamic_cast<Label*>(line.back());
    return label != nullptr ? trimLabel(label, true) : 0.0f;
}

float RichText::trimRowLeadingSpaces(const std::vector<Node*>& line)
{
    auto* label = line.empty() ? nullptr : dynamic_cast<Label*>(line.back());
    return label != nullptr ? trimLabel(label, false) : 0.0f;
}

// ---- reveal, recolouring and fitting ----

void RichText::hideAllLetters()
{
    _revealComplete = false;
    // Brings _lineLabels up to date first; otherwise labels made by a later formatting would not
    // be hidden.
    formatText();
    for (const auto& line : _lineLabels) {
        for (Label* label : line) {
            label->beginLetterReveal();
        }
    }
}

// Reveals one label at a time, line by line: the first label that is not fully shown gets the time
// step, and the rest wait.
void RichText::update(float dt)
{
    // Holds only if the loop finds nothing left to show; the tick that still moves a label sets it
    // back to false, so completion is reported on a later one.
    _revealComplete = true;
    for (const auto& line : _lineLabels) {
        for (Label* label : line) {
            if (label->isAllLettersShown()) {
                continue;
            }
            const bool doneBefore = label->isRevealComplete();
            label->update(dt);
            // Comparing with the state before the update adds the pause only once, when the last
            // label of a line completes. The line end thus takes as long as a space would.
            if (!doneBefore && label->isRevealComplete() && label == line.back()) {
                label->addRevealPause(Label::getRevealDelay(U' '));
            }
            _revealComplete = false;
            return;
        }
    }
}

void RichText::showAllLetters()
{
    for (const auto& line : _lineLabels) {
        for (Label* label : line) {
            label->showAllLetters();
        }
    }
    _revealComplete = true;
    formatText();
}

// Changes the labels only, not the elements, so the next formatting brings back the elements' own
// colours. Texts in the match colour get replacement and all others get other.
void RichText::recolorTexts(const Color3B& match, const Color3B& replacement, const Color3B& other)
{
    for (const auto& line : _lineLabels) {
        for (Label* label : line) {
            const Color3B current(label->getTextColor());
            label->setTextColor(Color4B(current == match ? replacement : other, 255));
        }
    }
}

// Joins the drawn boxes of the labels in this widget's coordinates. Images do not count, and
// without any drawn text the result is a default Rect.
Rect RichText::getDrawnBox() const
{
    Rect drawn;
    bool any = false;
    for (const auto& line : _lineLabels) {
        for (const Label* label : line) {
            const Rect own = label->getDrawnBox();
            if (own.size.height <= 0.0f) {
                continue;
            }
            const Rect placed = transformRect(own, label->getAffineTransformToParent());
            // The first box is taken as it is; joining it with the default Rect would pull that
            // one's origin into the result.
            drawn = any ? drawn.unionWith(placed) : placed;
            any = true;
        }
    }
    return drawn;
}

bool RichText::hasHanOrKanaText() const
{
    return std::any_of(_elements.begin(), _elements.end(), [](const RichElement* element) {
        return element->getType() == RichElement::Type::TEXT &&
               LineBreaks::hasHanOrKana(charactersOf(static_cast<const RichElementText*>(element)->getText()));
    });
}

// Lowers the font sizes until the drawn text is no higher than maxHeight, in at most nine steps.
// The new sizes are written to the elements and the defaults, so a later call with more room does
// not bring the old ones back. After the ninth step the text stays as it is, even if still too
// high.
void RichText::shrinkToFitHeight(float maxHeight)
{
    formatText();
    // Fixed before the loop, so every step takes off the same amount: a default of 20 gives 2, and
    // nine steps lead to 2.
    const float step = _defaults.at(KEY_FONT_SIZE).asFloat() * 0.1f;
    // A size that would reach zero stays at the smallest size a label can draw (or where it
    // already was, when it started below that).
    auto lowered = [step](float size) {
        const float next = size - step;
        // With a step of 2, size 2 would become 0 and is set to 1 instead, while a size of 0.5
        // stays at 0.5.
        return next >= kSmallestFontSize ? next : std::min(size, kSmallestFontSize);
    };
    // A box that grew since phrases were given up may hold them again.
    if (!_keepPhrases) {
        _keepPhrases = true;
        _formatDirty = true;
        SceneChanges::note();
        formatText();
    }
    // Japanese breaks between the words of its phrases before its letters get smaller.
    if (getDrawnBox().size.height > maxHeight && hasHanOrKanaText()) {
        _keepPhrases = false;
        _formatDirty = true;
        SceneChanges::note();
        formatText();
    }
    for (int reduction = 0; reduction < 9; ++reduction) {
        if (getDrawnBox().size.height <= maxHeight) {
            return;
        }
        for (RichElement* element : _elements) {
            if (element->getType() == RichElement::Type::TEXT) {
                auto* text = static_cast<RichElementText*>(element);
                // All texts lose the same amount and not the same share, so small runs shrink
                // faster in proportion than large ones.
                text->setFontSize(lowered(text->getFontSize()));
            }
        }
        // Blank lines without a height of their own use the default size, so it has to shrink
        // along with the texts.
        _defaults[KEY_FONT_SIZE] = Value(lowered(_defaults.at(KEY_FONT_SIZE).asFloat()));
        _formatDirty = true;
        SceneChanges::note();
        formatText();
    }
}

} // namespace engine::ui
