#pragma once

#include "engine/platform/FileUtils.h"

namespace engine {

// The file utilities of the Linux program: relative resource names are looked up under the
// resources directory, the writable directory is the user's data directory, and property lists
// are read and written in XML or binary form.
class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    std::string getWritablePath() override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* bytes, int32_t size) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    bool writeValueMapToFile(ValueMap dict, const std::string& fullPath) override;
    bool writeValueVectorToFile(ValueVector vector, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    using FileUtils::writeValueMapToFile;
    using FileUtils::writeValueVectorToFile;

    // $HOME, else the account's home directory; "" when neither is known.
    static std::string homeDirectory();
    // The user's data directory for the game, ending in '/', whatever writable path is set.
    static std::string defaultWritablePath();

protected:
    bool isFileExistInternal(const std::string& path) override;
    std::string getPathForDirectory(const std::string& dir, const std::string& resolutionDirectory,
                                    const std::string& searchPath) override;
    std::string getFullPathForFilenameWithinDirectory(const std::string& directory,
                                                      const std::string& filename) override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;

private:
    // The resources directory's path of an existing entry, or "" when there is none.
    std::string resourcePath(const std::string& directory, const std::string& name) const;

    // Ends in '/'.
    std::string resourceRoot;
};

} // namespace engine
