// The reel that reveals an earned power-up: the screen dims, the reel turns over the board's
// power-up bag while the board stands still, and the power-up is granted when it lands.
#include "game/board/BaseGameScene.h"

#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/board/PowerUpSpinner.h"
#include "game/visual/RectangleSprite.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSpinnerZ = 1000;
constexpr std::uint8_t kSpinnerDimOpacity = 191;

} // namespace

void BaseGameScene::startPowerUpReveal(PowerUpType type, const engine::Color3B& dim)
{
    if (spinnerDim != nullptr || powerUpSpinner != nullptr)
        return;
    spinnerPowerUpType = type;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    spinnerDim = RectangleSprite::create(window);
    if (spinnerDim != nullptr) {
        spinnerDim->setColor(dim);
        spinnerDim->setAnchorPoint(engine::Vec2(0, 0));
        spinnerDim->setPosition(engine::Vec2(0, 0));
        spinnerDim->setOpacity(kSpinnerDimOpacity);
        addChild(spinnerDim, kSpinnerZ);
    }
    // The bag repeats kinds side by side; the reel shows each run of them once.
    std::vector<PowerUpType> reel = _powerUpSlots.bag;
    reel.erase(std::unique(reel.begin(), reel.end()), reel.end());
    powerUpSpinner = PowerUpSpinner::create(type, reel);
    if (powerUpSpinner == nullptr) {
        // Without a reel the power-up still arrives, only without its reveal.
        removePowerUpReveal();
        grantPowerUp(type);
        return;
    }
    powerUpSpinner->setPosition(engine::Vec2(window.width / 2, window.height / 2));
    powerUpSpinner->startSpin();
    addChild(powerUpSpinner, kSpinnerZ);
}

// The reel is stepped by the frame rather than by its own schedule: the frame must know on
// which frame it lands, and nothing but the sound may move before then.
bool BaseGameScene::stepPowerUpReveal(float dt)
{
    if (powerUpSpinner == nullptr)
        return true;
    if (!powerUpSpinner->updateSpin(dt)) {
        AudioManager::getInstance()->update(dt);
        return false;
    }
    grantPowerUp(spinnerPowerUpType);
    removePowerUpReveal();
    return true;
}

void BaseGameScene::removePowerUpReveal()
{
    if (powerUpSpinner != nullptr)
        powerUpSpinner->removeFromParent();
    powerUpSpinner = nullptr;
    if (spinnerDim != nullptr)
        spinnerDim->removeFromParent();
    spinnerDim = nullptr;
}
