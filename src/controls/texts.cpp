/*
 * Defines the controls' English texts; QT_TRANSLATE_NOOP only marks them, so the code that shows
 * them must translate.
 */
#include "controls/texts.h"

#include <QtGlobal>

namespace tarnwell::controls {

const char* const kTextSearchPosition = QT_TRANSLATE_NOOP("controls", "Search position");
const char* const kTextMinuteStart = QT_TRANSLATE_NOOP("controls", "00 Min.");
const char* const kTextMinuteEnd = QT_TRANSLATE_NOOP("controls", "59 Min.");

}  // namespace tarnwell::controls
