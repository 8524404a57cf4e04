#pragma once
// Every persistent setting's section and name, in one place. Names are spelled as the program
// has always written them; the store matches them without regard to case.
//
// Threads: constants; any thread.

#include "base/settings/settings_store.h"

namespace tarnwell::app::keys {

inline constexpr const char* kOptions = "Options";
inline constexpr const char* kSetting = "Setting";

// Drawing.
inline constexpr SettingKey kDirectDraw{kOptions, "DirectDraw"};
inline constexpr SettingKey kUseDDraw{kOptions, "Use DDraw"};
inline constexpr SettingKey kDeinterlacing{kOptions, "DeInterlacing"};
inline constexpr SettingKey kFontSize{kOptions, "FontSize"};
inline constexpr SettingKey kUseSnapshotInfo{kOptions, "Use SnapShot Info"};
inline constexpr SettingKey kUsePosDisplay{kOptions, "Use POS Display"};
inline constexpr SettingKey kUseOriginalRatio{kOptions, "Use Original Ratio"};
inline constexpr SettingKey kUseOriginalRatioPrint{kOptions, "Use Original Ratio Print"};

// Audio.
inline constexpr SettingKey kAllAudio{kOptions, "AllAudio"};
inline constexpr SettingKey kDisableAudio{kOptions, "DisableAudio"};

// Playback.
inline constexpr SettingKey kBufTime{kOptions, "BufTime"};
inline constexpr SettingKey kShowLastFrame{kOptions, "ShowLastFrame"};
inline constexpr SettingKey kReconnectInterval{kOptions, "Reconnect Interval"};
inline constexpr SettingKey kEternity{kOptions, "Eternity"};
inline constexpr SettingKey kDyIpServer{kOptions, "DyIPServer"};
inline constexpr SettingKey kDyIpPort{kOptions, "DyIPPort"};
inline constexpr SettingKey kReceiveTimeout{kOptions, "Receive TimeOut"};
inline constexpr SettingKey kUseDebugPanel{kOptions, "Use Debug Panel"};

// Written when the main view closes.
inline constexpr SettingKey kScreenMode{kOptions, "ScreenMode"};
inline constexpr SettingKey kRealTime{kOptions, "RealTime"};

// Searching and saving. ("MiltiSearchType" is the name the program has always used.)
inline constexpr SettingKey kMultiSearchType{kOptions, "MiltiSearchType"};
inline constexpr SettingKey kSearchSelectDrive{kOptions, "SearchSelectDrive"};
inline constexpr SettingKey kLastSearchFolder{kOptions, "LastSearchFolder"};
inline constexpr SettingKey kSavingDirectory{kOptions, "Saving Directory"};
inline constexpr SettingKey kLastSearchType{kSetting, "LastSearchType"};
inline constexpr SettingKey kSettingLastSearchFolder{kSetting, "LastSearchFolder"};

}  // namespace tarnwell::app::keys
