// Feeds arbitrary argument text to the console handlers that read numbers from it (tap,
// swipe, resolution, debugmsg) and runs what they hand to the main thread. The first byte
// picks the handler. A swipe must end in bounded time whatever its points.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Console.h"

namespace {

// Replies go nowhere: no descriptor is open under this number.
constexpr int kNoDescriptor = -1;

engine::Console& console()
{
    static engine::Console* instance = new engine::Console();
    return *instance;
}

void run(char choice, const std::string& args)
{
    const engine::Console::Command* touch = console().getCommand("touch");
    switch (static_cast<unsigned char>(choice) % 4) {
    case 0:
        touch->getSubCommand("tap")->getCallback()(kNoDescriptor, args);
        break;
    case 1:
        touch->getSubCommand("swipe")->getCallback()(kNoDescriptor, args);
        break;
    case 2:
        console().getCommand("resolution")->getCallback()(kNoDescriptor, args);
        break;
    default:
        console().getCommand("debugmsg")->getSubCommand("on")->getCallback()(kNoDescriptor, args);
        break;
    }
    engine::Director::getInstance()->getScheduler()->update(0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    run(static_cast<char>(data[0]), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
