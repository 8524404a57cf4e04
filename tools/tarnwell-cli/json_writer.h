#pragma once
// A small JSON writer for the command line's machine-readable output.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell::cli {

class JsonWriter {
  public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view value);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return m_out; }

  private:
    void Separate();

    std::string m_out;
    bool m_needComma = false;
};

}  // namespace tarnwell::cli
