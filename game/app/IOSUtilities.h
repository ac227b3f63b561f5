#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's one door to the device: haptics, device and locale facts, dates, the small
// settings and the status bar. Everything here is called on the main thread.
class IOSUtilities {
public:
    // Returned by value: there is no pool to keep a borrowed C string alive.
    static std::string getBundleVersion();

    static void setHapticsEnabled(bool enabled);
    static bool isHapticsEnabled();
    // Styles 0 light, 1 medium, 2 heavy, 3 soft, 4 rigid; anything else is heavy.
    static void hapticFeedback(int style);

    // A random version-4 UUID, 36 characters, upper-case hexadecimal.
    static std::string createUuidString();
    // A desktop window has no safe area: the fixed 14-point allowance below it, in pixels.
    static float getTopSafeAreaInset();

    static bool isHighResolutionEnabled();
    static void setHighResolutionEnabled(bool enabled);
    static bool supportsGpuFamilyApple3();

    // The first of the user's preferred languages, as a tag ("en-GB", "zh-Hans"); "en" when
    // the environment names none.
    static std::string getPreferredLanguage();
    // The language folders the game ships texts for, "<code>.lproj" under the resources.
    static const std::vector<std::string>& getLocalizations();
    // Whether the code names one of those folders exactly.
    static bool isLocalization(const std::string& code);
    // The texts file of a shipped language folder, or for "" the folder nearest the preferred
    // language (the same language in another region, else English). Any other code, and a
    // folder without the file, give "": no path is ever made of other text.
    static std::string getLocalizationPath(const std::string& code);

    // The plural category of the count in the locale's language, by ICU's rules: "zero",
    // "one", "two", "few", "many" or "other" (also when the locale has no rules).
    static std::string getPluralCategory(const std::string& locale, std::int64_t count);
    // Now, as "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC; empty if formatting fails.
    static std::string getUtcTimestamp();
    // A timestamp of that form as the locale's short date and short time, in the local time
    // zone; empty when the text is not of that form.
    static std::string formatDateForLocale(const std::string& utcTimestamp, const std::string& locale);

    static bool isIPad();
    static bool isIPhone();

    // Turns the window to the orientation the application now supports.
    static void rotateToOrientation(bool portrait);
    static void toggleStatusBarVisible();

    static bool getUserDefaultBool(const std::string& key, bool defaultValue);
    static void setUserDefaultBool(const std::string& key, bool value);
    static bool isStatusBarVisible();
};
