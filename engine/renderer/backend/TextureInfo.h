#pragma once

#include <vector>

namespace engine::backend {

class TextureBackend;

// The textures bound at one sampler location, each retained while listed.
class TextureInfo {
public:
    TextureInfo() = default;
    TextureInfo(const TextureInfo& other);
    TextureInfo& operator=(const TextureInfo& other);
    ~TextureInfo();

    // Replaces whatever was listed with this one texture at this slot.
    void set(int slot, TextureBackend* texture);

    const std::vector<int>& getSlots() const { return _slots; }
    const std::vector<TextureBackend*>& getTextures() const { return _textures; }

private:
    void retainTextures();
    void releaseTextures();

    std::vector<int> _slots;
    std::vector<TextureBackend*> _textures;
};

}  // namespace engine::backend
