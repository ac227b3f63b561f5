/*
 * Chooses between two effects behind one base type; a failed init deletes the new object by hand,
 * since it joins the autorelease pool only after succeeding.
 */
#include "game/board/BackgroundMatrix.h"

#include "game/app/IOSUtilities.h"
#include "game/board/LightMatrix.h"
#include "game/board/LightMatrixShapes.h"

BackgroundVFX* createBackgroundMatrix(const engine::Rect& exclusion, bool shapes)
{
    BackgroundVFX* matrix = nullptr;
    if (shapes && IOSUtilities::supportsGpuFamilyApple3())
        matrix = new LightMatrixShapes();
    else
        matrix = new LightMatrix();
    if (!matrix->init(exclusion)) {
        delete matrix;
        return nullptr;
    }
    matrix->autorelease();
    return matrix;
}
