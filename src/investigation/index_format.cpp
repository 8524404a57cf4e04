/*
 * Turns an index and its backup's identity into one block of bytes and back. The payload is
 * written first, because the head in front of it carries its length and digest. Reading goes the
 * other way: head, length and digest are checked before any field is parsed, and the fields
 * collect in local values that reach the caller only when everything has fitted. Both functions
 * must go through the fields in the same order and widths, so a change to one needs the same
 * change in the other and a new format version.
 */
#include "investigation/index_format.h"

#include <cstring>

#include "export/manifest/sha256.h"

namespace tarnwell::investigation {
namespace {

constexpr char kMagic[8] = {'T', 'W', 'I', 'N', 'D', 'E', 'X', '\0'};
constexpr std::size_t kDigestSize = 64;
// 88 bytes: magic 8, version 4, zero 4, payload length 8, digest 64. It must equal what
// SerializeIndex puts before the payload.
constexpr std::size_t kHeadSize = 8 + 4 + 4 + 8 + kDigestSize;

// Shifting the bytes out makes the result independent of the machine's byte order: a 16-bit 0x0102
// becomes 02 01. Signed values go through their 64-bit pattern, which the cast in Reader::Get
// turns back.
class Writer {
  public:
    template <typename T>
    void Put(T v) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    }
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    std::vector<std::uint8_t>& Out() { return m_out; }

  private:
    std::vector<std::uint8_t> m_out;
};

// A bounded view of bytes it does not own, which must outlive it. m_at never passes m_n, so `m_n -
// m_at` cannot wrap; a Get or Bytes that fails leaves the position as it was.
class Reader {
  public:
    Reader(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
    template <typename T>
    bool Get(T& v) {
        if (m_n - m_at < sizeof(T)) return false;
        std::uint64_t x = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            x |= static_cast<std::uint64_t>(m_p[m_at + i]) << (8 * i);
        v = static_cast<T>(x);
        m_at += sizeof(T);
        return true;
    }
    bool Bytes(void* out, std::size_t n) {
        if (m_n - m_at < n) return false;
        std::memcpy(out, m_p + m_at, n);
        m_at += n;
        return true;
    }
    // A count of items of at least `itemSize` bytes each that the rest can hold.
    bool Count(std::uint32_t& n, std::size_t itemSize) {
        // The product is taken in 64 bits so that it cannot overflow. This check comes before each
        // resize: a claimed 4000000000 items of 8 bytes is refused unless 32 GB really follow.
        return Get(n) && static_cast<std::uint64_t>(n) * itemSize <= m_n - m_at;
    }
    bool AtEnd() const { return m_at == m_n; }

  private:
    const std::uint8_t* m_p;
    std::size_t m_n;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<std::uint8_t> SerializeIndex(const BackupIdentity& identity, const FileIndex& index) {
    Writer w;
    w.Put(static_cast<std::uint32_t>(identity.path.size()));
    w.Bytes(identity.path.data(), identity.path.size());
    w.Put(identity.size);
    w.Put(identity.mtime_ns);
    w.Put(static_cast<std::uint32_t>(index.channel));
    w.Put(index.start_s);
    w.Put(index.width);
    w.Put(index.height);
    w.Put(index.quietLevel);
    w.Put(index.picturesDecoded);
    w.Put(index.videoFrames);
    w.Put(static_cast<std::uint8_t>(index.motionAnalysed));
    w.Put(static_cast<std::uint8_t>(index.readError));
    w.Put(static_cast<std::uint32_t>(index.perSecond.size()));
    for (std::uint64_t v : index.perSecond) w.Put(v);
    w.Put(static_cast<std::uint32_t>(index.pos.size()));
    for (const PosLine& l : index.pos) {
        w.Put(l.time_ms);
        w.Put(static_cast<std::uint32_t>(l.text.size()));
        w.Bytes(l.text.data(), l.text.size());
    }
    w.Put(static_cast<std::uint32_t>(index.motion.size()));
    for (const MotionPicture& p : index.motion) {
        w.Put(p.time_ms);
        int count = 0;
        for (std::uint8_t c : p.cells) count += c != 0;
        // A count of 0 stands for every cell in order (what 256 would not fit).
        if (count == 0 || count == kGridCells) {
            // A picture with no cell set takes this form as well, since its own count is the
            // marker; its zeros read back unchanged.
            w.Put(std::uint8_t{0});
            w.Bytes(p.cells.data(), p.cells.size());
            continue;
        }
        w.Put(static_cast<std::uint8_t>(count));
        // Only the set cells are written: 30 in cell 17 and 41 in cell 18 give the bytes 2, 17,
        // 30, 18, 41 after the time.
        for (int k = 0; k < kGridCells; ++k) {
            if (p.cells[k] == 0) continue;
            w.Put(static_cast<std::uint8_t>(k));
            w.Put(p.cells[k]);
        }
    }
    std::vector<std::uint8_t> payload = std::move(w.Out());
    Writer head;
    head.Bytes(kMagic, sizeof kMagic);
    head.Put(kIndexFormatVersion);
    head.Put(std::uint32_t{0});
    head.Put(static_cast<std::uint64_t>(payload.size()));
    const std::string digest = avi::Sha256::Of(payload.data(), payload.size());
    head.Bytes(digest.data(), digest.size());
    std::vector<std::uint8_t> out = std::move(head.Out());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool DeserializeIndex(const std::vector<std::uint8_t>& bytes, BackupIdentity& identity,
                      FileIndex& index) {
    // The size test comes first because the later `bytes.size() - kHeadSize` would wrap on a
    // shorter file.
    if (bytes.size() < kHeadSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader head(bytes.data() + sizeof kMagic, kHeadSize - sizeof kMagic);
    std::uint32_t version = 0, zero = 0;
    std::uint64_t length = 0;
    char digest[kDigestSize];
    if (!head.Get(version) || !head.Get(zero) || !head.Get(length) ||
        !head.Bytes(digest, sizeof digest) || version != kIndexFormatVersion || zero != 0 ||
        length != bytes.size() - kHeadSize) {
        return false;
    }
    const std::uint8_t* payload = bytes.data() + kHeadSize;
    if (avi::Sha256::Of(payload, length) != std::string(digest, sizeof digest)) return false;

    Reader r(payload, length);
    BackupIdentity id;
    FileIndex x;
    std::uint32_t n = 0, channel = 0;
    std::uint8_t analysed = 0, readError = 0;
    // `n` is reused for each count in turn: the path's length here, then the seconds, the POS
    // lines and the pictures.
    if (!r.Count(n, 1)) return false;
    id.path.resize(n);
    if (!r.Bytes(id.path.data(), n) || !r.Get(id.size) || !r.Get(id.mtime_ns) || !r.Get(channel) ||
        !r.Get(x.start_s) || !r.Get(x.width) || !r.Get(x.height) || !r.Get(x.quietLevel) ||
        !r.Get(x.picturesDecoded) || !r.Get(x.videoFrames) || !r.Get(analysed) ||
        !r.Get(readError) || !r.Count(n, 8)) {
        return false;
    }
    x.channel = static_cast<int>(channel);
    x.motionAnalysed = analysed != 0;
    x.readError = readError != 0;
    x.perSecond.resize(n);
    for (std::uint64_t& v : x.perSecond)
        if (!r.Get(v)) return false;
    // 8 is the smallest line: 4 bytes of time and 4 of length, with an empty text.
    if (!r.Count(n, 8)) return false;
    x.pos.resize(n);
    for (PosLine& l : x.pos) {
        std::uint32_t size = 0;
        if (!r.Get(l.time_ms) || !r.Count(size, 1)) return false;
        l.text.resize(size);
        if (!r.Bytes(l.text.data(), size)) return false;
    }
    // 5 is a lower bound for one picture, its time and its count; the cells are checked as they
    // are read.
    if (!r.Count(n, 5)) return false;
    x.motion.resize(n);
    for (MotionPicture& p : x.motion) {
        std::uint8_t count = 0;
        if (!r.Get(p.time_ms) || !r.Get(count)) return false;
        if (count == 0) {
            if (!r.Bytes(p.cells.data(), p.cells.size())) return false;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            std::uint8_t cell = 0, value = 0;
            // The writer never puts a zero value in a pair, so one here means a malformed entry.
            // The cell number needs no check: a byte reaches at most 255, the last cell. Cells not
            // named keep their initial zero.
            if (!r.Get(cell) || !r.Get(value) || value == 0) return false;
            p.cells[cell] = value;
        }
    }
    // Bytes left over mean that the fields were not laid out as read here, so the entry is
    // refused.
    if (!r.AtEnd()) return false;
    identity = std::move(id);
    index = std::move(x);
    return true;
}

}  // namespace tarnwell::investigation
