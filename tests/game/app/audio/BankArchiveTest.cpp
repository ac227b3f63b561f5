#include "game/app/audio/BankArchive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>

namespace {

// Writes a zip holding one small entry under each of `names`.
std::string writeArchive(const std::string& file, const std::vector<std::string>& names)
{
    const std::string dir = std::string(TILVAN_TEST_BINARY_DIR) + "/audio-archives";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + file;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const std::string& name : names) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, "{}", 2), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
}

}  // namespace

// Entry names come from the file: one longer than the reader takes is refused by name, never
// read without its end.
TEST(AudioBankArchive, EntryNamesUpToTheLimitAreReadAndLongerOnesRefused)
{
    const std::string longest(audio::BankArchive::kMaxNameLength, 'n');
    audio::BankArchive::Entries entries;
    std::string error;
    ASSERT_TRUE(audio::BankArchive::read(writeArchive("longest.bank", {"bank.json", longest}), entries, error))
        << error;
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count(longest), 1u);

    for (size_t length : {audio::BankArchive::kMaxNameLength + 1, size_t{512}, size_t{600}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string path = writeArchive("long-name.bank", {"bank.json", std::string(length, 'n')});
        EXPECT_FALSE(audio::BankArchive::read(path, entries, error));
        EXPECT_EQ(error, path + ": an entry name is longer than " +
                             std::to_string(audio::BankArchive::kMaxNameLength) + " bytes");
    }
}
