/*
 * Chooses where browsers come from: a replaceable factory kept in one function-local static, with
 * the system's engine as the fallback.
 */
#include "engine/ui/WebBrowser.h"

namespace engine::ui {

namespace {

WebBrowser::Factory& factory()
{
    static WebBrowser::Factory chosen;
    return chosen;
}

}  // namespace

std::unique_ptr<WebBrowser> WebBrowser::create(Delegate& delegate)
{
    return factory() ? factory()(delegate) : createSystemBrowser(delegate);
}

void WebBrowser::setFactory(Factory chosen)
{
    factory() = std::move(chosen);
}

}  // namespace engine::ui
