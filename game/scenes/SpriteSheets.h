#pragma once

#include <string>

// Sheets the front-end scenes load and drop by name, without ".plist". A sheet that is not
// among the resources is logged and skipped: start-up goes on without its frames.
void loadSpriteSheet(const std::string& base);
// base + 0, base + 1, ... base + (count - 1), in that order.
void loadNumberedSpriteSheets(const std::string& prefix, int count);
// Drops the sheet's frames and its texture.
void unloadSpriteSheet(const std::string& base);
void unloadNumberedSpriteSheets(const std::string& prefix, int count);
