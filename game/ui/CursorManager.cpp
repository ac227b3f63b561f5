/*
 * Sets itself up as a plain node and does nothing else.
 */
#include "game/ui/CursorManager.h"

CursorManager::CursorManager()
{
    engine::Node::init();
}

CursorManager::~CursorManager() = default;
