#pragma once

// What the tutorial scene's parts share: the prompt marker that puts the logo first.
namespace tutorialp {

constexpr const char* kLogoMarker = "[logoFirst]";

}  // namespace tutorialp
