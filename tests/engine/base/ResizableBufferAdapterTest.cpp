#include "engine/base/ResizableBufferAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using engine::Data;

namespace {

Data heldBytes(size_t size, unsigned char fill) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    std::memset(bytes, fill, size);
    Data data;
    data.adoptBytes(bytes, static_cast<int64_t>(size));
    return data;
}

}  // namespace

// Growing a held block far enough makes realloc move it; the Data must then hold the new block
// alone (the sanitizers report a second free of the old one).
TEST(ResizableBufferAdapterTest, DataResizedKeepsItsBytesAndOwnsOneBlock) {
    const struct {
        const char* name;
        size_t from;
        size_t to;
    } cases[] = {
        {"grown from empty", 0, 64},
        {"grown past where it can stay", 16, 4 << 20},
        {"shrunk", 4096, 8},
        {"emptied", 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data data = heldBytes(c.from, 0xab);
        engine::ResizableBufferAdapter<Data> buffer(&data);
        buffer.resize(c.to);
        ASSERT_EQ(data.getSize(), static_cast<int64_t>(c.to));
        EXPECT_EQ(buffer.buffer(), data.getBytes());
        if (c.to == 0) {
            EXPECT_EQ(data.getBytes(), nullptr);
            continue;
        }
        const size_t kept = std::min(c.from, c.to);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(data.getBytes()[i], 0xab) << "byte " << i;
        std::memset(data.getBytes(), 0, c.to);
    }
}
