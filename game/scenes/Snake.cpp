/*
 * Animates a talking snake that drops in from the window's top edge, speaks a text and leaves
 * upwards again, as a state machine stepped once a frame. Requests (slideInFromTop, talk,
 * slideOutToTop) change the state or store work, and update moves it on as timers and frame
 * animations end. The entry runs line, body, head, talk; the exit runs settle, snap back, rise,
 * retract, body out, line out. One line timer serves four of these steps, so it is reset before
 * each. The speech text is retained while held and advances only in kTalking.
 */
#include "game/scenes/Snake.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/ui/RichText.h"
#include "game/app/AudioManager.h"
#include "game/visual/SpriteFrames.h"

namespace {

constexpr int kTalkSound = 14;        // "s-snakeTalk"
constexpr int kPopInHeadSound = 15;   // "s-snakePopInHead"
constexpr int kSlideInSound = 16;     // "s-snakeSlideIn"
constexpr int kSlideOutSound = 17;    // "s-snakeSlideOut"

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kHeadHeightShare = 0.1435f;  // of the window's height
constexpr float kBobPeriod = 2.0f;
// Where the line meets head and body, and where the tail leaves the body (the exit line): the
// art is drawn to these numbers.
constexpr float kHangX = 0.638f;
constexpr float kLineThickness = 0.134f;  // body widths
constexpr float kTailLeft = 0.306f;       // body widths left of the hanging point
constexpr float kTailDown = 0.5933333f;   // body heights below the top edge
// The line starts a quarter of a body above the edge, so its upper end is out of sight.
constexpr float kLineOvershoot = 0.25f;   // body heights above the window's top edge
constexpr float kLineSpeed = 8.0f;        // body heights per second
constexpr float kRetractedShare = 0.0125f;

// resource: snake/snake-head-%d.plist 0-1
// resource: snake/snake-body2-%d.plist 0-2
// resource-frame: snake-talk-intro-%03d.png 0-4
// resource-frame: snake-talk-%03d.png 0-16
// resource-frame: snake-talk-outro-%03d.png 1-5
// resource-frame: snake-pop-in-%03d.png 0-16
// resource-frame: snake-snap-back-%03d.png 0-18
// resource-frame: snake-body-enter-top-%03d.png 0-24
// resource-frame: snake-body-exit-top-%03d.png 7-23
// resource: snake/snake-head-0.plist snake/snake-head-1.plist
const char* const kHeadSheets[] = {"snake/snake-head-0", "snake/snake-head-1"};
// In the first head sheet; the talk's first frame is the art's full height.
const char* const kFirstHeadFrame = "snake-talk-intro-000.png";
// resource: snake/snake-body2-0.plist snake/snake-body2-1.plist snake/snake-body2-2.plist
const char* const kBodySheets[] = {"snake/snake-body2-0", "snake/snake-body2-1", "snake/snake-body2-2"};
// The entrance animation ends at frame 023 and the exit animation starts at 008, so frames 024 and
// 007 are set by hand, when talking starts and when the body leaves.
const char* const kBodyRestFrame = "snake-body-enter-top-024.png";
const char* const kBodyAwayFrames[] = {"snake-body-enter-top-000.png", "snake-body-exit-top-023.png"};
const char* const kBodyExitStartFrame = "snake-body-exit-top-007.png";

struct AnimationSpec {
    // The name's parts sit apart so that the series' ranges are the ones declared above.
    const char* pattern;
    int first;
    int count;
    bool forever;
    float speed;
};

// Indexed by the Animation enum, so the rows have to stay in its order. First and count give the
// last frame: 8 and 16 end the body's exit at frame 023.
const AnimationSpec kAnimations[] = {
    {"snake-talk-intro-%03d" ".png", 0, 5, false, 1.0f},
    {"snake-talk-%03d" ".png", 0, 17, true, 0.9f},
    {"snake-talk-outro-%03d" ".png", 1, 5, false, 1.0f},
    {"snake-pop-in-%03d" ".png", 0, 17, false, 1.0f},
    {"snake-snap-back-%03d" ".png", 0, 19, false, 1.0f},
    {"snake-body-enter-top-%03d" ".png", 0, 24, false, 1.0f},
    {"snake-body-exit-top-%03d" ".png", 8, 16, false, 1.0f},
};

// A timer without length counts as not started, so a zero distance moves nothing.
float progressOf(const Timer& timer)
{
    return timer.duration > 0.0f ? timer.getProgress() : 0.0f;
}

engine::Sprite* makeSprite(const char* frameName)
{
    // A missing frame gives an empty sprite instead of null, so the constructor can use head and
    // body unchecked.
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName))
        return sprite;
    engine::printLog("Snake: the frame %s is missing; the snake's sheets are not built", frameName);
    return engine::Sprite::create();
}

template <class Easing>
SegmentTween segment(engine::Vec2 a0, engine::Vec2 b0, engine::Vec2 a1, engine::Vec2 b1, Easing easing)
{
    // Four values run together: the segment's first end goes from a0 to a1 while its second goes
    // from b0 to b1.
    return tweeny::from(a0.x, a0.y, b0.x, b0.y).to(a1.x, a1.y, b1.x, b1.y).during(1000).via(easing);
}

// An even head height keeps the art's pixels whole on every screen.
int headHeightFor(float windowHeight)
{
    // A window 1920 high gives 275.52, cut to 275 and then raised to 276.
    int headHeight = static_cast<int>(windowHeight * kHeadHeightShare);
    return headHeight + headHeight % 2;
}

// Head and body are drawn at one scale; on a small screen their sheets are decoded smaller.
float sheetsDrawnScale(int headHeight)
{
    const float artPixels =
        engine::SpriteFrameCache::frameOriginalSize(std::string(kHeadSheets[0]) + ".plist", kFirstHeadFrame).height;
    // A head 276 high from art 552 high gives 0.5; a height of zero gives 1 and avoids the
    // division.
    return artPixels > 0.0f ? static_cast<float>(headHeight) / artPixels : 1.0f;
}

std::vector<std::string> allSheets()
{
    std::vector<std::string> all(std::begin(kHeadSheets), std::end(kHeadSheets));
    all.insert(all.end(), std::begin(kBodySheets), std::end(kBodySheets));
    return all;
}

}  // namespace

// Takes the scale from the same functions, and the names from the same list, as the constructor,
// so both ask for the sheets at one size.
void Snake::holdSheetsAhead(SpriteSheetHold& hold)
{
    const float windowHeight = engine::Director::getInstance()->getWinSizeInPixels().height;
    const float drawnScale = sheetsDrawnScale(headHeightFor(windowHeight));
    for (const std::string& sheet : allSheets())
        hold.add(sheet, SheetLoad::ahead, drawnScale);
}

Snake* Snake::create()
{
    auto* snake = new Snake();
    return engine::autoreleaseIfInitialised(snake, snake->init());
}

Snake::Snake()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    windowHeight = window.height;
    const int headHeight = headHeightFor(windowHeight);
    // All five at once: their pictures decode side by side, where one after another they held
    // up the frame the lesson opens on for 80 ms. Held ahead (holdSheetsAhead), they are in.
    sheets.addNow(allSheets(), sheetsDrawnScale(headHeight));

    // The sheets have to be in by now: from here on frames are looked up by name.
    head = makeSprite(kFirstHeadFrame);
    head->setColor(colour);
    const float artHeight = head->getContentSize().height;
    scale = artHeight > 0.0f ? static_cast<float>(headHeight) / artHeight : 1.0f;
    head->setScale(scale);
    // Needs the scale set already, since buildAnimation also measures what the frames cover with
    // it.
    buildHeadAnimations();
    head->runAction(animations[TalkOutro]);

    body = makeSprite(kBodyAwayFrames[0]);
    body->setColor(colour);
    body->setScale(scale);
    buildBodyAnimations();
    // The two body frames set outside the animations: at rest while talking, and the exit's first.
    for (const char* name : {kBodyRestFrame, kBodyExitStartFrame})
        addDrawnFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name), false);

    // Both hang from the same point on their top edge, so the snake's origin is where the line
    // meets them.
    head->setAnchorPoint(engine::Vec2(kHangX, 1.0f));
    body->setAnchorPoint(engine::Vec2(kHangX, 1.0f));
    lineNode = engine::DrawNode::create(2.0f);
    addChild(lineNode);
    addChild(body);
    addChild(head);
    head->setVisible(false);
    // The snake's own size is its body's, which the entry point's sideways range is measured by.
    setContentSize(engine::Size(body->getContentSize().width * scale, body->getContentSize().height * scale));

    // A head drawn 276 high bobs by 8.625. The tween dips by that much at half the period and is
    // back at rest at its end, so restarting it shows no jump.
    bobAmplitude = head->getContentSize().height * scale / 32.0f;
    bobTween = tweeny::from(0.0f)
                   .to(-bobAmplitude)
                   .during(1000)
                   .via(tweeny::easing::quadraticInOut)
                   .to(0.0f)
                   .during(1000)
                   .via(tweeny::easing::quadraticInOut);
    bobTimer.setDuration(kBobPeriod);
    slideTimer.setDuration(bobTimer.duration * 0.5f);
    // The position is not the final one yet; slideInFromTop builds these again after setting it.
    buildLineTweens();
}

Snake::~Snake()
{
    // The action manager keeps a node with running actions alive: let go of head and body.
    head->stopAllActions();
    body->stopAllActions();
    // Gives back the references taken in buildAnimation.
    for (engine::Action*& action : animations) {
        if (action != nullptr)
            action->release();
        action = nullptr;
    }
    releaseSpeech();
}

void Snake::buildHeadAnimations()
{
    for (Animation which : {TalkIntro, Talk, TalkOutro, PopIn, SnapBack})
        buildAnimation(which);
}

void Snake::buildBodyAnimations()
{
    buildAnimation(BodyEnter);
    buildAnimation(BodyExit);
}

void Snake::buildAnimation(Animation which)
{
    const AnimationSpec& spec = kAnimations[which];
    std::vector<engine::SpriteFrame*> frames = buildSpriteFrames(spec.pattern, spec.first, spec.count);
    std::function<void(int)> onFrame;
    if (which == Talk)
        onFrame = [this](int frame) { onTalkFrame(frame); };
    animations[which] = createFrameAnimation(frames, kFrameTime, spec.forever, spec.speed, std::move(onFrame));
    // Retained because the same action object is run again on later visits and is asked isDone
    // after it has ended.
    animations[which]->retain();
    // The talk intro is kept but never run.
    if (which != TalkIntro)
        for (const engine::SpriteFrame* frame : frames)
            addDrawnFrame(frame, which != BodyEnter && which != BodyExit);
    // Comes last, since the loop above still reads the frames.
    releaseSpriteFrames(frames);
}

void Snake::addDrawnFrame(const engine::SpriteFrame* frame, bool onHead)
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The body's away look is drawn as empty frames: they cover nothing.
    if (frame == nullptr || frame == cache->getSpriteFrameByName(kBodyAwayFrames[0]) ||
        frame == cache->getSpriteFrameByName(kBodyAwayFrames[1]))
        return;
    engine::Rect& area = onHead ? headArea : bodyArea;
    const engine::Rect cover = frameCover(frame, engine::Vec2(kHangX, 1.0f), scale);
    // An area without width has no frame yet and takes the first cover whole; joining the two
    // would stretch it to the empty rectangle's corner.
    area = area.size.width > 0.0f ? area.unionWith(cover) : cover;
}

Snake::LineGeometry Snake::lineGeometry(float y) const
{
    const float bodyWidth = body->getContentSize().width * scale;
    const float bodyHeight = body->getContentSize().height * scale;
    // Distances from the hanging point. In a window 1920 high, with y at 1000 and a body 400 high,
    // the top is 920 + 100 = 1020 and the exit line's foot is 237.3 below.
    return {(windowHeight - y) + kLineOvershoot * bodyHeight, bodyWidth * kLineThickness * 0.5f,
            -kTailLeft * bodyWidth, kTailDown * bodyHeight};
}

// Everything in the snake's own space, from the position the entrance starts at.
void Snake::buildLineTweens()
{
    const float bodyHeight = body->getContentSize().height * scale;
    const LineGeometry line = lineGeometry(getPositionY());
    const float c = line.top;
    lineRadius = line.radius;
    const float d = line.exitX;
    const float e = line.exitFoot;
    using engine::Vec2;
    const auto linear = tweeny::easing::linear;
    const auto quarticOut = tweeny::easing::quarticOut;
    // Entry: both ends start at the top and the second drops to the hanging point. Retract: the
    // first end follows it down. Out: the second end grows from the tail's foot to the top. Up:
    // the lower end catches up with the upper one.
    lineIn = segment(Vec2(0, c), Vec2(0, c), Vec2(0, c), Vec2(0, 0), linear);
    lineRetract = segment(Vec2(0, c), Vec2(0, 0), Vec2(0, kRetractedShare * c), Vec2(0, 0), linear);
    lineOut = segment(Vec2(d, -e), Vec2(d, -e), Vec2(d, -e), Vec2(d, c), quarticOut);
    lineUp = segment(Vec2(d, 0), Vec2(d, c), Vec2(d, c), Vec2(d, c), quarticOut);
    // The head covers the same distance as the tip of lineOut, from -e to c, with the same easing
    // and timer, so it keeps a fixed distance from the growing line's end.
    riseTween = tweeny::from(0.0f).to(c + e).during(1000).via(quarticOut);
    const float speed = bodyHeight * kLineSpeed;
    // A top of 1020 and a body 400 high give 1020 / 3200, about 0.32 seconds. A body without
    // height gives 0, which progressOf reads as not started.
    lineTimer.setDuration(speed > 0.0f ? std::fabs(c) / speed : 0.0f);
}

void Snake::onTalkFrame(int frame)
{
    if (frame == 1 || frame == 5 || frame == 10 || frame == 15)
        playSound(kTalkSound);
    // Frame 1 comes once a round, so this counts the rounds begun, which revealSpeech waits for.
    if (frame == 1)
        ++talkLoops;
}

void Snake::closeMouth()
{
    // talk runs this at once for a text already revealed, whatever the state; unless the mouth is
    // moving there is nothing to close.
    if (state != kTalking)
        return;
    head->stopAction(animations[Talk]);
    head->runAction(animations[TalkOutro]);
    state = kIdle;
}

void Snake::holdSpeech(engine::ui::RichText* text)
{
    // Overwrites the pointer without releasing it, so callers make sure first that no speech is
    // held.
    text->retain();
    speech = text;
}

void Snake::releaseSpeech()
{
    if (speech != nullptr)
        speech->release();
    speech = nullptr;
}

void Snake::playSound(int id)
{
    if (audio == nullptr)
        audio = AudioManager::getInstance();
    audio->playSound(id);
}

bool Snake::isDone(Animation which) const
{
    return animations[which]->isDone();
}

void Snake::setBob(float offset)
{
    head->setPosition(engine::Vec2(0, offset));
    // Head and body move against each other: a negative offset lowers the head and lifts the body
    // by the same amount.
    body->setPosition(engine::Vec2(0, -offset));
}

void Snake::drawLine(SegmentTween& tween, float progress, bool redraw)
{
    if (redraw)
        lineNode->clear();
    // The four values come in the order segment took them: x and y of the first end, then of the
    // second.
    const auto ends = seekTween(tween, progress);
    lineNode->drawSegment(engine::Vec2(ends[0], ends[1]), engine::Vec2(ends[2], ends[3]), lineRadius,
                          engine::Color4F(colour, 1.0f));
}

// --- Requests -------------------------------------------------------------------------------

void Snake::slideInFromTop(const engine::Vec2& position, bool flipped, engine::ui::RichText* text)
{
    slideOutAfterTalk = false;
    if (state == kRising || state == kLineLeaving) {
        // Waits for the exit to end; finishExit then uses only the latest request.
        pendingSlideIns.push_back({position, flipped});
    } else if (state == kHidden) {
        setPosition(position);
        setScaleX(flipped ? -1.0f : 1.0f);
        // Follows setPosition, because the line's length depends on the snake's height in the
        // window.
        buildLineTweens();
        lineTimer.reset();
        state = kLoweringLine;
        playSound(kSlideInSound);
    }
    // A text already held stays, which also lets finishExit pass the held text back in without
    // retaining it twice.
    if (text != nullptr && speech == nullptr) {
        holdSpeech(text);
        talkFinished = [this] { closeMouth(); };
    }
}

void Snake::talk(engine::ui::RichText* text, bool slideOutAfter)
{
    slideOutAfterTalk = slideOutAfter;
    if (text != nullptr) {
        releaseSpeech();
        if (slideOutAfter) {
            talkFinished = [this] {
                head->stopAllActions();
                head->runAction(animations[TalkOutro]);
                slideOutToTop();
            };
        } else {
            talkFinished = [this] { closeMouth(); };
        }
        // Nothing is left to reveal, so the callback runs at once; the text is not held and the
        // mouth does not open.
        if (text->isRevealComplete()) {
            // A copy: the callback may replace itself.
            const std::function<void()> finished = talkFinished;
            finished();
            return;
        }
        holdSpeech(text);
    }
    // During the entrance the text just waits, and startTalkingWhenPoppedIn opens the mouth. If
    // the snake is talking already, the loop goes on and its round count is kept.
    if (state == kIdle) {
        head->stopAction(animations[TalkOutro]);
        head->runAction(animations[Talk]);
        state = kTalking;
        talkLoops = 0;
    }
}

void Snake::slideOutToTop()
{
    if (state == kIdle || state == kTalking) {
        // Settling starts from where the bob has left the head, so nothing jumps.
        const float y0 = head->getPositionY();
        slideTween = tweeny::from(y0).to(0.0f).during(1000).via(tweeny::easing::quadraticInOut);
        // The time follows the distance: 0.125 seconds from the bob's lowest point, 0.0625 from
        // half way, none from rest.
        slideTimer.setDuration(bobAmplitude > 0.0f ? std::fabs(y0) / bobAmplitude * 0.125f : 0.0f);
        slideTimer.reset();
        state = kSettling;
    }
    // Asking to leave also cancels the waiting slide-ins, in whatever state the snake is.
    pendingSlideIns.clear();
}

void Snake::setColor(const engine::Color3B& color)
{
    colour = color;
    head->setColor(color);
    body->setColor(color);
}

void Snake::pause()
{
    // Holds the head's actions only; the timers that update advances are not touched here.
    if (animations[Talk] != nullptr)
        head->pause();
}

void Snake::resume()
{
    if (head != nullptr)
        head->resume();
}

float Snake::getSideOffsetRange() const
{
    // A flipped snake has a scale of -1, so the sign is dropped: a body 300 wide gives 132 either
    // way.
    return 0.44f * getContentSize().width * std::fabs(getScaleX());
}

engine::Rect Snake::getDrawnArea(const engine::Vec2& position, bool flipped) const
{
    // Works from the position passed in, not the snake's own, so the area can be asked for before
    // the snake is placed there.
    const LineGeometry line = lineGeometry(position.y);
    // The head dips by the bob and leaves upwards by the rise; the body bobs up.
    engine::Rect area(headArea.origin.x, headArea.getMinY() - bobAmplitude, headArea.size.width,
                      headArea.size.height + bobAmplitude + line.top + line.exitFoot);
    area = area.unionWith(
        engine::Rect(bodyArea.origin, engine::Size(bodyArea.size.width, bodyArea.size.height + bobAmplitude)));
    // The lines are drawn with round ends.
    const float r = line.radius;
    area = area.unionWith(engine::Rect(-r, -r, 2 * r, line.top + 2 * r));
    area = area.unionWith(
        engine::Rect(line.exitX - r, -line.exitFoot - r, 2 * r, line.top + line.exitFoot + 2 * r));
    // Mirrored about the hanging point: a span from -50 to 200 becomes one from -200 to 50.
    if (flipped)
        area.origin.x = -area.getMaxX();
    area.origin = area.origin + position;
    return area;
}

// --- The frame ------------------------------------------------------------------------------

void Snake::update(float dt)
{
    lowerLine(dt);
    popInHeadWhenBodyIsIn(dt);
    const bool startedTalking = startTalkingWhenPoppedIn();
    // The exit states are tested as a range, so they have to stay next to one another in the enum.
    // The bob rests in them because stepExit places the head itself.
    const bool still = state == kLoweringLine || (state >= kSettling && state <= kLineLeaving);
    if (startedTalking || !still)
        bob(dt);
    stepExit(dt);
    // Comes last, so a talk that began earlier in this call reveals its text in the same frame.
    revealSpeech(dt);
}

void Snake::lowerLine(float dt)
{
    if (state != kLoweringLine)
        return;
    lineTimer.update(dt);
    drawLine(lineIn, progressOf(lineTimer), true);
    if (lineTimer.isDone()) {
        state = kBodyEntering;
        // popInHeadWhenBodyIsIn asks isDone later in the same update, so running a used animation
        // again has to leave it not done, or the head would pop in at once.
        body->runAction(animations[BodyEnter]);
    }
}

void Snake::popInHeadWhenBodyIsIn(float dt)
{
    if (state != kBodyEntering || !isDone(BodyEnter))
        return;
    head->setVisible(true);
    head->runAction(animations[PopIn]);
    state = kPoppingIn;
    // Spends this frame's time on the animation right away.
    animations[PopIn]->step(dt);
    playSound(kPopInHeadSound);
}

bool Snake::startTalkingWhenPoppedIn()
{
    if (state != kPoppingIn || !isDone(PopIn))
        return false;
    head->stopAction(animations[PopIn]);
    head->runAction(animations[Talk]);
    // Into the loop at once, so the mouth is already moving on the first talking frame.
    animations[Talk]->step(0.15f);
    animations[Talk]->step(0.15f);
    body->setSpriteFrameByName(kBodyRestFrame);
    state = kTalking;
    // Reset after the two steps, so a round counted during them does not shorten the talk.
    talkLoops = 0;
    return true;
}

void Snake::bob(float dt)
{
    bobTimer.update(dt);
    if (bobTimer.isDone())
        bobTimer.reset();
    setBob(seekTween(bobTween, progressOf(bobTimer)));
}

void Snake::stepExit(float dt)
{
    switch (state) {
    case kSettling:
        slideTimer.update(dt);
        setBob(seekTween(slideTween, progressOf(slideTimer)));
        if (slideTimer.isDone()) {
            state = kSnappingBack;
            // The talk or its outro may still be running and would set head frames against the
            // snap-back.
            head->stopAllActions();
            body->stopAllActions();
            head->runAction(animations[SnapBack]);
            playSound(kSlideOutSound);
        }
        break;
    case kSnappingBack:
        if (isDone(SnapBack)) {
            state = kRising;
            lineTimer.reset();
        }
        break;
    case kRising: {
        lineTimer.update(dt);
        const float progress = progressOf(lineTimer);
        // Added, not redrawn: the entry line stays while the exit line grows beside it.
        drawLine(lineOut, progress, false);
        head->setPosition(engine::Vec2(0, seekTween(riseTween, progress)));
        if (lineTimer.isDone()) {
            lineTimer.reset();
            state = kRetractingEntryLine;
        }
        break;
    }
    case kRetractingEntryLine:
        lineTimer.update(dt);
        // Clears the segments piled up while rising, draws the exit line in full, then adds the
        // shrinking entry line beside it.
        drawLine(lineOut, 1.0f, true);
        drawLine(lineRetract, progressOf(lineTimer), false);
        if (lineTimer.isDone()) {
            state = kBodyLeaving;
            body->setSpriteFrameByName(kBodyExitStartFrame);
            body->runAction(animations[BodyExit]);
        }
        break;
    case kBodyLeaving:
        // At progress 0 this is the exit line from the body's top edge upwards, held still while
        // the body leaves.
        drawLine(lineUp, 0.0f, true);
        if (isDone(BodyExit)) {
            state = kLineLeaving;
            lineTimer.reset();
        }
        break;
    case kLineLeaving:
        lineTimer.update(dt);
        drawLine(lineUp, progressOf(lineTimer), true);
        if (lineTimer.isDone())
            finishExit();
        break;
    default:
        break;
    }
}

void Snake::finishExit()
{
    // Set before the waiting slide-in is started: in kLineLeaving, slideInFromTop would queue it
    // again and the clear below would drop it.
    state = kHidden;
    head->setVisible(false);
    if (!pendingSlideIns.empty()) {
        const PendingSlideIn last = pendingSlideIns.back();
        slideInFromTop(last.position, last.flipped, speech);
        pendingSlideIns.clear();
    }
    lineNode->clear();
}

void Snake::revealSpeech(float dt)
{
    if (speech == nullptr || state != kTalking)
        return;
    speech->update(dt);
    // Both conditions count: a short text still waits for the third round to begin, and a long one
    // keeps the mouth moving until it is revealed.
    if (!speech->isRevealComplete() || talkLoops < 3)
        return;
    // Released before the callback runs, so a new text the callback holds is not the one let go.
    releaseSpeech();
    if (talkFinished) {
        // A copy: the callback may replace itself.
        const std::function<void()> finished = talkFinished;
        finished();
    }
}
