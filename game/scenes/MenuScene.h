#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/LayerColor.h"

namespace engine {
class EventListener;
class Label;
class Scene;
class Sprite;
}
class AudioManager;
class GCTouchManager;
class MainMenuModeSelectPopUp;
class PopUpManager;
class SimpleButton;
enum class GameMode : std::int32_t;
enum class SkinType : std::int32_t;

// The main menu and the hub of the game: the logo (dropping in with its sounds at the end of
// the start-up road, resting otherwise), the pager of mode cards that starts every run, the
// corner button to the main-menu panel and, top right, the Game Center access point or a
// ranking button. Every scene that leaves a run or a setting comes back here.
class MenuScene : public engine::LayerColor {
public:
    // The start-up road passes fromLaunch true (the save is then not written here) and whether
    // it showed the logos (their sheets are loaded: the logo drops in); every other caller
    // passes (false, false). A menu that cannot be built leaves the scene empty.
    static engine::Scene* createScene(bool fromLaunch, bool showLogos);

    MenuScene() = default;
    ~MenuScene() override;
    using engine::LayerColor::init;

    bool init(bool fromLaunch, bool showLogos);
    void createNewMenu();
    // The off-screen target through which a controller reaches the access point; made once.
    SimpleButton* createFakeGCButton();
    // Opens the main-menu panel unless a pop-up is shown; the button is not used.
    virtual void cornerPressed(SimpleButton* button);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // The layer's own colour lies wholly under the backdrop: not drawn at all.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // A card chosen on the pager: continue the mode's saved run or open its selection scene.
    void onModeSelected(GameMode mode);

    // Where the menu plays and loads sounds; null for the game's own manager. Tests hand in
    // an offline one.
    static void setAudioManager(AudioManager* audio);
    static AudioManager* audio();

    // The tile types whose skin colours fill the background and tint the full stop.
    static int backdropTileFor(SkinType skin);
    static int accentTileFor(SkinType skin);
    // The corner button's place in a W x H window; u is the grid unit, t a four-column tile,
    // playableWidth the playable column's width.
    static engine::Vec2 menuButtonPosition(float width, float height, float u, float t, float playableWidth);

    int getBackdropTile() const { return backdropTile; }
    int getAccentTile() const { return accentTile; }
    PopUpManager* getPopUpManager() const { return popUpManager; }
    SimpleButton* getMenuButton() const { return menuButton; }
    SimpleButton* getRankingButton() const { return rankingButton; }
    SimpleButton* getAccessPointButton() const { return accessPointButton; }
    SimpleButton* getLogoButton() const { return logoButton; }
    engine::Label* getVersionLabel() const { return versionLabel; }
    engine::Sprite* getLogo() const { return logo; }
    engine::Sprite* getLogoDot() const { return logoDot; }
    bool isLogoAnimated() const { return animatedLogo != nullptr; }
    MainMenuModeSelectPopUp* getModePager() const { return modePager; }
    GCTouchManager* getMenuFocusManager() const { return menuFocusManager; }
    GCTouchManager* getMenuKeyManager() const { return menuKeyManager; }
    bool isMenuFocusEnabled() const { return menuFocusEnabled; }

private:
    void createLogo(float width, float height);
    void createStillLogo(const engine::Vec2& place);
    void createAnimatedLogo(float scaleWidth, const engine::Vec2& place);
    void restLogoWhenDropped();
    void createVersionLabel();
    void createMenuButton();
    void createRankingButton();
    void rebuildForNewSize();
    void onStackChanged(bool shown);
    void onPagerFocus(bool pagerActive);
    void startTutorial();
    void changeSkin(SkinType skin);
    void startClassic();
    void startCasual();
    void showCorruptSaveNotice(GameMode mode);
    void playLogoFrameSound(int frame);

    int backdropTile = 0;
    int accentTile = 1;
    engine::Sprite* animatedLogo = nullptr;
    engine::Sprite* animatedDot = nullptr;
    // The drop's sheets, loaded for the logo until it rests or the menu is left.
    bool logoSheetsLoaded = false;
    engine::Label* layoutLabel = nullptr;
    engine::Label* versionLabel = nullptr;
    float tileSize = 0.0f;
    float layoutUnit = 0.0f;
    GCTouchManager* menuFocusManager = nullptr;
    bool menuFocusEnabled = false;
    GCTouchManager* menuKeyManager = nullptr;
    SimpleButton* accessPointButton = nullptr;
    std::vector<engine::EventListener*> listeners;
    PopUpManager* popUpManager = nullptr;
    SimpleButton* menuButton = nullptr;
    bool fromLaunch = false;
    bool showLogos = false;
    MainMenuModeSelectPopUp* modePager = nullptr;
    // Beside the fields above: the logo's parts and the two buttons the checks look at.
    engine::Sprite* logo = nullptr;
    engine::Sprite* logoDot = nullptr;
    SimpleButton* logoButton = nullptr;
    SimpleButton* rankingButton = nullptr;
};

// A saved run may have been played in another skin than the current one: its sounds come
// from that skin's family. The current skin is left as it is.
void reloadBanksForSavedSkin();
