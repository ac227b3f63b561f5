#include "engine/renderer/backend/VertexLayout.h"

namespace engine::backend {

void VertexLayout::setAttribute(const std::string& name, int index, VertexFormat format,
                                std::size_t offset, bool needToBeNormallized)
{
    if (index < 0)
        return;
    _attributes[name] = {name, format, offset, static_cast<std::size_t>(index),
                         needToBeNormallized};
}

}  // namespace engine::backend
