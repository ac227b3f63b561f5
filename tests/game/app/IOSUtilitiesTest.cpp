/*
 * Checks the helpers for identifiers, timestamps, dates and stored settings. Random and
 * clock-based texts are compared by shape, through hasShape(), and date texts word for word with
 * the zone held at UTC by UtcZone. The settings test points the shared store at a temporary file
 * and must point it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "game/app/IOSUtilities.h"
#include "game/app/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace {

// Whether the text has the shape: 'h' an upper-case hexadecimal digit, 'd' a decimal one, any
// other character itself.
bool hasShape(const std::string& text, const std::string& shape)
{
    // Equal lengths first, so one index serves both texts in the loop.
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Lower-case hexadecimal fails, which is how the UUID test checks for upper case.
        const bool ok = shape[i] == 'h'   ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')
                        : shape[i] == 'd' ? c >= '0' && c <= '9'
                                          : c == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

// Dates are shown in the local zone; the expected texts are those of UTC.
class UtcZone {
public:
    UtcZone()
    {
        const char* tz = std::getenv("TZ");
        _hadZone = tz != nullptr;
        // Copied, because the text getenv() points to may change once TZ is set.
        _saved = _hadZone ? tz : "";
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone()
    {
        // A zone that was unset is unset again rather than set to an empty text, which is not the
        // same thing to the C library.
        if (_hadZone)
            ::setenv("TZ", _saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool _hadZone = false;
    std::string _saved;
};

TEST(IOSUtilitiesTest, UuidsAreRandomVersionFourInUpperCase)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string uuid = IOSUtilities::createUuidString();
        EXPECT_TRUE(hasShape(uuid, "hhhhhhhh-hhhh-4hhh-hhhh-hhhhhhhhhhhh")) << uuid;
        // Index 19 opens the fourth group (8 + 1 + 4 + 1 + 4 + 1); version 4 UUIDs carry the
        // variant there, so only four digits are allowed.
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(IOSUtilitiesTest, TimestampIsUtcInTheSaveForm)
{
    const std::string stamp = IOSUtilities::getUtcTimestamp();
    ASSERT_TRUE(hasShape(stamp, "dddd-dd-ddTdd:dd:ddZ")) << stamp;
    std::tm parsed {};
    ::strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parsed);
    // timegm() reads the fields as UTC, so the machine's own zone does not matter. Two seconds
    // allow for a slow step between the two clock readings.
    EXPECT_LE(std::abs(static_cast<long>(::timegm(&parsed) - std::time(nullptr))), 2L);
}

TEST(IOSUtilitiesTest, DatesShowInTheLocaleShortFormOnlyForWellFormedText)
{
    UtcZone utc;
    EXPECT_EQ(IOSUtilities::formatDateForLocale("2024-03-05T14:07:09Z", "de"), "05.03.24, 14:07");
    EXPECT_EQ(IOSUtilities::formatDateForLocale("2024-03-05T14:07:09Z", "en"), "3/5/24, 2:07\u202FPM");
    EXPECT_EQ(IOSUtilities::formatDateForLocale("2024-03-05T14:07:09Z", "en_GB"),
              IOSUtilities::formatDateForLocale("2024-03-05T14:07:09Z", "en-GB"));
    // Covers a missing part, a wrong separator, a short month, a trailing space and a stray
    // letter, but also well-shaped texts that name no real time: month 13, 31 April and hour 25.
    for (const char* bad : {"", "2024-03-05", "2024-03-05 14:07:09Z", "2024-3-05T14:07:09Z", "2024-03-05T14:07:09",
                            "2024-03-05T14:07:09Z ", "2024-13-05T14:07:09Z", "2024-04-31T14:07:09Z",
                            "2024-03-05T25:07:09Z", "x024-03-05T14:07:09Z"})
        EXPECT_EQ(IOSUtilities::formatDateForLocale(bad, "en"), "") << bad;
}

TEST(IOSUtilitiesTest, UserDefaultsAndStatusBarLiveInTheStore)
{
    tilvan::test::TempDir dir;
    SettingsStore& store = SettingsStore::getInstance();
    store.setFilePath(dir / "settings.json");
    EXPECT_FALSE(IOSUtilities::getUserDefaultBool("isLandscape", false));
    IOSUtilities::setUserDefaultBool("isLandscape", true);
    EXPECT_TRUE(IOSUtilities::getUserDefaultBool("isLandscape", false));
    // Reads the file again, so the next check proves that the value was saved and not just held in
    // memory.
    store.reload();
    EXPECT_TRUE(IOSUtilities::getUserDefaultBool("isLandscape", false));

    EXPECT_FALSE(IOSUtilities::isStatusBarVisible());
    EXPECT_FALSE(IOSUtilities::isHighResolutionEnabled());
    IOSUtilities::setHighResolutionEnabled(true);
    EXPECT_TRUE(store.getBool("HighResolutionEnabled"));
    // The store outlives this test while the temporary folder does not.
    store.setFilePath(SettingsStore::defaultFilePath());
}

} // namespace
