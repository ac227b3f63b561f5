// What the mixing thread hands the main thread for one timeline marker or beat.
#pragma once

#include <string>

struct MarkerRecord {
    enum class Kind { marker, beat };
    Kind kind = Kind::marker;
    std::string name;  // a copy: the layer's string lives only during the callback
    int bar = 0;
    int beat = 0;
    float tempo = 0;
};
