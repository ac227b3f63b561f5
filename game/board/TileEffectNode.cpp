/*
 * Defines the tile effects' shared base class destructor out of line.
 */
#include "game/board/TileEffectNode.h"

TileEffectNode::~TileEffectNode() = default;
