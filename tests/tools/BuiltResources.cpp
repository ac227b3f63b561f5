/*
 * Indexes a resources folder once and answers lookups from that index. The constructor gathers
 * relative file paths and the frame names listed in property lists; missing() turns a reference
 * into concrete names and checks them against both sets. Files added later are not seen.
 */
#include "tests/tools/BuiltResources.h"

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "tests/tools/ResourceReferenceScanner.h"

#include <cstdio>
#include <filesystem>
#include <regex>

namespace tilvan::test {

namespace fs = std::filesystem;

BuiltResources::BuiltResources(const std::string& folder)
{
    std::error_code ec;
    // An error opening or advancing the walk ends it quietly, so a folder that does not exist
    // gives empty sets.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        _files.insert(relative);
        if (it->path().extension() != ".plist")
            continue;
        const engine::ValueMap sheet = engine::FileUtils::getInstance()->getValueMapFromFile(it->path().string());
        const auto frames = sheet.find("frames");
        if (frames == sheet.end() || frames->second.getType() != engine::Value::Type::Map)
            continue;
        for (const auto& [name, value] : frames->second.asValueMap())
            _frames.insert(name);
    }
}

std::set<std::string> BuiltResources::missing(const ResourceReference& reference) const
{
    std::set<std::string> absent;
    // Only a single integer field is expanded; any other '%' is taken literally (and then
    // names nothing that exists).
    static const std::regex numberField(R"(^[^%]*%0?[0-9]*d[^%]*$)");
    const bool series = std::regex_match(reference.name, numberField);
    // A plain name gets one pass; "a%02d.png" from 1 to 3 tries a01.png, a02.png and a03.png.
    for (int i = reference.first; i <= (series ? reference.last : reference.first); ++i) {
        char name[512];
        if (series)
            std::snprintf(name, sizeof name, reference.name.c_str(), i);
        const std::string wanted = series ? std::string(name) : reference.name;
        // A Frame reference is not met by a loose file of that name; other kinds accept either.
        const bool found = reference.kind == ResourceReference::Kind::Frame
                               ? hasFrame(wanted)
                               : hasFile(wanted) || hasFrame(wanted);
        if (!found)
            absent.insert(wanted);
    }
    return absent;
}

} // namespace tilvan::test
