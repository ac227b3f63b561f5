#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// The engine's debug console: named commands with help texts, sub-commands and handlers that
// report on or drive the engine, writing their replies to a descriptor. No transport is
// opened; whoever has a descriptor and a command line calls the handlers. Lines the engine
// logs are kept while debug forwarding is on.
class Console : public Ref {
public:
    using Callback = std::function<void(int, const std::string&)>;

    // Copies are deep: a command owns its sub-commands.
    class Command {
    public:
        Command() = default;
        Command(std::string name, std::string help, Callback callback = Callback());
        Command(const Command& other);
        Command& operator=(const Command& other);
        ~Command();

        // Replaces a sub-command of the same name.
        void addSubCommand(const Command& subCommand);
        const Command* getSubCommand(const std::string& name) const;

        const std::string& getName() const { return _name; }
        const std::string& getHelp() const { return _help; }
        const Callback& getCallback() const { return _callback; }
        const std::map<std::string, std::unique_ptr<Command>>& getSubCommands() const { return _subCommands; }

    private:
        std::string _name;
        std::string _help;
        Callback _callback;
        std::map<std::string, std::unique_ptr<Command>> _subCommands;
    };

    using CommandMap = std::map<std::string, std::unique_ptr<Command>>;

    // What the console sends before it waits for the next command line.
    static const char* const PROMPT;
    static constexpr std::size_t SEND_CHUNK = 512;
    static constexpr std::size_t PRINT_BUFFER = 16386;
    // Simulated touches lie within this many pixels of the origin: beyond any drawable.
    static constexpr double MAX_TOUCH_COORDINATE = 16384.0;
    // The newest debug lines kept while forwarding is on.
    static constexpr std::size_t MAX_DEBUG_LINES = 1000;

    enum class TouchPhase { BEGAN, MOVED, ENDED };

    Console();
    ~Console() override;

    // Replaces a command of the same name, sub-commands and all.
    void addCommand(const Command& command);
    const Command* getCommand(const std::string& name) const;
    const CommandMap& getCommands() const { return _commands; }

    virtual char getCommandSeparator() const { return _commandSeparator; }
    virtual void setCommandSeparator(char separator) { _commandSeparator = separator; }

    // From any thread: keeps a copy of the line while debug forwarding is on.
    void log(const char* line);
    std::vector<std::string> getDebugLines() const;
    bool isDebugForwarding() const { return _debugForwarding.load(); }
    // Makes this console the one every logged line is offered to, until it goes.
    void attachToLog();

    // Sends in chunks of at most SEND_CHUNK bytes and returns what the sends returned in
    // total. A buffer that is the prompt itself is refused: the prompt goes out only after a
    // reply, never as one.
    long sendToDescriptor(int fd, const void* bytes, std::size_t length);
    // Formatted output, cut at PRINT_BUFFER - 1 characters.
    long printToDescriptor(int fd, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void sendHelpList(int fd, const CommandMap& commands, const std::string& header);

    // Pieces between delimiters: adjacent delimiters give an empty piece, a delimiter at the
    // very end gives none.
    static std::vector<std::string> splitArguments(const std::string& text, char delimiter);
    // The whole text is one number, with nothing before or after it.
    static bool isFloatText(const std::string& text);

    // The handlers, by command. Those that touch the engine hand their work to the main
    // thread through the director's scheduler and return at once.
    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDebugMsgSubCommandOnOff(int fd, const std::string& args);
    void commandDirectorSubCommandPause(int fd, const std::string& args);
    void commandDirectorSubCommandResume(int fd, const std::string& args);
    void commandDirectorSubCommandStop(int fd, const std::string& args);
    void commandDirectorSubCommandStart(int fd, const std::string& args);
    void commandDirectorSubCommandEnd(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFileUtilsSubCommandFlush(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandFpsSubCommandOnOff(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandProjectionSubCommand2d(int fd, const std::string& args);
    void commandProjectionSubCommand3d(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandResolutionSubCommandEmpty(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTexturesSubCommandFlush(int fd, const std::string& args);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandVersion(int fd, const std::string& args);

    void printFileUtils(int fd);
    void printRunningSceneGraph(int fd);
    // Returns the number of nodes it printed.
    int printSceneGraph(int fd, Node* node, int level);

    void addClient(int fd) { _clients.push_back(fd); }
    const std::vector<int>& getClients() const { return _clients; }

protected:
    // One platform send: a socket send that never raises SIGPIPE, or a write where the
    // descriptor is not a socket.
    virtual long sendRaw(int fd, const char* bytes, std::size_t length);
    // One platform receive of one byte: 1, 0 at the end, -1 on error with errno set.
    virtual long receiveByte(int fd, char* byte);
    // Hands one simulated touch to the director's view.
    virtual void handleTouch(TouchPhase phase, intptr_t id, float x, float y);

    void sendPrompt(int fd);

private:
    void registerCommands();
    void addSubCommand(const std::string& parent, const Command& subCommand);
    Callback bind(void (Console::*handler)(int, const std::string&));
    void runInMainThread(std::function<void()> task);
    void takeTouchId();
    void postTouch(TouchPhase phase, float x, float y);
    // The coordinates after the sub-command's word: exactly `count` numbers within reach.
    static bool readTouchPoints(const std::vector<std::string>& pieces, std::size_t count, float* coordinates);
    static bool readResolution(const std::string& args, float& width, float& height, int& policy);
    bool readUploadName(int fd, std::string& name);
    void receiveUpload(int fd, std::FILE* file);

    static void forwardLogLine(const char* line);

    char _commandSeparator = '|';
    std::vector<int> _clients;
    CommandMap _commands;
    std::atomic<bool> _debugForwarding{false};
    mutable std::mutex _debugLinesMutex;
    std::deque<std::string> _debugLines;
    intptr_t _touchId = 0;
};

} // namespace engine
