/*
 * Keeps a dictionary of named facts about the engine build and the graphics device in one shared,
 * lazily created object. The first getInstance stores the engine entries through init; device
 * entries and the support flags are filled only by gatherDeviceInfo, which has to be called once a
 * device exists. getValue and getInfo read the dictionary, while getMaxTextureSize asks the device
 * each time.
 */
#include "engine/base/Configuration.h"

#include <new>

#include "engine/base/StringUtils.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"

namespace engine {

Configuration* Configuration::s_sharedConfiguration = nullptr;

namespace {

using Feature = backend::DeviceInfo::FeatureType;

// Feature order is the order the keys are stored in.
struct FeatureKey {
    Feature feature;
    const char* key;
};

// A row here is enough to publish a feature under its key; one that also has a member flag needs a
// case in gatherFeatures.
constexpr FeatureKey kFeatureKeys[] = {
    {Feature::ETC1, "supports_ETC1"},
    {Feature::S3TC, "supports_S3TC"},
    {Feature::ATITC, "supports_ATITC"},
    {Feature::PVRTC, "supports_PVRTC"},
    {Feature::BGRA8888, "supports_BGRA8888"},
    {Feature::DISCARD_FRAMEBUFFER, "supports_discard_framebuffer"},
    {Feature::PACKED_DEPTH_STENCIL, "supports_OES_packed_depth_stencil"},
    {Feature::VAO, "supports_vertex_array_object"},
    {Feature::MAP_BUFFER, "supports_OES_map_buffer"},
    {Feature::DEPTH24, "supports_OES_depth24"},
};

// Gives null while there is no device, so both callers test the result before using it.
const backend::DeviceInfo* currentDeviceInfo() {
    const backend::Device* device = backend::Device::getInstance();
    return device != nullptr ? device->getDeviceInfo() : nullptr;
}

}  // namespace

// A failed allocation returns null and leaves the pointer null, so the next call tries again.
Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration != nullptr) {
            s_sharedConfiguration->init();
        }
    }
    return s_sharedConfiguration;
}

// Gives up the reference instead of deleting, and clears the pointer. A later getInstance then
// builds a new object that holds only the engine entries until gatherDeviceInfo runs again.
void Configuration::destroyInstance() {
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

Configuration::~Configuration() = default;

bool Configuration::init() {
    _valueDict["engine.x.version"] = Value(engineVersion());
    _valueDict["engine.x.compiled_with_profiler"] = Value(false);
    _valueDict["engine.x.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["engine.x.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherDeviceInfo() {
    const backend::DeviceInfo* info = currentDeviceInfo();
    // Without a device the entries and flags stay as they were, and the call can be repeated
    // later; a repeat overwrites the same keys.
    if (info == nullptr) {
        return;
    }
    const backend::DeviceInfo& deviceInfo = *info;
    _valueDict["vendor"] = Value(deviceInfo.getVendor());
    _valueDict["renderer"] = Value(deviceInfo.getRenderer());
    _valueDict["version"] = Value(deviceInfo.getVersion());
    gatherLimits(deviceInfo);
    gatherFeatures(deviceInfo);
}

void Configuration::gatherLimits(const backend::DeviceInfo& deviceInfo) {
    // The limits are copies taken at this moment and do not follow a later change of device.
    _valueDict["max_texture_size"] = Value(deviceInfo.getMaxTextureSize());
    _valueDict["max_vertex_attributes"] = Value(deviceInfo.getMaxAttributes());
    _valueDict["max_texture_units"] = Value(deviceInfo.getMaxTextureUnits());
    _valueDict["max_samples_allowed"] = Value(deviceInfo.getMaxSamplesAllowed());
}

void Configuration::gatherFeatures(const backend::DeviceInfo& deviceInfo) {
    // Every device can sample textures of any size.
    _supportsNPOT = true;
    _valueDict["supports_NPOT"] = Value(true);

    for (const FeatureKey& entry : kFeatureKeys) {
        // Asked once per feature, so the dictionary entry and the member flag cannot disagree.
        const bool supported = deviceInfo.checkForFeatureSupported(entry.feature);
        _valueDict[entry.key] = Value(supported);
        switch (entry.feature) {
            case Feature::ETC1: _supportsETC1 = supported; break;
            case Feature::S3TC: _supportsS3TC = supported; break;
            case Feature::ATITC: _supportsATITC = supported; break;
            case Feature::PVRTC: _supportsPVRTC = supported; break;
            case Feature::BGRA8888: _supportsBGRA8888 = supported; break;
            // The remaining five features have no flag and can be read only through the
            // dictionary.
            default: break;
        }
    }
}

// For a missing key the result refers to the caller's own defaultValue, so a temporary passed
// there must not be used after the full expression ends. find keeps the lookup from adding an
// entry.
const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto found = _valueDict.find(key);
    return found != _valueDict.end() ? found->second : defaultValue;
}

std::string Configuration::getInfo() const {
    // Wrapping a copy of the dictionary in a Value lets getDescription format all the entries.
    return Value(_valueDict).getDescription();
}

// Works before gatherDeviceInfo has run; 0 means there is no device information yet, not a real
// limit.
int Configuration::getMaxTextureSize() const {
    const backend::DeviceInfo* info = currentDeviceInfo();
    return info != nullptr ? info->getMaxTextureSize() : 0;
}

}  // namespace engine
