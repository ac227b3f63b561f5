// Which pair a bank file name is made for; the values are stored nowhere but are passed as numbers.
#pragma once

enum class BankKind : int {
    sfx = 1,    // always "TilvanSFX"
    game = 2,   // always "Tilvan"
    tempo = 3,  // the base with "Tempo" appended
};
