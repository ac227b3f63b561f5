/*
 * Defines the effect base's virtual destructor out of line, once.
 */
#include "game/visual/TileEffectNode.h"

TileEffectNode::~TileEffectNode() = default;
