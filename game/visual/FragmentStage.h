#pragma once

#include <cstddef>

namespace engine {
class Sprite;
}

// Effect sprites draw through a fragment stage of the resources paired with the built-in
// textured-sprite vertex stage, and set its uniforms by name.

// Installs a new program state on the sprite; false, with the sprite left as it was and a
// line logged, when the shader file is missing or empty.
bool useFragmentStageFromFile(engine::Sprite& sprite, const char* file);
// A uniform the sprite's program lacks is ignored.
void setSpriteUniform(engine::Sprite& sprite, const char* name, const void* data, std::size_t size);
void setSpriteUniform(engine::Sprite& sprite, const char* name, float value);
// "u_PMatrix": the Director's projection as it is now.
void setSpriteProjectionUniform(engine::Sprite& sprite);
