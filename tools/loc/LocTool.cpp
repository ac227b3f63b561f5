// Writes the localisation tables from the source table:
//   tilvan_loc <source folder> <resources folder> <stamp>
// Each language becomes <resources>/<code>.lproj/localization.json. A fault in the source stops
// the build with "file:line: problem"; an unchanged table is not rewritten.
#include "LocSource.h"

#include "engine/platform/AtomicFileWriter.h"
#include "tools/HelpOption.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

bool sameContents(const fs::path& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    return in && std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text;
}

bool writeIfChanged(const fs::path& path, const std::string& text)
{
    if (sameContents(path, text))
        return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return engine::AtomicFileWriter::write(path.string(), text.data(), text.size());
}

} // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage = "usage: tilvan_loc <source folder> <resources folder> <stamp>\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    loc::SourceTable table;
    std::string problem;
    if (!loc::readSourceTable(argv[1], &table, &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const fs::path resources = argv[2];
    for (const loc::Language& language : table.languages) {
        const fs::path path = resources / (language.code + ".lproj") / "localization.json";
        if (!writeIfChanged(path, loc::localisationJson(table, language))) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    std::ofstream stamp(argv[3], std::ios::trunc);
    return stamp ? 0 : 1;
}
