// Saves of a player who has finished the tutorial, whose start-up road ends in the menu.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "game/data/GameDataManager.h"

namespace tilvan::test {

// Written into `data` (made if needed), signed as the game signs its saves; `slotMore` adds to
// or replaces the slot's values.
inline void writeReturningPlayer(const std::string& data, const nlohmann::json& slotMore = nlohmann::json::object())
{
    std::filesystem::create_directories(data);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string previous = files->getWritablePath();
    files->setWritablePath(data + "/");
    nlohmann::json local = {{"saveSlot", 0}, {"seenArcadeSplash", 1}};
    nlohmann::json slot = {{"tutorialComplete", true}, {"selectedSkin", "tilvan1"}};
    slot.update(slotMore);
    EXPECT_TRUE(GameDataManager::writeJsonFile("local_save.json", local, false));
    EXPECT_TRUE(GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(0), slot, true));
    files->setWritablePath(previous);
}

} // namespace tilvan::test
