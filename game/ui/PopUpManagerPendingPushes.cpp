// The developer panels' pushes, until the panels themselves are written: the options rows that
// call them leave the stack as it is and say so. Each moves to its panel's own push file.
#include "game/ui/PopUpManager.h"

#include "engine/platform/Log.h"

void PopUpManager::pushDebug()
{
    engine::printLog("the debug panel is not part of this build yet");
}

void PopUpManager::pushDevDebug()
{
    engine::printLog("the developer panel is not part of this build yet");
}
