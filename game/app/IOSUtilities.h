#pragma once

#include <string>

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

    // "1st", "2nd" ... as the locale writes ordinals; empty if the locale cannot.
    static std::string getOrdinalString(const std::string& locale, int number);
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
