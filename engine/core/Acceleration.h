/*
 * Holds one x, y, z reading with its timestamp as a reference-counted object; a fresh one is all
 * zeros.
 */
#pragma once

#include "engine/base/Ref.h"

namespace engine {

// One accelerometer sample.
class Acceleration : public Ref {
public:
    Acceleration();
    Acceleration(const Acceleration& other);
    Acceleration& operator=(const Acceleration& other);
    ~Acceleration() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

} // namespace engine
