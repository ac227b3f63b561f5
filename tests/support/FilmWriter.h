// Writes a small film with ffmpeg's own encoder, so decoding tests need no stored video.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace engine::test {

using Rgb = std::array<uint8_t, 3>;

// An MPEG-4 film of `frames` pictures at `fps`, coloured by `colourOf` (frame index, x, y;
// colour is taken per 2 x 2 block). True when the whole file was written.
inline bool writeFilm(const std::string& path, int width, int height, int fps, int frames,
                      const std::function<Rgb(int, int, int)>& colourOf)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = stream && encoder && picture && packet;
    if (ok) {
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational{1, fps};
        encoder->framerate = AVRational{fps, 1};
        encoder->gop_size = fps;
        encoder->bit_rate = 400000;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
        stream->avg_frame_rate = encoder->framerate;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(format, nullptr) >= 0;
    if (ok) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = width;
        picture->height = height;
        ok = av_frame_get_buffer(picture, 0) >= 0;
    }
    auto drain = [&](AVFrame* input) {
        if (avcodec_send_frame(encoder, input) < 0)
            return false;
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    };
    for (int i = 0; ok && i < frames; ++i) {
        ok = av_frame_make_writable(picture) >= 0;
        for (int row = 0; row < height / 2; ++row)
            for (int column = 0; column < width / 2; ++column) {
                // BT.601 limited range, as the decoder's default conversion expects.
                const Rgb c = colourOf(i, column * 2, row * 2);
                const double r = c[0], g = c[1], b = c[2];
                const auto y = uint8_t(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        picture->data[0][(row * 2 + dy) * picture->linesize[0] + column * 2 + dx] = y;
                picture->data[1][row * picture->linesize[1] + column] =
                    uint8_t(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
                picture->data[2][row * picture->linesize[2] + column] =
                    uint8_t(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
            }
        picture->pts = i;
        ok = ok && drain(picture);
    }
    ok = ok && drain(nullptr) && av_write_trailer(format) >= 0;
    if (format->pb)
        avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&encoder);
    avformat_free_context(format);
    return ok;
}

}  // namespace engine::test
