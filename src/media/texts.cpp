/*
 * Holds the message texts as untranslated constants. QT_TRANSLATE_NOOP leaves a string unchanged
 * and only marks it for Qt's translation tools, so the literal is also the key of the later
 * lookup: editing one here detaches it from its existing translation.
 */
#include "media/texts.h"

#include <QtGlobal>

namespace tarnwell::media {

// The extern declarations in the header give these const pointers external linkage.
const char* const kTextBitmapNoFile = QT_TRANSLATE_NOOP("media", "%1 화일이 없습니다");
const char* const kTextBitmapNoHeader =
    QT_TRANSLATE_NOOP("media", "%1 BMPHEADER 를 읽을수 없습니다!");
const char* const kTextBitmapNotBmp = QT_TRANSLATE_NOOP("media", "%1 BMP 화일이 아닙니다.");
const char* const kTextBitmapNoMemory = QT_TRANSLATE_NOOP("media", "%1 메모리가 부족합니다.");
const char* const kTextBitmapCannotRead = QT_TRANSLATE_NOOP("media", "%1 화일을 읽을수 없습니다.");

const char* const kTextJpegNoDecoder =
    QT_TRANSLATE_NOOP("media", "JPEG decoder could not be created");
const char* const kTextJpegEmptyFrame = QT_TRANSLATE_NOOP("media", "empty frame");
const char* const kTextJpegTooLarge = QT_TRANSLATE_NOOP("media", "picture larger than 4096 x 4096");
const char* const kTextJpegNotYcbcr = QT_TRANSLATE_NOOP("media", "not a YCbCr JPEG image");
const char* const kTextJpegUnsupportedChroma =
    QT_TRANSLATE_NOOP("media", "unsupported chroma layout");

}  // namespace tarnwell::media
