// The loudness every generated sound is made to, by kind of sound (tools/audio/loudness.json):
// one table that the generator levels by and the test of the built banks checks against.
#pragma once

#include "LoudnessMeter.h"

#include <string>
#include <vector>

namespace audiotool {

class LoudnessTable {
public:
    struct Kind {
        std::string name;
        LoudnessMeter::Measure measure = LoudnessMeter::Measure::Momentary;
        double target = 0;  // LUFS
        std::vector<std::string> sounds;  // event names
    };
    // How much louder the music is with the layers of a "Level" on.
    struct LayerRise {
        int level = 0;
        double rise = 0;  // LU over the music alone
    };

    // False with the reason when the file is missing or malformed.
    bool load(const std::string& path, std::string& error);

    // The kind of the event named `name`; nullptr when the table has none.
    const Kind* kindOf(const std::string& name) const;
    const std::vector<Kind>& kinds() const { return kinds_; }
    const std::vector<LayerRise>& layerRises() const { return layerRises_; }
    // How far, in LU, a built sound may be from its target.
    double tolerance() const { return tolerance_; }

    // Where the table lives in the source tree.
    static constexpr const char* kFile = "tools/audio/loudness.json";

private:
    std::vector<Kind> kinds_;
    std::vector<LayerRise> layerRises_;
    double tolerance_ = 0;
};

}  // namespace audiotool
