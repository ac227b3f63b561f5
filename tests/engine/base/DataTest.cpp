/*
 * Checks who owns a heap buffer as it is adopted, copied, moved, cleared and released through the
 * Data holder. Copies get their own allocation, while moves pass the pointer on and leave the
 * source empty. Buffers come from malloc because a released one is handed back to the caller to
 * free. Several cases have no explicit check for a leak or double free and count on a memory
 * checker to report it.
 */
#include "engine/base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

using engine::Data;

namespace {

// Copies the characters without a terminating zero, so the length has to travel with the pointer.
// The caller owns the result until a Data adopts it.
unsigned char* mallocBytes(const char* text) {
    const size_t size = std::strlen(text);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    std::memcpy(bytes, text, size);
    return bytes;
}

Data dataOf(const char* text) {
    Data data;
    data.adoptBytes(mallocBytes(text), static_cast<int64_t>(std::strlen(text)));
    return data;
}

std::string textOf(const Data& data) {
    // The explicit length is needed because the held bytes are not zero-terminated.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

}  // namespace

TEST(DataTest, EmptinessAndCopiesOfEmptyBuffers) {
    Data none;
    Data sizeZero;
    // Holds a real allocation but reports size 0. It counts as empty, and a copy of it must come
    // out with a null pointer, not a zero-length allocation.
    sizeZero.adoptBytes(mallocBytes("abc"), 0);

    const struct {
        const char* name;
        const Data& data;
        bool empty;
    } cases[] = {
        {"default", none, true},
        {"buffer of size 0", sizeZero, true},
        {"shared null", Data::Null, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.data.isEmpty(), c.empty);
        Data copy(c.data);
        EXPECT_EQ(copy.getBytes(), nullptr);
        EXPECT_EQ(copy.getSize(), 0);
    }
}

TEST(DataTest, CopyOwnsItsOwnBytes) {
    Data source = dataOf("payload");
    Data copy(source);
    // This stops the test if the buffers are shared, since the write below would then change the
    // source too.
    ASSERT_NE(copy.getBytes(), source.getBytes());
    EXPECT_EQ(textOf(copy), "payload");
    copy.getBytes()[0] = 'P';
    EXPECT_EQ(textOf(source), "payload");

    Data assigned = dataOf("old");
    assigned = source;
    EXPECT_EQ(textOf(assigned), "payload");
    EXPECT_NE(assigned.getBytes(), source.getBytes());
}

TEST(DataTest, MoveTransfersTheBuffer) {
    Data source = dataOf("bytes");
    // Remembered so the checks can tell a handed-over buffer from a copy with equal contents.
    unsigned char* buffer = source.getBytes();

    Data moved(std::move(source));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.getBytes(), nullptr);
    EXPECT_EQ(moved.getBytes(), buffer);

    // The target's previous buffer is released (the leak checker watches).
    Data target = dataOf("previous");
    target = std::move(moved);
    EXPECT_EQ(target.getBytes(), buffer);
    EXPECT_EQ(target.getSize(), 5);
    EXPECT_TRUE(moved.isEmpty());

    Data& alias = target;
    // The alias makes this a self-move. Freeing the target's buffer first, or emptying the source
    // last, would lose the contents.
    target = std::move(alias);
    EXPECT_EQ(textOf(target), "bytes");
}

TEST(DataTest, MoveBetweenHoldersOfOneBufferDoesNotFreeIt) {
    unsigned char* buffer = mallocBytes("same");
    Data first;
    first.adoptBytes(buffer, 4);
    Data second;
    // Two holders of one pointer would free it twice, so this state is only allowed to last until
    // the move. The assignment must notice that both pointers are equal and skip the free, then
    // empty first so that a single owner remains.
    second.adoptBytes(buffer, 4);

    second = std::move(first);
    EXPECT_EQ(second.getBytes(), buffer);
    EXPECT_EQ(textOf(second), "same");
    EXPECT_TRUE(first.isEmpty());
}

TEST(DataTest, AdoptingAndClearingReleaseWhatWasHeld) {
    Data data = dataOf("first");
    data.adoptBytes(mallocBytes("second"), 6);
    EXPECT_EQ(textOf(data), "second");

    // Adopting the buffer already held must not free it.
    data.adoptBytes(data.getBytes(), 3);
    // Only the recorded size shrinks, from 6 to 3, and the bytes stay where they are.
    EXPECT_EQ(textOf(data), "sec");

    data.clear();
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    EXPECT_TRUE(data.isEmpty());
}

TEST(DataTest, ReleasingHandsTheBufferToTheCaller) {
    Data data = dataOf("held");
    unsigned char* buffer = data.getBytes();
    EXPECT_EQ(data.releaseBytes(), buffer);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(data.getBytes(), nullptr);
    // The Data no longer frees it: the caller does (the leak checker watches both ways).
    std::free(buffer);
}
