/*
 * Turns a stack of pop-ups into a list of their runtime types and settings, and later matches that
 * list against another stack from the bottom up. Recording only reads the manager; reopening asks
 * popUpFor for the pop-up at each height, which may push one. The height counts matched pop-ups,
 * not recorded steps, so the two part once an explanation is passed over.
 */
#include "game/modes/venture/ChooserTrail.h"

#include <typeinfo>

#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/popups/ModeInfoPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/UISound.h"

ChooserTrail ChooserTrail::record(const PopUpManager& manager)
{
    ChooserTrail trail;
    for (const PopUp* popUp : manager.getPopUps()) {
        if (popUp->isClosing())
            break;
        Step step{typeid(*popUp), std::nullopt};
        if (const auto* carousel = dynamic_cast<const HorizontalSelectPopUp*>(popUp))
            step.card = carousel->getCurrentIndex();
        if (const auto* skins = dynamic_cast<const SkinSelectPopUp*>(popUp))
            step.mode = skins->getGameMode();
        if (const auto* modes = dynamic_cast<const TempoModeSelectPopUp*>(popUp))
            step.track = modes->getTrack();
        step.explanation = dynamic_cast<const ModeInfoPopUp*>(popUp) != nullptr;
        trail.steps.push_back(step);
    }
    return trail;
}

void ChooserTrail::reopen(PopUpManager& manager) const
{
    // Lives to the end of the function, so it also spans the pushes and the finishing of
    // transitions.
    const UISound::Hush quiet;
    std::size_t height = 0;
    for (const Step& step : steps) {
        PopUp* popUp = popUpFor(manager, height, step);
        const bool same = popUp != nullptr && std::type_index(typeid(*popUp)) == step.kind;
        // The first visit's explanation, read, stays out of the new stack: what it opened
        // stands at its height instead.
        if (!same && step.explanation)
            continue;
        if (!same)
            break;
        if (auto* carousel = dynamic_cast<HorizontalSelectPopUp*>(popUp); carousel != nullptr && step.card)
            carousel->showPage(*step.card);
        // Reached only on a match: for a trail of A, explanation, B and a stack of A, B, the
        // explanation leaves the height at 1, where B is then found.
        ++height;
    }
    manager.finishTransitions();
}

PopUp* ChooserTrail::popUpFor(PopUpManager& manager, std::size_t height, const Step& step)
{
    const std::vector<PopUp*>& popUps = manager.getPopUps();
    if (height < popUps.size())
        return popUps[height];
    if (height != popUps.size())
        return nullptr;
    // What the chosen card below does, without choosing it again.
    if (step.kind == typeid(SkinSelectPopUp))
        manager.pushSkinSelect(step.mode);
    else if (step.kind == typeid(TempoModeSelectPopUp))
        manager.pushTempoModeSelect(step.track);
    // Read again after the push; a push that added nothing gives null, which ends the walk.
    return popUps.size() > height ? popUps[height] : nullptr;
}
