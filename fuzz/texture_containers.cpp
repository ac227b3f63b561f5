// PVR (versions 2 and 3), PKM, DDS and KTX containers, each reader fed the whole input on a
// device whose compressed-format support is chosen by the input's last byte, so both the
// kept-for-the-GPU and the decoded-in-software paths are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Configuration.h"
#include "engine/content/Image.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"

namespace {

// Stands in for a graphics driver: the strings are fixed, and only the feature answers change from
// input to input.
class FuzzDeviceInfo : public engine::backend::DeviceInfo {
public:
    bool init() override { return true; }
    const char* getVendor() const override { return "fuzz"; }
    const char* getRenderer() const override { return "fuzz"; }
    const char* getVersion() const override { return "fuzz"; }
    const char* getExtension() const override { return ""; }
    bool checkForFeatureSupported(FeatureType feature) const override
    {
        // Bit n answers for the feature whose enum value is n. With features at 5, binary 101,
        // features 0 and 2 are supported and feature 1 is not.
        return (features >> static_cast<int>(feature)) & 1u;
    }
    unsigned features = 0;
};

// The configuration reads what the current device says of itself; nothing is drawn.
class FuzzDevice : public engine::backend::Device {
public:
    // The caller keeps the same pointer, so a later change to its features shows in what this
    // device reports.
    explicit FuzzDevice(FuzzDeviceInfo* info) { _deviceInfo = info; }
    // The factory methods from here on return null: they exist to make the class concrete, and
    // decoding an image into memory needs no GPU object.
    engine::backend::CommandBuffer* newCommandBuffer() override { return nullptr; }
    engine::backend::Buffer* newBuffer(std::size_t, engine::backend::BufferType,
                                       engine::backend::BufferUsage) override
    {
        return nullptr;
    }
    engine::backend::TextureBackend* newTexture(const engine::backend::TextureDescriptor&) override
    {
        return nullptr;
    }
    engine::backend::DepthStencilState* createDepthStencilState(
        const engine::backend::DepthStencilDescriptor&) override
    {
        return nullptr;
    }
    engine::backend::RenderPipeline* newRenderPipeline() override { return nullptr; }
    void setFrameBufferOnly(bool) override {}
    engine::backend::Program* newProgram(const std::string&, const std::string&) override { return nullptr; }
    engine::backend::ShaderModule* newShaderModule(engine::backend::ShaderStage, const std::string&) override
    {
        return nullptr;
    }
};

// Runs once per process, from a static in the entry point. The info is returned so that its
// feature mask can be rewritten for each input without installing another device.
FuzzDeviceInfo* installDevice()
{
    auto* info = new FuzzDeviceInfo();
    engine::backend::Device::setInstance(new FuzzDevice(info));
    return info;
}

using Reader = bool (engine::Image::*)(const unsigned char*, int64_t);

// Reads back each byte the image claims to hold, first level by level and then as one block. A
// level whose address or length reaches outside its buffer then shows up under the sanitizer.
void readAndTouch(Reader reader, const std::uint8_t* data, std::size_t size)
{
    auto* image = new engine::Image();
    if ((image->*reader)(data, static_cast<int64_t>(size))) {
        // Volatile, so the compiler cannot drop the reads as unused.
        volatile unsigned sum = 0;
        for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
            const engine::MipmapInfo& level = image->getMipmaps()[i];
            for (int b = 0; b < level.len; ++b) {
                sum = sum + level.address[b];
            }
        }
        for (int64_t i = 0; i < image->getDataLen(); ++i) {
            sum = sum + image->getData()[i];
        }
    }
    // Engine objects are reference counted, so this gives up the reference from new, whether or
    // not the reader accepted the data.
    image->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzDeviceInfo* const deviceInfo = installDevice();
    // The byte is not cut off: the readers still get it as part of the container. Empty input
    // means no supported features.
    deviceInfo->features = size > 0 ? data[size - 1] : 0;
    // Gathered again for each input, and only after the mask is set, so that the configuration
    // reflects the new answers.
    engine::Configuration::getInstance()->gatherDeviceInfo();
    // The top bit does double duty: a last byte of 0x81 supports features 0 and 7 and also turns
    // the premultiplied flag on.
    engine::Image::setPVRImagesHavePremultipliedAlpha((deviceInfo->features & 0x80) != 0);

    const Reader readers[] = {
        &engine::Image::initWithPVRv2Data, &engine::Image::initWithPVRv3Data,
        &engine::Image::initWithETCData,   &engine::Image::initWithS3TCData,
        &engine::Image::initWithATITCData,
    };
    // The readers are called directly, with no format detection in front, so each one also has to
    // refuse containers of the other kinds. Each gets a new image, so nothing from one attempt
    // reaches the next.
    for (Reader reader : readers) {
        readAndTouch(reader, data, size);
    }
    return 0;
}
