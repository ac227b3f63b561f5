// Sample files inside banks are outside input: the decoder must refuse bad ones cleanly.
#include "game/app/audio/Sample.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    audio::Sample::decode(bytes, 48000, error);
    return 0;
}
