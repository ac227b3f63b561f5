/*
 * Passes the handle's id on to its System, so copies of a handle speak of the same bank; a
 * default-made handle has no system and answers false, zero or empty.
 */
#include "game/app/audio/Bank.h"

#include "game/app/audio/Mixer.h"
#include "game/app/audio/System.h"

namespace audio {

bool Bank::isValid() const
{
    if (!system_)
        return false;
    // findBank runs under the mixer's lock, held until the answer is worked out.
    std::lock_guard lock(system_->mixer().mutex());
    return system_->findBank(id_) != nullptr;
}

std::string Bank::getPath() const
{
    return system_ ? system_->bankPath(id_) : std::string();
}

int Bank::getEventCount() const
{
    return system_ ? system_->bankEntryCount(id_) : 0;
}

std::vector<EventDescription> Bank::getEventList() const
{
    return system_ ? system_->bankEvents(id_) : std::vector<EventDescription>();
}

EventDescription Bank::getEvent(const std::string& path) const
{
    return system_ && id_ != 0 ? system_->getEvent(path, *this) : EventDescription();
}

bool Bank::unload()
{
    return system_ && system_->unloadBank(id_);
}

}  // namespace audio
