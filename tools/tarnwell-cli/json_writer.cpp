/*
 * Builds a JSON text piece by piece in one string, with one shared flag deciding where commas go.
 * A finished value or a closing bracket sets the flag, and the next value, key or opening bracket
 * first writes ", " if it is set. Opening brackets and keys leave it clear, so what follows them
 * gets no comma. Nesting is not checked: the caller pairs each Begin with its End and writes one
 * value after each Key.
 */
#include "json_writer.h"

#include <cstdio>

namespace tarnwell::cli {

void JsonWriter::Separate() {
    if (m_needComma) m_out += ", ";
    m_needComma = false;
}

void JsonWriter::BeginObject() {
    Separate();
    m_out += '{';
}

void JsonWriter::EndObject() {
    m_out += '}';
    m_needComma = true;
}

void JsonWriter::BeginArray() {
    Separate();
    m_out += '[';
}

void JsonWriter::EndArray() {
    m_out += ']';
    m_needComma = true;
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    String(key);
    m_out += ": ";
    // String has just set the flag as for a finished value; left set, it would put a comma between
    // the key and its value.
    m_needComma = false;
}

void JsonWriter::String(std::string_view value) {
    Separate();
    m_out += '"';
    for (unsigned char c : value) {
        switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Recorder texts are single-byte characters of unknown code page: keep
                    // the byte value rather than guess an encoding.
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    m_out += esc;
                } else {
                    m_out += static_cast<char>(c);
                }
        }
    }
    m_out += '"';
    m_needComma = true;
}

void JsonWriter::Number(std::int64_t value) {
    Separate();
    m_out += std::to_string(value);
    m_needComma = true;
}

void JsonWriter::Bool(bool value) {
    Separate();
    m_out += value ? "true" : "false";
    m_needComma = true;
}

void JsonWriter::Null() {
    Separate();
    m_out += "null";
    m_needComma = true;
}

}  // namespace tarnwell::cli
