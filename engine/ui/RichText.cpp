#include "engine/ui/RichText.h"

#include <cstdio>
#include <new>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/platform/SAXParser.h"
#include "engine/ui/MyXMLVisitor.h"
#include "engine/ui/RichElement.h"
#include "engine/ui/RichElementText.h"

namespace engine::ui {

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

namespace {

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
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

// The start tag that wraps every markup text in the text's default face, size and colour.
std::string defaultFontTag(const ValueMap& defaults)
{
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

Color3B colorFromString(const std::string& text)
{
    std::size_t digits = 0;
    int width = 0;
    switch (text.size()) {
    case 4:
        digits = 1;
        width = 17;
        break;
    case 7:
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

std::string RichText::stringFromColor3B(const Color3B& color)
{
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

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

RichText::~RichText()
{
    for (RichElement* element : _elements) {
        element->release();
    }
    _elements.clear();
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    auto* richText = new (std::nothrow) RichText();
    if (richText == nullptr) {
        return nullptr;
    }
    if (!richText->initWithXML(xml, defaults, handleOpenUrl)) {
        delete richText;
        return nullptr;
    }
    richText->autorelease();
    return richText;
}

bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl)
{
    if (!Widget::init()) {
        return false;
    }
    applyDefaults(defaults);
    _handleOpenUrl = handleOpenUrl;
    std::string document = defaultFontTag(_defaults) + xml + "</font>";
    MyXMLVisitor visitor(this);
    SAXParser parser;
    parser.setDelegator(&visitor);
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

void RichText::applyDefaults(const ValueMap& defaults)
{
    enum class As { FLOAT, INT, STRING, BOOL };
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

void RichText::setHorizontalAlignment(int alignment)
{
    if (alignment != getHorizontalAlignment()) {
        _defaults[KEY_HORIZONTAL_ALIGNMENT] = Value(alignment);
        _formatDirty = true;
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

void RichText::setWrapMode(int mode)
{
    if (mode != _defaults.at(KEY_WRAP_MODE).asInt()) {
        _defaults[KEY_WRAP_MODE] = Value(mode);
        _formatDirty = true;
    }
}

void RichText::pushBackElement(RichElement* element)
{
    if (element == nullptr) {
        return;
    }
    element->retain();
    _elements.push_back(element);
    if (element->getType() == RichElement::Type::TEXT && static_cast<RichElementText*>(element)->isRightToLeft()) {
        _rightToLeft = true;
    }
    _formatDirty = true;
}

void RichText::openLink(const std::string& url)
{
    // An empty address stands for no link at all.
    if (url.empty()) {
        return;
    }
    if (_handleOpenUrl) {
        _handleOpenUrl(url);
    } else if (Application* application = Application::getInstance()) {
        application->openURL(url);
    }
}

} // namespace engine::ui
