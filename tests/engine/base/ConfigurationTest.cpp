/*
 * Exercises a singleton dictionary of configuration values that starts with four build entries and
 * gains device facts when gatherDeviceInfo runs against the current device. A fake device
 * description with chosen feature bits and limits stands in for real hardware, and a helper
 * installs it as the current device. The dictionary keeps what was gathered, while the maximum
 * texture size getter asks the live device on each call. Both singletons outlive a single test, so
 * the fixture destroys them before and after each one.
 */
#include "engine/base/Configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/renderer/backend/DeviceInfo.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

using engine::Configuration;
using engine::Value;
using Feature = engine::backend::DeviceInfo::FeatureType;

namespace {

// Describes a device without touching graphics hardware. The limits are written straight into
// members inherited from the base class, so the object is ready as soon as it is constructed and
// init has nothing to do.
class FakeDeviceInfo : public engine::backend::DeviceInfo {
public:
    FakeDeviceInfo(unsigned features, int textureSize) : _features(features) {
        _maxAttributes = 16;
        _maxTextureSize = textureSize;
        _maxTextureUnits = 32;
        _maxSamplesAllowed = 4;
    }

    bool init() override { return true; }
    const char* getVendor() const override { return "Fake Vendor"; }
    const char* getRenderer() const override { return "fake renderer"; }
    const char* getVersion() const override { return "OpenGL ES 3.2"; }
    const char* getExtension() const override { return ""; }
    // Shifts the bit for the asked feature down to position zero and masks off the rest. With a
    // mask of bit(ETC1) | bit(VAO), asking for VAO yields 1 and asking for S3TC yields 0.
    bool checkForFeatureSupported(Feature feature) const override {
        return (_features >> static_cast<int>(feature)) & 1u;
    }

    // Lets a test change the limit after gathering, which separates a stored value from one read
    // live.
    void setMaxTextureSize(int size) { _maxTextureSize = size; }

private:
    unsigned _features;
};

// Must use the same bit position as checkForFeatureSupported, or the masks built here would switch
// on the wrong features.
unsigned bit(Feature feature) { return 1u << static_cast<int>(feature); }

// Makes a device described by `info` the current one; the device owns it.
FakeDeviceInfo* install(FakeDeviceInfo* info) {
    // The description is attached before the device becomes current, so nothing can see this
    // device without one. The returned pointer is only a borrowed handle and dangles once the
    // device is destroyed.
    auto* device = new engine::backend::test::FakeDevice();
    device->setDeviceInfo(info);
    engine::backend::Device::setInstance(device);
    return info;
}

// One line per dictionary entry starts with a tab in the description.
size_t entryCount(const std::string& info) {
    size_t count = 0;
    // Writing the bound as i + 1 < size keeps the look-ahead in range and also copes with an empty
    // string, where size - 1 would wrap around. For "head\n\ta: 1\n\tb: 2\n" the count is 2, since
    // the final newline has no tab after it.
    for (size_t i = 0; i + 1 < info.size(); ++i) {
        if (info[i] == '\n' && info[i + 1] == '\t') {
            ++count;
        }
    }
    return count;
}

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleaning up here as well as in TearDown means a test does not depend on what ran earlier
        // in the same process.
        Configuration::destroyInstance();
        engine::backend::Device::destroyInstance();
    }
    void TearDown() override {
        Configuration::destroyInstance();
        engine::backend::Device::destroyInstance();
    }

    // Shared by the tests that look at a configuration into which no device facts have been
    // gathered, so the flags must all read false.
    static void expectNoCapabilities(const Configuration& config) {
        EXPECT_FALSE(config.supportsNPOT());
        EXPECT_FALSE(config.supportsPVRTC());
        EXPECT_FALSE(config.supportsETC1());
        EXPECT_FALSE(config.supportsS3TC());
        EXPECT_FALSE(config.supportsATITC());
        EXPECT_FALSE(config.supportsBGRA8888());
    }
};

}  // namespace

TEST_F(ConfigurationTest, StartsWithTheBuildKeysOnly) {
    Configuration* config = Configuration::getInstance();
    ASSERT_NE(config, nullptr);
    // A second call has to return the same object, not build another one.
    EXPECT_EQ(Configuration::getInstance(), config);

    const struct {
        const char* key;
        Value::Type type;
        const char* text;
    } cases[] = {
        {"engine.x.version", Value::Type::String, "engine-1.0"},
        {"engine.x.compiled_with_profiler", Value::Type::Boolean, "false"},
        {"engine.x.compiled_with_gl_state_cache", Value::Type::Boolean, "true"},
        {"engine.x.build_type", Value::Type::String, "RELEASE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Value& value = config->getValue(c.key);
        // The type is checked apart from the text, because a string "false" and a boolean false
        // would both read as "false" through asString.
        EXPECT_EQ(value.getType(), c.type);
        EXPECT_EQ(value.asString(), c.text);
    }

    const std::string info = config->getInfo();
    EXPECT_EQ(entryCount(info), 4u);
    EXPECT_NE(info.find("\tengine.x.version: engine-1.0\n"), std::string::npos);
    // The capability keys must be absent, not merely present with the value false.
    EXPECT_EQ(info.find("supports_"), std::string::npos);
    expectNoCapabilities(*config);
    // The light limits have a usable default of 1 without any device.
    EXPECT_EQ(config->getMaxDirectionalLights(), 1);
    EXPECT_EQ(config->getMaxPointLights(), 1);
    EXPECT_EQ(config->getMaxSpotLights(), 1);
}

TEST_F(ConfigurationTest, MissingKeyGivesBackTheCallersDefaultObject) {
    Configuration* config = Configuration::getInstance();
    const Value fps(60);
    // Comparing addresses, not values, proves that getValue hands back a reference to the caller's
    // own default. A caller must therefore keep that default alive for as long as it uses the
    // result.
    EXPECT_EQ(&config->getValue("engine.x.fps", fps), &fps);
    // Keys are exact and case-sensitive.
    EXPECT_EQ(&config->getValue("ENGINE.X.VERSION", fps), &fps);
    EXPECT_NE(&config->getValue("engine.x.version", fps), &fps);
    // With no default supplied, a missing key reads as a null value.
    EXPECT_TRUE(config->getValue("engine.x.fps").isNull());
}

TEST_F(ConfigurationTest, GatheringPublishesAndOverwritesTheDeviceFacts) {
    Configuration* config = Configuration::getInstance();
    // The two masks share no feature and together cover all ten that are looked up below. Each
    // feature flag therefore flips between the first and second pass, and a value left over from
    // the first device would be caught.
    const unsigned mobile = bit(Feature::ETC1) | bit(Feature::PVRTC) | bit(Feature::VAO) | bit(Feature::DEPTH24);
    const unsigned desktop = bit(Feature::S3TC) | bit(Feature::ATITC) | bit(Feature::BGRA8888) |
                             bit(Feature::DISCARD_FRAMEBUFFER) | bit(Feature::PACKED_DEPTH_STENCIL) |
                             bit(Feature::MAP_BUFFER);

    // The same configuration object gathers twice without being reset in between, so the second
    // pass tests overwriting.
    for (const auto& [features, textureSize] : {std::pair{mobile, 4096}, std::pair{desktop, 16384}}) {
        const FakeDeviceInfo* device = install(new FakeDeviceInfo(features, textureSize));
        config->gatherDeviceInfo();

        const struct {
            const char* key;
            Value expected;
        } cases[] = {
            {"vendor", Value("Fake Vendor")},
            {"renderer", Value("fake renderer")},
            {"version", Value("OpenGL ES 3.2")},
            {"max_texture_size", Value(device->getMaxTextureSize())},
            {"max_vertex_attributes", Value(16)},
            {"max_texture_units", Value(32)},
            {"max_samples_allowed", Value(4)},
            {"supports_NPOT", Value(true)},
            {"supports_ETC1", Value(device->checkForFeatureSupported(Feature::ETC1))},
            {"supports_S3TC", Value(device->checkForFeatureSupported(Feature::S3TC))},
            {"supports_ATITC", Value(device->checkForFeatureSupported(Feature::ATITC))},
            {"supports_PVRTC", Value(device->checkForFeatureSupported(Feature::PVRTC))},
            {"supports_BGRA8888", Value(device->checkForFeatureSupported(Feature::BGRA8888))},
            {"supports_discard_framebuffer", Value(device->checkForFeatureSupported(Feature::DISCARD_FRAMEBUFFER))},
            {"supports_OES_packed_depth_stencil",
             Value(device->checkForFeatureSupported(Feature::PACKED_DEPTH_STENCIL))},
            {"supports_vertex_array_object", Value(device->checkForFeatureSupported(Feature::VAO))},
            {"supports_OES_map_buffer", Value(device->checkForFeatureSupported(Feature::MAP_BUFFER))},
            {"supports_OES_depth24", Value(device->checkForFeatureSupported(Feature::DEPTH24))},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(device->getVendor()) + " " + c.key);
            const Value& stored = config->getValue(c.key);
            // Comparing the type as well as the text catches a number stored as a string, for
            // example 16 against "16".
            EXPECT_EQ(stored.getType(), c.expected.getType());
            EXPECT_EQ(stored.asString(), c.expected.asString());
        }

        // NPOT support is expected to be true for both devices, although neither mask has a bit
        // for it.
        EXPECT_TRUE(config->supportsNPOT());
        EXPECT_EQ(config->supportsETC1(), device->checkForFeatureSupported(Feature::ETC1));
        EXPECT_EQ(config->supportsS3TC(), device->checkForFeatureSupported(Feature::S3TC));
        EXPECT_EQ(config->supportsATITC(), device->checkForFeatureSupported(Feature::ATITC));
        EXPECT_EQ(config->supportsPVRTC(), device->checkForFeatureSupported(Feature::PVRTC));
        EXPECT_EQ(config->supportsBGRA8888(), device->checkForFeatureSupported(Feature::BGRA8888));
        // Four build entries plus the eighteen keys in the table make 22. The total stays the same
        // after the second pass, so gathering replaces entries and does not add duplicates.
        EXPECT_EQ(entryCount(config->getInfo()), 22u);
    }
}

TEST_F(ConfigurationTest, NothingIsGatheredWithoutADescribedDevice) {
    Configuration* config = Configuration::getInstance();
    // Covers two separate cases: first there is no current device at all, then there is a device
    // that was never given a description. Both calls must return quietly and leave the four build
    // entries alone.
    config->gatherDeviceInfo();
    engine::backend::Device::setInstance(new engine::backend::test::FakeDevice());
    config->gatherDeviceInfo();
    EXPECT_EQ(entryCount(config->getInfo()), 4u);
    expectNoCapabilities(*config);
    // Zero is the answer when there is no description to ask.
    EXPECT_EQ(config->getMaxTextureSize(), 0);
}

// Before any view is set, and after the device it was gathered from is gone, the limit is the
// current device's.
TEST_F(ConfigurationTest, MaxTextureSizeIsAskedOfTheCurrentDeviceEveryTime) {
    Configuration* config = Configuration::getInstance();
    FakeDeviceInfo* first = install(new FakeDeviceInfo(0, 2048));
    EXPECT_EQ(config->getMaxTextureSize(), 2048);
    config->gatherDeviceInfo();
    // Changing the limit after gathering splits the two sources: the getter follows the device to
    // 8192 while the dictionary entry stays at 2048.
    first->setMaxTextureSize(8192);
    EXPECT_EQ(config->getMaxTextureSize(), 8192);
    EXPECT_EQ(config->getValue("max_texture_size").asInt(), 2048);

    // This also ends the life of the object behind first, so that pointer must not be used from
    // here on.
    engine::backend::Device::destroyInstance();
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    install(new FakeDeviceInfo(0, 4096));
    EXPECT_EQ(config->getMaxTextureSize(), 4096);
}

TEST_F(ConfigurationTest, DestroyThenGetMakesAFreshInstance) {
    // Setting all bits turns every feature on, so any capability that survived into the next
    // instance would show up in the checks below.
    install(new FakeDeviceInfo(~0u, 4096));
    Configuration::getInstance()->gatherDeviceInfo();
    Configuration::destroyInstance();
    // The second call finds no instance, and destroying twice in a row must be harmless.
    Configuration::destroyInstance();

    Configuration* fresh = Configuration::getInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(entryCount(fresh->getInfo()), 4u);
    EXPECT_TRUE(fresh->getValue("vendor").isNull());
    expectNoCapabilities(*fresh);
}
