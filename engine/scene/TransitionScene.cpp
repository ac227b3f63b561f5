#include "engine/scene/TransitionScene.h"

namespace engine {

TransitionScene::~TransitionScene() = default;

} // namespace engine
