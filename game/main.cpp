// Tilvan's entry point. The game's start-up grows here as its layers arrive.
#include "engine/engine.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("Tilvan %s\n", engine::engineVersion());
    return 0;
}
