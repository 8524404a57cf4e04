#pragma once
// Prints QString values in GoogleTest messages as UTF-8 text instead of raw bytes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
