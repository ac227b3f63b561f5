/*
 * Picks the matrix behind the board: LightMatrixShapes needs both the caller's wish and a GPU that
 * passes the Apple 3 check, otherwise LightMatrix serves.
 */
#include "game/visual/BackgroundMatrix.h"

#include "game/app/IOSUtilities.h"
#include "game/visual/LightMatrix.h"
#include "game/visual/LightMatrixShapes.h"

BackgroundVFX* createBackgroundMatrix(const engine::Rect& exclusion, bool shapes)
{
    BackgroundVFX* matrix = nullptr;
    if (shapes && IOSUtilities::supportsGpuFamilyApple3())
        matrix = new LightMatrixShapes();
    else
        matrix = new LightMatrix();
    return engine::autoreleaseIfInitialised(matrix, matrix->init(exclusion));
}
