/*
 * Shows a hint beside the board: a picture of the controller, the pictures of the key to press and
 * a text above them. The constructor loads the shared sheet, measures the room at the side and
 * builds the base picture, whose scale setPrompt then reuses for the key pictures and the label.
 * ControllerManager's current kind decides which art is taken each time pictures are made. All
 * fades run through two timers and two tweens, which update turns into the node's opacity.
 */
#include "game/ui/ControllerPrompt.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "game/app/FirstReport.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/ui/ControllerManager.h"

int ControllerPrompt::_sheetUsers = 0;

namespace {

IntTween fadeTo(int from, int to)
{
    // The timers set the real pace, since update seeks the tween by the timer's progress from 0 to
    // 1.
    return tweeny::from(from).to(to).during(1000).via(tweeny::easing::quadraticOut);
}

float tileSize()
{
    return LayoutMetrics::getInstance()->getTileSize(4);
}

}  // namespace

ControllerPrompt::ControllerPrompt()
{
    engine::Node::init();
    // The sheet is shared by all prompts: the first one loads it and the last one to go removes
    // it. It has to be loaded before buildBasePicture looks up its frame.
    if (_sheetUsers == 0)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    ++_sheetUsers;

    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    const float playableWidth = layout->getPlayableSize().width;
    // Takes 65% of the strip on one side. A window 2000 wide with a playable width of 1000 gives
    // 325, a ratio of 0.325, so the prompt shows; a window 1600 wide gives 195, a ratio of 0.195,
    // and it is hidden.
    sideSpace = (engine::Director::getInstance()->getWinSize().width - playableWidth) * 0.5f * 0.65f;
    // Without room beside the board the prompt would cover it.
    if (playableWidth <= 0 || sideSpace / playableWidth < 0.25f)
        setVisible(false);
    buildBasePicture();

    fadeInTimer.setDuration(1.0f);
    // Both timers start finished, so update leaves the opacity at 0 until a fade is started.
    fadeInTimer.finish();
    fadeOutTimer.setDuration(0.25f);
    fadeOutTimer.finish();
    fadeInTween = fadeTo(0, 255);
    fadeOutTween = fadeTo(255, 0);
    setOpacity(0);
    setPropagatesOpacity(true);
    scheduleUpdate();
}

ControllerPrompt::~ControllerPrompt()
{
    if (--_sheetUsers == 0)
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

void ControllerPrompt::buildBasePicture()
{
    const ControllerManager& controllers = ControllerManager::instance();
    const float tile = tileSize();
    std::string frame = "controller.png";
    float targetHeight = 1.5f * tile;
    if (controllers.isSiriRemote()) {
        frame = controllers.isSiriSecondGen() ? "siriSecondBase.png" : "siriBase.png";
        targetHeight = 2.0f * tile;
    }
    engine::SpriteFrame* art = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    basePicture = art != nullptr ? engine::Sprite::createWithSpriteFrame(art) : nullptr;
    // Without the art baseScale and heightRatio keep their earlier values, and setPrompt allows
    // for a missing base picture.
    if (basePicture == nullptr)
        return;
    const float height = basePicture->getContentSize().height;
    baseScale = height > 0 ? targetHeight / height : 1.0f;
    basePicture->setScale(baseScale);
    const float scaledWidth = basePicture->getScaledContentSize().width;
    // The height is fitted first, then the width if it still overflows. With a target height of
    // 150, art of 400 x 300 gets scale 0.5 and is 200 wide; a side space of 160 brings the scale
    // to 0.4.
    if (scaledWidth > sideSpace && scaledWidth > 0) {
        baseScale *= sideSpace / scaledWidth;
        basePicture->setScale(baseScale);
    }
    // Tells how much the width limit shrank the picture, so the label can shrink with it: 120 high
    // against a target of 150 gives 0.8.
    heightRatio = targetHeight > 0 ? basePicture->getScaledContentSize().height / targetHeight : 1.0f;
    addChild(basePicture);
}

// The pictures below are named at run time, the key's frame name + ".png":
// resource-frame: controllerRT.png
// resource-frame: controllerRightJoystick.png
// resource-frame: dpad.png
// resource-frame: controllerBack.png
// resource-frame: RT.png
// resource-frame: R2.png
// resource-frame: ZR.png
// resource-frame: siriTap.png
// resource-frame: siriSwipe.png
// resource-frame: siriSwipePad.png
// resource-frame: siriBack.png
// resource-frame: siriSecondTap.png
// resource-frame: siriSecondSwipe.png
// resource-frame: siriSecondSwipePad.png
// resource-frame: siriSecondBack.png
std::string ControllerPrompt::frameForKey(const std::string& buttonKey)
{
    struct Row {
        const char* key;
        const char* siriSecond;
        const char* siri;
        const char* gamepad;
    };
    static const Row rows[] = {
        {"rightTrigger", "siriSecondTap", "siriTap", "controllerRT"},
        {"rightJoystick", "siriSecondSwipe", "siriSwipe", "controllerRightJoystick"},
        {"dpad", "siriSecondSwipePad", "siriSwipePad", "dpad"},
        {"back", "siriSecondBack", "siriBack", "controllerBack"},
    };
    const ControllerManager& controllers = ControllerManager::instance();
    for (const Row& row : rows) {
        if (buttonKey != row.key)
            continue;
        if (!controllers.isSiriRemote())
            return row.gamepad;
        // Remotes other than the second generation share the first one's art: "back" gives
        // siriSecondBack for siriSecondGen, but siriBack for siriFirstGen and iOSRemote.
        return controllers.getType() == ControllerType::siriSecondGen ? row.siriSecond : row.siri;
    }
    // A key outside the table is taken as a frame name itself, so callers can ask for a picture
    // directly.
    return buttonKey;
}

std::string ControllerPrompt::triggerOverlay()
{
    const ControllerManager& controllers = ControllerManager::instance();
    if (controllers.isPlayStation())
        return "R2";
    if (controllers.isSwitchPro())
        return "ZR";
    return "RT";
}

// A key that names no frame shows nothing; each such key is reported once.
engine::Sprite* ControllerPrompt::addFramePicture(const std::string& frame)
{
    engine::SpriteFrame* art = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame + ".png");
    if (art == nullptr) {
        if (isFirstReport("controller prompt", frame))
            std::fprintf(stderr, "tilvan: the controller prompt has no picture \"%s\"\n", frame.c_str());
        return nullptr;
    }
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(art);
    // Uses the base picture's scale, so art drawn to the same measure lines up with it.
    picture->setScale(baseScale);
    addChild(picture);
    // Only what is listed in parts is replaced by the next setPrompt; the base picture is not in
    // it and stays.
    parts.push_back(picture);
    return picture;
}

void ControllerPrompt::setPrompt(const std::string& newText, const std::string& buttonKey)
{
    // The text alone decides whether anything is rebuilt, which also keeps a repeated call from
    // restarting the fade.
    if (newText == text)
        return;
    text = newText;
    for (engine::Node* part : parts)
        part->removeFromParent();
    parts.clear();
    // Both pointers referred to children just removed, and either may stay null if its replacement
    // cannot be made.
    label = nullptr;
    buttonPicture = nullptr;

    label = LocManager::getInstance()->createLabelWithText(text, 0, tileSize() * 0.35f);
    if (label != nullptr) {
        label->setScale(heightRatio);
        label->setMaxLineWidth(sideSpace);
        const float pictureHeight = basePicture != nullptr ? basePicture->getScaledContentSize().height : 0.0f;
        // Measured from the middle of the base picture: a picture 120 high and a label 20 high at
        // ratio 0.8 put the text at 60 + 24 = 84.
        label->setPosition(0, pictureHeight * 0.5f + label->getContentSize().height * 1.5f * heightRatio);
        addChild(label);
        parts.push_back(label);
    }
    const std::string frame = frameForKey(buttonKey);
    // On a gamepad the trigger takes two pictures, the name printed on that maker's trigger and
    // controllerRT. A remote has its own single picture for the key.
    if (buttonKey == "rightTrigger" && !ControllerManager::instance().isSiriRemote())
        addFramePicture(triggerOverlay());
    buttonPicture = addFramePicture(frame);

    fadeInTimer.reset();
    // Starts from the present opacity, so changing the text of a visible prompt causes no jump.
    fadeInTween = fadeTo(getOpacity(), 255);
}

void ControllerPrompt::setShown(bool show, float alpha)
{
    if (show == shown)
        return;
    if (show) {
        fadeInTween = fadeTo(getOpacity(), 255);
        fadeInTimer.reset();
        // The opposite timer is finished because update serves the fade-out first: one still
        // running would hold this fade-in back.
        fadeOutTimer.finish();
    } else {
        // The fade-out may stop part way: an alpha of 0.5 ends at opacity 127, leaving the prompt
        // dimmed.
        fadeOutTween = fadeTo(getOpacity(), static_cast<int>(alpha * 255.0f));
        fadeOutTimer.reset();
        fadeInTimer.finish();
    }
    shown = show;
}

void ControllerPrompt::fadeOut(std::function<void()> onDone)
{
    fadeOutTween = fadeTo(getOpacity(), 0);
    // The callback sits on the fade-out timer, which update advances ahead of any fade-in.
    fadeOutTimer.setCallback(onDone);
    fadeOutTimer.reset();
}

void ControllerPrompt::update(float dt)
{
    auto step = [this, dt](Timer& timer, IntTween& tween) {
        timer.update(dt);
        // Kept within 0 and 1 so that the tween stays between its ends and the opacity fits in its
        // byte.
        const float progress = std::min(1.0f, std::max(0.0f, timer.getProgress()));
        setOpacity(static_cast<std::uint8_t>(seekTween(tween, progress)));
    };
    // One fade at a time: while the fade-out runs, the fade-in timer does not advance, so the two
    // never write the opacity in the same frame.
    if (!fadeOutTimer.isDone())
        step(fadeOutTimer, fadeOutTween);
    else if (!fadeInTimer.isDone())
        step(fadeInTimer, fadeInTween);
}
