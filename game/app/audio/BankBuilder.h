// Builds a bank pair (<name>.bank and <name>.strings.bank) from a JSON description whose events
// carry their "event:/" paths and sample files; see docs/audio-banks.md.
#pragma once

#include <string>

namespace audio {

class BankBuilder {
public:
    // Sample files are looked up relative to the description's folder.
    static bool buildFile(const std::string& descriptionPath, const std::string& outputDir,
                          std::string& error);
    static bool build(const std::string& description, const std::string& sampleDir,
                      const std::string& outputDir, std::string& error);
};

}  // namespace audio
