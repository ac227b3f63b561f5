/*
 * Turns the locale variables of the environment into a language tag. preferredLanguage tries them
 * in order and passes each to tagFromPosixLocale, whose empty result means "names no language" and
 * moves the search on.
 */
#include "engine/platform/SystemLocale.h"

#include <cstdlib>

namespace engine {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Codeset and modifier say nothing about the language.
std::string withoutCodesetAndModifier(const std::string& locale)
{
    return locale.substr(0, locale.find_first_of(".@"));
}

std::string chineseScript(const std::string& region)
{
    if (region == "TW" || region == "HK" || region == "MO") {
        return "zh-Hant";
    }
    // Every other region lands here, so "zh_SG" gives "zh-Hans".
    return "zh-Hans";
}

} // namespace

std::string SystemLocale::tagFromPosixLocale(const std::string& locale)
{
    const std::string name = withoutCodesetAndModifier(locale);
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::string();
    }
    // "pt_BR.UTF-8" arrives here as "pt_BR" and splits into "pt" and "BR", giving "pt-BR"; "fr"
    // has no separator and stays "fr".
    const std::size_t separator = name.find('_');
    const std::string language = name.substr(0, separator);
    const std::string region = separator == std::string::npos ? std::string() : name.substr(separator + 1);
    // A bare "zh" names no region to choose a script by, so it passes through unchanged.
    if (language == "zh" && !region.empty()) {
        return chineseScript(region);
    }
    return region.empty() ? language : language + "-" + region;
}

std::string SystemLocale::preferredLanguage()
{
    std::string languages = environment("LANGUAGE");
    // Without a colon, find gives npos and the whole value is kept.
    languages = languages.substr(0, languages.find(':'));
    for (const std::string& candidate :
         {languages, environment("LC_ALL"), environment("LC_MESSAGES"), environment("LANG")}) {
        std::string tag = tagFromPosixLocale(candidate);
        if (!tag.empty()) {
            return tag;
        }
    }
    return "en";
}

std::string SystemLocale::languageCode(const std::string& tag)
{
    return tag.substr(0, tag.find('-'));
}

} // namespace engine
