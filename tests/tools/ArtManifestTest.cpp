/*
 * Checks how the art manifest reader turns text into images, sheets, frame series and films, and
 * how it reports mistakes. Both tests go through one helper that puts the text in a scratch file,
 * reads it into the caller's manifest and hands back the error text. An empty result means the
 * text was accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/art/Manifest.h"
#include "tests/support/ScratchRoot.h"

namespace {

namespace fs = std::filesystem;

std::string readManifestText(const std::string& text, art::Manifest* manifest)
{
    const fs::path path = fs::path(tilvan::test::scratchRoot()) / "art-manifest-fixture.txt";
    // The stream is a temporary, so the text is flushed and closed at the end of this statement,
    // before the reader opens the file.
    std::ofstream(path, std::ios::trunc) << text;
    std::string error;
    art::readManifest(path.string(), manifest, &error);
    // What precedes the first colon is cut off, so expectations need not know the scratch path.
    // Without a colon, find gives npos, npos + 1 wraps to 0 and the whole text is kept.
    fs::remove(path);
    return error.empty() ? error : error.substr(error.find(':') + 1);  // "line: what"
}

// A designer's mistake stops the build at its line with what is wrong.
TEST(ArtManifest, NamesTheLineOfEachMistake)
{
    struct Case {
        const char* text;
        const char* error;  // the start of "line: what"
    };
    // Line numbers start at 1 and count comment lines; a duplicate is reported at its second
    // appearance, hence 3 for the repeated a.png.
    const Case cases[] = {
        {"# comment\nframe a.png 8 8 draw solid\n", "2: a frame belongs to a sheet"},
        {"image a.png 8 0 draw solid\n", "1: width and height"},
        {"image a.png 8 8 paint solid\n", "1: unknown source 'paint'"},
        {"image a.png 8 8 draw solid colour\n", "1: expected key=value"},
        {"sheet ui.plist\nframe a.png 8 8 draw solid\nframe a.png 8 8 draw solid\n", "3: 'frame a.png' is made twice"},
        {"sheet ui.plist\nframe burst.png 8 8 draw solid count=4\n", "2: a series name needs one number field"},
        {"image ../outside.png 8 8 draw solid\n", "1: an image path stays inside"},
        {"sheet ui.png\n", "1: expected: sheet"},
        {"film intro.mp4 361 640 draw intro-film\n", "1: a film needs even width and height"},
        {"picture a.png\n", "1: unknown line 'picture'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        art::Manifest manifest;
        // rfind from position 0 gives 0 only when the error starts with the expected text, so the
        // rest of the wording may change freely.
        EXPECT_EQ(readManifestText(c.text, &manifest).rfind(c.error, 0), 0u)
            << readManifestText(c.text, &manifest);
    }
}

TEST(ArtManifest, ReadsSheetsSeriesAndParameters)
{
    art::Manifest manifest;
    ASSERT_EQ(readManifestText("image textures/1x1.png 1 1 draw solid colour=#ffffff  # white\n"
                               "sheet fx/break.plist trim padding=4\n"
                               "frame tile-break-%03d.png 64 64 draw solid count=3 first=1\n"
                               "film a.mp4 360 640 draw intro-film seconds=2 fps=24\n",
                               &manifest),
              "");
    ASSERT_EQ(manifest.images.size(), 1u);
    double rgba[4];
    manifest.images[0].source.params.colour("colour", "#000000", rgba);
    // White gives 1.0 where the black fallback would give 0.0, so this shows the manifest's value
    // was used.
    EXPECT_EQ(rgba[0], 1.0);
    ASSERT_EQ(manifest.sheets.size(), 1u);
    const art::SheetSpec& sheet = manifest.sheets[0];
    EXPECT_TRUE(sheet.trim);
    EXPECT_EQ(sheet.padding, 4);
    EXPECT_EQ(sheet.texturePath(), "fx/break.png");
    // A series stays one entry; names come from first plus the index, so index 2 gives 003.
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].nameAt(0), "tile-break-001.png");
    EXPECT_EQ(sheet.frames[0].nameAt(2), "tile-break-003.png");
    ASSERT_EQ(manifest.films.size(), 1u);
    // 2 seconds at 24 fps make 48 frames.
    EXPECT_EQ(manifest.films[0].frames.count, 48);
}

} // namespace
