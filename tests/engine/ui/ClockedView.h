// A scroll or page view whose drag clock the test sets, so velocities come from fixed time
// steps.
#pragma once

#include <cstdint>

namespace engine::test {

template <typename View>
class ClockedView : public View {
public:
    static ClockedView* create()
    {
        auto* view = new ClockedView();
        view->init();
        view->autorelease();
        return view;
    }
    int64_t now = 1000;

protected:
    int64_t nowMilliseconds() const override { return now; }
};

}  // namespace engine::test
