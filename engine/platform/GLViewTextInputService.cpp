#include "engine/platform/GLViewTextInputService.h"

#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"

namespace engine {

namespace {

GLViewImpl* currentView()
{
    return dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
}

}  // namespace

void GLViewTextInputService::open(TextInputSink* sink)
{
    _holder = sink;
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
