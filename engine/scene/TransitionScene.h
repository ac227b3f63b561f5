#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that stands between an outgoing and an incoming scene while the change plays out.
// It draws both scenes itself, runs the exit of the one and the entry of the other, keeps the
// director's first dispatcher off meanwhile and finally asks the director to replace it with
// the incoming scene. The director's scene switch leaves the scenes' lifecycle alone when
// either side is a transition. A transition made without scenes only plays its own part.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The incoming scene is drawn over the outgoing one.
    virtual void putInSceneOnTop();
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();
    // Puts both scenes back to rest and asks for the replacement at the next scheduler tick.
    void finish();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }

protected:
    TransitionScene() = default;

    // The outgoing scene is the running one; without one an empty scene is entered in its
    // place so that it can run actions.
    bool initWithDuration(float duration, Scene* inScene);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;

private:
    void replaceWithInScene(float dt);
    // The director is about to make the incoming scene the running one: the change completes.
    bool inSceneTakesOver() const;
    static void putAtRest(Node* scene, bool visible);
};

} // namespace engine
