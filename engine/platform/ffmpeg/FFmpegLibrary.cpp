#include "engine/platform/ffmpeg/FFmpegLibrary.h"

#include "engine/platform/Log.h"

namespace engine {

namespace {

// The sonames of the versions whose headers this was built against.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

// Libraries the codecs pull in whose start-up allocates memory kept in their own variables, never
// freed: unloaded with the codecs, each film would lose it. Their pages are small.
constexpr const char* kPinned[] = {"libgomp.so.1", "libpixman-1.so.0"};

}  // namespace

FFmpegLibrary::FFmpegLibrary() : _avutil(kAvutil), _avcodec(kAvcodec), _avformat(kAvformat), _swscale(kSwscale)
{
#define TILVAN_RESOLVE_FROM(library, name) library.resolveUnlessFailed(#name, name, _failure);
#define TILVAN_RESOLVE_AVUTIL(name) TILVAN_RESOLVE_FROM(_avutil, name)
#define TILVAN_RESOLVE_AVCODEC(name) TILVAN_RESOLVE_FROM(_avcodec, name)
#define TILVAN_RESOLVE_AVFORMAT(name) TILVAN_RESOLVE_FROM(_avformat, name)
#define TILVAN_RESOLVE_SWSCALE(name) TILVAN_RESOLVE_FROM(_swscale, name)
    TILVAN_AVUTIL_FUNCTIONS(TILVAN_RESOLVE_AVUTIL)
    TILVAN_AVCODEC_FUNCTIONS(TILVAN_RESOLVE_AVCODEC)
    TILVAN_AVFORMAT_FUNCTIONS(TILVAN_RESOLVE_AVFORMAT)
    TILVAN_SWSCALE_FUNCTIONS(TILVAN_RESOLVE_SWSCALE)
#undef TILVAN_RESOLVE_SWSCALE
#undef TILVAN_RESOLVE_AVFORMAT
#undef TILVAN_RESOLVE_AVCODEC
#undef TILVAN_RESOLVE_AVUTIL
#undef TILVAN_RESOLVE_FROM
    for (const char* pinned : kPinned)
        SharedLibrary::pinIfLoaded(pinned);
}

std::shared_ptr<const FFmpegLibrary> FFmpegLibrary::acquire()
{
    return holdWhileUsed<FFmpegLibrary>([]() -> std::shared_ptr<const FFmpegLibrary> {
        std::shared_ptr<const FFmpegLibrary> opened(new FFmpegLibrary());
        if (opened->failure().empty())
            return opened;
        printLog("Video: no film decoder: %s", opened->failure().c_str());
        return nullptr;
    });
}

}  // namespace engine
