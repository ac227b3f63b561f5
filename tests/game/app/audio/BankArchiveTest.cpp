/*
 * Checks the limit on entry name length in BankArchive::read, using small archives written by hand
 * instead of by the builder, which has a length check of its own.
 */
#include "AudioTestBank.h"

#include "game/app/audio/BankArchive.h"

#include <gtest/gtest.h>

#include "tests/support/ScratchRoot.h"

namespace {

// The archive holds bank.json and one entry of the given name, hence the two entries expected
// below. Calling again with the same file name replaces the archive.
std::string archiveWithName(const std::string& file, const std::string& name)
{
    const std::string path = tilvan::test::scratchRoot() + "/audio-archives/" + file;
    audiotest::writeArchive(path, {{"bank.json", "{}"}, {name, "{}"}});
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
    ASSERT_TRUE(audio::BankArchive::read(archiveWithName("longest.bank", longest), entries, error)) << error;
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count(longest), 1u);

    // Starts one byte past the limit, the closest length that must fail, and goes on to names far
    // beyond it. The message must give the archive's path and the limit.
    for (size_t length : {audio::BankArchive::kMaxNameLength + 1, size_t{512}, size_t{600}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string path = archiveWithName("long-name.bank", std::string(length, 'n'));
        EXPECT_FALSE(audio::BankArchive::read(path, entries, error));
        EXPECT_EQ(error, path + ": an entry name is longer than " +
                             std::to_string(audio::BankArchive::kMaxNameLength) + " bytes");
    }
}
