#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/Color4F.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/content/LabelEffect.h"
#include "engine/content/LabelProtocol.h"
#include "engine/content/LabelType.h"
#include "engine/content/TTFConfig.h"
#include "engine/content/TextHAlignment.h"
#include "engine/content/TextVAlignment.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class Sprite;
class SpriteBatchNode;
class TextureAtlas;
class Texture2D;
struct FontDefinition;
struct FontLetterDefinition;

namespace backend {
class ProgramState;
}

// The engine's text node. TTF, bitmap-font and char-map labels lay their characters out one
// quad each in the pages of a font atlas and draw them per page (with shadow, outline and
// glow passes for TTF); system-font labels render the whole text into one texture shown by a
// sprite. Layout is lazy: setters mark the label dirty and the next visit or size query
// rebuilds it. Main thread only.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class Overflow : int32_t { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    // One laid-out character.
    struct LetterInfo {
        char32_t utf32Char = 0;
        // False for characters without a drawable glyph (newlines, control characters, unknown).
        bool valid = false;
        // Left and top of the letter box in points; x from the line start before alignment,
        // y from the text top, negative downwards.
        float positionX = 0.0f;
        float positionY = 0.0f;
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // The passes of one atlas page, each with its own copy of the label's program.
    struct BatchCommand {
        BatchCommand();
        BatchCommand(const BatchCommand& other);
        BatchCommand& operator=(const BatchCommand& other);
        ~BatchCommand();

        CustomCommand textCommand;
        CustomCommand outlineCommand;
        CustomCommand shadowCommand;

        CustomCommand* commands[3];
        void setProgramState(int index, backend::ProgramState* state);

    private:
        void bindCommands();
        void retainStates() const;
        void releaseStates();
    };

    // Autoreleased; null only when allocation fails.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Never null: a font file that is missing or no font is logged once, the text drawn in a system font.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO);

    // --- fonts ---
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& path, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0.0f);
    virtual bool setCharMapFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapFromPlist(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& name);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float size);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // The system font may have changed under the same name: the text is rendered again.
    virtual void requestSystemFontRefresh()
    {
        _systemFontDirty = true;
        SceneChanges::note();
    }
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    float getBMFontSize() const { return _bmFontSize; }

    // --- text and box ---
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    const std::u32string& getUtf32String() const { return _utf32Text; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpaces(bool breakWithoutSpaces);
    // The language the text is written in ("ja", "ko", ...): where its lines may break
    // (LineBreaks; Han without kana breaks as Japanese only in Japanese). Empty by default.
    void setLanguage(const std::string& language);
    const std::string& getLanguage() const { return _language; }
    void setLineHeight(float height);
    float getLineHeight() const { return _lineHeight; }
    float getAdditionalKerning() const { return _additionalKerning; }
    int getStringNumLines();
    int getStringLength();
    // The index in the text (getUtf32String) of each laid-out line's first character, the first
    // line's 0 included; for a system-font label, of the text its texture draws.
    const std::vector<int>& getLineStarts();

    // --- colours and effects ---
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    const Color4F& getEffectColor() const { return _effectColorF; }
    virtual void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& color, int outlineSize = -1);
    virtual void enableGlow(const Color4B& color);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableAllEffects() { disableEffect(LabelEffect::ALL); }
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    LabelType getLabelType() const { return _labelType; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    bool isBoldEnabled() const { return _boldEnabled; }
    bool isUnderlineEnabled() const { return _underlineNode != nullptr; }
    bool isStrikethroughEnabled() const { return _strikethroughEnabled; }

    // --- rebuild and layout ---
    virtual void updateContent();
    virtual bool alignText();
    // Lowers the font size until the drawn text (getDrawnBox) is at most maxHeight high: by
    // tenths of the starting size, nine at most.
    virtual void shrinkFontToFit(float maxHeight);
    virtual void searchFittingFontSize(int steps, float targetWidth, float maxFontSize);
    float getRenderingFontSize() const;
    void setRenderingFontSize(float size);
    bool isVerticalClamped();
    bool isHorizontalClamped();
    // The box the shown letters cover, in the label's own coordinates (those of its content
    // size); zero when nothing is drawn. Its height is what fitting a label to a height
    // measures: the content size is the line box, whose ascent and descent some faces (the
    // CJK ones above all) make far taller than their letters.
    Rect getDrawnBox() const;
    // The first line's baseline, up from the bottom of the content box: where letters of other
    // faces beside it stand. Faces differ in how far their line box reaches below it (the
    // Arabic and CJK ones further than a Latin one). Zero when the label cannot tell.
    float getBaseline() const;

    // --- letters and the letter reveal ---
    virtual Sprite* getLetter(int index);
    void beginLetterReveal();
    void showAllLetters();
    bool isRevealComplete() const;
    static float getRevealDelay(char32_t c);
    int getRevealedCount() const { return _revealedCount; }
    bool isAllLettersShown() const { return _allLettersShown; }
    float getRevealTimer() const { return _revealTimer; }
    // Puts off the next reveal step; the rich text pauses this way at the end of each line.
    void addRevealPause(float seconds) { _revealTimer += seconds; }

    // --- blending ---
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // --- what the layout produced, for callers that place things beside the text ---
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowSprite; }
    // The child that draws the underline or strikethrough; null while neither is enabled.
    DrawNode* getUnderlineNode() const { return _underlineNode; }
    backend::ProgramState* getProgramState() const { return _programState; }
    virtual void setProgramState(backend::ProgramState* programState);
    virtual void updateShaderProgram();

    // --- Node overrides ---
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // The anchor's place depends on the laid-out size, so a transform asked for before anything
    // else since the text changed must lay the text out first, or it is built from the old size.
    const Mat4& getTransformToParent() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    using Node::removeAllChildren;
    void removeAllChildren(bool cleanup) override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // One step of the letter reveal.
    void update(float dt) override;
    void applyParentOpacity(uint8_t parentOpacity) override;
    void applyParentColor(const Color3B& parentColor) override;
    void setOpacityModifiesColor(bool value) override { setOpacityModifyRGB(value); }
    bool opacityModifiesColor() const override { return _isOpacityModifyRGB; }
    void setOpacityModifyRGB(bool modify);
    bool isOpacityModifyRGB() const { return _isOpacityModifyRGB; }
    void setCameraMask(uint16_t mask, bool applyToChildren = true) override;
    void onColorChanged() override;

protected:
    // The text is laid out again at the next visit.
    void markContentDirty()
    {
        _contentDirty = true;
        SceneChanges::note();
    }
    void reset();
    bool applyTTFConfig(const TTFConfig& config);
    void restoreBaseFontSize();
    bool updateQuads();
    void updateLetterSprites();
    float updateBMFontScale();
    float letterScale() const;
    bool isShown(int index) const;

private:
    // Layout.
    struct WrapState;
    using TokenLength = int (Label::*)(const std::u32string&, int, int) const;
    int charTokenLength(const std::u32string& text, int start, int length) const;
    int wordTokenLength(const std::u32string& text, int start, int length) const;
    int fittingLetters(const std::u32string& text, int start, int end) const;
    void wrapText(TokenLength tokenLength);
    void breakLine(WrapState& state, float lineWidth, int nextLineStart);
    // False when the token does not fit and moves to a new line.
    bool layToken(WrapState& state, int index, int count);
    void finishWrap(const WrapState& state);
    void computeAlignmentOffset();
    void recordLetterInfo(const Vec2& point, char32_t c, int index, int lineIndex);
    void recordPlaceholderInfo(int index, char32_t c);
    bool letterDefinitionFor(char32_t c, FontLetterDefinition& out) const;
    void createBatchNodes();
    bool placeLetterQuad(int index, LetterInfo& info, const FontLetterDefinition& d);

    // Fonts and programs.
    void giveBackAtlas();
    void releaseBatchNodes();
    void applyStyles(const TTFConfig& config);
    backend::ProgramType chooseProgram(bool& leaveUnchanged) const;
    void adoptProgramState();
    void assignBatchCommandPrograms();
    void updateVertexLayout(backend::ProgramState* state) const;
    void updateBlendState();
    Texture2D* firstAtlasTexture() const;

    // System font.
    FontDefinition getSystemFontDefinition() const;
    void createTextSprite(const FontDefinition& definition);
    void createShadowSprite(const FontDefinition& definition);
    Sprite* spriteForText(const std::string& text, const FontDefinition& definition);
    void dressSprite(Sprite* sprite);
    std::string revealedText() const;
    void releaseTextSprites();

    // Underline and strikethrough.
    void createUnderlineNode();
    void removeUnderlineNode();
    void drawUnderlines();
    void drawLayoutLines(const Color4F& color);
    void drawTextSpriteLine(const Color4F& color);
    Color4F lineColor() const;

    // Drawing.
    void setCommandTextures(backend::ProgramState* state, TextureAtlas* atlas) const;
    void setUniform(backend::ProgramState* state, const backend::UniformLocation& location, const void* data,
                    std::size_t size) const;
    void drawBatchWithEffects(BatchCommand& batch, TextureAtlas* atlas, Renderer* renderer, const Mat4& projection);
    void fillBatchCommand(TextureAtlas* atlas, CustomCommand& command);
    void drawShadowOfAtlasKind(BatchCommand& batch, TextureAtlas* atlas, Renderer* renderer);
    void drawFastPath(Renderer* renderer, const Mat4& transform, uint32_t flags, const Mat4& projection);
    void updateCulling(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void updateLetterTransforms();

    // Font-atlas events.
    void onFontAtlasPurged(FontAtlas* atlas);
    void onFontAtlasReset(FontAtlas* atlas);

    LabelType _labelType = LabelType::SYSTEM_FONT;
    bool _contentDirty = false;
    std::u32string _utf32Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::vector<int> _lineStarts;
    std::string _language;
    // Where a wrapped line may break in front of each character of the text (LineBreaks).
    std::vector<bool> _lineBreaks;
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0.0f;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowSprite = nullptr;
    FontAtlas* _fontAtlas = nullptr;
    // Set between an atlas purge and its reset notice: the atlas is only remembered then.
    bool _atlasPurged = false;
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;
    float _revealTimer = 0.0f;
    int _revealedCount = 0;
    bool _allLettersShown = true;
    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    std::unique_ptr<int[]> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0, 0, 0, 1};
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF{1, 1, 1, 1};
    QuadCommand _quadCommand;
    std::vector<BatchCommand> _batchCommands;
    Mat4 _shadowTransform;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F{0, 0, 0, 0};
    Color3B _shadowColor3B{0, 0, 0};
    uint8_t _shadowOpacity = 0;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    const void* _culledForCamera = nullptr;
    bool _isOpacityModifyRGB = false;
    std::unordered_map<int, Sprite*> _letters;
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    Overflow _overflow = Overflow::NONE;
    float _baseFontSize = 0.0f;
    bool _boldEnabled = false;
    // A child only (no reference of its own): cleared wherever children are removed.
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;
    backend::ProgramState* _programState = nullptr;
    backend::UniformLocation _mvpMatrixLocation;
    backend::UniformLocation _textureLocation;
    backend::UniformLocation _alphaTextureLocation;
    backend::UniformLocation _textColorLocation;
    backend::UniformLocation _effectColorLocation;
    backend::UniformLocation _effectTypeLocation;
};

} // namespace engine
