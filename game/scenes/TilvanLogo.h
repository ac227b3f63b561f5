// The animated wordmark the menu and the tutorial draw: its sheets, its frames and its size.
#pragma once

namespace tilvanLogo {

// resource: tilvan-logo/tilvanLogoAnim-0.plist tilvan-logo/tilvanLogoAnim-1.plist
constexpr const char* kSheets = "tilvan-logo/tilvanLogoAnim-";
constexpr int kSheetCount = 2;
// The word's and the full stop's frames, numbered 0 to 99; the last is the resting logo.
constexpr const char* kWordFrames = "tilvan-logo-anim-%03d.png";
constexpr const char* kDotFrames = "tilvan-logo-dot-anim-%03d.png";
constexpr int kFrames = 100;
constexpr float kFrameTime = 1.0f / 60.0f;
// The logo's width in board tiles.
constexpr float kWidthInTiles = 3.25f;

} // namespace tilvanLogo
