#pragma once

#include <cstdint>

#include "engine/renderer/FrameRecord.h"

namespace engine {

class GLView;
class Renderer;

// Whether a frame shows anything new. The scene is updated every frame. It is visited only
// when something that may change what it draws was noted (`SceneChanges`) since the last
// visit began: a frame with no change would queue what the last visited frame queued, and
// that frame's picture is on screen. A visited frame's passes are recorded and held back, and
// a frame whose record equals the one of the frame on screen is neither drawn nor presented:
// the picture on screen is already the one it would draw. Anything that may have lost the
// picture on screen (the window uncovered, resized or shown again, a new view) asks for the
// next frame to be drawn whatever it holds. The director's frame is its one user; the
// platform and the frame-time log ask it questions.
class FrameChanges {
public:
    static FrameChanges& getInstance();

    // Off, every frame is drawn (`--draw-every-frame`, for comparing pictures and measuring).
    void setSkipsUnchangedFrames(bool skips);
    bool skipsUnchangedFrames() const { return _skipsUnchangedFrames; }
    void requestRedraw() { _redrawRequested = true; }
    // Whether the last frame was drawn and presented.
    bool wasLastFrameDrawn() const { return _lastFrameDrawn; }
    unsigned long getUndrawnFrames() const { return _undrawnFrames; }
    // For checking (`--frame-checksums`, headless): a frame about to be left undrawn is read
    // back, drawn all the same and read back again; the two pictures must be equal. Every
    // frame is visited, and one that would not have been must queue what is on show.
    void setChecksUndrawnFrames(bool checks) { _checksUndrawnFrames = checks; }
    // Whether the last frame was left undrawn, or would have been left unvisited, although
    // drawing it gives another picture.
    bool lastFrameMismatched() const { return _lastFrameMismatched; }
    // Whether the last frame's scene was visited.
    bool wasLastFrameVisited() const { return _lastFrameVisited; }

    // Before the frame's scene is rendered. Returns whether to visit it; if so, its passes
    // are recorded and held from now on. A frame not visited is undrawn: it goes on to
    // endUndrawnFrame without finishFrame.
    bool beginFrame(Renderer& renderer, const GLView* view);
    // After the frame's last pass: draws what was held unless the frame shows nothing new.
    // Returns whether the frame was drawn; an undrawn one must not be presented.
    bool finishFrame(Renderer& renderer);
    // After a frame that was presented, or in place of presenting one that was not drawn.
    void notePresented(const Renderer& renderer);
    void endUndrawnFrame(Renderer& renderer);

private:
    FrameChanges() = default;
    // Whether the picture on screen is the one a visit of the scene as it is now would give.
    bool screenShowsScene() const;
    void drawToCheck(Renderer& renderer);

    FrameRecord _frameRecord;
    FrameRecord _shownRecord;
    bool _skipsUnchangedFrames = true;
    bool _redrawRequested = true;
    bool _lastFrameDrawn = false;
    bool _checksUndrawnFrames = false;
    bool _lastFrameMismatched = false;
    bool _lastFrameVisited = false;
    // A frame left unvisited under `--frame-checksums` is visited all the same, to check it.
    bool _visitingToCheck = false;
    // `SceneChanges::count()` when the last visit began.
    uint64_t _changesAtLastVisit = 0;
    unsigned long _undrawnFrames = 0;
    // The statistics of the frame on screen, which an undrawn frame shows too.
    unsigned int _batchesOnScreen = 0;
    unsigned int _verticesOnScreen = 0;
};

}  // namespace engine
