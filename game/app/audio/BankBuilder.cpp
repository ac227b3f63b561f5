/*
 * Turns a JSON description and a folder of samples into two zip files: the bank with its events
 * and samples, and a strings bank that maps event paths to ids. Each event is validated and copied
 * with its sample names rewritten to archive entries, while the samples gather in one map shared
 * by the events. The finished document is then parsed and its samples decoded before anything is
 * written, so a description that fails there leaves the output files alone.
 */
#include "game/app/audio/BankBuilder.h"

#include "engine/platform/AtomicFileWriter.h"
#include "game/app/audio/BankArchive.h"
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"
#include "game/app/audio/Sample.h"
#include "game/app/audio/System.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace audio {

namespace {

using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

const std::string kSampleFolder = "samples/";

bool readFile(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Names end up in file names and archive entries, so only plain names are allowed.
bool isPlainName(const std::string& name)
{
    // The ban on a leading dot also rules out "." and "..", so a name cannot climb out of its
    // folder.
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

bool isRelativeSamplePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    // Testing each part by itself refuses "../a.wav" and "ui//a.wav" but lets "ui/a.wav" through.
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (!isPlainName(part))
            return false;
    return true;
}

// Stable across builds, so a rebuilt bank keeps its event ids.
std::string eventId(const std::string& bank, const std::string& path)
{
    std::uint64_t hash = 14695981039346656037ull;
    // Hashing the bank name too gives the same path different input in each bank. A plain bank
    // name cannot hold a line break, so name and path do not run together.
    for (char c : bank + "\n" + path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the NUL; zero padding keeps small values at full width.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool writeArchive(const std::string& path, const std::map<std::string, Bytes>& entries, std::string& error)
{
    const std::string temporary = engine::AtomicFileWriter::temporaryPathFor(path);
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return failWith(error, "cannot create " + path);
    bool ok = true;
    // The map hands the names over in sorted order, so the order in which events named their
    // samples does not change the file.
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};  // a fixed date keeps the output byte-for-byte reproducible
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, bytes.size() >= 0xffffffffu) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    // zipClose stands first so that it runs after a failed entry too; the other way round the
    // short circuit would leave the zip open.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        std::remove(temporary.c_str());
        return failWith(error, "cannot write " + path);
    }
    return engine::AtomicFileWriter::commit(temporary, path) ||
           failWith(error, path + ": " + std::strerror(errno));
}

Bytes toBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Copies one described event into the bank document and its sample into the archive entries.
bool addEvent(const json& described, const std::string& bankName, const std::string& sampleDir,
              json& events, json& paths, std::map<std::string, Bytes>& entries, std::string& error)
{
    if (!described.is_object() || !described.contains("path") || !described["path"].is_string())
        return failWith(error, "every event needs a \"path\"");
    const std::string path = described["path"].get<std::string>();
    // Seven is the length of "event:/", so the bare prefix with nothing after it is refused too.
    if (path.rfind("event:/", 0) != 0 || path.size() == 7)
        return failWith(error, "event path " + path + " does not start with event:/");
    if (paths.contains(path))
        return failWith(error, "event path " + path + " is used twice");
    // Starts from a copy, so fields not touched here reach the bank document as they were
    // described.
    json event = described;
    event.erase("path");
    event["id"] = eventId(bankName, path);
    // Each sample goes into the archive under its whole path, so samples of one name from two
    // folders stay two samples.
    auto pack = [&](const json& name, json& into) {
        if (!name.is_string() || !isRelativeSamplePath(name.get<std::string>()))
            return failWith(error, path + ": a sample must be a relative file name");
        const std::string file = name.get<std::string>();
        const std::string entry = kSampleFolder + file;
        // The reader's limit applies to the whole entry name; less the eight bytes of "samples/"
        // that leaves 503 for the path.
        if (entry.size() > BankArchive::kMaxNameLength)
            return failWith(error, path + ": the sample path " + file + " is longer than " +
                                   std::to_string(BankArchive::kMaxNameLength - kSampleFolder.size()) + " bytes");
        // A sample used by several events is read once. entries[entry] makes the slot before the
        // read, so a failed read has to take it out again.
        if (!entries.count(entry) && !readFile(sampleDir + "/" + file, entries[entry])) {
            entries.erase(entry);
            return failWith(error, path + ": cannot read " + file);
        }
        // Replaces the described name: "ui/click.wav" becomes "samples/ui/click.wav", the key its
        // bytes are stored under.
        into = entry;
        return true;
    };
    if (described.contains("sample") && !pack(described["sample"], event["sample"]))
        return false;
    // The copy holds the same array, so index i in event is the slot to rewrite for index i in
    // described; a value that is not an array stays as it was copied.
    if (described.contains("variants") && described["variants"].is_array())
        for (std::size_t i = 0; i < described["variants"].size(); ++i)
            if (!pack(described["variants"][i], event["variants"][i]))
                return false;
    if (described.contains("layers") && described["layers"].is_array())
        for (std::size_t i = 0; i < described["layers"].size(); ++i)
            if (described["layers"][i].is_object() && described["layers"][i].contains("sample") &&
                !pack(described["layers"][i]["sample"], event["layers"][i]["sample"]))
                return false;
    paths[path] = event["id"];
    events.push_back(std::move(event));
    return true;
}

// Loads what was built the way the game will, so a bad description fails here and not in play.
bool check(const std::string& bankText, const std::map<std::string, Bytes>& entries, std::string& error)
{
    std::string name;
    std::vector<std::shared_ptr<EventData>> events;
    if (!BankDescription::parseBank(bankText, name, events, error))
        return false;
    // One budget for the whole bank: each decoded sample lowers what the next may take.
    std::size_t left = System::kDefaultBankSampleBytes;
    for (const auto& [entry, bytes] : entries) {
        if (entry.rfind(kSampleFolder, 0) != 0)
            continue;
        bool overLimit = false;
        const auto sample = Sample::decode(bytes, 48000, error, left, &overLimit);
        // The message is put together before failWith runs, so the decoder's text in error can be
        // part of it.
        if (!sample)
            return failWith(error, overLimit ? "the samples decode to more than the " +
                                               std::to_string(System::kDefaultBankSampleBytes >> 20) +
                                               " MB a bank may take at 48 kHz"
                                         : entry + ": " + error);
        left -= sample->byteSize();
    }
    return true;
}

}  // namespace

bool BankBuilder::buildFile(const std::string& descriptionPath, const std::string& outputDir,
                            std::string& error)
{
    Bytes bytes;
    if (!readFile(descriptionPath, bytes))
        return failWith(error, "cannot read " + descriptionPath);
    // "audio/ui.json" gives "audio", the folder sample names are resolved against; a bare
    // "ui.json" gives ".".
    const auto slash = descriptionPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : descriptionPath.substr(0, slash);
    return build(std::string(bytes.begin(), bytes.end()), dir, outputDir, error);
}

bool BankBuilder::build(const std::string& description, const std::string& sampleDir,
                        const std::string& outputDir, std::string& error)
{
    // With exceptions off, bad JSON comes back as a discarded value, which has to be tested before
    // use.
    const json document = json::parse(description, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return failWith(error, "the description is not a JSON object");
    if (!document.contains("name") || !document["name"].is_string() ||
        !isPlainName(document["name"].get<std::string>()))
        return failWith(error, "\"name\" must be a plain bank name");
    const std::string name = document["name"].get<std::string>();
    if (!document.contains("events") || !document["events"].is_array())
        return failWith(error, "\"events\" must be an array");

    json events = json::array();
    json paths = json::object();
    std::map<std::string, Bytes> entries;
    for (const json& described : document["events"])
        if (!addEvent(described, name, sampleDir, events, paths, entries, error))
            return false;

    // A list of pairs that each begin with a string becomes a JSON object. Its keys are kept
    // sorted, so equal input gives equal text.
    const json bank = {{"format", "tilvan-bank"}, {"version", 1}, {"name", name}, {"events", events}};
    const json strings = {{"format", "tilvan-strings"}, {"version", 1}, {"bank", name}, {"events", paths}};
    const std::string bankText = bank.dump(1);
    if (!check(bankText, entries, error))
        return false;
    entries[BankDescription::kBankEntry] = toBytes(bankText);
    const std::map<std::string, Bytes> stringEntries{{BankDescription::kStringsEntry, toBytes(strings.dump(1))}};
    // The strings bank is written only after the first archive has been committed.
    return writeArchive(outputDir + "/" + name + ".bank", entries, error) &&
           writeArchive(outputDir + "/" + name + ".strings.bank", stringEntries, error);
}

}  // namespace audio
