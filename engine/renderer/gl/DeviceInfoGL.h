#pragma once

#include <string>

#include "engine/renderer/backend/DeviceInfo.h"

namespace engine::backend {

// What the current GL ES context reports about itself. The block formats that have software
// decoders (S3TC, ATC, PVRTC) are reported unsupported so that those decoders run.
class DeviceInfoGL : public DeviceInfo {
public:
    bool init() override;
    const char* getVendor() const override { return _vendor.c_str(); }
    const char* getRenderer() const override { return _renderer.c_str(); }
    const char* getVersion() const override { return _version.c_str(); }
    // Every extension name, separated by spaces.
    const char* getExtension() const override { return _extensions.c_str(); }
    bool checkForFeatureSupported(FeatureType feature) const override;

private:
    bool hasExtension(const char* name) const;

    std::string _vendor;
    std::string _renderer;
    std::string _version;
    std::string _extensions;
};

}  // namespace engine::backend
