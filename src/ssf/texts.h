#pragma once
// Every English text the container library hands to people: open and read failures, the
// password message, the kind shown beside search results. The engine returns them in English;
// the GUI translates them under the context "ssf" (QCoreApplication::translate("ssf", text)).
//
// Constants and plain functions without state; any thread.

namespace tarnwell::ssf {

// Open failures, by cause; OpenErrorText picks one from the errno.
extern const char* const kTextFileNotFound;     // "File not found !"
extern const char* const kTextFileInUse;        // sharing violation
extern const char* const kTextFileOpenFailure;  // anything else
extern const char* const kTextHeaderCorrupted;  // "File header corrupted\n"

// Read failures: a record's first bytes could not be read (1), or not the whole record (2).
extern const char* const kTextReadingError1;  // "File Reading Error 1"
extern const char* const kTextReadingError2;  // "File Reading Error 2"

// String table entry, and its text, shown when the entered password does not match.
constexpr int kStrPasswordIncorrect = 112;
extern const char* const kTextPasswordIncorrect;

// The kind shown beside each date of the search results.
extern const char* const kKindTextData;  // "Data"

// Maps an errno from opening a file to the text shown for it.
const char* OpenErrorText(int errorCode);

}  // namespace tarnwell::ssf
