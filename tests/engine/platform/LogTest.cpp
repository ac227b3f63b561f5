/*
 * Checks that printLog turns a message into one newline-ended line and sends it both to standard
 * output, captured through gtest, and to the function set with setLogSink. The sink used here
 * appends to sunkLines under a mutex, because one test logs from four threads at once. The fixture
 * installs that sink and puts the earlier one back. The tests read sunkLines without the lock,
 * which works because the logging threads have been joined by then.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex sinkMutex;
std::vector<std::string> sunkLines;

void recordLine(const char* line) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sunkLines.emplace_back(line);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        sunkLines.clear();
        previous = engine::setLogSink(recordLine);
    }
    void TearDown() override { engine::setLogSink(previous); }

    engine::LogSink previous = nullptr;
};

// Lengths around the first buffer's usable size: each must come back whole, plus one newline.
TEST_F(LogTest, MessagesOfAnyLengthComeBackWholeWithOneNewline) {
    for (std::size_t length : {0u, 1u, 16379u, 16380u, 16381u, 16384u, 40000u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        if (length > 0) {
            text.back() = 'z';
        }
        // SetUp clears the list once for the whole test, so each length needs its own clear for
        // the count of 1 below.
        sunkLines.clear();
        testing::internal::CaptureStdout();
        engine::printLog("%s", text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), text + "\n");
        ASSERT_EQ(sunkLines.size(), 1u);
        EXPECT_EQ(sunkLines[0], text + "\n");
    }
}

TEST_F(LogTest, FormatsPrintfStyle) {
    auto capture = [](auto&& call) {
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(capture([] { engine::printLog("plain text"); }), "plain text\n");
    EXPECT_EQ(capture([] { engine::printLog("100%%"); }), "100%\n");
    // The %d inside the argument must come out as written: formatted text is not used as a format
    // again.
    EXPECT_EQ(capture([] { engine::printLog("Fail to remove: %s ", "/tmp/a%d"); }), "Fail to remove: /tmp/a%d \n");
    EXPECT_EQ(capture([] { engine::printLog("%d-%s-%.1f", 7, "ab", 2.5); }), "7-ab-2.5\n");
    // Text after an embedded NUL is cut, but the line still ends so the next one starts clean.
    EXPECT_EQ(capture([] {
                  engine::printLog("ab%ccd", 0);
                  engine::printLog("next");
              }),
              "ab\nnext\n");
    // A conversion the formatter rejects (an unencodable wide character in the C locale)
    // drops that message only.
    EXPECT_EQ(capture([] {
                  const wchar_t lone[] = {static_cast<wchar_t>(0xDFFF), 0};
                  engine::printLog("bad %ls", lone);
                  engine::printLog("after");
              }),
              "after\n");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
    const std::string body(200, 'q');
    // Capturing has to start before the first thread and stop after the last join, or some lines
    // would miss it.
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &body] {
            for (int i = 0; i < 50; ++i) {
                engine::printLog("%d:%s", t, body.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::string output = testing::internal::GetCapturedStdout();

    std::size_t lines = 0;
    std::size_t start = 0;
    // Leaves start just behind the last newline, so comparing it with output.size() later shows
    // that no unfinished line trails.
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = output.substr(start, end - start);
        // A one-digit thread number and a colon precede the body, 202 characters in all; merged or
        // torn lines would differ in length.
        ASSERT_EQ(line.size(), 2 + body.size()) << line;
        EXPECT_EQ(line.substr(2), body);
        ++lines;
    }
    EXPECT_EQ(lines, 200u);
    EXPECT_EQ(start, output.size());
    EXPECT_EQ(sunkLines.size(), 200u);
}

TEST_F(LogTest, WithoutASinkOnlyStandardOutputSeesTheLine) {
    engine::setLogSink(nullptr);
    testing::internal::CaptureStdout();
    engine::printLog("alone");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "alone\n");
    EXPECT_TRUE(sunkLines.empty());
    // setLogSink returns the sink it replaces, here the null set above.
    EXPECT_EQ(engine::setLogSink(recordLine), nullptr);
}

} // namespace
