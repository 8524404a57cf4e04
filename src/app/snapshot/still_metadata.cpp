#include "app/snapshot/still_metadata.h"

#include <QFile>
#include <QSaveFile>
#include <array>
#include <cstdint>

namespace tarnwell::app {
namespace {

void PutU16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU32Be(QByteArray& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t Crc32(const QByteArray& data) {
    static const std::array<std::uint32_t, 256> kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = kTable[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// An Exif IFD of ASCII values (and, for IFD0, the pointer to the Exif IFD), little-endian, its
// values placed after it; `at` is the IFD's offset in the TIFF data.
struct Entry {
    std::uint16_t tag;
    QByteArray ascii;  // with its terminating NUL; empty for the Exif IFD pointer
};

QByteArray Ifd(const std::vector<Entry>& entries, std::uint32_t at, std::uint32_t exifIfdAt) {
    QByteArray ifd;
    QByteArray values;
    const std::uint32_t valuesAt = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    PutU16(ifd, static_cast<std::uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        PutU16(ifd, e.tag);
        if (e.ascii.isEmpty()) {  // the Exif IFD pointer
            PutU16(ifd, 4);       // LONG
            PutU32(ifd, 1);
            PutU32(ifd, exifIfdAt);
            continue;
        }
        PutU16(ifd, 2);  // ASCII
        PutU32(ifd, static_cast<std::uint32_t>(e.ascii.size()));
        if (e.ascii.size() <= 4) {
            QByteArray inline_ = e.ascii;
            inline_.resize(4, '\0');
            ifd.append(inline_);
        } else {
            PutU32(ifd, valuesAt + static_cast<std::uint32_t>(values.size()));
            values.append(e.ascii);
            if (values.size() % 2 != 0) values.append('\0');
        }
    }
    PutU32(ifd, 0);  // no next IFD
    return ifd + values;
}

QByteArray Ascii(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

QByteArray ExifSegment(const StillMetadata& m) {
    std::vector<Entry> ifd0;
    const QByteArray when = m.recorded.isValid()
                                ? Ascii(m.recorded.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")))
                                : QByteArray();
    if (!m.sourceFile.isEmpty()) ifd0.push_back({0x010D, Ascii(m.sourceFile)});  // DocumentName
    if (!m.channel.isEmpty()) ifd0.push_back({0x010E, Ascii(m.channel)});        // ImageDescription
    ifd0.push_back({0x0131, Ascii(QStringLiteral("Tarnwell"))});                 // Software
    if (!when.isEmpty()) ifd0.push_back({0x0132, when});                         // DateTime
    if (!when.isEmpty()) ifd0.push_back({0x8769, {}});                           // Exif IFD
    // Sizes first: IFD0 at 8, the Exif IFD after it.
    const QByteArray first = Ifd(ifd0, 8, 0);
    const std::uint32_t exifAt = 8 + static_cast<std::uint32_t>(first.size());
    QByteArray tiff("II*\0", 4);
    PutU32(tiff, 8);
    tiff.append(Ifd(ifd0, 8, exifAt));
    if (!when.isEmpty()) tiff.append(Ifd({{0x9003, when}}, exifAt, 0));  // DateTimeOriginal
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    segment.append(static_cast<char>(((body.size() + 2) >> 8) & 0xFF));
    segment.append(static_cast<char>((body.size() + 2) & 0xFF));
    return segment + body;
}

bool AddToJpeg(QByteArray& data, const StillMetadata& m) {
    if (data.size() < 4 || static_cast<std::uint8_t>(data[0]) != 0xFF ||
        static_cast<std::uint8_t>(data[1]) != 0xD8) {
        return false;
    }
    // After the JFIF segment when there is one (it must come first), else right after SOI.
    qsizetype at = 2;
    if (static_cast<std::uint8_t>(data[2]) == 0xFF && static_cast<std::uint8_t>(data[3]) == 0xE0 &&
        data.size() >= 6) {
        at = 4 + ((static_cast<std::uint8_t>(data[4]) << 8) | static_cast<std::uint8_t>(data[5]));
        if (at > data.size()) return false;
    }
    const QByteArray segment = ExifSegment(m);
    if (segment.size() > 0xFFFF) return false;
    data.insert(at, segment);
    return true;
}

QByteArray TextChunk(const char* keyword, const QString& text) {
    QByteArray body(keyword);
    body.append('\0');
    body.append(text.toLatin1());
    QByteArray typed = QByteArray("tEXt") + body;
    QByteArray chunk;
    PutU32Be(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.append(typed);
    PutU32Be(chunk, Crc32(typed));
    return chunk;
}

QByteArray InternationalChunk(const char* keyword, const QString& text) {
    // iTXt: keyword, NUL, no compression, method 0, no language, no translated keyword, UTF-8.
    QByteArray body(keyword);
    body.append('\0').append('\0').append('\0').append('\0').append('\0');
    body.append(text.toUtf8());
    QByteArray typed = QByteArray("iTXt") + body;
    QByteArray chunk;
    PutU32Be(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.append(typed);
    PutU32Be(chunk, Crc32(typed));
    return chunk;
}

bool AddToPng(QByteArray& data, const StillMetadata& m) {
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(kSignature) || data.size() < 8 + 12) return false;
    // Text chunks go before IEND (the last 12 bytes of a well-formed file).
    const qsizetype iend = data.size() - 12;
    if (data.mid(iend + 4, 4) != "IEND") return false;
    QByteArray chunks;
    if (m.recorded.isValid()) {
        chunks.append(
            TextChunk("Creation Time", m.recorded.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    // Channel titles and paths may be outside Latin-1: international text chunks.
    if (!m.channel.isEmpty()) chunks.append(InternationalChunk("Channel", m.channel));
    if (!m.sourceFile.isEmpty()) chunks.append(InternationalChunk("Source File", m.sourceFile));
    chunks.append(TextChunk("Software", QStringLiteral("Tarnwell")));
    data.insert(iend, chunks);
    return true;
}

}  // namespace

bool AddStillMetadata(const QString& path, const StillMetadata& metadata) {
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    const bool png = suffix == QLatin1String("png");
    if (!jpeg && !png) return true;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray data = in.readAll();
    in.close();
    if (!(jpeg ? AddToJpeg(data, metadata) : AddToPng(data, metadata))) return false;
    // Written whole or not at all: the picture already saved is never lost to a failed rewrite.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) return false;
    return out.commit();
}

}  // namespace tarnwell::app
