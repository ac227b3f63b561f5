#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_SizeRec_;
struct hb_font_t;

namespace engine {

// Faces opened once for every text shaper: opening a CJK collection and loading its layout
// tables takes milliseconds, and text is shaped label by label. The faces belong to a FreeType
// library of their own and stay open while the program runs. Each user gives a face sizes of its
// own (FT_New_Size) and makes one current with `use` before it shapes or draws. One thread only.
class SharedFaces {
public:
    struct Face {
        FT_FaceRec_* ft = nullptr;
        hb_font_t* hb = nullptr;
        // The size the HarfBuzz font was last told of.
        FT_SizeRec_* hbSize = nullptr;
        // How far its Arabic letters reach above and below the baseline, in ems, once a text
        // shaper has worked it out.
        std::optional<std::pair<float, float>> arabicLetterReach;
    };

    static SharedFaces& getInstance();

    SharedFaces(const SharedFaces&) = delete;
    SharedFaces& operator=(const SharedFaces&) = delete;

    // The face at the index in the file, opened at the first call; null when it does not open,
    // which is remembered too.
    Face* open(const std::string& file, int index);
    // Makes the size current for the face and its HarfBuzz font.
    static void use(Face& face, FT_SizeRec_* size);
    // Tells the HarfBuzz font of a new size set on the current one.
    static void resized(Face& face, FT_SizeRec_* size);
    // Null when FreeType could not start.
    FT_LibraryRec_* getLibrary() const { return _library; }

private:
    SharedFaces();
    ~SharedFaces();

    FT_LibraryRec_* _library = nullptr;
    std::map<std::pair<std::string, int>, Face> _faces;
};

} // namespace engine
