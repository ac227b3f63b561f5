// The layer the board and menu scenes keep above everything else, for pointers drawn on top.
#pragma once

#include "engine/scene/Node.h"

class CursorManager : public engine::Node {
public:
    static constexpr int kZOrder = 99999999;

    CursorManager();
    ~CursorManager() override;
};
