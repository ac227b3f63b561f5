/*
 * Writes one tab-separated line of fill figures each time the director announces that a frame was
 * drawn. Opening the log creates the file, writes the header, switches on the renderer's overdraw
 * counter and registers the listener; from then on frameDrawn reads the counter and the running
 * scene.
 */
#include "game/app/OverdrawLog.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FrameChanges.h"
#include "engine/renderer/Renderer.h"
#include "game/app/FrameTimeLog.h"

std::unique_ptr<OverdrawLog> OverdrawLog::open(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. The new object owns the
    // file and closes it in its destructor.
    return std::unique_ptr<OverdrawLog>(new OverdrawLog(file));
}

OverdrawLog::OverdrawLog(std::FILE* file) : _file(file)
{
    // These six columns must keep the number and order of the values frameDrawn prints.
    std::fputs("frame\tshaded_px\toverdraw\tscene\tpopups\tdrawn\n", _file);
    engine::Director* director = engine::Director::getInstance();
    director->getRenderer()->setCountingOverdraw(true);
    director->getEventDispatcher()->addCustomEventListener(engine::Director::EVENT_DIRECTOR_AFTER_DRAW,
                                                           [this](engine::EventCustom*) { frameDrawn(); });
}

OverdrawLog::~OverdrawLog()
{
    std::fclose(_file);
}

void OverdrawLog::frameDrawn()
{
    engine::Director* director = engine::Director::getInstance();
    const engine::OverdrawCounter& counter = director->getRenderer()->getOverdrawCounter();
    const engine::Scene* scene = director->getRunningScene();
    const std::string sceneName = FrameTimeLog::sceneName(scene);
    const std::string popUps = FrameTimeLog::popUpNames(scene);
    // A frame left undrawn (it would have shown what is on show) is counted as if it were
    // drawn; the last column tells the two apart.
    const bool drawn = engine::FrameChanges::getInstance().wasLastFrameDrawn();
    // The number is raised before printing, so the first line is frame 1. A dash stands for an
    // empty name, so no column is blank for tools that merge neighbouring tabs.
    std::fprintf(_file, "%ld\t%.0f\t%.3f\t%s\t%s\t%d\n", ++_frame, counter.getShadedPixels(), counter.getOverdraw(),
                 sceneName.empty() ? "-" : sceneName.c_str(), popUps.empty() ? "-" : popUps.c_str(), drawn ? 1 : 0);
}
