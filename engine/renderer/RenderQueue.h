#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class RenderCommand;

// The commands of one queue, split by where they fall in the drawing order. Holds plain
// pointers: the nodes own their commands.
class RenderQueue {
public:
    enum class QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    void push(RenderCommand* command);
    // Stable, so commands with equal keys keep the order they were added in.
    void sort();
    // The lists keep their storage for the next frame.
    void clear();
    // Puts `replacement` wherever `command` is queued. Replacing rather than erasing keeps a
    // walk over the queue that is under way valid.
    void replace(const RenderCommand* command, RenderCommand* replacement);

    std::size_t size() const;
    // Trades every list with the other queue's (a pass held back keeps its commands so).
    void swap(RenderQueue& other);
    const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const
    {
        return _commands[static_cast<int>(group)];
    }

private:
    static QueueGroup groupFor(const RenderCommand& command);

    std::vector<RenderCommand*> _commands[static_cast<int>(QueueGroup::QUEUE_COUNT)];
};

}  // namespace engine
