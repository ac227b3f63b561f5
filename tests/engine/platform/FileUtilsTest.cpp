/*
 * Covers the file lookup and file operations of FileUtils against real files in a temporary
 * folder. A name goes through the lookup dictionary, then through each search path combined with
 * each resolution folder, and a path that is found is cached under the name asked for. Many tests
 * therefore depend on the order in which they change this state and look names up. The rest pin
 * down what reads, sizes, listings, renames and removals report, above all when the target is
 * missing or of the wrong kind.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Data.h"
#include "engine/base/ResizableBufferAdapter.h"
#include "tests/support/FileUtilsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using engine::FileUtils;
using Strings = std::vector<std::string>;

namespace {

class FileUtilsTest : public tilvan::test::FileUtilsFixture {};

TEST_F(FileUtilsTest, SearchPathsGetTrailingSlashAndTheDefaultRoot)
{
    struct Case {
        Strings requested;
        Strings expected;
    };
    // The empty entry stands for the default root. It is appended only when the request lacks it,
    // otherwise it keeps its place, and repeated paths are not merged.
    const Case cases[] = {
        {{"a", "/b"}, {"a/", "/b/", ""}},
        {{}, {""}},
        {{"", "a"}, {"", "a/"}},
        {{"c/", "c/"}, {"c/", "c/", ""}},
    };
    for (const Case& c : cases) {
        utils->setSearchPaths(c.requested);
        EXPECT_EQ(utils->getSearchPaths(), c.expected);
        EXPECT_EQ(utils->getRequestedSearchPaths(), c.requested);
    }
}

TEST_F(FileUtilsTest, ResolutionOrderEditing)
{
    struct Case {
        Strings set;
        std::vector<std::pair<std::string, bool>> added;
        Strings expected;
    };
    // Setting an order replaces the previous one, so the cases do not affect each other. Added
    // entries get their slash too, and a repeat such as "hd" and "hd/" is kept twice.
    const Case cases[] = {
        {{"hd"}, {}, {"hd/", ""}},
        {{"", "hd"}, {}, {"", "hd/"}},
        {{}, {}, {""}},
        {{}, {{"hd", true}}, {"hd/", ""}},
        {{}, {{"hd", false}, {"hd/", false}}, {"", "hd/", "hd/"}},
    };
    for (const Case& c : cases) {
        utils->setSearchResolutionsOrder(c.set);
        for (const auto& [entry, front] : c.added)
            utils->addSearchResolutionsOrder(entry, front);
        EXPECT_EQ(utils->getSearchResolutionsOrder(), c.expected);
    }
}

TEST_F(FileUtilsTest, ResolutionTriesEveryOrderOfAPathBeforeTheNextPath)
{
    std::string first = temp / "first";
    std::string second = temp / "second";
    makeFile(first + "/ui/button.png");
    makeFile(second + "/ui/hd/button.png");
    makeFile(second + "/only.png");
    utils->setSearchPaths({first, second});
    // Becomes "hd/" followed by the plain folder, so each search path is tried twice before the
    // next one.
    utils->setSearchResolutionsOrder({"hd"});

    // The first path has only the plain file and the second only the hd one. The plain file wins,
    // as an earlier path outranks a better resolution.
    EXPECT_EQ(utils->fullPathForFilename("ui/button.png"), first + "/ui/button.png");
    EXPECT_EQ(utils->fullPathForFilename("only.png"), second + "/only.png");

    // The resolution directory goes between the name's own folder and its file.
    utils->setSearchPaths({second});
    EXPECT_EQ(utils->fullPathForFilename("ui/button.png"), second + "/ui/hd/button.png");
}

TEST_F(FileUtilsTest, FullPathCacheLivesUntilTheSearchStateChanges)
{
    std::string plain = makeResource("a.png");
    std::string better = makeResource("hd/a.png");

    // This lookup fills the cache that the following steps depend on.
    EXPECT_EQ(utils->fullPathForFilename("a.png"), plain);
    utils->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(utils->fullPathForFilename("a.png"), plain) << "adding an order keeps the cache";
    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("a.png"), better);

    // Setting the same order keeps the cached path even though the file is gone.
    std::filesystem::remove(better);
    // The order read back is already normalised, so it equals the current one and nothing is
    // cleared.
    utils->setSearchResolutionsOrder(utils->getSearchResolutionsOrder());
    EXPECT_EQ(utils->fullPathForFilename("a.png"), better);
    // A real change clears the cache. No sd folder exists, so the search falls through to the
    // plain file.
    utils->setSearchResolutionsOrder({"sd"});
    EXPECT_EQ(utils->fullPathForFilename("a.png"), plain);
}

TEST_F(FileUtilsTest, NamesThatAreNotSearched)
{
    EXPECT_EQ(utils->fullPathForFilename(""), "");
    // An absolute name is returned unchanged without checking that it exists, so a non-empty
    // result is no proof of a file.
    EXPECT_EQ(utils->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_EQ(utils->fullPathForFilename("missing.png"), "");
    EXPECT_TRUE(utils->getFullPathCache().empty()) << "neither absolute nor failed names are cached";
    EXPECT_FALSE(utils->isFileExist("missing.png"));
    EXPECT_FALSE(utils->isAbsolutePath(""));
    EXPECT_TRUE(utils->isDirectoryExist("/"));
}

TEST_F(FileUtilsTest, RelativeNamesNeverLeaveTheResourcesDirectory)
{
    std::string outside = makeFile(temp / "secret.txt", "secret");
    makeResource("ui/inside.txt", "inside");
    std::filesystem::create_directories(temp / "outdir");

    // The last name, "ui/..", would end at the resources folder itself and is refused too: a
    // \"..\" component is enough, wherever the path ends up.
    for (const char* name : {"../secret.txt", "ui/../../secret.txt", "./../secret.txt", "..", "ui/.."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(utils->fullPathForFilename(name), "");
        EXPECT_FALSE(utils->isFileExist(name));
        EXPECT_EQ(utils->getStringFromFile(name), "");
    }
    EXPECT_EQ(utils->fullPathForDirectory("../outdir"), "");
    EXPECT_FALSE(utils->isDirectoryExist("../outdir"));

    // Mapping a harmless name onto a climbing one is refused too.
    engine::ValueMap lookup;
    // The mapped name has to be checked as well as the requested one, since "safe.txt" passes on
    // its own.
    lookup["safe.txt"] = engine::Value(std::string("../secret.txt"));
    utils->setFilenameLookupDictionary(lookup);
    EXPECT_EQ(utils->fullPathForFilename("safe.txt"), "");

    // Absolute names pass through, and dots that are not a ".." component are ordinary.
    EXPECT_EQ(utils->getStringFromFile(outside), "secret");
    makeResource("..hidden.txt", "dots");
    EXPECT_EQ(utils->getStringFromFile("..hidden.txt"), "dots");
    EXPECT_EQ(utils->getStringFromFile("ui/inside.txt"), "inside");
}

TEST_F(FileUtilsTest, LookupDictionaryMapsNamesAndCachesUnderTheRequestedName)
{
    std::string target = makeResource("b.png");
    engine::ValueMap lookup;
    lookup["a.png"] = engine::Value(std::string("b.png"));
    utils->setFilenameLookupDictionary(lookup);

    EXPECT_EQ(utils->fullPathForFilename("a.png"), target);
    ASSERT_EQ(utils->getFullPathCache().count("a.png"), 1u);
    EXPECT_EQ(utils->getFullPathCache().at("a.png"), target);
    // The dictionary applies here too: a.png becomes b.png before it is joined to the folder of
    // the font file.
    EXPECT_EQ(utils->fullPathFromRelativeFile("a.png", "fonts/x.fnt"), "fonts/b.png");
}

TEST_F(FileUtilsTest, LookupDictionaryFileNeedsVersionOne)
{
    std::string target = makeResource("b.png");
    // Version 2 goes first, while no mapping is loaded yet. A failed lookup is not cached, so the
    // second pass can still find the name.
    for (int version : {2, 1}) {
        engine::ValueMap metadata;
        metadata["version"] = engine::Value(version);
        engine::ValueMap filenames;
        filenames["a.png"] = engine::Value(std::string("b.png"));
        engine::ValueMap file;
        file["metadata"] = engine::Value(metadata);
        file["filenames"] = engine::Value(filenames);
        ASSERT_TRUE(utils->writeValueMapToFile(file, root + "/lookup.plist"));

        utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(utils->fullPathForFilename("a.png"), version == 1 ? target : "") << "version " << version;
    }
}

TEST_F(FileUtilsTest, FullPathFromRelativeFile)
{
    // Only text is joined, the folder of the second argument with the first. No x.png is created
    // here, so existence plays no part.
    EXPECT_EQ(utils->fullPathFromRelativeFile("x.png", "fonts/a.fnt"), "fonts/x.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("x.png", "a.fnt"), "x.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("x.png", "/abs/dir/a.fnt"), "/abs/dir/x.png");
}

TEST_F(FileUtilsTest, DirectoriesResolveWithoutTrailingSlashAndCacheByExactText)
{
    std::filesystem::create_directories(root + "/saves");
    EXPECT_EQ(utils->fullPathForDirectory("saves"), root + "/saves");
    EXPECT_EQ(utils->fullPathForDirectory("saves/"), root + "/saves");
    EXPECT_TRUE(utils->isDirectoryExist("saves"));
    EXPECT_FALSE(utils->isDirectoryExist("nothing"));
    EXPECT_EQ(utils->fullPathForDirectory(temp / "res"), temp / "res");
}

TEST_F(FileUtilsTest, GetContentsReportsWhyAReadFailed)
{
    makeResource("empty.txt");
    // The explicit length keeps the zero bytes, which would otherwise end the literal after one
    // character.
    makeResource("zeros.bin", std::string("a\0b\0c", 5));
    std::filesystem::create_directories(root + "/folder");

    struct Case {
        std::string name;
        FileUtils::Status status;
        size_t size;
    };
    // An empty file is a success with size 0, so only the status separates it from the failures.
    const Case cases[] = {
        {"", FileUtils::Status::NotExists, 0},
        {"missing.txt", FileUtils::Status::NotExists, 0},
        {root + "/folder", FileUtils::Status::NotRegularFile, 0},
        {"empty.txt", FileUtils::Status::OK, 0},
        {"zeros.bin", FileUtils::Status::OK, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        engine::ResizableBufferAdapter<std::string> buffer(&text);
        EXPECT_EQ(utils->getContents(c.name, &buffer), c.status);
        EXPECT_EQ(text.size(), c.size);
        // The simpler readers give an empty result for each failure, which is why getContents is
        // needed to learn the reason.
        EXPECT_EQ(utils->getStringFromFile(c.name).size(), c.size);
        EXPECT_EQ(utils->getDataFromFile(c.name).getSize(), static_cast<int64_t>(c.size));
    }
    EXPECT_EQ(utils->getStringFromFile("zeros.bin"), std::string("a\0b\0c", 5));
}

TEST_F(FileUtilsTest, GetContentsOfAnUnreadableFileIsOpenFailed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may read a file without read permission";
    std::string locked = makeResource("locked.txt", "x");
    ::chmod(locked.c_str(), 0);
    std::string text;
    engine::ResizableBufferAdapter<std::string> buffer(&text);
    // The name resolves and the file is there, so this must be told apart from NotExists.
    EXPECT_EQ(utils->getContents("locked.txt", &buffer), FileUtils::Status::OpenFailed);
    EXPECT_TRUE(utils->getDataFromFile("locked.txt").isEmpty());
}

TEST_F(FileUtilsTest, FileExtensionIsLowerCaseFromTheLastDot)
{
    // The last dot is looked for in the whole path and not just the file name, so "dir.d/file"
    // gives ".d/file".
    const std::pair<const char*, const char*> cases[] = {
        {"Image.PNG", ".png"}, {"archive.tar.gz", ".gz"}, {"noext", ""}, {"dir.d/file", ".d/file"}};
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(utils->getFileExtension(path), extension) << path;
}

TEST_F(FileUtilsTest, FileSizeTellsMissingNamesFromMissingPaths)
{
    makeResource("five.txt", "12345");
    std::string empty = makeResource("empty.txt");
    // A relative name that resolves to nothing gives 0, as an empty file does, while a missing
    // absolute path gives -1. A size of 0 alone does not show that a file exists.
    const std::pair<std::string, int64_t> cases[] = {
        {"not-found.txt", 0}, {temp / "missing.txt", -1}, {empty, 0}, {"five.txt", 5}};
    for (const auto& [path, size] : cases)
        EXPECT_EQ(utils->getFileSize(path), size) << path;
}

class ListingTest : public FileUtilsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the tree is built inside the fixture's
        // temporary folder.
        FileUtilsTest::SetUp();
        dir = temp / "tree";
        makeFile(dir + "/x", "x");
        makeFile(dir + "/s/y", "y");
        makeFile(dir + "/s/t/z", "z");
    }
    std::string dir;
};

TEST_F(ListingTest, FlatListingHoldsFullPathsWithDotEntries)
{
    Strings files = utils->listFiles(dir);
    std::set<std::string> got(files.begin(), files.end());
    EXPECT_EQ(got, (std::set<std::string>{dir + "/./", dir + "/../", dir + "/x", dir + "/s/"}));
    // The set hides repeats, so equal sizes show that no entry was listed twice.
    EXPECT_EQ(files.size(), got.size());
    EXPECT_TRUE(utils->listFiles(temp / "none").empty());
}

TEST_F(ListingTest, RecursiveListingPutsEachDirectoryBeforeItsContents)
{
    // A link back to an ancestor is listed but not followed.
    std::filesystem::create_directory_symlink(dir, dir + "/s/loop");
    // The list starts with an entry to show that results are appended and the caller's content is
    // not cleared.
    Strings files = {"kept"};
    utils->listFilesRecursively(dir, &files);

    std::set<std::string> got(files.begin(), files.end());
    EXPECT_EQ(got, (std::set<std::string>{"kept", dir + "/x", dir + "/s/", dir + "/s/y", dir + "/s/t/",
                                          dir + "/s/t/z", dir + "/s/loop/"}));
    EXPECT_EQ(files.size(), got.size());
    // A missing entry would give the end position and could satisfy the comparisons below, so the
    // full set is checked first.
    auto position = [&](const std::string& p) { return std::find(files.begin(), files.end(), p) - files.begin(); };
    EXPECT_LT(position(dir + "/s/"), position(dir + "/s/y"));
    EXPECT_LT(position(dir + "/s/t/"), position(dir + "/s/t/z"));
}

TEST_F(FileUtilsTest, RemoveAndRename)
{
    std::string d = temp / "d";
    makeFile(d + "/a", "a");
    EXPECT_TRUE(utils->renameFile(d + "/", "a", "b"));
    EXPECT_EQ(readFile(d + "/b"), "a");
    // Folder and name are joined as they stand, so this looks for "db" beside the folder instead
    // of "b" inside it.
    EXPECT_FALSE(utils->renameFile(d, "b", "c")) << "no separator is added between folder and name";
    EXPECT_TRUE(utils->renameFile(d + "/b", d + "/c"));
    EXPECT_TRUE(utils->removeFile(d + "/c"));
    EXPECT_FALSE(utils->removeFile(d + "/c"));
}

TEST_F(FileUtilsTest, CreateAndRemoveDirectories)
{
    std::string nested = temp / "one/two/three";
    // The missing parents are created along the way.
    EXPECT_TRUE(utils->createDirectory(nested));
    EXPECT_TRUE(utils->isDirectoryExist(nested));
    EXPECT_TRUE(utils->createDirectory(nested)) << "an existing directory is fine";

    // A regular file with the wanted name is not accepted as a directory, nor can anything be
    // created below it.
    std::string blocked = makeFile(temp / "file-in-the-way");
    EXPECT_FALSE(utils->createDirectory(blocked));
    EXPECT_FALSE(utils->createDirectory(blocked + "/below"));

    // The walk removes what is inside a linked folder's link, not what the link points at.
    std::string kept = makeFile(temp / "kept/k.txt", "k");
    makeFile(temp / "one/two/f.txt", "f");
    std::filesystem::create_directory_symlink(temp / "kept", temp / "one/link");
    EXPECT_TRUE(utils->removeDirectory(temp / "one"));
    EXPECT_FALSE(std::filesystem::exists(temp / "one"));
    EXPECT_EQ(readFile(kept), "k");

    // An empty name is refused outright, and removing a folder that never existed reports false
    // instead of counting as done.
    EXPECT_FALSE(utils->removeDirectory(""));
    EXPECT_FALSE(utils->removeDirectory(temp / "never-was"));
}

} // namespace
