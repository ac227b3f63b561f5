#pragma once

namespace engine::backend {

// What the graphics device can do: its limits and which optional features it has. Each backend
// fills it from its own API; the configuration publishes it to the rest of the engine.
class DeviceInfo {
public:
    // The numbering is shared with the configuration's "supports_" keys.
    enum class FeatureType : int {
        ETC1 = 0,
        S3TC = 1,
        ATITC = 2,
        PVRTC = 3,
        BGRA8888 = 4,
        DISCARD_FRAMEBUFFER = 5,
        PACKED_DEPTH_STENCIL = 6,
        VAO = 7,
        MAP_BUFFER = 8,
        DEPTH24 = 9,
        ASTC = 10,
    };

    virtual ~DeviceInfo();

    // Fills the limits from the device.
    virtual bool init() = 0;
    virtual const char* getVendor() const = 0;
    virtual const char* getRenderer() const = 0;
    virtual const char* getVersion() const = 0;
    virtual const char* getExtension() const = 0;
    virtual bool checkForFeatureSupported(FeatureType feature) const = 0;

    int getMaxAttributes() const { return _maxAttributes; }
    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }

protected:
    int _maxAttributes = 0;
    int _maxTextureSize = 0;
    int _maxTextureUnits = 0;
    int _maxSamplesAllowed = 0;
};

}  // namespace engine::backend
