/*
 * Shows an alert as SDL's modal message box, holding the caller until it is dismissed, then hands
 * the chosen button's index to the answer callback before returning.
 */
#include "engine/platform/sdl/SDLAlertService.h"

#include <SDL.h>

#include "engine/platform/Log.h"

namespace engine {

void SDLAlertService::present(const Alert& alert, Answer answer)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const Uint32 keys = alert.buttons[i].cancel
                                ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT
                                : 0;
        // The id is the button's index in the alert, so the id SDL reports needs no mapping; the
        // title is borrowed from the alert.
        buttons.push_back(SDL_MessageBoxButtonData{keys, static_cast<int>(i), alert.buttons[i].title.c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                                 SDL_GL_GetCurrentWindow(),
                                 alert.title.c_str(),
                                 alert.message.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        printLog("Alert \"%s\" could not be shown (%s); answered with its cancel button", alert.title.c_str(),
                 SDL_GetError());
        pressed = -1;
    }
    // Covers a failed call and a box that reports no button: with two buttons only 0 and 1 pass,
    // and -1 becomes the cancel index.
    if (pressed < 0 || pressed >= static_cast<int>(alert.buttons.size()))
        pressed = cancelIndex(alert);
    if (answer)
        answer(pressed);
}

}  // namespace engine
