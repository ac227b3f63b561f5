#pragma once

#include <vector>

namespace engine {

// Makes a picture smaller by averaging areas: every pixel of the result is the mean of the part
// of the picture it covers, in whole and partial pixels. Channels are bytes, read as they stand
// (premultiplied colours average correctly).
class PictureShrinker {
public:
    // `from` is fromWidth x fromHeight pixels of `channels` bytes; `to` receives toWidth x
    // toHeight of them. Neither size of the result may exceed the picture's.
    static void shrink(const unsigned char* from, int fromWidth, int fromHeight, int channels,
                       unsigned char* to, int toWidth, int toHeight);

private:
    // The source pixels one result pixel covers along an axis, with the share each gives.
    struct Span {
        int first = 0;
        std::vector<float> weights;
    };
    static std::vector<Span> spans(int from, int to);
};

} // namespace engine
