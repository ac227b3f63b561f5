#pragma once

#include <string>

namespace engine {

// Anything that shows a replaceable UTF-8 text.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace engine
