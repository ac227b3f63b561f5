// The soak's checker (tools/soak/soak.py runs it after every run of the game):
//
//   tilvan_soak_check check DATA_DIR [CLOUD_STORE]   prints each problem, exits 1 when any
//   tilvan_soak_check seed DATA_DIR PLAYER.json     writes the player's files, slots signed
#include <cstdio>
#include <string>

#include "SaveFolderCheck.h"
#include "tools/HelpOption.h"

namespace {

constexpr const char* kUsage = "usage: tilvan_soak_check check DATA_DIR [CLOUD_STORE]\n"
                               "       tilvan_soak_check seed DATA_DIR PLAYER.json\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && (argc == 3 || argc == 4)) {
        const auto problems = SaveFolderCheck::check(argv[2], argc == 4 ? argv[3] : "");
        for (const std::string& problem : problems)
            std::printf("%s\n", problem.c_str());
        return problems.empty() ? 0 : 1;
    }
    if (command == "seed" && argc == 4) {
        std::string error;
        if (SaveFolderCheck::seed(argv[2], argv[3], error))
            return 0;
        std::fprintf(stderr, "tilvan_soak_check: %s\n", error.c_str());
        return 1;
    }
    return usage();
}
