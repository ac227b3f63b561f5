#pragma once

namespace engine {

// Receives every logged line, newline included. The Director points it at its console; until
// then lines only go to standard output. Called on whichever thread logs.
using LogSink = void (*)(const char* line);

// Installs the sink (null for none) and returns the previous one.
LogSink setLogSink(LogSink sink);

// The engine's diagnostic output: formats printf-style, appends exactly one newline, writes
// the line to standard output, flushes it and offers it to the sink. Safe from any thread.
// Text that may hold a percent sign goes in as an argument of "%s", never as the format.
void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
