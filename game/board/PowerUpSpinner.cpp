/*
 * Spins a vertical reel of power-up icons behind a frame and stops it on a chosen kind. init
 * orders the kinds, closes the loop and builds the reel; startSpin fixes the distance and time,
 * and updateSpin, called every frame, moves the reel and then plays a short scale bounce. The
 * travelled distance keeps growing while the reel's position is that distance wrapped to one loop.
 * The jump back goes unseen because the first item is repeated at the end.
 */
#include "game/board/PowerUpSpinner.h"

#include "engine/content/ClippingRectangleNode.h"
#include "engine/content/Sprite.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/PowerUp.h"
#include "game/board/TileType.h"
#include "game/visual/BlurSprite.h"
#include "game/visual/Easing.h"
#include "game/visual/GradientRect.h"
#include "game/visual/SkinPalette.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char* kBigBackground = "collectBoxBackgroundBig.png";
constexpr float kBlurSamples = 14.0f;
// Distance per second averaged over the spin: 2600 units take 2 seconds.
constexpr float kSpeed = 1300.0f;
constexpr float kLandingSeconds = 0.75f;
constexpr float kDefaultSpinSeconds = 2.0f;
constexpr int kTickSound = 79;
constexpr int kStopSound = 80;

// The minimal-standard generator: multiplier 48271, modulus 2^31 - 1.
class MinimalStandard {
public:
    // A state of 0 would stay 0 forever under multiplication, so a seed that reduces to 0 becomes
    // 1.
    explicit MinimalStandard(std::uint32_t seed) : _state(seed % kModulus == 0 ? 1 : seed % kModulus) {}
    std::uint32_t next()
    {
        // The product needs 64 bits, as the state can be close to 2^31 before it is multiplied.
        _state = static_cast<std::uint32_t>((static_cast<std::uint64_t>(_state) * 48271u) % kModulus);
        return _state;
    }

private:
    static constexpr std::uint64_t kModulus = 2147483647u;
    std::uint32_t _state;
};

engine::Color3B colourOf(PowerUpType kind)
{
    const int t = static_cast<int>(kind);
    if (t >= 0 && t <= 3)
        return getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), static_cast<TileType>(t));
    if (t >= 5 && t <= 7)
        return engine::Color3B(0, 0, 0);
    return engine::Color3B(255, 255, 255);
}

} // namespace

PowerUpSpinner* PowerUpSpinner::create(PowerUpType target, std::vector<PowerUpType> kinds)
{
    auto* spinner = new (std::nothrow) PowerUpSpinner();
    if (spinner == nullptr)
        return nullptr;
    if (!spinner->init(target, std::move(kinds))) {
        delete spinner;
        return nullptr;
    }
    spinner->autorelease();
    return spinner;
}

// The seed is fixed, so the same list always ends up in the same order.
void PowerUpSpinner::shuffle(std::vector<PowerUpType>& kinds)
{
    // Written out rather than left to std::shuffle, whose draws differ between libraries.
    MinimalStandard generator(1);
    // Fisher-Yates from the back. For {a, b, c} the first draw, 48271, leaves remainder 1 and
    // swaps the last two; the second, 182605794, is even and swaps the first two, giving {c, a,
    // b}.
    for (std::size_t i = kinds.size(); i > 1; --i) {
        const std::size_t j = generator.next() % i;
        std::swap(kinds[i - 1], kinds[j]);
    }
}

engine::Node* PowerUpSpinner::getWindow() const
{
    return _window;
}

PowerUpSpinner::PowerUpSpinner()
{
    _spinTimer.setIdle(kDefaultSpinSeconds);
    _landingTimer.setIdle(kLandingSeconds);
}

PowerUpSpinner::~PowerUpSpinner() = default;

bool PowerUpSpinner::init(PowerUpType target, std::vector<PowerUpType> kinds)
{
    if (!engine::Node::init())
        return false;
    // Guarantees that the search for the target below succeeds and that the list has a front
    // element to repeat.
    if (std::find(kinds.begin(), kinds.end(), target) == kinds.end())
        kinds.push_back(target);
    if (kinds.size() > 1)
        shuffle(kinds);
    // Closes the loop: {c, a, b} becomes {c, a, b, c}. A target at the front is still found at
    // index 0, not at the copy.
    kinds.push_back(kinds.front());
    _kinds = std::move(kinds);
    _targetIndex = static_cast<int>(std::find(_kinds.begin(), _kinds.end(), target) - _kinds.begin());

    _frontBox = PowerUp::createArt("collectBox.png");
    // The frame's size sets the height of a reel step, so nothing can be laid out without it. For
    // the same reason buildReel has to wait until the frame and the item height are set.
    if (_frontBox == nullptr)
        return false;
    _frontBox->setColor(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
    const engine::Size item = _frontBox->getContentSize();
    _itemHeight = item.height;
    buildReel();

    const engine::Vec2 inset(1.0f, 1.0f);
    // Clips one unit inside the frame on each side: a 100 by 100 item gives a 98 by 98 window
    // starting at (-49, -49).
    _window = engine::ClippingRectangleNode::create(engine::Rect(
        engine::Vec2(-item.width / 2, -item.height / 2) + inset, engine::Size(item.width - 2, item.height - 2)));
    _window->addChild(_reel);
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    // Fits the frame's width to a tile: 50 wide with a tile of 40 gives 0.8. The landing bounce
    // scales relative to this value.
    _baseScale = item.width > 0 ? tile / item.width : 1.0f;
    _window->setScale(_baseScale);
    _frontBox->setScale(_baseScale);
    addChild(_window);
    addChild(_frontBox);
    return true;
}

void PowerUpSpinner::buildReel()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    _skinSheet.show(skin);
    _reel = engine::Node::create();
    // Gives the backgrounds a parent of their own. Their z orders grow with the index, up to 11
    // for ten entries, and directly on the reel they would rise above the trails at 2 and the
    // icons at 5.
    engine::Node* holder = engine::Node::create();
    _reel->addChild(holder);
    const float h = _itemHeight;
    const engine::Size item = _frontBox->getContentSize();
    const int last = static_cast<int>(_kinds.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const PowerUpType kind = _kinds[static_cast<std::size_t>(i)];
        const engine::Color3B colour = colourOf(kind);
        // Items run downwards, so raising the reel by i item heights centres item i in the window.
        const float y = -static_cast<float>(i) * h;
        BlurSprite* background =
            PowerUp::loadArt(kBigBackground) ? BlurSprite::create(kBigBackground) : nullptr;
        if (background != nullptr) {
            background->setSampleNum(kBlurSamples);
            background->setColor(colour);
            background->setPosition(0.0f, y);
            holder->addChild(background, i + 2);
            _backgrounds.push_back(background);
        }
        const std::string iconFile = getSkinCollectBoxTexture(skin, kind);
        BlurSprite* icon = PowerUp::loadArt(iconFile) ? BlurSprite::create(iconFile.c_str()) : nullptr;
        if (icon != nullptr) {
            icon->setSampleNum(kBlurSamples);
            if (kind == PowerUpType::add)
                icon->setColor(engine::Color3B(0, 0, 0));
            icon->setPosition(0.0f, y);
            _reel->addChild(icon, 5);
            _icons.push_back(icon);
        }
        // The trail fades in above each item; the repeated last item trails its predecessor.
        const engine::Color3B trailColour = i == last && i > 0 ? colourOf(_kinds[static_cast<std::size_t>(i - 1)]) : colour;
        auto* trail = new (std::nothrow) GradientRect();
        if (trail != nullptr && trail->init(item, engine::Color4B(trailColour.r, trailColour.g, trailColour.b, 0),
                                    engine::Color4B(trailColour.r, trailColour.g, trailColour.b, 255))) {
            trail->autorelease();
            trail->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
            // The anchor is at the top, so a trail hangs from just inside its item's lower edge
            // over the next one: with a height of 100, item 1's starts at -149. The last trail
            // goes over item 0 instead, at 51, so both copies of the first item look alike when
            // the reel wraps.
            trail->setPosition(0.0f, i == last ? 1.0f + h / 2 : 1.0f - h / 2 - static_cast<float>(i) * h);
            _reel->addChild(trail, 2);
            _trails.push_back(trail);
        } else {
            // Reached when either the allocation or init failed; deleting null does nothing.
            delete trail;
        }
    }
    // Leaves out the repeated item: four entries of height 100 make a loop of 300.
    _totalLength = static_cast<float>(last) * h;
}

void PowerUpSpinner::startSpin()
{
    _lastIndex = 0;
    _spinning = true;
    const int entries = static_cast<int>(_kinds.size()) - 1;
    const float turns = entries <= 5 ? 3.0f : 2.0f;
    const float perItem = entries > 0 ? _totalLength / static_cast<float>(entries) : 0.0f;
    // Whole turns plus the way to the target. A loop of 300 with three items and target index 1
    // gives 3 * 300 + 100 = 1000, or about 0.77 seconds. Index 0 counts as one more full loop,
    // which ends on the same picture.
    _distance = _totalLength * turns + perItem * static_cast<float>(_targetIndex == 0 ? entries : _targetIndex);
    _spinTimer.restart(_distance / kSpeed);
    _landingTimer.setIdle(kLandingSeconds);
}

// Returns true only in the call in which the landing bounce finishes; calls before and after it
// return false.
bool PowerUpSpinner::updateSpin(float dt)
{
    // Uses the progress of the previous frame, since the timer moves afterwards. The calls during
    // the landing see the finished spin and clear the rest of the blur.
    stepBlur();
    if (_spinning && _spinTimer.updateAndCheck(dt)) {
        _spinning = false;
        // Lands exactly on the target rather than where the last frame left the reel.
        if (_reel != nullptr)
            _reel->setPositionY(wrapOnReel(_distance));
        _landingTimer.restart(kLandingSeconds);
        AudioManager::getInstance()->playSound(kStopSound);
        IOSUtilities::hapticFeedback(2);
    }
    if (_spinning)
        stepReel();
    if (_landingTimer.isDone())
        return false;
    _landingTimer.update(dt);
    const float progress = _landingTimer.getProgress();
    // Springs from 60 percent of the base scale to the full one: with a base of 0.8, from 0.48 to
    // 0.8. Window and frame take the same value so that they stay aligned.
    const float scale = 0.6f * _baseScale + 0.4f * _baseScale * static_cast<float>(elasticOut(progress));
    if (_window != nullptr)
        _window->setScale(scale);
    if (_frontBox != nullptr)
        _frontBox->setScale(scale);
    return _landingTimer.isDone();
}

void PowerUpSpinner::stepBlur()
{
    const float e = easeOutQuadUnit(_spinTimer.getProgress());
    // The blur radius starts at 45 percent of the item height and shrinks to nothing as the reel
    // slows, and the trails shorten with it.
    for (BlurSprite* icon : _icons)
        icon->setBlurRadius(_itemHeight * 0.45f * (1.0f - e));
    for (GradientRect* trail : _trails)
        trail->setScaleY(1.0f - e);
}

void PowerUpSpinner::stepReel()
{
    const float p = _spinTimer.getProgress();
    // Cubic ease-out: halfway through the time, 0.875 of the way is done, so 875 of a distance of
    // 1000.
    const float y = _distance * ((p - 1.0f) * (p - 1.0f) * (p - 1.0f) + 1.0f);
    // Counts items over the whole run, not within one loop: 875 at height 100 is item 8. A frame
    // that passes several items still ticks once.
    const int index = _itemHeight > 0 ? static_cast<int>(std::floor(y / _itemHeight)) : 0;
    if (index != _lastIndex) {
        AudioManager::getInstance()->playSound(kTickSound);
        IOSUtilities::hapticFeedback(0);
    }
    _lastIndex = index;
    if (_reel != nullptr)
        _reel->setPositionY(wrapOnReel(y));
}

float PowerUpSpinner::wrapOnReel(float y) const
{
    // Avoids dividing by 0 when the items have no height.
    if (_totalLength <= 0.0f)
        return 0.0f;
    // Removes the whole loops: with a length of 300, 875 becomes 275, and the final 1000 becomes
    // 100, which centres item 1.
    return y - std::floor(y / _totalLength) * _totalLength;
}
