/*
 * Creates the tinted note through CardArt and hands it to the parent, which must not be null.
 */
#include "game/popups/MusicNote.h"

#include "engine/content/Sprite.h"
#include "game/popups/CardArt.h"

engine::Sprite* createMusicNote(engine::Node* parent, const engine::Color3B& colour, float height)
{
    engine::Sprite* note = CardArt::createOfHeight("musicNote.png", height, colour);
    if (note != nullptr)
        parent->addChild(note, 1);
    return note;
}
