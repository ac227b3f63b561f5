#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/LineBreaks.h"
#include "engine/base/Value.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

class RichElement;
class RichElementImage;
class RichElementText;

// A colour written "#rgb", "#rrggbb" or "#rrggbbaa" (the first character is not looked at;
// alpha is read and ignored). Any other length, or a digit that is not hexadecimal, gives
// white.
Color3B colorFromString(const std::string& text);

// A widget showing styled text runs, images and line breaks, made from markup. Each text
// piece becomes a label and each image a sprite, placed in lines: one line per line-break
// element while the ignore-size flag is on, wrapped inside the custom width while it is off
// (the height then follows the text). One Arabic letter anywhere lays the whole text out
// from right to left. The text can be revealed letter by letter, recoloured after layout
// and shrunk to a height.
class RichText : public Widget {
public:
    using OpenUrlHandler = std::function<void(const std::string& url)>;

    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_HORIZONTAL_ALIGNMENT;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;
    static const std::string KEY_USE_SYSTEM_FONT;
    // The language the text is written in ("ja", "zh-Hans", ...), for where its lines may break.
    static const std::string KEY_LANGUAGE;

    // Autoreleased; null when the markup does not parse (nothing of it is kept then).
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = {},
                                   const OpenUrlHandler& handleOpenUrl = nullptr);
    // "#rrggbb" in lower case.
    static std::string stringFromColor3B(const Color3B& color);

    ~RichText() override;

    // False on a markup error; the elements read before it stay.
    bool initWithXML(const std::string& xml, const ValueMap& defaults = {},
                     const OpenUrlHandler& handleOpenUrl = nullptr);

    std::string getDescription() const override;
    bool init() override;
    // One step of the letter reveal; the owner calls it every frame while it waits.
    void update(float dt) override;
    void setIgnoreSize(bool ignore) override;
    void updateRenderers() override;

    // Takes the known keys from the given map; does not format again.
    void applyDefaults(const ValueMap& defaults);
    const ValueMap& getDefaults() const { return _defaults; }
    void setHorizontalAlignment(int alignment);
    int getHorizontalAlignment() const;
    // Applies at the next formatting.
    void setVerticalSpace(float space);
    void setWrapMode(int mode);

    // Appends and retains the element; the text turns right to left for good when it holds
    // an Arabic letter.
    void pushBackElement(RichElement* element);
    const std::vector<RichElement*>& getElements() const { return _elements; }
    bool isRightToLeft() const { return _rightToLeft; }
    bool isFormatDirty() const { return _formatDirty; }

    // The link handler given with the markup, else the system's URL opener. An empty
    // address opens nothing.
    void openLink(const std::string& url);

    // Builds and places the renderers when something changed since the last time.
    void formatText();
    // The text labels of each line of the last formatting; valid until the next one.
    const std::vector<std::vector<Label*>>& getLineLabels() const { return _lineLabels; }

    // Letter by letter, in reading order, one label at a time with a pause at each line end.
    void hideAllLetters();
    void showAllLetters();
    bool isRevealComplete() const { return _revealComplete; }
    // Labels whose colour is match get replacement, all others get other; until the next
    // formatting.
    void recolorTexts(const Color3B& match, const Color3B& replacement, const Color3B& other);
    // Lowers every text size by a tenth of the default size, at most nine times, until the
    // drawn letters (getDrawnBox) are no taller than maxHeight. Sizes never reach zero. Japanese
    // first gives up keeping its phrases whole (its words stay whole).
    void shrinkToFitHeight(float maxHeight);
    // The box its labels' letters cover, in its own coordinates; zero when nothing is drawn.
    Rect getDrawnBox() const;
    // What its lines keep whole of Japanese at present: its phrases, or its words once it gave
    // phrases up to fit a height.
    LineBreaks::Unit breakUnit() const;

protected:
    RichText();

    void startNewLine();
    // The label for s in the element's font and style; null when no font can draw it.
    Label* makeTextLabel(const RichElementText* element, const std::string& s);
    void addLinkComponent(Node* renderer, const std::string& url);
    void appendToLine(Node* renderer);
    void layoutTextElement(const RichElementText* element);
    void layoutTextPiece(const RichElementText* element, const std::string& piece);
    std::size_t trailingLabelsStart() const;
    std::vector<std::string> lineText() const;
    bool lineEndsAtObject() const;
    std::string language() const;
    bool moveDown(const RichElementText* element, std::vector<std::string>& rest);
    std::vector<Node*> takeTrailingWord(const std::vector<std::string>& following);
    Label* splitLabel(Label* label, const std::vector<std::string>& characters, std::size_t cut);
    void appendText(const RichElementText* element, Label* label);
    void hangFirstWord(const RichElementText* element, std::vector<std::string>& rest);
    void layoutImageElement(const RichElementImage* image);
    Node* makeImageRenderer(const RichElementImage* image) const;
    void addUnwrappedRenderer(RichElement* element);
    void placeRenderer(Node* renderer);
    void positionRenderers();
    float placeLine(const std::vector<Node*>& line, float y);
    void alignRow(const std::vector<Node*>& line, float x);
    float trimRowTrailingSpaces(const std::vector<Node*>& line);
    float trimRowLeadingSpaces(const std::vector<Node*>& line);
    void releaseLineRenderers();
    void unlinkRenderers();
    bool hasHanOrKanaText() const;

    bool _revealComplete = true;
    bool _rightToLeft = false;
    bool _formatDirty = true;
    std::vector<RichElement*> _elements;
    // Within one formatting: the renderers of each line, each retained, and the height of a
    // line that gets no renderer.
    std::vector<std::vector<Node*>> _lineRenderers;
    std::vector<float> _lineHeights;
    float _spaceLeft = 0.0f;
    std::vector<std::vector<Label*>> _lineLabels;
    // Within one formatting: the element each text label was made for.
    std::unordered_map<const Node*, const RichElementText*> _labelSources;
    // Japanese lines break between phrases until fitting the height needs the room, then
    // between words.
    bool _keepPhrases = true;
    ValueMap _defaults;
    OpenUrlHandler _handleOpenUrl;
};

} // namespace engine::ui
