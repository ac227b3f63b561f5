#pragma once

#include <list>
#include <string>
#include <unordered_map>

namespace engine {

// What is left of the engine's own audio module: its three lookup tables, made empty when
// the program starts and freed when it exits. All sound goes through the game's audio layer,
// so nothing fills or reads them.
class AudioEngineMaps {
public:
    struct ProfileRecord {
        std::string name;
        std::list<int> audioIds;
    };
    struct AudioRecord {
        std::string filePath;
    };

    using IdsByFile = std::unordered_map<std::string, std::list<int>>;
    using ProfilesByName = std::unordered_map<std::string, ProfileRecord>;
    using AudiosById = std::unordered_map<int, AudioRecord>;

    static IdsByFile& idsByFile();
    static ProfilesByName& profilesByName();
    static AudiosById& audiosById();

private:
    AudioEngineMaps() = delete;
};

} // namespace engine
