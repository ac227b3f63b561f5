#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// How one vertex record feeds the program's attributes. Attributes are kept by name in name
// order, so equal layouts always iterate alike.
class VertexLayout {
public:
    enum class VertexStepMode { VERTEX, INSTANCE };

    struct Attribute {
        std::string name;
        VertexFormat format = VertexFormat::FLOAT4;
        std::size_t offset = 0;
        std::size_t index = 0;
        bool needToBeNormallized = false;
    };

    // A negative index (the program lacks the attribute) is ignored; a name set again is
    // replaced.
    void setAttribute(const std::string& name, int index, VertexFormat format,
                      std::size_t offset, bool needToBeNormallized);
    void setStride(std::size_t stride);

    std::size_t getStride() const { return _stride; }
    VertexStepMode getVertexStepMode() const { return _stepMode; }
    const std::map<std::string, Attribute>& getAttributes() const { return _attributes; }

private:
    std::map<std::string, Attribute> _attributes;
    std::size_t _stride = 0;
    VertexStepMode _stepMode = VertexStepMode::VERTEX;
};

}  // namespace engine::backend
