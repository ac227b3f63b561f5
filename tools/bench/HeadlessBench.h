// What the board benchmarks share: the headless window over the built resources and the skins'
// sheets every board draws from.
#pragma once

#include <cstdio>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace bench {

// A 750 x 1334 headless window over the resources folder; false (with a message naming the
// program) without an EGL context.
inline bool openHeadlessWindow(const char* program, const std::string& resources)
{
    if (engine::test::installHeadlessDirectorView(750, 1334) == nullptr) {
        std::fprintf(stderr, "%s: no surfaceless EGL context\n", program);
        return false;
    }
    engine::Director::getInstance()->setContentScaleFactor(1.0f);
    engine::FileUtils::setDefaultResourceRootPath(resources);
    return true;
}

inline void loadSkinSheets()
{
    for (const char* sheet :
         {"tilvan-sheet.plist", "skin12-sheet.plist", "ResourcesX/hallowseve-skin.plist", "ResourcesX/autumn-skin.plist"})
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

} // namespace bench
