// XML markup as the rich text receives it, parsed in place.
#include "engine/platform/SAXDelegator.h"
#include "engine/platform/SAXParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads every text it is handed, so a missing terminator shows up under the sanitizer.
class ReadingDelegator : public engine::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** attributes) override
    {
        _sum += std::strlen(name);
        for (const char** entry = attributes; *entry != nullptr; ++entry) {
            _sum += std::strlen(*entry);
        }
    }
    void endElement(void*, const char* name) override { _sum += std::strlen(name); }
    void textHandler(void*, const char* text, std::size_t length) override
    {
        if (text[length] != '\0') {
            std::abort();
        }
        _sum += length;
    }

private:
    std::size_t _sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both entry forms: an exact length over an unterminated copy, and up to the NUL.
    std::vector<char> exact(data, data + size);
    std::vector<char> terminated(exact);
    terminated.push_back('\0');
    ReadingDelegator delegator;
    engine::SAXParser parser;
    parser.setDelegator(&delegator);
    if (!exact.empty()) {
        parser.parseIntrusive(exact.data(), static_cast<std::ptrdiff_t>(exact.size()));
    }
    parser.parseIntrusive(terminated.data(), 0);
    return 0;
}
