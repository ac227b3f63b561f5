/*
 * Checks the raw decoder, which fills the caller's buffer and returns an error count, and the
 * wrapper, which allocates the buffer and returns a length. The decode helper gathers the raw
 * decoder's results for comparison. Failing input is checked for what is printed as well as for
 * what is returned.
 */
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Decoded {
    int errors;
    std::string bytes;
};

Decoded decode(const std::string& text)
{
    // Three bytes for a whole group of four; the extra one keeps the buffer from being empty for
    // an empty text.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    // Starts at a length that no case expects, so a decoder that failed to set it for empty text
    // would not pass.
    unsigned int outLength = 12345;
    const int errors = engine::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<unsigned int>(text.size()), out.data(), &outLength);
    return {errors, std::string(reinterpret_cast<const char*>(out.data()), outLength)};
}

TEST(Base64Test, DecodesGroupsPaddingAndSkipsForeignBytes)
{
    // The case with a zero byte states its length, as a bare literal would end at TW. The digits
    // of +/+/ are 62, 63, 62, 63, whose 24 bits regroup into FB FF BF.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TW\nFu", "Man"},
        {"TW Fu\r\n", "Man"},
        {std::string("TW\0Fu", 5), "Man"},
        {"TWFuTW", "Man"},  // an unpadded partial group is dropped
        {"TWFu=TWFu", "Man"},  // nothing after the padding is read
        {"+/+/", "\xFB\xFF\xBF"},
        {"AAAA", std::string(3, '\0')},
    };
    for (const auto& [text, expected] : cases) {
        const Decoded result = decode(text);
        EXPECT_EQ(result.errors, 0) << text;
        EXPECT_EQ(result.bytes, expected) << text;
    }
}

TEST(Base64Test, PaddingAfterOneDigitIsReportedAsIncomplete)
{
    testing::internal::CaptureStderr();
    // After the full group, T supplies 6 bits, two short of a byte: that counts as one error, and
    // the bytes already decoded are kept.
    const Decoded result = decode("TWFuT=");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(result.bytes, "Man");
}

TEST(Base64Test, UtilsHandsBackAMallocBufferOrNull)
{
    // Empty text gives length 0 with a buffer, an error gives length 0 without one, so only the
    // pointer tells them apart.
    struct Case {
        const char* text;
        int length;
        const char* bytes;
        bool buffer;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"TWFu", 3, "Man", true, ""},
        {"SGVsbG8sIHdvcmxkIQ==", 13, "Hello, world!", true, ""},
        {"", 0, "", true, ""},
        {"T=", 0, nullptr, false, "Base64Utils: error decoding"},
    };
    for (const Case& c : cases) {
        // Starts as some non-null address, so a null afterwards must have been stored by the call.
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int length = engine::Base64Utils(reinterpret_cast<const unsigned char*>(c.text),
                                               static_cast<unsigned int>(std::strlen(c.text)), &out);
        // Ends the capture, which has to happen before the next round starts another; the text
        // itself is not compared.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(out != nullptr, c.buffer) << c.text;
        if (out != nullptr && c.bytes != nullptr) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes);
        }
        // Matches the malloc behind the buffer, and does nothing for the null of the error case.
        std::free(out);
    }
}

}  // namespace
