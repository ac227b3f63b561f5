/*
 * Parses the text of a board into a grid of cells and two move limits. One Cursor runs through the
 * text: the characters of the first four lines go to applyCellCharacter for the current cell,
 * modifiers such as ':' and 's' take their further characters from the same cursor, and what
 * follows goes to readTrailer. A modifier cut off by the end of the text stops the whole parse.
 */
#include "game/board/BoardFileReader.h"

#include "engine/platform/FileUtils.h"

#include <cstddef>

namespace {

constexpr int rows = 4;
constexpr int columns = 4;

// "6" and "7" swap so that the digits read in the order the boards were first drawn in.
int splitDigitType(unsigned char c)
{
    constexpr int table[] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9};
    return (c >= '0' && c <= '9') ? table[c - '0'] : 5;
}

int digitValue(unsigned char c)
{
    return static_cast<int>(c) - '0';
}

// Only has and atEnd test the bounds; next, peek and skip do not, so each reader first asks for as
// many characters as it will use.
class Cursor {
public:
    explicit Cursor(std::string_view text)
        : _text(text)
    {
    }
    bool atEnd() const { return _at >= _text.size(); }
    // Whether n more characters are there to read.
    bool has(std::size_t n) const { return _text.size() - _at >= n; }
    unsigned char next() { return static_cast<unsigned char>(_text[_at++]); }
    unsigned char peek(std::size_t ahead = 0) const { return static_cast<unsigned char>(_text[_at + ahead]); }
    void skip(std::size_t n) { _at += n; }

private:
    std::string_view _text;
    std::size_t _at = 0;
};

// Returns false when the text ends inside the modifier, which ends the reading.
bool readNumber(Cursor& cursor, BoardCell& cell)
{
    if (!cursor.has(1))
        return false;
    // A minus sign needs its digit too, hence the check for two. One digit is taken: in ":12" the
    // number is 1 and the 2 is then read as the cell's type.
    if (cursor.peek() == '-') {
        if (!cursor.has(2))
            return false;
        cursor.skip(1);
        cell.number = -digitValue(cursor.next());
        return true;
    }
    cell.number = digitValue(cursor.next());
    return true;
}

bool readSplit(Cursor& cursor, BoardCell& cell)
{
    // Takes the layout letter and both type digits or nothing: "sh67" gives layout 2, type 7 and
    // splitType 6.
    if (!cursor.has(3))
        return false;
    switch (cursor.next()) {
    case 'h':
        cell.splitLayout = 2;
        break;
    case 'l':
        cell.splitLayout = 1;
        break;
    case 'v':
        cell.splitLayout = 3;
        break;
    default:
        cell.splitLayout = 0;
        break;
    }
    cell.type = splitDigitType(cursor.next());
    cell.splitType = splitDigitType(cursor.next());
    return true;
}

bool applyCellCharacter(unsigned char c, Cursor& cursor, BoardCell& cell)
{
    switch (c) {
    case ' ':
    case 'b':
        return true;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
        cell.type = digitValue(c);
        return true;
    case '6':
        cell.type = 7;
        return true;
    case '7':
        cell.type = 6;
        return true;
    case '8':
    case '9':
        cell.type = digitValue(c);
        return true;
    case ':':
        return readNumber(cursor, cell);
    case 'l':
        cell.connectionDirection = 1;
        return true;
    case 'r':
        cell.connectionDirection = 2;
        return true;
    case 'u':
        cell.connectionDirection = 3;
        return true;
    case 'd':
        cell.connectionDirection = 4;
        return true;
    case 'h':
        cell.blockedDirection = 0;
        return true;
    case 'v':
        cell.blockedDirection = 1;
        return true;
    case 's':
        return readSplit(cursor, cell);
    // '5' has no case of its own and arrives here with every unknown character.
    default:
        cell.type = 5;
        return true;
    }
}

void readTrailer(Cursor& cursor, int& twoStarLimit, int& threeStarLimit)
{
    bool twoRead = false;
    bool threeRead = false;
    while (!cursor.atEnd()) {
        // Once both limits are read, a further 'm' changes nothing; before that, a repeated limit
        // replaces the earlier one.
        if (cursor.next() != 'm' || (twoRead && threeRead))
            continue;
        if (!cursor.has(1))
            return;
        const unsigned char which = cursor.next();
        if (which != '3' && which != '2')
            continue;
        if (!cursor.has(2))
            return;
        // Passes over the separator without looking at it, so "m3,4" sets the three-star limit to
        // 4.
        cursor.skip(1);
        const int limit = digitValue(cursor.next());
        if (which == '3') {
            threeStarLimit = limit;
            threeRead = true;
        } else {
            twoStarLimit = limit;
            twoRead = true;
        }
    }
}

} // namespace

void BoardFileReader::parse(std::string_view text, BoardCellGrid& grid, int& twoStarLimit, int& threeStarLimit)
{
    Cursor cursor(text);
    // The first line of text is the top of the board, which is row 3; row 0 comes from the fourth
    // line.
    int row = rows - 1;
    int column = 0;
    while (row >= 0 && !cursor.atEnd()) {
        const unsigned char c = cursor.next();
        if (c == '\n') {
            column = 0;
            --row;
        } else if (column >= columns) {
            // Cells past the last column are not part of the board; their text is skipped whole.
        } else if (c == ',') {
            ++column;
        } else if (!applyCellCharacter(c, cursor, grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])) {
            // The text ran out inside a modifier, so no trailer can follow and the caller's limits
            // stand.
            return;
        }
    }
    readTrailer(cursor, twoStarLimit, threeStarLimit);
}

void BoardFileReader::parsePuzzleFile(const std::string& fileName, BoardCellGrid& grid, int& twoStarLimit,
    int& threeStarLimit)
{
    parse(engine::FileUtils::getInstance()->getStringFromFile(fileName), grid, twoStarLimit, threeStarLimit);
}

void BoardFileReader::loadPuzzleCells(const std::string& fileName, BoardCellGrid& grid)
{
    int twoStarLimit = 0;
    int threeStarLimit = 0;
    parsePuzzleFile(fileName, grid, twoStarLimit, threeStarLimit);
}
