/*
 * Checks how Image reads the compressed texture containers PVR, PKM, DDS and KTX. Builder
 * functions produce small files whose headers can claim more than the payload holds, and the
 * fixture decodes them and reports the byte length of the mipmap levels. A call to support sets
 * which compressed formats the device offers; that decides whether data is kept as it is or
 * decoded in software to plain pixels. Much of the checking is about level counts and sizes that
 * must stay within both the file and the fixed level table.
 */
#include <cstring>

#include "engine/content/Image.h"
#include "tests/engine/content/ContentTestSupport.h"

using engine::Image;
using engine::backend::DeviceInfo;
using engine::backend::PixelFormat;
using namespace engine::test;

namespace {

using Feature = DeviceInfo::FeatureType;

// Builds a version 3 PVR file: a 52-byte header, the metadata, then the payload. Fields that are
// not set stay zero.
Bytes pvr3(uint64_t format, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
           uint32_t metadata, std::size_t payload)
{
    Bytes bytes(52, 0);
    putLE32(bytes, 0, 0x03525650);
    putLE32(bytes, 4, flags);
    putLE64(bytes, 8, format);
    // Height comes before width in this header, as it does in the DDS one; KTX stores width first.
    putLE32(bytes, 24, height);
    putLE32(bytes, 28, width);
    putLE32(bytes, 44, levels);
    putLE32(bytes, 48, metadata);
    // Metadata of 1000 bytes or more is declared in the header but not added to the file, which is
    // how a row gets metadata that runs past the end.
    bytes.resize(52 + payload + (metadata < 1000 ? metadata : 0), 0x55);
    return bytes;
}

// Builds a DDS file with a 128-byte header. The code must have at least four characters, as
// exactly four are copied to offset 84.
Bytes dds(const char* code, uint32_t width, uint32_t height, uint32_t levels, std::size_t payload)
{
    Bytes bytes(128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putLE32(bytes, 12, height);
    putLE32(bytes, 16, width);
    putLE32(bytes, 28, levels);
    std::memcpy(bytes.data() + 84, code, 4);
    bytes.resize(128 + payload, 0x11);
    return bytes;
}

// Builds a KTX file: a 64-byte header, the key-value block, a 4-byte size field for the first
// level, then the payload. Size fields of further levels are part of the payload and must be
// counted in it by the caller.
Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t levels,
          uint32_t keyValueLength, std::size_t payload)
{
    Bytes bytes(64, 0);
    const unsigned char id[] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB};
    std::memcpy(bytes.data(), id, sizeof(id));
    putLE32(bytes, 28, internalFormat);
    putLE32(bytes, 36, width);
    putLE32(bytes, 40, height);
    putLE32(bytes, 56, levels);
    putLE32(bytes, 60, keyValueLength);
    // The size field stays zero. Tests still expect real level lengths, so those have to come from
    // the format and dimensions.
    bytes.resize(64 + keyValueLength + 4 + payload, 0);
    for (std::size_t i = 64 + keyValueLength + 4; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i);
    }
    return bytes;
}

class CompressedImageTest : public ContentTest {
protected:
    // Decodes into a fresh Image and drops the previous one, so a test can call it repeatedly.
    // Pointers taken from the earlier image must not be used afterwards. The new image is kept
    // even if decoding fails, and TearDown releases it.
    bool decode(const Bytes& bytes)
    {
        if (image != nullptr) {
            image->release();
        }
        image = new Image();
        return image->initWithImageData(bytes.data(), int64_t(bytes.size()));
    }
    std::vector<int> levelLengths() const
    {
        std::vector<int> lengths;
        for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
            lengths.push_back(image->getMipmaps()[i].len);
        }
        return lengths;
    }
    void TearDown() override
    {
        if (image != nullptr) {
            image->release();
        }
        ContentTest::TearDown();
    }

    // Owned reference; null until the first decode, so levelLengths may only be called after one.
    Image* image = nullptr;
};

}  // namespace

TEST_F(CompressedImageTest, PvrV2LevelsFollowTheSizeRuleAndStopAtTheData)
{
    // RGBA8888 4 x 4: 64, 16, then the 1 x 1 level cut to the 4 bytes left.
    ASSERT_TRUE(decode(pvr2(0x12, 4, 4, 84, 84)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(), (std::vector<int>{64, 16, 4}));
    // Levels lie back to back, with no gap between them.
    EXPECT_EQ(image->getMipmaps()[1].address, image->getMipmaps()[0].address + 64);
}

TEST_F(CompressedImageTest, PvrV2DeclaredLengthBeyondTheFileReadsOnlyWhatIsThere)
{
    // The header claims 84 bytes, the file holds 70: the third level is not present.
    ASSERT_TRUE(decode(pvr2(0x12, 4, 4, 84, 70)));
    // After the first level's 64 bytes only 6 are left, too few for the 16 of the second, so the
    // list ends there.
    EXPECT_EQ(levelLengths(), (std::vector<int>{64}));
    // A first level that is not all there leaves nothing to show.
    EXPECT_FALSE(decode(pvr2(0x12, 4, 4, 84, 40)));
    // A declared length of 0 counts as no data, even though the file holds a full first level.
    EXPECT_FALSE(decode(pvr2(0x12, 4, 4, 0, 64)));
}

TEST_F(CompressedImageTest, PvrV2LevelCountStopsAtTheTable)
{
    // 1 x 1 levels of 16 bytes each (blocks clamped to 2 x 2): 40 of them would fit.
    ASSERT_TRUE(decode(pvr2(0x12, 1, 1, 640, 640)));
    // 640 / 16 = 40 levels would fit the data, so it is the table size that ends the list.
    EXPECT_EQ(image->getNumberOfMipmaps(), Image::kMaxMipmaps);
}

TEST_F(CompressedImageTest, PvrtcIsKeptOrDecodedByDeviceSupport)
{
    // PVRTC 4 bpp 8 x 8: every level takes 32 bytes.
    support({Feature::PVRTC});
    ASSERT_TRUE(decode(pvr2(0x19, 8, 8, 96, 96)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::PVRTC4A);
    // 8 x 8 at 4 bits per pixel is 32 bytes. The smaller levels do not shrink further, because at
    // least 2 x 2 blocks of 8 bytes are stored.
    EXPECT_EQ(levelLengths(), (std::vector<int>{32, 32, 32}));

    support({});
    // 16 x 8 pixels in 32 bytes is 2 bits per pixel. Without device support they become 4 bytes
    // per pixel, 512 in total.
    ASSERT_TRUE(decode(pvr2(0x18, 16, 8, 32, 32)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(), (std::vector<int>{16 * 8 * 4}));
    EXPECT_EQ(image->getData(), image->getMipmaps()[0].address);
}

TEST_F(CompressedImageTest, PvrV2PremultipliedFollowsTheProcessFlagV3ItsOwn)
{
    // This flag is shared by the whole process, so it must be set back to false before the test
    // ends. A version 2 file takes its premultiplied state from it.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ASSERT_TRUE(decode(pvr2(0x12, 1, 1, 4, 4)));
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    Image::setPVRImagesHavePremultipliedAlpha(false);
    ASSERT_TRUE(decode(pvr2(0x12, 1, 1, 4, 4)));
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    // Version 3 carries the state in its own header flags: 2 marks the image premultiplied
    // although the process flag is now false.
    ASSERT_TRUE(decode(pvr3(0x0808080861626772ULL, 1, 1, 1, 2, 0, 16)));
    EXPECT_TRUE(image->hasPremultipliedAlpha());
}

TEST_F(CompressedImageTest, PvrV3FormatsAndLengths)
{
    support({Feature::S3TC});
    struct Case {
        const char* name;
        Bytes file;
        bool accepted;
    };
    // The DXT1 row is refused even though the device offers S3TC. The accepted row has 8 bytes of
    // metadata to step over before its 2 * 2 * 4 = 16 bytes of pixels.
    const Case cases[] = {
        {"rgba8888", pvr3(0x0808080861626772ULL, 2, 2, 1, 0, 8, 16), true},
        {"dxt1 never", pvr3(7, 4, 4, 1, 0, 0, 8), false},
        {"rgba 4440 not in the table", pvr3(0x0004040461626772ULL, 2, 2, 1, 0, 0, 8), false},
        {"metadata past the end", pvr3(0x0808080861626772ULL, 2, 2, 1, 0, 5000, 16), false},
        {"unknown pvr2 code", pvr2(0x14, 2, 2, 8, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.file), c.accepted);
    }
}

TEST_F(CompressedImageTest, PvrV3LevelCountIsClampedToTableAndData)
{
    // Asks for 200 levels of a 2 x 2 RGBA8888 image holding two levels' worth of bytes.
    ASSERT_TRUE(decode(pvr3(0x0808080861626772ULL, 2, 2, 200, 0, 0, 32)));
    // The second level is 1 x 1 but takes 16 bytes through the 2 x 2 minimum, so 32 bytes hold two
    // levels and the remaining 198 are dropped.
    EXPECT_EQ(levelLengths(), (std::vector<int>{16, 16}));
    ASSERT_TRUE(decode(pvr3(0x0808080861626772ULL, 1, 1, 200, 0, 0, 16 * 40)));
    EXPECT_EQ(image->getNumberOfMipmaps(), Image::kMaxMipmaps);
}

TEST_F(CompressedImageTest, PkmPaddingAndSoftwareDecode)
{
    // Builds a PKM file: big-endian sizes, first padded and then real, in a 16-byte header.
    auto pkm = [](uint16_t paddedW, uint16_t paddedH, uint16_t w, uint16_t h, std::size_t payload) {
        Bytes bytes = {'P', 'K', 'M', ' ', '1', '0', 0, 0,
                       uint8_t(paddedW >> 8), uint8_t(paddedW), uint8_t(paddedH >> 8), uint8_t(paddedH),
                       uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h)};
        bytes.resize(16 + payload, 0);
        return bytes;
    };
    // 30 is padded to 32, which makes 8 x 8 blocks of 8 bytes each, 512 in total.
    const std::size_t blocks30 = 8 * 8 * 8;
    EXPECT_EQ(Image::detectFormat(pkm(32, 32, 30, 30, 0).data(), 16), Image::Format::ETC);
    // The padded size must be the real one rounded up to a multiple of 4. Here 34 and 30 stand
    // where 32 is needed, so the format is not recognised.
    EXPECT_EQ(Image::detectFormat(pkm(34, 30, 30, 30, 0).data(), 16), Image::Format::UNKNOWN);

    support({Feature::ETC1});
    ASSERT_TRUE(decode(pkm(32, 32, 30, 30, blocks30)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::ETC);
    EXPECT_EQ(image->getDataLen(), int64_t(blocks30));

    support({});
    ASSERT_TRUE(decode(pkm(32, 32, 30, 30, blocks30)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGB888);
    // Decoding crops to the real 30 x 30 and packs the rows without padding: 2700 bytes, not the
    // 3072 of the padded size.
    EXPECT_EQ(image->getDataLen(), 30 * 30 * 3);
    // Blocks missing from the file are refused before anything is allocated for them.
    EXPECT_FALSE(decode(pkm(32, 32, 30, 30, blocks30 - 8)));
}

TEST_F(CompressedImageTest, DdsLevelsAndSoftwareDecode)
{
    support({Feature::S3TC});
    // A level count of 0 means one level. A 4 x 4 DXT1 image is a single 8-byte block.
    ASSERT_TRUE(decode(dds("DXT1", 4, 4, 0, 8)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::S3TC_DXT1);
    EXPECT_EQ(levelLengths(), (std::vector<int>{8}));
    ASSERT_TRUE(decode(dds("DXT5", 1, 1, 1, 16)));
    // Even a single pixel takes a whole 16-byte block.
    EXPECT_EQ(levelLengths(), (std::vector<int>{16}));
    // Asks for 5 levels of 8 x 8 (8x8, 4x4, 2x2, 1x1 exist) but holds only two.
    ASSERT_TRUE(decode(dds("DXT1", 8, 8, 5, 32 + 8)));
    EXPECT_EQ(levelLengths(), (std::vector<int>{32, 8}));

    support({});
    ASSERT_TRUE(decode(dds("DXT3", 8, 8, 30, 64 + 16 + 16 + 16)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    // Decoded levels use 4 bytes per pixel of their true size, so 2 x 2 gives 16 and 1 x 1 gives
    // 4, although both were stored as whole blocks. The 30 requested levels end at 1 x 1.
    EXPECT_EQ(levelLengths(), (std::vector<int>{256, 64, 16, 4}));
    EXPECT_EQ(image->getDataLen(), 256 + 64 + 16 + 4);

    EXPECT_FALSE(decode(dds("DXT2", 4, 4, 1, 16)));
    EXPECT_FALSE(decode(Bytes{'D', 'D', 'S', ' ', 0, 0}));
}

TEST_F(CompressedImageTest, KtxLevelsSkipTheirSizeFields)
{
    support({Feature::ATITC});
    // Two ATC RGB levels: 8 x 8 (32 bytes), then 4 bytes of size, then 4 x 4 (8 bytes).
    ASSERT_TRUE(decode(ktx(0x8C92, 8, 8, 2, 0, 32 + 4 + 8)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::ATC_RGB);
    EXPECT_EQ(levelLengths(), (std::vector<int>{32, 8}));
    // The second level starts after the first one's 32 bytes and its own 4-byte size field, hence
    // 36.
    EXPECT_EQ(image->getMipmaps()[1].address, image->getMipmaps()[0].address + 36);

    support({});
    // Covers two rules at once: a level count of 0 means one level, and the 12 key-value bytes are
    // skipped before the level data.
    ASSERT_TRUE(decode(ktx(0x87EE, 4, 4, 0, 12, 16)));
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(levelLengths(), (std::vector<int>{64}));

    EXPECT_FALSE(decode(ktx(0x1234, 4, 4, 1, 0, 16)));
    Bytes runaway = ktx(0x8C92, 4, 4, 1, 0, 8);
    // As a signed 32-bit number this length is -256 and would place the data before the start of
    // the file, so the range check has to treat it as unsigned.
    putLE32(runaway, 60, 0xFFFFFF00u);
    EXPECT_FALSE(decode(runaway));
}
