/*
 * Opens font faces on demand and keeps each, with its HarfBuzz font, in a map keyed by file and
 * index. Callers hold pointers into that map, which stay valid because std::map never moves its
 * entries.
 */
#include "engine/platform/SharedFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <hb-ft.h>
#include <hb.h>

namespace engine {

SharedFaces& SharedFaces::getInstance()
{
    static SharedFaces instance;
    return instance;
}

SharedFaces::SharedFaces()
{
    if (FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
    }
}

SharedFaces::~SharedFaces()
{
    // The HarfBuzz font holds its own reference to the face, so both are released, and the library
    // goes last.
    for (auto& [key, face] : _faces) {
        hb_font_destroy(face.hb);
        FT_Done_Face(face.ft);
    }
    if (_library != nullptr) {
        FT_Done_FreeType(_library);
    }
}

SharedFaces::Face* SharedFaces::open(const std::string& file, int index)
{
    auto [it, added] = _faces.try_emplace({file, index});
    Face& face = it->second;
    if (added && _library != nullptr && FT_New_Face(_library, file.c_str(), index, &face.ft) == 0) {
        FT_Select_Charmap(face.ft, FT_ENCODING_UNICODE);
        face.hb = hb_ft_font_create_referenced(face.ft);
        hb_ft_font_set_load_flags(face.hb, FT_LOAD_NO_HINTING);
    } else if (added) {
        face.ft = nullptr;
    }
    return face.ft != nullptr ? &face : nullptr;
}

void SharedFaces::use(Face& face, FT_SizeRec_* size)
{
    FT_Activate_Size(size);
    if (face.hbSize != size) {
        resized(face, size);
    }
}

// Needed when a size object is set anew: its pointer stays the same, so the comparison in use
// would miss the change.
void SharedFaces::resized(Face& face, FT_SizeRec_* size)
{
    hb_ft_font_changed(face.hb);
    face.hbSize = size;
}

} // namespace engine
