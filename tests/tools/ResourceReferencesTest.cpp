/*
 * Holds names to a resources folder: those the sources under the game folder refer to, a fixed
 * list of shared files and icons, and the fonts' entries in LICENSES. In the main check the text
 * of a source goes through ResourceReferenceScanner::scan, and each reference found goes to
 * BuiltResources::missing, whose answers are gathered into one report. The last two tests pin
 * these two helpers on small inputs, so a failure there points at the helper and not at the game's
 * code. The first three tests need the resources built beforehand; the last makes its own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/BuiltResources.h"
#include "tests/tools/ResourceReferenceScanner.h"
#include "tests/support/ScratchRoot.h"

namespace tilvan::test {
namespace {

namespace fs = std::filesystem;
using Kind = ResourceReference::Kind;

// Binary mode keeps the bytes as they are on disk, with no line ends translated. A file that does
// not open gives an empty string, not an exception.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every resource the game's code names is in the built resources folder: files by path,
// frames in one of the sheets. A later change that names a picture, sheet, font, shader,
// board, tempo file, film or bank the build does not make fails here with its source line.
TEST(ResourceReferences, GameCodeNamesOnlyBuiltResources)
{
    const BuiltResources built(TILVAN_RESOURCES_DIR);
    // Ends the test when the folder was not built, with one message in place of a long list of
    // missing names.
    ASSERT_TRUE(built.hasFile("textures/1x1.png")) << "the resources are not built in " << TILVAN_RESOURCES_DIR;
    std::vector<std::string> problems;
    int references = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TILVAN_SOURCE_DIR) / "game")) {
        const std::string extension = entry.path().extension().string();
        // The comparison is exact, so .cpp and .h are scanned while .hpp or .H is passed over.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        // The references own their names as strings, so the text from readFile may be gone by the
        // time the loop body runs.
        for (const ResourceReference& reference : ResourceReferenceScanner::scan(readFile(entry.path()))) {
            // Counts references, not names: a series annotated 0-29 adds one here but can add
            // thirty problems below.
            ++references;
            for (const std::string& name : built.missing(reference))
                problems.push_back(fs::relative(entry.path(), TILVAN_SOURCE_DIR).string() + ":" +
                                   std::to_string(reference.line) + ": \"" + name + "\" is not built");
        }
    }
    std::string report;
    for (const std::string& problem : problems)
        report += problem + "\n";
    // A single expectation after the whole walk, so one run lists the missing names of all scanned
    // sources.
    EXPECT_TRUE(problems.empty()) << report << "(" << references << " references checked; add the art "
                                  << "to resources-src/art/art.txt or the file under resources-src/)";
}

// The shared first content the game's panels, buttons and backdrops are built from.
TEST(ResourceReferences, SharedContentIsBuilt)
{
    const BuiltResources built(TILVAN_RESOURCES_DIR);
    // Asked for by exact path, whether or not a source names them, so this list must be kept in
    // step by hand when shared content is renamed.
    for (const char* file : {"textures/1x1.png", "RoundedCorner.png", "RoundedCornerShadow.png", "BottomShadow.png",
                             "textures/pattern.png", "textures/pattern-leaves.png", "textures/spooky-pattern.png",
                             "repeatingDiagonalStripes.png", "shaders/example_Blur.fsh", "shaders/clip.fsh",
                             "Ubuntu-Bold.ttf", "Ubuntu-BoldItalic.ttf", "Ubuntu-Light.ttf", "Ubuntu-LightItalic.ttf",
                             "Ubuntu-MediumItalic.ttf", "Ubuntu-Regular.ttf", "ResourcesX/ui.plist", "LICENSES",
                             "4.3x3_Portrait.mp4", "4.6x3_Portrait.mp4", "4x3_Portrait.mp4", "16x9_Portrait_1920.mp4",
                             "16x9_Portrait_2560.mp4", "16x10.5_Portrait.mp4", "19.5x9_Portrait.mp4"})
        EXPECT_TRUE(built.hasFile(file)) << file;
    // A short name becomes a frame name, settings giving ui_icon_settings.png, which is the form
    // the scanner makes of a ui_icon_ literal.
    for (const char* icon : {"settings", "sfx", "haptics", "okay", "play", "next", "back", "cancel", "home", "skins",
                             "ranks", "retry", "save", "trash", "credits", "tutorial", "language", "quit",
                             "question", "orientation", "battery"})
        EXPECT_TRUE(built.hasFrame(std::string("ui_icon_") + icon + ".png")) << icon;
}

// Every file in the folder that the build copies rather than draws is named in LICENSES.
TEST(ResourceReferences, LicencesNameEveryCopiedFile)
{
    const BuiltResources built(TILVAN_RESOURCES_DIR);
    // Were LICENSES unreadable, this text would be empty and the search below would fail for each
    // font found.
    const std::string licences = readFile(fs::path(TILVAN_RESOURCES_DIR) / "LICENSES");
    for (const std::string& file : built.files()) {
        // Fonts are picked out by their extension; other files in the folder are not looked up.
        if (fs::path(file).extension() == ".ttf") {
            // The "- " before and ": " after tie the match to a whole entry: Ubuntu-Bold.ttf needs
            // "- Ubuntu-Bold.ttf: ". A bare search would also accept a name that only ends a
            // longer one.
            EXPECT_NE(licences.find("- " + file + ": "), std::string::npos) << file;
        }
    }
}

TEST(ResourceReferenceScanner, FindsTheNamesCodeRefersTo)
{
    struct Case {
        const char* source;
        std::vector<ResourceReference> expected;
    };
    // Expected references stand in the order they occur in the source, with lines counted from 1.
    // Rows that leave out the last two numbers expect the range 0..0, as for tile-break-%03d.png,
    // which has a number field but no annotation.
    const Case cases[] = {
        {"auto* s = Sprite::create(\"RoundedCorner.png\");", {{"RoundedCorner.png", Kind::FileOrFrame, 1}}},
        {"cache->addSpriteFramesWithFile(\"ResourcesX/ui.plist\");\nx(\"Ubuntu-Bold.ttf\");",
         {{"ResourcesX/ui.plist", Kind::FileOrFrame, 1}, {"Ubuntu-Bold.ttf", Kind::FileOrFrame, 2}}},
        {"Sprite::createWithSpriteFrameName(\"tileBackground\");", {{"tileBackground", Kind::Frame, 1}}},
        {"cache->getSpriteFrameByName( \"num0.png\" );", {{"num0.png", Kind::Frame, 1}}},
        {"button->init(size, label, \"ui_icon_okay\", accent);", {{"ui_icon_okay.png", Kind::Frame, 1}}},
        {"play(\"tempo/vesk1-infinite.tempo\", \"pz-0-0.tilvan\", \"19.5x9_Portrait.mp4\", \"audio/TilvanSFX.bank\");",
         {{"tempo/vesk1-infinite.tempo", Kind::FileOrFrame, 1},
          {"pz-0-0.tilvan", Kind::FileOrFrame, 1},
          {"19.5x9_Portrait.mp4", Kind::FileOrFrame, 1},
          {"audio/TilvanSFX.bank", Kind::FileOrFrame, 1}}},
        {"format(\"tile-break-%03d.png\", i);", {{"tile-break-%03d.png", Kind::FileOrFrame, 1}}},
        // Names built at run time are declared where they are built.
        {"// resource: snake/snake-head-%d.plist 0-1\nload(prefix + n);",
         {{"snake/snake-head-%d.plist", Kind::FileOrFrame, 1, 0, 1}}},
        {"/* resource-frame: logo-%03d.png 0-29 */", {{"logo-%03d.png", Kind::Frame, 1, 0, 29}}},
        // Not names: messages, bare suffixes, names inside comments, other file kinds.
        {"log(\"cannot read %s.png\"); endsWith(name, \".9.png\"); save(\"local_save.json\");", {}},
        {"// Sprite::create(\"RoundedCorner.png\")\nchar q = '\"'; auto s = \"a\\\"b.png\";", {}},
        {"const char* text = R\"(shaders/clip.fsh)\";", {{"shaders/clip.fsh", Kind::FileOrFrame, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<ResourceReference> found = ResourceReferenceScanner::scan(c.source);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name, c.expected[i].name);
            EXPECT_EQ(found[i].kind, c.expected[i].kind);
            EXPECT_EQ(found[i].line, c.expected[i].line);
            EXPECT_EQ(found[i].first, c.expected[i].first);
            EXPECT_EQ(found[i].last, c.expected[i].last);
        }
    }
}

// A small resources folder: a series and a frame that exist, and the names that do not.
TEST(BuiltResources, ReportsEachMissingNameOfAReference)
{
    // The folder name is fixed, so what an interrupted run left behind is removed first; a
    // leftover fx/burst-002.png would spoil the second case.
    const fs::path folder = fs::path(tilvan::test::scratchRoot()) / "built-resources-fixture";
    fs::remove_all(folder);
    fs::create_directories(folder / "fx");
    // The content is a single letter and no real picture: these cases turn on names alone. Each
    // temporary stream closes at the end of its statement, so the files are complete before the
    // folder is examined.
    for (const char* name : {"fx/burst-000.png", "fx/burst-001.png", "board.tilvan"})
        std::ofstream(folder / name) << "x";
    // The smallest sheet that offers a frame: one key under frames, with an empty dictionary and
    // no texture beside it.
    std::ofstream(folder / "fx/sheet.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>spark.png</key><dict/></dict></dict></plist>\n";
    const BuiltResources built(folder.string());
    struct Case {
        ResourceReference reference;
        std::set<std::string> missing;
    };
    // In the second case 0..2 expands to burst-000, burst-001 and burst-002, and only the last is
    // absent. spark.png is no file, yet passes as FileOrFrame because the sheet has it. The %s
    // name comes back once and unexpanded, although its range is 0..3.
    const Case cases[] = {
        {{"fx/burst-%03d.png", Kind::FileOrFrame, 1, 0, 1}, {}},
        {{"fx/burst-%03d.png", Kind::FileOrFrame, 1, 0, 2}, {"fx/burst-002.png"}},
        {{"spark.png", Kind::Frame, 1}, {}},
        {{"spark.png", Kind::FileOrFrame, 1}, {}},
        {{"board.tilvan", Kind::Frame, 1}, {"board.tilvan"}},  // a file is not a frame
        {{"other.tilvan", Kind::FileOrFrame, 1}, {"other.tilvan"}},
        {{"fx/%s.png", Kind::FileOrFrame, 1, 0, 3}, {"fx/%s.png"}},  // only number fields expand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.name);
        EXPECT_EQ(built.missing(c.reference), c.missing);
    }
    // Reached after failed cases too, since EXPECT_EQ does not leave the test.
    fs::remove_all(folder);
}

} // namespace
} // namespace tilvan::test
