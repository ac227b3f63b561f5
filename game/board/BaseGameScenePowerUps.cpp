/*
 * Builds, charges, pulses and saves three boxes placed in a row over the grid. The state that
 * decides things lives in _powerUpSlots, and the nodes in _powerUps are brought in line with it
 * through syncPowerUpSlot, so a change goes to the slots first and then to the node. useSuperPower
 * is where progress is settled: it may upgrade a box or earn one, and earning grants a box and
 * settles again. Two timers stepped with dt then animate the result, one growing the charging
 * box's fill and one pulsing the charged boxes. Frames and fills hang from a shared container,
 * while the boxes and the indicator are children of the scene itself.
 */
#include "game/board/BaseGameScene.h"

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/PowerUp.h"
#include "game/board/PowerUpRecord.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/visual/Easing.h"
#include "game/visual/PowerUpProgress.h"
#include "game/visual/PowerUpSwapAll.h"
#include "game/visual/SkinPalette.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBoxZ = 1510;
constexpr int kRestingOpacity = 127;
constexpr float kChargeSeconds = 0.25f;
constexpr float kPulseSeconds = 1.0f;
constexpr int kRaisedSlotZ = 999998;
constexpr int kBoxAppearSound = 81;
constexpr const char* kAnimationName = "powers";
// The row of the grid touch manager that holds the charged boxes.
constexpr int kBoxFocusRow = 1;

// 1 up to 2 over 0.55 s easing out, back to 1 over 0.45 s easing in.
float pulseValue(float progress)
{
    // Progress runs from 0 to 1 and is turned into seconds so that both parts of the curve can be
    // timed separately.
    const float t = progress * kPulseSeconds;
    if (t < 0.55f)
        return 1.0f + easeOutQuadUnit(t / 0.55f);
    // The fourth power keeps the box large for most of the way back and drops it late: at 0.775 s
    // x is 0.5 and the value is still 1.9375. The cap on x stops the value from falling below 1 at
    // the end.
    const float x = std::min((t - 0.55f) / 0.45f, 1.0f);
    return 2.0f - x * x * x * x;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building the boxes

void BaseGameScene::createPowerUps(PowerUpType left, PowerUpType middle, PowerUpType right, int chargingIndex,
    bool animate)
{
    // Leaving before removePowerUps means that boxes already standing stay as they are when
    // power-ups are off.
    if (!_powerUpsEnabled)
        return;
    // The pending pick points at a box node that is about to be removed. Its slot number has to be
    // read while _powerUps still holds that node, and the pick is pointed at the new node in the
    // same slot further down.
    const int pickSlot = _swapAllPick != nullptr ? getPowerUpSlotIndex(_swapAllPick->powerUp) : -1;
    removePowerUps();

    // Drawn even where a remembered kind stands in, so a restored run takes the same random
    // numbers after this as before.
    std::array<PowerUpType, PowerUpSlots::kCount> drawn{};
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        drawn[index] = static_cast<PowerUpType>(randomInt(0, 7));
        if (_rememberedKinds[i] != PowerUpType::none)
            drawn[index] = _rememberedKinds[i];
        // A remembered kind counts for one build and is then forgotten, so the next build uses its
        // own draw.
        _rememberedKinds[i] = PowerUpType::none;
    }
    _powerUpSlots.create({left, middle, right}, drawn, {_rememberedSuper[0], _rememberedSuper[1], _rememberedSuper[2]},
        chargingIndex);

    _powerUpFrameContainer = engine::Node::create();
    addChild(_powerUpFrameContainer, kBoxZ);
    // This sprite is never added to the scene; it is made to read the art's width. With a tile of
    // 100 and art 60 wide, the scale is 0.3 * 100 / 60 = 0.5 and the box is 30 wide. Without the
    // art both values are zero, which also avoids a division by zero.
    engine::Sprite* measure = PowerUp::createArt("collectBox.png");
    const float artWidth = measure != nullptr ? measure->getContentSize().width : 0.0f;
    _powerUpRestScale = artWidth > 0 ? 0.3f * _tileSize / artWidth : 0.0f;
    _powerUpBoxSize = artWidth * _powerUpRestScale;

    const float middleX = engine::Director::getInstance()->getWinSizeInPixels().width / 2;
    const float y = _gridTop + 0.15f * (_topBandHeight - _tileSize / 2);
    // Centres lie one and a half boxes apart, which leaves half a box between neighbours. For a
    // box of 30 on a screen 400 wide they fall at 155, 200 and 245.
    _powerUpCentres[PowerUpSlots::kLeft] = engine::Vec2(middleX - 1.5f * _powerUpBoxSize, y);
    _powerUpCentres[PowerUpSlots::kMiddle] = engine::Vec2(middleX, y);
    _powerUpCentres[PowerUpSlots::kRight] = engine::Vec2(middleX + 1.5f * _powerUpBoxSize, y);

    buildPowerUpBox(PowerUpSlots::kMiddle, _powerUpSlots.slots[PowerUpSlots::kMiddle].type);
    _superChargeIndicator = new PowerUpProgress();
    // Until init succeeds the indicator is owned here, so a failed one is deleted by hand. The
    // pointer is then cleared because the other methods test it for null before use.
    if (_superChargeIndicator->init(_powerUpBoxSize)) {
        _superChargeIndicator->autorelease();
        _superChargeIndicator->setVisible(false);
        addChild(_superChargeIndicator, kBoxZ);
    } else {
        delete _superChargeIndicator;
        _superChargeIndicator = nullptr;
    }
    buildPowerUpBox(PowerUpSlots::kLeft, _powerUpSlots.slots[PowerUpSlots::kLeft].type);
    buildPowerUpBox(PowerUpSlots::kRight, _powerUpSlots.slots[PowerUpSlots::kRight].type);
    // Charged flags reach the nodes here, after all three boxes exist, and before the appear
    // animation below looks at them.
    for (int i = 0; i < PowerUpSlots::kCount; ++i)
        syncPowerUpSlot(i);
    if (pickSlot >= 0 && _swapAllPick != nullptr)
        _swapAllPick->powerUp = _powerUps[pickSlot];

    // When the caller names all three kinds, the indicator starts out shown instead of waiting for
    // useSuperPower to turn it on.
    const bool allGiven = left != PowerUpType::none && middle != PowerUpType::none && right != PowerUpType::none;
    if (allGiven) {
        _powerUpSlots.indicatorShown = true;
        showSuperChargeIndicatorBelowCharging();
    }

    if (animate) {
        // Uncharged boxes are skipped without using up a delay. If the left and right boxes are
        // charged, the left appears after 1 s and the right after 1.25 s.
        float delay = 1.0f;
        for (PowerUp* slot : _powerUps) {
            if (slot == nullptr || !slot->charged)
                continue;
            // The count goes up when an animation is queued and down in its end callback.
            // stepPowerUpPulse stays out while it is above zero, since both would otherwise write
            // the same scale.
            ++_powerUpsAnimatingIn;
            slot->setScale(0.0f);
            animateInNode(
                slot, delay, _powerUpRestScale, [] { AudioManager::getInstance()->playSound(kBoxAppearSound); },
                [this] { --_powerUpsAnimatingIn; }, kAnimationName);
            delay += 0.25f;
        }
    }
    useSuperPower();
}

void BaseGameScene::removePowerUps()
{
    // Animations are finished before the count is reset and the nodes go. An end callback running
    // after the reset would take the count below zero.
    finishAnimationsNamed(kAnimationName);
    _powerUpsAnimatingIn = 0;
    clearPowerUpPreviews();
    _selectedPowerUp = nullptr;
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        // An entry is null when its art or node could not be created, so the parts of a slot are
        // tested one by one.
        for (engine::Node* node : {static_cast<engine::Node*>(_powerUps[i]),
                 static_cast<engine::Node*>(_powerUpFrames[i]), static_cast<engine::Node*>(_powerUpBackgrounds[i])})
            if (node != nullptr)
                node->removeFromParent();
        _powerUps[i] = nullptr;
        _powerUpFrames[i] = nullptr;
        _powerUpBackgrounds[i] = nullptr;
    }
    if (_powerUpFrameContainer != nullptr)
        _powerUpFrameContainer->removeFromParent();
    _powerUpFrameContainer = nullptr;
    if (_superChargeIndicator != nullptr)
        _superChargeIndicator->removeFromParent();
    _superChargeIndicator = nullptr;
    _powerUpSlots.indicatorShown = false;
}

// Needs the container, the centres and the rest scale that createPowerUps sets beforehand. A part
// that cannot be created is stored as null and the rest of the box is still built.
void BaseGameScene::buildPowerUpBox(int index, PowerUpType type)
{
    const engine::Vec2 centre = _powerUpCentres[index];
    const engine::Color3B colour = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
    engine::Sprite* frame = PowerUp::createArt("collectBox.png");
    if (frame != nullptr) {
        frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        frame->setPosition(centre);
        frame->setScale(_powerUpRestScale);
        frame->setOpacity(kRestingOpacity);
        frame->setColor(colour);
        _powerUpFrameContainer->addChild(frame);
    }
    _powerUpFrames[index] = frame;
    // The charge fills the box from its bottom edge.
    engine::Sprite* fill = PowerUp::createArt("collectBoxBackground.png");
    if (fill != nullptr) {
        // Anchoring the fill at its bottom middle and placing it on the box's lower edge makes a
        // growing vertical scale rise upwards. A scale of zero is an empty box.
        fill->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        fill->setPosition(centre.x, centre.y - _powerUpBoxSize / 2);
        fill->setOpacity(kRestingOpacity);
        fill->setColor(colour);
        fill->setScaleX(_powerUpRestScale);
        fill->setScaleY(0.0f);
        _powerUpFrameContainer->addChild(fill);
    }
    _powerUpBackgrounds[index] = fill;
    PowerUp* slot = PowerUp::create(type, centre.x, centre.y);
    if (slot != nullptr) {
        slot->setScale(_powerUpRestScale);
        slot->super = _rememberedSuper[index];
        addChild(slot, kBoxZ);
    }
    _powerUps[index] = slot;
}

// The box shows what the rules hold for its slot.
void BaseGameScene::syncPowerUpSlot(int index)
{
    PowerUp* node = _powerUps[index];
    if (node == nullptr)
        return;
    const PowerUpSlot& slot = _powerUpSlots.slots[static_cast<std::size_t>(index)];
    if (node->type != slot.type)
        node->changeType(slot.type);
    // Visibility is compared as well as the flag, so a box whose visibility has drifted from its
    // charge is set again even if the flag already agrees.
    if (node->charged != slot.charged || node->isVisible() != slot.charged)
        node->setCharged(slot.charged);
    node->super = slot.super;
}

PowerUp* BaseGameScene::getPowerUpSlot(int index) const
{
    return index >= 0 && index < PowerUpSlots::kCount ? _powerUps[index] : nullptr;
}

bool BaseGameScene::isAnyPowerUpCharged() const
{
    for (int index = 0; index < PowerUpSlots::kCount; ++index)
        if (_powerUps[index] != nullptr && _powerUpSlots.slots[static_cast<std::size_t>(index)].charged)
            return true;
    return false;
}

int BaseGameScene::getPowerUpSlotIndex(const PowerUp* slot) const
{
    // An empty slot also holds null, so without this test a null argument would match the first
    // empty slot and return its index.
    if (slot == nullptr)
        return -1;
    for (int i = 0; i < PowerUpSlots::kCount; ++i)
        if (_powerUps[i] == slot)
            return i;
    return -1;
}

PowerUp* BaseGameScene::getChargingPowerUp() const
{
    return getPowerUpSlot(_powerUpSlots.charging);
}

// Null means that no slot is charging or that its fill art is absent. useSuperPower tells the
// slots whether a fill exists, and stepPowerUpCharge has nothing to grow without one.
engine::Sprite* BaseGameScene::getChargingFill() const
{
    const int index = _powerUpSlots.charging;
    return index >= 0 && index < PowerUpSlots::kCount ? _powerUpBackgrounds[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Charging

int BaseGameScene::getPowerUpChargeGoal()
{
    return 5;
}

void BaseGameScene::rebuildPowerUpBag(const std::set<PowerUpType>& excluded)
{
    _powerUpSlots.bag = PowerUpSlots::buildBag(excluded);
}

void BaseGameScene::earnPowerUp(PowerUpType type)
{
    // The goal is spent before the grant because grantPowerUp ends in useSuperPower, which decides
    // again from whatever progress is left.
    _powerUpSlots.spendGoal(getPowerUpChargeGoal());
    grantPowerUp(type);
}

void BaseGameScene::grantPowerUp(PowerUpType type)
{
    // The index is kept from before the grant, since granting can move charging to another slot
    // while the box to refresh is the one that was charging.
    const int index = _powerUpSlots.charging;
    _powerUpSlots.grant(type);
    syncPowerUpSlot(index);
    if (PowerUp* slot = getPowerUpSlot(index))
        slot->setScale(_powerUpRestScale);
    if (_powerUpBackgrounds[index] != nullptr)
        _powerUpBackgrounds[index]->setScaleY(0.0f);
    useSuperPower();
}

void BaseGameScene::setPowerUpCharge(int progress, int goal)
{
    _powerUpSlots.progress = progress;
    _powerUpSlots.goal = goal;
    _powerUpSlots.repairGoal(getPowerUpChargeGoal());
}

bool BaseGameScene::superPowersEnabled() const
{
    const nlohmann::json& config = getConfig();
    if (!config.is_object())
        return false;
    const auto it = config.find(SaveKeys::superPowersEnabled);
    // The type is tested before reading because get<bool> throws on a value that is not a boolean.
    // A missing key, a number or a string therefore counts as off.
    return it != config.end() && it->is_boolean() && it->get<bool>();
}

void BaseGameScene::useSuperPower()
{
    if (_powerUps[PowerUpSlots::kMiddle] == nullptr)
        return;
    _powerUpSlots.repairGoal(getPowerUpChargeGoal());
    const bool superOn = superPowersEnabled();
    const PowerUpSettle decided =
        _powerUpSlots.decide(superOn, getChargingFill() != nullptr, [this] { return randomUInt(); });
    if (decided.outcome == PowerUpSettle::Outcome::upgraded) {
        syncPowerUpSlot(decided.upgradedSlot);
        if (GameDataManager* data = GameDataManager::getInstance())
            data->incrementPlayerStat("usedSuperPowerCount");
        showSuperChargeIndicatorBelowCharging();
        if (_superChargeIndicator != nullptr)
            _superChargeIndicator->setProgress(0.0f);
    } else if (decided.outcome == PowerUpSettle::Outcome::earn) {
        // This leads back into useSuperPower through grantPowerUp. The inner pass finishes
        // completely before the display is settled below, so the outer pass works from the state
        // after the grant.
        earnPowerUp(decided.earned);
    }
    const PowerUpChargeDisplay display = _powerUpSlots.settleDisplay(superOn);
    if (_superChargeIndicator != nullptr) {
        // A positive change shows the indicator and moves it under the charging box, and a
        // negative one hides it. With no change it is still hidden if the slots say it is not
        // shown.
        if (display.indicatorChange > 0)
            showSuperChargeIndicatorBelowCharging();
        else if (display.indicatorChange < 0 || !_powerUpSlots.indicatorShown)
            _superChargeIndicator->setVisible(false);
        _superChargeIndicator->setProgress(display.indicatorFill);
    }
    if (display.grows) {
        _powerUpChargeGrowth = display.growth;
        _powerUpChargeTimer.restart(kChargeSeconds);
    }
    // Charged flags may have changed above, and the focus points are built from them.
    refreshPowerUpFocusPoints();
}

void BaseGameScene::showSuperChargeIndicatorBelowCharging()
{
    if (_superChargeIndicator == nullptr)
        return;
    // The charging index can lie outside the slots, so it is clamped before it picks a centre: -1
    // gives the left box and 3 the right one.
    const int index = std::clamp(_powerUpSlots.charging, 0, PowerUpSlots::kCount - 1);
    _superChargeIndicator->setPosition(_powerUpCentres[index] - engine::Vec2(0.0f, _powerUpBoxSize));
    _superChargeIndicator->setVisible(true);
}

void BaseGameScene::refreshPowerUpFocusPoints()
{
    if (_gridTouchManager == nullptr)
        return;
    // The row is emptied first so that repeated calls do not pile up points and a box that lost
    // its charge loses its point.
    _gridTouchManager->clearRow(kBoxFocusRow);
    for (int i = 0; i < PowerUpSlots::kCount; ++i)
        if (_powerUps[i] != nullptr && _powerUps[i]->charged)
            _gridTouchManager->addTouchPoint(kBoxFocusRow, _powerUpCentres[i].x, _powerUpCentres[i].y);
}

void BaseGameScene::selectNextPowerUpToCharge()
{
    _powerUpSlots.selectNextToCharge();
}

void BaseGameScene::stepPowerUpCharge(float dt)
{
    engine::Sprite* fill = getChargingFill();
    if (fill == nullptr || _powerUpChargeTimer.isDone())
        return;
    _powerUpChargeTimer.update(dt);
    const float e = easeInOutQuadUnit(_powerUpChargeTimer.getProgress());
    const float shown = _powerUpSlots.shownFraction;
    // The shown fraction stays fixed while the growth is eased in on top of it. From 0.4 with a
    // growth of 0.2 the fill passes 0.5 halfway and ends at 0.6, and it is capped at a full box.
    fill->setScaleY(_powerUpRestScale * std::min(shown + _powerUpChargeGrowth * e, 1.0f));
    // The next growth starts where this one ended rather than from an empty box.
    if (_powerUpChargeTimer.isDone())
        _powerUpSlots.shownFraction = std::min(shown + _powerUpChargeGrowth, 1.0f);
}

void BaseGameScene::stepPowerUpPulse(float dt)
{
    if (_powerUpPulseTimer.isDone() || _powerUpsAnimatingIn > 0)
        return;
    // While a box is selected the pulse is held at its start and the other boxes rest at normal
    // size, so pulsing begins afresh once the selection ends.
    if (_selectedPowerUp != nullptr) {
        resetPowerUpScales();
        _powerUpPulseTimer.restart(kPulseSeconds);
        return;
    }
    if (!_powerUpsEnabled || _powerUps[PowerUpSlots::kMiddle] == nullptr)
        return;
    _powerUpPulseTimer.update(dt);
    const float value = pulseValue(_powerUpPulseTimer.getProgress());
    for (PowerUp* slot : _powerUps)
        if (slot != nullptr)
            slot->setZOrder(kRaisedSlotZ);
    int chosen = -1;
    for (int k = 0; k < PowerUpSlots::kCount; ++k) {
        // The search starts at the remembered box and wraps round. From index 1 with just the left
        // box charged it tries 1, 2 and then 0.
        const int index = (_powerUpPulseIndex + k) % PowerUpSlots::kCount;
        if (_powerUps[index] != nullptr && _powerUps[index]->charged) {
            chosen = index;
            break;
        }
    }
    if (chosen < 0) {
        _powerUpPulseTimer.setIdle(kPulseSeconds);
        return;
    }
    _powerUpPulseIndex = chosen;
    // The value and the chosen box were both fixed before this restart, so the lines below still
    // write the finished box's final size. The next box takes over on the following step.
    if (_powerUpPulseTimer.isDone() && _powerUpPulseCycling) {
        _powerUpPulseTimer.restart(kPulseSeconds);
        _powerUpPulseIndex = (_powerUpPulseIndex + 1) % PowerUpSlots::kCount;
    }
    _powerUps[chosen]->setZOrder(zOrder::powerUpsTemp);
    _powerUps[chosen]->setScale(value * _powerUpRestScale);
}

// ---------------------------------------------------------------------------------------------
// Showing and saving

void BaseGameScene::setPowerUpsVisible(bool visible)
{
    if (_powerUps[PowerUpSlots::kMiddle] == nullptr)
        return;
    // Showing the boxes again must not reveal an uncharged one, and the indicator likewise comes
    // back only if it was meant to be shown.
    for (PowerUp* slot : _powerUps)
        if (slot != nullptr)
            slot->setVisible(visible && slot->charged);
    if (_superChargeIndicator != nullptr)
        _superChargeIndicator->setVisible(visible && _powerUpSlots.indicatorShown);
    if (_powerUpFrameContainer != nullptr)
        _powerUpFrameContainer->setVisible(visible);
}

void BaseGameScene::resetPowerUpScales()
{
    for (PowerUp* slot : _powerUps)
        if (slot != nullptr && slot != _selectedPowerUp)
            slot->setScale(_powerUpRestScale);
}

// Kind, charge and super flag are taken from the nodes, while progress and goal come from the
// slots. A slot without a node stays unmarked in the record, and with no node at all the selected
// index is written as -1.
void BaseGameScene::writePowerUpState(nlohmann::json& run) const
{
    PowerUpRecord record;
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const PowerUp* slot = _powerUps[i];
        if (slot == nullptr)
            continue;
        record.built[static_cast<std::size_t>(i)] = true;
        record.slots[static_cast<std::size_t>(i)] = {slot->type, slot->charged, slot->super};
    }
    const bool anySlot = std::find(record.built.begin(), record.built.end(), true) != record.built.end();
    record.selected = anySlot ? _powerUpSlots.charging : -1;
    record.progress = _powerUpSlots.progress;
    record.goal = _powerUpSlots.goal;
    record.write(run);
}
