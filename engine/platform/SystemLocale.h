#pragma once

#include <string>

namespace engine {

// The user's preferred language as a language tag ("de-DE", "zh-Hans"), read from the
// environment the way the C library's message catalogues read it.
class SystemLocale {
public:
    // The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that names a
    // language; "en" when none does.
    static std::string preferredLanguage();
    // One POSIX locale name as a tag: "de_DE.UTF-8" gives "de-DE"; Chinese regions give the
    // script ("zh_CN" "zh-Hans", "zh_TW" "zh-Hant"). Empty for "C", "POSIX" and "".
    static std::string tagFromPosixLocale(const std::string& locale);
    // The language part of a tag: "en-GB" gives "en".
    static std::string languageCode(const std::string& tag);
};

} // namespace engine
