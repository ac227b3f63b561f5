// A string held as a sequence of whole UTF-8 characters, for code that cuts text by
// character rather than by byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine::StringUtils {

class StringUTF8 {
public:
    struct CharUTF8 {
        std::string _char;  // the one to four bytes of one character
    };

    StringUTF8() = default;
    explicit StringUTF8(const std::string& text);
    ~StringUTF8();

    // Text that is not well-formed UTF-8 leaves the string empty. Reads up to the first
    // zero byte.
    void replace(const std::string& text);

    std::size_t length() const;
    std::string getAsCharSequence() const;
    // At most len characters from index pos on; a pos past the end gives an empty string.
    std::string getAsCharSequence(std::size_t pos, std::size_t len) const;

private:
    std::vector<CharUTF8> _str;
};

}  // namespace engine::StringUtils
