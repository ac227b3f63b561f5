/*
 * Plays its sound at the first activation and ignores every later one.
 */
#include "game/ui/ArrivalSound.h"

#include "game/ui/UISound.h"

void ArrivalSound::onActive(bool active)
{
    if (!active || played)
        return;
    played = true;
    UISound::play(soundId);
}
