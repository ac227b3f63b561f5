#pragma once

#include <algorithm>
#include <vector>

// The nodes of one class that are alive now, in no order, kept by the class itself as its nodes
// are made and destroyed: whoever must find them in a scene every frame (the frame-time log's
// pop-up stacks) asks here rather than walking every node of the scene. Main thread only, as
// the scene graph is.
template <typename T>
class LiveNodes {
public:
    static void add(const T* node) { nodes().push_back(node); }
    static void remove(const T* node) { std::erase(nodes(), node); }
    static const std::vector<const T*>& all() { return nodes(); }

private:
    static std::vector<const T*>& nodes()
    {
        static std::vector<const T*> live;
        return live;
    }
};
