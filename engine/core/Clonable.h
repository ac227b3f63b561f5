#pragma once

namespace engine {

// Something that can make a new, autoreleased copy of itself.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace engine
