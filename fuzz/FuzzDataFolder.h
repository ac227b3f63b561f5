#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A private folder for a fuzz run, removed with its files at the end. Every save syncs to disk,
// so a memory-backed folder keeps the runs quick where there is one.
struct FuzzDataFolder {
    explicit FuzzDataFolder(const std::string& name)
    {
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / (name + "-XXXXXX")).string();
        if (const char* made = ::mkdtemp(pattern.data()))
            path = std::string(made) + "/";
    }
    ~FuzzDataFolder()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    FuzzDataFolder(const FuzzDataFolder&) = delete;
    FuzzDataFolder& operator=(const FuzzDataFolder&) = delete;

    std::string path;
};
