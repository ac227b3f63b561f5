#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"

// A Ref that writes its tag into a shared list when it dies and can run a hook from its
// destructor, so tests see when and in which order objects are destroyed.
class TrackedRef : public engine::Ref {
public:
    explicit TrackedRef(std::vector<int>* deaths = nullptr, int tag = 0) : _deaths(deaths), _tag(tag) {}
    ~TrackedRef() override {
        if (_deaths != nullptr) {
            _deaths->push_back(_tag);
        }
        if (onDestroy) {
            onDestroy();
        }
    }

    std::function<void()> onDestroy;

private:
    std::vector<int>* _deaths;
    int _tag;
};
