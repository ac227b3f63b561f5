#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/ui/BasicPopUp.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace engine {
class Label;
class Sprite;
namespace ui {
class RichText;
}
}
class FillToggle;
class RectangleSprite;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;

// Lays out one small circle per level of a rank, in rows of three from y downwards, each row
// 1.5 size below the last and circles 1.5 size apart. Alignment 1 right-aligns every row on x
// (its last circle centred on x); alignment 0 centres the rows on x. Circles below `cleared`
// show their done icon and a full ring; the first one after them is filled to `partial` (0 to
// 1), the rest are empty. The circles are autoreleased and not added anywhere; count below 1
// gives none. The rank progress card and the results pop-up both draw their circles with it.
std::vector<FillToggle*> createLevelCircles(int count, int cleared, int alignment, const engine::Color3B& ringColour,
                                            const engine::Color3B& iconColour, float size, float x, float y,
                                            float partial);

// Where the player stands in a rank: title and badge, the rank that comes next, a bar and one
// circle per level the rank asks for. Once shown the circles fill one by one, then the bar;
// a bar that reaches the end tells the caller the rank is complete. Gold I, Diamond and casual
// runs, which have no next step, show a still card of the level and the best level instead.
class RankUpProgressPopUp : public BasicPopUp {
public:
    using Callback = std::function<void()>;
    // Per-frame work that ends by returning true.
    using FrameTask = std::function<bool(float dt)>;

    RankUpProgressPopUp() = default;
    ~RankUpProgressPopUp() override;

    // `home` is kept for the callers that hand their home action to every run pop-up; this
    // pop-up never leaves for home itself. `flag` changes nothing shown. False only when the
    // panel cannot be built.
    bool init(SkinType skin, GameMode mode, Rank rank, float gridUnit, float tileSize, Callback home,
              Callback afterRankComplete, Callback rankComplete, Callback finished, int levelsCleared, int level,
              int highestLevel, float levelProgress, bool flag, bool skipBaseInit);
    using BasicPopUp::init;

    void update(float dt) override;
    void setActive(bool active) override;
    void onShown() override;
    // The small pop of a circle that has just been completed.
    void animateInNode(engine::Node* node);

    bool isInformationCard() const { return information; }
    float getProgressFraction() const { return progressFraction; }
    RectangleSprite* getFillBar() const { return fillBar; }
    RectangleSprite* getBarInside() const { return barInside; }
    engine::Label* getRankTitleLabel() const { return titleText; }
    engine::Label* getSubtitleLabel() const { return subtitle; }
    engine::Node* getContentNode() const { return contentNode; }
    engine::Node* getBadgeGroup() const { return badgeGroup; }
    const std::vector<FillToggle*>& getLevelCircles() const { return levelCircles; }
    std::size_t getQueuedCircleCount() const { return circleQueue.size(); }

private:
    struct CircleEntry {
        FillToggle* circle = nullptr;
        FloatTween tween;
        bool cleared = false;
    };

    engine::Node* buildProgress();
    engine::Node* buildInformation();
    // The title and badge both cards share.
    void addTitleAndBadge(engine::Node* content);
    void updateBar(float dt);
    void updateCircles(float dt);
    void runHousekeeping(float dt);
    void onBarDone();
    void replaceContent();

    GameMode mode{};
    Rank rank{};
    int levelsCleared = 0;
    int level = 0;
    int highestLevel = 0;
    float levelProgress = 0.0f;
    float gridUnit = 0.0f;
    float tileSize = 0.0f;
    float progressFraction = 0.0f;
    Timer barTimer;
    FloatTween barTween;
    std::deque<CircleEntry> circleQueue;
    Timer circleTimer;
    SkinType skin = static_cast<SkinType>(10);
    RectangleSprite* fillBar = nullptr;
    RectangleSprite* barInside = nullptr;
    engine::Node* badgeGroup = nullptr;
    engine::Label* titleText = nullptr;
    engine::Label* subtitle = nullptr;
    // The information card's last line of level numbers.
    engine::ui::RichText* lowestLevelLine = nullptr;
    Callback homeCallback;
    Callback afterRankCompleteCallback;
    Callback rankCompleteCallback;
    Callback finishedCallback;
    bool started = false;
    bool information = false;
    engine::Color3B badgeColour = engine::Color3B::BLACK;
    engine::Color3B fillColour = engine::Color3B::BLACK;
    std::vector<FillToggle*> levelCircles;
    std::vector<FrameTask> frameTasks;
    engine::Node* contentNode = nullptr;
    std::vector<Timer> timers;
    float titleLineY = 0.0f;
};
