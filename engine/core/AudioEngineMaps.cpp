#include "engine/core/AudioEngineMaps.h"

namespace engine {

namespace {

// Made by the static initialisers at start-up, as the module always did, and destroyed at exit.
AudioEngineMaps::IdsByFile s_idsByFile;
AudioEngineMaps::ProfilesByName s_profilesByName;
AudioEngineMaps::AudiosById s_audiosById;

} // namespace

AudioEngineMaps::IdsByFile& AudioEngineMaps::idsByFile()
{
    return s_idsByFile;
}

AudioEngineMaps::ProfilesByName& AudioEngineMaps::profilesByName()
{
    return s_profilesByName;
}

AudioEngineMaps::AudiosById& AudioEngineMaps::audiosById()
{
    return s_audiosById;
}

} // namespace engine
