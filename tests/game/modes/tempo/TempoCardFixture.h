// The tempo choosers on the pop-up test window: a fresh save-data manager whose slot document
// the test fills in, language tables the test writes, and the children the cards name.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LocManager.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/PopUpFixture.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

using engine::test::showsColour;

constexpr TempoTrackType kAllTracks[] = {TempoTrackType::vesk1,    TempoTrackType::vesk2,
                                         TempoTrackType::tandril1, TempoTrackType::tandril2,
                                         TempoTrackType::quillon1, TempoTrackType::vesk3};

class TempoCardFixture : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
    }

    void TearDown() override
    {
        GameDataManager::destroyInstance();
        LocManager::getInstance()->setLanguage("en");
        PopUpFixture::TearDown();
    }

    // The English table with these keys replaced (a null value removes the key).
    void useTable(const nlohmann::json& changes)
    {
        std::ifstream in(std::string(TILVAN_RESOURCES_DIR) + "/en.lproj/localization.json");
        nlohmann::json table = nlohmann::json::parse(in);
        for (const auto& [key, value] : changes.items()) {
            if (value.is_null())
                table.erase(key);
            else
                table[key] = value;
        }
        const std::string path = tableDir / "localization.json";
        std::ofstream(path) << table.dump();
        LocManager::getInstance()->loadLanguageTable(path, "en");
    }

    nlohmann::json& trackRecord(TempoTrackType track) { return *data->getTrackRecord(getTrackInfo(track).key); }

    // The log's lines that start with the prefix, taken out of it; the sounds stay behind.
    Lines takeLines(const std::string& prefix)
    {
        Lines taken;
        Lines rest;
        for (std::string& line : log)
            (line.rfind(prefix, 0) == 0 ? taken : rest).push_back(std::move(line));
        log.swap(rest);
        return taken;
    }

    template <class T = engine::Node>
    static T* child(const engine::Node* parent, const std::string& name)
    {
        return dynamic_cast<T*>(parent->getChildByName(name));
    }

    // Where the node's centre lands in the pop-up's own space.
    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 anchor = node->getAnchorPoint();
        const float sx = node->getScaleX();
        const float sy = node->getScaleY();
        return node->getPosition() + engine::Vec2((0.5f - anchor.x) * size.width * sx,
                                                  (0.5f - anchor.y) * size.height * sy);
    }

    static float fontSizeOf(const engine::Node* label)
    {
        return dynamic_cast<const engine::Label*>(label)->getTTFConfig().fontSize;
    }

    // The card alone on the window, centred, drawn over black; its window position of a point
    // of the card is the point plus the returned offset.
    engine::test::Frame drawCentred(engine::Node* card, engine::Vec2* offset)
    {
        card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        card->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        *offset = card->getPosition() - engine::Vec2(card->getContentSize().width / 2.0f,
                                                     card->getContentSize().height / 2.0f);
        return draw({card});
    }

    // Whether a pixel of the drawn card within the middle of the node (a tinted mask covers only
    // part of its square) shows the colour; offset as drawCentred gives it.
    static bool showsColourWithin(const engine::test::Frame& frame, const engine::Vec2& offset, const engine::Node* node,
                                  const engine::Color3B& colour)
    {
        const engine::Vec2 centre = offset + centreOf(node);
        const float half = 0.4f * node->getContentSize().width * node->getScaleX();
        for (float dx = -half; dx <= half; dx += 2.0f)
            for (float dy = -half; dy <= half; dy += 2.0f)
                if (showsColour(frame.fromBottom(static_cast<int>(centre.x + dx), static_cast<int>(centre.y + dy)),
                                colour, 12))
                    return true;
        return false;
    }

    TempDir tableDir;
    GameDataManager* data = nullptr;
};

}  // namespace tilvan::test
