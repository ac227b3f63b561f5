// Small language tables in a resources folder of their own, and the locale variables set and
// put back, for the localisation tests.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "game/app/IOSUtilities.h"
#include "tests/support/FileUtilsFixture.h"

namespace tilvan::test {

class LocFixture : public FileUtilsFixture {
protected:
    void SetUp() override
    {
        FileUtilsFixture::SetUp();
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        FileUtilsFixture::TearDown();
    }

    // The table of a language folder, as JSON text.
    void writeTable(const std::string& code, const std::string& json) const
    {
        makeResource(code + ".lproj/localization.json", json);
    }
    // Every shipped folder, each table naming its own folder under "folder".
    void writeEveryTable() const
    {
        for (const std::string& code : IOSUtilities::getLocalizations())
            writeTable(code, "{\"folder\": \"" + code + "\"}");
    }
    static void setLocale(const std::map<std::string, std::string>& variables)
    {
        for (const char* name : kLocaleVariables)
            ::unsetenv(name);
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved;
};

} // namespace tilvan::test
