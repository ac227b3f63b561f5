#include "engine/platform/GLViewTextInputService.h"

#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/TextInputSink.h"

namespace engine {

namespace {

GLViewImpl* currentView()
{
    return dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
}

}  // namespace

void GLViewTextInputService::open(TextInputSink* sink)
{
    TextInputSink* previous = _holder;
    _holder = sink;
    // The keyboard stays up and moves over: the previous holder hears only that it lost it.
    if (previous != nullptr && previous != sink)
        previous->keyboardDidHide();
    if (GLViewImpl* view = currentView()) {
        view->setTextInputSink(sink);
        view->setKeyboardVisible(true);
    }
}

void GLViewTextInputService::close(TextInputSink* sink)
{
    if (sink == nullptr || sink != _holder)
        return;
    _holder = nullptr;
    if (GLViewImpl* view = currentView()) {
        view->setKeyboardVisible(false);
        view->setTextInputSink(nullptr);
    }
}

}  // namespace engine
