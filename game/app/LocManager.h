#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Label;
struct Color3B;
namespace ui {
class RichText;
}
} // namespace engine

// Turns text keys into the player's language and builds the labels and rich texts that show
// them, each in the fonts its language is drawn with. Main thread only.
class LocManager {
public:
    // Picks a font file: 0 (and anything outside 1 to 5) bold, 1 bold italic, 2 light,
    // 3 light italic, 4 medium italic, 5 regular.
    using FontStyle = int;

    static LocManager* getInstance();

    // Reads the English table; no language is loaded yet, so English answers every key.
    LocManager();
    ~LocManager();
    LocManager(const LocManager&) = delete;
    LocManager& operator=(const LocManager&) = delete;

    // The table of the system's preferred language, or the nearest one shipped.
    void useSystemLanguage();
    // "" means the system's language. A code the game does not ship changes nothing: codes
    // come from save files, which may have been edited.
    void setLanguage(const std::string& code);
    // An empty code stands for the system's preferred language.
    void loadLanguageTable(const std::string& path, const std::string& code);
    std::string getLanguage() const;

    // Japanese, Korean, Chinese and Arabic are drawn with the system font.
    static bool isCjkOrArabic(const std::string& code);

    // Once a language is loaded a key it lacks gives the fallback, never the English text.
    std::string getText(const std::string& key, const std::string& fallback = "") const;
    // The text of a key that counts something, in the form the language's plural rules give
    // the count ("clear 1 level", "clear 2 levels"; Russian and Polish have more forms, Arabic
    // six). The tables keep the forms as "key#one" and so on beside the key, whose own text is
    // the form for any other count; a form the table lacks falls back to that.
    std::string getPluralText(const std::string& key, std::int64_t count, const std::string& fallback = "") const;

    // Null when the TrueType font cannot be loaded; the caller adds the label to a parent.
    engine::Label* createLabel(const std::string& key, FontStyle style, float size) const;
    engine::Label* createLabelWithText(const std::string& text, FontStyle style, float size) const;
    static engine::Label* createLabelForLanguage(const std::string& text, FontStyle style,
                                                 const std::string& language, float size);

    // Markup with the game's tags "<b>", "<c>" and line breaks. Markup that does not parse
    // shows "loc-error" in the same fonts, colours and size.
    engine::ui::RichText* createRichText(const std::string& markup, FontStyle style, FontStyle boldStyle,
                                         const engine::Color3B& colour, const engine::Color3B& highlightColour,
                                         float size) const;
    static engine::ui::RichText* createRichTextForLanguage(const std::string& language, const std::string& markup,
                                                           FontStyle style, FontStyle boldStyle,
                                                           const engine::Color3B& colour,
                                                           const engine::Color3B& highlightColour, float size);
    // Null when the markup does not parse.
    static engine::ui::RichText* buildRichText(const std::string& language, const std::string& markup,
                                               FontStyle style, FontStyle boldStyle, const engine::Color3B& colour,
                                               const engine::Color3B& highlightColour, float size);

    static const char* fontFileForStyle(FontStyle style);
    // The file a label or rich text of the language is drawn with. Japanese, Korean, Chinese
    // and Arabic have no italics, so their italic styles are drawn upright: bold italic bold,
    // light italic light and medium italic regular (no upright medium face is installed).
    static const char* fontFileForLanguage(FontStyle style, const std::string& language);

    // The text of the key; empty when the table is no object or the value no string.
    static std::string lookupString(const nlohmann::json& table, const std::string& key);
    // " <br> " and " <br><br> " eat the spaces around them; a bare "<br>" leaves them.
    static void replaceLineBreaks(std::string& text);
    static void replaceBoldTags(std::string& text, const std::string& boldFont);
    static void replaceColorTags(std::string& text, const engine::Color3B& highlightColour);

private:
    std::unique_ptr<nlohmann::json> fallbackTable;
    // Null until a language is loaded.
    std::unique_ptr<nlohmann::json> currentTable;
    std::string languageCode = "en";
};

// Every occurrence, left to right; replaced text is never searched again.
void replaceAll(std::string& text, const std::string& from, const std::string& to);
