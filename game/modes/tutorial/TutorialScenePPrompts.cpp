// The two controller prompts halfway across the margins beside the board, and the texts and
// buttons the tutorial shows in them.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/ControllerPrompt.h"

namespace {

// Below the intro's order, so the intro's layers cover the prompts where they overlap.
constexpr int kPromptOrder = 999999;

// Looks up a translated text by its key. Inside showControllerPrompt the parameter of the same
// name hides this function.
std::string text(const char* key)
{
    return LocManager::getInstance()->getText(key, "");
}

} // namespace

// The one way the methods below show a prompt. It fills the prompt on the given side and marks the
// other as not shown, handing on otherOpacity as the opacity that one is to have.
void TutorialSceneP::showControllerPrompt(const std::string& text, const std::string& action, const std::string& side,
    float otherOpacity)
{
    // Any other word than "left" means the right side.
    const bool left = side == "left";
    // Comes first because it creates the prompt on this side if needed; shown can then be used
    // without a check, while the other side may still be null.
    placeControllerPrompt(left);
    ControllerPrompt* shown = left ? controllerPromptA : controllerPromptB;
    ControllerPrompt* other = left ? controllerPromptB : controllerPromptA;
    shown->setPrompt(text, action);
    shown->setShown(true, 0);
    if (other != nullptr)
        other->setShown(false, otherOpacity);
}

// Each prompt stands halfway across the margin on its side of the board.
void TutorialSceneP::placeControllerPrompt(bool left)
{
    // A reference to the field itself, so a prompt created below is kept for the next call.
    ControllerPrompt*& prompt = left ? controllerPromptA : controllerPromptB;
    if (prompt == nullptr) {
        prompt = new ControllerPrompt();
        // The scene's child list keeps the prompt alive after this, so the field needs no release
        // of its own.
        prompt->autorelease();
        addChild(prompt, kPromptOrder);
    }
    const float window = engine::Director::getInstance()->getWinSize().width;
    const float playable = LayoutMetrics::getInstance()->getPlayableSize().width;
    // A quarter of the spare width is half of one side's margin. With a window of 1000 and a
    // playable width of 600 each margin is 200, and the prompts stand at 100 and 900.
    const float margin = (window - playable) / 4;
    // Set on each call, not just at creation, so the place follows the present window and board.
    prompt->setPosition(
        engine::Vec2(left ? margin : window - margin, _gridRect.origin.y + _gridRect.size.height / 2));
}

void TutorialSceneP::promptStartDragging(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_startDragging), "rightTrigger", side, otherOpacity);
}

// A Siri Remote gets its own wording, but the action shown with it is the same.
void TutorialSceneP::promptSelectTile(const std::string& side, float otherOpacity)
{
    const char* key =
        ControllerManager::instance().isSiriRemote() ? TextKeys::tutController_siriSelectTile : TextKeys::tutController_selectTile;
    showControllerPrompt(text(key), "dpad", side, otherOpacity);
}

void TutorialSceneP::promptFinishMove(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_finishMove), "rightTrigger", side, otherOpacity);
}

void TutorialSceneP::promptHoldToDrag(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_holdToDrag), "controllerA", side, otherOpacity);
}

void TutorialSceneP::promptSlideTiles(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_slideTiles), "dpad", side, otherOpacity);
}

void TutorialSceneP::promptSiriSlideTiles(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_siriSlideTiles), "dpad", side, otherOpacity);
}

// Same text as promptSiriSlideTiles; the two differ in the action shown with it, the joystick here
// and the pad there.
void TutorialSceneP::promptSiriSlideTilesJoystick(const std::string& side, float otherOpacity)
{
    showControllerPrompt(text(TextKeys::tutController_siriSlideTiles), "rightJoystick", side, otherOpacity);
}
