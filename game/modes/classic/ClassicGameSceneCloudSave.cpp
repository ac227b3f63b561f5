#include "game/modes/classic/ClassicGameScene.h"

// A newer copy of the slot in the cloud is offered by the end-of-run work.
void ClassicGameScene::offerNewerCloudSave() {}
