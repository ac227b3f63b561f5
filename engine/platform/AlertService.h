#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Where the engine asks the player something in a box of the system's over the game: a title,
// a message and buttons. The answer arrives once, with the index of the button taken; a box
// closed without a button counts as its cancel button.
class AlertService {
public:
    struct Button {
        std::string title;
        // The button that Escape and closing the box stand for.
        bool cancel = false;
    };
    struct Alert {
        std::string title;
        std::string message;
        std::vector<Button> buttons;
    };
    using Answer = std::function<void(int button)>;

    virtual ~AlertService() = default;

    virtual void present(const Alert& alert, Answer answer) = 0;

    // The service in use: the system's message boxes, unless another was put in place (not
    // owned; null goes back to the system's).
    static AlertService* getInstance();
    static void setInstance(AlertService* service);
    // The button a box closed without a choice stands for: the cancel button, else the first.
    static int cancelIndex(const Alert& alert);
};

}  // namespace engine
