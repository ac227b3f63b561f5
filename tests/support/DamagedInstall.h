// The built resources as an install that lost some files: a tree of links to every file of
// the resources folder but the ones named, which the file utilities use as their resources
// folder while this lives. Pictures are cached by full path, so the missing ones are looked
// for afresh.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "engine/platform/FileUtils.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

// Fills `folder` with links to every file of the built resources but the `missing` ones, named
// relative to the resources folder ("textures/1x1.png").
inline void linkResourcesBut(const std::string& folder, const std::set<std::string>& missing)
{
    namespace fs = std::filesystem;
    const fs::path resources = TILVAN_RESOURCES_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        const fs::path relative = fs::relative(entry.path(), resources);
        const fs::path target = fs::path(folder) / relative;
        if (entry.is_directory())
            fs::create_directories(target);
        else if (missing.count(relative.generic_string()) == 0)
            fs::create_symlink(entry.path(), target);
    }
}

class DamagedInstall {
public:
    // `missing` as linkResourcesBut takes it.
    explicit DamagedInstall(const std::set<std::string>& missing)
    {
        linkResourcesBut(root.str(), missing);
        previousRoot = engine::FileUtils::getDefaultResourceRootPath();
        writable = engine::FileUtils::getInstance()->getWritablePath();
        useRoot(root.str());
    }

    ~DamagedInstall() { useRoot(previousRoot); }

    DamagedInstall(const DamagedInstall&) = delete;
    DamagedInstall& operator=(const DamagedInstall&) = delete;

    // One more file lost, or a lost one back, in the same tree: what the game already holds
    // from the tree stays valid, and the file utilities look for that file afresh.
    void hide(const std::string& relative)
    {
        std::filesystem::remove(root / relative);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    void restore(const std::string& relative)
    {
        std::filesystem::create_symlink(std::filesystem::path(TILVAN_RESOURCES_DIR) / relative, root / relative);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // The full path the file has, or had, in the tree: what the texture cache keys it by.
    std::string pathOf(const std::string& relative) const { return root / relative; }

private:
    // The resources folder is the last place every search looks: the file utilities start
    // afresh on the new one, keeping the writable folder.
    void useRoot(const std::string& folder)
    {
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath(folder);
        engine::FileUtils::getInstance()->setWritablePath(writable);
    }

    TempDir root;
    std::string previousRoot;
    std::string writable;
};

}  // namespace tilvan::test
