/*
 * Gives the engine one polymorphic entry point for files, for which a platform subclass must
 * supply at least the writable path and the existence check. Public calls take resource names or
 * full paths; protected hooks such as getPathForDirectory and
 * getFullPathForFilenameWithinDirectory let the subclass decide how a search path, a resolution
 * directory and a name become a real path. Many operations come as a pair, one returning its
 * result and one handing it to a callback. The default resource root has to be set before the
 * instance is made, since FileUtilsLinux copies it in its constructor.
 */
#pragma once

#include "engine/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Forward declarations are enough for the signatures below. A source file that calls
// getDataFromFile or writeDataToFile needs the full definition of Data, which is why
// FileUtilsLinux.cpp includes Data.h.
class Data;
class ResizableBuffer;

// The one process-wide file-access object: turns resource names into full paths through the
// search paths, reads and writes files (synchronously or on the io worker) and reads and
// writes property lists. The platform supplies the writable path and the resource lookups.
class FileUtils {
public:
    enum class Status {
        OK = 0,
        NotExists = 1,
        OpenFailed = 2,
        ReadFailed = 3,
        NotRegularFile = 7,
    };

    static FileUtils* getInstance();
    static void destroyInstance();

    // Where relative resource names are looked up; read when the instance is made, so it
    // outlives destroyInstance. The game sets it once at start-up.
    static void setDefaultResourceRootPath(const std::string& path);
    static std::string getDefaultResourceRootPath();

    // Virtual so that deleting through a FileUtils pointer also destroys the subclass's members,
    // such as the Linux resource root.
    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    virtual std::string getStringFromFile(const std::string& filename);
    virtual void getStringFromFile(const std::string& path, std::function<void(std::string)> callback);
    virtual Data getDataFromFile(const std::string& filename);
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer);
    // The result comes from malloc; the caller frees it.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              int64_t* size);

    virtual std::string fullPathForFilename(const std::string& filename);
    virtual std::string fullPathForDirectory(const std::string& dir);
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // The default for `front` is taken from the static type of the call, so an override that
    // declared another default would act differently when called through FileUtils.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual std::vector<std::string> getSearchPaths();
    virtual std::vector<std::string> getRequestedSearchPaths();
    // Linux returns an explicitly set path as it stands and otherwise asks for the user's data
    // directory to be created, so even this getter can touch the disk.
    virtual std::string getWritablePath() = 0;
    virtual void setWritablePath(const std::string& writablePath);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    // On Linux an empty map stands alike for unreadable data, for a top object that is not a
    // dictionary and for a dictionary without entries, so a caller cannot tell these apart.
    virtual ValueMap getValueMapFromData(const char* bytes, int32_t size);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual bool writeStringToFile(const std::string& text, const std::string& fullPath);
    virtual void writeStringToFile(std::string text, const std::string& fullPath, std::function<void(bool)> callback);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback);
    // Taken by value because the Linux version strips None entries from its own copy before
    // writing, which leaves the caller's map as it was. A subclass that overrides just this
    // overload hides the callback one below, hence the using-declarations in FileUtilsLinux.
    virtual bool writeValueMapToFile(ValueMap dict, const std::string& fullPath);
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback);
    virtual bool writeValueVectorToFile(ValueVector vector, const std::string& fullPath);
    virtual void writeValueVectorToFile(ValueVector vector, const std::string& fullPath,
                                        std::function<void(bool)> callback);
    virtual std::string getSuitableFOpen(const std::string& path) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename);
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    virtual std::string getFileExtension(const std::string& path) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& directory);
    virtual void isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback);
    virtual bool createDirectory(const std::string& path);
    virtual void createDirectory(const std::string& path, std::function<void(bool)> callback);
    virtual bool removeDirectory(const std::string& path);
    virtual void removeDirectory(const std::string& path, std::function<void(bool)> callback);
    virtual bool removeFile(const std::string& path);
    virtual void removeFile(const std::string& path, std::function<void(bool)> callback);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback);
    virtual int64_t getFileSize(const std::string& filepath);
    virtual void getFileSize(const std::string& filepath, std::function<void(int64_t)> callback);
    virtual std::vector<std::string> listFiles(const std::string& dirPath);
    virtual void listFilesAsync(const std::string& dirPath, std::function<void(std::vector<std::string>)> callback);
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files);
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback);

    // Read without the lock; for diagnostics on the main thread.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return fullPathCache; }

    // The name the filename-lookup dictionary maps `filename` to, or the name itself.
    virtual std::string getNewFilename(const std::string& filename);

protected:
    FileUtils();

    virtual bool init();
    // Gets absolute paths as well as names relative to the resources; Linux tells them apart by a
    // leading '/'. It asks only whether an entry exists there, so a directory can count too.
    virtual bool isFileExistInternal(const std::string& path) = 0;
    virtual bool isDirectoryExistInternal(const std::string& path);
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    // Linux joins the three parts as plain strings and adds no separators: search path "res/",
    // resolution directory "hd/" and dir "ui" give "res/hd/ui". The first two must therefore be
    // empty or end in '/'.
    virtual std::string getPathForDirectory(const std::string& dir, const std::string& resolutionDirectory,
                                            const std::string& searchPath);
    // An absolute `directory` has to end in '/', as Linux appends the name directly. The result is
    // "" when no such entry exists.
    virtual std::string getFullPathForFilenameWithinDirectory(const std::string& directory,
                                                              const std::string& filename);
    // Both compacting methods edit their argument in place and call each other for nested
    // containers.
    virtual void valueMapCompact(ValueMap& valueMap);
    virtual void valueVectorCompact(ValueVector& valueVector);

    // True when a relative name has a ".." component and so could climb out of the resources.
    static bool climbsOutOfRoot(const std::string& relativeName);

    // Recursive because a method may call another one that locks again on the same thread;
    // getWritablePath on Linux holds it across createDirectory.
    std::recursive_mutex mutex;
    ValueMap filenameLookupDict;
    std::vector<std::string> searchResolutionsOrder;
    std::vector<std::string> searchPaths;
    std::vector<std::string> requestedSearchPaths;
    std::string defaultResRootPath;
    std::unordered_map<std::string, std::string> fullPathCache;
    std::unordered_map<std::string, std::string> fullPathCacheDir;
    // Empty means that no path was set. Linux then works out its default directory on each call
    // and does not store it here.
    std::string writablePath;

private:
    // R is the type the callback receives. The template is only declared here, so a use needs its
    // definition visible in the same source file.
    template <typename R, typename Action, typename... Args>
    static void performOperationOffthread(Action action, std::function<void(R)> callback, Args&&... args);

    static FileUtils* instance;
};

} // namespace engine
