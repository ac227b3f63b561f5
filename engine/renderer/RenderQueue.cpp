/*
 * Sorts a frame's commands into five lists by global order and 3D flags, then orders the lists
 * whose drawing order depends on a key. The group is chosen at push, so changing a command's order
 * or flags afterwards does not move it to another list.
 */
#include "engine/renderer/RenderQueue.h"

#include <algorithm>
#include <iterator>

#include "engine/renderer/RenderCommand.h"

namespace engine {

RenderQueue::QueueGroup RenderQueue::groupFor(const RenderCommand& command)
{
    // The sign of the order is looked at before the 3D flag: a 3D command with order 1 goes to
    // GLOBALZ_POS, not to a 3D list.
    const float order = command.getGlobalOrder();
    if (order < 0.0f)
        return QueueGroup::GLOBALZ_NEG;
    if (order > 0.0f)
        return QueueGroup::GLOBALZ_POS;
    // Zero, and an order that is not a number, which compares neither way.
    if (command.is3D())
        return command.isTransparent() ? QueueGroup::TRANSPARENT_3D : QueueGroup::OPAQUE_3D;
    return QueueGroup::GLOBALZ_ZERO;
}

void RenderQueue::push(RenderCommand* command)
{
    _commands[static_cast<int>(groupFor(*command))].push_back(command);
}

void RenderQueue::sort()
{
    auto byOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    auto farthestFirst = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getDepth() > b->getDepth();
    };
    // The opaque 3D and zero-order lists are left as they were filled, so there the order of the
    // push calls is the drawing order.
    auto& negative = _commands[static_cast<int>(QueueGroup::GLOBALZ_NEG)];
    auto& positive = _commands[static_cast<int>(QueueGroup::GLOBALZ_POS)];
    auto& transparent = _commands[static_cast<int>(QueueGroup::TRANSPARENT_3D)];
    std::stable_sort(negative.begin(), negative.end(), byOrder);
    std::stable_sort(positive.begin(), positive.end(), byOrder);
    std::stable_sort(transparent.begin(), transparent.end(), farthestFirst);
}

void RenderQueue::clear()
{
    for (auto& list : _commands)
        list.clear();
}

void RenderQueue::replace(const RenderCommand* command, RenderCommand* replacement)
{
    // The const_cast is there because std::replace compares with the list's element type; the
    // command itself is not changed.
    for (auto& list : _commands)
        std::replace(list.begin(), list.end(), const_cast<RenderCommand*>(command), replacement);
}

void RenderQueue::swap(RenderQueue& other)
{
    for (std::size_t i = 0; i < std::size(_commands); ++i)
        _commands[i].swap(other._commands[i]);
}

std::size_t RenderQueue::size() const
{
    std::size_t total = 0;
    for (const auto& list : _commands)
        total += list.size();
    return total;
}

}  // namespace engine
