#pragma once

#include "engine/renderer/FrameRecord.h"

namespace engine {

class GLView;
class Renderer;

// Whether a frame shows anything new. The scene is updated and visited every frame; the
// frame's passes are recorded and held back, and a frame whose record equals the one of the
// frame on screen is neither drawn nor presented: the picture on screen is already the one it
// would draw. Anything that may have lost the picture on screen (the window uncovered,
// resized or shown again, a new view) asks for the next frame to be drawn whatever it holds.
// The director's frame is its one user; the platform and the frame-time log ask it questions.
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
    // back, drawn all the same and read back again; the two pictures must be equal.
    void setChecksUndrawnFrames(bool checks) { _checksUndrawnFrames = checks; }
    // Whether the last frame was left undrawn although drawing it gave another picture.
    bool lastFrameMismatched() const { return _lastFrameMismatched; }

    // Before the frame's scene is rendered: its passes are recorded and held from now on.
    void beginFrame(Renderer& renderer, const GLView* view);
    // After the frame's last pass: draws what was held unless the frame shows nothing new.
    // Returns whether the frame was drawn; an undrawn one must not be presented.
    bool finishFrame(Renderer& renderer);
    // After a frame that was presented, or in place of presenting one that was not drawn.
    void notePresented(const Renderer& renderer);
    void endUndrawnFrame(Renderer& renderer);

private:
    FrameChanges() = default;
    void drawToCheck(Renderer& renderer);

    FrameRecord _frameRecord;
    FrameRecord _shownRecord;
    bool _skipsUnchangedFrames = true;
    bool _redrawRequested = true;
    bool _lastFrameDrawn = false;
    bool _checksUndrawnFrames = false;
    bool _lastFrameMismatched = false;
    unsigned long _undrawnFrames = 0;
    // The statistics of the frame on screen, which an undrawn frame shows too.
    unsigned int _batchesOnScreen = 0;
    unsigned int _verticesOnScreen = 0;
};

}  // namespace engine
