// The engine's language numbers; everything without a number of its own (English
// included) is Other.
#pragma once

namespace engine {

enum class EngineLanguage : int {
    Other = 0,
    Chinese = 1,
    French = 2,
    Italian = 3,
    German = 4,
    Spanish = 5,
    Dutch = 6,
    Russian = 7,
    Korean = 8,
    Japanese = 9,
    Hungarian = 10,
    Portuguese = 11,
    Arabic = 12,
    Norwegian = 13,
    Polish = 14,
    Turkish = 15,
    Ukrainian = 16,
    Romanian = 17,
    Bulgarian = 18,
    Belarusian = 19,
};

}  // namespace engine
