// Property-list bytes (XML or binary) read into engine values, as sprite sheets and other
// resource dictionaries are.
#include "engine/platform/FileUtils.h"
#include "engine/platform/XmlPropertyListDepth.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

// How deep the library's tree nests, the top node lying at depth 0; walked without recursion.
int deepestNode(plist_t root)
{
    int deepest = 0;
    std::vector<std::pair<plist_t, int>> pending = {{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.emplace_back(plist_array_get_item(node, i), depth + 1);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (plist_t item = nullptr;; item = nullptr) {
                plist_dict_next_item(node, iterator, nullptr, &item);
                if (!item)
                    break;
                pending.emplace_back(item, depth + 1);
            }
            free(iterator);
        }
    }
    return deepest;
}

// The depth check must see every level the library builds: with a small limit, a list it lets
// through is never deeper once built.
void checkDepthAgainstTheLibrary(const uint8_t* data, size_t size)
{
    constexpr int limit = 3;
    const char* text = reinterpret_cast<const char*>(data);
    if (size == 0 || size > std::numeric_limits<uint32_t>::max() ||
        engine::XmlPropertyListDepth::exceeds(text, size, limit))
        return;
    plist_t root = nullptr;
    plist_from_xml(text, static_cast<uint32_t>(size), &root);
    if (!root)
        return;
    const int deepest = deepestNode(root);
    plist_free(root);
    if (deepest > limit)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    engine::FileUtils* utils = engine::FileUtils::getInstance();
    engine::ValueMap map = utils->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    // Walk what came out, so a malformed tree is touched as a loader would touch it.
    for (const auto& [key, value] : map)
        (void)value.asString();
    checkDepthAgainstTheLibrary(data, size);
    return 0;
}
