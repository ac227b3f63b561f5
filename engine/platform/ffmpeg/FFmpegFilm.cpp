#include "engine/platform/ffmpeg/FFmpegFilm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/ffmpeg/FFmpegLibrary.h"

namespace engine {

namespace {

// A network film that stops answering must not hold the main thread for long.
constexpr const char* kNetworkTimeoutMicroseconds = "10000000";

// The scaler's fast path from planar YUV to RGBA works in whole blocks of pixels: at widths that
// are not a multiple of its block it leaves the right edge unwritten or writes past the last row.
// Accurate rounding takes the general path, which has neither fault; the slack after the picture
// keeps any vector code on that path that still writes a whole block inside our buffer.
constexpr int kScalerFlags = SWS_BILINEAR | SWS_ACCURATE_RND;
constexpr std::size_t kScalerSlack = 256;

// Late pictures are passed over for no more than this much film time in a row: a worker that
// cannot catch up at all still shows the film moving, a few pictures a second.
constexpr double kLongestSkip = 0.25;

double rateToDuration(AVRational rate)
{
    return rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.0;
}

}  // namespace

FFmpegFilm::~FFmpegFilm()
{
    close();
}

void FFmpegFilm::close()
{
    closeKeepingLibraries();
    _av.reset();
}

void FFmpegFilm::closeKeepingLibraries()
{
    if (!_av)
        return;
    _av->sws_freeContext(_scaler);
    _scaler = nullptr;
    _av->av_packet_free(&_packet);
    _av->av_frame_free(&_picture);
    _av->avcodec_free_context(&_codec);
    _av->avformat_close_input(&_format);
    _stream = -1;
}

bool FFmpegFilm::open(VideoDecoder::Source source, const std::string& location)
{
    close();
    if (location.empty())
        return false;
    // A film that is not there costs no loading of the libraries; nor can a pipe or a device
    // given as a film hold up the caller.
    std::error_code error;
    if (source == VideoDecoder::Source::FILE && !std::filesystem::is_regular_file(location, error)) {
        printLog("Video: cannot open %s", location.c_str());
        return false;
    }
    _av = FFmpegLibrary::acquire();
    if (!_av || !openContainer(source, location))
        return false;
    _location = location;
    _analysed = false;
    const AVCodec* codec = nullptr;
    if (pictureStream(&codec) < 0) {
        // Containers without a head name their streams only once their packets are analysed.
        _analysed = _av->avformat_find_stream_info(_format, nullptr) >= 0;
        if (!_analysed || pictureStream(&codec) < 0) {
            printLog("Video: no picture stream in %s", location.c_str());
            close();
            return false;
        }
    }
    return true;
}

bool FFmpegFilm::openContainer(VideoDecoder::Source source, const std::string& location)
{
    AVDictionary* options = nullptr;
    std::string url = location;
    if (source == VideoDecoder::Source::FILE) {
        // The prefix keeps a colon in a file name from choosing a protocol.
        url = "file:" + location;
        _av->av_dict_set(&options, "protocol_whitelist", "file", 0);
    } else {
        _av->av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls,crypto", 0);
        _av->av_dict_set(&options, "rw_timeout", kNetworkTimeoutMicroseconds, 0);
    }
    _av->av_log_set_level(AV_LOG_ERROR);
    const int opened = _av->avformat_open_input(&_format, url.c_str(), nullptr, &options);
    _av->av_dict_free(&options);
    if (opened >= 0)
        return true;
    printLog("Video: cannot open %s", location.c_str());
    close();
    return false;
}

int FFmpegFilm::pictureStream(const AVCodec** codec) const
{
    const int stream = _av->av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, codec, 0);
    return stream >= 0 && *codec != nullptr ? stream : -1;
}

bool FFmpegFilm::startDecoding()
{
    if (_codec != nullptr)
        return true;
    if (_format == nullptr)
        return false;
    if (!_analysed && _av->avformat_find_stream_info(_format, nullptr) < 0) {
        printLog("Video: no stream information in %s", _location.c_str());
        closeKeepingLibraries();
        return false;
    }
    _analysed = true;
    const AVCodec* codec = nullptr;
    _stream = pictureStream(&codec);
    if (_stream < 0) {
        printLog("Video: no picture stream in %s", _location.c_str());
        closeKeepingLibraries();
        return false;
    }
    const AVStream* stream = _format->streams[_stream];
    _codec = _av->avcodec_alloc_context3(codec);
    _picture = _av->av_frame_alloc();
    _packet = _av->av_packet_alloc();
    if (_codec == nullptr || _picture == nullptr || _packet == nullptr ||
        _av->avcodec_parameters_to_context(_codec, stream->codecpar) < 0 ||
        _av->avcodec_open2(_codec, codec, nullptr) < 0) {
        printLog("Video: cannot decode %s", _location.c_str());
        closeKeepingLibraries();
        return false;
    }
    _timeBase = av_q2d(stream->time_base);
    _startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    _frameDuration = rateToDuration(stream->avg_frame_rate);
    if (_frameDuration <= 0.0)
        _frameDuration = rateToDuration(stream->r_frame_rate);
    if (_frameDuration <= 0.0)
        _frameDuration = 1.0 / 25.0;
    _skipBefore = 0.0;
    _lastSeconds = -1.0;
    _lastHandedOver = -kLongestSkip;
    _draining = false;
    return true;
}

FFmpegFilm::Result FFmpegFilm::next(VideoDecoder::Frame& frame, double lateBefore)
{
    if (!startDecoding())
        return Result::ERROR;
    while (true) {
        const Result result = receive();
        if (result != Result::FRAME)
            return result;
        const double seconds = pictureSeconds();
        // Half a picture of slack, so the picture shown at the target is not skipped.
        const bool sought = seconds + _frameDuration * 0.5 >= _skipBefore;
        // A late picture is still decoded, as the next ones are made from it; converting it,
        // the larger part of a picture's cost, would only put the film further behind.
        const bool late = seconds + _frameDuration < lateBefore && seconds < _lastHandedOver + kLongestSkip;
        if (sought && !late) {
            const bool converted = convert(frame);
            frame.seconds = seconds;
            _lastHandedOver = seconds;
            _av->av_frame_unref(_picture);
            return converted ? Result::FRAME : Result::ERROR;
        }
        _av->av_frame_unref(_picture);
    }
}

FFmpegFilm::Result FFmpegFilm::receive()
{
    while (true) {
        const int received = _av->avcodec_receive_frame(_codec, _picture);
        if (received == 0)
            return Result::FRAME;
        if (received == AVERROR_EOF)
            return Result::END;
        if (received != AVERROR(EAGAIN))
            return Result::ERROR;
        if (!feed())
            return Result::END;
    }
}

// Hands the decoder the next packet of the picture stream, or the end of input once the file
// is read. A damaged packet is passed over; the decoder picks up at the next one.
bool FFmpegFilm::feed()
{
    if (_draining)
        return false;
    while (true) {
        const int read = _av->av_read_frame(_format, _packet);
        if (read < 0) {
            _draining = true;
            _av->avcodec_send_packet(_codec, nullptr);
            return true;
        }
        const bool ours = _packet->stream_index == _stream;
        const int sent = ours ? _av->avcodec_send_packet(_codec, _packet) : -1;
        _av->av_packet_unref(_packet);
        if (ours && (sent == 0 || sent == AVERROR(EAGAIN)))
            return true;
    }
}

void FFmpegFilm::setViewSize(int width, int height)
{
    _viewWidth = std::max(width, 0);
    _viewHeight = std::max(height, 0);
}

double FFmpegFilm::length() const
{
    if (_format == nullptr)
        return 0.0;
    const AVCodec* codec = nullptr;
    const int best = pictureStream(&codec);
    const AVStream* stream = best >= 0 ? _format->streams[best] : nullptr;
    if (stream != nullptr && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (_format->duration != AV_NOPTS_VALUE && _format->duration > 0)
        return static_cast<double>(_format->duration) / AV_TIME_BASE;
    return 0.0;
}

void FFmpegFilm::cropToView()
{
    const int width = _picture->width;
    const int height = _picture->height;
    if (_viewWidth <= 0 || _viewHeight <= 0)
        return;
    const double scale = std::max(static_cast<double>(_viewWidth) / width, static_cast<double>(_viewHeight) / height);
    const int keptWidth = std::clamp(static_cast<int>(std::lround(_viewWidth / scale)), 1, width);
    const int keptHeight = std::clamp(static_cast<int>(std::lround(_viewHeight / scale)), 1, height);
    // Even offsets keep the colour planes, at half the size, on the same pixels as the lightness.
    _picture->crop_left = static_cast<size_t>(((width - keptWidth) / 2) & ~1);
    _picture->crop_right = static_cast<size_t>(width - keptWidth) - _picture->crop_left;
    _picture->crop_top = static_cast<size_t>(((height - keptHeight) / 2) & ~1);
    _picture->crop_bottom = static_cast<size_t>(height - keptHeight) - _picture->crop_top;
    // Exactly where asked: kept aligned, the cut would start further left than asked and the
    // part kept would no longer be centred. Only a cut at the sides leaves the rows unaligned,
    // which the scaler reads a little slower.
    if (_av->av_frame_apply_cropping(_picture, AV_FRAME_CROP_UNALIGNED) < 0) {
        _picture->crop_left = _picture->crop_right = _picture->crop_top = _picture->crop_bottom = 0;
    }
}

void FFmpegFilm::outputSize(int width, int height, int* outWidth, int* outHeight) const
{
    *outWidth = width;
    *outHeight = height;
    if (_viewWidth <= 0 || _viewHeight <= 0)
        return;
    const double scale = std::max(static_cast<double>(_viewWidth) / width, static_cast<double>(_viewHeight) / height);
    if (scale >= 1.0)
        return;
    // Rounding may not leave the covering side a pixel short of the view.
    *outWidth = std::clamp(static_cast<int>(std::lround(width * scale)), std::min(_viewWidth, width), width);
    *outHeight = std::clamp(static_cast<int>(std::lround(height * scale)), std::min(_viewHeight, height), height);
}

double FFmpegFilm::pictureSeconds()
{
    const int64_t timestamp = _picture->best_effort_timestamp;
    const double seconds = timestamp != AV_NOPTS_VALUE ? secondsOf(timestamp)
                           : _lastSeconds < 0.0        ? _skipBefore
                                                       : _lastSeconds + _frameDuration;
    _lastSeconds = seconds;
    return seconds;
}

bool FFmpegFilm::convert(VideoDecoder::Frame& frame)
{
    if (_picture->width <= 0 || _picture->height <= 0)
        return false;
    cropToView();
    const int width = _picture->width;
    const int height = _picture->height;
    int outWidth = width;
    int outHeight = height;
    outputSize(width, height, &outWidth, &outHeight);
    _scaler = _av->sws_getCachedContext(_scaler, width, height, static_cast<AVPixelFormat>(_picture->format),
                                        outWidth, outHeight, AV_PIX_FMT_RGBA, kScalerFlags, nullptr, nullptr,
                                        nullptr);
    if (_scaler == nullptr)
        return false;
    frame.width = outWidth;
    frame.height = outHeight;
    const std::size_t size = static_cast<std::size_t>(outWidth) * outHeight * 4;
    frame.pixels.resize(size + kScalerSlack);
    uint8_t* planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {outWidth * 4, 0, 0, 0};
    _av->sws_scale(_scaler, _picture->data, _picture->linesize, 0, height, planes, strides);
    frame.pixels.resize(size);
    return true;
}

double FFmpegFilm::secondsOf(int64_t timestamp) const
{
    return static_cast<double>(timestamp - _startTime) * _timeBase;
}

bool FFmpegFilm::seek(int seconds)
{
    if (!startDecoding())
        return false;
    if (seconds < 0)
        seconds = 0;
    const auto target = _startTime + static_cast<int64_t>(seconds / _timeBase);
    const int sought = _av->av_seek_frame(_format, _stream, target, AVSEEK_FLAG_BACKWARD);
    _av->avcodec_flush_buffers(_codec);
    _draining = false;
    _skipBefore = seconds;
    _lastSeconds = -1.0;
    _lastHandedOver = seconds - kLongestSkip;
    return sought >= 0;
}

}  // namespace engine
