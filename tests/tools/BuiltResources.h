// What the build put in the resources folder: its files and the frames of its sprite sheets.
#pragma once

#include <set>
#include <string>

namespace tilvan::test {

struct ResourceReference;

class BuiltResources {
public:
    // Reads the folder's file list and every sheet's frame names (through the engine's
    // property-list reader, as the sprite-frame cache reads them).
    explicit BuiltResources(const std::string& folder);

    bool hasFile(const std::string& relativePath) const { return _files.count(relativePath) != 0; }
    bool hasFrame(const std::string& name) const { return _frames.count(name) != 0; }
    // The names of a reference the folder lacks (each number of a series is one name).
    std::set<std::string> missing(const ResourceReference& reference) const;
    const std::set<std::string>& files() const { return _files; }

private:
    std::set<std::string> _files;
    std::set<std::string> _frames;
};

} // namespace tilvan::test
