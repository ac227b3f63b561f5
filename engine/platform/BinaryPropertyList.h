#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <cstdint>

namespace engine {

// The binary form of property lists, read from its object table straight into values: a real
// keeps its width (a 32-bit one is a Float, a 64-bit one a Double), and a UID, a date, data or
// a set has no value form and is None, as in the XML form. Text is read up to its first NUL,
// as C strings carry it. A damaged object is None and a dictionary entry whose key is not text
// is left out, so a damaged list is read as far as it makes sense.
class BinaryPropertyList {
public:
    // Whether the bytes start with the binary form's mark.
    static bool isBinary(const char* bytes, std::size_t size);
    // The top object; None when the bytes are not a binary list that can be read.
    static Value read(const char* bytes, std::size_t size);

private:
    BinaryPropertyList(const unsigned char* bytes, std::size_t size);

    bool readTrailer();
    // Where object `ref` starts, or 0 when the reference or its offset is damaged.
    std::size_t objectStart(std::uint64_t ref) const;
    // The count in an object's marker, and where its contents start; false when damaged.
    bool readCount(std::size_t at, std::uint64_t& count, std::size_t& contents) const;
    bool readReference(std::size_t at, std::uint64_t& ref) const;

    Value object(std::uint64_t ref, int depth);
    Value integer(std::size_t at, unsigned width) const;
    Value real(std::size_t at, unsigned width) const;
    Value asciiText(std::size_t at) const;
    Value utf16Text(std::size_t at) const;
    Value array(std::size_t at, int depth);
    Value dictionary(std::size_t at, int depth);

    std::uint64_t bigEndian(std::size_t at, unsigned width) const;
    bool holds(std::size_t at, std::uint64_t length) const;

    const unsigned char* bytes;
    std::size_t size;
    unsigned offsetWidth = 0;
    unsigned referenceWidth = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    // Objects lie between the mark and the offset table.
    std::size_t objectsEnd = 0;
    // Objects still to be read: a list whose containers share their children could otherwise
    // unfold into far more values than its bytes could ever hold.
    std::uint64_t budget = 0;
    bool exhausted = false;
};

} // namespace engine
