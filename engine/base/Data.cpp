/*
 * Holds one malloc'd byte block and passes it between holders. Copies go through copyFrom, which
 * allocates a fresh block; moves go through takeFrom, which empties the source so that a single
 * destructor frees the block. Neither helper releases what the target held, so the constructors
 * run them on empty members and move assignment frees first.
 */
#include "engine/base/Data.h"

#include <cstdlib>
#include <cstring>

namespace engine {

const Data Data::Null;

Data::Data(const Data& other) { copyFrom(other); }

Data::Data(Data&& other) noexcept { takeFrom(other); }

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) {
        // The copy is complete before the old buffer goes, which the move assignment then frees.
        Data copy(other);
        *this = static_cast<Data&&>(copy);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // Two holders of one buffer must not free it under each other.
    if (_bytes != other._bytes) {
        std::free(_bytes);
    }
    takeFrom(other);
    return *this;
}

void Data::adoptBytes(unsigned char* bytes, int64_t size) {
    // A buffer still held would otherwise be lost without a trace.
    if (_bytes != bytes) {
        std::free(_bytes);
    }
    _bytes = bytes;
    _size = size;
}

unsigned char* Data::releaseBytes() {
    unsigned char* bytes = _bytes;
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

void Data::copyFrom(const Data& other) {
    if (other._bytes == nullptr || other._size <= 0) {
        return;
    }
    // The size is set only once malloc has succeeded; after a failure the target stays empty, with
    // a null pointer and size 0.
    _bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(other._size)));
    if (_bytes != nullptr) {
        std::memcpy(_bytes, other._bytes, static_cast<size_t>(other._size));
        _size = other._size;
    }
}

void Data::takeFrom(Data& other) {
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
}

}  // namespace engine
