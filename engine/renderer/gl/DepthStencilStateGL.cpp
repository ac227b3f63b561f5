/*
 * Turns a depth-stencil descriptor into GL state. The constructor works out once whether the
 * descriptor asks for anything, and apply then sets the depth test, followed by the stencil test
 * with one reference value per face. GL keeps such settings between draws, so an active state
 * switches the stencil test off explicitly when it does not use it.
 */
#include "engine/renderer/gl/DepthStencilStateGL.h"

#include <GLES3/gl3.h>

#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {
namespace {

void applyFace(GLenum face, const StencilDescriptor& stencil, unsigned reference)
{
    glStencilFuncSeparate(face, UtilsGL::toGLCompareFunction(stencil.stencilCompareFunction),
                          static_cast<GLint>(reference), stencil.readMask);
    glStencilOpSeparate(face, UtilsGL::toGLStencilOperation(stencil.stencilFailureOperation),
                        UtilsGL::toGLStencilOperation(stencil.depthFailureOperation),
                        UtilsGL::toGLStencilOperation(stencil.depthStencilPassOperation));
    // The write mask outlives the draw and limits stencil clears as well as stencil writes.
    glStencilMaskSeparate(face, stencil.writeMask);
}

}  // namespace

DepthStencilStateGL::DepthStencilStateGL(const DepthStencilDescriptor& descriptor)
    : DepthStencilState(descriptor),
      _active(descriptor.depthTestEnabled || descriptor.stencilTestEnabled ||
              descriptor.depthWriteEnabled)
{
}

void DepthStencilStateGL::apply(unsigned frontReference, unsigned backReference) const
{
    if (!_active)
        return;
    const DepthStencilDescriptor& d = _descriptor;
    // GL writes depth only while its depth test is on, so a write without a test is a test
    // that always passes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(d.depthTestEnabled ? UtilsGL::toGLCompareFunction(d.depthCompareFunction)
                                   : GL_ALWAYS);
    glDepthMask(d.depthWriteEnabled ? GL_TRUE : GL_FALSE);
    // With the stencil test off GL neither tests nor writes stencil, so the face settings can stay
    // as they were.
    if (!d.stencilTestEnabled) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    applyFace(GL_FRONT, d.frontFaceStencil, frontReference);
    applyFace(GL_BACK, d.backFaceStencil, backReference);
}

}  // namespace engine::backend
