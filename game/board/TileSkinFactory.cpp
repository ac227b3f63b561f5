/*
 * Turns a skin number into a newly allocated skin object, with one class for each case. The caller
 * receives the plain pointer that new returned, so releasing the object is up to the caller.
 */
#include "game/board/TileSkinFactory.h"

#include "game/visual/Skin12.h"
#include "game/visual/Skin12_2.h"
#include "game/visual/Skin12_3.h"
#include "game/visual/Skin12_4.h"
#include "game/visual/SkinTilvan.h"
#include "game/visual/SkinTilvan2.h"
#include "game/visual/SkinTilvan3.h"
#include "game/visual/SkinTilvan4.h"
#include "game/visual/SkinTilvan5.h"
#include "game/visual/SkinTilvan6.h"
#include "game/visual/SkinTilvan7.h"
#include "game/visual/SkinTilvan8.h"

TileSkin* createTileSkin(SkinType skin)
{
    switch (skin) {
    case SkinType::tilvan2:
        return new SkinTilvan2();
    case SkinType::tilvan3:
        return new SkinTilvan3();
    case SkinType::tilvan4:
        return new SkinTilvan4();
    case SkinType::tilvan5:
        return new SkinTilvan5();
    case SkinType::figura1:
        return new Skin12();
    case SkinType::figura2:
        return new Skin12_2();
    case SkinType::figura3:
        return new Skin12_3();
    case SkinType::figura4:
        return new Skin12_4();
    case SkinType::tilvan6:
        return new SkinTilvan6();
    case SkinType::tilvan7:
        return new SkinTilvan7();
    case SkinType::tilvan8:
        return new SkinTilvan8();
    // This case serves the first family as well as unknown numbers, so a skin type added to the
    // enum without a case of its own draws as SkinTilvan and gives no error.
    default:
        return new SkinTilvan();
    }
}
