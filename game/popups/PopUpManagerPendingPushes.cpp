// The pushes whose pop-ups are not built yet. Each one's own issue replaces it here with the
// real push (and this file goes once all three have): until then the options rows that call
// them leave the stack as it is and say so.
#include "game/popups/PopUpManager.h"

#include "engine/platform/Log.h"

void PopUpManager::pushSaveSlotSelect()
{
    engine::printLog("the save-slot chooser is not part of this build yet");
}

void PopUpManager::pushDebug()
{
    engine::printLog("the debug panel is not part of this build yet");
}

void PopUpManager::pushDevDebug()
{
    engine::printLog("the developer panel is not part of this build yet");
}
