/*
 * QT_TRANSLATE_NOOP leaves the bare literal, so both constants stay English until a caller
 * translates them in context "render".
 */
#include "render/texts.h"

#include <QtGlobal>

namespace tarnwell::render {

const char* const kTextNoRecordedData = QT_TRANSLATE_NOOP("render", "[No Recorded Data]");
const char* const kTextStreamNotDecoded =
    QT_TRANSLATE_NOOP("render", "Video Stream has some problem. It's not decoded.");

}  // namespace tarnwell::render
