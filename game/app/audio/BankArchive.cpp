/*
 * Unpacks a bank's zip container into a map from entry name to bytes. Both public readers go
 * through one walk over the zip directory, which asks a predicate whether to take each name,
 * checks the size the directory states, and only then unpacks the entry. The map is emptied once
 * the zip is open, and after a failure it may hold the entries read so far.
 */
#include "game/app/audio/BankArchive.h"

#include <unzip.h>

#include <algorithm>

namespace audio {

namespace {

// Bounds what a damaged or hostile file can make the loader allocate.
constexpr std::uint64_t kMaxEntrySize = 256ull << 20;
// The total counts wanted entries only: four of 256 MiB fit exactly, and one more byte is refused.
constexpr std::uint64_t kMaxTotalSize = 1024ull << 20;
constexpr std::uint64_t kMaxEntries = 4096;

bool readCurrent(unzFile zip, const unz_file_info64& info, std::vector<std::uint8_t>& bytes)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    // The directory's size sets the buffer, so the caller must check it against the limits first.
    bytes.resize(static_cast<size_t>(info.uncompressed_size));
    size_t done = 0;
    while (done < bytes.size()) {
        // Asks for at most 1 MiB at a time: an entry of 2.5 MiB takes at least three calls.
        const int n = unzReadCurrentFile(zip, bytes.data() + done,
                                         static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1 << 20)));
        // Zero means the data ended early, a negative number an error; both leave done short,
        // which fails the last test.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // unzCloseCurrentFile checks the CRC once the whole entry was read.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    return closed && done == bytes.size();
}

}  // namespace

bool BankArchive::read(const std::string& path, Entries& entries, std::string& error)
{
    if (!readWhere(path, [](const std::string&) { return true; }, entries, error))
        return false;
    if (entries.empty()) {
        error = path + ": no entries";
        return false;
    }
    return true;
}

// Finding none of the names is still success with an empty map, unlike read.
bool BankArchive::readOnly(const std::string& path, const std::vector<std::string>& names, Entries& entries,
                           std::string& error)
{
    return readWhere(
        path, [&names](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); },
        entries, error);
}

bool BankArchive::readWhere(const std::string& path, const std::function<bool(const std::string&)>& wanted,
                            Entries& entries, std::string& error)
{
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        error = "cannot open " + path;
        return false;
    }
    entries.clear();
    std::uint64_t total = 0;
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK && ok; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char buffer[kMaxNameLength + 1];
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = path + ": damaged directory";
            ok = false;
            break;
        }
        // The reader copies a name that fills the buffer without its terminating NUL.
        if (info.size_filename > kMaxNameLength) {
            error = path + ": an entry name is longer than " + std::to_string(kMaxNameLength) + " bytes";
            ok = false;
            break;
        }
        unzGetCurrentFileInfo64(zip, nullptr, buffer, sizeof buffer, nullptr, 0, nullptr, 0);
        const std::string name(buffer, info.size_filename);
        if (!wanted(name))
            continue;
        total += info.uncompressed_size;
        // The entry's own size is tested as well as the sum, so a sum that wraps around is still
        // refused.
        if (info.uncompressed_size > kMaxEntrySize || total > kMaxTotalSize ||
            entries.size() >= kMaxEntries) {
            error = path + ": too large";
            ok = false;
            break;
        }
        // A name that occurs twice shares one map slot, so the later entry's bytes replace the
        // earlier ones.
        if (!readCurrent(zip, info, entries[name])) {
            error = path + ": damaged entry " + name;
            ok = false;
        }
    }
    unzClose(zip);
    return ok;
}

}  // namespace audio
