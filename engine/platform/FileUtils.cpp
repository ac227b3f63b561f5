/*
 * Turns file names into full paths by combining search paths with resolution folders, and reads,
 * writes, lists, moves and removes files through POSIX calls. A relative name first goes through
 * the lookup dictionary, then candidates are tested on disk, and the first hit is cached under the
 * name the caller gave. Search paths, resolution order, dictionary and caches share one recursive
 * mutex, so locked methods can call one another. The callback forms run their blocking
 * counterparts on the io worker of AsyncTaskPool and post the result to the main thread; some of
 * them resolve the name on the calling thread first.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/Data.h"
#include "engine/base/ResizableBufferAdapter.h"
#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/FileUtilsLinux.h"
#include "engine/platform/Log.h"

#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

// Created by getInstance and deleted by destroyInstance. Off-thread tasks read it from the worker,
// which is why the pool has to stop before it is deleted.
FileUtils* FileUtils::instance = nullptr;

namespace {

// Not guarded by the search-state mutex; it is only ever read back.
bool popupNotify = true;

// Separate from the search-state mutex: the default resource root is kept outside the instance and
// can be set before one exists.
std::mutex resourceRootMutex;
std::string& resourceRoot()
{
    // Built on first use, so code running during static initialisation can already store a root.
    // Callers must hold resourceRootMutex for as long as they use the returned reference.
    static std::string root;
    return root;
}

constexpr size_t maxPathLength = 4096;
constexpr size_t maxNameLength = 256;

bool isDirectoryMode(mode_t mode)
{
    return (mode & S_IFMT) == S_IFDIR;
}

// An empty path stays empty, because an empty resolution entry means the search path itself;
// turning it into "/" would change the joined path. "hd" becomes "hd/", and "hd/" is left alone.
std::string withTrailingSlash(const std::string& path)
{
    if (!path.empty() && path.back() != '/')
        return path + '/';
    return path;
}

// Splits "a/b/c.png" into "a/b/" and "c.png".
void splitAtLastSlash(const std::string& name, std::string& directory, std::string& file)
{
    size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) {
        directory.clear();
        file = name;
        return;
    }
    // The slash stays with the directory, so the pieces can be joined again by plain
    // concatenation.
    directory = name.substr(0, slash + 1);
    file = name.substr(slash + 1);
}

std::string withoutTrailingSeparators(const std::string& path)
{
    // Stops at one character so that the root "/" survives. "/data//" becomes "/data", ready for
    // forEachEntry, which puts its own slash before each name.
    size_t end = path.size();
    while (end > 1 && (path[end - 1] == '/' || path[end - 1] == '\\'))
        --end;
    return path.substr(0, end);
}

// Callback for nftw in removeDirectory. A nonzero return ends the walk, so the first entry that
// cannot be removed leaves the entries not yet visited in place.
int removeVisitedEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (::remove(path) == 0)
        return 0;
    printLog("Fail to remove: %s ", path);
    return -1;
}

// Calls visit with the full path of each entry but "." and ".."; stops at the first entry
// whose path is too long or cannot be examined.
template <typename Visit>
void forEachEntry(const std::string& directory, bool withDotEntries, Visit visit)
{
    if (directory.size() >= maxPathLength)
        return;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // The 1 counts the joining slash, and the joined path may have at most 4095 bytes. In a
        // directory path of 4000 bytes a name of 94 passes, while one of 95 ends the listing.
        if (name.size() >= maxNameLength || directory.size() + 1 + name.size() > maxPathLength - 1)
            break;
        std::string entryPath = directory + '/' + name;
        struct stat info;
        // stat follows links, so a link to a directory is reported as a directory, and a dangling
        // link fails here and ends the listing.
        if (::stat(entryPath.c_str(), &info) != 0)
            break;
        bool isDot = name == "." || name == "..";
        if (isDot && !withDotEntries)
            continue;
        visit(entryPath, isDirectoryMode(info.st_mode), isDot);
    }
    ::closedir(dir);
}

// Appends in pre-order: a directory comes with a trailing slash, directly followed by its
// contents. Order among siblings is whatever readdir gives.
void listRecursively(const std::string& directory, std::vector<std::string>* files)
{
    forEachEntry(directory, false, [files](const std::string& entryPath, bool isDirectory, bool) {
        if (!isDirectory) {
            files->push_back(entryPath);
            return;
        }
        files->push_back(entryPath + '/');
        // A linked directory is listed but not entered, so a link to an ancestor cannot loop.
        struct stat own;
        // lstat looks at the link itself, unlike the stat in forEachEntry, and that difference is
        // what tells a linked directory from a real one.
        if (::lstat(entryPath.c_str(), &own) == 0 && isDirectoryMode(own.st_mode))
            listRecursively(entryPath, files);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Singleton

FileUtils* FileUtils::getInstance()
{
    // Creation takes no lock, so make the first call before other threads need the instance. If
    // init fails, the object is deleted and null is returned; the next call then tries again from
    // scratch.
    if (instance)
        return instance;
    instance = new (std::nothrow) FileUtilsLinux();
    if (instance && !instance->init()) {
        delete instance;
        instance = nullptr;
    }
    return instance;
}

void FileUtils::destroyInstance()
{
    if (!instance)
        return;
    // The io worker reaches the file utilities through the instance: let its running task
    // finish (and drop the queued ones) before the instance goes away.
    AsyncTaskPool::destroyInstance();
    delete instance;
    instance = nullptr;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(resourceRootMutex);
    resourceRoot() = path;
}

std::string FileUtils::getDefaultResourceRootPath()
{
    std::lock_guard<std::mutex> lock(resourceRootMutex);
    return resourceRoot();
}

FileUtils::FileUtils()
{
    fullPathCache.max_load_factor(1.0f);
    fullPathCacheDir.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

// Seeds the search state that every lookup loops over. defaultResRootPath must hold its final
// value before this runs, because it is copied into the search list here and a later change does
// not reach that copy.
bool FileUtils::init()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    searchPaths.push_back(defaultResRootPath);
    // The empty entry makes lookups try the search path without any resolution folder; with no
    // entry at all the inner search loop would never run.
    searchResolutionsOrder.emplace_back();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Search state

void FileUtils::purgeCachedEntries()
{
    // Cached hits are returned without looking at the disk again, so call this after files were
    // moved or deleted behind names already resolved. Misses are not cached and need no purge.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    fullPathCache.clear();
    fullPathCacheDir.clear();
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& dict)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The caches are keyed by the name before the dictionary is applied, so entries made under the
    // old dictionary could point at the wrong file.
    fullPathCache.clear();
    fullPathCacheDir.clear();
    // Passing the stored dictionary itself only drops the caches.
    if (&dict != &filenameLookupDict)
        filenameLookupDict = dict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    std::string path = fullPathForFilename(filename);
    if (path.empty())
        return;
    ValueMap dict = getInstance()->getValueMapFromFile(path);
    // Everything is checked before anything is replaced: a missing or non-map section, or a
    // version other than 1, leaves the current dictionary and the caches as they were.
    auto metadata = dict.find("metadata");
    auto filenames = dict.find("filenames");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::Map)
        return;
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::Map)
        return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The stored list is already normalised, so this matches only input in that same form: slashes
    // in place and an empty entry included. It also covers a caller passing the stored list
    // itself.
    if (order == searchResolutionsOrder)
        return;
    fullPathCache.clear();
    fullPathCacheDir.clear();
    std::vector<std::string> entries;
    bool hasEmpty = false;
    for (const std::string& entry : order) {
        hasEmpty = hasEmpty || entry.empty();
        entries.push_back(withTrailingSlash(entry));
    }
    // The empty entry is added last unless the caller placed one, so files outside any resolution
    // folder are still found, but after the listed folders. An order of "hd" is stored as "hd/"
    // and "".
    if (!hasEmpty)
        entries.emplace_back();
    searchResolutionsOrder = std::move(entries);
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Normalised like the entries in setSearchResolutionsOrder, since getPathForFilename joins the
    // parts without adding a slash after the search path.
    std::string entry = withTrailingSlash(order);
    if (front)
        searchResolutionsOrder.insert(searchResolutionsOrder.begin(), entry);
    else
        searchResolutionsOrder.push_back(entry);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return searchResolutionsOrder;
}

// Rebuilds the effective list from the requested one. With default root "/app/res/", the request
// "mods", "/opt/x" becomes "/app/res/mods/", "/opt/x/", "/app/res/". The root is appended only if
// the request did not name it, which lets a caller choose its rank.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The request is kept as given for getRequestedSearchPaths, before prefixes and slashes are
    // added. Passing that stored list back in rebuilds the paths against the current default root.
    if (&paths != &requestedSearchPaths)
        requestedSearchPaths = paths;
    fullPathCache.clear();
    fullPathCacheDir.clear();
    searchPaths.clear();
    bool hasDefaultRoot = false;
    for (const std::string& path : requestedSearchPaths) {
        std::string prefix = isAbsolutePath(path) ? std::string() : defaultResRootPath;
        hasDefaultRoot = hasDefaultRoot || path == defaultResRootPath;
        searchPaths.push_back(prefix + withTrailingSlash(path));
    }
    if (!hasDefaultRoot)
        searchPaths.push_back(defaultResRootPath);
}

std::vector<std::string> FileUtils::getSearchPaths()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return searchPaths;
}

std::vector<std::string> FileUtils::getRequestedSearchPaths()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return requestedSearchPaths;
}

void FileUtils::setWritablePath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Stored exactly as given, with no trailing slash added.
    writablePath = path;
}

void FileUtils::setPopupNotify(bool notify)
{
    popupNotify = notify;
}

bool FileUtils::isPopupNotify() const
{
    return popupNotify;
}

// ---------------------------------------------------------------------------------------------
// Resolution

bool FileUtils::climbsOutOfRoot(const std::string& relativeName)
{
    // Compares whole components, so "a/../b" is refused even though it would stay inside the root,
    // while "..a/b" and "a..b" pass. With a trailing slash, start ends up equal to the size; that
    // is still a valid position for compare and stands for an empty last component.
    size_t start = 0;
    while (start <= relativeName.size()) {
        size_t end = relativeName.find('/', start);
        if (end == std::string::npos)
            end = relativeName.size();
        if (relativeName.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string FileUtils::getNewFilename(const std::string& filename)
{
    // Taken again while fullPathForFilename and fullPathForDirectory already hold it, which works
    // only because the mutex is recursive. The key must match the name exactly; an unmapped name
    // comes back unchanged.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    auto found = filenameLookupDict.find(filename);
    return found == filenameLookupDict.end() ? filename : found->second.asString();
}

// Returns an empty string when nothing is found. With search paths "/r/a/" and "/r/b/" and
// resolutions "hd/" and "", the name "ui/x.png" is tried as /r/a/ui/hd/x.png, /r/a/ui/x.png,
// /r/b/ui/hd/x.png, /r/b/ui/x.png. The search path thus outranks the resolution.
std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (filename.empty())
        return "";
    // An absolute name is returned without a check, so a non-empty result does not prove that the
    // file exists.
    if (isAbsolutePath(filename))
        return filename;
    auto cached = fullPathCache.find(filename);
    if (cached != fullPathCache.end())
        return cached->second;
    std::string newName = getNewFilename(filename);
    // The caller's name and the name from the dictionary are both tested, since either could carry
    // a ".." component. Refused names are never cached, so the cache lookup above can come first.
    if (climbsOutOfRoot(filename) || (!isAbsolutePath(newName) && climbsOutOfRoot(newName)))
        return "";
    for (const std::string& searchPath : searchPaths) {
        for (const std::string& resolution : searchResolutionsOrder) {
            std::string candidate = getPathForFilename(newName, resolution, searchPath);
            if (!candidate.empty()) {
                // Keyed by the caller's name, not the mapped one, so that a later hit skips the
                // dictionary as well.
                fullPathCache.emplace(filename, candidate);
                return candidate;
            }
        }
    }
    return "";
}

// Follows the steps of fullPathForFilename with a cache of its own, so a file and a directory
// asked for by the same name cannot answer for each other.
std::string FileUtils::fullPathForDirectory(const std::string& dir)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (dir.empty())
        return "";
    if (isAbsolutePath(dir))
        return dir;
    auto cached = fullPathCacheDir.find(dir);
    if (cached != fullPathCacheDir.end())
        return cached->second;
    // The slash is added before the lookup, so dictionary keys for directories must end in one. An
    // unmapped "ui" and "ui/" therefore resolve to the same path, though each has its own cache
    // entry.
    std::string newName = getNewFilename(withTrailingSlash(dir));
    if (climbsOutOfRoot(dir) || (!isAbsolutePath(newName) && climbsOutOfRoot(newName)))
        return "";
    for (const std::string& searchPath : searchPaths) {
        for (const std::string& resolution : searchResolutionsOrder) {
            std::string candidate = getPathForDirectory(newName, resolution, searchPath);
            // getPathForDirectory only joins strings, so existence is tested here; for files,
            // getFullPathForFilenameWithinDirectory does that test itself.
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                fullPathCacheDir.emplace(dir, candidate);
                return candidate;
            }
        }
    }
    return "";
}

// Places the name beside relativeFile: "b.png" with "/r/a/x.plist" gives "/r/a/b.png". The
// dictionary is applied, but nothing is searched or checked on disk.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    size_t slash = relativeFile.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return directory + getNewFilename(filename);
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath)
{
    std::string fileDir;
    std::string file;
    splitAtLastSlash(filename, fileDir, file);
    // The resolution folder goes between the file's own folder and its name: "ui/x.png" with "hd/"
    // gives "ui/hd/x.png" under the search path.
    return getFullPathForFilenameWithinDirectory(searchPath + fileDir + resolutionDirectory, file);
}

std::string FileUtils::getPathForDirectory(const std::string& dir, const std::string& resolutionDirectory,
                                           const std::string& searchPath)
{
    // Here the resolution folder comes before the directory, unlike for files: "ui/" with "hd/"
    // gives "hd/ui/" under the search path.
    return searchPath + resolutionDirectory + dir;
}

std::string FileUtils::getFullPathForFilenameWithinDirectory(const std::string& directory,
                                                             const std::string& filename)
{
    std::string full = directory;
    if (!full.empty() && full.back() != '/')
        full += '/';
    full += filename;
    // The empty string is what tells the loop in fullPathForFilename to go on to the next
    // candidate.
    return isFileExistInternal(full) ? full : "";
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

bool FileUtils::isFileExist(const std::string& filename)
{
    // Absolute names are tested on disk at each call; a relative name found earlier is answered
    // from the cache.
    if (isAbsolutePath(filename))
        return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& directory)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (isAbsolutePath(directory))
        return isDirectoryExistInternal(directory);
    return !fullPathForDirectory(directory).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && isDirectoryMode(info.st_mode);
}

std::string FileUtils::getSuitableFOpen(const std::string& path) const
{
    // The path is already usable here. Methods in this class pass paths through this call just
    // before handing them to the system, so new file operations should do the same.
    return path;
}

// ---------------------------------------------------------------------------------------------
// Reading

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer)
{
    // The buffer is left untouched by each early return before the resize. It must not be null.
    if (filename.empty())
        return Status::NotExists;
    FileUtils* utils = getInstance();
    std::string fullPath = utils->fullPathForFilename(filename);
    if (fullPath.empty())
        return Status::NotExists;
    std::string path = utils->getSuitableFOpen(fullPath);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return Status::ReadFailed;
    // Tested before opening, because fopen can succeed on a directory and may block on a named
    // pipe.
    if ((info.st_mode & S_IFREG) == 0)
        return Status::NotRegularFile;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Status::OpenFailed;
    // The size is taken once, before reading. Bytes appended to the file afterwards are not read,
    // and a file that reports size 0 gives an empty buffer and OK.
    size_t size = static_cast<size_t>(info.st_size);
    buffer->resize(size);
    // The buffer could not grow: reading on would run past its end.
    if (size > 0 && !buffer->buffer()) {
        std::fclose(file);
        return Status::ReadFailed;
    }
    size_t read = size > 0 ? std::fread(buffer->buffer(), 1, size, file) : 0;
    std::fclose(file);
    if (read < size) {
        // The file shrank or a read failed: the buffer is cut to the bytes that arrived, so no
        // unread tail is taken for content.
        buffer->resize(read);
        return Status::ReadFailed;
    }
    return Status::OK;
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    // The status is dropped, so a missing file and an empty one both give an empty string; callers
    // that must tell them apart need getContents.
    getContents(filename, &buffer);
    return text;
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    getContents(filename, &buffer);
    return data;
}

// Returns a malloc'd block that the caller must release with free, or null with size 0 on failure.
// An empty entry gives a non-null block with size 0, so test the pointer and not the size.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             int64_t* size)
{
    *size = 0;
    if (zipFilePath.empty())
        return nullptr;
    unzFile zip = unzOpen(getInstance()->getSuitableFOpen(zipFilePath).c_str());
    if (!zip)
        return nullptr;
    unsigned char* bytes = nullptr;
    unz_file_info info;
    char entryName[260];
    if (unzLocateFile(zip, filename.c_str(), 0) == UNZ_OK
        && unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) == UNZ_OK
        && unzOpenCurrentFile(zip) == UNZ_OK) {
        size_t expected = info.uncompressed_size;
        // malloc(0) may return null, which would look like a failure; asking for at least one byte
        // keeps an empty entry distinct.
        bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
        int read = bytes ? unzReadCurrentFile(zip, bytes, static_cast<unsigned>(expected)) : -1;
        // A short read or a bad checksum means the entry is not what the archive promised.
        bool whole = read >= 0 && static_cast<size_t>(read) == expected;
        // minizip reports a checksum mismatch when the entry is closed, so the bytes cannot be
        // accepted before this call.
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            whole = false;
        if (whole) {
            *size = static_cast<int64_t>(expected);
        } else {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    unzClose(zip);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath)
{
    // The path is used as given: neither search paths nor the dictionary apply to writes.
    return AtomicFileWriter::write(getInstance()->getSuitableFOpen(fullPath), text.data(), text.size());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath)
{
    return AtomicFileWriter::write(getInstance()->getSuitableFOpen(fullPath), data.getBytes(),
                                   static_cast<size_t>(data.getSize()));
}

ValueMap FileUtils::getValueMapFromFile(const std::string&)
{
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char*, int32_t)
{
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&)
{
    return ValueVector();
}

bool FileUtils::writeToFile(const ValueMap&, const std::string&)
{
    return false;
}

bool FileUtils::writeValueMapToFile(ValueMap, const std::string&)
{
    return false;
}

bool FileUtils::writeValueVectorToFile(ValueVector, const std::string&)
{
    return false;
}

void FileUtils::valueMapCompact(ValueMap&)
{
}

void FileUtils::valueVectorCompact(ValueVector&)
{
}

// ---------------------------------------------------------------------------------------------
// Files and directories

std::string FileUtils::getFileExtension(const std::string& path) const
{
    // The result keeps its dot and is lower case: "a/b.PNG" gives ".png", and a name without a dot
    // gives an empty string.
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return "";
    std::string extension = path.substr(dot);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool FileUtils::createDirectory(const std::string& path)
{
    if (isDirectoryExist(path))
        return true;
    if (path.empty())
        return false;
    // Grows the path one component at a time, making each missing parent first: "/a/b" is tried as
    // "/", "/a/", "/a/b". If a later step fails, the directories already made stay.
    size_t end = 0;
    while (end < path.size()) {
        end = path.find_first_of("/\\", end);
        end = end == std::string::npos ? path.size() : end + 1;
        std::string prefix = getSuitableFOpen(path.substr(0, end));
        if (DIR* dir = ::opendir(prefix.c_str())) {
            ::closedir(dir);
            continue;
        }
        // EEXIST is tolerated because another thread or process may have made the directory since
        // the opendir, or the directory exists but cannot be opened.
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // A plain file in the way also answers mkdir with EEXIST.
    return isDirectoryExistInternal(getSuitableFOpen(path));
}

bool FileUtils::removeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    // FTW_DEPTH visits contents before their directory, which must be empty to be removed.
    // FTW_PHYS does not follow links, so a link is removed and its target is kept. The walk keeps
    // at most 64 directories open.
    return ::nftw(getSuitableFOpen(path).c_str(), removeVisitedEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& path)
{
    // remove also deletes an empty directory, so a true result does not prove that the path was a
    // file. The path is not looked up in the search paths.
    return ::remove(getSuitableFOpen(path).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name)
{
    // Joined without a separator, so path must end in a slash: "/r/" with "a" and "b" renames /r/a
    // to /r/b.
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath)
{
    // An existing file at the new path is replaced without notice. rename cannot move between file
    // systems and then returns false.
    return ::rename(getSuitableFOpen(oldfullpath).c_str(), getSuitableFOpen(newfullpath).c_str()) == 0;
}

// Returns 0 for a relative name that cannot be resolved, the same as for an empty file, and -1
// when the resolved or absolute path cannot be examined.
int64_t FileUtils::getFileSize(const std::string& filepath)
{
    std::string full = isAbsolutePath(filepath) ? filepath : fullPathForFilename(filepath);
    if (full.empty())
        return 0;
    struct stat info;
    if (::stat(getSuitableFOpen(full).c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

// Lists one level, with directories marked by a trailing slash. "." and ".." are included, so
// "/r/ui" also yields "/r/ui/./" and "/r/ui/../"; callers that descend must skip them.
std::vector<std::string> FileUtils::listFiles(const std::string& dirPath)
{
    std::vector<std::string> files;
    std::string full = fullPathForDirectory(dirPath);
    if (full.empty() || !isDirectoryExist(full))
        return files;
    forEachEntry(withoutTrailingSeparators(getSuitableFOpen(full)), true,
                 [&files](const std::string& entryPath, bool isDirectory, bool) {
                     files.push_back(isDirectory ? entryPath + '/' : entryPath);
                 });
    return files;
}

void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files)
{
    // Results are appended, so entries already in the vector stay. Unlike listFiles, "." and ".."
    // are left out; following them would never end.
    std::string full = fullPathForDirectory(dirPath);
    if (!isDirectoryExist(full))
        return;
    listRecursively(withoutTrailingSeparators(getSuitableFOpen(full)), files);
}

// ---------------------------------------------------------------------------------------------
// Off-thread forms

template <typename R, typename Action, typename... Args>
void FileUtils::performOperationOffthread(Action action, std::function<void(R)> callback, Args&&... args)
{
    // The task owns its action, callback and arguments, because the caller's variables may be gone
    // by the time the worker runs it. It is mutable so the arguments can be moved into the action,
    // which means it can run only once.
    auto task = [action = std::move(action), callback = std::move(callback),
                 ... args = std::forward<Args>(args)]() mutable {
        // Never make an instance on the worker; destroyInstance stops the pool before it deletes.
        R result = instance ? action(instance, std::move(args)...) : R();
        // The result moves into the posted closure, so the worker and the main thread never share
        // it.
        AsyncTaskPool::postToMainThread([callback, result = std::move(result)] {
            // An empty callback is allowed: the operation still runs and its result is dropped.
            if (callback)
                callback(result);
        });
    };
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    // Without a pool the operation does not run and the callback is never called. The empty lambda
    // fills the pool's own completion slot, since the result is already delivered from inside the
    // task.
    if (pool)
        pool->enqueue(AsyncTaskPool::io, [](void*) {}, nullptr, std::move(task));
}

void FileUtils::getStringFromFile(const std::string& path, std::function<void(std::string)> callback)
{
    // The name is resolved now, on the calling thread, so later changes to the search paths do not
    // affect the request. An unresolved name becomes an empty path, and the callback receives an
    // empty string.
    performOperationOffthread<std::string>(
        [](FileUtils* utils, const std::string& full) { return utils->getStringFromFile(full); },
        std::move(callback), fullPathForFilename(path));
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback)
{
    performOperationOffthread<Data>(
        [](FileUtils* utils, const std::string& full) { return utils->getDataFromFile(full); },
        std::move(callback), fullPathForFilename(filename));
}

void FileUtils::writeStringToFile(std::string text, const std::string& fullPath, std::function<void(bool)> callback)
{
    // The text is taken by value and moved along, so the caller may change or free its own copy as
    // soon as this returns.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& data, const std::string& path) {
            return utils->writeStringToFile(data, path);
        },
        std::move(callback), std::move(text), std::string(fullPath));
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [](FileUtils* utils, const Data& bytes, const std::string& path) {
            return utils->writeDataToFile(bytes, path);
        },
        std::move(callback), std::move(data), std::string(fullPath));
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback)
{
    // The map moves from the caller's argument into the task and on into the blocking form, so a
    // large tree is not copied on the way.
    performOperationOffthread<bool>(
        [](FileUtils* utils, ValueMap map, const std::string& path) {
            return utils->writeValueMapToFile(std::move(map), path);
        },
        std::move(callback), std::move(dict), std::string(fullPath));
}

void FileUtils::writeValueVectorToFile(ValueVector vector, const std::string& fullPath,
                                       std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [](FileUtils* utils, ValueVector values, const std::string& path) {
            return utils->writeValueVectorToFile(std::move(values), path);
        },
        std::move(callback), std::move(vector), std::string(fullPath));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback)
{
    // A name that does not resolve arrives as an empty path, for which the blocking form returns
    // false.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& full) { return utils->isFileExist(full); },
        std::move(callback), fullPathForFilename(filename));
}

void FileUtils::isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback)
{
    // The path is passed on unresolved; a relative one is looked up on the worker, with the search
    // state of that moment.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& path) { return utils->isDirectoryExist(path); },
        std::move(callback), std::string(fullPath));
}

void FileUtils::createDirectory(const std::string& path, std::function<void(bool)> callback)
{
    // Passed on as given: a directory still to be made would not be found by a lookup, which would
    // turn its path into an empty string.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& directory) { return utils->createDirectory(directory); },
        std::move(callback), std::string(path));
}

void FileUtils::removeDirectory(const std::string& path, std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& directory) { return utils->removeDirectory(directory); },
        std::move(callback), std::string(path));
}

void FileUtils::removeFile(const std::string& path, std::function<void(bool)> callback)
{
    // Unlike the blocking form, this one accepts a name relative to the search paths. A name that
    // is not found becomes an empty path, remove fails on it and the callback gets false.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& full) { return utils->removeFile(full); },
        std::move(callback), fullPathForFilename(path));
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback)
{
    // The three parts are joined only on the worker, so here too path needs its trailing slash.
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& directory, const std::string& from, const std::string& to) {
            return utils->renameFile(directory, from, to);
        },
        std::move(callback), std::string(path), std::string(oldname), std::string(name));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [](FileUtils* utils, const std::string& from, const std::string& to) { return utils->renameFile(from, to); },
        std::move(callback), std::string(oldfullpath), std::string(newfullpath));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback)
{
    // An unresolved name gives 0; a file that vanishes between this lookup and the worker's stat
    // gives -1.
    performOperationOffthread<int64_t>(
        [](FileUtils* utils, const std::string& full) { return utils->getFileSize(full); },
        std::move(callback), fullPathForFilename(filepath));
}

void FileUtils::listFilesAsync(const std::string& dirPath, std::function<void(std::vector<std::string>)> callback)
{
    // The directory is resolved here, on the calling thread; if that fails, the callback receives
    // an empty list.
    performOperationOffthread<std::vector<std::string>>(
        [](FileUtils* utils, const std::string& full) { return utils->listFiles(full); },
        std::move(callback), fullPathForDirectory(dirPath));
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback)
{
    performOperationOffthread<std::vector<std::string>>(
        [](FileUtils* utils, const std::string& full) {
            // The blocking form fills a caller's vector, so the task supplies its own and hands it
            // back as the result.
            std::vector<std::string> files;
            utils->listFilesRecursively(full, &files);
            return files;
        },
        std::move(callback), fullPathForDirectory(dirPath));
}

} // namespace engine
