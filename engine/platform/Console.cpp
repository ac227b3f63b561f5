/*
 * Implements the commands of a debug console: a table maps names to handlers, and each handler
 * gets the descriptor to answer on and its argument text. Handlers that print or change much of
 * the engine's state queue a task for the main thread, and a queued task that prints sends the
 * prompt itself so that it follows the output. Formatted answers pass through one fixed buffer and
 * go out in chunks. Log lines arrive through a process-wide pointer to the attached console and
 * are kept in a bounded list behind a mutex. Uploads are decoded into a temporary file that takes
 * its final name only once it is complete.
 */
#include "engine/platform/Console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <locale>
#include <sstream>

#include "engine/base/Base64.h"
#include "engine/base/Configuration.h"
#include "engine/base/StringUtils.h"
#include "engine/base/Utils.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

const char* const Console::PROMPT = "> ";

namespace {

// The log sink is a plain function without an object, so it finds its console here. It is atomic
// because lines may be logged while a console attaches or is destroyed.
std::atomic<Console*> s_logConsole{nullptr};

constexpr std::size_t kMaxUploadName = 511;

// A NUL would cut the name short behind the caller's back, so it is refused with the rest.
bool isForbiddenInFileName(char byte)
{
    // The space is not in the set because readUploadName() takes it as the end of the name.
    return byte == '\0' || std::strchr("\t\n\r\"%*/:<>?\\|", byte) != nullptr;
}

// The writable path as a folder to put a name in: a path set without its trailing slash must
// not turn "saves" + "x" into a sibling "savesx". With no writable path nothing is uploaded
// rather than landing in whatever the working directory is.
std::string uploadFolder(const std::string& writablePath)
{
    // An empty path goes back unchanged, which commandUpload() takes as a reason to refuse.
    // "/data/saves" becomes "/data/saves/".
    if (writablePath.empty() || writablePath.back() == '/') {
        return writablePath;
    }
    return writablePath + '/';
}

// A fresh file only: never one that is already there, and never through a link planted under
// the temporary name.
std::FILE* createUploadFile(const std::string& path)
{
    // O_EXCL makes the call fail if the name exists, O_NOFOLLOW refuses a link, and O_CLOEXEC
    // keeps the descriptor out of programs started by this process. The umask narrows the 0666
    // mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    // fdopen() leaves the descriptor open when it fails, so it is closed here, and the empty file
    // just created is removed.
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

} // namespace

// --- Command -------------------------------------------------------------------------------

Console::Command::Command(std::string name, std::string help, Callback callback)
    : _name(std::move(name)), _help(std::move(help)), _callback(std::move(callback))
{
}

// The sub commands are held by unique_ptr, so no copy can be generated; the assignment does the
// deep copy for both.
Console::Command::Command(const Command& other)
{
    *this = other;
}

Console::Command& Console::Command::operator=(const Command& other)
{
    // Without this test, assigning a command to itself would clear the sub commands before they
    // are copied.
    if (this == &other) {
        return *this;
    }
    _name = other._name;
    _help = other._help;
    _callback = other._callback;
    _subCommands.clear();
    for (const auto& [key, sub] : other._subCommands) {
        // Copying a sub command copies its own sub commands in turn, so the two trees share no
        // nodes.
        _subCommands[key] = std::make_unique<Command>(*sub);
    }
    return *this;
}

Console::Command::~Command() = default;

void Console::Command::addSubCommand(const Command& subCommand)
{
    // Stores a copy, so later changes to the argument have no effect here; a sub command of the
    // same name is replaced.
    _subCommands[subCommand.getName()] = std::make_unique<Command>(subCommand);
}

const Console::Command* Console::Command::getSubCommand(const std::string& name) const
{
    auto it = _subCommands.find(name);
    // The pointer stays owned by this command and is valid only until the sub command is replaced
    // or the command is assigned to or destroyed.
    return it == _subCommands.end() ? nullptr : it->second.get();
}

// --- Console -------------------------------------------------------------------------------

Console::Console()
{
    registerCommands();
}

Console::~Console()
{
    // A local copy is needed because a failed exchange overwrites it with the pointer found. The
    // sink is removed only if this console is still the attached one, so destroying an older
    // console leaves a newer one connected.
    Console* self = this;
    if (s_logConsole.compare_exchange_strong(self, nullptr)) {
        setLogSink(nullptr);
    }
}

Console::Callback Console::bind(void (Console::*handler)(int, const std::string&))
{
    // The callback keeps a bare `this`, so it must not be called after the console is gone.
    return [this, handler](int fd, const std::string& args) { (this->*handler)(fd, args); };
}

void Console::addSubCommand(const std::string& parent, const Command& subCommand)
{
    // An unknown parent is ignored without a message, so a command must be registered before its
    // sub commands.
    auto it = _commands.find(parent);
    if (it != _commands.end()) {
        it->second->addSubCommand(subCommand);
    }
}

void Console::registerCommands()
{
    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                bind(&Console::commandAllocator)});
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]", bind(&Console::commandConfig)});
    addCommand({"debugmsg", "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                bind(&Console::commandDebugMsg)});
    addSubCommand("debugmsg", {"on", "enable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    addSubCommand("debugmsg", {"off", "disable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    // Registered without a handler of its own; the work is done by its sub commands.
    addCommand({"director", "director commands, type -h or [director help] to list supported directives"});
    addSubCommand("director", {"pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                               bind(&Console::commandDirectorSubCommandPause)});
    addSubCommand("director", {"resume", "resume all scheduled timers", bind(&Console::commandDirectorSubCommandResume)});
    addSubCommand("director", {"stop", "Stops the animation. Nothing will be drawn.",
                               bind(&Console::commandDirectorSubCommandStop)});
    addSubCommand("director", {"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
                               bind(&Console::commandDirectorSubCommandStart)});
    addSubCommand("director", {"end", "exit this app.", bind(&Console::commandDirectorSubCommandEnd)});
    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]", bind(&Console::commandExit)});
    addCommand({"fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                bind(&Console::commandFileUtils)});
    addSubCommand("fileutils", {"flush", "Purges the file searching cache.", bind(&Console::commandFileUtilsSubCommandFlush)});
    addCommand({"fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", bind(&Console::commandFps)});
    addSubCommand("fps", {"on", "Display the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    addSubCommand("fps", {"off", "Hide the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    addCommand({"help", "Print this message. Args: [ ]", bind(&Console::commandHelp)});
    addCommand({"projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                bind(&Console::commandProjection)});
    addSubCommand("projection", {"2d", "sets a 2D projection (orthogonal projection).",
                                 bind(&Console::commandProjectionSubCommand2d)});
    addSubCommand("projection", {"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                                 bind(&Console::commandProjectionSubCommand3d)});
    addCommand({"resolution", "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                bind(&Console::commandResolution)});
    // The empty help text makes sendHelpList() leave this entry out.
    addSubCommand("resolution", {"", "", bind(&Console::commandResolutionSubCommandEmpty)});
    addCommand({"scenegraph", "Print the scene graph", bind(&Console::commandSceneGraph)});
    addCommand({"texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                bind(&Console::commandTextures)});
    addSubCommand("texture", {"flush", "Purges the dictionary of loaded textures.",
                              bind(&Console::commandTexturesSubCommandFlush)});
    addCommand({"touch", "simulate touch event via console, type -h or [touch help] to list supported directives"});
    addSubCommand("touch", {"tap", "touch tap x y: simulate touch tap at (x,y).", bind(&Console::commandTouchSubCommandTap)});
    addSubCommand("touch", {"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                            bind(&Console::commandTouchSubCommandSwipe)});
    // The arguments are dropped because commandUpload() reads the name and the data straight from
    // the descriptor.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
    addCommand({"version", "print version string ", bind(&Console::commandVersion)});
}

void Console::addCommand(const Command& command)
{
    // Registering a name again replaces the earlier command together with its sub commands.
    _commands[command.getName()] = std::make_unique<Command>(command);
}

const Console::Command* Console::getCommand(const std::string& name) const
{
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : it->second.get();
}

// --- Debug lines ---------------------------------------------------------------------------

void Console::log(const char* line)
{
    // Checked before the lock is taken, so logging costs almost nothing while forwarding is off.
    if (!_debugForwarding.load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(_debugLinesMutex);
    // Nothing empties the list, so forwarding left on for a long session must not make it
    // grow without end: the oldest lines give way.
    while (_debugLines.size() >= MAX_DEBUG_LINES) {
        _debugLines.pop_front();
    }
    _debugLines.emplace_back(line);
}

std::vector<std::string> Console::getDebugLines() const
{
    std::lock_guard<std::mutex> lock(_debugLinesMutex);
    // Returns a copy made under the lock, so the caller can go through it while new lines arrive.
    return std::vector<std::string>(_debugLines.begin(), _debugLines.end());
}

void Console::attachToLog()
{
    // The pointer is set before the sink, so the first line forwarded already finds its console.
    s_logConsole.store(this);
    setLogSink(&Console::forwardLogLine);
}

void Console::forwardLogLine(const char* line)
{
    // With no console attached the line is dropped.
    if (Console* console = s_logConsole.load()) {
        console->log(line);
    }
}

// --- Output --------------------------------------------------------------------------------

long Console::sendRaw(int fd, const char* bytes, std::size_t length)
{
    // A client that hung up must not take the process down with SIGPIPE.
    ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
    // send() works on sockets only. For another kind of descriptor, such as a pipe or a file, the
    // same bytes go through write(); other errors are returned as they are.
    if (sent < 0 && errno == ENOTSOCK) {
        sent = ::write(fd, bytes, length);
    }
    return static_cast<long>(sent);
}

long Console::receiveByte(int fd, char* byte)
{
    ssize_t received = ::recv(fd, byte, 1, 0);
    // The same fallback as in sendRaw(). The result is 1 for a byte, 0 at the end of the input and
    // negative for an error, with errno left for the caller to test for EINTR.
    if (received < 0 && errno == ENOTSOCK) {
        received = ::read(fd, byte, 1);
    }
    return static_cast<long>(received);
}

void Console::sendPrompt(int fd)
{
    // Goes straight to sendRaw() because sendToDescriptor() refuses a buffer that equals the
    // prompt.
    sendRaw(fd, PROMPT, std::strlen(PROMPT));
}

long Console::sendToDescriptor(int fd, const void* bytes, std::size_t length)
{
    const std::size_t promptLength = std::strlen(PROMPT);
    // Only a buffer that is exactly the prompt is refused; text that merely contains it passes.
    if (length == promptLength && std::memcmp(bytes, PROMPT, promptLength) == 0) {
        std::cerr << "bad parameter error: a buffer is the prompt string.\n";
        return 0;
    }
    const char* cursor = static_cast<const char*>(bytes);
    long total = 0;
    for (std::size_t offset = 0; offset < length; offset += SEND_CHUNK) {
        // The last chunk carries what remains, and an empty buffer sends nothing.
        const std::size_t chunk = std::min(SEND_CHUNK, length - offset);
        total += sendRaw(fd, cursor + offset, chunk);
    }
    return total;
}

long Console::printToDescriptor(int fd, const char* format, ...)
{
    char buffer[PRINT_BUFFER];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, PRINT_BUFFER, format, args);
    va_end(args);
    if (written < 0) {
        return 0;
    }
    // Longer text is cut to fit the buffer. The length must come from strlen(), because
    // vsnprintf() returns the length the whole text would have had, which can lie beyond the
    // buffer's end.
    return sendToDescriptor(fd, buffer, std::strlen(buffer));
}

void Console::sendHelpList(int fd, const CommandMap& commands, const std::string& header)
{
    sendToDescriptor(fd, header.data(), header.size());
    for (const auto& [name, command] : commands) {
        // An empty help text marks a command that is not to be listed.
        if (command->getHelp().empty()) {
            continue;
        }
        printToDescriptor(fd, "\t%s", command->getName().c_str());
        const std::size_t length = command->getName().size();
        // Help texts line up at the next tab stop of three 8-column ones.
        if (length <= 23) {
            // The name starts at column 8 after the leading tab. "fps" has 3 characters and gets 3
            // tabs, "fileutils" has 9 and gets 2, and both help texts start at column 32. A name
            // of 24 or more gets none.
            for (std::size_t tabs = 3 - length / 8; tabs > 0; --tabs) {
                printToDescriptor(fd, "\t");
            }
        }
        printToDescriptor(fd, "%s\n", command->getHelp().c_str());
    }
}

std::vector<std::string> Console::splitArguments(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // Two delimiters in a row give an empty piece, while one at the end adds nothing: "tap  5 6"
    // with two spaces splits into "tap", "", "5" and "6". Empty text gives no pieces.
    while (std::getline(stream, piece, delimiter)) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool Console::isFloatText(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return false;
    }
    std::istringstream stream(text);
    // Makes the decimal sign a point whatever the process's locale is.
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> std::noskipws >> value;
    // The whole text must be used up, so "1.5" passes and "12px" does not.
    return !stream.fail() && stream.eof();
}

// --- Main-thread work ----------------------------------------------------------------------

void Console::runInMainThread(std::function<void()> task)
{
    // The task runs after the handler may have returned, so it must capture its data by value.
    // Tasks that capture `this` also need the console to exist until they have run.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(task));
}

// --- Handlers ------------------------------------------------------------------------------

void Console::commandAllocator(int fd, const std::string&)
{
    printToDescriptor(fd, "allocator diagnostics not available. ENG_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in engConfig\n");
}

void Console::commandConfig(int fd, const std::string&)
{
    runInMainThread([this, fd] {
        printToDescriptor(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        // Sent from inside the task, since a prompt sent by the handler could overtake the text.
        sendPrompt(fd);
    });
}

void Console::commandDebugMsg(int fd, const std::string&)
{
    printToDescriptor(fd, "Debug message is: %s\n", _debugForwarding.load() ? "on" : "off");
}

void Console::commandDebugMsgSubCommandOnOff(int, const std::string& args)
{
    // Serves both sub commands and tells them apart by the argument text: exactly "on" switches
    // forwarding on, anything else switches it off.
    _debugForwarding.store(args == "on");
}

void Console::commandExit(int fd, const std::string&)
{
    // Forgotten before it is closed, because the system may hand the same number to the next
    // descriptor that is opened.
    std::erase(_clients, fd);
    if (fd >= 0) {
        ::close(fd);
    }
}

void Console::commandFileUtils(int fd, const std::string&)
{
    // The printing waits for the main thread, and printFileUtils() ends with the prompt.
    runInMainThread([this, fd] { printFileUtils(fd); });
}

void Console::commandFileUtilsSubCommandFlush(int, const std::string&)
{
    FileUtils::getInstance()->purgeCachedEntries();
}

void Console::printFileUtils(int fd)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    printToDescriptor(fd, "\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) {
        printToDescriptor(fd, "%s\n", path.c_str());
    }
    printToDescriptor(fd, "\nResolution Order:\n");
    for (const std::string& order : fileUtils->getSearchResolutionsOrder()) {
        printToDescriptor(fd, "%s\n", order.c_str());
    }
    printToDescriptor(fd, "\nWritable Path:\n");
    printToDescriptor(fd, "%s\n", fileUtils->getWritablePath().c_str());
    printToDescriptor(fd, "\nFull Path Cache:\n");
    // The loop walks a local copy, so a change to the cache while lines are being sent does not
    // disturb it.
    const std::unordered_map<std::string, std::string> cache = fileUtils->getFullPathCache();
    for (const auto& [name, fullPath] : cache) {
        printToDescriptor(fd, "%s -> %s\n", name.c_str(), fullPath.c_str());
    }
    sendPrompt(fd);
}

void Console::commandHelp(int fd, const std::string&)
{
    sendHelpList(fd, _commands, "\nAvailable commands:\n");
}

void Console::commandSceneGraph(int fd, const std::string&)
{
    runInMainThread([this, fd] { printRunningSceneGraph(fd); });
}

void Console::printRunningSceneGraph(int fd)
{
    sendToDescriptor(fd, "\n", 1);
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene the total is 0, and the total line and the prompt are still sent.
    const int total = scene != nullptr ? printSceneGraph(fd, scene, 0) : 0;
    printToDescriptor(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

int Console::printSceneGraph(int fd, Node* node, int level)
{
    for (int dash = 0; dash < level; ++dash) {
        sendToDescriptor(fd, "-", 1);
    }
    printToDescriptor(fd, " %s\n", node->getDescription().c_str());
    // Starts at one for the node itself and adds what each child's call returns. A scene with two
    // children, one of which has a child, prints four lines with 0, 1, 1 and 2 dashes or so in
    // tree order, and returns 4. The node must not be null.
    int count = 1;
    for (Node* child : node->getChildren()) {
        count += printSceneGraph(fd, child, level + 1);
    }
    return count;
}

void Console::commandVersion(int fd, const std::string&)
{
    printToDescriptor(fd, "%s\n", engineVersion());
}

// --- Director, view and texture cache ----------------------------------------------------

void Console::commandDirectorSubCommandPause(int, const std::string&)
{
    // Queued, so the pause takes effect when the main thread next runs its tasks, not before the
    // handler returns.
    runInMainThread([] { Director::getInstance()->pause(); });
}

void Console::commandDirectorSubCommandResume(int, const std::string&)
{
    Director::getInstance()->resume();
}

void Console::commandDirectorSubCommandStop(int, const std::string&)
{
    runInMainThread([] { Director::getInstance()->stopAnimation(); });
}

void Console::commandDirectorSubCommandStart(int, const std::string&)
{
    Director::getInstance()->startAnimation();
}

void Console::commandDirectorSubCommandEnd(int, const std::string&)
{
    Director::getInstance()->end();
}

void Console::commandFps(int fd, const std::string&)
{
    printToDescriptor(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
}

void Console::commandFpsSubCommandOnOff(int, const std::string& args)
{
    // Worked out before queueing, because the argument is a reference that may no longer be valid
    // when the task runs.
    const bool on = args == "on";
    runInMainThread([on] { Director::getInstance()->setDisplayStats(on); });
}

void Console::commandProjection(int fd, const std::string&)
{
    // Stays in place for a value that none of the cases name.
    const char* name = "unknown";
    switch (Director::getInstance()->getProjection()) {
    case Director::Projection::_2D:
        name = "2d";
        break;
    case Director::Projection::_3D:
        name = "3d";
        break;
    case Director::Projection::CUSTOM:
        name = "custom";
        break;
    }
    printToDescriptor(fd, "Current projection: %s\n", name);
}

void Console::commandProjectionSubCommand2d(int, const std::string&)
{
    runInMainThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
}

void Console::commandProjectionSubCommand3d(int, const std::string&)
{
    runInMainThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
}

bool Console::readResolution(const std::string& args, float& width, float& height, int& policy)
{
    std::istringstream stream(args);
    // Numbers are read with a decimal point whatever the process's locale is.
    stream.imbue(std::locale::classic());
    // All three values are required, in this order. On failure the outputs may already be partly
    // written, so callers must not use them.
    if (!(stream >> width >> height >> policy)) {
        return false;
    }
    // Skipping blanks here lets trailing spaces pass the end test below, while a fourth word makes
    // it fail.
    stream >> std::ws;
    // A size the view cannot lay out in, or a policy it does not know, is refused rather than
    // handed on.
    const bool sizeUsable = std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
    // The range runs from STRETCH up to but not including UNSET, so it depends on those two
    // staying first and last among the policies accepted.
    const bool policyKnown = policy >= static_cast<int>(ResolutionPolicy::STRETCH) &&
                             policy < static_cast<int>(ResolutionPolicy::UNSET);
    return stream.eof() && sizeUsable && policyKnown;
}

void Console::commandResolution(int fd, const std::string& args)
{
    float width = 0.0f;
    float height = 0.0f;
    int policy = 0;
    // Checked before anything is queued, so the error is answered at once and the task gets usable
    // values only.
    if (!readResolution(args, width, height, policy)) {
        const char* message = "resolution: invalid arguments.\n";
        sendToDescriptor(fd, message, std::strlen(message));
        return;
    }
    runInMainThread([width, height, policy] {
        // Looked up when the task runs rather than when it is queued; without a view the request
        // is dropped.
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            view->setDesignResolutionSize(width, height, static_cast<ResolutionPolicy>(policy));
        }
    });
}

void Console::commandResolutionSubCommandEmpty(int fd, const std::string&)
{
    Director* director = Director::getInstance();
    const Size& points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    // Without a view there is no design size or visible area to report: those read as zero.
    const GLView* view = director->getOpenGLView();
    const Size design = view != nullptr ? view->getDesignResolutionSize() : Size();
    // UNSET is reported when there is no view. It is also the value that readResolution() does not
    // accept.
    const int policy = static_cast<int>(view != nullptr ? view->getResolutionPolicy() : ResolutionPolicy::UNSET);
    const Rect visible = view != nullptr ? view->getVisibleRect() : Rect();
    printToDescriptor(fd,
                      "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                      "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                      static_cast<int>(points.width), static_cast<int>(points.height),
                      static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                      static_cast<int>(design.width), static_cast<int>(design.height), policy,
                      static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                      static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::commandTextures(int fd, const std::string&)
{
    runInMainThread([this, fd] {
        // The cache is missing only between a director reset and its restart.
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // A missing cache prints nothing, but the prompt still follows, so the client is not left
        // waiting.
        printToDescriptor(fd, "%s", cache != nullptr ? cache->getCachedTextureInfo().c_str() : "");
        sendPrompt(fd);
    });
}

void Console::commandTexturesSubCommandFlush(int, const std::string&)
{
    runInMainThread([] {
        if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
            cache->removeAllTextures();
        }
    });
}

void Console::handleTouch(TouchPhase phase, intptr_t id, float x, float y)
{
    GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view there is nothing to receive the touch, and it is dropped.
    if (view == nullptr) {
        return;
    }
    switch (phase) {
    case TouchPhase::BEGAN:
        // The view takes arrays of ids and coordinates; the addresses of the parameters serve as
        // arrays of one element.
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case TouchPhase::MOVED:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    case TouchPhase::ENDED:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    }
}

// --- Touch simulation ----------------------------------------------------------------------

void Console::takeTouchId()
{
    // Has to run before the gesture's first touch is queued, since the queued tasks read _touchId.
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    _touchId = std::rand();
}

void Console::postTouch(TouchPhase phase, float x, float y)
{
    // The id is read when the task runs, so every touch of one gesture carries the same one.
    runInMainThread([this, phase, x, y] { handleTouch(phase, _touchId, x, y); });
}

bool Console::readTouchPoints(const std::vector<std::string>& pieces, std::size_t count, float* coordinates)
{
    // The first piece is the sub command's own name, so "tap 10 20" has three pieces for two
    // coordinates.
    if (pieces.size() != count + 1) {
        return false;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const std::string& piece = pieces[index + 1];
        if (!isFloatText(piece)) {
            return false;
        }
        // A swipe steps one pixel at a time, so a far-off point would queue moves without end
        // (and past 2^24 a float step no longer moves at all); nor does every number fit a float.
        const double value = utils::parseDouble(piece.c_str());
        // Written as a negated comparison so that a NaN, for which every comparison is false, is
        // refused too.
        if (!(std::fabs(value) <= MAX_TOUCH_COORDINATE)) {
            return false;
        }
        // Earlier coordinates may already be stored when a later one is refused, so the array is
        // meaningful only after true.
        coordinates[index] = static_cast<float>(value);
    }
    return true;
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args)
{
    float point[2] = {};
    if (!readTouchPoints(splitArguments(args, ' '), 2, point)) {
        const char* message = "touch: invalid arguments.\n";
        sendToDescriptor(fd, message, std::strlen(message));
        return;
    }
    const float x = point[0];
    const float y = point[1];
    takeTouchId();
    // Both phases run in one task, so no other queued task can come between the beginning and the
    // end of the tap.
    runInMainThread([this, x, y] {
        handleTouch(TouchPhase::BEGAN, _touchId, x, y);
        handleTouch(TouchPhase::ENDED, _touchId, x, y);
    });
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    float points[4] = {};
    if (!readTouchPoints(splitArguments(args, ' '), 4, points)) {
        const char* message = "touch: invalid arguments.\n";
        sendToDescriptor(fd, message, std::strlen(message));
        return;
    }
    const float x1 = points[0];
    const float y1 = points[1];
    const float x2 = points[2];
    const float y2 = points[3];
    takeTouchId();
    // The beginning is queued before any move, and the moves before the end, so the view gets them
    // in gesture order.
    postTouch(TouchPhase::BEGAN, x1, y1);

    float dx = std::abs(x1 - x2);
    float dy = std::abs(y1 - y2);
    float px = x1;
    float py = y1;
    // One pixel at a time along the longer axis, the shorter one spread over the remaining steps.
    if (dx > dy) {
        // Stops one step short of the end point. A swipe from (0,0) to (5,0) posts moves at x = 1,
        // 2, 3 and 4, and the closing touch lands on 5.
        while (dx > 1) {
            px += x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
            py += y1 < y2 ? dy / dx : (y1 > y2 ? -dy / dx : 0.0f);
            postTouch(TouchPhase::MOVED, px, py);
            dx -= 1;
        }
    } else {
        // Also taken when both distances are equal. If neither exceeds one pixel, no move is
        // posted at all.
        while (dy > 1) {
            px += x1 < x2 ? dx / dy : (x1 > x2 ? -dx / dy : 0.0f);
            py += y1 < y2 ? 1.0f : (y1 > y2 ? -1.0f : 0.0f);
            postTouch(TouchPhase::MOVED, px, py);
            dy -= 1;
        }
    }
    // Uses the requested end point itself, not the stepped position, so rounding in the steps does
    // not shift where the gesture ends.
    postTouch(TouchPhase::ENDED, x2, y2);
}

// --- Upload --------------------------------------------------------------------------------

bool Console::readUploadName(int fd, std::string& name)
{
    // The name is read byte by byte so that nothing after the space is consumed: the data that
    // follows belongs to receiveUpload(). The loop's limit bounds how much a client can make the
    // name grow.
    for (std::size_t attempt = 0; attempt < kMaxUploadName; ++attempt) {
        char byte = 0;
        const long received = receiveByte(fd, &byte);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // The end of the input or an error also ends the name. What is left may be empty, which
        // commandUpload() refuses.
        if (received <= 0 || byte == ' ') {
            return true;
        }
        // Gives up at the first forbidden byte and leaves the rest of the input unread.
        if (isForbiddenInFileName(byte)) {
            return false;
        }
        name.push_back(byte);
    }
    return true;
}

void Console::receiveUpload(int fd, std::FILE* file)
{
    for (;;) {
        // Base64 turns four characters into up to three bytes, so the data is decoded group by
        // group and never held in memory as a whole. "TWFu" and a newline write the three bytes
        // "Man" and end the upload. The group starts out as padding signs.
        unsigned char group[4] = {'=', '=', '=', '='};
        std::size_t filled = 0;
        for (int receive = 0; receive < 4; ++receive) {
            char byte = 0;
            const long received = receiveByte(fd, &byte);
            if (received < 0 && errno == EINTR) {
                continue;
            }
            // A newline, the end of the input or an error ends the data. A group that was begun
            // but not filled is discarded.
            if (received <= 0 || byte == '\n') {
                return;
            }
            group[filled++] = static_cast<unsigned char>(byte);
        }
        unsigned char* decoded = nullptr;
        const int length = Base64Utils(group, 4, &decoded);
        if (length > 0) {
            std::fwrite(decoded, 1, static_cast<std::size_t>(length), file);
        }
        // The decoder allocates a new buffer for each group, so it is released in every round;
        // free() accepts null if there was none.
        std::free(decoded);
    }
}

void Console::commandUpload(int fd)
{
    std::string name;
    // The name has to be read first, since the descriptor delivers it ahead of the data.
    if (!readUploadName(fd, name)) {
        const char* message = "upload: invalid file name!\n";
        sendToDescriptor(fd, message, std::strlen(message));
        return;
    }
    // Worked out once, by the first upload with an acceptable name, and kept for the life of the
    // process.
    static const std::string folder = uploadFolder(FileUtils::getInstance()->getWritablePath());
    // The name is one path component ('/' and '\\' are refused above); "." and ".." would name
    // the writable folder or its parent instead of a file in it.
    const bool nameUsable = !folder.empty() && !name.empty() && name != "." && name != "..";
    const std::string path = FileUtils::getInstance()->getSuitableFOpen(folder + name);
    // The upload takes its name only when it has ended, so a reader never meets a file
    // that is still being written.
    const std::string temporary = AtomicFileWriter::temporaryPathFor(path);
    // An unusable name never reaches the file system and gets the same answer as a file that
    // cannot be created. The data has not been read at that point.
    std::FILE* file = nameUsable ? createUploadFile(temporary) : nullptr;
    const char* failure = "can't create file!\n";
    if (file == nullptr) {
        sendToDescriptor(fd, failure, std::strlen(failure));
        return;
    }
    receiveUpload(fd, file);
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close. The incomplete file is then removed instead of taking the final name.
    if (std::fclose(file) != 0) {
        ::unlink(temporary.c_str());
        sendToDescriptor(fd, failure, std::strlen(failure));
        return;
    }
    // Must follow the close, so that the file is complete when it appears under its name. Success
    // is not answered with a message.
    if (!AtomicFileWriter::commit(temporary, path)) {
        sendToDescriptor(fd, failure, std::strlen(failure));
    }
}

} // namespace engine
