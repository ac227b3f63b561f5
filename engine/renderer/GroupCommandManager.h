#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Hands out render-queue ids to group commands. Queues are never removed: released ids are
// reused, the most recently released first.
class GroupCommandManager : public Ref {
public:
    // `createRenderQueue` makes a new queue and returns its index.
    explicit GroupCommandManager(std::function<int()> createRenderQueue);

    int acquireGroupID();
    // An id that is not in use is ignored, so one queue can never go to two groups.
    void releaseGroupID(int groupID);

    bool isGroupIDInUse(int groupID) const;

private:
    std::function<int()> _createRenderQueue;
    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _releasedIDs;
};

}  // namespace engine
