/*
 * Turns sprite sheet dictionaries into named frames and looks them up. Loading goes from the sheet
 * file to its dictionary, then to the texture through the texture cache, and last to one frame per
 * entry, built according to the layout number in the metadata. The cache holds a reference to each
 * frame in _frames, while _aliases maps further names to frame names only. A lookup tries the
 * frames first and then the aliases.
 */
#include "engine/content/SpriteFrameCache.h"

#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "engine/base/Utils.h"
#include "engine/content/GeometryStrings.h"
#include "engine/content/Image.h"
#include "engine/content/NinePatchImageParser.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/renderer/V3F_C4B_T2F.h"

namespace engine {

namespace {

// Created on first use and released by destroyInstance().
SpriteFrameCache* s_instance = nullptr;

// Missing keys read as the empty value: 0, false, "" and zero geometry.
const Value& field(const ValueMap& map, const char* key)
{
    // The result refers into the map or to the shared null value, so it must not be used after the
    // map is gone.
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Null both when the key is missing and when its value is not a map, so callers need a single
// check.
const ValueMap* mapField(const ValueMap& map, const char* key)
{
    const Value& value = field(map, key);
    return value.getType() == Value::Type::Map ? &value.asValueMap() : nullptr;
}

// The match is exact, including case, and some formats have two spellings. For an unknown name
// *format is left as it was.
bool pixelFormatNamed(const std::string& name, backend::PixelFormat* format)
{
    using backend::PixelFormat;
    static const std::map<std::string, PixelFormat> table = {
        {"RGBA8888", PixelFormat::RGBA8888}, {"RGBA4444", PixelFormat::RGBA4444},
        {"RGB5A1", PixelFormat::RGB5A1},     {"RGBA5551", PixelFormat::RGB5A1},
        {"RGB565", PixelFormat::RGB565},     {"A8", PixelFormat::A8},
        {"ALPHA", PixelFormat::A8},          {"I8", PixelFormat::I8},
        {"AI88", PixelFormat::AI88},         {"ALPHA_INTENSITY", PixelFormat::AI88},
        {"RGB888", PixelFormat::RGB888},
    };
    auto it = table.find(name);
    if (it == table.end())
        return false;
    *format = it->second;
    return true;
}

// Geometry in pixels as the sheet gives it, whichever layout it was read from.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one entry in the layout given by format. Missing fields still count as success and give
// zeros; only an unknown layout returns false, with *out untouched.
bool geometryOf(const ValueMap& entry, int format, FrameGeometry* out)
{
    switch (format) {
    // Layout 0 stores plain numbers and has no rotation.
    case 0:
        out->rect = Rect(field(entry, "x").asFloat(), field(entry, "y").asFloat(),
                         field(entry, "width").asFloat(), field(entry, "height").asFloat());
        out->offset = Vec2(field(entry, "offsetX").asFloat(), field(entry, "offsetY").asFloat());
        // The sign of the original size is dropped, so -64 reads as 64.
        out->originalSize =
            Size(static_cast<float>(std::abs(field(entry, "originalWidth").asInt())),
                 static_cast<float>(std::abs(field(entry, "originalHeight").asInt())));
        return true;
    case 1:
    case 2:
        out->rect = rectFromText(field(entry, "frame").asString());
        // Layouts 1 and 2 share their field names, but a rotation flag is honoured only in layout
        // 2.
        out->rotated = format == 2 && field(entry, "rotated").asBool();
        out->offset = pointFromText(field(entry, "offset").asString());
        out->originalSize = sizeFromText(field(entry, "sourceSize").asString());
        return true;
    case 3:
        // Only the origin is taken from textureRect; the size comes from spriteSize.
        out->rect = Rect(rectFromText(field(entry, "textureRect").asString()).origin,
                         sizeFromText(field(entry, "spriteSize").asString()));
        out->rotated = field(entry, "textureRotated").asBool();
        out->offset = pointFromText(field(entry, "spriteOffset").asString());
        out->originalSize = sizeFromText(field(entry, "spriteSourceSize").asString());
        return true;
    default: return false;
    }
}

// The mesh of a polygon frame; false (nothing built) when the lists disagree with each other,
// since drawing them would read past the vertices.
bool polygonOf(const ValueMap& entry, const Size& textureSize, const std::string& frameName,
               PolygonInfo* out)
{
    const std::vector<int32_t> positions = utils::parseIntList(field(entry, "vertices").asString());
    const std::vector<int32_t> uvs = utils::parseIntList(field(entry, "verticesUV").asString());
    const std::vector<int32_t> triangles =
        utils::parseIntList(field(entry, "triangles").asString());
    const Size source = sizeFromText(field(entry, "spriteSourceSize").asString());
    // The list holds x and y in turn, so 8 numbers make 4 vertices; an odd number left at the end
    // is ignored.
    const std::size_t count = positions.size() / 2;
    // Surplus texture positions are harmless, but each vertex needs one of its own.
    if (uvs.size() / 2 < count) {
        printLog("SpriteFrameCache: frame '%s' has %zu vertices but %zu texture positions; "
                 "its polygon is dropped",
                 frameName.c_str(), count, uvs.size() / 2);
        return false;
    }
    for (int32_t index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            printLog("SpriteFrameCache: frame '%s' has a triangle index %d outside its %zu "
                     "vertices; its polygon is dropped",
                     frameName.c_str(), index, count);
            return false;
        }
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    std::vector<V3F_C4B_T2F> verts(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Sheet positions count y downwards from the top of the untrimmed image, so y is flipped
        // before scaling: with a source height of 100, y 30 and scale 2 it becomes 35.
        verts[i].vertices = Vec3(static_cast<float>(positions[2 * i]) / scale,
                                 (source.height - static_cast<float>(positions[2 * i + 1])) / scale,
                                 0.0f);
        verts[i].colors = Color4B::WHITE;
        // Pixels become fractions of the texture size: 256 in a texture 1024 wide gives 0.25. The
        // content scale does not enter, as both sides are pixels.
        verts[i].texCoords = Tex2F(static_cast<float>(uvs[2 * i]) / textureSize.width,
                                   static_cast<float>(uvs[2 * i + 1]) / textureSize.height);
    }
    std::vector<unsigned short> indices(triangles.begin(), triangles.end());
    PolygonInfo borrowed;
    borrowed.setTriangles({verts.data(), indices.data(), static_cast<int>(count),
                           static_cast<int>(indices.size())});
    borrowed.setRect(Rect(Vec2::ZERO, source));
    *out = borrowed;  // an owning copy; the temporary arrays go with this scope
    return true;
}

}  // namespace

// Null only if the allocation fails, in which case the next call tries again.
SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (s_instance == nullptr)
        s_instance = new (std::nothrow) SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance()
{
    if (s_instance != nullptr)
        s_instance->release();
    // Clearing the pointer lets a later getInstance() start again with an empty cache.
    s_instance = nullptr;
}

SpriteFrameCache::SpriteFrameCache()
{
    _aliases.reserve(20);
    _frames.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache()
{
    // Only the frames hold references; the aliases are plain names and need no release.
    for (auto& [name, frame] : _frames)
        frame->release();
}

std::string SpriteFrameCache::texturePathForSheet(const ValueMap& dictionary,
                                                  const std::string& sheetName)
{
    // A texture name in the metadata wins and is resolved relative to the sheet. Without one, the
    // sheet's own name is used with its extension replaced: "ui/hero.plist" gives "ui/hero.png".
    if (const ValueMap* metadata = mapField(dictionary, "metadata")) {
        const Value& name = field(*metadata, "textureFileName");
        if (name.getType() == Value::Type::String && !name.asString().empty())
            return FileUtils::getInstance()->fullPathFromRelativeFile(name.asString(), sheetName);
    }
    const std::size_t dot = sheetName.rfind('.');
    return (dot == std::string::npos ? sheetName : sheetName.substr(0, dot)) + ".png";
}

// Reads the sheet from its file on each call and neither uses nor fills the cache. The size is in
// pixels, and zero when the sheet or frame is not found or the layout is unknown. Aliases are not
// considered.
Size SpriteFrameCache::frameOriginalSize(const std::string& sheetName, const std::string& frameName)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(sheetName);
    if (fullPath.empty())
        return Size::ZERO;
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    const ValueMap* frames = mapField(dictionary, "frames");
    const ValueMap* metadata = mapField(dictionary, "metadata");
    const Value& entry = frames != nullptr ? field(*frames, frameName.c_str()) : Value::Null;
    FrameGeometry geometry;
    if (entry.getType() != Value::Type::Map ||
        !geometryOf(entry.asValueMap(), metadata != nullptr ? field(*metadata, "format").asInt() : 0,
                    &geometry))
        return Size::ZERO;
    return geometry.originalSize;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(sheetName);
    if (fullPath.empty())
        return;
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    addSpriteFramesWithDictionaryAndTexturePath(dictionary,
                                                texturePathForSheet(dictionary, sheetName),
                                                sheetName);
}

void SpriteFrameCache::addSpriteFramesWithDictionaryAndTexturePath(const ValueMap& dictionary,
                                                                   const std::string& texturePath,
                                                                   const std::string& sheetName)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr)
        return;
    backend::PixelFormat format = backend::PixelFormat::AUTO;
    const ValueMap* metadata = mapField(dictionary, "metadata");
    const Value& formatName =
        metadata != nullptr ? field(*metadata, "pixelFormat") : Value::Null;
    Texture2D* texture = nullptr;
    // An absent or unknown format name falls through to a plain load with the current default.
    if (formatName.getType() == Value::Type::String &&
        pixelFormatNamed(formatName.asString(), &format)) {
        // The pixel format is a global default that addImage() cannot be told directly, so it is
        // set for this one load and put back at once. Otherwise textures loaded later would
        // inherit this sheet's format.
        const backend::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format);
        texture = cache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = cache->addImage(texturePath);
    }
    if (texture != nullptr)
        addSpriteFramesWithDictionary(dictionary, texture, sheetName);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary,
                                                     Texture2D* texture,
                                                     const std::string& sheetName)
{
    const ValueMap* frames = mapField(dictionary, "frames");
    if (frames == nullptr || texture == nullptr)
        return;
    const ValueMap* metadataField = mapField(dictionary, "metadata");
    // Copied so that a missing metadata map can be passed on as an empty one; its format then
    // reads as 0.
    const ValueMap metadata = metadataField != nullptr ? *metadataField : ValueMap();
    const int format = field(metadata, "format").asInt();
    // Checked once for the whole sheet, so that a bad layout gives one message rather than one for
    // each frame.
    if (format < 0 || format > 3) {
        printLog("SpriteFrameCache: sheet '%s' has layout %d, not 0 to 3; no frame is added",
                 sheetName.c_str(), format);
        return;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The texture's cache key serves as the file path when the nine-patch image has to be read
    // below.
    const std::string texturePath = cache != nullptr ? cache->getKeyForTexture(texture) : "";
    Image* ninePatchImage = nullptr;
    // Remembers the attempt, not its success, so an image that fails to load is not tried again
    // for each further nine-patch frame.
    bool ninePatchTried = false;
    for (const auto& [name, value] : *frames) {
        // The first frame under a name stays: loading a sheet again, or another with the same
        // names, replaces nothing. Skipped entries do not register their aliases either.
        if (_frames.count(name) != 0 || value.getType() != Value::Type::Map)
            continue;
        SpriteFrame* frame = frameFromEntry(value.asValueMap(), format, texture, name, metadata);
        if (frame == nullptr)
            continue;
        if (NinePatchImageParser::isNinePatchImage(name)) {
            if (!ninePatchTried) {
                ninePatchTried = true;
                ninePatchImage = new (std::nothrow) Image();
                if (ninePatchImage != nullptr && !ninePatchImage->initWithImageFile(texturePath)) {
                    ninePatchImage->release();
                    ninePatchImage = nullptr;
                }
            }
            // Without its image a nine-patch frame simply has no cap insets.
            if (ninePatchImage != nullptr) {
                // The parser examines the image's own pixels, so it is given the frame's pixel
                // rect and rotation.
                NinePatchImageParser parser(ninePatchImage, frame->getRectInPixels(),
                                            frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInsets());
            }
        }
        // The frame arrives autoreleased; this reference is what keeps it alive in the cache, and
        // removal or the destructor gives it back.
        frame->retain();
        _frames.emplace(name, frame);
    }
    // One image serves all nine-patch frames of the sheet, so it is released only after the loop.
    if (ninePatchImage != nullptr)
        ninePatchImage->release();
}

// Builds one autoreleased frame without adding it to _frames. Null means the layout is unknown or
// the allocation failed.
SpriteFrame* SpriteFrameCache::frameFromEntry(const ValueMap& entry, int format,
                                              Texture2D* texture, const std::string& frameName,
                                              const ValueMap& metadata)
{
    FrameGeometry geometry;
    if (!geometryOf(entry, format, &geometry))
        return nullptr;
    SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(
        texture, geometry.rect, geometry.rotated, geometry.offset, geometry.originalSize);
    // Aliases, polygon and anchor are read from layout 3 only.
    if (frame == nullptr || format != 3)
        return frame;
    // The frame is not in _frames yet, which is fine because an alias stores the name and is
    // resolved at lookup.
    addAliases(entry, frameName);
    if (entry.count("vertices") != 0) {
        PolygonInfo polygon;
        const Size textureSize = sizeFromText(field(metadata, "size").asString());
        // A rejected polygon is not fatal: the frame is kept and simply has no mesh.
        if (polygonOf(entry, textureSize, frameName, &polygon))
            frame->setPolygonInfo(polygon);
    }
    // Without this entry the anchor keeps its NaN mark and hasAnchorPoint() stays false.
    if (entry.count("anchor") != 0)
        frame->setAnchorPoint(pointFromText(field(entry, "anchor").asString()));
    return frame;
}

void SpriteFrameCache::addAliases(const ValueMap& entry, const std::string& frameName)
{
    const Value& aliases = field(entry, "aliases");
    if (aliases.getType() != Value::Type::Vector)
        return;
    // An alias that is already known is redirected, so the entry read last wins, unlike with
    // frames.
    for (const Value& alias : aliases.asValueVector())
        _aliases[alias.asString()] = Value(frameName);
}

// A real frame takes precedence over an alias of the same name. The returned pointer is not
// retained for the caller.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = _frames.find(name);
    if (it != _frames.end())
        return it->second;
    auto alias = _aliases.find(name);
    if (alias == _aliases.end())
        return nullptr;
    const std::string target = alias->second.asString();
    if (target.empty())
        return nullptr;
    // One step only: the target is sought among the frames, so an alias naming another alias finds
    // nothing. An alias whose frame has been removed gives null in the same way.
    auto aliased = _frames.find(target);
    return aliased == _frames.end() ? nullptr : aliased->second;
}

// Reads the sheet again to learn its frame names and removes the frames cached under them, even if
// another sheet supplied them. Aliases are left in place.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetName)
{
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(sheetName));
    const ValueMap* frames = mapField(dictionary, "frames");
    if (frames == nullptr)
        return;
    for (const auto& [name, value] : *frames) {
        auto it = _frames.find(name);
        if (it == _frames.end())
            continue;
        // Released before the erase, which invalidates the iterator. Anyone else who retained the
        // frame keeps it alive.
        it->second->release();
        _frames.erase(it);
    }
}

}  // namespace engine
