#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/content/MipmapInfo.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

struct ImageTGA;

// The pixels of one image file, decoded or kept compressed for the GPU, with its mipmap
// levels. Decoding works on any thread; one image belongs to one thread at a time.
class Image : public Ref {
public:
    enum class Format { JPG = 0, PNG, WEBP, PVR, ETC, S3TC, ATITC, TGA, RAW_DATA, UNKNOWN };

    static constexpr int kMaxMipmaps = 16;
    // Decoded images larger than this are refused rather than allocated: a few header bytes
    // must not be able to claim gigabytes.
    static constexpr int64_t kMaxDecodedBytes = int64_t{256} << 20;
    static constexpr uint32_t kMaxSide = 32768;

    Image();
    ~Image() override;

    // Resolves the name through the file utilities, then reads and decodes the file.
    bool initWithImageFile(const std::string& path);
    // Reads an already resolved path; safe off the main thread.
    bool initWithFullPath(const std::string& fullPath);
    // The bytes stay the caller's.
    bool initWithImageData(const unsigned char* data, int64_t length);
    // width x height RGBA8888 pixels; `length` must cover them.
    bool initWithRawData(const unsigned char* data, int64_t length, int width, int height,
                         int bitsPerComponent, bool premultiplied);

    bool initWithPngData(const unsigned char* data, int64_t length);
    bool initWithJpgData(const unsigned char* data, int64_t length);
    bool initWithWebpData(const unsigned char* data, int64_t length);
    // Takes over the record's pixels on success; the record itself stays the caller's.
    bool initWithTGAData(ImageTGA* tga);
    bool initWithPVRv2Data(const unsigned char* data, int64_t length);
    bool initWithPVRv3Data(const unsigned char* data, int64_t length);
    bool initWithETCData(const unsigned char* data, int64_t length);
    bool initWithS3TCData(const unsigned char* data, int64_t length);
    bool initWithATITCData(const unsigned char* data, int64_t length);

    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    backend::PixelFormat getPixelFormat() const { return _pixelFormat; }
    Format getFileType() const { return _fileType; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // Bytes a pixel in the two formats whose pixels end in an alpha byte (RGBA8888, AI88); 0
    // for any other.
    int alphaPixelBytes() const;
    const std::string& getFilePath() const { return _filePath; }

    // False also for formats the texture's format table does not know.
    bool isCompressed() const;

    static Format detectFormat(const unsigned char* data, int64_t length);

    // In place over RGBA8888 or AI88 data; sets the premultiplied flag.
    void premultiplyAlpha();

    // Makes the picture `factor` (below 1) of its size both ways, sides rounded up, each pixel
    // the mean of the area it covers: for a picture never drawn larger than that, which then
    // draws the same. The sizes a sheet's frames give stay those of the file (getSourceWidth).
    // False, and nothing changed, for a compressed or mipmapped picture or a format of
    // partial bytes.
    bool shrink(float factor);
    // The picture's size as its file has it, whatever it was shrunk to.
    int getSourceWidth() const { return _sourceWidth > 0 ? _sourceWidth : _width; }
    int getSourceHeight() const { return _sourceHeight > 0 ? _sourceHeight : _height; }

    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);

private:
    bool decodeUnwrapped(const unsigned char* data, int64_t length);
    // Frees the pixels and levels and forgets what a failed reading left behind.
    void clearPixels();
    // Frees the pixels the way they were allocated.
    void releaseData();
    // `blockLength` is what PixelPages gave with the pixels; 0 for pixels from the heap.
    void adoptData(unsigned char* pixels, int64_t length, std::size_t blockLength);
    bool allocateData(int64_t length);
    bool copyPayload(const unsigned char* from, int64_t length);
    bool addDecodedLevel(unsigned char* pixels, int length);
    void finishUnpacked();
    bool readPvrLevels(backend::PixelFormat fileFormat, int64_t payloadLength, int levelLimit);
    bool readBlockLevels(const unsigned char* encoded, int64_t encodedLength, int levelCount,
                         int blockBytes, int levelGap, backend::PixelFormat hardwareFormat,
                         bool software, int decoderFlag, bool atc);

    unsigned char* _data = nullptr;
    int64_t _dataLen = 0;
    std::size_t _dataBlockLength = 0;
    int _width = 0;
    int _height = 0;
    // Zero while the pixels are the file's own size.
    int _sourceWidth = 0;
    int _sourceHeight = 0;
    bool _unpacked = false;
    Format _fileType = Format::UNKNOWN;
    backend::PixelFormat _pixelFormat = backend::PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

}  // namespace engine
