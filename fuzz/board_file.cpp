// Feeds arbitrary bytes as a ".tilvan" board: under the sanitizers no read may leave the text
// and no write the grid, and every field must hold a value the format can give it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/board/BoardFileReader.h"

namespace {

// A single character after ":" or "m3," gives its code minus that of "0".
bool isCharacterValue(int value)
{
    return value >= -'0' && value <= 255 - '0';
}

bool isTypeCharacterResult(int type)
{
    return type >= 0 && type <= 9;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes are copied so that a read past the end is caught, whatever the caller's buffer.
    char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        __builtin_memcpy(copy, data, size);
    const std::string_view text(copy, size);

    BoardCellGrid grid{};
    int twoStar = 1000;
    int threeStar = 1000;
    BoardFileReader::parse(text, grid, twoStar, threeStar);
    std::free(copy);

    for (const auto& row : grid) {
        for (const BoardCell& cell : row) {
            check(isTypeCharacterResult(cell.type));
            check(cell.splitType == 15 || isTypeCharacterResult(cell.splitType));
            check(cell.splitLayout >= -1 && cell.splitLayout <= 3);
            check(cell.number == 2 || isCharacterValue(cell.number) || isCharacterValue(-cell.number));
            check(cell.special == 0);
            check(cell.connectionDirection >= 0 && cell.connectionDirection <= 4);
            check(cell.blockedDirection >= -1 && cell.blockedDirection <= 1);
        }
    }
    check(twoStar == 1000 || isCharacterValue(twoStar));
    check(threeStar == 1000 || isCharacterValue(threeStar));
    return 0;
}
