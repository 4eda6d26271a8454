// Every file and folder the game keeps in the save area, each named once.
// Places below the save area are written "folder/name"; the save area's own
// layer (runtime/save_area.h) opens them without following links.
#pragma once

namespace zt::save_files {

// The files the game's own design stores.
inline constexpr const char* kSave = "Save.ini";
inline constexpr const char* kScore = "score.ini";
inline constexpr const char* kEditorSnapshot = "LC.QUORV";  // the level creator's snapshot
// The pause snapshot is the profile's file stem followed by this.
inline constexpr const char* kPauseSuffix = ".bin";

// What this game adds beside them, in files of their own.
inline constexpr const char* kControls = "controls.ini";
inline constexpr const char* kStory = "story.ini";
inline constexpr const char* kServices = "services.ini";
inline constexpr const char* kNotifications = "notifications.json";
inline constexpr const char* kPadMappings = "gamecontrollerdb.txt";

// Records of runs: records/times.ini, records/options.ini, and a folder a
// level (records/<level>/best.run, last-1.run ...), and the editor's proven
// runs (records/editor/slot<n>.tmj).
inline constexpr const char* kRecords = "records";
inline constexpr const char* kTimes = "records/times.ini";
inline constexpr const char* kRecordOptions = "records/options.ini";
inline constexpr const char* kBestRun = "best.run";
inline constexpr const char* kLastRunPrefix = "last-";  // last-1.run is the latest attempt
inline constexpr const char* kRunSuffix = ".run";
inline constexpr const char* kEditorProofs = "records/editor";

// The player's own way of playing (volume, comfort, feel, assists, timer),
// the speedrun timer's best splits and its split logs (splits/run-<n>.txt),
// and the records of runs made with an assist: a save area of their own
// inside this one (assisted/records/...).
inline constexpr const char* kPlaySettings = "play.ini";
inline constexpr const char* kSpeedrun = "speedrun.ini";
inline constexpr const char* kSplits = "splits";
inline constexpr const char* kAssistedRuns = "assisted";

// Shared levels: imported ones in levels/slot<n>.tmj, exported ones in exports/.
inline constexpr const char* kSharedLevels = "levels";
inline constexpr const char* kExports = "exports";
inline constexpr const char* kSlotPrefix = "slot";
inline constexpr const char* kLevelSuffix = ".tmj";

}  // namespace zt::save_files
