// Feeds arbitrary text to the reader of scripted input ("@frame command" lines): it must
// either accept the script, with every command's values in range and the commands in frame
// order, or refuse it with a message naming a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputScript script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!script.parse(text, error)) {
        if (error.rfind("line ", 0) != 0 || !script.getCommands().empty())
            std::abort();
        return 0;
    }
    long previous = 0;
    for (const InputScript::Command& command : script.getCommands()) {
        if (command.frame < previous || command.frame < 1)
            std::abort();
        if (command.kind == InputScript::Command::Kind::RESIZE && (command.width < 1 || command.height < 1))
            std::abort();
        previous = command.frame;
    }
    return 0;
}
