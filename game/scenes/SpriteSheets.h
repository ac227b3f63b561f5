#pragma once

#include <string>
#include <vector>

// Sheets the front-end scenes load and drop by name, without ".plist". A sheet that is not
// among the resources is logged and skipped: start-up goes on without its frames.
void loadSpriteSheet(const std::string& base);
// base + 0, base + 1, ... base + (count - 1), in that order.
void loadNumberedSpriteSheets(const std::string& prefix, int count);
// Drops the sheet's frames and its texture.
void unloadSpriteSheet(const std::string& base);
void unloadNumberedSpriteSheets(const std::string& prefix, int count);

// Sheets held by the scenes that show them, counted. The first hold loads the sheet: at once,
// or ahead, its picture decoded on the texture cache's loader thread and its frames added on
// the main thread when it is in, a few frames later. The last release drops the sheet, so a
// scene built before the one it replaces goes keeps a shared sheet loaded, and a sheet no
// running scene holds is not kept. `drawnScale` is the most the sheet's frames are drawn at, as
// a share of their pixels: a sheet drawn small enough is decoded smaller (see the texture
// cache's setLargestDrawnScale). The first hold's scale stands while the sheet stays loaded;
// the scenes that share a sheet draw it alike. Main thread only.
enum class SheetLoad { now, ahead };
void holdSpriteSheet(const std::string& base, SheetLoad load, float drawnScale = 1.0f);
// Sheets shown together at once: as holdSpriteSheet(base, SheetLoad::now, drawnScale) for each,
// with the pictures not loaded yet decoded side by side (the texture cache's addImages).
void holdSpriteSheetsNow(const std::vector<std::string>& bases, float drawnScale = 1.0f);
void releaseSpriteSheet(const std::string& base);
// A held sheet still being decoded ahead is loaded at once: its frames are about to be shown.
void readySpriteSheet(const std::string& base);
// Held, and its frames in.
bool isSpriteSheetReady(const std::string& base);

// A picture of its own (a file name with its extension) held the same way: the first hold
// loads it at once, the last release drops it from the texture cache. A sprite still drawing
// it keeps its own reference until it goes, so nothing on screen goes blank.
void holdPicture(const std::string& file);
void releasePicture(const std::string& file);
