#include "ssf/texts.h"

#include <QtGlobal>
#include <cerrno>

namespace tarnwell::ssf {

// Context "ssf" for Qt's translation tools: QT_TRANSLATE_NOOP leaves each text as it is and only
// marks it for lupdate, so that the GUI can look it up with QCoreApplication::translate("ssf",
// text). The texts stay byte for byte what the recorders' own player showed; the CLI prints them
// and tests compare them.
const char* const kTextFileNotFound = QT_TRANSLATE_NOOP("ssf", "File not found !");
const char* const kTextFileInUse = QT_TRANSLATE_NOOP(
    "ssf", "File could not be opened.\n File is being used by other application !");
const char* const kTextFileOpenFailure = QT_TRANSLATE_NOOP("ssf", "File opening failure !");
const char* const kTextHeaderCorrupted = QT_TRANSLATE_NOOP("ssf", "File header corrupted\n");
const char* const kTextReadingError1 = QT_TRANSLATE_NOOP("ssf", "File Reading Error 1");
const char* const kTextReadingError2 = QT_TRANSLATE_NOOP("ssf", "File Reading Error 2");
const char* const kTextPasswordIncorrect = QT_TRANSLATE_NOOP(
    "ssf", "Password is incorrect. Please try again after checking the password.");
const char* const kKindTextData = QT_TRANSLATE_NOOP("ssf", "Data");

const char* OpenErrorText(int errorCode) {
    switch (errorCode) {
        case ENOENT:
        case ENOTDIR:
            return kTextFileNotFound;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:
            return kTextFileInUse;
        default:
            return kTextFileOpenFailure;
    }
}

}  // namespace tarnwell::ssf
