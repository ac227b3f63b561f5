#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

namespace backend {
class DeviceInfo;
}

// The process-wide dictionary of build facts and graphics-device capabilities. Build keys are
// stored when the instance is made; device keys each time the director gets a view.
class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    bool init();

    // Publishes the current device's facts; calling it again overwrites the same keys. Without
    // a device, or one that could not describe itself, nothing changes.
    void gatherDeviceInfo();

    // A missing key hands back the caller's own default object, not a copy.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;

    // The whole dictionary as a value description; entries in hash order.
    std::string getInfo() const;

    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsETC1() const { return _supportsETC1; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }

    // Asked of the current device on every call, gathered or not; 0 without a device.
    int getMaxTextureSize() const;

    int getMaxDirectionalLights() const { return _maxDirLightInShader; }
    int getMaxPointLights() const { return _maxPointLightInShader; }
    int getMaxSpotLights() const { return _maxSpotLightInShader; }

private:
    Configuration() = default;
    ~Configuration() override;

    void gatherLimits(const backend::DeviceInfo& deviceInfo);
    void gatherFeatures(const backend::DeviceInfo& deviceInfo);

    static Configuration* s_sharedConfiguration;

    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;

    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;

    ValueMap _valueDict;
};

}  // namespace engine
