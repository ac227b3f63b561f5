/*
 * Encodes 8-bit pixels to PNG in memory through libpng and can then store the result on disk. The
 * public methods choose a colour type and pixel size and pass them to encodeAs, which owns the
 * libpng structures, while encodeRows makes the calls that can fail. libpng reports errors by a
 * long jump, so the message travels in an Output that lives in encodeAs, outside the function
 * being jumped back into.
 */
#include "engine/content/PngWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "engine/platform/AtomicFileWriter.h"

namespace engine {

namespace {

struct Output {
    std::vector<std::uint8_t>* bytes;
    std::string message;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    output->bytes->insert(output->bytes->end(), data, data + length);
}

// The bytes go to a vector, so there is nothing to flush.
void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    output->message = message != nullptr ? message : "unknown libpng error";
    // libpng does not allow an error handler to return, so control jumps to the setjmp in
    // encodeRows, which then returns false.
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void setError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

// Kept out of encode so that nothing with a destructor lives across the setjmp.
bool encodeRows(png_structp png, png_infop info, const unsigned char* pixels, int width, int height,
                int colourType, size_t bytesPerPixel)
{
    // Must come before the libpng calls below: setjmp gives 0 when first reached and 1 when
    // recordError jumps back here.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * bytesPerPixel;
    for (int row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(row) * stride));
    png_write_end(png, nullptr);
    return true;
}

bool encodeAs(const unsigned char* pixels, int width, int height, int colourType, int bytesPerPixel,
              std::vector<std::uint8_t>& bytes, std::string* error)
{
    // Earlier contents are dropped even if the call then fails.
    bytes.clear();
    // The division tests that a row's byte count fits an int without overflowing itself: at 4
    // bytes per pixel the widest row is 536870911 pixels.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0x7FFFFFFF / bytesPerPixel) {
        setError(error, "no pixels to write");
        return false;
    }
    Output output{&bytes, std::string()};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, recordError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either creation call; png_destroy_write_struct accepts a pointer to a
    // null structure.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        setError(error, "out of memory");
        return false;
    }
    png_set_write_fn(png, &output, appendBytes, flushNothing);
    const bool encoded = encodeRows(png, info, pixels, width, height, colourType, size_t(bytesPerPixel));
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        // An error midway leaves part of a PNG in the vector, which must not pass for a whole one.
        bytes.clear();
        setError(error, output.message);
    }
    return encoded;
}

} // namespace

bool PngWriter::encode(const unsigned char* rgba, int width, int height, std::vector<std::uint8_t>& bytes,
                       std::string* error)
{
    return encodeAs(rgba, width, height, PNG_COLOR_TYPE_RGB_ALPHA, 4, bytes, error);
}

bool PngWriter::encodeGreyAlpha(const unsigned char* greyAlpha, int width, int height,
                                std::vector<std::uint8_t>& bytes, std::string* error)
{
    return encodeAs(greyAlpha, width, height, PNG_COLOR_TYPE_GRAY_ALPHA, 2, bytes, error);
}

bool PngWriter::write(const std::string& path, const unsigned char* rgba, int width, int height, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    // Encoding finishes in memory before the path is touched, so a failed encode leaves an
    // existing file as it was.
    if (!encode(rgba, width, height, bytes, error))
        return false;
    if (!AtomicFileWriter::write(path, bytes.data(), bytes.size())) {
        setError(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace engine
