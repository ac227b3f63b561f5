/*
 * Replaces a sprite's fragment shader with one read from a file and sets uniforms by name. The
 * setters write to the program state the sprite holds at that moment, so the shader goes in first
 * and its uniforms after it.
 */
#include "game/visual/FragmentStage.h"

#include <string>

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

bool useFragmentStageFromFile(engine::Sprite& sprite, const char* file)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string text = files->getStringFromFile(files->fullPathForFilename(file));
    if (text.empty()) {
        engine::printLog("Shader file %s is missing or empty: the sprite draws as it is", file);
        return false;
    }
    engine::backend::ProgramState* before = sprite.getProgramState();
    sprite.setProgramFromSources(engine::positionTextureColorVert, text.c_str());
    // Success is judged by whether the sprite now holds a different program state.
    return sprite.getProgramState() != before;
}

void setSpriteUniform(engine::Sprite& sprite, const char* name, const void* data, std::size_t size)
{
    engine::backend::ProgramState* state = sprite.getProgramState();
    if (state != nullptr)
        state->setUniform(state->getUniformLocation(name), data, size);
}

void setSpriteUniform(engine::Sprite& sprite, const char* name, float value)
{
    // The size passed is that of one float, so the uniform has to be a single float as well.
    setSpriteUniform(sprite, name, &value, sizeof value);
}

void setSpriteProjectionUniform(engine::Sprite& sprite)
{
    // Read at the time of the call, so a projection that changes later needs another call.
    const engine::Mat4& projection =
        engine::Director::getInstance()->getMatrix(engine::Director::MatrixStackType::PROJECTION);
    setSpriteUniform(sprite, "u_PMatrix", projection.m, sizeof projection.m);
}
