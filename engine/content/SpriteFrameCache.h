#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// The process-wide registry of named sprite frames, filled from sprite sheets: property lists
// that describe many images packed into one texture (layouts 0 to 3). A frame, once cached,
// wins over any later frame of the same name until it is removed. The cache keeps no record of
// loaded sheets: adding one again re-reads it, removing one reads it to learn its names.
// Main thread only.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    // The next getInstance makes a new, empty cache.
    static void destroyInstance();

    // A missing sheet, a sheet without frames or a texture that cannot load changes nothing.
    void addSpriteFramesWithFile(const std::string& sheetName);
    void addSpriteFramesWithDictionaryAndTexturePath(const ValueMap& dictionary,
                                                     const std::string& texturePath,
                                                     const std::string& sheetName);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                       const std::string& sheetName);
    // Null when neither a frame nor an alias has the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Aliases stay: one that named a removed frame then finds nothing.
    void removeSpriteFramesFromFile(const std::string& sheetName);

    // The texture file a sheet names, or the sheet's own name with ".png" for its extension.
    static std::string texturePathForSheet(const ValueMap& dictionary,
                                           const std::string& sheetName);
    // The size in pixels a frame of a sheet had before it was trimmed, read from the sheet
    // without loading its picture; zero when the sheet or the frame is missing.
    static Size frameOriginalSize(const std::string& sheetName, const std::string& frameName);

private:
    SpriteFrameCache();
    ~SpriteFrameCache() override;

    SpriteFrame* frameFromEntry(const ValueMap& entry, int format, Texture2D* texture,
                                const std::string& frameName, const ValueMap& metadata);
    void addAliases(const ValueMap& entry, const std::string& frameName);

    ValueMap _aliases;
    std::unordered_map<std::string, SpriteFrame*> _frames;
};

}  // namespace engine
