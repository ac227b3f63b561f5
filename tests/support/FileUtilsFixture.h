#pragma once

#include "engine/platform/FileUtils.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tilvan::test {

// A fresh file-utilities instance whose resources directory is <temp>/res, with the writable
// directory kept inside the temporary folder too, so nothing outside it is touched.
class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temp / "res";
        std::filesystem::create_directories(root);
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath(root);
        utils = engine::FileUtils::getInstance();
        utils->setWritablePath(temp / "data/");
    }

    void TearDown() override
    {
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath("");
    }

    // Writes a file (making its folders) and returns its full path.
    std::string makeFile(const std::string& path, const std::string& content = "") const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string makeResource(const std::string& name, const std::string& content = "") const
    {
        return makeFile(root + "/" + name, content);
    }
    static std::string readFile(const std::string& path) { return readFileBytes(path); }

    TempDir temp;
    std::string root;
    engine::FileUtils* utils = nullptr;
};

} // namespace tilvan::test
