#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

class AudioManager;

namespace engine {
class Action;
class DrawNode;
class Sprite;
class SpriteFrame;
namespace ui {
class RichText;
}
}  // namespace engine

// The talking mascot: a snake that hangs from the top edge on a thick line of its own colour.
// It lowers its line, lets its body slide in, pops its head in and talks while the owner's
// speech text reveals itself; once the text is shown and the mouth has looped three times it
// closes its mouth and stays, or pulls itself back up out of the screen.
//
// The owner adds it to its scene, builds and places the speech text, and calls update every
// frame: the snake schedules nothing itself, so a snake nobody updates stands still.
class Snake : public engine::Node {
public:
    // The state numbers the owners read.
    static constexpr int kHidden = 0;
    static constexpr int kLoweringLine = 1;
    static constexpr int kBodyEntering = 2;
    static constexpr int kSettling = 3;
    static constexpr int kSnappingBack = 4;
    static constexpr int kRetractingEntryLine = 5;
    static constexpr int kBodyLeaving = 6;
    static constexpr int kRising = 7;
    static constexpr int kLineLeaving = 8;
    static constexpr int kPoppingIn = 9;
    static constexpr int kIdle = 10;
    static constexpr int kTalking = 11;

    Snake();
    ~Snake() override;
    Snake(const Snake&) = delete;
    Snake& operator=(const Snake&) = delete;

    // new, init and autorelease.
    static Snake* create();
    // Has `hold` decode the snake's sheets on the texture cache's loader thread, at the size a
    // snake made now draws them: a board that may bring a lesson asks while it opens, and the
    // lesson's first frame finds them in rather than decoding 27 MB of sheets itself.
    static void holdSheetsAhead(SpriteSheetHold& hold);

    // Starts an entrance at the position (in the parent's space), mirrored when flipped, when
    // hidden; queues it while the exit retracts its line; elsewhere the position is ignored.
    // The speech (may be null) is taken when none is held.
    void slideInFromTop(const engine::Vec2& position, bool flipped, engine::ui::RichText* speech);
    // A (new) speech, and whether to leave once it has been spoken; reopens the mouth when idle.
    void talk(engine::ui::RichText* speech, bool slideOutAfter);
    // Leaves when talking or idle; always drops queued entrances.
    void slideOutToTop();

    void update(float dt) override;
    // Tints head, body and (at its next redraw) the line; not the snake node itself.
    void setColor(const engine::Color3B& color) override;
    // Only the head's animations stop and go on: the board pauses the snake under pop-ups.
    void pause() override;
    void resume() override;

    // How far the owner may move the entry point sideways: 0.44 of the snake's width.
    float getSideOffsetRange() const;
    // Everything a snake entering at the position (mirrored when flipped) may draw over in its
    // parent until it has left again: head and body in every frame they show, bobbing, the
    // head's way out past the top edge, and both lines. The owner keeps its words out of it.
    engine::Rect getDrawnArea(const engine::Vec2& position, bool flipped) const;

    int getState() const { return state; }
    bool getSlideOutAfterTalk() const { return slideOutAfterTalk; }
    // Sounds go to the game's AudioManager unless another is given (tests run one offline).
    void setAudioManager(AudioManager* manager) { audio = manager; }

    engine::Sprite* getHead() const { return head; }
    engine::Sprite* getBody() const { return body; }
    engine::DrawNode* getLineNode() const { return lineNode; }
    float getBobAmplitude() const { return bobAmplitude; }
    float getLineRadius() const { return lineRadius; }

private:
    // The head's and body's sheets (27 MB of texture) go with the snake, which a lesson removes
    // once it is over, instead of staying for the rest of the game.
    SpriteSheetHold sheets;

    struct PendingSlideIn {
        engine::Vec2 position;
        bool flipped = false;
    };

    // The seven animations, in the order they are built.
    enum Animation { TalkIntro, Talk, TalkOutro, PopIn, SnapBack, BodyEnter, BodyExit, AnimationCount };

    void buildHeadAnimations();
    void buildBodyAnimations();
    void buildAnimation(Animation which);
    void buildLineTweens();
    // The line's measures for an entrance at the height y (the snake's own space).
    struct LineGeometry {
        float top = 0.0f;      // where the lines end, a little above the window's top edge
        float radius = 0.0f;
        float exitX = 0.0f;    // the exit line, left of the hanging point
        float exitFoot = 0.0f; // how far below the hanging point the exit line starts
    };
    LineGeometry lineGeometry(float y) const;
    void addDrawnFrame(const engine::SpriteFrame* frame, bool onHead);
    void onTalkFrame(int frame);
    void closeMouth();
    void holdSpeech(engine::ui::RichText* text);
    void releaseSpeech();
    void playSound(int id);
    bool isDone(Animation which) const;
    void setBob(float offset);
    void drawLine(SegmentTween& tween, float progress, bool redraw);

    // Each update step, in the order update runs them.
    void lowerLine(float dt);
    void popInHeadWhenBodyIsIn(float dt);
    bool startTalkingWhenPoppedIn();
    void bob(float dt);
    void stepExit(float dt);
    void finishExit();
    void revealSpeech(float dt);

    int state = kHidden;
    bool slideOutAfterTalk = false;
    engine::Color3B colour = engine::Color3B::WHITE;
    std::array<engine::Action*, AnimationCount> animations{};
    engine::Sprite* head = nullptr;
    engine::Sprite* body = nullptr;
    int talkLoops = 0;
    float scale = 1.0f;
    FloatTween bobTween;
    Timer bobTimer;
    FloatTween slideTween;
    Timer slideTimer;
    SegmentTween lineIn;
    SegmentTween lineRetract;
    SegmentTween lineOut;
    SegmentTween lineUp;
    engine::DrawNode* lineNode = nullptr;
    Timer lineTimer;
    float lineRadius = 0.0f;
    // What the head's and the body's frames cover around the hanging point, unbobbed.
    engine::Rect headArea;
    engine::Rect bodyArea;
    FloatTween riseTween;
    float bobAmplitude = 0.0f;
    std::vector<PendingSlideIn> pendingSlideIns;
    engine::ui::RichText* speech = nullptr;
    std::function<void()> talkFinished;
    float windowHeight = 0.0f;
    AudioManager* audio = nullptr;
};
