#pragma once
// Enciphered and password-protected files: the password chunk a recorder stores, and the
// enciphering of record payloads, which is the inverse of what readers decipher.

#include <cstdint>
#include <string>

#include "ssf/crypto/record_decipher.h"
#include "ssfgen/ssf_writer.h"

namespace tarnwell::ssfgen {

// A password chunk holding `password` (its first 32 bytes), enciphered under the file's key
// when `enciphered` is set.
PasswordInfo MakePasswordInfo(const std::string& password, bool enciphered,
                              const std::array<std::uint8_t, 4>& key);

// Enciphers every record a writer stores as the header's encryption mode asks, record by record
// (the parts of a fragmented frame each on their own), as a reader's chunk parser deciphers them.
class PayloadEncipherer {
  public:
    explicit PayloadEncipherer(const FileHeaderSpec& header);

    // Installs itself as the writer's payload filter; must outlive the writer's use.
    void Attach(SsfWriter& writer);

    // Records a reader will not get back exactly: enciphered bytes that look like a plain start
    // code.
    std::uint64_t Unrecoverable() const { return m_unrecoverable; }

  private:
    static void Filter(const FileHeaderSpec& spec, std::uint8_t stream, bool keyFrame,
                       std::vector<std::uint8_t>& payload, void* user);

    ssf::RecordDecipher m_cipher;
    std::uint8_t m_videoStream;
    std::uint64_t m_unrecoverable = 0;
};

}  // namespace tarnwell::ssfgen
