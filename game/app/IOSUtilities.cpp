/*
 * Answers the game's questions about the device and its locale and carries out small requests,
 * many by plain forwarding to the engine, MyIOSUtilities or SettingsStore. A language tag is
 * narrowed to a shipped folder before it becomes a path. Timestamps leave and enter in one UTC
 * form: getUtcTimestamp writes it, and formatDateForLocale checks and parses it before ICU renders
 * it for a locale. The haptics switch and the plural rules are held in memory here, while the
 * status bar's state is kept in SettingsStore.
 */
#include "game/app/IOSUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <sys/random.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SystemLocale.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "game/app/AppController.h"
#include "game/app/MyIOSUtilities.h"
#include "game/app/RootViewController.h"
#include "game/app/SettingsStore.h"

namespace {

bool hapticsEnabled = true;

// The quoted T and Z are plain characters to ICU, so the Z sets no time zone and the parser must
// be given UTC separately.
constexpr const char* kUtcPattern = "yyyy-MM-dd'T'HH:mm:ss'Z'";

// The exact folder, else the language's own folder ("fr" for "fr-BE"), else the first of its
// regions or scripts ("pt-BR" for "pt-PT", "zh-Hans" for "zh"), else English.
std::string localizationFor(const std::string& tag)
{
    if (IOSUtilities::isLocalization(tag))
        return tag;
    const std::string language = engine::SystemLocale::languageCode(tag);
    if (IOSUtilities::isLocalization(language))
        return language;
    // The first match in the order of getLocalizations wins, so moving "zh-Hant" ahead of
    // "zh-Hans" there would change what a bare "zh" gets.
    for (const std::string& code : IOSUtilities::getLocalizations())
        if (engine::SystemLocale::languageCode(code) == language)
            return code;
    return "en";
}

// "en-GB" and "en_GB" both name British English.
icu::Locale localeFor(const std::string& identifier)
{
    std::string tag = identifier;
    for (char& c : tag)
        if (c == '_')
            c = '-';
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // A tag ICU cannot read falls back to the root locale, so callers need no error path of their
    // own.
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Exactly "dddd-dd-ddTdd:dd:ddZ"; the calendar then refuses a 13th month or a 31st of April.
bool hasUtcShape(const std::string& text)
{
    static const char shape[] = "dddd-dd-ddTdd:dd:ddZ";
    // sizeof counts the terminating zero, so the text must have 20 characters. A shortened date
    // such as "2024-1-5" fails here, before ICU sees it.
    if (text.size() != sizeof(shape) - 1)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (shape[i] == 'd' ? !digit : text[i] != shape[i])
            return false;
    }
    return true;
}

bool parseUtcTimestamp(const std::string& text, UDate& date)
{
    if (!hasUtcShape(text))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat parser(icu::UnicodeString(kUtcPattern), icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return false;
    // The parser takes ownership of the zone. Without it the fields would be read in the default
    // zone and the result shifted by its offset.
    parser.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    // Lenient parsing would roll 2023-04-31 over to 1 May instead of reporting an error.
    parser.setLenient(false);
    icu::ParsePosition position(0);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    date = parser.parse(source, position);
    return position.getErrorIndex() < 0 && position.getIndex() == source.length();
}

} // namespace

std::string IOSUtilities::getBundleVersion()
{
    return MyIOSUtilities::getBundleVersion();
}

void IOSUtilities::setHapticsEnabled(bool enabled)
{
    hapticsEnabled = enabled;
}

bool IOSUtilities::isHapticsEnabled()
{
    return hapticsEnabled;
}

void IOSUtilities::hapticFeedback(int style)
{
    if (!hapticsEnabled)
        return;
    // Values outside 0 to 4 become 2 rather than the nearest end: -1 and 5 are both passed on as
    // 2.
    MyIOSUtilities::hapticFeedback(style >= 0 && style <= 4 ? style : 2);
}

std::string IOSUtilities::createUuidString()
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop asks for the
    // remainder until all 16 are filled.
    while (filled < sizeof(bytes)) {
        ssize_t got = ::getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    // The high half of byte 6 holds the version and the top two bits of byte 8 the variant; the
    // other bits stay random. A byte 6 of 0xAB becomes 0x4B, and a byte 8 of 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof(text),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

float IOSUtilities::getTopSafeAreaInset()
{
    constexpr float kSafeAreaInsetPoints = 0.0f;
    // The result is negative: at a scale of 2 it is (0 - 14) * 2 = -28 pixels.
    return (kSafeAreaInsetPoints - 14.0f) * engine::DeviceProfile::getCurrent().scale;
}

bool IOSUtilities::isHighResolutionEnabled()
{
    return MyIOSUtilities::highResolutionEnabled();
}

void IOSUtilities::setHighResolutionEnabled(bool enabled)
{
    MyIOSUtilities::setHighResolutionEnabled(enabled);
}

bool IOSUtilities::supportsGpuFamilyApple3()
{
    engine::backend::Device* device = engine::backend::Device::getInstance();
    if (device == nullptr || device->getDeviceInfo() == nullptr)
        return false;
    int major = 0;
    int minor = 0;
    const char* version = device->getDeviceInfo()->getVersion();
    // "OpenGL ES 3.2" gives true and "OpenGL ES 2.0" false; a text without that prefix, such as
    // "4.6.0", yields no numbers and is false too.
    return version != nullptr && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 3;
}

std::string IOSUtilities::getPreferredLanguage()
{
    return engine::SystemLocale::preferredLanguage();
}

const std::vector<std::string>& IOSUtilities::getLocalizations()
{
    static const std::vector<std::string> codes = {"ar", "de", "en", "en-GB", "es", "fr", "fr-CA", "it", "ja",
                                                   "ko", "nl", "pl", "pt-BR", "ru", "tr", "zh-Hans", "zh-Hant"};
    return codes;
}

bool IOSUtilities::isLocalization(const std::string& code)
{
    const std::vector<std::string>& shipped = getLocalizations();
    return std::find(shipped.begin(), shipped.end(), code) != shipped.end();
}

std::string IOSUtilities::getLocalizationPath(const std::string& code)
{
    std::string folder;
    // Only the preferred language is matched loosely. With "fr-BE" preferred, an empty code leads
    // to "fr", while passing "fr-BE" itself gives an empty path.
    if (code.empty())
        folder = localizationFor(getPreferredLanguage());
    else if (isLocalization(code))
        folder = code;
    else
        return std::string();
    return engine::FileUtils::getInstance()->fullPathForFilename(folder + ".lproj/localization.json");
}

std::string IOSUtilities::getPluralCategory(const std::string& locale, std::int64_t count)
{
    // The rules are built once per locale; only the main thread asks.
    static std::map<std::string, std::unique_ptr<icu::PluralRules>> rulesByLocale;
    auto found = rulesByLocale.find(locale);
    if (found == rulesByLocale.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(localeFor(locale), status));
        // A failure is stored as null, so that locale is not looked up again and gets "other" from
        // then on.
        if (U_FAILURE(status))
            rules.reset();
        found = rulesByLocale.emplace(locale, std::move(rules)).first;
    }
    return found->second != nullptr ? toUtf8(found->second->select(static_cast<double>(count))) : "other";
}

std::string IOSUtilities::getUtcTimestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    char text[32];
    // The text takes 20 characters and a terminator, within the 32, and has the shape hasUtcShape
    // accepts.
    if (::gmtime_r(&now, &utc) == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc) == 0)
        return "";
    return text;
}

std::string IOSUtilities::formatDateForLocale(const std::string& utcTimestamp, const std::string& locale)
{
    UDate date = 0;
    if (!parseUtcTimestamp(utcTimestamp, date))
        return "";
    // The formatter keeps ICU's default zone, so the UTC instant comes out in local time: two
    // hours ahead of UTC, 23:30Z shows as 01:30 of the next day.
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, localeFor(locale)));
    if (formatter == nullptr)
        return "";
    icu::UnicodeString text;
    formatter->format(date, text);
    return toUtf8(text);
}

bool IOSUtilities::isIPad()
{
    return engine::DeviceProfile::getCurrent().idiom == engine::DeviceProfile::Idiom::PAD;
}

bool IOSUtilities::isIPhone()
{
    return engine::DeviceProfile::getCurrent().idiom == engine::DeviceProfile::Idiom::PHONE;
}

void IOSUtilities::rotateToOrientation(bool portrait)
{
    // The supported orientations follow the application's flag, which the caller has set.
    AppController* controller = AppController::getInstance();
    if (controller != nullptr && controller->getViewController() != nullptr)
        controller->getViewController()->updateSupportedInterfaceOrientations();
}

void IOSUtilities::toggleStatusBarVisible()
{
    const bool visible = !isStatusBarVisible();
    // The setting is written before the event goes out, so a listener that calls
    // isStatusBarVisible finds the new state.
    setUserDefaultBool("statusBarVisible", visible);
    if (engine::Application* application = engine::Application::getInstance())
        application->setStatusBarVisible(visible);
    if (engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher())
        dispatcher->dispatchCustomEvent("statusBarUpdated");
}

bool IOSUtilities::getUserDefaultBool(const std::string& key, bool defaultValue)
{
    return SettingsStore::getInstance().getBool(key, defaultValue);
}

void IOSUtilities::setUserDefaultBool(const std::string& key, bool value)
{
    SettingsStore::getInstance().setBool(key, value);
}

bool IOSUtilities::isStatusBarVisible()
{
    // Hidden until the setting is first written, so the first toggle shows the bar. The key must
    // match the one toggleStatusBarVisible writes.
    return SettingsStore::getInstance().getBool("statusBarVisible", false);
}
