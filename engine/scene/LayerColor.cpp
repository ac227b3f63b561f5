/*
 * Draws a rectangle of one colour as two indexed triangles. The size fills _corners in local
 * space, and the colour fills the colour half of _vertices; draw then transforms the corners on
 * the CPU, writes the positions and uploads all four vertices. The shader is therefore given just
 * the projection. The program state and buffers are made once in the constructor and reused for
 * each draw.
 */
#include "engine/scene/LayerColor.h"

#include <cstdint>
#include <new>

#include "engine/base/Color4B.h"
#include "engine/base/Vec4.h"
#include "engine/core/Director.h"
#include "engine/renderer/OpaqueDraws.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

// The layout in setUpDrawing uses fixed offsets: 12 bytes of position, then 16 of colour. Padding
// would shift the colours.
static_assert(sizeof(LayerColor::Vertex) == 28, "the vertex layout expects tightly packed vertices");

namespace {

// Every corner's colour at full alpha.
bool allOpaque(const LayerColor::Vertex (&vertices)[4])
{
    // A single corner below 1 is enough to need blending, since alpha is interpolated across the
    // layer.
    for (const LayerColor::Vertex& vertex : vertices) {
        if (vertex.color.a < 1.0f) {
            return false;
        }
    }
    return true;
}

} // namespace

LayerColor* LayerColor::create()
{
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::createWithColor(const Color4B& color)
{
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor()
{
    _mvpMatrixLocation.shaderStage = backend::ShaderStage::VERTEX;
    // Done in the constructor, so both create functions get a command that is ready before any
    // init runs.
    setUpDrawing();
}

LayerColor::~LayerColor()
{
    if (_programState != nullptr) {
        _programState->release();
    }
}

void LayerColor::setUpDrawing()
{
    backend::Program* program = backend::Program::getBuiltinProgram(backend::ProgramType::POSITION_COLOR);
    if (program != nullptr) {
        _programState = new (std::nothrow) backend::ProgramState(program);
    }
    // Without a program state the buffers below are still made, and draw skips the uniform.
    if (_programState != nullptr) {
        _customCommand.getPipelineDescriptor().programState = _programState;
        const auto attributes = program->getActiveAttributes();
        backend::VertexLayout& layout = *_programState->getVertexLayout();
        if (auto it = attributes.find("a_position"); it != attributes.end()) {
            layout.setAttribute("a_position", it->second.location, backend::VertexFormat::FLOAT3, 0, false);
        }
        if (auto it = attributes.find("a_color"); it != attributes.end()) {
            layout.setAttribute("a_color", it->second.location, backend::VertexFormat::FLOAT4, 12, false);
        }
        layout.setStride(sizeof(Vertex));
        _mvpMatrixLocation = _programState->getUniformLocation("u_MVPMatrix");
    }
    _customCommand.createIndexBuffer(backend::IndexFormat::U_SHORT, 6, backend::BufferUsage::STATIC);
    // The corners are numbered bottom left, bottom right, top left, top right. The triangles 0-1-2
    // and 2-1-3 share the diagonal from 1 to 2 and wind the same way.
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    _customCommand.updateIndexBuffer(indices, sizeof indices);
    // The vertices are uploaded again on each draw, whereas the indices never change.
    _customCommand.createVertexBuffer(sizeof(Vertex), 4, backend::BufferUsage::DYNAMIC);
    _customCommand.setDrawType(CustomCommand::DrawType::ELEMENT);
    _customCommand.setPrimitiveType(backend::PrimitiveType::TRIANGLE);
}

bool LayerColor::init()
{
    // Black at zero alpha, so a plain layer is invisible until it is given a colour and an
    // opacity.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& window = Director::getInstance()->getWinSize();
    setContentSize(window);
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // The effective values are set along with the layer's own because onColorChanged reads only
    // those. They have to be in place before it is called.
    _color = _effectiveColor = Color3B(color.r, color.g, color.b);
    _opacity = _effectiveOpacity = color.a;
    for (Vec2& corner : _corners) {
        corner = Vec2::ZERO;
    }
    onColorChanged();
    // The corners were just reset; the size puts them back around the content.
    setContentSize(window);
    return true;
}

// Corner 0 is never written here and stays at the origin. A size of 200 by 100 puts the others at
// (200, 0), (0, 100) and (200, 100).
void LayerColor::setContentSize(const Size& size)
{
    SceneChanges::note();
    _corners[1].x = size.width;
    _corners[2].y = size.height;
    _corners[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::onColorChanged()
{
    // Bytes become floats in 0..1, so 255 gives exactly 1 and passes the opaque test, while 254
    // doesn't. The colour isn't multiplied by its alpha, which suits the non-premultiplied blend
    // chosen in initWithColor.
    const Color4F color(_effectiveColor.r / 255.0f, _effectiveColor.g / 255.0f, _effectiveColor.b / 255.0f,
                        _effectiveOpacity / 255.0f);
    for (Vertex& vertex : _vertices) {
        vertex.color = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4&, uint32_t)
{
    if (renderer == nullptr) {
        return;
    }
    // The blend function is passed in on each draw, before the test below reads the descriptor and
    // may switch blending off.
    _customCommand.init(_globalZOrder, _blendFunc);
    backend::BlendDescriptor& blend = _customCommand.getPipelineDescriptor().blendDescriptor;
    // Blending is dropped only if the renderer allows it, all corners are opaque and the blend
    // function would write the source unchanged, so the picture stays the same.
    if (renderer->drawsOpaqueUnblended() && allOpaque(_vertices) && OpaqueDraws::blendWritesOpaqueSource(blend)) {
        blend.blendEnabled = false;
    }
    // The command is handed over by address, and its uniform and vertices are filled in
    // afterwards, so it has to be complete by the end of this method.
    renderer->addCommand(&_customCommand);
    if (_programState != nullptr) {
        const Mat4& projection = _director->getMatrix(Director::MatrixStackType::PROJECTION);
        _programState->setUniform(_mvpMatrixLocation, projection.m, sizeof projection.m);
    }
    for (int i = 0; i < 4; ++i) {
        Vec4 p;
        // The layer is flat in its own space, with _positionZ as the z of all four corners.
        // Dividing by w leaves plain positions, as the vertex format has room for just three
        // floats.
        _modelViewTransform.transformVector(Vec4(_corners[i].x, _corners[i].y, _positionZ, 1.0f), &p);
        _vertices[i].position = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
    _customCommand.updateVertexBuffer(_vertices, sizeof _vertices);
    // The corners in the order they go round the layer.
    renderer->countQuad(_vertices[0].position, _vertices[1].position, _vertices[3].position,
                        _vertices[2].position);
}

} // namespace engine
