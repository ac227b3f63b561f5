/*
 * Passes a fade's end on to the linked player, or drops it once unlinked.
 */
#include "engine/ui/WeakAnimationDelegate.h"

#include "engine/ui/UIVideoViewWrapper.h"

namespace engine::ui {

void WeakAnimationDelegate::animationDidStop(bool finished)
{
    if (_delegate != nullptr)
        _delegate->animationDidStop(finished);
}

}  // namespace engine::ui
