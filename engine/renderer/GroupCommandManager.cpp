/*
 * Tracks which queue ids are held and makes a queue only when no released one waits. After
 * releasing 3 and then 5, the next acquire gives 5.
 */
#include "engine/renderer/GroupCommandManager.h"

#include <utility>

namespace engine {

GroupCommandManager::GroupCommandManager(std::function<int()> createRenderQueue)
    : _createRenderQueue(std::move(createRenderQueue))
{
}

int GroupCommandManager::acquireGroupID()
{
    int id = 0;
    if (!_releasedIDs.empty()) {
        id = _releasedIDs.back();
        _releasedIDs.pop_back();
    } else {
        id = _createRenderQueue();
    }
    _groupMapping[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    auto it = _groupMapping.find(groupID);
    if (it == _groupMapping.end() || !it->second)
        return;
    // Cleared before the id is stacked, so a second release returns early and cannot stack it
    // twice.
    it->second = false;
    _releasedIDs.push_back(groupID);
}

bool GroupCommandManager::isGroupIDInUse(int groupID) const
{
    auto it = _groupMapping.find(groupID);
    return it != _groupMapping.end() && it->second;
}

}  // namespace engine
