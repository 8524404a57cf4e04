#include "investigation/recording_access.h"

#include "export/texts.h"
#include "ssf/crypto/stored_password.h"
#include "ssf/texts.h"

namespace tarnwell::investigation {
namespace {

// The stored password when the chunk protects the file.
std::optional<std::string> StoredPassword(const ssf::RecordingReader& reader) {
    ssf::PasswordChunk chunk = reader.Parser().Password();
    if (!ssf::RecoverStoredPassword(chunk, reader.Parser().FileInfo().cipherKey))
        return std::nullopt;
    return ssf::StoredPasswordText(chunk.block);
}

}  // namespace

bool AsksForPassword(const ssf::RecordingReader& reader) {
    const ssf::HeaderChunkParser& p = reader.Parser();
    return StoredPassword(reader).has_value() ||
           ssf::PasswordRequiredByMode(p.FileInfo().encryptionMode, p.KeyChanged()) != 0;
}

bool OpenRecording(const std::filesystem::path& path, const std::optional<std::string>& password,
                   ssf::RecordingReader& reader, std::string& error) {
    if (!reader.Open(path, error)) return false;
    if (!AsksForPassword(reader)) return true;
    if (!password) {
        error = avi::kTextPasswordRequired;
        return false;
    }
    // The mode's rule alone stores no password to compare with: the chunk's block, as the
    // player reads it, is then what an entry must equal.
    const std::string stored =
        StoredPassword(reader).value_or(ssf::StoredPasswordText(reader.Parser().Password().block));
    if (*password != stored) {
        error = ssf::kTextPasswordIncorrect;
        return false;
    }
    return true;
}

int ShownChannel(const ssf::RecordingReader& reader) {
    return reader.Parser().FileInfo().channel + 1;
}

}  // namespace tarnwell::investigation
