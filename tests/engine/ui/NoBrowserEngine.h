// The web view's policy and callbacks without a browser engine, whether or not this machine
// has one, for as long as the object lives.
#pragma once

#include "engine/ui/WebBrowser.h"

namespace engine::test {

class NoBrowserEngine {
public:
    NoBrowserEngine()
    {
        ui::WebBrowser::setFactory([](ui::WebBrowser::Delegate&) { return nullptr; });
    }
    ~NoBrowserEngine() { ui::WebBrowser::setFactory(nullptr); }
    NoBrowserEngine(const NoBrowserEngine&) = delete;
    NoBrowserEngine& operator=(const NoBrowserEngine&) = delete;
};

}  // namespace engine::test
