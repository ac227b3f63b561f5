#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/VideoDecoder.h"

struct AVCodec;
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace engine {

class FFmpegLibrary;

// One film's video stream read in order, picture by picture, as RGBA; the decoding libraries
// are open while a film is. Opening only reads the container's head, so that whoever opens it
// can refuse a film that is not there cheaply; the costly part (the stream's analysis, the
// codec) comes with the first picture or seek, on whichever thread asks for it. Not
// thread-safe: one thread at a time.
class FFmpegFilm {
public:
    enum class Result { FRAME, END, ERROR };

    FFmpegFilm() = default;
    ~FFmpegFilm();
    FFmpegFilm(const FFmpegFilm&) = delete;
    FFmpegFilm& operator=(const FFmpegFilm&) = delete;

    // Files go through the file protocol only, URLs through http or https only. True when the
    // container opens and holds a picture stream this build can decode.
    bool open(VideoDecoder::Source source, const std::string& location);
    // The next picture; pictures before the last seek's target are skipped, and so, decoded but
    // never converted, are those whose time is over by `lateBefore` (the next one is due by then),
    // for up to a quarter of a second of the film in a row. ERROR also when the codec cannot be
    // set up.
    Result next(VideoDecoder::Frame& frame, double lateBefore = -1.0);
    // The next picture becomes the first at or after `seconds`.
    bool seek(int seconds);
    // Frees the film's state, the decoded pictures with it, but keeps the libraries, which go
    // with the film: the decoding thread ends a film with this, since the libraries unloaded from
    // that thread left some of the codecs' allocations behind at every film.
    void closeKeepingLibraries();
    // How long one picture stays up; known once decoding has started.
    double frameDuration() const { return _frameDuration; }
    // How long the film runs, as its container says once open; 0 when it does not say.
    double length() const;
    // Pictures from the next one on come cut to the part of them that fills a view of width x
    // height pixels keeping their proportions (the overflow cut off evenly), and scaled down to
    // the view where that part is larger; a smaller part is left at its size. Zero on either
    // side: every picture whole, at the film's own size.
    void setViewSize(int width, int height);

private:
    bool openContainer(VideoDecoder::Source source, const std::string& location);
    // The best picture stream with a decoder for it, or -1.
    int pictureStream(const AVCodec** codec) const;
    // Analyses the stream and opens its codec, once; false (and the film closed) when it cannot.
    bool startDecoding();
    // The next picture into _picture, not yet converted.
    Result receive();
    bool feed();
    // The film time of the picture in _picture.
    double pictureSeconds();
    bool convert(VideoDecoder::Frame& frame);
    // Cuts _picture to the part that fills the view.
    void cropToView();
    // The size a width x height picture is handed over at.
    void outputSize(int width, int height, int* outWidth, int* outHeight) const;
    double secondsOf(int64_t timestamp) const;
    // Frees the film's state and lets the libraries go.
    void close();

    std::shared_ptr<const FFmpegLibrary> _av;
    std::string _location;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    AVFrame* _picture = nullptr;
    AVPacket* _packet = nullptr;
    SwsContext* _scaler = nullptr;
    int _stream = -1;
    double _timeBase = 0.0;
    int64_t _startTime = 0;
    double _frameDuration = 1.0 / 25.0;
    double _skipBefore = 0.0;
    double _lastSeconds = -1.0;
    // The time of the last picture handed over.
    double _lastHandedOver = 0.0;
    int _viewWidth = 0;
    int _viewHeight = 0;
    bool _draining = false;
    bool _analysed = false;
};

}  // namespace engine
