/*
 * Edits a vertex layout and calls SceneChanges::note() only when a stored value really changes, so
 * repeating a setting goes unreported.
 */
#include "engine/renderer/backend/VertexLayout.h"

#include "engine/renderer/SceneChanges.h"

namespace engine::backend {

void VertexLayout::setAttribute(const std::string& name, int index, VertexFormat format,
                                std::size_t offset, bool needToBeNormallized)
{
    if (index < 0)
        return;
    Attribute attribute{name, format, offset, static_cast<std::size_t>(index), needToBeNormallized};
    // A new non-empty name gets a default slot whose name is empty, so the comparison fails and
    // the attribute is stored.
    Attribute& slot = _attributes[name];
    if (slot.name == name && slot.format == format && slot.offset == offset && slot.index == attribute.index &&
        slot.needToBeNormallized == needToBeNormallized)
        return;
    slot = std::move(attribute);
    SceneChanges::note();
}

void VertexLayout::setStride(std::size_t stride)
{
    if (_stride == stride)
        return;
    _stride = stride;
    SceneChanges::note();
}

}  // namespace engine::backend
