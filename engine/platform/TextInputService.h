#pragma once

namespace engine {

class TextInputSink;

// Where an edit box asks for the keyboard. While a sink holds it, what is typed, composed,
// pasted or deleted goes to that sink.
class TextInputService {
public:
    virtual ~TextInputService() = default;

    // A sink that held the keyboard before is told through its keyboardDidHide.
    virtual void open(TextInputSink* sink) = 0;
    // Only the sink that holds the keyboard can give it back.
    virtual void close(TextInputSink* sink) = 0;
    virtual TextInputSink* getHolder() const = 0;

    // The service in use: the GL view's, unless another was put in place (not owned; null
    // goes back to the GL view's).
    static TextInputService* getInstance();
    static void setInstance(TextInputService* service);
};

}  // namespace engine
