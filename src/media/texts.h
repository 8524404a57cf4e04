#pragma once
// Every message the media library shows or reports, in one table. Each is marked for translation
// in the "media" context: the GUI shows QCoreApplication::translate("media", text) and fills the
// places (%1) after translating; the engine fills them with platform::FormatText. The bitmap
// messages are the player's own Korean texts and stay as they are.
//
// Threads: read-only; any thread.

namespace tarnwell::media {

// Bitmap loading failures; %1 is the file's path.
extern const char* const kTextBitmapNoFile;      // "%1 화일이 없습니다"
extern const char* const kTextBitmapNoHeader;    // "%1 BMPHEADER 를 읽을수 없습니다!"
extern const char* const kTextBitmapNotBmp;      // "%1 BMP 화일이 아닙니다."
extern const char* const kTextBitmapNoMemory;    // "%1 메모리가 부족합니다."
extern const char* const kTextBitmapCannotRead;  // "%1 화일을 읽을수 없습니다."

// Why a motion-JPEG frame did not decode.
extern const char* const kTextJpegNoDecoder;          // "JPEG decoder could not be created"
extern const char* const kTextJpegEmptyFrame;         // "empty frame"
extern const char* const kTextJpegTooLarge;           // "picture larger than 4096 x 4096"
extern const char* const kTextJpegNotYcbcr;           // "not a YCbCr JPEG image"
extern const char* const kTextJpegUnsupportedChroma;  // "unsupported chroma layout"

}  // namespace tarnwell::media
