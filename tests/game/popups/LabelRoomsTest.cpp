// Every button and switch label of the menus, the options and the pop-ups, in every language
// the game ships, at a phone's and at a tablet's window: each label stays within its room,
// clear of the icon's square and of a switch, with no word cut across its lines. The menu's
// mode cards too: each subtitle stays between the title and the card's picture. At the phone's
// window the texts of the menu, the save cards, the options and the mode cards in Arabic,
// Japanese, Korean and Chinese are drawn at no less than 0.8 of their English size, unless their
// own width asks for less (and then as large as it allows), and the bands behind the cards'
// texts are as tall as in English; the rank progress card's lines, in every language, at no
// less than 0.8 of the size they are set at. The save cards: an empty slot's note between its
// button and the heading strip, and each statistic's words and number on one line, not one
// under the other. The save card's rank bar and the mode card's play caption stand against the
// texts around them in the tall-lined faces as in English, and the corner menus' long rows keep
// 0.8 of their English size, on two lines where one would not hold them. Every wrapping label and
// rich text on them breaks its lines where its language lets a line break.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AffineTransform.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/LabelType.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/app/TempoTrackType.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/GameModePopUp.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/popups/MainMenuPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/SaveSlotPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/ui/LabelFit.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/RoundedToggleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "tests/game/board/PromptLines.h"
#include "tests/game/popups/LanguageWindowFixture.h"

namespace tilvan::test {
namespace {

// A label that breaks its room, for the failure message.
struct CrowdedLabel {
    std::string popUp;
    std::string text;
    std::string why;
};

// The languages are dealt round into three parts, each a suite of its own, so the parts run
// side by side; the slower system-font languages are dealt first, so each part has one or two.
constexpr std::size_t kLanguageParts = 3;

std::vector<std::string> languagesOfPart(std::size_t part)
{
    std::vector<std::string> codes = IOSUtilities::getLocalizations();
    std::stable_partition(codes.begin(), codes.end(), [](const std::string& code) {
        return LocManager::isCjkOrArabic(code);
    });
    std::vector<std::string> dealt;
    for (std::size_t index = part; index < codes.size(); index += kLanguageParts)
        dealt.push_back(codes[index]);
    return dealt;
}

template <int W, int H, engine::DeviceProfile::Idiom Idiom, std::size_t Part>
class LabelRoomsOn : public LanguageWindowOn<W, H, Idiom> {
protected:
    void SetUp() override
    {
        LanguageWindowOn<W, H, Idiom>::SetUp();
        if (::testing::Test::IsSkipped() || !this->ready)
            return;
        // A slot played before, beside the empty ones, so the save cards show their statistics.
        nlohmann::json played{{"tutorialComplete", true}, {"saveDate", "2026-03-01T10:20:30Z"},
                              {"tempo", {{"highScore", 4500}}}, {"classic", {{"highScore", 800}}},
                              {"classicRun", {{"score", 3120}, {"rank", 2}}}};
        ASSERT_TRUE(GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(1), played, true));
    }

    // The menu, the save cards and the options, with the questions their buttons ask.
    static void openMenuSavesAndOptions(PopUpManager* popUps)
    {
        const std::function<void()> none;
        popUps->pushMainMenu(none, none, none, nullptr);
        askTheirQuestions(popUps);
        popUps->pushSaveSlotSelect();
        askTheirQuestions(popUps);
        popUps->pushOptions(none);
    }

    // Every pop-up a player can open from the menus, the options and a run's menus, with the
    // announcements and questions the game shows, stacked on one manager.
    static void openEverything(PopUpManager* popUps)
    {
        const std::function<void()> none;
        const LocManager* texts = LocManager::getInstance();
        openMenuSavesAndOptions(popUps);
        popUps->pushLanguageSelect();
        popUps->pushCredits();
        popUps->pushSkinSelect(GameMode::classic);
        popUps->pushRankSelect(GameMode::casual, false);
        popUps->pushTrackSelect();
        popUps->pushTempoModeSelect(TempoTrackType::vesk1);
        popUps->pushMenu(none, nullptr);
        popUps->pushTutorialMenu(none, true);
        popUps->pushLevelMenu(none);
        popUps->pushClassicMenu(texts->getText("menu_restart"), none, nullptr);
        popUps->pushCasualMenu(texts->getText("menu_restart"), none, nullptr, nullptr);
        popUps->pushTempoMenu(texts->getText("menu_restart"), none);
        popUps->pushSkinSelectMenu(GameMode::classic);
        popUps->pushRankSelectMenu(GameMode::casual);
        popUps->pushTrackSelectMenu(GameMode::tempo);
        popUps->pushVentureMenu();
        popUps->pushPuzzleMenu(none, none, none, false);
        popUps->pushPackSelect(true);
        popUps->pushPackSelect(false);
        popUps->pushVentureSelect(0, 0, nullptr);
        popUps->pushVentureCompleted(1, none, 0);
        popUps->pushPuzzleCompleted(12, 20, 15, none, none);
        popUps->pushTryZen(TempoTrackType::vesk1);
        popUps->pushTrackCompleted(TempoTrackType::vesk1, TempoMode::finite, none);
        popUps->pushTrackModeUnlocked(TempoTrackType::vesk2, none, false);
        popUps->pushGameOver(GameMode::casual, TempoMode::finite, TempoTrackType::vesk1, 1200, 900, 1500, 2000, 1800,
                             0, 0.4f, 0.0f, none, 2, PopUpManager::sampleStatLines(), false);
        popUps->pushGameOver(GameMode::tempo, TempoMode::finite, TempoTrackType::vesk1, 1200, 900, 1500, 2000, 1800,
                             0, 0.4f, 0.0f, none, 2, PopUpManager::sampleStatLines(), false);
        popUps->pushRankUpProgress(GameMode::classic, Rank::SilverI, 1, 4, 4, none, none, 0.5f, none, false);
        popUps->pushAllPopUps();
        popUps->pushOfflineNotice();
        // The questions of a run, asked with the texts their askers use.
        const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
        popUps->pushQuestion(skin, "ui_icon_okay", "ui_icon_cancel", texts->getText("menu_endRun"),
                             texts->getText("prompt_endRun"), texts->getText("button_imSure"), none,
                             texts->getText("button_no"), none, false);
        popUps->pushQuestion(skin, "ui_icon_okay", "ui_icon_cancel", texts->getText("menu_abandonRun"),
                             texts->getText("prompt_rankEndRun"), texts->getText("menu_continue"), none,
                             texts->getText("button_back"), none, false);
    }

    static void pressButton(RoundedButton* button)
    {
        const engine::Size size = button->getContentSize();
        button->press(false);
        button->release(false, button->localToWorld(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    }

    // The questions that buttons of the pop-up on top ask: on a tablet the main menu's turn of
    // the screen; the save card's deletion, and its second question behind "I'm sure".
    static void askTheirQuestions(PopUpManager* popUps)
    {
        if (auto* menu = dynamic_cast<MainMenuPopUp*>(popUps->getTopPopUp()); menu != nullptr) {
            if (menu->getButtons().size() == 4)
                pressButton(menu->getButtons()[2]);
            return;
        }
        auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(popUps->getTopPopUp());
        auto* slot = carousel != nullptr ? dynamic_cast<SaveSlotPopUp*>(carousel->getCurrentPage()) : nullptr;
        if (slot == nullptr)
            return;
        slot->confirmDelete();
        if (auto* question = dynamic_cast<BasicPopUp*>(popUps->getTopPopUp()); question != nullptr && question != slot)
            pressButton(question->getButtons().front());
    }

    // The nodes under the manager's pop-ups, carousel pages included.
    static std::vector<engine::Node*> everyNode(PopUpManager* popUps)
    {
        std::vector<engine::Node*> found;
        std::set<engine::Node*> seen;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            if (node == nullptr || !seen.insert(node).second)
                return;
            found.push_back(node);
            for (engine::Node* child : node->getChildren())
                walk(child);
            if (auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(node))
                for (engine::Node* page : carousel->getPages())
                    walk(page);
        };
        for (PopUp* popUp : popUps->getPopUps())
            walk(popUp);
        return found;
    }

    // Where the label's letters are drawn, in its parent's coordinates.
    static engine::Rect drawnInParent(const engine::Label* label)
    {
        return engine::transformRect(label->getDrawnBox(), label->getAffineTransformToParent());
    }

    // A word the label cuts where it meets its line's edge, with no hyphen: one that does not
    // stay on one line of the label's width when laid out alone.
    static std::string wordCutAcrossLines(const engine::Label* label)
    {
        const float width = label->getMaxLineWidth();
        for (const std::string& word : LabelFit::unbreakablePieces(label->getString(), label->getLanguage())) {
            if (label->getLabelType() == engine::LabelType::SYSTEM_FONT) {
                if (LabelFit::widestPiece(label, {word}) > width + 0.5f)
                    return word;
                continue;
            }
            engine::Label* alone = engine::Label::createWithTTF(label->getTTFConfig(), word);
            alone->setMaxLineWidth(width);
            if (alone->getStringNumLines() > 1)
                return word;
        }
        return "";
    }

    // Every wrapping label's and rich text's lines begin where the language lets a line begin.
    static void expectBreaksWhereTheLanguageLets(PopUpManager* popUps, const std::string& language)
    {
        for (engine::Node* node : everyNode(popUps)) {
            if (auto* label = dynamic_cast<engine::Label*>(node))
                engine::test::PromptLines::expectLabelBreaksWhereItsLanguageLets(label, "on \"" + titleOf(node) + "\"");
            if (auto* rich = dynamic_cast<engine::ui::RichText*>(node); rich != nullptr && !rich->isIgnoreContentAdaptWithSize())
                engine::test::PromptLines::expectBreaksWhereTheTextAllows(rich, language, "on \"" + titleOf(node) + "\"");
        }
    }

    // What is wrong with the label's place on its button; empty when nothing is.
    static std::string crowding(RoundedButton* button)
    {
        const engine::Label* label = button->getLabel();
        const engine::Size size = button->getContentSize();
        const float h = size.height;
        const float unit = LayoutMetrics::getInstance()->gridUnit;
        // The face inside the rim is as much smaller as the size unit.
        const float sizeUnit = size.width - button->getInnerPanel()->getContentSize().width;
        const bool toggle = dynamic_cast<RoundedToggleButton*>(button) != nullptr;
        const bool rightToLeft = LocManager::getInstance()->getLanguage() == "ar";
        const engine::Rect box = label->getBoundingBox();
        const float room = button->getLabelSpace() - 4.0f * unit;
        // The icon's square at one end; the switch's square, or the face's edge, at the other.
        const float nearEdge = h;
        const float farEdge = toggle ? size.width - h : size.width - sizeUnit / 2.0f;
        const float start = rightToLeft ? size.width - box.getMaxX() : box.getMinX();
        const float end = rightToLeft ? size.width - box.getMinX() : box.getMaxX();
        std::ostringstream why;
        if (box.size.width > room + 0.5f)
            why << "width " << box.size.width << " over its room " << room << "; ";
        if (start < nearEdge - 0.5f)
            why << "starts at " << start << " inside the icon's square (" << nearEdge << "); ";
        if (end > farEdge + 0.5f)
            why << "ends at " << end << " past " << (toggle ? "the switch's square" : "the face") << " (" << farEdge
                << "); ";
        if (const std::string cut = wordCutAcrossLines(label); !cut.empty())
            why << "\"" << cut << "\" cut across lines; ";
        // The line box may reach past the face: only the letters must not.
        const engine::Rect drawn = drawnInParent(label);
        if (drawn.getMinY() < sizeUnit / 2.0f - 0.5f || drawn.getMaxY() > h - sizeUnit / 2.0f + 0.5f)
            why << "letters from " << drawn.getMinY() << " to " << drawn.getMaxY() << " past the face's "
                << sizeUnit / 2.0f << " to " << h - sizeUnit / 2.0f << "; ";
        return why.str();
    }

    static std::string textOf(engine::ui::RichText* rich)
    {
        std::string text;
        for (const auto& line : rich->getLineLabels())
            for (const engine::Label* label : line)
                text += label->getString();
        return text;
    }

    // The rank progress card's lines, set at three quarters of the card's font size, drawn at
    // less than 0.8 of that: too small to read beside the card's other words.
    static std::vector<CrowdedLabel> shrunkProgressLines(PopUpManager* popUps)
    {
        std::vector<CrowdedLabel> small;
        for (engine::Node* node : everyNode(popUps)) {
            auto* rich = dynamic_cast<engine::ui::RichText*>(node);
            const RankUpProgressPopUp* card = nullptr;
            for (engine::Node* up = node; up != nullptr && card == nullptr; up = up->getParent())
                card = dynamic_cast<const RankUpProgressPopUp*>(up);
            if (rich == nullptr || card == nullptr)
                continue;
            const float share =
                rich->getDefaults().at(engine::ui::RichText::KEY_FONT_SIZE).asFloat() / (0.75f * card->getFontSize());
            if (share >= 0.8f - 0.001f)
                continue;
            small.push_back({"the rank progress", textOf(rich), "drawn at " + std::to_string(share) + " of its size"});
        }
        return small;
    }

    // What is wrong with the place of an empty save slot's note: its letters must stand inside
    // the card, a unit clear of the button below and of the heading strip, or the active
    // marker under it, above.
    static std::string noteCrowding(SaveSlotPopUp* card, const engine::Label* note)
    {
        const float unit = LayoutMetrics::getInstance()->gridUnit;
        const engine::Rect drawn = drawnInParent(note);
        const float floor = card->getButtons().front()->getBoundingBox().getMaxY();
        float ceiling = card->getChildByName("headingStrip")->getBoundingBox().getMinY();
        if (const auto* marker = dynamic_cast<engine::Label*>(card->getChildByName("activeLabel")))
            ceiling = std::min(ceiling, drawnInParent(marker).getMinY());
        std::ostringstream why;
        if (drawn.getMinY() < floor + unit)
            why << "letters down to " << drawn.getMinY() << ", on the button whose top is " << floor << "; ";
        if (drawn.getMaxY() > ceiling - unit)
            why << "letters up to " << drawn.getMaxY() << ", under the heading reaching down to " << ceiling << "; ";
        if (drawn.getMinX() < unit || drawn.getMaxX() > card->getContentSize().width - unit)
            why << "letters from " << drawn.getMinX() << " to " << drawn.getMaxX() << " past the card's sides; ";
        return why.str();
    }

    // What is wrong with a statistic's line: the letters of its words and of its number, one
    // line of text, must have their middles at one height.
    static std::string statLineCrowding(engine::ui::RichText* line)
    {
        const float size = line->getDefaults().at(engine::ui::RichText::KEY_FONT_SIZE).asFloat();
        std::ostringstream why;
        for (const auto& row : line->getLineLabels()) {
            float lowest = 0.0f;
            float highest = 0.0f;
            bool any = false;
            for (const engine::Label* piece : row) {
                const engine::Rect drawn = drawnInParent(piece);
                if (drawn.size.height <= 0.0f)
                    continue;
                const float middle = drawn.getMinY() + drawn.size.height / 2.0f;
                lowest = any ? std::min(lowest, middle) : middle;
                highest = any ? std::max(highest, middle) : middle;
                any = true;
            }
            if (highest - lowest > 0.25f * size)
                why << "the middles of its pieces' letters " << highest - lowest << " apart at size " << size << "; ";
        }
        return why.str();
    }

    // The save cards' empty-slot notes and statistics lines out of their places.
    static std::vector<CrowdedLabel> crowdedSaveCards(PopUpManager* popUps)
    {
        std::vector<CrowdedLabel> crowded;
        int notes = 0;
        int lines = 0;
        for (engine::Node* node : everyNode(popUps)) {
            auto* card = dynamic_cast<SaveSlotPopUp*>(node);
            if (card == nullptr)
                continue;
            const std::string slot = "the save card of slot " + std::to_string(card->getSlot() + 1);
            if (auto* note = dynamic_cast<engine::Label*>(card->getChildByName("createNew"))) {
                ++notes;
                const std::string why = noteCrowding(card, note);
                if (!why.empty())
                    crowded.push_back({slot, note->getString(), why});
            }
            for (const char* name : {"bestTempo", "bestClassic", "currentClassic"}) {
                auto* line = dynamic_cast<engine::ui::RichText*>(card->getChildByName(name));
                if (line == nullptr)
                    continue;
                ++lines;
                const std::string why = statLineCrowding(line);
                if (!why.empty())
                    crowded.push_back({slot, textOf(line), why});
            }
        }
        // The active empty slot 1 with its marker, the empty slot 3, slot 2's three lines.
        EXPECT_GE(notes, 2) << "empty save cards";
        EXPECT_GE(lines, 3) << "statistics lines";
        return crowded;
    }

    // The top of what is drawn over the card below its texts: the board's tiles (each the
    // central 5/17 of its cell art) and the bands laid across it.
    static float pictureTop(GameModePopUp* card)
    {
        float top = -card->getCardSize().height / 2.0f;
        for (const engine::Sprite* fill : card->getCellFills())
            top = std::max(top, fill->getPositionY() + fill->getBoundingBox().size.height * 5.0f / 17.0f / 2.0f);
        for (engine::Node* child : card->getChildren())
            if (dynamic_cast<RectangleSprite*>(child) != nullptr && child->getZOrder() >= 1)
                top = std::max(top, child->getBoundingBox().getMaxY());
        return top;
    }

    // What is wrong with the place of the card's subtitle; empty when nothing is.
    static std::string crowding(GameModePopUp* card)
    {
        auto* subtitle = dynamic_cast<engine::Label*>(card->getChildByName("subtitle"));
        auto* title = dynamic_cast<engine::Label*>(card->getChildByName("title"));
        if (subtitle == nullptr || title == nullptr)
            return "no title or subtitle; ";
        // A few units clear of the card's edges (the box holds the room italics lean into).
        const float edge = card->getCardSize().width / 2.0f - 4.0f * LayoutMetrics::getInstance()->gridUnit;
        const engine::Rect box = subtitle->getBoundingBox();
        const engine::Rect drawn = drawnInParent(subtitle);
        const float picture = pictureTop(card);
        std::ostringstream why;
        if (box.getMinX() < -edge - 0.5f || box.getMaxX() > edge + 0.5f)
            why << "from " << box.getMinX() << " to " << box.getMaxX() << ", past " << edge << " from the middle; ";
        if (drawn.getMaxY() > drawnInParent(title).getMinY() + 0.5f)
            why << "runs up into the title; ";
        if (drawn.getMinY() < picture - 0.5f)
            why << "bottom " << drawn.getMinY() << " down on the picture, whose top is " << picture << "; ";
        return why.str();
    }

    // The menu's mode carousel as the menu scene builds and shows it; the caller releases it.
    static MainMenuModeSelectPopUp* modeCarousel()
    {
        const LayoutMetrics* layout = LayoutMetrics::getInstance();
        auto* carousel = new MainMenuModeSelectPopUp();
        carousel->init(layout->gridUnit, layout->getTileSize(4), GameMode::classic, nullptr, nullptr);
        carousel->onTransitionInFinished();
        return carousel;
    }

    // The mode cards' subtitles that break their rooms.
    static std::vector<CrowdedLabel> crowdedModeCards(MainMenuModeSelectPopUp* carousel)
    {
        std::vector<CrowdedLabel> crowded;
        std::set<GameMode> modes;
        for (engine::Node* page : carousel->getPages()) {
            auto* card = dynamic_cast<GameModePopUp*>(page);
            if (card == nullptr)
                continue;
            modes.insert(card->getMode());
            const std::string why = crowding(card);
            const auto* title = dynamic_cast<engine::Label*>(card->getChildByName("title"));
            const auto* subtitle = dynamic_cast<engine::Label*>(card->getChildByName("subtitle"));
            if (!why.empty())
                crowded.push_back({"the mode card " + (title != nullptr ? title->getString() : ""),
                                   subtitle != nullptr ? subtitle->getString() : "", why});
        }
        EXPECT_EQ(modes.size(), 3u) << "classic, tempo and casual cards";
        return crowded;
    }

    static void reportCrowded(const std::vector<CrowdedLabel>& crowded)
    {
        for (const CrowdedLabel& each : crowded)
            ADD_FAILURE() << "\"" << each.text << "\" on \"" << each.popUp << "\": " << each.why;
    }

    // Only the mode cards, in every language: for windows whose other labels the full check
    // above already covers at another size.
    void checkModeCards()
    {
        for (const std::string& code : IOSUtilities::getLocalizations()) {
            SCOPED_TRACE(code);
            LocManager::getInstance()->setLanguage(code);
            MainMenuModeSelectPopUp* carousel = modeCarousel();
            reportCrowded(crowdedModeCards(carousel));
            carousel->release();
            engine::PoolManager::getInstance()->getCurrentPool()->clear();
            engine::FontAtlasCache::purgeCachedData();
        }
    }

    static std::string titleOf(engine::Node* node)
    {
        for (; node != nullptr; node = node->getParent())
            if (auto* popUp = dynamic_cast<BasicPopUp*>(node); popUp != nullptr && popUp->getTitleLabel() != nullptr)
                return popUp->getTitleLabel()->getString();
        return "";
    }

    // A label's font size, or a rich text's, with its text.
    struct SizedText {
        std::string text;
        float size = 0.0f;
        engine::Node* node = nullptr;
    };
    // Keyed by the place of the text: its pop-up and the child indices down to it.
    using SizesByPlace = std::map<std::string, SizedText>;

    static void collectSizes(engine::Node* node, const std::string& place, SizesByPlace& sizes)
    {
        if (auto* label = dynamic_cast<engine::Label*>(node); label != nullptr && !label->getString().empty())
            sizes[place] = {label->getString(), label->getRenderingFontSize(), label};
        if (auto* band = dynamic_cast<RectangleSprite*>(node); band != nullptr && band->getName() == "band")
            sizes[place] = {"the band", band->getContentSize().height, band};
        if (auto* rich = dynamic_cast<engine::ui::RichText*>(node)) {
            sizes[place] = {textOf(rich), rich->getDefaults().at(engine::ui::RichText::KEY_FONT_SIZE).asFloat(), rich};
            return;
        }
        std::size_t index = 0;
        for (engine::Node* child : node->getChildren())
            collectSizes(child, place + "/" + std::to_string(index++), sizes);
        if (auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(node)) {
            index = 0;
            for (engine::Node* page : carousel->getPages())
                collectSizes(page, place + "/page" + std::to_string(index++), sizes);
        }
    }

    // The texts of the menu, the save cards, the options and the mode cards.
    static SizesByPlace sizesOnTheMenuPages(PopUpManager* popUps, MainMenuModeSelectPopUp* modes)
    {
        SizesByPlace sizes;
        std::size_t index = 0;
        for (PopUp* popUp : popUps->getPopUps()) {
            if (dynamic_cast<MainMenuPopUp*>(popUp) != nullptr || dynamic_cast<SaveSlotSelectPopUp*>(popUp) != nullptr ||
                dynamic_cast<OptionsSelectPopUp*>(popUp) != nullptr)
                collectSizes(popUp, std::to_string(index), sizes);
            ++index;
        }
        collectSizes(modes, "modes", sizes);
        return sizes;
    }

    static SizesByPlace englishSizesOnTheMenuPages()
    {
        LocManager::getInstance()->setLanguage("en");
        PopUpManager* popUps = PopUpManager::create(engine::Size(W, H));
        popUps->retain();
        openMenuSavesAndOptions(popUps);
        MainMenuModeSelectPopUp* modes = modeCarousel();
        SizesByPlace sizes = sizesOnTheMenuPages(popUps, modes);
        for (auto& [place, sized] : sizes)
            sized.node = nullptr;
        modes->release();
        popUps->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        return sizes;
    }

    // The size at which the label's text fills one line of its width, the most its width lets
    // it have (a text on two lines has a size above it); no bound when it has no width.
    static float sizeItsWidthAllows(const engine::Label* label)
    {
        const float size = label->getRenderingFontSize();
        engine::TTFConfig config = label->getTTFConfig();
        const engine::Label* line =
            label->getLabelType() == engine::LabelType::SYSTEM_FONT
                ? engine::Label::createWithSystemFont(label->getString(), label->getSystemFontName(), size)
                : engine::Label::createWithTTF(config, label->getString());
        const float width = label->getMaxLineWidth();
        const float lineWidth = line->getContentSize().width;
        return width > 0.0f && lineWidth > width ? size * width / lineWidth : std::numeric_limits<float>::max();
    }

    // The texts drawn at less than 0.8 of their size in English where their width does not
    // ask for it, and the bands far taller or shorter than in English.
    static std::vector<CrowdedLabel> smallerThanInEnglish(const SizesByPlace& sizes, const SizesByPlace& english)
    {
        constexpr float kLeast = 0.8f;
        constexpr float kOwnWidthShare = 0.9f;
        constexpr float kBandFactor = 1.25f;
        std::vector<CrowdedLabel> small;
        for (const auto& [place, sized] : sizes) {
            const auto found = english.find(place);
            if (found == english.end()) {
                ADD_FAILURE() << "\"" << sized.text << "\" at " << place << " has no English counterpart";
                continue;
            }
            const float share = sized.size / found->second.size;
            if (dynamic_cast<const RectangleSprite*>(sized.node) != nullptr) {
                // A band behind a text: as tall as the text's letters need, as in English.
                if (share > kBandFactor || share < 1.0f / kBandFactor)
                    small.push_back({place, sized.text, "a band " + std::to_string(share) + " times as tall as in English"});
                continue;
            }
            if (share >= kLeast - 0.001f)
                continue;
            // Below it, a label may be as small as its width asks, within the sizes' grid.
            const auto* label = dynamic_cast<const engine::Label*>(sized.node);
            const float allowed = std::min(kLeast * found->second.size, label != nullptr ? sizeItsWidthAllows(label) : 0.0f);
            if (sized.size >= kOwnWidthShare * allowed)
                continue;
            std::ostringstream why;
            why << "drawn at " << share << " of its English size (\"" << found->second.text << "\")";
            if (label != nullptr)
                why << " and " << sized.size / allowed << " of " << allowed << ", the least of 0.8 of it and what its width allows";
            small.push_back({place, sized.text, why.str()});
        }
        return small;
    }

    // The languages whose letters the system font draws, at the phone's window.
    static bool comparedWithEnglish(const std::string& code)
    {
        return Idiom == engine::DeviceProfile::Idiom::PHONE && W == 390 && LocManager::isCjkOrArabic(code);
    }

    // This part's languages at this window: the labels that break their rooms.
    void checkLanguages()
    {
        const std::vector<std::string> languages = languagesOfPart(Part);
        const bool compared = std::any_of(languages.begin(), languages.end(), comparedWithEnglish);
        const SizesByPlace english = compared ? englishSizesOnTheMenuPages() : SizesByPlace{};
        for (const std::string& code : languages) {
            SCOPED_TRACE(code);
            LocManager::getInstance()->setLanguage(code);
            ASSERT_EQ(LocManager::getInstance()->getLanguage(), code);
            PopUpManager* popUps = PopUpManager::create(engine::Size(W, H));
            popUps->retain();
            openEverything(popUps);
            std::vector<CrowdedLabel> crowded;
            int buttons = 0;
            int toggles = 0;
            for (engine::Node* node : everyNode(popUps)) {
                auto* button = dynamic_cast<RoundedButton*>(node);
                if (button == nullptr || button->getLabel() == nullptr || button->getLabel()->getString().empty())
                    continue;
                ++buttons;
                toggles += dynamic_cast<RoundedToggleButton*>(button) != nullptr ? 1 : 0;
                const std::string why = crowding(button);
                if (!why.empty())
                    crowded.push_back({titleOf(button), button->getLabel()->getString(), why});
            }
            expectBreaksWhereTheLanguageLets(popUps, code);
            const std::vector<CrowdedLabel> progress = shrunkProgressLines(popUps);
            crowded.insert(crowded.end(), progress.begin(), progress.end());
            const std::vector<CrowdedLabel> saves = crowdedSaveCards(popUps);
            crowded.insert(crowded.end(), saves.begin(), saves.end());
            MainMenuModeSelectPopUp* modes = modeCarousel();
            const std::vector<CrowdedLabel> cards = crowdedModeCards(modes);
            crowded.insert(crowded.end(), cards.begin(), cards.end());
            if (comparedWithEnglish(code)) {
                const std::vector<CrowdedLabel> small = smallerThanInEnglish(sizesOnTheMenuPages(popUps, modes), english);
                crowded.insert(crowded.end(), small.begin(), small.end());
            }
            modes->release();
            popUps->release();
            engine::PoolManager::getInstance()->getCurrentPool()->clear();
            EXPECT_GT(buttons, 100) << "the pop-ups were built";
            // The options carousel holds each page twice; a tablet has no vibration switch.
            EXPECT_EQ(toggles, Idiom == engine::DeviceProfile::Idiom::PHONE ? 6 : 4) << "the options' switches";
            reportCrowded(crowded);
            engine::FontAtlasCache::purgeCachedData();
        }
    }

    // Where the rank bar and the play caption stand against the texts around them, in one
    // language: the played save card's bar above its first statistic's letters and under its
    // rank title's, and the classic mode card's caption letters under its board.
    struct TallLinePlaces {
        float barOverStatistic = 0.0f;
        float titleOverBar = 0.0f;
        float boardOverCaption = 0.0f;
    };

    static TallLinePlaces tallLinePlaces(const std::string& code)
    {
        LocManager::getInstance()->setLanguage(code);
        TallLinePlaces places;
        PopUpManager* popUps = PopUpManager::create(engine::Size(W, H));
        popUps->retain();
        popUps->pushSaveSlotSelect();
        int cards = 0;
        for (engine::Node* node : everyNode(popUps)) {
            auto* card = dynamic_cast<SaveSlotPopUp*>(node);
            if (card == nullptr || card->getChildByName("bar") == nullptr)
                continue;
            ++cards;
            auto* statistic = dynamic_cast<engine::ui::RichText*>(card->getChildByName("currentClassic"));
            auto* title = dynamic_cast<engine::Label*>(card->getChildByName("rankTitle"));
            if (statistic == nullptr || title == nullptr) {
                ADD_FAILURE() << "no statistic or rank title";
                break;
            }
            const engine::Rect bar = card->getChildByName("bar")->getBoundingBox();
            const engine::Rect statisticLetters =
                engine::transformRect(statistic->getDrawnBox(), statistic->getAffineTransformToParent());
            places.barOverStatistic = bar.getMinY() - statisticLetters.getMaxY();
            places.titleOverBar = drawnInParent(title).getMinY() - bar.getMaxY();
        }
        EXPECT_EQ(cards, 1) << "the played slot's card";
        popUps->release();
        MainMenuModeSelectPopUp* modes = modeCarousel();
        for (engine::Node* page : modes->getPages()) {
            auto* card = dynamic_cast<GameModePopUp*>(page);
            if (card == nullptr || card->getMode() != GameMode::classic || card->getCaption() == nullptr)
                continue;
            float boardBottom = std::numeric_limits<float>::max();
            for (const engine::Sprite* fill : card->getCellFills())
                boardBottom = std::min(boardBottom, fill->getPositionY() -
                                                        fill->getBoundingBox().size.height * 5.0f / 17.0f / 2.0f);
            places.boardOverCaption = boardBottom - drawnInParent(card->getCaption()).getMaxY();
            break;
        }
        modes->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        return places;
    }

    // The font size of each row's label of the classic and casual corner menus, with the end
    // of the run as their first row, top row first.
    static std::vector<SizedText> cornerMenuRowSizes(const std::string& code)
    {
        LocManager::getInstance()->setLanguage(code);
        const std::string endRun = LocManager::getInstance()->getText("menu_endRun");
        PopUpManager* popUps = PopUpManager::create(engine::Size(W, H));
        popUps->retain();
        popUps->pushClassicMenu(endRun, nullptr, nullptr);
        popUps->pushCasualMenu(endRun, nullptr, nullptr, nullptr);
        std::vector<SizedText> sizes;
        for (PopUp* popUp : popUps->getPopUps())
            if (auto* menu = dynamic_cast<BasicPopUp*>(popUp))
                for (auto row = menu->getButtons().rbegin(); row != menu->getButtons().rend(); ++row)
                    sizes.push_back({(*row)->getLabel()->getString(), (*row)->getLabel()->getRenderingFontSize(),
                                     nullptr});
        popUps->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        return sizes;
    }

};

using PhoneLabelRooms1 = LabelRoomsOn<390, 844, engine::DeviceProfile::Idiom::PHONE, 0>;
using PhoneLabelRooms2 = LabelRoomsOn<390, 844, engine::DeviceProfile::Idiom::PHONE, 1>;
using PhoneLabelRooms3 = LabelRoomsOn<390, 844, engine::DeviceProfile::Idiom::PHONE, 2>;
using TabletLabelRooms1 = LabelRoomsOn<768, 1024, engine::DeviceProfile::Idiom::PAD, 0>;
using TabletLabelRooms2 = LabelRoomsOn<768, 1024, engine::DeviceProfile::Idiom::PAD, 1>;
using TabletLabelRooms3 = LabelRoomsOn<768, 1024, engine::DeviceProfile::Idiom::PAD, 2>;

// A smaller phone's window at one pixel a point, at half and at twice that; the phone above at
// twice the pixels.
using SmallPhoneModeCardsAtHalf = LabelRoomsOn<375, 667, engine::DeviceProfile::Idiom::PHONE, 0>;
using SmallPhoneModeCards = LabelRoomsOn<750, 1334, engine::DeviceProfile::Idiom::PHONE, 0>;
using PhoneModeCardsAtTwice = LabelRoomsOn<780, 1688, engine::DeviceProfile::Idiom::PHONE, 0>;
using SmallPhoneModeCardsAtTwice = LabelRoomsOn<1500, 2668, engine::DeviceProfile::Idiom::PHONE, 0>;

TEST_F(SmallPhoneModeCardsAtHalf, EveryModeCardSubtitleFitsItsRoom)
{
    checkModeCards();
}

TEST_F(SmallPhoneModeCards, EveryModeCardSubtitleFitsItsRoom)
{
    checkModeCards();
}

TEST_F(PhoneModeCardsAtTwice, EveryModeCardSubtitleFitsItsRoom)
{
    checkModeCards();
}

TEST_F(SmallPhoneModeCardsAtTwice, EveryModeCardSubtitleFitsItsRoom)
{
    checkModeCards();
}

// The Arabic and CJK faces' tall line boxes move neither the save card's rank bar nor the mode
// card's play caption: each stands against the texts around it as in English.
TEST_F(PhoneLabelRooms1, RankBarAndPlayCaptionStandAsInEnglish)
{
    constexpr float kFewPixels = 3.0f;
    const TallLinePlaces english = tallLinePlaces("en");
    EXPECT_GT(english.barOverStatistic, 10.0f);
    EXPECT_GT(english.titleOverBar, 10.0f);
    EXPECT_GT(english.boardOverCaption, 20.0f);
    for (const std::string code : {"ar", "ja", "ko", "zh-Hans"}) {
        SCOPED_TRACE(code);
        const TallLinePlaces places = tallLinePlaces(code);
        EXPECT_NEAR(places.barOverStatistic, english.barOverStatistic, kFewPixels) << "bar over the first statistic";
        EXPECT_NEAR(places.titleOverBar, english.titleOverBar, kFewPixels) << "rank title over the bar";
        EXPECT_NEAR(places.boardOverCaption, english.boardOverCaption, kFewPixels) << "board over the play caption";
    }
}

// A corner menu's long row ("end run" in these languages) takes two lines rather than shrinking
// to half its neighbours' size: every row is drawn at 0.8 of its English size or more.
TEST_F(PhoneLabelRooms1, LongCornerMenuRowsKeepNearTheirEnglishSize)
{
    const std::vector<SizedText> english = cornerMenuRowSizes("en");
    ASSERT_EQ(english.size(), 9u) << "the classic menu's four rows and the casual menu's five";
    for (const std::string code : {"ru", "pt-BR", "de"}) {
        SCOPED_TRACE(code);
        const std::vector<SizedText> rows = cornerMenuRowSizes(code);
        ASSERT_EQ(rows.size(), english.size());
        for (std::size_t row = 0; row < rows.size(); ++row)
            EXPECT_GE(rows[row].size, 0.8f * english[row].size - 0.01f)
                << "\"" << rows[row].text << "\" beside \"" << english[row].text << "\"";
    }
}

TEST_F(PhoneLabelRooms1, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

TEST_F(PhoneLabelRooms2, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

TEST_F(PhoneLabelRooms3, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

TEST_F(TabletLabelRooms1, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

TEST_F(TabletLabelRooms2, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

TEST_F(TabletLabelRooms3, EveryButtonLabelFitsItsRoom)
{
    checkLanguages();
}

} // namespace
} // namespace tilvan::test
