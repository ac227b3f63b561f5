// The GLSL ES 1.00 texts of the built-in programs. They are public because the game's effect
// sprites pair positionTextureColorVert with fragment stages of their own. Colour flows
// through the varying "v_fragmentColor" and texture coordinates through "v_texCoord".
// Fragment stages ask for highp: GLES 3 guarantees it there, and Mesa's software rasteriser
// compiles mediump and lowp stages into costlier code, which made a frame of a thousand
// blended sprites 13-26 % slower without changing a pixel (docs/renderer.md).
#pragma once

namespace engine {

// Shapes and flat colour.
extern const char* const smoothShapeVert;
extern const char* const smoothShapeFrag;
extern const char* const pointShapeVert;
extern const char* const positionColorVert;
extern const char* const positionVert;
extern const char* const positionUniformColorVert;
extern const char* const vertexColorFrag;
extern const char* const uniformColorFrag;
extern const char* const radialGradientFrag;
extern const char* const depthClearVert;
extern const char* const depthClearFrag;

// Textured quads.
extern const char* const positionTextureVert;
extern const char* const positionTextureColorVert;
extern const char* const textureFrag;
extern const char* const textureColorFrag;
extern const char* const alphaThresholdFrag;
extern const char* const separateAlphaFrag;
extern const char* const separateAlphaGrayFrag;
extern const char* const grayScaleFrag;

// Labels.
extern const char* const labelPlainFrag;
extern const char* const labelEffectsFrag;
extern const char* const labelDistanceFieldFrag;
extern const char* const labelDistanceFieldGlowFrag;

// Meshes, terrain, sky box and particles.
extern const char* const position3ColorVert;
extern const char* const terrainVert;
extern const char* const terrainFrag;
extern const char* const skyboxVert;
extern const char* const skyboxFrag;
extern const char* const skinnedTextureVert;
extern const char* const meshTextureVert;
extern const char* const meshTextureFrag;
extern const char* const meshColorFrag;
extern const char* const particleVert;
extern const char* const particleTextureFrag;
extern const char* const particleColorFrag;

// Lit meshes; compiled with the light-count defines (and the normal-map define) in front.
extern const char* const litMeshVert;
extern const char* const skinnedLitMeshVert;
extern const char* const litMeshTextureFrag;
extern const char* const litMeshColorFrag;

}  // namespace engine
