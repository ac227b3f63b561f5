/*
 * Stores the bytes of an unreadable file beside it under a new name, unless a copy with the same
 * bytes is already there. The folder is searched first and a write happens only when that search
 * comes back empty, so repeated failures on one damaged file settle on one copy.
 */
#include "game/app/DamagedFileCopy.h"

#include <filesystem>

#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "game/app/IOSUtilities.h"

namespace {

constexpr const char* kSuffix = ".unreadable-";

bool holdsBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::error_code error;
    // Comparing sizes first spares reading files that cannot match; a file whose size cannot be
    // read counts as no match.
    if (std::filesystem::file_size(file, error) != bytes.size() || error)
        return false;
    return engine::FileUtils::getInstance()->getStringFromFile(file.string()) == bytes;
}

} // namespace

std::string DamagedFileCopy::findEarlierCopy(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const fs::path original(path);
    const std::string prefix = original.filename().string() + kSuffix;
    fs::path folder = original.parent_path();
    // A bare file name has an empty parent path, which cannot be iterated.
    if (folder.empty())
        folder = ".";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && holdsBytes(entry.path(), bytes))
            return entry.path().string();
    }
    return "";
}

std::string DamagedFileCopy::keep(const std::string& path, const std::string& bytes)
{
    std::string copy = findEarlierCopy(path, bytes);
    if (!copy.empty())
        return copy;
    const std::string base = path + kSuffix + IOSUtilities::getUtcTimestamp();
    copy = base;
    std::error_code error;
    // With the base name and "-2" taken, the loop settles on "-3".
    for (int n = 2; std::filesystem::exists(copy, error) && n < 100; ++n)
        copy = base + "-" + std::to_string(n);
    return engine::AtomicFileWriter::write(copy, bytes.data(), bytes.size()) ? copy : "";
}
