#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class Image;
class Scheduler;
class Texture2D;

// Turns image files into textures once and hands out the same texture afterwards, keyed by
// full path (files) or by the caller's key (decoded images). Asynchronous loads decode on one
// loader thread and become textures on the main thread, during the scheduler's update, in
// the order they were asked for. Everything but the loader thread's body is main-thread only.
class TextureCache : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    // The companion file holding the alpha channel of an ETC image: "a.pkm" + this.
    static const std::string etcAlphaFileSuffix;

    TextureCache();
    // Stops the loader thread if it still runs; requests still waiting are dropped.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // Returned textures belong to the cache; retain one to keep it past its removal. A PNG with
    // alpha is held premultiplied, grey ones (kept at two bytes a pixel) as well as colour ones.
    // A picture that cannot be found or read is said once and answered with the texture that
    // stands in for every such picture: it has no pixels and no size, so what is made from it is
    // made, keeps its place, and draws nothing. Never null.
    Texture2D* addImage(const std::string& path);
    // Pictures needed together, as addImage each, in a fraction of the time: those not in the
    // cache are decoded side by side, on threads of their own as far as the machine has cores
    // and on this one, then made into textures here.
    void addImages(const std::vector<std::string>& paths);
    Texture2D* addImageWithKey(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::string getKeyForTexture(Texture2D* texture) const;

    // The most a picture is drawn at, as a share of its own pixels, for the loads asked for
    // from now on. A picture never drawn at more than 0.4 of its size is decoded at half (and
    // so on, down to an eighth): it looks the same and takes a quarter of the memory, in the
    // process and in the driver. Its texture still measures its frames in the file's pixels.
    void setLargestDrawnScale(const std::string& path, float scale);

    // The callback gets the stand-in for a picture that cannot be found or read, as addImage.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    void addImageAsync(const std::string& path, const Callback& callback,
                       const std::string& callbackKey);
    // The requests still complete and their textures are cached; only the calls are dropped.
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    // Stops and joins the loader thread; it is not started again.
    void waitForQuit();
    // Blocks until the loader thread has decoded every request asked for so far (their
    // textures are made and their calls made at the next update), so what it reads, the file
    // system among it, can be taken down.
    void waitForAsyncLoads();

    std::string getCachedTextureInfo() const;

private:
    struct AsyncRequest;

    void loaderLoop();
    void finishAsyncLoads(float dt);
    void startFinishingAsyncLoads();
    void stopFinishingAsyncLoads();
    void completeRequest(AsyncRequest* request);
    Texture2D* textureFromRequest(AsyncRequest* request);
    bool startLoaderThread();
    // The file's full path; empty, and said once, when there is no such picture.
    std::string resolvePicture(const std::string& path);
    // Says once per picture why it is not there, and hands out the stand-in.
    Texture2D* missingPicture(const std::string& path, const char* why);
    static bool decodePicture(Image& image, const std::string& fullPath, float decodedSize);
    Texture2D* textureFromPicture(Image* image, const std::string& path, const std::string& fullPath);
    // The share of its size a picture is decoded at; 1 for its own size.
    float decodedSize(const std::string& fullPath) const;
    void applyNinePatchCapInsets(Image* image, Texture2D* texture, const std::string& path);
    void attachAlphaCompanion(Image* alphaImage, Texture2D* texture,
                              backend::PixelFormat format);

    std::thread* _loadingThread = nullptr;
    std::deque<AsyncRequest*> _requestRecords;
    std::deque<AsyncRequest*> _requestQueue;
    std::deque<AsyncRequest*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    // Signalled when the loader thread has put a decoded request down; under _requestMutex.
    std::condition_variable _decodedCondition;
    int _decoding = 0;
    std::atomic<bool> _needQuit{false};
    int _asyncRefCount = 0;
    // Set while finishAsyncLoads is scheduled; retained for that time.
    Scheduler* _scheduler = nullptr;
    std::unordered_map<std::string, Texture2D*> _textures;
    std::unordered_map<std::string, float> _largestDrawnScales;
    // Pictures asked for and not had, each reported once: a missing file asked for every
    // frame would otherwise fill the log.
    std::unordered_set<std::string> _reportedMissing;
    // Made when first needed; not in the map, so no key finds or removes it.
    Texture2D* _missingPicture = nullptr;
};

}  // namespace engine
