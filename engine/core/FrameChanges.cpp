#include "engine/core/FrameChanges.h"

#include <utility>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/TextureBackend.h"

namespace engine {

FrameChanges& FrameChanges::getInstance()
{
    static FrameChanges changes;
    return changes;
}

void FrameChanges::setSkipsUnchangedFrames(bool skips)
{
    _skipsUnchangedFrames = skips;
    _redrawRequested = true;
}

// Nothing noted since the last visit began, whose record is the one on show and complete (a
// record that could not see everything a frame drew proves nothing).
bool FrameChanges::screenShowsScene() const
{
    return _skipsUnchangedFrames && !_redrawRequested && _shownRecord.isComplete() &&
           SceneChanges::count() == _changesAtLastVisit;
}

bool FrameChanges::beginFrame(Renderer& renderer, const GLView* view)
{
    // A command queued between frames is drawn with the frame's; the overdraw counter counts
    // what each frame queues, drawn or not.
    const bool unchanged = screenShowsScene() && !renderer.hasQueuedCommands() && !renderer.isCountingOverdraw();
    _visitingToCheck = unchanged && _checksUndrawnFrames;
    _lastFrameVisited = !unchanged || _visitingToCheck;
    if (!_lastFrameVisited) {
        _lastFrameMismatched = false;
        _lastFrameDrawn = false;
        return false;
    }
    // Changes the visit itself makes (a uniform computed from the clock) call for another.
    _changesAtLastVisit = SceneChanges::count();
    if (_skipsUnchangedFrames) {
        _frameRecord.begin(view, &_shownRecord);
        renderer.holdPasses(&_frameRecord);
    }
    return true;
}

// A pass the record could not see was drawn as it came, and the held ones before it.
bool FrameChanges::finishFrame(Renderer& renderer)
{
    if (!_skipsUnchangedFrames) {
        _lastFrameDrawn = true;
        return true;
    }
    const bool held = renderer.isHoldingPasses();
    const bool same = held && _frameRecord.sameFrameAs(_shownRecord);
    const bool unchanged = same && !_redrawRequested;
    // A frame that would have gone unvisited must have queued what is on show.
    _lastFrameMismatched = _visitingToCheck && !unchanged;
    if (unchanged && _checksUndrawnFrames)
        drawToCheck(renderer);
    else if (held)
        renderer.releaseHeldPasses(!unchanged);
    _redrawRequested = false;
    _lastFrameDrawn = !unchanged;
    // A frame drawn again as it was (a redraw asked for) leaves the record on show as it is.
    if (_lastFrameDrawn && !same) {
        _frameRecord.keepOwnBytes();
        std::swap(_frameRecord, _shownRecord);
    }
    return _lastFrameDrawn;
}

namespace {

std::vector<unsigned char> readFrame()
{
    std::vector<unsigned char> pixels;
    backend::Device* device = backend::Device::getInstance();
    // Reading back leaves the texture as it is.
    auto* texture = const_cast<backend::TextureBackend*>(device != nullptr ? device->getFrameTexture() : nullptr);
    if (texture == nullptr)
        return pixels;
    texture->getBytes(0, 0, texture->getWidth(), texture->getHeight(), true,
                      [&pixels](const unsigned char* bytes, std::size_t width, std::size_t height) {
                          if (bytes != nullptr)
                              pixels.assign(bytes, bytes + width * height * 4);
                      });
    return pixels;
}

}  // namespace

void FrameChanges::drawToCheck(Renderer& renderer)
{
    const std::vector<unsigned char> shown = readFrame();
    const uint64_t changesBefore = SceneChanges::count();
    renderer.releaseHeldPasses(true);
    // Drawing writes buffers, which a frame left undrawn would not have done: the frames after
    // it are visited, and so checked, as they would be without the check.
    if (changesBefore == _changesAtLastVisit)
        _changesAtLastVisit = SceneChanges::count();
    _lastFrameMismatched = _lastFrameMismatched || readFrame() != shown;
}

void FrameChanges::notePresented(const Renderer& renderer)
{
    _batchesOnScreen = renderer.getDrawnBatches();
    _verticesOnScreen = renderer.getDrawnVertices();
}

void FrameChanges::endUndrawnFrame(Renderer& renderer)
{
    renderer.endUndrawnFrame();
    ++_undrawnFrames;
    renderer.clearDrawStats();
    renderer.addDrawnBatches(_batchesOnScreen);
    renderer.addDrawnVertices(_verticesOnScreen);
}

}  // namespace engine
