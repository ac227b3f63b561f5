// The zip container of a bank file: named entries of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace audio {

class BankArchive {
public:
    using Entries = std::map<std::string, std::vector<std::uint8_t>>;

    // Longer entry names make the whole file refused.
    static constexpr std::size_t kMaxNameLength = 511;

    // Reads every entry; false with a message when the file is missing, damaged or too large.
    static bool read(const std::string& path, Entries& entries, std::string& error);
    // Reads only the entries of those names that are there.
    static bool readOnly(const std::string& path, const std::vector<std::string>& names, Entries& entries,
                         std::string& error);

private:
    static bool readWhere(const std::string& path, const std::function<bool(const std::string&)>& wanted,
                          Entries& entries, std::string& error);
};

}  // namespace audio
