/*
 * Gives shared names to the strings by which separate parts of the game meet, so that the code
 * writing a JSON member and the code reading it back, or the sender and the listener of an event,
 * use one spelling. SaveMetadata uses them for a slot's counters and date, the classic scene for
 * its start configuration, run records, statistics and events. The constants are objects with
 * constructors, so another unit's static initialiser must not read them: it may run before they
 * exist. The member texts are part of the save format: under a changed text, a stored value is no
 * longer found and reads as its default.
 */
#pragma once

#include <string>

// The names of the save documents' members, of the custom events and of a few other strings
// that several parts of the game share. A text that names members of different objects is
// declared once per object kind; the copies are interchangeable as strings.
namespace SaveKeys {

// The local document.
extern const std::string saveSlot;
extern const std::string seenArcadeSplash;

// Containers and flags of the slot document.
extern const std::string classic;
extern const std::string tempo;
extern const std::string casual;
extern const std::string playerStats;
// Starting a new classic run erases this member and takes a fresh record from getClassicRun, then
// copies the slot document's saveVersion into it, or 0 if there is none. A scene that does not own
// the run record skips all of this, which keeps the player's run intact during a guided level.
extern const std::string classicRun;
// The power-up boxes of the tutorial live in this record, not at the document's root. A classic
// scene started with fromTutorial loads them from here.
extern const std::string tutorialRun;
extern const std::string casualRun;
extern const std::string skins;
extern const std::string isGameOver;
extern const std::string venture;
extern const std::string puzzles;

// Slot settings, progress and bookkeeping; members of the level and puzzle records.
extern const std::string selectedSkin;
extern const std::string status;
extern const std::string prevStatus;
extern const std::string moves;
extern const std::string seconds;
extern const std::string stars;
extern const std::string currentVentureEpisode;
extern const std::string tutorialComplete;
extern const std::string fullLockWarning;
extern const std::string username;
extern const std::string uuid;
extern const std::string selectedExplorePack;
extern const std::string lifetimeMatches;
// SaveMetadata::setSaveDate steps this counter whenever it sets the date, so the two move
// together; addMatch leaves both alone.
extern const std::string saveChanges;
extern const std::string saveDate;
extern const std::string language;
extern const std::string locked;
extern const std::string controllerBasic;
extern const std::string lastPuzzlePack;
extern const std::string lastPuzzleIndex;
extern const std::string lastPuzzleVersion;
extern const std::string downloadedPuzzlePackCount;
extern const std::string saveVersion;
extern const std::string isAuthentic;
extern const std::string isValid;
extern const std::string saveID;
extern const std::string hash;
extern const std::string rank;
extern const std::string sfxEnabled;
extern const std::string hapticsEnabled;
extern const std::string lastModeSelected;
extern const std::string classicTutorialStep;
extern const std::string advancedTutorialForMatch;
extern const std::string levelUpTutorialsCompleted;

// Members of the mode objects.
extern const std::string highestRankProgress;
extern const std::string highScore;
extern const std::string ranks;
// In the casual object the classic scene only raises this value: a stored 5 stays when a run at
// rank 3 starts, and becomes 6 when one at rank 6 does.
extern const std::string highestRank;
extern const std::string lastRankSelected;

// Members of the run objects.
extern const std::string index;
extern const std::string bag;
extern const std::string breatherBag;
extern const std::string runRank;
extern const std::string levelsCleared;
extern const std::string levelsToClear;
extern const std::string rankProgress;
extern const std::string runSelectedSkin;
extern const std::string grid;
extern const std::string gameID;
extern const std::string score;
extern const std::string submittedScore;
// The level shown is one more than this count. With 3 completed the label says level 4, circles 0
// to 2 are full and circle 3 shows the current progress.
extern const std::string specialsCompleted;
extern const std::string movesCompleted;
extern const std::string clearCounter;
extern const std::string clearRectCounter;
// The goal that clearCounter is divided by for the level's progress, capped at 1: 6 of 8 gives
// 0.75. A goal of 0 or less counts as reached, which also avoids dividing by zero.
extern const std::string clearsToNextSpecial;
extern const std::string startingLevel;
extern const std::string timeSeconds;
extern const std::string totalPoints;
extern const std::string fourInARowCount;
extern const std::string disconnectedCount;
extern const std::string unsplitCount;
extern const std::string uncoveredCount;
extern const std::string lockedTileCount;
extern const std::string hLockedTileCount;
extern const std::string vLockedTileCount;
extern const std::string anyLockedTileCount;
extern const std::string lastClearType;
extern const std::string undoMoveI;
extern const std::string undoMoveJ;
extern const std::string undoMoveDirection;
extern const std::string undoMoveAmount;
extern const std::string undoOkay;
extern const std::string saveSessions;
extern const std::string playRankUpEffects;
extern const std::string skinToUnlock;
// The classic scene reads its pending skin from the start configuration under this key, with 10
// when it is absent. Only at 10 may the power-up boxes animate in.
extern const std::string changeToSkin;
extern const std::string powerUpLeftType;
extern const std::string powerUpMiddleType;
extern const std::string powerUpRightType;
// A restored box shows its saved type only while its enabled flag is set; otherwise it is drawn
// with no power. In a new run the middle box then takes the rank's own power whatever was
// restored.
extern const std::string powerUpLeftEnabled;
extern const std::string powerUpMiddleEnabled;
extern const std::string powerUpRightEnabled;
extern const std::string powerUpLeftSecond;
extern const std::string powerUpMiddleSecond;
extern const std::string powerUpRightSecond;
extern const std::string powerUpSelected;
extern const std::string powerUpToClear;
extern const std::string powerUpToClearTotal;
extern const std::string runSaveVersion;
extern const std::string totalMatches;
extern const std::string runIsGameOver;
extern const std::string runHighScore;

// Tracks and tempo: the tempo record, its track records, then the members of a tempo file.
extern const std::string tracks;
extern const std::string trackName;
extern const std::string trackUnlocked;
extern const std::string finiteProgress;
extern const std::string infiniteHighScore;
extern const std::string infiniteUnlocked;
extern const std::string trackLastModeSelected;
extern const std::string lastTrackSelected;
extern const std::string hearts;
extern const std::string levels;
extern const std::string speed;
extern const std::string matches;
extern const std::string speedZones;

// Tile records of a saved board.
extern const std::string type;
extern const std::string splitType;
extern const std::string splitLayout;
// A cell that was never saved has 2 here and -1 for firstBlockedDirection, while the other five
// fields are 0, so a record filled with zeros does not compare equal to a default one.
extern const std::string number;
extern const std::string firstBlockedDirection;
extern const std::string specialType;
extern const std::string connectionDirection;

// Player statistics, members of "playerStats".
extern const std::string showTempoMode;
extern const std::string showCasualMode;
extern const std::string showSkin;
// While this count is 0 or 1, a classic board that starts with a power in its middle box pulses
// the boxes as a hint.
extern const std::string usedPowerCount;
extern const std::string usedSuperPowerCount;
extern const std::string usedUndo;
extern const std::string didGameOverTutorial;
extern const std::string didGameOverTutorialWithPowers;
extern const std::string seenTempoUnlocked;
extern const std::string seenCasualMode;
extern const std::string seenTempoInfo;
extern const std::string seenCasualInfo;
extern const std::string seenSplitTutorial;
extern const std::string seenPowerTutorial;
extern const std::string didLevelClearTutorial;
extern const std::string seenIntroToPuzzleMode;
extern const std::string seenSkinSelect;
extern const std::string seenTempoTrackSelect;
extern const std::string seenMainMenuSelect;
extern const std::string tappedLeaderboardButton;
extern const std::string seenConnectedTutorial;
extern const std::string seenGoldRankTutorial;
extern const std::string seenUndoTutorial;
extern const std::string brokeMysteryTile;
// Compared as a count: at 0 or below, the classic scene marks the tutorial achievement as pending
// and asks the leaderboard to authenticate the player.
extern const std::string seenTutorialAchievement;
extern const std::string playedCasualMode;
extern const std::string tempoTrackCount;
extern const std::string seenTempoZen;

// Rank records, members of a mode's "ranks" entries.
extern const std::string runs;
extern const std::string rankRecordHighScore;
extern const std::string highestLevelsCleared;
// The rank pop-up takes the largest of this, highestLevelsCleared and the current level. With 4
// specials completed, a stored 3 and 6 levels cleared, it shows 6; a missing record counts as 0.
extern const std::string highestLevel;

// Skin records.
extern const std::string unlocked;

// Game configuration: the object that starts a board run.
extern const std::string skinType;
extern const std::string gameType;
// True when absent. A false value asks for the saved run, but the scene still starts a new one if
// that run cannot be loaded. The rebuild after a rotation has to pass false, or the run being
// played would be erased.
extern const std::string newGame;
extern const std::string fromTutorial;
// The classic scene looks up its tile mode with a string literal, not this constant, so that read
// does not follow a change of text made here.
extern const std::string newTileMode;
extern const std::string numberOfTypes;
extern const std::string startingMoveNumber;
extern const std::string scoreToReach;
extern const std::string splitChance;
extern const std::string unknownChance;
extern const std::string bombChance;
extern const std::string bombStartsAtOne;
extern const std::string configChangeToSkin;
extern const std::string configLastClearType;
// A casual run, or a scene that does not own the run record, plays at this rank directly. A new
// classic run hands it to RankData first and reads its rank back from there.
extern const std::string configRank;
// Takes effect only in a new classic run that owns its record: the rank is saved, its skins are
// unlocked and the run is saved at once. The scene clears its flag afterwards, since a set flag
// would block later saves.
extern const std::string rankedUp;
extern const std::string superPowersEnabled;
extern const std::string specialMoveNumber;
extern const std::string fourInARowEnabled;
extern const std::string powerUpsEnabled;

// Interface icon names.
extern const std::string uiIconSettings;
extern const std::string uiIconSfx;
extern const std::string uiIconHaptics;
extern const std::string uiIconOkay;
extern const std::string uiIconPlay;
extern const std::string uiIconNext;
extern const std::string uiIconBack;
extern const std::string uiIconCancel;
extern const std::string uiIconHome;
extern const std::string uiIconSkins;
extern const std::string uiIconRanks;
extern const std::string uiIconRetry;
extern const std::string uiIconSave;
extern const std::string uiIconTrash;
extern const std::string uiIconCredits;
extern const std::string uiIconTutorial;
extern const std::string uiIconLanguage;
extern const std::string uiIconQuit;
extern const std::string uiIconQuestion;
extern const std::string uiIconOrientation;
extern const std::string uiIconBattery;

// Custom events (no payload).
extern const std::string onApplicationEnterFocus;
// The classic scene answers by writing the run into the slot document, so this has to be sent
// before the slot is saved, or the latest moves are left out.
extern const std::string onApplicationResignFocus;
extern const std::string onSwitchSaveSlot;
extern const std::string onDeleteSaveSlot;
// Moves the rank badge, level circles and level label together, as the last two are placed from
// the badge; without a badge nothing moves.
extern const std::string statusBarUpdated;
extern const std::string changedOrientation;
extern const std::string onSFXChanged;
extern const std::string onHapticsChanged;
extern const std::string onStatusBarVisibilityChanged;
// Asked before a new screen size is laid out; the payload is a bool that a scene which must
// not be laid out yet sets to false.
extern const std::string mayLayOutNow;

// Explore level configuration and a tempo run's settings.
extern const std::string levelMovesCompleted;
extern const std::string levelScore;
extern const std::string scorePct;
extern const std::string gameFilterPct;
extern const std::string chanceMinPct;
extern const std::string chanceMaxPct;
extern const std::string chancePct;
extern const std::string chanceScaleType;
extern const std::string chanceScaleCurveType;
extern const std::string chanceMaxCount;
extern const std::string chanceValue;
extern const std::string chanceDefaultValue;
extern const std::string conditionComparison;
extern const std::string conditionVariable;
extern const std::string conditionValue;

// Members of the explore episode table's entries and of the score-limit level settings.
extern const std::string episodeName;
extern const std::string episodeDescription;
extern const std::string colorA;
extern const std::string colorB;

} // namespace SaveKeys
