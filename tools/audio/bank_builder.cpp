// Builds bank pairs from JSON descriptions:
//   audio_bank_builder --out <folder> <description.json>...
// Each description gives <name>.bank and <name>.strings.bank in the output folder.
#include "game/app/audio/BankBuilder.h"
#include "tools/HelpOption.h"

#include <cstdio>
#include <string>
#include <vector>

// Collects the whole command line first, then builds the descriptions in the order given and stops
// at the first that fails, so later ones are not tried. Exits with 0 on success or help, 2 on
// wrong usage, 1 on a failed build.
int main(int argc, char** argv)
{
    static const char* const kUsage = "usage: audio_bank_builder --out <folder> <description.json>...\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    std::string out;
    std::vector<std::string> descriptions;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The increment steps over the folder, which would otherwise be taken as a description; a
        // repeated --out replaces the earlier one.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            descriptions.push_back(arg);
    }
    if (out.empty() || descriptions.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const std::string& description : descriptions) {
        std::string error;
        if (!audio::BankBuilder::buildFile(description, out, error)) {
            std::fprintf(stderr, "audio_bank_builder: %s: %s\n", description.c_str(), error.c_str());
            return 1;
        }
        std::printf("audio_bank_builder: %s\n", description.c_str());
        // Piped output is block-buffered, so without this a line could appear long after its bank
        // was built.
        std::fflush(stdout);
    }
    return 0;
}
