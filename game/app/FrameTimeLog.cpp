#include "game/app/FrameTimeLog.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FrameChanges.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/ProcessStats.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/TextureGL.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "game/app/GameCenterView.h"
#include "game/board/GameMode.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/ui/LiveNodes.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

std::string demangledName(const engine::Node& node)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(node).name();
    std::free(demangled);
    const std::string prefix = "engine::";
    if (name.rfind(prefix, 0) == 0)
        name.erase(0, prefix.size());
    return name;
}

// The log runs on the main thread every frame; demangling allocates, so each class is named once.
const std::string& className(const engine::Node& node)
{
    static std::unordered_map<const std::type_info*, std::string> names;
    const std::type_info* type = &typeid(node);
    auto found = names.find(type);
    if (found == names.end())
        found = names.emplace(type, demangledName(node)).first;
    return found->second;
}

enum class PopUpRole { none, scoresOverview, manager };

// A dynamic_cast walks the class's bases comparing their names as strings; over every node of a
// board, every frame, that was most of what a frame at rest cost with the log on. A class's role
// never changes, so it is looked up once.
PopUpRole popUpRole(const engine::Node& node)
{
    static std::unordered_map<const std::type_info*, PopUpRole> roles;
    const std::type_info* type = &typeid(node);
    auto found = roles.find(type);
    if (found != roles.end())
        return found->second;
    PopUpRole role = PopUpRole::none;
    if (dynamic_cast<const GameCenterView*>(&node) != nullptr)
        role = PopUpRole::scoresOverview;
    else if (dynamic_cast<const PopUpManager*>(&node) != nullptr)
        role = PopUpRole::manager;
    roles.emplace(type, role);
    return role;
}

void appendName(std::string& names, const std::string& name)
{
    names += (names.empty() ? "" : ",") + name;
}

// Where `node` sits under `scene`, as the child indices from the scene down, when it is in the
// scene and not inside a pop-up stack or the scores' overview: a pop-up's own children hold no
// further stacks the player sees. Empty when it is not in the scene at all.
std::vector<std::size_t> placeInScene(const engine::Node& node, const engine::Scene& scene)
{
    std::vector<std::size_t> place;
    for (const engine::Node* child = &node; const engine::Node* parent = child->getParent(); child = parent) {
        const auto& siblings = parent->getChildren();
        place.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), child) - siblings.begin()));
        if (parent == &scene) {
            std::reverse(place.begin(), place.end());
            return place;
        }
        if (popUpRole(*parent) != PopUpRole::none)
            break;
    }
    return {};
}

struct StackInScene {
    std::vector<std::size_t> place;
    const engine::Node* node;
};

// The pop-up managers and the scores' overview in the scene, in the order a walk of the scene
// meets them. They are found among the few alive rather than by walking every node of the scene
// each frame, which was most of what the log cost on a board at rest.
std::vector<StackInScene> stacksInScene(const engine::Scene& scene)
{
    std::vector<StackInScene> stacks;
    const auto look = [&](const auto& live) {
        for (const engine::Node* node : live)
            if (std::vector<std::size_t> place = placeInScene(*node, scene); !place.empty())
                stacks.push_back({std::move(place), node});
    };
    look(LiveNodes<PopUpManager>::all());
    look(LiveNodes<GameCenterView>::all());
    std::sort(stacks.begin(), stacks.end(),
              [](const StackInScene& a, const StackInScene& b) { return a.place < b.place; });
    return stacks;
}

// The scores' overview is no pop-up, but it takes every input while it is up, so a run stuck
// under it must say so.
void collectPopUps(const engine::Scene& scene, std::string& names)
{
    for (const StackInScene& stack : stacksInScene(scene)) {
        const engine::Node& node = *stack.node;
        if (popUpRole(node) != PopUpRole::manager) {
            appendName(names, className(node));
            continue;
        }
        // One sliding away still shows, yet no longer takes input: a second of its kind pushed
        // meanwhile is no double.
        for (const PopUp* popUp : static_cast<const PopUpManager&>(node).getPopUps())
            appendName(names, className(*popUp) + (popUp->isClosing() ? "(leaving)" : ""));
    }
}

void appendNumber(std::string& line, long value)
{
    char text[24];
    const auto written = std::to_chars(text, text + sizeof text, value);
    line.append(text, written.ptr);
}

// A tab, then `value` with `decimals` digits after the point.
void appendFixed(std::string& line, double value, int decimals)
{
    char text[64];
    text[0] = '\t';
    const auto written = std::to_chars(text + 1, text + sizeof text, value, std::chars_format::fixed, decimals);
    line.append(text, written.ec == std::errc() ? written.ptr : text + 1);
}

double millisBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

std::unique_ptr<FrameTimeLog> FrameTimeLog::open(const std::string& path, std::string& error, bool pictureChecksums)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FrameTimeLog>(new FrameTimeLog(file, pictureChecksums));
}

FrameTimeLog::FrameTimeLog(std::FILE* file, bool pictureChecksums)
    : _file(file),
      _pictureChecksums(pictureChecksums),
      _origin(std::chrono::steady_clock::now()),
      _originMs(engine::ProcessStats::millisSinceStart())
{
    std::fputs(pictureChecksums ? "frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups\tdrawn\tpicture\n"
                                : "frame\tstart_ms\tframe_ms\tcpu_ms\trss_mb\tscene\tpopups\tdrawn\n",
               _file);
}

FrameTimeLog::~FrameTimeLog()
{
    std::fclose(_file);
}

void FrameTimeLog::install(engine::FramePacer& pacer)
{
    pacer.setTickTimer([this] { tickBegins(); }, [this] { frameDrawn(); });
}

void FrameTimeLog::tickBegins()
{
    _tickStart = std::chrono::steady_clock::now();
    _tickCpuStart = engine::ProcessStats::threadCpuMillis();
}

void FrameTimeLog::frameDrawn()
{
    const double cpuMs = engine::ProcessStats::threadCpuMillis() - _tickCpuStart;
    const auto end = std::chrono::steady_clock::now();
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    write(_originMs + millisBetween(_origin, _tickStart), millisBetween(_tickStart, end), cpuMs, sceneName(scene),
          popUpNames(scene), engine::FrameChanges::getInstance().wasLastFrameDrawn(), picture());
}

void FrameTimeLog::write(double startMs, double frameMs, double cpuMs, const std::string& scene,
                         const std::string& popUps, bool drawn, const std::string& picture)
{
    const double residentMb = static_cast<double>(engine::ProcessStats::residentBytes()) / (1024.0 * 1024.0);
    // The line is put together with to_chars, which writes the digits printf's "%.2f" writes at a
    // fraction of its cost: printf's conversion of the numbers showed in a profile at rest.
    std::string& line = _line;
    line.clear();
    appendNumber(line, ++_frame);
    appendFixed(line, startMs, 2);
    appendFixed(line, frameMs, 3);
    appendFixed(line, cpuMs, 3);
    appendFixed(line, residentMb, 1);
    line += '\t';
    line += scene.empty() ? std::string_view("-") : std::string_view(scene);
    line += '\t';
    line += popUps.empty() ? std::string_view("-") : std::string_view(popUps);
    line += drawn ? "\t1" : "\t0";
    if (_pictureChecksums) {
        line += '\t';
        line += picture;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), _file);
}

std::string FrameTimeLog::picture() const
{
    if (!_pictureChecksums)
        return {};
    return engine::FrameChanges::getInstance().lastFrameMismatched() ? "mismatch" : pictureChecksum();
}

// FNV-1a over the pixels: the log only needs to tell pictures apart, not to be secure.
std::string FrameTimeLog::pictureChecksum()
{
    auto* device = dynamic_cast<engine::backend::DeviceGL*>(engine::backend::Device::getInstance());
    engine::backend::TextureGL* drawable = device != nullptr ? device->getDrawableTexture() : nullptr;
    if (drawable == nullptr)
        return "-";
    std::uint64_t hash = 14695981039346656037ull;
    drawable->getBytes(0, 0, drawable->getWidth(), drawable->getHeight(), true,
                       [&hash](const unsigned char* pixels, std::size_t width, std::size_t height) {
                           if (pixels == nullptr)
                               return;
                           for (std::size_t i = 0; i < width * height * 4; ++i)
                               hash = (hash ^ pixels[i]) * 1099511628211ull;
                       });
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string FrameTimeLog::sceneName(const engine::Scene* scene)
{
    if (scene == nullptr)
        return {};
    if (const auto* transition = dynamic_cast<const engine::TransitionScene*>(scene))
        return className(*scene) + ">" + sceneName(transition->getInScene());
    if (typeid(*scene) == typeid(engine::Scene))
        for (const engine::Node* child : scene->getChildren())
            if (dynamic_cast<const engine::Camera*>(child) == nullptr) {
                const auto* board = dynamic_cast<const ClassicGameScene*>(child);
                const bool casual = board != nullptr && board->getGameMode() == GameMode::casual;
                return className(*child) + (casual ? "(casual)" : "");
            }
    return className(*scene);
}

std::string FrameTimeLog::popUpNames(const engine::Scene* scene)
{
    if (const auto* transition = dynamic_cast<const engine::TransitionScene*>(scene))
        scene = transition->getInScene();
    std::string names;
    if (scene != nullptr)
        collectPopUps(*scene, names);
    return names;
}
