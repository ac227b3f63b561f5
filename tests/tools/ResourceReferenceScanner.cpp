/*
 * Finds the resource names a piece of C++ source mentions, by one pass over its text without
 * parsing it. The scan splits the source into comments, string literals and character literals;
 * comments go to addAnnotation, strings to addLiteral, and both append to the same list in source
 * order. Knowing where each token ends keeps a quote inside a comment from opening a string, and a
 * // inside a string from opening a comment.
 */
#include "tests/tools/ResourceReferenceScanner.h"

#include <cctype>
#include <regex>

namespace tilvan::test {

namespace {

using Kind = ResourceReference::Kind;

bool hasResourceExtension(const std::string& name)
{
    // Spaces are not allowed, which rules out ordinary messages that end in a file name, while %
    // admits format names such as logo-%03d.png. The check on the base name below rejects a bare
    // extension in a folder, such as img/.png, which the pattern alone would accept.
    static const std::regex pattern(R"(^[A-Za-z0-9_./%+-]+\.(png|plist|ttf|fsh|tilvan|tempo|mp4|bank)$)");
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return !base.empty() && base[0] != '.' && std::regex_match(name, pattern);
}

bool isFrameCall(const std::string& before)
{
    // The pattern is anchored at the end, so the literal must come directly after the opening
    // bracket, as the first argument and on the same line as the call.
    static const std::regex call(
        R"((createWithSpriteFrameName|initWithSpriteFrameName|getSpriteFrameByName|setSpriteFrame)\s*\(\s*$)");
    return std::regex_search(before, call);
}

int lineOf(const std::string& source, size_t at)
{
    int line = 1;
    for (size_t i = 0; i < at && i < source.size(); ++i)
        line += source[i] == '\n' ? 1 : 0;
    return line;
}

void addLiteral(const std::string& source, size_t start, const std::string& text,
                std::vector<ResourceReference>* out)
{
    // The code just before the literal, on its line, tells whether it is a frame request.
    const size_t lineStart = source.rfind('\n', start);
    const std::string before = source.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                             start - (lineStart == std::string::npos ? 0 : lineStart + 1));
    static const std::regex icon(R"(^ui_icon_[A-Za-z0-9_]+$)");
    const int line = lineOf(source, start);
    // The order of the cases matters. A frame request keeps its text as written, with or without
    // an extension, so getSpriteFrameByName("ui_icon_x") gives ui_icon_x, while the same literal
    // elsewhere gives ui_icon_x.png.
    if (isFrameCall(before) && !text.empty() && text.find(' ') == std::string::npos)
        out->push_back({text, Kind::Frame, line});
    else if (std::regex_match(text, icon))
        out->push_back({text + ".png", Kind::Frame, line});
    else if (hasResourceExtension(text))
        out->push_back({text, Kind::FileOrFrame, line});
}

void addAnnotation(const std::string& comment, int line, std::vector<ResourceReference>* out)
{
    // "resource-frame: logo-%03d.png 0-99" gives a frame reference with first 0 and last 99;
    // without "-frame" it may be a file or a frame, and without a range first and last keep their
    // defaults. Only the first note in a comment is read, and its line is the one where the
    // comment starts.
    static const std::regex note(R"(resource(-frame)?:\s*(\S+)(?:\s+(\d+)-(\d+))?)");
    std::smatch match;
    if (!std::regex_search(comment, match, note))
        return;
    ResourceReference reference{match[2].str(), match[1].matched ? Kind::Frame : Kind::FileOrFrame, line};
    if (match[3].matched) {
        reference.first = std::stoi(match[3].str());
        reference.last = std::stoi(match[4].str());
    }
    out->push_back(reference);
}

// The text of a literal with its simple escapes undone; resource names need no others.
std::string unescape(const std::string& body)
{
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        // The backslash is dropped and the next character kept as it is, so \" gives a quote but
        // \n gives the letter n. A lone backslash at the end stays.
        if (body[i] == '\\' && i + 1 < body.size())
            ++i;
        text += body[i];
    }
    return text;
}

} // namespace

std::vector<ResourceReference> ResourceReferenceScanner::scan(const std::string& source)
{
    std::vector<ResourceReference> out;
    const size_t n = source.size();
    for (size_t i = 0; i < n;) {
        const char c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            // With no line feed left, find gives npos and the minimum turns that into the end of
            // the source.
            const size_t end = std::min(source.find('\n', i), n);
            addAnnotation(source.substr(i, end - i), lineOf(source, i), &out);
            i = end;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            const size_t end = source.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            addAnnotation(source.substr(i, stop - i), lineOf(source, i), &out);
            i = stop;
        } else if (c == 'R' && i + 1 < n && source[i + 1] == '"' &&
                   (i == 0 || (std::isalnum(static_cast<unsigned char>(source[i - 1])) == 0 && source[i - 1] != '_'))) {
            // A raw literal: R"delim( ... )delim".
            const size_t open = source.find('(', i + 2);
            // Without an opening bracket the literal has no readable end, so the scan stops and
            // returns what it has found so far.
            if (open == std::string::npos)
                break;
            // For R"x(a.png)x" the delimiter is x and the closing text is )x", so a quote or
            // bracket inside the body does not end it early.
            const std::string closing = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const size_t end = source.find(closing, open + 1);
            const size_t stop = end == std::string::npos ? n : end;
            addLiteral(source, i, source.substr(open + 1, stop - open - 1), &out);
            i = end == std::string::npos ? n : end + closing.size();
        } else if (c == '"') {
            // A backslash skips two characters, so an escaped quote does not end the string; this
            // can carry j past the end, hence the minimum below. A string left open ends at the
            // line feed, which keeps the damage to one line.
            size_t j = i + 1;
            while (j < n && source[j] != '"' && source[j] != '\n')
                j += source[j] == '\\' ? 2 : 1;
            addLiteral(source, i, unescape(source.substr(i + 1, std::min(j, n) - i - 1)), &out);
            i = j + 1;
        } else if (c == '\'') {
            // A character literal, which may hold a quote; digit separators (1'000) are
            // skipped the same way, harmlessly.
            size_t j = i + 1;
            while (j < n && source[j] != '\'' && source[j] != '\n')
                j += source[j] == '\\' ? 2 : 1;
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace tilvan::test
