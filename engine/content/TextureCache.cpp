/*
 * Turns picture paths into textures and holds one reference to each in a map, by full path or by a
 * key the caller chose. The synchronous route resolves the path, decodes the file and makes the
 * texture in one call; addImages spreads just the decoding over several threads. The asynchronous
 * route passes a request through _requestQueue to one loader thread, which decodes it and puts it
 * on _responseQueue, from where the scheduled finishAsyncLoads makes the texture and runs the
 * callback. Textures and the map are thus handled on the main thread alone, while the two queues
 * are shared under their own mutexes.
 */
#include "engine/content/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

#include "engine/content/Image.h"
#include "engine/content/NinePatchImageParser.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/PixelPages.h"
#include "engine/renderer/backend/Texture2DBackend.h"

namespace engine {

const std::string TextureCache::etcAlphaFileSuffix = "@alpha";

// One asynchronous load. _requestRecords owns it from addImageAsync until finishAsyncLoads takes
// it out; the two queues merely pass the pointer along. Both images exist from the start, so the
// destructor can release them without knowing how far the load got.
struct TextureCache::AsyncRequest {
    AsyncRequest(const std::string& path, const Callback& done, const std::string& key,
                 backend::PixelFormat format)
        : fullPath(path), callback(done), callbackKey(key), pixelFormat(format)
    {
    }
    ~AsyncRequest()
    {
        image->release();
        alphaImage->release();
    }
    AsyncRequest(const AsyncRequest&) = delete;
    AsyncRequest& operator=(const AsyncRequest&) = delete;

    std::string fullPath;
    Callback callback;
    // What unbindImageAsync compares; it defaults to the path as asked for, not the full path.
    std::string callbackKey;
    Image* image = new Image();
    Image* alphaImage = new Image();
    backend::PixelFormat pixelFormat;
    // Decided on the main thread when asked for, so the loader thread reads no shared table.
    float decodedSize = 1.0f;
    // Written by the loader thread before the request enters _responseQueue; the main thread reads
    // it after taking the request out under the same mutex.
    bool loadSuccess = false;
};

namespace {

// Converts a member of this class to the scheduler's selector type. Scheduling and unscheduling
// both use it, so they name the same selector.
Scheduler::SEL_SCHEDULE finishSelector(void (TextureCache::*member)(float))
{
    return static_cast<Scheduler::SEL_SCHEDULE>(member);
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // The loader thread may still be working on a request, so it is joined before any request is
    // deleted. Requests left over are dropped without their callbacks running.
    waitForQuit();
    delete _loadingThread;
    for (AsyncRequest* request : _requestRecords) {
        delete request;
    }
    stopFinishingAsyncLoads();
    for (auto& entry : _textures) {
        entry.second->release();
    }
    if (_missingPicture != nullptr) {
        _missingPicture->release();
    }
}

std::string TextureCache::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureCache | Number of textures = %d>",
                  static_cast<int>(_textures.size()));
    return text;
}

// ---- synchronous ---------------------------------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullPath = resolvePicture(path);
    if (fullPath.empty()) {
        // resolvePicture has already reported this path, so the call just returns the shared empty
        // texture.
        return missingPicture(path, "not found");
    }
    auto found = _textures.find(fullPath);
    if (found != _textures.end()) {
        return found->second;
    }
    auto* image = new Image();
    const bool decoded = decodePicture(*image, fullPath, decodedSize(fullPath));
    // The map keeps the texture's first reference; the caller gets a borrowed pointer and retains
    // it to keep it beyond its removal from the cache.
    Texture2D* texture = decoded ? textureFromPicture(image, path, fullPath) : nullptr;
    image->release();
    return texture != nullptr ? texture : missingPicture(path, "cannot be read");
}

// Fills the cache ahead of use and returns nothing. A picture that fails to decode here gets no
// entry, so a later addImage for it tries again and reports it.
void TextureCache::addImages(const std::vector<std::string>& paths)
{
    struct Picture {
        std::string path;
        std::string fullPath;
        float decodedSize = 1.0f;
        Image* image = nullptr;
        bool decoded = false;
    };
    std::vector<Picture> pictures;
    for (const std::string& path : paths) {
        const std::string fullPath = resolvePicture(path);
        // Compares full paths, so two spellings of one file are decoded once. A second texture for
        // the same key would not get into the map, because emplace keeps the first.
        const bool asked = std::any_of(pictures.begin(), pictures.end(),
                                       [&](const Picture& picture) { return picture.fullPath == fullPath; });
        if (!fullPath.empty() && !asked && _textures.count(fullPath) == 0) {
            pictures.push_back({path, fullPath, decodedSize(fullPath), new Image()});
        }
    }
    // Hands out the work: each thread takes the next index until they run out, so a slow picture
    // holds up one thread and not the others. The list itself no longer changes while threads hold
    // references into it.
    std::atomic<std::size_t> next{0};
    const auto decodeNext = [&pictures, &next] {
        for (std::size_t i = next++; i < pictures.size(); i = next++) {
            pictures[i].decoded = decodePicture(*pictures[i].image, pictures[i].fullPath,
                                                pictures[i].decodedSize);
        }
    };
    std::vector<std::thread> helpers;
    // hardware_concurrency may answer 0 when it does not know.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Counts from 1 because the calling thread decodes too: 8 cores and 3 pictures start 2
    // helpers, and a single picture starts none.
    for (std::size_t i = 1; i < std::min(cores, pictures.size()); ++i) {
        try {
            helpers.emplace_back([&decodeNext] {
                // The main thread frees these pictures once they are textures.
                PixelPages::useOwnPagesOnThisThread(true);
                decodeNext();
            });
        } catch (const std::system_error&) {
            break;  // the threads there are, and this one, decode the rest
        }
    }
    decodeNext();
    // The joins must come before the decoded flags and images are read, and before the locals the
    // helpers refer to go away.
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (Picture& picture : pictures) {
        if (picture.decoded) {
            textureFromPicture(picture.image, picture.path, picture.fullPath);
        }
        picture.image->release();
    }
}

// Returns an empty string for a path that cannot be found, after reporting it.
std::string TextureCache::resolvePicture(const std::string& path)
{
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        missingPicture(path, "not found");
    }
    return fullPath;
}

Texture2D* TextureCache::missingPicture(const std::string& path, const char* why)
{
    // The insertion succeeds the first time a path comes up, so a picture asked for every frame is
    // logged once.
    if (_reportedMissing.insert(path).second) {
        printLog("TextureCache: picture \"%s\" %s; nothing is drawn for it", path.c_str(), why);
    }
    // One texture serves all missing pictures. It stays out of the map, so key lookups do not find
    // it and removeAllTextures does not release it.
    if (_missingPicture == nullptr) {
        _missingPicture = new Texture2D();
        _missingPicture->initWithoutPixels();
    }
    return _missingPicture;
}

// Any thread: reads only what it is given.
bool TextureCache::decodePicture(Image& image, const std::string& fullPath, float decodedSize)
{
    if (!image.initWithFullPath(fullPath)) {
        return false;
    }
    // A grey PNG with alpha decodes straight; premultiplied here, before any shrinking averages
    // it, it gives the texels of its RGBA form and draws with the blend every colour picture
    // uses, edges and all, at half the bytes.
    if (image.getFileType() == Image::Format::PNG &&
        image.getPixelFormat() == backend::PixelFormat::AI88 && !image.hasPremultipliedAlpha()) {
        image.premultiplyAlpha();
    }
    if (decodedSize < 1.0f) {
        image.shrink(decodedSize);
    }
    return true;
}

// The shared end of the synchronous routes. Callers make sure the full path has no entry yet; a
// null result means the texture could not be made and nothing was cached.
Texture2D* TextureCache::textureFromPicture(Image* image, const std::string& path,
                                            const std::string& fullPath)
{
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(fullPath, texture);

    // The companion is looked up by appending the suffix to the whole name, extension included:
    // "a.pkm" has its alpha in "a.pkm@alpha". A missing or unreadable companion does not fail the
    // load.
    const std::string alphaPath = path + etcAlphaFileSuffix;
    if (image->getFileType() == Image::Format::ETC &&
        FileUtils::getInstance()->isFileExist(alphaPath)) {
        auto* alphaImage = new Image();
        if (alphaImage->initWithImageFile(alphaPath)) {
            attachAlphaCompanion(alphaImage, texture, Texture2D::getDefaultAlphaPixelFormat());
        }
        alphaImage->release();
    }
    applyNinePatchCapInsets(image, texture, path);
    return texture;
}

// If the alpha texture cannot be made, the main texture simply goes without one.
void TextureCache::attachAlphaCompanion(Image* alphaImage, Texture2D* texture,
                                        backend::PixelFormat format)
{
    auto* alphaTexture = new Texture2D();
    if (alphaTexture->initWithImage(alphaImage, format)) {
        texture->setAlphaTexture(alphaTexture);
    }
    alphaTexture->release();
}

void TextureCache::applyNinePatchCapInsets(Image* image, Texture2D* texture,
                                           const std::string& path)
{
    if (!NinePatchImageParser::isNinePatchImage(path)) {
        return;
    }
    // The parser is given the whole picture as its frame, measured by the image rather than by the
    // texture.
    const Rect frame(0.0f, 0.0f, float(image->getWidth()), float(image->getHeight()));
    NinePatchImageParser parser(image, frame, false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInsets());
}

// The key is used as given, without path lookup. An existing entry wins and the new image is
// ignored; a failed texture gives null here, not the shared empty one.
Texture2D* TextureCache::addImageWithKey(Image* image, const std::string& key)
{
    auto found = _textures.find(key);
    if (found != _textures.end()) {
        return found->second;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto found = _textures.find(key);
    // The exact key is tried first, which finds textures added under a caller's key; after that
    // the key is taken as a file name and resolved.
    if (found == _textures.end()) {
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (found != _textures.end()) {
        // Gives up the cache's reference only, so a texture someone else has retained lives on,
        // and the next request for its path loads a new one.
        found->second->release();
        _textures.erase(found);
    }
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : _textures) {
        entry.second->release();
    }
    _textures.clear();
}

// Takes effect when the picture is next decoded; a texture already cached, or a request already
// queued, keeps its size.
void TextureCache::setLargestDrawnScale(const std::string& path, float scale)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!fullPath.empty()) {
        _largestDrawnScales[fullPath] = scale;
    }
}

float TextureCache::decodedSize(const std::string& fullPath) const
{
    auto found = _largestDrawnScales.find(fullPath);
    // Written as a negation so that a NaN scale also falls back to full size, like zero and
    // negative ones.
    if (found == _largestDrawnScales.end() || !(found->second > 0.0f))
        return 1.0f;
    // Halved while what is drawn stays at most 0.8 of what is decoded: filtering then still
    // has more than a texel for every pixel, and edges stay as crisp as the whole picture's.
    float size = 1.0f;
    // A scale of 0.3 passes 0.4 once and gives 0.5, since 0.3 is above 0.2. A scale of 0.05 is
    // halved three times and stops at the floor of 0.125.
    while (size > 0.125f && found->second <= 0.4f * size)
        size *= 0.5f;
    return size;
}

std::string TextureCache::getKeyForTexture(Texture2D* texture) const
{
    // Walks the whole map, as it is ordered by key and not by texture.
    for (const auto& entry : _textures) {
        if (entry.second == texture) {
            return entry.first;
        }
    }
    return "";
}

// ---- asynchronous --------------------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& path, const Callback& callback)
{
    addImageAsync(path, callback, path);
}

// The callback runs before this returns when the texture is cached, the file is missing or no
// thread can be started; otherwise it runs later from finishAsyncLoads. Callers must cope with
// both.
void TextureCache::addImageAsync(const std::string& path, const Callback& callback,
                                 const std::string& callbackKey)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    auto found = _textures.find(fullPath);
    if (found != _textures.end() && found->second != nullptr) {
        if (callback) {
            callback(found->second);
        }
        return;
    }
    if (fullPath.empty() || !FileUtils::getInstance()->isFileExist(fullPath)) {
        Texture2D* missing = missingPicture(path, "not found");
        if (callback) {
            callback(missing);
        }
        return;
    }
    // The thread starts with the first request that needs it and then waits for more.
    if (_loadingThread == nullptr && !startLoaderThread()) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    // finishAsyncLoads is scheduled while requests are outstanding, so the first one after an idle
    // spell has to schedule it again.
    if (_asyncRefCount == 0) {
        startFinishingAsyncLoads();
    }
    ++_asyncRefCount;

    // The default alpha format is read now, so changing it later does not affect a request already
    // made.
    auto* request = new AsyncRequest(fullPath, callback, callbackKey,
                                     Texture2D::getDefaultAlphaPixelFormat());
    request->decodedSize = decodedSize(fullPath);
    // Records and queue receive requests in the same order, and one loader thread keeps that
    // order. finishAsyncLoads relies on it when it pops the front of both.
    _requestRecords.push_back(request);
    std::lock_guard<std::mutex> lock(_requestMutex);
    _requestQueue.push_back(request);
    _sleepCondition.notify_one();
}

// A platform that refuses a thread fails this request alone, as a null texture.
bool TextureCache::startLoaderThread()
{
    // Set before the thread exists, because the loop tests it first.
    _needQuit = false;
    try {
        _loadingThread = new std::thread(&TextureCache::loaderLoop, this);
    } catch (const std::system_error& error) {
        printLog("TextureCache: thread constructor failed: %s", error.what());
        return false;
    }
    return true;
}

void TextureCache::loaderLoop()
{
    // The main thread frees what this thread decodes, once it is a texture.
    PixelPages::useOwnPagesOnThisThread(true);
    while (!_needQuit) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            if (_requestQueue.empty()) {
                // waitForQuit sets the flag under this mutex, so testing it again here means a
                // quit cannot slip in between the test and the wait and leave the thread asleep.
                if (_needQuit) {
                    return;
                }
                _sleepCondition.wait(lock);
                // Waking proves nothing by itself, since a wait may end spuriously or because of a
                // quit, so both conditions are tested afresh.
                continue;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
            // Raised under the same lock as the pop. Otherwise waitForAsyncLoads could see an
            // empty queue and a zero count while this request is still to be decoded.
            ++_decoding;
        }
        // Decoding holds no lock, so the main thread can go on adding requests meanwhile.
        request->loadSuccess =
            decodePicture(*request->image, request->fullPath, request->decodedSize);
        if (request->loadSuccess && request->image->getFileType() == Image::Format::ETC) {
            const std::string alphaPath = request->fullPath + etcAlphaFileSuffix;
            if (FileUtils::getInstance()->isFileExist(alphaPath)) {
                request->alphaImage->initWithFullPath(alphaPath);
            }
        }
        {
            // The request is handed over before _decoding drops, so when waitForAsyncLoads returns
            // the decoded requests are already in _responseQueue. This lock ends before the next
            // is taken; the two are not held together.
            std::lock_guard<std::mutex> lock(_responseMutex);
            _responseQueue.push_back(request);
        }
        std::lock_guard<std::mutex> lock(_requestMutex);
        --_decoding;
        _decodedCondition.notify_all();
    }
}

// Runs from the scheduler while requests are outstanding, and completes all the loader has
// finished, in the order they were asked for.
void TextureCache::finishAsyncLoads(float)
{
    std::unique_lock<std::mutex> lock(_responseMutex);
    while (!_responseQueue.empty()) {
        AsyncRequest* request = _responseQueue.front();
        _responseQueue.pop_front();
        // The front record is this same request. From here on completeRequest owns it and
        // unbinding no longer reaches it.
        _requestRecords.pop_front();
        // Released while the texture is made and the callback runs, so the loader thread can
        // deliver its next picture without waiting for them.
        lock.unlock();
        completeRequest(request);
        lock.lock();
    }
    lock.unlock();
    if (_asyncRefCount == 0) {
        stopFinishingAsyncLoads();
    }
}

// The scheduler is kept from the start, so the cache leaves the very one it joined even
// when the director that handed it out is already going away.
void TextureCache::startFinishingAsyncLoads()
{
    _scheduler = Director::getInstance()->getScheduler();
    if (_scheduler == nullptr) {
        return;
    }
    // Balanced by the release in stopFinishingAsyncLoads.
    _scheduler->retain();
    _scheduler->schedule(finishSelector(&TextureCache::finishAsyncLoads), this, 0.0f, false);
}

void TextureCache::stopFinishingAsyncLoads()
{
    // Clearing the pointer makes a second call do nothing, as when the cache is destroyed after
    // its last load has finished.
    if (_scheduler != nullptr) {
        _scheduler->unschedule(finishSelector(&TextureCache::finishAsyncLoads), this);
        _scheduler->release();
        _scheduler = nullptr;
    }
}

void TextureCache::completeRequest(AsyncRequest* request)
{
    Texture2D* texture = textureFromRequest(request);
    // Empty if none was given or if it was unbound while the load was under way.
    if (request->callback) {
        request->callback(texture);
    }
    delete request;
    // Lowered after the callback, so an addImageAsync made inside it finds a nonzero count and
    // does not schedule finishAsyncLoads twice.
    --_asyncRefCount;
}

// A texture the GPU refused is a failed load, not a success to hand out.
Texture2D* TextureCache::textureFromRequest(AsyncRequest* request)
{
    // The path may have been cached while the request waited, by addImage or by an earlier request
    // for the same file. That texture is shared, and the picture decoded here goes away with the
    // request.
    auto found = _textures.find(request->fullPath);
    if (found != _textures.end()) {
        return found->second;
    }
    if (!request->loadSuccess) {
        return missingPicture(request->fullPath, "cannot be read");
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(request->image, request->pixelFormat)) {
        texture->release();
        return missingPicture(request->fullPath, "cannot be read");
    }
    applyNinePatchCapInsets(request->image, texture, request->fullPath);
    _textures.emplace(request->fullPath, texture);
    // Outlives a callback that removes it again, until the frame's pool drains.
    texture->retain();
    texture->autorelease();
    // The loader fills this image only when it finds a companion file, so its type tells whether
    // there is one to attach.
    if (request->alphaImage->getFileType() == Image::Format::ETC) {
        attachAlphaCompanion(request->alphaImage, texture, request->pixelFormat);
    }
    return texture;
}

// Drops the callback but not the load: the picture is still decoded and cached. The loader thread
// does not touch callbacks, so no lock is needed.
void TextureCache::unbindImageAsync(const std::string& callbackKey)
{
    for (AsyncRequest* request : _requestRecords) {
        if (request->callbackKey == callbackKey) {
            request->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncRequest* request : _requestRecords) {
        request->callback = nullptr;
    }
}

// Waits for the picture being decoded, if any; requests still queued are left undecoded. Both
// conditions are signalled, to wake an idle loader and anyone in waitForAsyncLoads.
void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
        _sleepCondition.notify_one();
        _decodedCondition.notify_all();
    }
    if (_loadingThread != nullptr && _loadingThread->joinable()) {
        _loadingThread->join();
    }
}

// Blocks until the loader has nothing in hand and nothing queued that it could still take. It
// waits for decoding alone: textures and callbacks still come from finishAsyncLoads.
void TextureCache::waitForAsyncLoads()
{
    std::unique_lock<std::mutex> lock(_requestMutex);
    _decodedCondition.wait(lock, [this] {
        // A queue that will not be drained, because of a quit or for want of a thread, does not
        // keep the caller waiting.
        return _decoding == 0 && (_requestQueue.empty() || _needQuit || _loadingThread == nullptr);
    });
}

// ---- dump ----------------------------------------------------------------------------------

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    char line[4096];
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = texture->getBitsPerPixelForFormat();
        // What the texture holds, which for a picture decoded at half is less than it measures.
        const backend::Texture2DBackend* stored = texture->getBackendTexture();
        // A texture without a backend texture counts as zero bytes.
        const uint32_t width = stored != nullptr ? stored->getWidth() : 0;
        const uint32_t height = stored != nullptr ? stored->getHeight() : 0;
        // Multiplied before dividing, so formats under 8 bits per pixel are not rounded to
        // nothing: 512 x 256 at 4 bits is 65536 bytes, shown as 64 KB.
        const uint32_t bytes = width * height * bpp / 8;
        totalBytes += bytes;
        std::snprintf(line, 4095, "\"%s\" rc=%lu id=%p %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<const void*>(texture->getBackendTexture()),
                      static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                      static_cast<long>(bpp), static_cast<unsigned long>(bytes / 1024));
        info += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                  static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    info += line;
    return info;
}

}  // namespace engine
