#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The binary form of property lists, read from its object table straight into values: a real
// keeps its width (a 32-bit one is a Float, a 64-bit one a Double), and a UID, a date, data or
// a set has no value form and is None, as in the XML form. Text is read up to its first NUL,
// as C strings carry it. A damaged object is None and a dictionary entry whose key is not text
// is left out, so a damaged list is read as far as it makes sense.
//
// An object that several containers refer to is read into each of them as an equal copy. The
// copies are counted before anything is built: a list that would unfold past what any real
// list holds, or that contains itself, is refused whole with a line in the log. Values nested
// deeper than kMaxNesting are None, and the log says the list was cut.
class BinaryPropertyList {
public:
    // Deeper nesting than any real property list; it keeps hostile input off the stack's end.
    // The top object lies at depth 0.
    static constexpr int kMaxNesting = 256;

    // Whether the bytes start with the binary form's mark.
    static bool isBinary(const char* bytes, std::size_t size);
    // The top object; None when the bytes are not a binary list that can be read.
    static Value read(const char* bytes, std::size_t size);

private:
    // What reading an object makes: its values (the object, and each slot of a container,
    // whether it holds a value or is passed over) and the most bytes its text can take.
    struct Tally {
        std::uint64_t values = 0;
        std::uint64_t textBytes = 0;
    };
    // A container being counted: its references and the next one to follow.
    struct OpenContainer {
        std::uint64_t ref = 0;
        bool dictionary = false;
        std::uint64_t entries = 0;
        std::size_t references = 0;
        std::uint64_t next = 0;
        Tally tally;
    };

    BinaryPropertyList(const unsigned char* bytes, std::size_t size);

    bool readTrailer();
    // Where object `ref` starts, or 0 when the reference or its offset is damaged.
    std::size_t objectStart(std::uint64_t ref) const;
    // The count in an object's marker, and where its contents start; false when damaged.
    bool readCount(std::size_t at, std::uint64_t& count, std::size_t& contents) const;
    bool readReference(std::size_t at, std::uint64_t& ref) const;
    // An array's or dictionary's count and where its references start; false when damaged.
    bool readContainer(std::size_t at, unsigned referencesPerEntry, std::uint64_t& count,
                       std::size_t& references) const;
    bool isTextObject(std::uint64_t ref) const;

    // Follows every reference from the top once, counting what the tree will hold; false,
    // with the reason logged, when the list must be refused.
    bool measure();
    // Counts object `ref` into `into`, at once when it is counted already or holds no
    // references, else by opening it; false when it is refused.
    bool count(std::uint64_t ref, Tally& into, std::vector<OpenContainer>& open);
    bool followNextSlot(std::vector<OpenContainer>& open);
    bool openContainer(std::uint64_t ref, std::vector<OpenContainer>& open);
    Tally leafTally(std::uint64_t ref) const;
    bool addWithinCeiling(Tally& into, const Tally& more) const;

    Value object(std::uint64_t ref, int depth);
    Value integer(std::size_t at, unsigned width) const;
    Value real(std::size_t at, unsigned width) const;
    Value asciiText(std::size_t at) const;
    Value utf16Text(std::size_t at) const;
    Value array(std::size_t at, int depth);
    Value dictionary(std::size_t at, int depth);

    std::uint64_t bigEndian(std::size_t at, unsigned width) const;
    bool holds(std::size_t at, std::uint64_t length) const;

    enum class Count : unsigned char { NotYet, Open, Done };

    const unsigned char* bytes;
    std::size_t size;
    unsigned offsetWidth = 0;
    unsigned referenceWidth = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    // Objects lie between the mark and the offset table.
    std::size_t objectsEnd = 0;
    // Per object, while measuring: how far it is counted, and its tally once done.
    std::vector<Count> counts;
    std::vector<Tally> tallies;
    // Whether a value lay deeper than kMaxNesting and was left out.
    bool cutDeep = false;
};

} // namespace engine
