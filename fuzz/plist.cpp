// Property-list bytes (XML or binary) read into engine values, as sprite sheets and other
// resource dictionaries are.
#include "engine/platform/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    engine::FileUtils* utils = engine::FileUtils::getInstance();
    engine::ValueMap map = utils->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    // Walk what came out, so a malformed tree is touched as a loader would touch it.
    for (const auto& [key, value] : map)
        (void)value.asString();
    return 0;
}
