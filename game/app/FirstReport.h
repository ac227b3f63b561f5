#pragma once

#include <string>

// True only the first time a key comes up under a topic in this process, so that a name
// missing on every frame is reported once rather than every frame. Safe from any thread.
bool isFirstReport(const char* topic, const std::string& key);
