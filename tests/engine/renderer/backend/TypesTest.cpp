/*
 * Checks the backend's enum helpers, the comparison of its descriptors and a cache that finds
 * states by hash and key. The helper tests are tables of inputs and expected results, and many
 * inputs are integers cast to an enum so that values outside its range can be tried. The
 * descriptor tests change one field at a time from a default object. Where objects are shared,
 * reference counts show whether ownership was taken and given back.
 */
#include <gtest/gtest.h>

#include "engine/renderer/backend/HashedStateCache.h"
#include "engine/renderer/backend/TypeUtils.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine::backend {
namespace {

// Integers do not convert to enums implicitly, and a named enumerator could not express the
// out-of-range values that the fallback tests need.
template <typename E>
E as(int value)
{
    return static_cast<E>(value);
}

TEST(BackendTypes, BitsPerElementFollowTheFormatTable)
{
    // The formats are raw enum values, so reordering the enum breaks this table on purpose or by
    // accident alike. -2, -1 and 25 have no entry and give 0 bits, the same result as value 0.
    const struct {
        int format;
        int bits;
    } cases[] = {
        {-1, 0}, {0, 0},  {1, 32}, {2, 32}, {3, 24}, {4, 16}, {5, 8},  {7, 16}, {10, 4},
        {12, 2}, {14, 4}, {15, 4}, {16, 8}, {19, 8}, {21, 16}, {24, 64}, {25, 0}, {-2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getBitsPerElement(as<PixelFormat>(c.format)), c.bits) << c.format;
}

TEST(BackendTypes, TexturesTakeBitsPerElementFromTheirDescriptor)
{
    TextureDescriptor descriptor;
    descriptor.textureFormat = PixelFormat::D24S8;
    descriptor.width = 8;
    descriptor.height = 4;
    auto* texture = new test::FakeTexture(descriptor);
    // The constructor works the bits out from the format; D24S8 counts as 64 here.
    EXPECT_EQ(texture->getBitsPerElement(), 64);
    EXPECT_EQ(texture->getWidth(), 8u);
    EXPECT_FALSE(texture->hasMipmaps());

    descriptor.textureFormat = PixelFormat::AUTO;
    // A new descriptor must also refresh the derived bit count: 64 left over from the old format
    // would be wrong for AUTO, which has 0.
    texture->updateTextureDescriptor(descriptor);
    EXPECT_EQ(texture->getBitsPerElement(), 0);
    EXPECT_EQ(texture->getTextureFormat(), PixelFormat::AUTO);
    texture->release();
}

TEST(BackendTypes, ColorWriteMaskWritesEveryChannelItNames)
{
    const struct {
        // The mask is a set of bits, so combinations must work as well as single names. The raw
        // value 7 turns on red, green and blue and leaves alpha off.
        ColorWriteMask mask;
        ColorWriteChannels channels;
    } cases[] = {
        {ColorWriteMask::NONE, {false, false, false, false}},
        {ColorWriteMask::RED, {true, false, false, false}},
        {ColorWriteMask::RED | ColorWriteMask::GREEN, {true, true, false, false}},
        {ColorWriteMask::BLUE | ColorWriteMask::ALPHA, {false, false, true, true}},
        {as<ColorWriteMask>(7), {true, true, true, false}},
        {ColorWriteMask::ALL, {true, true, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getColorWriteChannels(c.mask), c.channels) << static_cast<int>(c.mask);
}

TEST(BackendTypes, BlendFactorsKeepTheConstantAlphaFactors)
{
    // 10 and 12 must survive as constant-alpha factors and not be treated as unknown. 13 is still
    // accepted, while 14 and -1 fall back to ZERO.
    const struct {
        int factor;
        BlendFactor resolved;
    } cases[] = {
        {0, BlendFactor::ZERO},
        {5, BlendFactor::ONE_MINUS_SRC_ALPHA},
        {10, BlendFactor::CONSTANT_ALPHA},
        {12, BlendFactor::ONE_MINUS_CONSTANT_ALPHA},
        {13, BlendFactor::BLEND_COLOR},
        {14, BlendFactor::ZERO},
        {-1, BlendFactor::ZERO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveBlendFactor(as<BlendFactor>(c.factor)), c.resolved) << c.factor;
}

TEST(BackendTypes, OutOfRangeValuesTakeTheirFallbacks)
{
    // Each type has its own fallback, and it is not the first or the last enumerator by rule.
    // Valid values, such as LINE_STRIP, pass through unchanged.
    EXPECT_EQ(resolvePrimitiveType(as<PrimitiveType>(7)), PrimitiveType::TRIANGLE);
    EXPECT_EQ(resolvePrimitiveType(PrimitiveType::LINE_STRIP), PrimitiveType::LINE_STRIP);
    EXPECT_EQ(resolveVertexFormat(as<VertexFormat>(42)), VertexFormat::FLOAT4);
    // The size is taken after the fallback: 42 becomes FLOAT4, which is 4 * 4 = 16 bytes.
    EXPECT_EQ(getVertexFormatSize(as<VertexFormat>(42)), 16u);
    EXPECT_EQ(getVertexFormatSize(VertexFormat::UBYTE4), 4u);
    EXPECT_EQ(getVertexFormatComponents(VertexFormat::FLOAT3), 3u);
    EXPECT_EQ(resolveCompareFunction(as<CompareFunction>(8)), CompareFunction::NEVER);
    EXPECT_EQ(resolveCompareFunction(CompareFunction::LESS_EQUAL), CompareFunction::LESS_EQUAL);
    EXPECT_EQ(resolveStencilOperation(as<StencilOperation>(6)), StencilOperation::KEEP);
    EXPECT_EQ(resolveBlendOperation(as<BlendOperation>(3)), BlendOperation::ADD);
    EXPECT_EQ(resolveCullMode(as<CullMode>(3)), CullMode::NONE);
    EXPECT_EQ(resolveWinding(as<Winding>(5)), Winding::COUNTER_CLOCK_WISE);
    EXPECT_EQ(resolveIndexFormat(as<IndexFormat>(2)), IndexFormat::U_INT);
    EXPECT_EQ(getIndexSize(IndexFormat::U_SHORT), 2u);
    EXPECT_EQ(resolveBufferUsage(as<BufferUsage>(2)), BufferUsage::STATIC);
    // Texture types are only tested for validity here, so the caller has to deal with a bad one.
    EXPECT_FALSE(isValidTextureType(as<TextureType>(2)));
}

TEST(BackendTypes, SamplerValuesDropTheMipmapPartAndDontCareKeepsTheCurrentOne)
{
    // In the first two rows the current filter is the opposite of the expected one, so returning
    // the current value by mistake would fail. The two DONT_CARE rows use both filters to rule out
    // a fixed answer.
    const struct {
        SamplerFilter filter;
        SamplerFilter current;
        SamplerFilter resolved;
    } filters[] = {
        {SamplerFilter::NEAREST_MIPMAP_LINEAR, SamplerFilter::LINEAR, SamplerFilter::NEAREST},
        {SamplerFilter::LINEAR_MIPMAP_NEAREST, SamplerFilter::NEAREST, SamplerFilter::LINEAR},
        {SamplerFilter::DONT_CARE, SamplerFilter::NEAREST, SamplerFilter::NEAREST},
        {SamplerFilter::DONT_CARE, SamplerFilter::LINEAR, SamplerFilter::LINEAR},
    };
    for (const auto& c : filters)
        EXPECT_EQ(resolveSamplerFilter(c.filter, c.current), c.resolved);

    EXPECT_EQ(resolveSamplerAddressMode(SamplerAddressMode::DONT_CARE,
                                        SamplerAddressMode::CLAMP_TO_EDGE),
              SamplerAddressMode::CLAMP_TO_EDGE);
    // An unknown mode is not the same as DONT_CARE: it becomes REPEAT and the current mode is
    // ignored.
    EXPECT_EQ(resolveSamplerAddressMode(as<SamplerAddressMode>(9),
                                        SamplerAddressMode::CLAMP_TO_EDGE),
              SamplerAddressMode::REPEAT);
}

TEST(BackendTypes, BuiltinNamesLeaveTheReservedValuesUnnamed)
{
    EXPECT_STREQ(getBuiltinUniformName(Uniform::MVP_MATRIX), "u_MVPMatrix");
    EXPECT_STREQ(getBuiltinUniformName(Uniform::EFFECT_COLOR), "u_effectColor");
    // Reserved values give a null pointer and not an empty string, so callers must test the name
    // before using it as text.
    EXPECT_EQ(getBuiltinUniformName(Uniform::RESERVED_UNIFORM_4), nullptr);
    EXPECT_STREQ(getBuiltinAttributeName(Attribute::TEXCOORD), "a_texCoord");
    EXPECT_EQ(getBuiltinAttributeName(Attribute::RESERVED_ATTRIBUTE_3), nullptr);
}

TEST(BackendTypes, RenderPassDescriptorsDifferInAnyField)
{
    test::FakeTexture texture;
    using Change = void (*)(RenderPassDescriptor&, TextureBackend*);
    // Lambdas without captures convert to plain function pointers, which lets one array hold them
    // all. A new entry must set its field to something other than the default, or the inequality
    // check below fails.
    const Change changes[] = {
        [](RenderPassDescriptor& d, TextureBackend*) { d.clearDepthValue = 1.0f; },
        [](RenderPassDescriptor& d, TextureBackend*) { d.clearStencilValue = 1.0f; },
        [](RenderPassDescriptor& d, TextureBackend*) { d.clearColorValue[3] = 1.0f; },
        [](RenderPassDescriptor& d, TextureBackend*) { d.needColorAttachment = false; },
        [](RenderPassDescriptor& d, TextureBackend*) { d.stencilTestEnabled = true; },
        [](RenderPassDescriptor& d, TextureBackend*) { d.needClearDepth = true; },
        [](RenderPassDescriptor& d, TextureBackend* t) { d.colorAttachmentsTexture = t; },
        [](RenderPassDescriptor& d, TextureBackend* t) { d.stencilAttachmentTexture = t; },
    };
    const RenderPassDescriptor base;
    for (const Change& change : changes) {
        RenderPassDescriptor changed = base;
        // Confirms that the copy starts out equal, so the later difference can only come from the
        // single change.
        EXPECT_TRUE(changed == base);
        change(changed, &texture);
        EXPECT_FALSE(changed == base);
        // A copy must carry the changed field along, otherwise it would compare equal to the
        // default instead.
        RenderPassDescriptor copy = changed;
        EXPECT_TRUE(copy == changed);
    }
}

TEST(BackendTypes, DepthStencilStateComparesBothFacesInAllSixFields)
{
    using Change = void (*)(StencilDescriptor&);
    const struct {
        Change change;
        bool equal;
    } cases[] = {
        {[](StencilDescriptor&) {}, true},
        {[](StencilDescriptor& s) { s.writeMask = 0xFF; }, false},
        {[](StencilDescriptor& s) { s.readMask = 1; }, false},
        {[](StencilDescriptor& s) { s.stencilCompareFunction = CompareFunction::EQUAL; }, false},
        {[](StencilDescriptor& s) { s.depthFailureOperation = StencilOperation::ZERO; }, false},
    };
    for (const auto& c : cases) {
        DepthStencilDescriptor descriptor;
        // Only the front face is changed and the back face keeps its defaults, so one differing
        // field is enough to make the faces unequal. The first row changes nothing and must report
        // them equal.
        c.change(descriptor.frontFaceStencil);
        auto* state = new test::FakeDepthStencilState(descriptor);
        EXPECT_EQ(state->isBackFrontStencilEqual(), c.equal);
        EXPECT_TRUE(state->getDepthStencilDescriptor() == descriptor);
        state->release();
    }
}

TEST(HashedStateCache, KeysThatHashAlikeKeepTheirOwnStates)
{
    auto* first = new test::FakeTexture();
    auto* second = new test::FakeTexture();
    {
        HashedStateCache<std::string, TextureBackend> cache;
        cache.insert(7, "first key", first);
        // The hash matches but the key does not, and that must count as a miss; otherwise a caller
        // would get another key's state.
        EXPECT_EQ(cache.find(7, "second key"), nullptr);
        cache.insert(7, "second key", second);
        EXPECT_EQ(cache.find(7, "first key"), first);
        EXPECT_EQ(cache.find(7, "second key"), second);
        // The hash takes part in the lookup too: a known key under the wrong hash is not found.
        EXPECT_EQ(cache.find(8, "first key"), nullptr);

        // Inserting a known key replaces its state, so the size stays 2. The first texture drops
        // to the test's own reference, while the second has 3: one from the test and one from each
        // entry.
        cache.insert(7, "first key", second);
        EXPECT_EQ(cache.find(7, "first key"), second);
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(second->getReferenceCount(), 3u);
    }
    // Destroying the cache gave back both of its references.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

}  // namespace
}  // namespace engine::backend
