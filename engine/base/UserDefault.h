#pragma once

#include <string>

namespace engine {

// What is left of the engine's user-defaults store: settings live elsewhere, so nothing ever
// makes an instance and only the teardown that the director's reset calls remains.
class UserDefault {
public:
    virtual ~UserDefault();

    static void destroyInstance();

private:
    static UserDefault* s_userDefault;
    static std::string s_filePath;
};

}  // namespace engine
