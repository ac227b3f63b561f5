/*
 * Checks how board text becomes a grid and two star limits, first from strings and at the end from
 * a file on disk. The string tests go through read(), which parses into preset values, so a limit
 * the text does not set shows as its preset. Rows are stored bottom up: the first line of text
 * lands in grid[3]. Trailer texts are appended to a full four-row square, so the limits and the
 * grid are checked together.
 */
#include "game/board/BoardFileReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* latinSquare = "0,1,2,3\n1,2,3,0\n2,3,0,1\n3,0,1,2\n";

struct Reading {
    BoardCellGrid grid{};
    // The presets differ from each other and from the values in the tests, so an untouched limit
    // can be told from a parsed one.
    int twoStar = -7;
    int threeStar = -8;
};

Reading read(std::string_view text)
{
    Reading reading;
    BoardFileReader::parse(text, reading.grid, reading.twoStar, reading.threeStar);
    return reading;
}

// The top-left cell, where a one-cell text lands.
const BoardCell& first(const Reading& reading)
{
    return reading.grid[3][0];
}

TEST(BoardFileReader, TheFirstLineIsTheTopRow)
{
    const Reading reading = read(latinSquare);
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(reading.grid[3][column].type, column);
        EXPECT_EQ(reading.grid[0][column].type, (column + 3) % 4);
        EXPECT_EQ(reading.grid[0][column].number, 2);
    }
    EXPECT_EQ(reading.twoStar, -7);
    EXPECT_EQ(reading.threeStar, -8);
}

TEST(BoardFileReader, CellCharacters)
{
    struct Case {
        const char* text;
        BoardCell expected;
    };
    auto cell = [](int type, int splitType, int layout, int number, int connection, int blocked) {
        return BoardCell{type, splitType, layout, number, 0, connection, blocked};
    };
    // Digits 6 and 7 trade places on reading, so sv56 gives 5 and 7. One digit follows a colon: in
    // 0:12 the 1 becomes the number and the 2 then replaces the type. Number characters have '0'
    // subtracted, so the a in 3:a gives 97 - 48 = 49.
    const Case cases[] = {
        {"7", cell(6, 15, -1, 2, 0, -1)},
        {"6", cell(7, 15, -1, 2, 0, -1)},
        {"sh12", cell(1, 2, 2, 2, 0, -1)},
        {"sr34", cell(3, 4, 0, 2, 0, -1)},
        {"sv56", cell(5, 7, 3, 2, 0, -1)},
        {"sl9x", cell(9, 5, 1, 2, 0, -1)},
        {"0:-1", cell(0, 15, -1, -1, 0, -1)},
        {"0:12", cell(2, 15, -1, 1, 0, -1)},
        {"0u", cell(0, 15, -1, 2, 3, -1)},
        {"0v", cell(0, 15, -1, 2, 0, 1)},
        {"1ldh", cell(1, 15, -1, 2, 4, 0)},
        {"2 b", cell(2, 15, -1, 2, 0, -1)},
        {"2x", cell(5, 15, -1, 2, 0, -1)},
        {"3:a", cell(3, 15, -1, 'a' - '0', 0, -1)},
        // The text ends inside a modifier: the reading stops there.
        {"3:", cell(3, 15, -1, 2, 0, -1)},
        {"3:-", cell(3, 15, -1, 2, 0, -1)},
        {"3s", cell(3, 15, -1, 2, 0, -1)},
        {"3sh1", cell(3, 15, -1, 2, 0, -1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first(read(c.text)), c.expected) << c.text;
}

TEST(BoardFileReader, CarriageReturnsEmptyTheLastCellOfEachRow)
{
    const Reading reading = read("0,1,2,3\r\n1,2,3,0\r\n2,3,0,1\r\n3,0,1,2\r\n");
    for (int row = 0; row < 4; ++row) {
        // The carriage return is read as a character of the fourth cell and replaces its type with
        // 5, as the x in 2x does.
        EXPECT_EQ(reading.grid[row][3].type, 5);
        EXPECT_NE(reading.grid[row][2].type, 5);
    }
}

TEST(BoardFileReader, ExtraCellsInARowAreSkippedToTheLineEnd)
{
    const Reading reading = read("0,1,2,3,4:9,sh12\n1,2,3,0\n");
    EXPECT_EQ(reading.grid[3][3].type, 3);
    EXPECT_EQ(reading.grid[3][3].number, 2);
    EXPECT_EQ(reading.grid[2][0].type, 1);
    EXPECT_EQ(reading.grid[2][3].type, 0);
}

TEST(BoardFileReader, TrailerLimits)
{
    struct Case {
        const char* trailer;
        int twoStar, threeStar;
    };
    // Two entries are taken at most: m3,9 comes third and leaves the 4 in place, while a repeated
    // m3 in second place overwrites the first. An entry cut off before its value sets nothing.
    const Case cases[] = {
        {"m3,4m2,6m3,9", 6, 4},
        {"", -7, -8},
        {"m3,4m3,5", -7, 5},
        {"mx m2,3", 3, -8},
        {"0,1 m3", -7, -8},
        {"m3,", -7, -8},
        {"m", -7, -8},
    };
    for (const Case& c : cases) {
        const Reading reading = read(std::string(latinSquare) + c.trailer);
        EXPECT_EQ(reading.twoStar, c.twoStar) << c.trailer;
        EXPECT_EQ(reading.threeStar, c.threeStar) << c.trailer;
        EXPECT_EQ(reading.grid[0][0].type, 3) << c.trailer;
    }
    // A fifth line of cells is trailer text.
    const Reading fifth = read(std::string(latinSquare) + "1,1,1,1\n");
    // The last row of the square is 3,0,1,2, so column 1 still holds 0; a fifth line read into the
    // grid would have made it 1.
    EXPECT_EQ(fifth.grid[0][1].type, 0);
}

TEST(BoardFileReader, FilesAreReadWholeAndAMissingOneChangesNothing)
{
    const tilvan::test::TempDir folder;
    const std::filesystem::path path = folder / "board.tilvan";
    {
        // The inner scope closes the stream, which flushes the text to disk before parsing, and
        // binary mode keeps the newlines as single characters.
        std::ofstream out(path, std::ios::binary);
        out << latinSquare << "m3,4m2,6";
    }
    BoardCellGrid grid{};
    int twoStar = 0, threeStar = 0;
    BoardFileReader::parsePuzzleFile(path.string(), grid, twoStar, threeStar);
    EXPECT_EQ(grid[3][1].type, 1);
    EXPECT_EQ(threeStar, 4);
    EXPECT_EQ(twoStar, 6);

    BoardCellGrid cellsOnly{};
    BoardFileReader::loadPuzzleCells(path.string(), cellsOnly);
    EXPECT_EQ(cellsOnly, grid);
    std::filesystem::remove(path);

    BoardCellGrid untouched{};
    twoStar = 11;
    threeStar = 12;
    BoardFileReader::parsePuzzleFile(path.string(), untouched, twoStar, threeStar);
    EXPECT_EQ(untouched, BoardCellGrid{});
    EXPECT_EQ(twoStar, 11);
    EXPECT_EQ(threeStar, 12);
}

} // namespace
