/*
 * Deletes the one shared instance and nulls its pointer, so a repeated call does nothing.
 */
#include "engine/base/UserDefault.h"

namespace engine {

UserDefault* UserDefault::s_userDefault = nullptr;
std::string UserDefault::s_filePath;

UserDefault::~UserDefault() = default;

void UserDefault::destroyInstance() {
    delete s_userDefault;
    s_userDefault = nullptr;
}

}  // namespace engine
