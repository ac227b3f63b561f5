#pragma once

namespace engine {
class Node;
class Sprite;
struct Color3B;
}

// The tempo announcements' note: "musicNote.png" tinted, scaled to the height, centred on its
// position and added to the parent at order 1. Null, with nothing added, when the picture is
// missing.
engine::Sprite* createMusicNote(engine::Node* parent, const engine::Color3B& colour, float height);
