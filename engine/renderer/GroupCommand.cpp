#include "engine/renderer/GroupCommand.h"

#include "engine/renderer/GroupCommandManager.h"

namespace engine {

GroupCommand::GroupCommand(GroupCommandManager* manager)
    : RenderCommand(Type::GROUP_COMMAND), _manager(manager)
{
    _manager->retain();
    _renderQueueID = _manager->acquireGroupID();
}

GroupCommand::~GroupCommand()
{
    _manager->releaseGroupID(_renderQueueID);
    _manager->release();
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    // Released queues are handed out again last first, so releasing the queue and acquiring one
    // would give back the same queue: it is only acquired anew when it is no longer held.
    if (!_manager->isGroupIDInUse(_renderQueueID))
        _renderQueueID = _manager->acquireGroupID();
}

}  // namespace engine
