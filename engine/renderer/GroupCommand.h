#pragma once

#include "engine/renderer/RenderCommand.h"

namespace engine {

class GroupCommandManager;

// Draws a render queue of its own in its place; the commands queued between the renderer's
// pushGroup and popGroup go there. Holds its queue id from construction to destruction.
class GroupCommand : public RenderCommand {
public:
    // `manager` is the renderer's; the command keeps a reference to it.
    explicit GroupCommand(GroupCommandManager* manager);
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;
    ~GroupCommand() override;

    // Releasing and acquiring again gives the command its own id back.
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommandManager* _manager;
    int _renderQueueID;
};

}  // namespace engine
