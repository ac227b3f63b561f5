/*
 * Tells a program state where each field of the vertex lies, so its program can read an array of
 * them. The state must already have a program, since the attribute locations are asked from it
 * without a null check.
 */
#include "engine/renderer/V3F_C4B_T2F.h"

#include <cstddef>

#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

void V3F_C4B_T2F::describeLayout(backend::ProgramState& state)
{
    backend::VertexLayout& layout = *state.getVertexLayout();
    const backend::Program* program = state.getProgram();
    using backend::Attribute;
    using backend::VertexFormat;
    layout.setAttribute("a_position", program->getAttributeLocation(Attribute::POSITION), VertexFormat::FLOAT3,
                        offsetof(V3F_C4B_T2F, vertices), false);
    layout.setAttribute("a_texCoord", program->getAttributeLocation(Attribute::TEXCOORD), VertexFormat::FLOAT2,
                        offsetof(V3F_C4B_T2F, texCoords), false);
    layout.setAttribute("a_color", program->getAttributeLocation(Attribute::COLOR), VertexFormat::UBYTE4,
                        offsetof(V3F_C4B_T2F, colors), true);
    // Position, colour and texture coordinate start at bytes 0, 12 and 16, and the next vertex at
    // 24.
    layout.setStride(sizeof(V3F_C4B_T2F));
}

}  // namespace engine
