// A recording GPU device, a configurable device description and image files made with the
// codec libraries, shared by the content tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine {
class Texture2D;
}

namespace engine::test {

using Bytes = std::vector<unsigned char>;

// Every upload a texture makes, in order.
struct Upload {
    std::vector<uint8_t> bytes;
    std::size_t width;
    std::size_t height;
    std::size_t level;
    bool compressed;
};

class RecordingTexture : public backend::test::FakeTexture {
public:
    explicit RecordingTexture(const backend::TextureDescriptor& d) : FakeTexture(d) {}
    void updateTextureDescriptor(const backend::TextureDescriptor& d) override
    {
        TextureBackend::updateTextureDescriptor(d);
        descriptors.push_back(d);
    }
    void updateData(uint8_t* data, std::size_t w, std::size_t h, std::size_t level) override;
    void updateCompressedData(uint8_t* data, std::size_t w, std::size_t h, std::size_t length,
                              std::size_t level) override
    {
        uploads.push_back({std::vector<uint8_t>(data, data + length), w, h, level, true});
    }
    void updateSamplerDescriptor(const backend::SamplerDescriptor& s) override
    {
        samplers.push_back(s);
    }

    std::vector<backend::TextureDescriptor> descriptors;
    std::vector<Upload> uploads;
    std::vector<backend::SamplerDescriptor> samplers;
};

class RecordingDevice : public backend::test::FakeDevice {
public:
    backend::TextureBackend* newTexture(const backend::TextureDescriptor& d) override
    {
        return new RecordingTexture(d);
    }
};

class TestDeviceInfo : public backend::DeviceInfo {
public:
    bool init() override { return true; }
    const char* getVendor() const override { return "test"; }
    const char* getRenderer() const override { return "test"; }
    const char* getVersion() const override { return "test"; }
    const char* getExtension() const override { return ""; }
    bool checkForFeatureSupported(FeatureType feature) const override
    {
        return (supported & (1u << static_cast<int>(feature))) != 0;
    }
    void setMaxTextureSize(int size) { _maxTextureSize = size; }

    unsigned supported = 0;
};

// Installs the recording device, described with no compressed formats and a 4096 pixel
// limit; `support` changes them.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void support(std::initializer_list<backend::DeviceInfo::FeatureType> features,
                 int maxTextureSize = 4096);
    // The device SetUp installs; a fixture that needs another kind overrides it.
    virtual RecordingDevice* makeDevice() const { return new RecordingDevice(); }
    static RecordingTexture* recorded(Texture2D* texture);

    TestDeviceInfo* deviceInfo = nullptr;  // the device's own
};

// Pixels top row first; channels as the colour type says.
Bytes encodePng(int width, int height, int colorType, int bitDepth, const Bytes& pixels,
                const Bytes& palette = {}, const Bytes& transparency = {});
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels);
Bytes encodeWebp(int width, int height, bool alpha, const Bytes& pixels);
Bytes gzipWrap(const Bytes& bytes);
// A PVR version 2 file: `payload` bytes counting up from 0 after the header.
Bytes pvr2(uint32_t code, uint32_t width, uint32_t height, uint32_t declaredLength,
           std::size_t payload);
// A DDS file: `payload` bytes of 0x11 after the header.
Bytes dds(const char* code, uint32_t width, uint32_t height, uint32_t levels, std::size_t payload);
// A KTX file: `payload` bytes after the header, the key/value data and the first size field,
// each byte the low byte of its offset in the file.
Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t levels,
          uint32_t keyValueLength, std::size_t payload);
void putLE32(Bytes& bytes, std::size_t offset, uint32_t value);
void putLE64(Bytes& bytes, std::size_t offset, uint64_t value);

}  // namespace engine::test
