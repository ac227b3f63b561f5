#pragma once

#include "engine/base/Data.h"
#include "engine/base/ResizableBuffer.h"

#include <cstdlib>
#include <string>

namespace engine {

template <typename T>
class ResizableBufferAdapter;

template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* string) : string(string) {}

    void resize(uint64_t size) override { string->resize(static_cast<size_t>(size)); }
    void* buffer() const override { return string->empty() ? nullptr : &string->front(); }

private:
    std::string* string;
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : data(data) {}

    void resize(uint64_t size) override
    {
        if (static_cast<int64_t>(size) == data->getSize())
            return;
        if (size == 0) {
            data->clear();
            return;
        }
        // A failed realloc leaves the old block with the Data, still owned and whole.
        void* grown = std::realloc(data->getBytes(), static_cast<size_t>(size));
        if (!grown)
            return;
        // realloc has already freed the old block if it moved it: the Data must not free it again.
        data->releaseBytes();
        data->adoptBytes(static_cast<unsigned char*>(grown), static_cast<int64_t>(size));
    }
    void* buffer() const override { return data->getBytes(); }

private:
    Data* data;
};

} // namespace engine
