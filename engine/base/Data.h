#pragma once

#include <cstdint>

namespace engine {

// An owned byte buffer. The bytes always come from malloc and go back with free, so buffers made by
// C-style producers (decompressors, decoders) can be adopted without copying.
class Data {
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    bool isEmpty() const { return _bytes == nullptr || _size == 0; }
    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

    // Takes ownership of a malloc'd buffer as it is.
    void adoptBytes(unsigned char* bytes, int64_t size);
    // Hands the buffer to the caller, who frees it, and leaves this Data empty.
    unsigned char* releaseBytes();
    void clear();

private:
    void copyFrom(const Data& other);
    void takeFrom(Data& other);

    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

}  // namespace engine
