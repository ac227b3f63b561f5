// The zip container of a bank file: named entries of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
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
};

}  // namespace audio
