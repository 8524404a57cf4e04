#pragma once
// The program's numbered strings: the main form's tool tips and the texts that code names by
// number. A number whose text already lives in an engine table points there, so every text is
// written once; the others are marked for translation in the "strings" context.
//
// Threads: the table is constant (any thread); StringText translates, which reads the installed
// translators: GUI thread.

#include <QString>
#include <span>

namespace tarnwell::app {

struct NumberedString {
    int id;
    const char* context;  // the translation context of `source`
    const char* source;   // the English text
};

// Numbers the program uses.
inline constexpr int kStrMute = 105;
inline constexpr int kStrDragInFullScreen = 106;
inline constexpr int kStrAllDrive = 107;
inline constexpr int kStrWatermarkOriginal = 108;
inline constexpr int kStrWatermarkNotOriginal = 109;
inline constexpr int kStrVerifyWatermark = 110;
inline constexpr int kStrFileHeaderCorrupted = 111;
inline constexpr int kStrPasswordIncorrect = 112;
inline constexpr int kStrPlaySpeedControl = 3001;
inline constexpr int kStrSaveImage = 2101;
inline constexpr int kStrPrint = 2102;
inline constexpr int kStrZoom = 2103;
inline constexpr int kStrConnect = 2106;
inline constexpr int kStrOption = 2108;
inline constexpr int kStrPower = 2109;
inline constexpr int kStrPlay = 2111;
inline constexpr int kStrPause = 2112;
inline constexpr int kStrBackPlay = 2113;
inline constexpr int kStrBackStep = 2114;
inline constexpr int kStrForwStep = 2115;
inline constexpr int kStrFastBackPlay = 2116;
inline constexpr int kStrFastPlay = 2117;
inline constexpr int kStrGoStart = 2118;
inline constexpr int kStrGoEnd = 2119;
inline constexpr int kStrWatermark = 2120;
inline constexpr int kStrAviConvert = 2121;
inline constexpr int kStrMode1 = 2122;
inline constexpr int kStrMode4 = 2123;
inline constexpr int kStrMode9 = 2124;
inline constexpr int kStrMode16 = 2125;
inline constexpr int kStrMode25 = 2126;
inline constexpr int kStrMinimize = 2148;
inline constexpr int kStrMaximize = 2149;
inline constexpr int kStrRefresh = 2150;
inline constexpr int kStrProgramTitle = 57344;
inline constexpr int kStrFile = 59394;
inline constexpr int kStrSaveZoomedPicture = 59410;
inline constexpr int kStrVolumeControl = 59412;
inline constexpr int kStrCannotStartPage = 61525;

std::span<const NumberedString> StringTable();

// The text of a number in the installed language; empty for a number the table does not have.
QString StringText(int id);

}  // namespace tarnwell::app
