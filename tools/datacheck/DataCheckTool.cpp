// Checks the game's text data and copies it into the resources folder:
//   tilvan_datacheck <source folder> <resources folder> <stamp>
// Every file under the source folder is copied to the same relative path; board, tempo and
// JSON files are first read by the game's parsers, and the first bad one fails the build with
// "file:line: problem". An unchanged file is not rewritten.
#include "TextDataCheck.h"
#include "engine/platform/AtomicFileWriter.h"
#include "tools/HelpOption.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool readAll(const fs::path& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool copyIfChanged(const fs::path& to, const std::string& text)
{
    std::string old;
    if (readAll(to, &old) && old == text)
        return true;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    return engine::AtomicFileWriter::write(to.string(), text.data(), text.size());
}

} // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage = "usage: tilvan_datacheck <source folder> <resources folder> <stamp>\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path target = argv[2];
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const fs::path& file : files) {
        const fs::path relative = fs::relative(file, source);
        if (relative.filename() == "README.md")
            continue;
        std::string text;
        if (!readAll(file, &text)) {
            std::fprintf(stderr, "%s: cannot read\n", file.c_str());
            ++failures;
            continue;
        }
        int line = 0;
        std::string problem;
        if (!datacheck::checkTextData(relative.string(), text, &line, &problem)) {
            std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, problem.c_str());
            ++failures;
            continue;
        }
        if (!copyIfChanged(target / relative, text)) {
            std::fprintf(stderr, "%s: cannot write\n", (target / relative).c_str());
            ++failures;
        }
    }
    if (failures > 0)
        return 1;
    std::ofstream(argv[3], std::ios::trunc) << files.size() << " files\n";
    return 0;
}
