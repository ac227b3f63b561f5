#include "engine/platform/TextShaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/base/LineBreaks.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SharedFaces.h"

namespace engine {

namespace {

struct FaceLocation {
    std::string file;
    int index = 0;

    bool valid() const { return !file.empty(); }
    bool operator==(const FaceLocation&) const = default;
};

// ---- finding faces ----

// Fontconfig goes through every installed face to answer, and text is shaped label by label, so
// each question is put to it once; what it answers stays true while the program runs. Each
// caller keeps answers of its own, as the search's type is part of the template's.
template <typename Key, typename Search>
FaceLocation rememberedSearch(const Key& key, Search search)
{
    static std::map<Key, FaceLocation> answers;
    if (auto it = answers.find(key); it != answers.end()) {
        return it->second;
    }
    return answers.emplace(key, search()).first->second;
}

std::string bareFontName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        base.resize(dot);
    }
    return base;
}

FaceLocation findResourceFont(const std::string& name, const std::string& bare)
{
    std::vector<std::string> candidates;
    if (bare != name.substr(name.find_last_of("/\\") + 1)) {
        candidates.push_back(name);
    }
    for (const char* extension : {".ttf", ".otf", ".ttc"}) {
        candidates.push_back(bare + extension);
    }
    if (bare.empty()) {
        return {};
    }
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& candidate : candidates) {
        const std::string path = files->fullPathForFilename(candidate);
        if (!path.empty() && files->isFileExist(path)) {
            return {path, 0};
        }
    }
    return {};
}

bool fontconfigReady()
{
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

const FcChar8* fcText(const std::string& text)
{
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

FaceLocation locationOf(FcPattern* font)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return {};
    }
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return {reinterpret_cast<const char*>(file), index};
}

// The first installed face whose property (a PostScript or full name) is exactly the value.
FaceLocation listExact(const char* property, const std::string& value)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, property, fcText(value));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FaceLocation found;
    for (int i = 0; set != nullptr && i < set->nfont && !found.valid(); ++i) {
        found = locationOf(set->fonts[i]);
    }
    if (set != nullptr) {
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool hasFamily(FcPattern* font, const std::string& family)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, fcText(family)) == 0) {
            return true;
        }
    }
    return false;
}

// The regular style of the family when one is installed under exactly that name; with an empty
// family, the default sans face.
FaceLocation matchFamily(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, fcText(family.empty() ? std::string("sans-serif") : family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FaceLocation found;
    if (font != nullptr && (family.empty() || hasFamily(font, family))) {
        found = locationOf(font);
    }
    if (font != nullptr) {
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return found;
}

FaceLocation findInstalledFont(const std::string& bare)
{
    if (!fontconfigReady() || bare.empty()) {
        return {};
    }
    return rememberedSearch(bare, [&bare] {
        FaceLocation found = listExact(FC_POSTSCRIPT_NAME, bare);
        if (!found.valid()) {
            found = listExact(FC_FULLNAME, bare);
        }
        if (!found.valid()) {
            found = matchFamily(bare);
        }
        return found;
    });
}

FaceLocation findDefaultFont()
{
    return fontconfigReady() ? rememberedSearch(0, [] { return matchFamily(""); }) : FaceLocation{};
}

// Families tried first for letters the chosen face lacks, so Arabic and the CJK languages get
// faces drawn for them rather than whatever happens to cover the letter.
std::vector<const char*> preferredFamilies(hb_script_t script, const char* cjkFamily)
{
    switch (script) {
    case HB_SCRIPT_ARABIC:
        return {"Noto Sans Arabic", "Noto Naskh Arabic"};
    case HB_SCRIPT_HANGUL:
        return {"Noto Sans CJK KR"};
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
        return {cjkFamily};
    default:
        return {};
    }
}

// The weight and slant of the face asked for, which the faces standing in for it should share:
// bold Latin text keeps bold Japanese beside it.
struct FaceStyle {
    int weight = kRegularWeight;
    bool italic = false;

    static constexpr int kRegularWeight = 400;
    auto operator<=>(const FaceStyle&) const = default;
};

// Installed faces ranked for a label's stand-in families and style, kept while the program runs.
// Fontconfig ranks whether a face has the letter above its family and style, so the first face
// down this list that has a letter is the one fontconfig would pick for it alone; one ranking
// serves every letter, where sorting every installed face again per letter stalled the first
// frame of a page in a new script.
struct RankedFaces {
    std::vector<std::pair<FaceLocation, FcCharSet*>> faces;

    explicit RankedFaces(FcFontSet* set)
    {
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            FcCharSet* chars = nullptr;
            const FaceLocation location = locationOf(set->fonts[i]);
            if (location.valid() && FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch) {
                faces.emplace_back(location, FcCharSetCopy(chars));
            }
        }
    }
    ~RankedFaces()
    {
        for (auto& face : faces) {
            FcCharSetDestroy(face.second);
        }
    }
    RankedFaces(const RankedFaces&) = delete;
    RankedFaces& operator=(const RankedFaces&) = delete;

    FaceLocation firstWith(char32_t c) const
    {
        for (const auto& [location, chars] : faces) {
            if (FcCharSetHasChar(chars, c)) {
                return location;
            }
        }
        return {};
    }
};

FcFontSet* sortFaces(const std::vector<std::string>& families, FaceStyle style)
{
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : families) {
        FcPatternAddString(pattern, FC_FAMILY, fcText(family));
    }
    FcPatternAddString(pattern, FC_FAMILY, fcText("sans-serif"));
    // Within a family the closest weight wins; the family still comes first.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(style.weight));
    FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    return set;
}

const RankedFaces& rankedFaces(const std::vector<std::string>& families, FaceStyle style)
{
    static std::map<std::pair<std::vector<std::string>, FaceStyle>, std::unique_ptr<RankedFaces>> rankings;
    std::unique_ptr<RankedFaces>& ranking = rankings[{families, style}];
    if (ranking == nullptr) {
        FcFontSet* set = sortFaces(families, style);
        ranking = std::make_unique<RankedFaces>(set);
        if (set != nullptr) {
            FcFontSetDestroy(set);
        }
    }
    return *ranking;
}

FaceLocation findFallbackFont(char32_t c, hb_script_t script, const char* cjkFamily, FaceStyle style)
{
    if (!fontconfigReady()) {
        return {};
    }
    std::vector<std::string> families;
    for (const char* family : preferredFamilies(script, cjkFamily)) {
        families.emplace_back(family);
    }
    // The families are part of the question: a neutral letter takes its neighbours' script, and
    // is asked about again in another script's text.
    return rememberedSearch(std::make_tuple(c, families, style),
                            [&] { return rankedFaces(families, style).firstWith(c); });
}

// ---- classifying text ----

hb_script_t scriptOf(char32_t c)
{
    return hb_unicode_script(hb_unicode_funcs_get_default(), c);
}

bool isNeutralScript(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool isScriptWithoutItalics(hb_script_t script)
{
    switch (script) {
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_ARABIC:
        return true;
    default:
        return false;
    }
}

bool isLatinOrDigit(char32_t c)
{
    return scriptOf(c) == HB_SCRIPT_LATIN ||
           hb_unicode_general_category(hb_unicode_funcs_get_default(), c) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
}

bool followsPrevious(char32_t c)
{
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
        return true;
    default:
        return false;
    }
}

bool isParagraphEnd(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x2029;
}

// The Han face that suits the text: kana means Japanese, Hangul Korean, Han alone Chinese.
const char* cjkFamilyFor(const std::u32string& text)
{
    bool hangul = false;
    for (char32_t c : text) {
        const hb_script_t script = scriptOf(c);
        if (script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA) {
            return "Noto Sans CJK JP";
        }
        hangul = hangul || script == HB_SCRIPT_HANGUL;
    }
    return hangul ? "Noto Sans CJK KR" : "Noto Sans CJK SC";
}

float fromFixed(hb_position_t value)
{
    return static_cast<float>(value) / 64.0f;
}

struct Run {
    size_t start = 0;
    size_t end = 0;
    int level = 0;
};

// Reverses every maximal sequence of runs at or above each level, highest level first, so
// runs come out in display order.
void orderRunsVisually(std::vector<Run>& runs)
{
    int highest = 0;
    int lowestOdd = 127;
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1) {
            lowestOdd = std::min(lowestOdd, run.level);
        }
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level) {
                ++j;
            }
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

// Lays a coverage bitmap into the map with source-over, dropping what falls outside.
void blendCoverage(uint8_t* coverage, int width, int height, const FT_Bitmap& bitmap, int left, int top)
{
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) {
        return;
    }
    const int rows = static_cast<int>(bitmap.rows);
    const int columns = static_cast<int>(bitmap.width);
    const int pitch = bitmap.pitch;
    const uint8_t* first = pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(pitch) * (rows - 1);
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        if (y < 0 || y >= height) {
            continue;
        }
        const uint8_t* src = first + static_cast<std::ptrdiff_t>(r) * pitch;
        uint8_t* dst = coverage + static_cast<std::ptrdiff_t>(y) * width;
        for (int c = 0; c < columns; ++c) {
            const int x = left + c;
            if (x < 0 || x >= width || src[c] == 0) {
                continue;
            }
            dst[x] = static_cast<uint8_t>(dst[x] + (src[c] * (255 - dst[x]) + 127) / 255);
        }
    }
}

} // namespace

// ---- faces ----

struct TextShaper::Impl {
    // A shared face with this shaper's own size of it.
    struct Face {
        FaceLocation location;
        SharedFaces::Face* shared = nullptr;
        FT_Face ft = nullptr;
        hb_font_t* hb = nullptr;
        FT_Size size = nullptr;
        bool sized = false;
        float ascent = 0.0f;
        float descent = 0.0f;
        float leading = 0.0f;
    };

    FT_Library library = nullptr;
    std::vector<Face> faces;
    std::u32string text;
    std::vector<int> faceOf;
    std::vector<hb_script_t> scriptOf;
    std::vector<int> levelOf;
    // The language the text is written in, and where its lines may break, asked for when a
    // paragraph first needs more than one line.
    std::string language;
    std::vector<bool> breaks;

    ~Impl()
    {
        for (Face& face : faces) {
            if (face.size != nullptr) {
                FT_Done_Size(face.size);
            }
        }
    }

    int open(const FaceLocation& location)
    {
        for (size_t i = 0; i < faces.size(); ++i) {
            if (faces[i].location == location) {
                return faces[i].ft != nullptr ? static_cast<int>(i) : -1;
            }
        }
        Face face;
        face.location = location;
        face.shared = SharedFaces::getInstance().open(location.file, location.index);
        if (face.shared != nullptr && FT_New_Size(face.shared->ft, &face.size) == 0) {
            face.ft = face.shared->ft;
            face.hb = face.shared->hb;
        } else {
            face.shared = nullptr;
            face.size = nullptr;
        }
        faces.push_back(face);
        return face.ft != nullptr ? static_cast<int>(faces.size() - 1) : -1;
    }

    // The face found becomes the first one, which every letter tries before any other.
    bool openFirst(const FaceLocation& location)
    {
        const int index = location.valid() ? open(location) : -1;
        if (index < 0) {
            return false;
        }
        std::swap(faces[0], faces[static_cast<size_t>(index)]);
        return true;
    }

    void setSize(float pixelSize)
    {
        const auto size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0f));
        for (Face& face : faces) {
            if (face.ft != nullptr) {
                FT_Activate_Size(face.size);
            }
            face.sized = face.ft != nullptr && FT_Set_Char_Size(face.ft, 0, size, 72, 72) == 0;
            if (!face.sized) {
                continue;
            }
            SharedFaces::resized(*face.shared, face.size);
            const FT_Size_Metrics& metrics = face.ft->size->metrics;
            face.ascent = fromFixed(static_cast<hb_position_t>(metrics.ascender));
            face.descent = -fromFixed(static_cast<hb_position_t>(metrics.descender));
            face.leading = std::max(0.0f, fromFixed(static_cast<hb_position_t>(metrics.height)) - face.ascent - face.descent);
        }
    }

    bool hasGlyph(int face, char32_t c) const { return FT_Get_Char_Index(faces[face].ft, c) != 0; }

    // How far each face reaches above and below the baseline in this text: its own ascent and
    // descent, except for a face standing in for Arabic letters. Arabic faces keep room in
    // their line for the tallest stacks of marks, near twice a Latin line, which words seldom
    // reach: such a face reaches as far as its letters do, and further only where the glyphs
    // of this text do, the same on every line.
    std::vector<std::pair<float, float>> reachOfFaces(const std::vector<Line>& lines, float pixelSize)
    {
        std::vector<bool> drawsArabic(faces.size(), false);
        for (size_t i = 0; i < text.size(); ++i) {
            drawsArabic[faceOf[i]] = drawsArabic[faceOf[i]] || engine::scriptOf(text[i]) == HB_SCRIPT_ARABIC;
        }
        drawsArabic[0] = false;
        std::vector<std::pair<float, float>> reach;
        for (size_t face = 0; face < faces.size(); ++face) {
            if (drawsArabic[face]) {
                const auto [top, bottom] = arabicLetterReach(faces[face]);
                reach.emplace_back(std::ceil(top * pixelSize), std::ceil(bottom * pixelSize));
            } else {
                reach.emplace_back(faces[face].ascent, faces[face].descent);
            }
        }
        for (const Line& line : lines) {
            for (const Glyph& glyph : line.glyphs) {
                if (!drawsArabic[glyph.face] || !faces[glyph.face].sized) {
                    continue;
                }
                // The face is shared: its extents are read at this shaper's size of it.
                Face& face = faces[glyph.face];
                SharedFaces::use(*face.shared, face.size);
                hb_glyph_extents_t extents{};
                if (!hb_font_get_glyph_extents(face.hb, glyph.glyphId, &extents)) {
                    continue;
                }
                // Whole pixels: a glyph's coverage reaches the pixel its outline enters.
                const float top = glyph.y + fromFixed(extents.y_bearing);
                auto& [ascent, descent] = reach[glyph.face];
                ascent = std::max(ascent, std::ceil(top));
                descent = std::max(descent, std::ceil(-(top + fromFixed(extents.height))));
            }
        }
        return reach;
    }

    // How far the face's Arabic letters, each as drawn alone, reach above and below the
    // baseline, in ems: worked out once per face and kept with the face every shaper shares.
    static std::pair<float, float> arabicLetterReach(const Face& face)
    {
        SharedFaces::Face& shared = *face.shared;
        if (shared.arabicLetterReach.has_value()) {
            return *shared.arabicLetterReach;
        }
        FT_Pos top = 0;
        FT_Pos bottom = 0;
        for (char32_t c = U'\u0621'; c <= U'\u064A'; ++c) {
            const FT_UInt glyph = FT_Get_Char_Index(shared.ft, c);
            if (glyph == 0 || FT_Load_Glyph(shared.ft, glyph, FT_LOAD_NO_SCALE) != 0) {
                continue;
            }
            const FT_Glyph_Metrics& metrics = shared.ft->glyph->metrics;
            top = std::max(top, metrics.horiBearingY);
            bottom = std::max(bottom, metrics.height - metrics.horiBearingY);
        }
        const float em = shared.ft->units_per_EM > 0 ? static_cast<float>(shared.ft->units_per_EM) : 1.0f;
        shared.arabicLetterReach = std::make_pair(static_cast<float>(top) / em, static_cast<float>(bottom) / em);
        return *shared.arabicLetterReach;
    }

    // A line is as tall as the faces of its glyphs reach, and never shorter than the face asked
    // for, whose leading it keeps.
    void setLineBoxes(std::vector<Line>& lines, float pixelSize)
    {
        const std::vector<std::pair<float, float>> reach = reachOfFaces(lines, pixelSize);
        for (Line& line : lines) {
            auto [ascent, descent] = reach[0];
            for (const Glyph& glyph : line.glyphs) {
                ascent = std::max(ascent, reach[glyph.face].first);
                descent = std::max(descent, reach[glyph.face].second);
            }
            line.ascent = ascent;
            line.height = ascent + descent + faces[0].leading;
        }
    }

    // The OpenType weight class (100 thin to 900 black); a face without one is regular or bold
    // by its style flag.
    int weightOf(int face) const
    {
        FT_Face ft = faces[face].ft;
        if (ft == nullptr) {
            return FaceStyle::kRegularWeight;
        }
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) {
            return os2->usWeightClass;
        }
        return (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : FaceStyle::kRegularWeight;
    }

    FaceStyle styleOfFirstFace() const
    {
        if (faces.empty() || faces[0].ft == nullptr) {
            return {};
        }
        return {weightOf(0), (faces[0].ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
    }

    // A face already open for other letters that has this one too; 0 when there is none.
    int openFaceWith(char32_t c) const
    {
        for (size_t i = 1; i < faces.size(); ++i) {
            if (faces[i].ft != nullptr && hasGlyph(static_cast<int>(i), c)) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }

    void assignScripts()
    {
        scriptOf.assign(text.size(), HB_SCRIPT_COMMON);
        hb_script_t last = HB_SCRIPT_COMMON;
        for (size_t i = 0; i < text.size(); ++i) {
            const hb_script_t own = engine::scriptOf(text[i]);
            last = isNeutralScript(own) ? last : own;
            scriptOf[i] = last;
        }
        // Neutral letters before the first real script take that script.
        const auto first = std::find_if(text.begin(), text.end(), [](char32_t c) { return !isNeutralScript(engine::scriptOf(c)); });
        const size_t firstReal = static_cast<size_t>(first - text.begin());
        for (size_t i = 0; i < firstReal && firstReal < text.size(); ++i) {
            scriptOf[i] = scriptOf[firstReal];
        }
    }

    void assignFaces()
    {
        const char* cjkFamily = cjkFamilyFor(text);
        const FaceStyle style = styleOfFirstFace();
        assignFacesWith(0, cjkFamily, style);
        // "ランクIII" or "レベル 12" reads as one text only in one face and weight: the face asked
        // for may be slanted or lighter than the one drawn for the script, which has no italics.
        if (const int standIn = scriptStandIn(); standIn > 0) {
            assignFacesWith(standIn, cjkFamily, style);
        }
    }

    // With a stand-in above 0, Latin letters and digits that it has are drawn by it.
    void assignFacesWith(int standIn, const char* cjkFamily, FaceStyle style)
    {
        faceOf.assign(text.size(), 0);
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            const int previous = i > 0 ? faceOf[i - 1] : 0;
            if (i > 0 && (followsPrevious(c) || isParagraphEnd(c))) {
                faceOf[i] = previous;
            } else if (standIn > 0 && isLatinOrDigit(c) && hasGlyph(standIn, c)) {
                faceOf[i] = standIn;
            } else if (i > 0 && isNeutralScript(engine::scriptOf(c)) && hasGlyph(previous, c)) {
                faceOf[i] = previous;
            } else if (hasGlyph(0, c) || isParagraphEnd(c)) {
                faceOf[i] = 0;
            } else if (const int known = openFaceWith(c); known > 0) {
                faceOf[i] = known;
            } else {
                const FaceLocation fallback = findFallbackFont(c, scriptOf[i], cjkFamily, style);
                const int opened = fallback.valid() ? open(fallback) : -1;
                faceOf[i] = opened >= 0 ? opened : 0;
            }
        }
    }

    // The face drawing the first CJK or Arabic letter that the face asked for lacks; 0 when
    // there is none.
    int scriptStandIn() const
    {
        for (size_t i = 0; i < text.size(); ++i) {
            if (faceOf[i] != 0 && isScriptWithoutItalics(engine::scriptOf(text[i]))) {
                return faceOf[i];
            }
        }
        return 0;
    }

    // Embedding levels of one paragraph; returns its base level.
    int assignLevels(size_t start, size_t end)
    {
        const auto length = static_cast<FriBidiStrIndex>(end - start);
        std::vector<FriBidiChar> chars(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<FriBidiCharType> types(chars.size());
        std::vector<FriBidiBracketType> brackets(chars.size());
        std::vector<FriBidiLevel> levels(chars.size());
        fribidi_get_bidi_types(chars.data(), length, types.data());
        fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
        FriBidiParType base = FRIBIDI_PAR_ON;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0) {
            std::fill(levels.begin(), levels.end(), 0);
            base = FRIBIDI_PAR_LTR;
        }
        for (size_t i = 0; i < chars.size(); ++i) {
            levelOf[start + i] = levels[i];
        }
        return FRIBIDI_IS_RTL(base) ? 1 : 0;
    }

    std::vector<Run> runsOf(size_t start, size_t end, const std::vector<int>& levels) const
    {
        std::vector<Run> runs;
        for (size_t i = start; i < end; ++i) {
            const int level = levels[i - start];
            if (runs.empty() || runs.back().level != level || faceOf[i] != faceOf[runs.back().start] ||
                scriptOf[i] != scriptOf[runs.back().start]) {
                runs.push_back({i, i + 1, level});
            } else {
                runs.back().end = i + 1;
            }
        }
        return runs;
    }

    // Shapes [start, end) of the paragraph [paraStart, paraEnd) into glyphs in display order,
    // pens from 0. Returns the total advance.
    float shape(size_t paraStart, size_t paraEnd, size_t start, size_t end, const std::vector<int>& levels,
                std::vector<Glyph>& out) const
    {
        std::vector<Run> runs = runsOf(start, end, levels);
        orderRunsVisually(runs);
        float pen = 0.0f;
        hb_buffer_t* buffer = hb_buffer_create();
        for (const Run& run : runs) {
            const Face& face = faces[faceOf[run.start]];
            if (!face.sized) {
                continue;
            }
            SharedFaces::use(*face.shared, face.size);
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data() + paraStart),
                                static_cast<int>(paraEnd - paraStart), static_cast<unsigned int>(run.start - paraStart),
                                static_cast<int>(run.end - run.start));
            hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, scriptOf[run.start]);
            hb_buffer_set_language(buffer, hb_language_get_default());
            hb_shape(face.hb, buffer, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned int i = 0; i < count; ++i) {
                Glyph glyph;
                glyph.glyphId = infos[i].codepoint;
                glyph.cluster = static_cast<uint32_t>(infos[i].cluster + paraStart);
                glyph.face = faceOf[run.start];
                glyph.x = pen + fromFixed(positions[i].x_offset);
                glyph.y = fromFixed(positions[i].y_offset);
                glyph.advance = fromFixed(positions[i].x_advance);
                pen += glyph.advance;
                out.push_back(glyph);
            }
        }
        hb_buffer_destroy(buffer);
        return pen;
    }

    // Where the paragraph's lines begin and end: as many pieces as fit the width, each ending
    // where a line may break (LineBreaks); a piece wider than the line is cut where LineBreaks
    // cuts one, between clusters. Spaces where a line wraps hang past its end and are left out
    // of it.
    std::vector<std::pair<size_t, size_t>> breakLines(size_t paraStart, size_t paraEnd, float maxWidth)
    {
        if (paraStart == paraEnd) {
            return {{paraStart, paraEnd}};
        }
        // Advances per code point, from shaping the whole paragraph; letters inside a cluster
        // carry nothing and never start a line.
        std::vector<Glyph> glyphs;
        const std::vector<int> levels(levelOf.begin() + static_cast<std::ptrdiff_t>(paraStart),
                                      levelOf.begin() + static_cast<std::ptrdiff_t>(paraEnd));
        const float whole = shape(paraStart, paraEnd, paraStart, paraEnd, levels, glyphs);
        std::vector<float> advance(paraEnd - paraStart, 0.0f);
        std::vector<bool> clusterStart(paraEnd - paraStart, false);
        for (const Glyph& glyph : glyphs) {
            advance[glyph.cluster - paraStart] += glyph.advance;
            clusterStart[glyph.cluster - paraStart] = true;
        }
        const auto advanceAt = [&](size_t i) { return advance[i - paraStart]; };
        const auto startsCluster = [&](size_t i) { return i == paraEnd || static_cast<bool>(clusterStart[i - paraStart]); };
        float trailingSpaces = 0.0f;
        for (size_t i = paraEnd; i > paraStart && LineBreaks::isBreakingSpace(text[i - 1]); --i) {
            trailingSpaces += advanceAt(i - 1);
        }
        if (whole - trailingSpaces <= maxWidth) {
            return {{paraStart, paraEnd}};
        }
        if (breaks.empty()) {
            breaks = LineBreaks::opportunities(text, LineBreaks::Unit::phrase, language);
        }
        const auto breakable = [&](size_t i) { return i == paraEnd || (startsCluster(i) && breaks[i]); };

        std::vector<std::pair<size_t, size_t>> lines;
        size_t start = paraStart;
        while (start < paraEnd) {
            float width = 0.0f;
            float trailing = 0.0f;
            size_t fit = start;
            for (size_t i = start; i < paraEnd; ++i) {
                width += advanceAt(i);
                trailing = LineBreaks::isBreakingSpace(text[i]) ? trailing + advanceAt(i) : 0.0f;
                if (!breakable(i + 1)) {
                    continue;
                }
                if (width - trailing > maxWidth) {
                    break;
                }
                fit = i + 1;
            }
            if (fit == start) {
                fit = cutPiece(start, maxWidth, advance, paraStart, breakable, startsCluster);
            }
            size_t end = fit;
            while (fit < paraEnd && end > start && LineBreaks::isBreakingSpace(text[end - 1])) {
                --end;
            }
            lines.emplace_back(start, end);
            start = fit;
        }
        return lines;
    }

    // Where the line starting at start ends when the piece there is wider than the line: where
    // LineBreaks cuts the piece, moved back to a cluster's start (forward when none is behind).
    template <typename Breakable, typename StartsCluster>
    size_t cutPiece(size_t start, float maxWidth, const std::vector<float>& advance, size_t paraStart,
                    Breakable breakable, StartsCluster startsCluster) const
    {
        size_t pieceEnd = start + 1;
        while (!breakable(pieceEnd)) {
            ++pieceEnd;
        }
        size_t fitting = 0;
        for (float width = 0.0f; start + fitting < pieceEnd; ++fitting) {
            width += advance[start + fitting - paraStart];
            if (width > maxWidth) {
                break;
            }
        }
        const std::u32string piece = text.substr(start, pieceEnd - start);
        const size_t cut = start + LineBreaks::cutInside(piece, fitting, LineBreaks::Unit::phrase, language);
        size_t back = cut;
        while (back > start && !startsCluster(back)) {
            --back;
        }
        if (back > start) {
            return back;
        }
        size_t forward = cut;
        while (!startsCluster(forward)) {
            ++forward;
        }
        return forward;
    }
};

TextShaper::TextShaper() : _impl(std::make_unique<Impl>())
{
    _impl->library = SharedFaces::getInstance().getLibrary();
}

TextShaper::~TextShaper() = default;

bool TextShaper::setFont(const std::string& fontName)
{
    // The resources are searched on every call, as their folders may change; each place is
    // searched only when the ones before it have no face that opens.
    const std::string bare = bareFontName(fontName);
    return _impl->openFirst(findResourceFont(fontName, bare)) || _impl->openFirst(findInstalledFont(bare)) ||
           _impl->openFirst(findDefaultFont());
}

bool TextShaper::setText(const std::string& utf8, const std::string& language)
{
    std::u32string text;
    if (!StringUtils::utf8ToUtf32(utf8, text) || _impl->faces.empty()) {
        return false;
    }
    _impl->text = std::move(text);
    _impl->language = language;
    _impl->breaks.clear();
    _impl->assignScripts();
    _impl->assignFaces();
    _impl->levelOf.assign(_impl->text.size(), 0);
    return true;
}

void TextShaper::layout(float pixelSize, float maxWidth, float maxHeight)
{
    _lines.clear();
    _width = 0.0f;
    _height = 0.0f;
    Impl& impl = *_impl;
    if (impl.text.empty() || impl.faces.empty() || !(pixelSize >= 1.0f)) {
        return;
    }
    impl.setSize(pixelSize);
    const std::u32string& text = impl.text;
    const auto lineOf = [&](size_t paraStart, size_t paraEnd, size_t start, size_t end, int baseLevel,
                            const std::vector<int>& paraLevels) {
        std::vector<int> levels(paraLevels.begin() + static_cast<std::ptrdiff_t>(start - paraStart),
                                paraLevels.begin() + static_cast<std::ptrdiff_t>(end - paraStart));
        // Spaces ending a line take the paragraph's direction.
        for (size_t i = end; i > start && StringUtils::isUnicodeSpace(text[i - 1]); --i) {
            levels[i - 1 - start] = baseLevel;
        }
        Line line;
        line.start = start;
        line.end = end;
        line.width = impl.shape(paraStart, paraEnd, start, end, levels, line.glyphs);
        _lines.push_back(std::move(line));
    };

    size_t paraStart = 0;
    while (paraStart < text.size()) {
        size_t paraEnd = paraStart;
        while (paraEnd < text.size() && !isParagraphEnd(text[paraEnd])) {
            ++paraEnd;
        }
        const int baseLevel = paraEnd > paraStart ? impl.assignLevels(paraStart, paraEnd) : 0;
        const std::vector<int> paraLevels(impl.levelOf.begin() + static_cast<std::ptrdiff_t>(paraStart),
                                          impl.levelOf.begin() + static_cast<std::ptrdiff_t>(paraEnd));
        for (const auto& [start, end] : impl.breakLines(paraStart, paraEnd, maxWidth)) {
            lineOf(paraStart, paraEnd, start, end, baseLevel, paraLevels);
        }
        // A CR LF pair ends one paragraph.
        paraStart = paraEnd + (paraEnd + 1 < text.size() && text[paraEnd] == U'\r' && text[paraEnd + 1] == U'\n' ? 2 : 1);
    }
    impl.setLineBoxes(_lines, pixelSize);

    size_t kept = 0;
    for (const Line& line : _lines) {
        if (kept > 0 && _height + line.height > maxHeight) {
            break;
        }
        _height += line.height;
        _width = std::max(_width, line.width);
        ++kept;
    }
    _lines.resize(kept);
}

void TextShaper::render(uint8_t* coverage, int width, int height, Align align, float strokeWidth) const
{
    const Impl& impl = *_impl;
    FT_Stroker stroker = nullptr;
    if (strokeWidth > 0.0f) {
        if (impl.library == nullptr || FT_Stroker_New(impl.library, &stroker) != 0) {
            return;
        }
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeWidth * 32.0f), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    float top = 0.0f;
    for (const Line& line : _lines) {
        const float baseline = top + line.ascent;
        float left = 0.0f;
        if (align == Align::RIGHT) {
            left = static_cast<float>(width) - line.width;
        } else if (align == Align::CENTER) {
            left = (static_cast<float>(width) - line.width) / 2.0f;
        }
        for (const Glyph& glyph : line.glyphs) {
            const Impl::Face& face = impl.faces[glyph.face];
            if (!face.sized) {
                continue;
            }
            SharedFaces::use(*face.shared, face.size);
            if (FT_Load_Glyph(face.ft, glyph.glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                continue;
            }
            FT_Glyph image = nullptr;
            if (FT_Get_Glyph(face.ft->glyph, &image) != 0) {
                continue;
            }
            if (stroker != nullptr) {
                FT_Glyph_Stroke(&image, stroker, 1);
            }
            const float penX = left + glyph.x;
            const float penY = baseline - glyph.y;
            const float wholeX = std::floor(penX);
            const float wholeY = std::floor(penY);
            FT_Vector origin{static_cast<FT_Pos>(std::lround((penX - wholeX) * 64.0f)),
                             -static_cast<FT_Pos>(std::lround((penY - wholeY) * 64.0f))};
            if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
                const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(image);
                blendCoverage(coverage, width, height, bitmap->bitmap, static_cast<int>(wholeX) + bitmap->left,
                              static_cast<int>(wholeY) - bitmap->top);
            }
            FT_Done_Glyph(image);
        }
        top += line.height;
    }
    if (stroker != nullptr) {
        FT_Stroker_Done(stroker);
    }
}

bool TextShaper::isItalic(int face) const
{
    if (face < 0 || static_cast<size_t>(face) >= _impl->faces.size() || _impl->faces[face].ft == nullptr) {
        return false;
    }
    return (_impl->faces[face].ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

std::string TextShaper::getFaceFile(int face) const
{
    return face >= 0 && static_cast<size_t>(face) < _impl->faces.size() ? _impl->faces[face].location.file : std::string();
}

int TextShaper::getFaceWeight(int face) const
{
    return face >= 0 && static_cast<size_t>(face) < _impl->faces.size() ? _impl->weightOf(face) : 0;
}

std::string TextShaper::getFaceFamily(int face) const
{
    if (face < 0 || static_cast<size_t>(face) >= _impl->faces.size() || _impl->faces[face].ft == nullptr) {
        return {};
    }
    const char* family = _impl->faces[face].ft->family_name;
    return family != nullptr ? family : "";
}

} // namespace engine
