// Reads the JSON documents inside bank files (see docs/audio-banks.md).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace audio {

struct EventData;

// Keeps the message for the caller and answers false, as the bank readers report a fault.
inline bool failWith(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

class BankDescription {
public:
    static constexpr const char* kBankEntry = "bank.json";
    static constexpr const char* kStringsEntry = "strings.json";

    // The events of a bank document, sample data not yet decoded. False with a message on bad input.
    static bool parseBank(const std::string& text, std::string& bankName,
                          std::vector<std::shared_ptr<EventData>>& events, std::string& error);

    // The "event:/" paths of a strings document and the event ids they name.
    static bool parseStrings(const std::string& text, std::map<std::string, std::string>& paths,
                             std::string& error);
};

}  // namespace audio
