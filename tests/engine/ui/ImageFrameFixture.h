// Headless frames for widgets that load images from files, and the nine-slice test images
// (made by tests/data/ui/make_images.py).
#pragma once

#include <string>

#include "engine/base/Configuration.h"
#include "tests/engine/scene/SceneFrameFixture.h"

namespace engine::test {

// 12 x 12: 4 x 4 red corners, green edges, a blue centre.
inline const std::string kCornersImage = std::string(TILVAN_TEST_DATA_DIR) + "/ui/corners.png";
// The same picture inside a one-pixel nine-patch border whose marks cover image pixels 5 to 8
// of both axes.
inline const std::string kPanelImage = std::string(TILVAN_TEST_DATA_DIR) + "/ui/panel.9.png";

class ImageFrameFixture : public SceneFrameFixture {
protected:
    void SetUp() override
    {
        SceneFrameFixture::SetUp();
        // Textures from files check their size against the device's limit.
        Configuration::getInstance()->gatherDeviceInfo();
    }
    void TearDown() override
    {
        SceneFrameFixture::TearDown();
        Configuration::destroyInstance();
    }
};

} // namespace engine::test
