/*
 * Gives each text key a compile-time constant and gathers the keys in one table. A caller hands a
 * constant to the lookup, so a misspelt name stops the build instead of missing at run time. The
 * constants come before the table because its entries are pointers to their characters. Removing a
 * constant that the table still names is a compile error, but a constant added without a table
 * entry compiles, and a walk over the table passes it by. The table has no null entry at its end,
 * so walk it by its size.
 */
#pragma once

// Written by tools/loc/text_keys.py from resources-src/loc/keys.txt: add a key there (and to
// every language file) and run the script again, rather than editing this file.
// The text keys: each constant's value is its key, the name LocManager::getText looks up.
namespace TextKeys {

// inline gives the whole program one array for each key, so many source files can include this
// header and see the same address. constexpr fixes the characters at build time, so a key can be
// used even while other static objects are still being set up. Compare keys by their characters
// all the same: a string put together at run time has another address even when it spells the same
// key.
inline constexpr char menu_placeholder[] = "menu_placeholder";
// This key is also the beginning of menu_home and of the other keys with the menu_ prefix, so keys
// have to be compared as whole strings; a test for a name that starts with menu takes in the whole
// group. The array is 5 bytes long, four letters and the closing NUL, so sizeof gives one more
// than the length of the key.
inline constexpr char menu[] = "menu";
inline constexpr char menu_home[] = "menu_home";
inline constexpr char menu_tutorial[] = "menu_tutorial";
inline constexpr char menu_options[] = "menu_options";
inline constexpr char menu_skins[] = "menu_skins";
inline constexpr char menu_tracks[] = "menu_tracks";
inline constexpr char menu_sfx[] = "menu_sfx";
inline constexpr char menu_haptics[] = "menu_haptics";
inline constexpr char menu_credits[] = "menu_credits";
inline constexpr char menu_saveData[] = "menu_saveData";
inline constexpr char menu_restart[] = "menu_restart";
inline constexpr char menu_retry[] = "menu_retry";
inline constexpr char menu_gameOver[] = "menu_gameOver";
inline constexpr char menu_endRun[] = "menu_endRun";
inline constexpr char menu_puzzleSelect[] = "menu_puzzleSelect";
inline constexpr char menu_language[] = "menu_language";
// The prefix does more than group the keys. A key is also a C++ name, and continue alone is a
// keyword that could not be declared, while menu_continue can; button_delete further down is the
// same case. For that reason a key keeps to letters, digits and underscores and does not begin
// with a digit.
inline constexpr char menu_continue[] = "menu_continue";
// menu_level, game_level, game_levelX and stat_levelX are separate keys with an entry each in the
// table. A new wording for one does not reach the others, so a change of the term has to be made
// key by key in every language.
inline constexpr char menu_level[] = "menu_level";
inline constexpr char menu_controls[] = "menu_controls";
inline constexpr char menu_experimental[] = "menu_experimental";
inline constexpr char menu_inThisRank[] = "menu_inThisRank";
inline constexpr char menu_tryItNow[] = "menu_tryItNow";
inline constexpr char menu_load[] = "menu_load";
inline constexpr char menu_yay[] = "menu_yay";
inline constexpr char menu_rankedUp[] = "menu_rankedUp";
inline constexpr char menu_rankUp[] = "menu_rankUp";
inline constexpr char menu_rankProgress[] = "menu_rankProgress";
inline constexpr char menu_rankInfo[] = "menu_rankInfo";
inline constexpr char menu_ranks[] = "menu_ranks";
inline constexpr char menu_abandonRun[] = "menu_abandonRun";
inline constexpr char menu_world[] = "menu_world";
inline constexpr char menu_pack[] = "menu_pack";
inline constexpr char menu_gameplay[] = "menu_gameplay";
inline constexpr char menu_systemLanguage[] = "menu_systemLanguage";
inline constexpr char menu_newSave[] = "menu_newSave";
inline constexpr char menu_rankUnlocked[] = "menu_rankUnlocked";
inline constexpr char menu_statusBar[] = "menu_statusBar";
inline constexpr char menu_landscape[] = "menu_landscape";
inline constexpr char menu_portrait[] = "menu_portrait";
inline constexpr char menu_landscapePrompt[] = "menu_landscapePrompt";
inline constexpr char menu_portraitPrompt[] = "menu_portraitPrompt";
inline constexpr char menu_deleteData[] = "menu_deleteData";
inline constexpr char menu_youSureSure[] = "menu_youSureSure";
inline constexpr char menu_newCloudSave[] = "menu_newCloudSave";
inline constexpr char menu_puzzleMode[] = "menu_puzzleMode";
inline constexpr char menu_completed[] = "menu_completed";
inline constexpr char menu_whatsNew[] = "menu_whatsNew";
inline constexpr char menu_tryXMode[] = "menu_tryXMode";
inline constexpr char menu_comingSoon[] = "menu_comingSoon";
// The word tempo turns up in several groups: here, in mode_tempo, in save_bestTempoX and in the
// tempo_ keys. The part before the first underscore is what marks the group, so a search for the
// word alone mixes them.
inline constexpr char menu_tempoMode[] = "menu_tempoMode";
inline constexpr char menu_slotPrefixX[] = "menu_slotPrefixX";
inline constexpr char menu_selectSave[] = "menu_selectSave";
inline constexpr char menu_selectTrack[] = "menu_selectTrack";
inline constexpr char menu_selectLanguage[] = "menu_selectLanguage";
inline constexpr char menu_selectSkin[] = "menu_selectSkin";
inline constexpr char menu_selectMode[] = "menu_selectMode";
inline constexpr char menu_trackComplete[] = "menu_trackComplete";
inline constexpr char menu_offline[] = "menu_offline";
inline constexpr char menu_cloudSaves[] = "menu_cloudSaves";
inline constexpr char menu_leaderboardsAndAchievements[] = "menu_leaderboardsAndAchievements";
// This ends the first run of menu_ keys but not the group: menu_changeOrientation and
// menu_newTrackAvailable stand near the end of the header. Code that wants every key of a prefix
// has to test each entry of the table rather than cut out the range from menu_placeholder to here.
inline constexpr char menu_corruptSave[] = "menu_corruptSave";

// The menu block before this key holds 62 keys, so this one has position 62 in the table, counted
// from 0. One key inserted above would make it 63. A position is therefore no lasting name for a
// key; anything that is stored or sent should carry the key's text.
inline constexpr char game_tapToRetry[] = "game_tapToRetry";
inline constexpr char game_tapToContinue[] = "game_tapToContinue";
inline constexpr char game_score[] = "game_score";
inline constexpr char game_level[] = "game_level";
inline constexpr char game_cancel[] = "game_cancel";
inline constexpr char game_undo[] = "game_undo";
// The X is an ordinary character of the key, and nothing in this header puts a value in its place.
// The lookup needs all 11 characters of game_levelX as they stand. Writing a 7 over the X before
// the lookup would ask for game_level7, which is not in the table.
inline constexpr char game_levelX[] = "game_levelX";
inline constexpr char game_lvlX[] = "game_lvlX";
inline constexpr char game_levelUpPhase[] = "game_levelUpPhase";
inline constexpr char game_levelCleared[] = "game_levelCleared";

// A subtitle has no fixed distance from its mode. mode_casualSubtitle comes one place after
// mode_casual, mode_classicSubtitle six places after mode_classic, and mode_puzzle and
// mode_explore have no subtitle key at all. Pair them by name, and allow for a mode without one.
inline constexpr char mode_classic[] = "mode_classic";
inline constexpr char mode_casual[] = "mode_casual";
inline constexpr char mode_casualSubtitle[] = "mode_casualSubtitle";
inline constexpr char mode_tempo[] = "mode_tempo";
inline constexpr char mode_puzzle[] = "mode_puzzle";
inline constexpr char mode_explore[] = "mode_explore";
inline constexpr char mode_classicSubtitle[] = "mode_classicSubtitle";
inline constexpr char mode_tempoSubtitle[] = "mode_tempoSubtitle";
inline constexpr char mode_xMode[] = "mode_xMode";

inline constexpr char prompt_failedToLoadSave[] = "prompt_failedToLoadSave";
inline constexpr char prompt_rankEndRun[] = "prompt_rankEndRun";
inline constexpr char prompt_completedAllPuzzles[] = "prompt_completedAllPuzzles";
// The first key of this pair carries no number, so a name built by counting from 1 would ask for
// prompt_endRun1, which does not exist. tut_c3_splitExplain with tut_c3_splitExplain2 and
// casual_modeInfo with casual_modeInfo2 are formed the same way.
inline constexpr char prompt_endRun[] = "prompt_endRun";
inline constexpr char prompt_endRun2[] = "prompt_endRun2";
inline constexpr char prompt_reachRankXToUnlock[] = "prompt_reachRankXToUnlock";
// Mind the case of the word in the middle. This key and the next have a small "in", as XinY, while
// prompt_reachLevelXInYWithZToUnlock has a capital one. They are different characters in the key,
// so a case-sensitive search for XinY finds two of the three.
inline constexpr char prompt_reachLevelXinYRankToUnlock[] = "prompt_reachLevelXinYRankToUnlock";
inline constexpr char prompt_reachRankXinYModeToUnlock[] = "prompt_reachRankXinYModeToUnlock";
inline constexpr char prompt_skinUnlocked[] = "prompt_skinUnlocked";
inline constexpr char prompt_byPrefix[] = "prompt_byPrefix";
inline constexpr char prompt_reachLevelXInYWithZToUnlock[] = "prompt_reachLevelXInYWithZToUnlock";
inline constexpr char prompt_newHighScore[] = "prompt_newHighScore";
// The weekly counterpart, prompt_weeklyHighScore, is not beside this key but near the end of the
// header, together with prompt_newRankProgress. The leaderboard prompts below do stand together,
// daily, weekly and all-time.
inline constexpr char prompt_dailyHighScore[] = "prompt_dailyHighScore";
inline constexpr char prompt_newRankHighScore[] = "prompt_newRankHighScore";
inline constexpr char prompt_dailyLeaderboard[] = "prompt_dailyLeaderboard";
inline constexpr char prompt_weeklyLeaderboard[] = "prompt_weeklyLeaderboard";
inline constexpr char prompt_allTimeLeaderboard[] = "prompt_allTimeLeaderboard";
// This whole key is the beginning of the next one. A comparison that stops after its 24 characters
// takes the two for the same question, so the closing NUL has to be part of the comparison.
inline constexpr char prompt_deleteDataYouSure[] = "prompt_deleteDataYouSure";
inline constexpr char prompt_deleteDataYouSureSure[] = "prompt_deleteDataYouSureSure";
inline constexpr char prompt_pickWhichSave[] = "prompt_pickWhichSave";
inline constexpr char prompt_puzzleMode[] = "prompt_puzzleMode";

inline constexpr char button_yes[] = "button_yes";
inline constexpr char button_great[] = "button_great";
inline constexpr char button_rightOn[] = "button_rightOn";
inline constexpr char button_tryNow[] = "button_tryNow";
inline constexpr char button_tryLater[] = "button_tryLater";
// button_applyLater stands before button_apply, and button_tryNow before button_tryLater: the keys
// are not in alphabetical order, and the table repeats the order of the constants. A binary search
// over the table would therefore miss keys that are there. Finding one by name takes a pass over
// the table or a separate index built from it.
inline constexpr char button_applyLater[] = "button_applyLater";
inline constexpr char button_quit[] = "button_quit";
inline constexpr char button_okay[] = "button_okay";
inline constexpr char button_back[] = "button_back";
inline constexpr char button_select[] = "button_select";
inline constexpr char button_apply[] = "button_apply";
inline constexpr char button_applyNow[] = "button_applyNow";
inline constexpr char button_play[] = "button_play";
inline constexpr char button_next[] = "button_next";
inline constexpr char button_playAgain[] = "button_playAgain";
inline constexpr char button_playNow[] = "button_playNow";
// button_deleteDataNo, button_delete and button_deleteIt begin alike, and an array of any length
// turns into the same const char*. Taking one for another therefore compiles without a word, and
// the mistake shows only as the wrong text on screen. Read such names to their end when you change
// a dialog.
inline constexpr char button_deleteDataNo[] = "button_deleteDataNo";
inline constexpr char button_delete[] = "button_delete";
inline constexpr char button_no[] = "button_no";
inline constexpr char button_imSure[] = "button_imSure";
inline constexpr char button_info[] = "button_info";
inline constexpr char button_deleteIt[] = "button_deleteIt";
inline constexpr char button_keepSave[] = "button_keepSave";
inline constexpr char button_pickSave[] = "button_pickSave";
inline constexpr char button_letsGo[] = "button_letsGo";
inline constexpr char button_keepTrying[] = "button_keepTrying";
inline constexpr char button_tryAgain[] = "button_tryAgain";

// The order of these keys says nothing about the height of a rank. rank_tilvanMaster opens the
// block, rank_unranked follows rank_diamond, and rank_tilvanGrandmaster stands near the end of the
// header. Code that goes from a rank to its name needs a mapping of its own.
inline constexpr char rank_tilvanMaster[] = "rank_tilvanMaster";
inline constexpr char rank_upNextPrefixX[] = "rank_upNextPrefixX";
inline constexpr char rank_clearXLevels[] = "rank_clearXLevels";
inline constexpr char rank_bronze[] = "rank_bronze";
inline constexpr char rank_silver[] = "rank_silver";
inline constexpr char rank_gold[] = "rank_gold";
inline constexpr char rank_diamond[] = "rank_diamond";
inline constexpr char rank_unranked[] = "rank_unranked";
// These three are numbered from 1, and there is no rank_0. Code that counts from 0 and builds the
// name has to add one first, so that 0 gives rank_1 and 2 gives rank_3.
inline constexpr char rank_1[] = "rank_1";
inline constexpr char rank_2[] = "rank_2";
inline constexpr char rank_3[] = "rank_3";

inline constexpr char title_congrats[] = "title_congrats";

inline constexpr char gameOver_bestTrackProgress[] = "gameOver_bestTrackProgress";

// Like menu, this key has no prefix and takes up an everyday word in the namespace. After a using
// directive for TextKeys, a local variable called summary would hide it, while TextKeys::summary
// stays clear. The name all is taken by the table in the same way, so no key can be called that.
inline constexpr char summary[] = "summary";

// Every key of this block ends in X, but a similar name in another group may not:
// gameOver_bestTrackProgress has none, while stat_bestTrackProgressX does. The two are separate
// entries, so moving a line of text from one group to the other means checking whether the calling
// code expects the X.
inline constexpr char stat_scoreX[] = "stat_scoreX";
inline constexpr char stat_bestScoreX[] = "stat_bestScoreX";
inline constexpr char stat_trackProgressX[] = "stat_trackProgressX";
inline constexpr char stat_bestTrackProgressX[] = "stat_bestTrackProgressX";
inline constexpr char stat_heartsGainedX[] = "stat_heartsGainedX";
inline constexpr char stat_heartsUsedX[] = "stat_heartsUsedX";
inline constexpr char stat_rankBestScoreX[] = "stat_rankBestScoreX";
inline constexpr char stat_rankX[] = "stat_rankX";
inline constexpr char stat_levelsClearedX[] = "stat_levelsClearedX";
inline constexpr char stat_levelX[] = "stat_levelX";
inline constexpr char stat_highestLevelX[] = "stat_highestLevelX";
inline constexpr char stat_movesX[] = "stat_movesX";
inline constexpr char stat_clearsX[] = "stat_clearsX";
inline constexpr char stat_fourInARowX[] = "stat_fourInARowX";
inline constexpr char stat_lockedTilesClearedX[] = "stat_lockedTilesClearedX";
inline constexpr char stat_unsplitX[] = "stat_unsplitX";
inline constexpr char stat_uncoveredX[] = "stat_uncoveredX";
inline constexpr char stat_disconnectedX[] = "stat_disconnectedX";

inline constexpr char save_bestClassicX[] = "save_bestClassicX";
inline constexpr char save_bestTempoX[] = "save_bestTempoX";
inline constexpr char save_currentClassicX[] = "save_currentClassicX";
// Here the X stands inside the key, while save_bestClassicX, save_bestTempoX and
// save_currentClassicX have it at the end. Looking at the last character is thus not enough to
// tell whether a key contains one.
inline constexpr char save_puzzleXStars[] = "save_puzzleXStars";
inline constexpr char save_localSave[] = "save_localSave";
inline constexpr char save_cloudSave[] = "save_cloudSave";
inline constexpr char save_slotActive[] = "save_slotActive";
inline constexpr char save_createNew[] = "save_createNew";

inline constexpr char puzzle_moves[] = "puzzle_moves";

inline constexpr char whatsNew_fourthTile[] = "whatsNew_fourthTile";
// This key and whatsNew_xTypes write a small x where many other keys have a capital one. A
// case-sensitive search for X passes over both.
inline constexpr char whatsNew_xMoves[] = "whatsNew_xMoves";
inline constexpr char whatsNew_threeTypes[] = "whatsNew_threeTypes";
inline constexpr char whatsNew_fourTypes[] = "whatsNew_fourTypes";
inline constexpr char whatsNew_xTypes[] = "whatsNew_xTypes";
inline constexpr char whatsNew_fourInARow[] = "whatsNew_fourInARow";
inline constexpr char whatsNew_levelUpTwoMoves[] = "whatsNew_levelUpTwoMoves";
inline constexpr char whatsNew_splitTile[] = "whatsNew_splitTile";
// The matching whatsNew_splitVertical is not next to this key but in a line of its own near the
// end. Whoever renames or removes one of the two should look for the other there. The swap keys,
// whatsNew_powerVSwap and whatsNew_powerHSwap, are neighbours.
inline constexpr char whatsNew_splitHorizontal[] = "whatsNew_splitHorizontal";
inline constexpr char whatsNew_connectedTiles[] = "whatsNew_connectedTiles";
inline constexpr char whatsNew_mysteryTiles[] = "whatsNew_mysteryTiles";
inline constexpr char whatsNew_powers[] = "whatsNew_powers";
inline constexpr char whatsNew_superPowers[] = "whatsNew_superPowers";
inline constexpr char whatsNew_powerAdd[] = "whatsNew_powerAdd";
inline constexpr char whatsNew_powerDestroy[] = "whatsNew_powerDestroy";
inline constexpr char whatsNew_powerVSwap[] = "whatsNew_powerVSwap";
inline constexpr char whatsNew_powerHSwap[] = "whatsNew_powerHSwap";

inline constexpr char tempo_trackComingSoon[] = "tempo_trackComingSoon";
inline constexpr char tempo_speedX[] = "tempo_speedX";
inline constexpr char tempo_bestRunX[] = "tempo_bestRunX";
inline constexpr char tempo_highScoreX[] = "tempo_highScoreX";
// The three mode names follow the values of TempoMode: infinite 0, finite 1, zen 2. The
// descriptions below do not, since tempo_zenDescription comes first. Counting on from the first
// description with the mode's value would give the zen text for an infinite run, whose value is 0.
// Choose the key by name for each mode.
inline constexpr char tempo_infinite[] = "tempo_infinite";
inline constexpr char tempo_finite[] = "tempo_finite";
inline constexpr char tempo_zen[] = "tempo_zen";
inline constexpr char tempo_zenDescription[] = "tempo_zenDescription";
inline constexpr char tempo_infiniteDescription[] = "tempo_infiniteDescription";
inline constexpr char tempo_finiteDescription[] = "tempo_finiteDescription";
inline constexpr char tempo_trackLabelX[] = "tempo_trackLabelX";
inline constexpr char tempo_trackComplete[] = "tempo_trackComplete";
inline constexpr char tempo_trackCompleteSansExc[] = "tempo_trackCompleteSansExc";
inline constexpr char tempo_trackModeUnlocked[] = "tempo_trackModeUnlocked";
inline constexpr char tempo_trackUnlocked[] = "tempo_trackUnlocked";
inline constexpr char tempo_modeUnlocked[] = "tempo_modeUnlocked";
// Two letters close this key, X and Y, but only one closes tempo_modeLockReasonX. The two lock
// reasons therefore cannot go through shared code that assumes the same ending.
inline constexpr char tempo_trackLockReasonXY[] = "tempo_trackLockReasonXY";
inline constexpr char tempo_modeLockReasonX[] = "tempo_modeLockReasonX";
inline constexpr char tempo_modeInfo[] = "tempo_modeInfo";
inline constexpr char tempo_modeInfoSoundOn[] = "tempo_modeInfoSoundOn";

// A tut_ key has a section only when a second underscore follows. tut_niceWork has none,
// tut_2_clearLockedTile gives section 2, and tut_c4_powerDragToUse gives c4. Keys without a
// section stand both here at the start and at the end of the block, from tut_youDidIt on, so code
// that splits the names must accept both forms.
inline constexpr char tut_niceWork[] = "tut_niceWork";
inline constexpr char tut_greatJob[] = "tut_greatJob";
inline constexpr char tut_tilesLimited[] = "tut_tilesLimited";
inline constexpr char tut_wellDone[] = "tut_wellDone";
inline constexpr char tut_haveFun[] = "tut_haveFun";
inline constexpr char tut_wayToGo[] = "tut_wayToGo";
inline constexpr char tut_niceOne[] = "tut_niceOne";
inline constexpr char tut_thatsIt[] = "tut_thatsIt";
inline constexpr char tut_excellent[] = "tut_excellent";
inline constexpr char tut_perfect[] = "tut_perfect";
// The plain sections run from 0 to 4 and those with a c from 1 to 9. The c has to be kept when a
// section is read from a name: tut_1_match3 and tut_c1_welcomeBack would otherwise both land in
// section 1, although they belong to different ones.
inline constexpr char tut_0_tapAnywhere[] = "tut_0_tapAnywhere";
inline constexpr char tut_0_pressAnyButton[] = "tut_0_pressAnyButton";
inline constexpr char tut_0_welcomeTo[] = "tut_0_welcomeTo";
inline constexpr char tut_0_slideToMatch[] = "tut_0_slideToMatch";
inline constexpr char tut_1_match3[] = "tut_1_match3";
inline constexpr char tut_1_keepMakingMatches[] = "tut_1_keepMakingMatches";
inline constexpr char tut_1_eachMatchFillsUpBar[] = "tut_1_eachMatchFillsUpBar";
inline constexpr char tut_1_tryToFillUpTheWholeBar[] = "tut_1_tryToFillUpTheWholeBar";
inline constexpr char tut_2_clearLockedTile[] = "tut_2_clearLockedTile";
inline constexpr char tut_2_lockedTileCantBeMoved[] = "tut_2_lockedTileCantBeMoved";
inline constexpr char tut_2_keepClearingLockedTiles[] = "tut_2_keepClearingLockedTiles";
inline constexpr char tut_3_tilesLockInOneDirection[] = "tut_3_tilesLockInOneDirection";
inline constexpr char tut_3_clearTheLockedTile[] = "tut_3_clearTheLockedTile";
inline constexpr char tut_3_tilesLockHorizontally[] = "tut_3_tilesLockHorizontally";
inline constexpr char tut_3_niceClearTheLockedTile[] = "tut_3_niceClearTheLockedTile";
inline constexpr char tut_3_directionalLastMove[] = "tut_3_directionalLastMove";
inline constexpr char tut_4_tilesOneMove[] = "tut_4_tilesOneMove";
inline constexpr char tut_4_keepClearingTiles[] = "tut_4_keepClearingTiles";
inline constexpr char tut_4_tilesLimitedMoves[] = "tut_4_tilesLimitedMoves";
inline constexpr char tut_4_beCarefulLowNumbers[] = "tut_4_beCarefulLowNumbers";
inline constexpr char tut_4_noNumbersTilesLock[] = "tut_4_noNumbersTilesLock";
inline constexpr char tut_4_firstLockDirection[] = "tut_4_firstLockDirection";
inline constexpr char tut_4_planAheadMakeMatches[] = "tut_4_planAheadMakeMatches";
inline constexpr char tut_4_finish[] = "tut_4_finish";
inline constexpr char tut_4_enjoyTilvan[] = "tut_4_enjoyTilvan";
inline constexpr char tut_c1_welcomeBack[] = "tut_c1_welcomeBack";
inline constexpr char tut_c1_fillUpLevelUpPhase[] = "tut_c1_fillUpLevelUpPhase";
inline constexpr char tut_c1_timeToLevelUp[] = "tut_c1_timeToLevelUp";
inline constexpr char tut_c1_fillUpMatchCounter[] = "tut_c1_fillUpMatchCounter";
inline constexpr char tut_c1_fillUpAllCounters[] = "tut_c1_fillUpAllCounters";
inline constexpr char tut_c1_youGotALevelUpTile[] = "tut_c1_youGotALevelUpTile";
inline constexpr char tut_c1_match3ToClearLevel[] = "tut_c1_match3ToClearLevel";
inline constexpr char tut_c2_almostOutOfMoves[] = "tut_c2_almostOutOfMoves";
inline constexpr char tut_c2_runEndsWhen[] = "tut_c2_runEndsWhen";
inline constexpr char tut_c2_butPowers[] = "tut_c2_butPowers";
inline constexpr char tut_c2_usePowers[] = "tut_c2_usePowers";
inline constexpr char tut_c2_niceWorkUnblocking[] = "tut_c2_niceWorkUnblocking";
inline constexpr char tut_c3_youGotASplitTile[] = "tut_c3_youGotASplitTile";
inline constexpr char tut_c3_splitFun[] = "tut_c3_splitFun";
inline constexpr char tut_c3_splitExplain[] = "tut_c3_splitExplain";
inline constexpr char tut_c3_splitExplain2[] = "tut_c3_splitExplain2";
inline constexpr char tut_c3_splitOneMore[] = "tut_c3_splitOneMore";
inline constexpr char tut_c3_splitExit[] = "tut_c3_splitExit";
inline constexpr char tut_c3_splitLearnedSplit[] = "tut_c3_splitLearnedSplit";
inline constexpr char tut_c3_splitClearSplitTiles[] = "tut_c3_splitClearSplitTiles";
inline constexpr char tut_c4_powerBlockYouGotOne[] = "tut_c4_powerBlockYouGotOne";
inline constexpr char tut_c4_powerDragToUse[] = "tut_c4_powerDragToUse";
inline constexpr char tut_c4_powerTryAnotherOne[] = "tut_c4_powerTryAnotherOne";
inline constexpr char tut_c4_powerDontUseThem[] = "tut_c4_powerDontUseThem";
inline constexpr char tut_c4_powerMakeMatches[] = "tut_c4_powerMakeMatches";
inline constexpr char tut_c5_levelCleared[] = "tut_c5_levelCleared";
inline constexpr char tut_c5_levelClearedOneMore[] = "tut_c5_levelClearedOneMore";
inline constexpr char tut_c5_levelClearedCheckProgress[] = "tut_c5_levelClearedCheckProgress";
inline constexpr char tut_c5_levelClearedExit[] = "tut_c5_levelClearedExit";
// The key of c7 comes before those of c6, and tut_c7_mysteryTileDrop follows only near the end of
// the header. Code that walks the table and opens a new section whenever the number changes would
// open c7 twice. Collect the keys by the section in their name instead of relying on neighbours.
inline constexpr char tut_c7_mysteryTile[] = "tut_c7_mysteryTile";
inline constexpr char tut_c6_connectedTile[] = "tut_c6_connectedTile";
inline constexpr char tut_c6_connectedTileBeCareful[] = "tut_c6_connectedTileBeCareful";
inline constexpr char tut_c8_lastRankCongrats[] = "tut_c8_lastRankCongrats";
inline constexpr char tut_c8_lastRankNoLimits[] = "tut_c8_lastRankNoLimits";
inline constexpr char tut_c8_lastRankNewHeights[] = "tut_c8_lastRankNewHeights";
// These four are not the whole of c9: tut_c9_undoPressButton stands near the end, after
// tut_c7_mysteryTileDrop. A change to the wording of this section has to take it in as well.
inline constexpr char tut_c9_undoButton[] = "tut_c9_undoButton";
inline constexpr char tut_c9_undoRules[] = "tut_c9_undoRules";
inline constexpr char tut_c9_undoNoMatch[] = "tut_c9_undoNoMatch";
inline constexpr char tut_c9_undoIgnoreFail[] = "tut_c9_undoIgnoreFail";
inline constexpr char tut_youDidIt[] = "tut_youDidIt";
inline constexpr char tut_niceTry[] = "tut_niceTry";
inline constexpr char tut_greatRun[] = "tut_greatRun";

// There is no underscore after tut in this prefix. A test for tut_ leaves these eight keys out,
// while a test for tut alone takes in the tut_ block, these keys and the two that begin with
// tutTutorial. Pick the test according to which of them is meant.
inline constexpr char tutController_slideTiles[] = "tutController_slideTiles";
inline constexpr char tutController_finishMove[] = "tutController_finishMove";
inline constexpr char tutController_releaseToFinish[] = "tutController_releaseToFinish";
inline constexpr char tutController_startDragging[] = "tutController_startDragging";
inline constexpr char tutController_selectTile[] = "tutController_selectTile";
inline constexpr char tutController_siriSelectTile[] = "tutController_siriSelectTile";
inline constexpr char tutController_siriSlideTiles[] = "tutController_siriSlideTiles";
inline constexpr char tutController_holdToDrag[] = "tutController_holdToDrag";

// Together with tutTutorialComplete, menu and summary, this is one of the four keys without any
// underscore. Code that takes the group from the text before the first underscore finds none here
// and needs an answer for that case, such as treating the whole key as its own group.
inline constexpr char tutTutorialSectionCompleteXY[] = "tutTutorialSectionCompleteXY";

inline constexpr char tutTutorialComplete[] = "tutTutorialComplete";

inline constexpr char content_locked[] = "content_locked";

inline constexpr char controls_advancedControls[] = "controls_advancedControls";

// The prefix is what keeps some keys apart: info_corruptSave and menu_corruptSave are the same
// after it, so cutting the prefix off would make one key of two. A further key of this group,
// info_syncingWithiCloud, follows after the tracks.
inline constexpr char info_offlineAppleTV[] = "info_offlineAppleTV";
inline constexpr char info_iCloud[] = "info_iCloud";
inline constexpr char info_iCloudSlow[] = "info_iCloudSlow";
inline constexpr char info_corruptSave[] = "info_corruptSave";

// The bullets are numbered from 1 to 3, here and in the zen_ group, and nothing in this header
// states how many there are. A fourth one would need a key and also a change in the code that
// shows them, as a new constant alone is not picked up by callers that name the first three.
inline constexpr char casual_bullet1[] = "casual_bullet1";
inline constexpr char casual_bullet2[] = "casual_bullet2";
inline constexpr char casual_bullet3[] = "casual_bullet3";
inline constexpr char casual_modeInfo[] = "casual_modeInfo";
inline constexpr char casual_modeInfo2[] = "casual_modeInfo2";

inline constexpr char zen_bullet1[] = "zen_bullet1";
inline constexpr char zen_bullet2[] = "zen_bullet2";
inline constexpr char zen_bullet3[] = "zen_bullet3";

// The number starts again with each family: skin_tilvan runs from 1 to 8 and skin_figura from 1 to
// 4. A number alone therefore does not name a skin, as skin_figura1 is the ninth of these twelve
// keys. A skin_tilvan9 added after skin_tilvan8 would move every figura key on by one, so do not
// derive a skin's number from its place here.
inline constexpr char skin_tilvan1[] = "skin_tilvan1";
inline constexpr char skin_tilvan2[] = "skin_tilvan2";
inline constexpr char skin_tilvan3[] = "skin_tilvan3";
inline constexpr char skin_tilvan4[] = "skin_tilvan4";
inline constexpr char skin_tilvan5[] = "skin_tilvan5";
inline constexpr char skin_tilvan6[] = "skin_tilvan6";
inline constexpr char skin_tilvan7[] = "skin_tilvan7";
inline constexpr char skin_tilvan8[] = "skin_tilvan8";
inline constexpr char skin_figura1[] = "skin_figura1";
inline constexpr char skin_figura2[] = "skin_figura2";
inline constexpr char skin_figura3[] = "skin_figura3";
inline constexpr char skin_figura4[] = "skin_figura4";

// These six keys name the same tracks as TempoTrackType but stand in another order. vesk3 is third
// here and has the value 5 there, while tandril1 is fourth here and has the value 2. Using the
// value as an offset from this key would turn 2 into track_vesk3 instead of track_tandril1. Go
// from track to key by name.
inline constexpr char track_vesk1[] = "track_vesk1";
inline constexpr char track_vesk2[] = "track_vesk2";
inline constexpr char track_vesk3[] = "track_vesk3";
inline constexpr char track_tandril1[] = "track_tandril1";
inline constexpr char track_tandril2[] = "track_tandril2";
inline constexpr char track_quillon1[] = "track_quillon1";

// From here to whatsNew_splitVertical come keys whose prefixes already had a block above. The
// table lists them at this same place, so the positions of the earlier keys do not depend on them,
// but a group read from the table arrives in more than one piece.
inline constexpr char info_syncingWithiCloud[] = "info_syncingWithiCloud";

inline constexpr char menu_changeOrientation[] = "menu_changeOrientation";
inline constexpr char menu_newTrackAvailable[] = "menu_newTrackAvailable";

inline constexpr char prompt_newRankProgress[] = "prompt_newRankProgress";
inline constexpr char prompt_weeklyHighScore[] = "prompt_weeklyHighScore";

// The m is small here, so a case-sensitive search for Master finds rank_tilvanMaster and passes
// over this key. Search for both spellings when the name of the top ranks changes.
inline constexpr char rank_tilvanGrandmaster[] = "rank_tilvanGrandmaster";

inline constexpr char tut_c7_mysteryTileDrop[] = "tut_c7_mysteryTileDrop";
inline constexpr char tut_c9_undoPressButton[] = "tut_c9_undoPressButton";

inline constexpr char whatsNew_splitVertical[] = "whatsNew_splitVertical";

inline constexpr char achievement_mysteryMatch[] = "achievement_mysteryMatch";
inline constexpr char achievement_firstSteps[] = "achievement_firstSteps";
inline constexpr char achievement_intoTheArcade[] = "achievement_intoTheArcade";
inline constexpr char achievement_cleanSweep[] = "achievement_cleanSweep";
inline constexpr char achievement_secondThoughts[] = "achievement_secondThoughts";
inline constexpr char achievement_zenMaster[] = "achievement_zenMaster";
// One key with an X in the middle stands here in place of a key for each track, unlike the track_
// group, where every track has its own. A new track thus calls for a new track_ key but for no new
// key in this block.
inline constexpr char achievement_trackXComplete[] = "achievement_trackXComplete";

// Texts about leaderboards are spread over three groups: these keys, the prompt_ keys ending in
// Leaderboard, and menu_leaderboardsAndAchievements. A change of the term has to visit all three.
inline constexpr char leaderboard_classicHighScore[] = "leaderboard_classicHighScore";
inline constexpr char leaderboard_tempoHighScore[] = "leaderboard_tempoHighScore";
inline constexpr char leaderboard_freeplayDaily[] = "leaderboard_freeplayDaily";
inline constexpr char leaderboard_casualDaily[] = "leaderboard_casualDaily";
// This is the last constant and the last entry of the table. A key added behind it leaves every
// earlier position as it was, and there is no count to adjust, because the compiler takes the
// length of the table from its entries.
inline constexpr char leaderboard_tempoInfiniteX[] = "leaderboard_tempoInfiniteX";

// Every key, in the order of keys.txt.
inline constexpr const char* all[] = {
    menu_placeholder, menu, menu_home, menu_tutorial, menu_options, menu_skins, menu_tracks, menu_sfx,
    menu_haptics, menu_credits, menu_saveData, menu_restart, menu_retry, menu_gameOver, menu_endRun,
    menu_puzzleSelect, menu_language, menu_continue, menu_level, menu_controls, menu_experimental,
    menu_inThisRank, menu_tryItNow, menu_load, menu_yay, menu_rankedUp, menu_rankUp, menu_rankProgress,
    menu_rankInfo, menu_ranks, menu_abandonRun, menu_world, menu_pack, menu_gameplay, menu_systemLanguage,
    menu_newSave, menu_rankUnlocked, menu_statusBar, menu_landscape, menu_portrait, menu_landscapePrompt,
    menu_portraitPrompt, menu_deleteData, menu_youSureSure, menu_newCloudSave, menu_puzzleMode,
    menu_completed, menu_whatsNew, menu_tryXMode, menu_comingSoon, menu_tempoMode, menu_slotPrefixX,
    menu_selectSave, menu_selectTrack, menu_selectLanguage, menu_selectSkin, menu_selectMode,
    menu_trackComplete, menu_offline, menu_cloudSaves, menu_leaderboardsAndAchievements, menu_corruptSave,
    game_tapToRetry, game_tapToContinue, game_score, game_level, game_cancel, game_undo, game_levelX,
    game_lvlX, game_levelUpPhase, game_levelCleared, mode_classic, mode_casual, mode_casualSubtitle,
    mode_tempo, mode_puzzle, mode_explore, mode_classicSubtitle, mode_tempoSubtitle, mode_xMode,
    prompt_failedToLoadSave, prompt_rankEndRun, prompt_completedAllPuzzles, prompt_endRun, prompt_endRun2,
    prompt_reachRankXToUnlock, prompt_reachLevelXinYRankToUnlock, prompt_reachRankXinYModeToUnlock,
    prompt_skinUnlocked, prompt_byPrefix, prompt_reachLevelXInYWithZToUnlock, prompt_newHighScore,
    prompt_dailyHighScore, prompt_newRankHighScore, prompt_dailyLeaderboard, prompt_weeklyLeaderboard,
    prompt_allTimeLeaderboard, prompt_deleteDataYouSure, prompt_deleteDataYouSureSure, prompt_pickWhichSave,
    prompt_puzzleMode, button_yes, button_great, button_rightOn, button_tryNow, button_tryLater,
    button_applyLater, button_quit, button_okay, button_back, button_select, button_apply, button_applyNow,
    button_play, button_next, button_playAgain, button_playNow, button_deleteDataNo, button_delete, button_no,
    button_imSure, button_info, button_deleteIt, button_keepSave, button_pickSave, button_letsGo,
    button_keepTrying, button_tryAgain, rank_tilvanMaster, rank_upNextPrefixX, rank_clearXLevels, rank_bronze,
    rank_silver, rank_gold, rank_diamond, rank_unranked, rank_1, rank_2, rank_3, title_congrats,
    gameOver_bestTrackProgress, summary, stat_scoreX, stat_bestScoreX, stat_trackProgressX,
    stat_bestTrackProgressX, stat_heartsGainedX, stat_heartsUsedX, stat_rankBestScoreX, stat_rankX,
    stat_levelsClearedX, stat_levelX, stat_highestLevelX, stat_movesX, stat_clearsX, stat_fourInARowX,
    stat_lockedTilesClearedX, stat_unsplitX, stat_uncoveredX, stat_disconnectedX, save_bestClassicX,
    save_bestTempoX, save_currentClassicX, save_puzzleXStars, save_localSave, save_cloudSave, save_slotActive,
    save_createNew, puzzle_moves, whatsNew_fourthTile, whatsNew_xMoves, whatsNew_threeTypes,
    whatsNew_fourTypes, whatsNew_xTypes, whatsNew_fourInARow, whatsNew_levelUpTwoMoves, whatsNew_splitTile,
    whatsNew_splitHorizontal, whatsNew_connectedTiles, whatsNew_mysteryTiles, whatsNew_powers,
    whatsNew_superPowers, whatsNew_powerAdd, whatsNew_powerDestroy, whatsNew_powerVSwap, whatsNew_powerHSwap,
    tempo_trackComingSoon, tempo_speedX, tempo_bestRunX, tempo_highScoreX, tempo_infinite, tempo_finite,
    tempo_zen, tempo_zenDescription, tempo_infiniteDescription, tempo_finiteDescription, tempo_trackLabelX,
    tempo_trackComplete, tempo_trackCompleteSansExc, tempo_trackModeUnlocked, tempo_trackUnlocked,
    tempo_modeUnlocked, tempo_trackLockReasonXY, tempo_modeLockReasonX, tempo_modeInfo, tempo_modeInfoSoundOn,
    tut_niceWork, tut_greatJob, tut_tilesLimited, tut_wellDone, tut_haveFun, tut_wayToGo, tut_niceOne,
    tut_thatsIt, tut_excellent, tut_perfect, tut_0_tapAnywhere, tut_0_pressAnyButton, tut_0_welcomeTo,
    tut_0_slideToMatch, tut_1_match3, tut_1_keepMakingMatches, tut_1_eachMatchFillsUpBar,
    tut_1_tryToFillUpTheWholeBar, tut_2_clearLockedTile, tut_2_lockedTileCantBeMoved,
    tut_2_keepClearingLockedTiles, tut_3_tilesLockInOneDirection, tut_3_clearTheLockedTile,
    tut_3_tilesLockHorizontally, tut_3_niceClearTheLockedTile, tut_3_directionalLastMove, tut_4_tilesOneMove,
    tut_4_keepClearingTiles, tut_4_tilesLimitedMoves, tut_4_beCarefulLowNumbers, tut_4_noNumbersTilesLock,
    tut_4_firstLockDirection, tut_4_planAheadMakeMatches, tut_4_finish, tut_4_enjoyTilvan, tut_c1_welcomeBack,
    tut_c1_fillUpLevelUpPhase, tut_c1_timeToLevelUp, tut_c1_fillUpMatchCounter, tut_c1_fillUpAllCounters,
    tut_c1_youGotALevelUpTile, tut_c1_match3ToClearLevel, tut_c2_almostOutOfMoves, tut_c2_runEndsWhen,
    tut_c2_butPowers, tut_c2_usePowers, tut_c2_niceWorkUnblocking, tut_c3_youGotASplitTile, tut_c3_splitFun,
    tut_c3_splitExplain, tut_c3_splitExplain2, tut_c3_splitOneMore, tut_c3_splitExit,
    tut_c3_splitLearnedSplit, tut_c3_splitClearSplitTiles, tut_c4_powerBlockYouGotOne, tut_c4_powerDragToUse,
    tut_c4_powerTryAnotherOne, tut_c4_powerDontUseThem, tut_c4_powerMakeMatches, tut_c5_levelCleared,
    tut_c5_levelClearedOneMore, tut_c5_levelClearedCheckProgress, tut_c5_levelClearedExit, tut_c7_mysteryTile,
    tut_c6_connectedTile, tut_c6_connectedTileBeCareful, tut_c8_lastRankCongrats, tut_c8_lastRankNoLimits,
    tut_c8_lastRankNewHeights, tut_c9_undoButton, tut_c9_undoRules, tut_c9_undoNoMatch, tut_c9_undoIgnoreFail,
    tut_youDidIt, tut_niceTry, tut_greatRun, tutController_slideTiles, tutController_finishMove,
    tutController_releaseToFinish, tutController_startDragging, tutController_selectTile,
    tutController_siriSelectTile, tutController_siriSlideTiles, tutController_holdToDrag,
    tutTutorialSectionCompleteXY, tutTutorialComplete, content_locked, controls_advancedControls,
    info_offlineAppleTV, info_iCloud, info_iCloudSlow, info_corruptSave, casual_bullet1, casual_bullet2,
    casual_bullet3, casual_modeInfo, casual_modeInfo2, zen_bullet1, zen_bullet2, zen_bullet3, skin_tilvan1,
    skin_tilvan2, skin_tilvan3, skin_tilvan4, skin_tilvan5, skin_tilvan6, skin_tilvan7, skin_tilvan8,
    skin_figura1, skin_figura2, skin_figura3, skin_figura4, track_vesk1, track_vesk2, track_vesk3,
    track_tandril1, track_tandril2, track_quillon1, info_syncingWithiCloud, menu_changeOrientation,
    menu_newTrackAvailable, prompt_newRankProgress, prompt_weeklyHighScore, rank_tilvanGrandmaster,
    tut_c7_mysteryTileDrop, tut_c9_undoPressButton, whatsNew_splitVertical, achievement_mysteryMatch,
    achievement_firstSteps, achievement_intoTheArcade, achievement_cleanSweep, achievement_secondThoughts,
    achievement_zenMaster, achievement_trackXComplete, leaderboard_classicHighScore,
    leaderboard_tempoHighScore, leaderboard_freeplayDaily, leaderboard_casualDaily,
    leaderboard_tempoInfiniteX,
};

} // namespace TextKeys
