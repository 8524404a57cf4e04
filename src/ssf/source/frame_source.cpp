#include "ssf/source/frame_source.h"

#include <cstring>

#include "ssf/format/backup_file.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/file_activity.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"
#include "ssf/format/record_reader.h"
#include "ssf/format/record_walk.h"
#include "ssf/texts.h"

namespace tarnwell::ssf {
namespace {

constexpr std::size_t kHeaderBufferSize = 4096;
constexpr std::size_t kUnitHeadSize = 8;
constexpr int kTick_ms = 20;
constexpr int kUnitsToTheEnd = 1000;
constexpr std::int64_t kDurationFieldOffset = 78;  // file information at 40, duration at +38

}  // namespace

FileFrameSource::FileFrameSource() : m_eventContext(std::make_unique<QObject>()) {}

FileFrameSource::~FileFrameSource() {
    Close();
}

void FileFrameSource::Post(SourceEvent event) {
    if (!m_onEvent) return;
    // An event a later command has made stale (a seek after the end was reached) is dropped.
    QMetaObject::invokeMethod(
        m_eventContext.get(),
        [this, event, serial = m_commandSerial] {
            if (serial == m_commandSerial && m_onEvent) m_onEvent(event);
        },
        Qt::QueuedConnection);
}

// False only when the field was read and holds 0; a missing or short chunk gives true with
// duration 0. Open passes the result to LoadIndex. The file position moves and is not restored.
bool FileFrameSource::ReadDuration(std::uint32_t& duration_ms) {
    duration_ms = 0;
    std::uint8_t chunk[8];
    m_file.Seek(ssf::kFirstChunkOffset);
    if (m_file.Read(chunk, sizeof chunk) != sizeof chunk) return true;
    if (LoadU32(chunk) != ssf::kTagFileInfo) return true;
    std::uint8_t rest[34];
    if (m_file.Read(rest, sizeof rest) != sizeof rest) return true;
    duration_ms = LoadU32(rest + 30);  // chunk offset 38
    return duration_ms != 0;
}

// Walks the records from the last index entry and returns the time of the last one whose head
// could be read, which spares a walk through the whole file. Needs m_version, m_fileLength and the
// index.
std::uint32_t FileFrameSource::FindRealEnd() {
    if (m_stop || m_index.Empty()) return 0;
    std::int64_t pos = m_index.Entries().back().offset;
    std::uint32_t end = 0;
    while (!m_stop) {
        RecordHead head;
        if (!ReadRecordHeadAt(m_file, pos, m_version, head) || EndsRecords(head.length)) break;
        end = head.time_ms;
        pos += head.length;
        if (pos == m_fileLength || pos > m_fileLength) break;
    }
    return m_stop ? 0 : end;
}

bool FileFrameSource::Open(const std::filesystem::path& path) {
    m_path = path;
    if (!m_file.Open(path)) {
        m_errorText = m_file.ErrorText();
        return false;
    }
    m_fileLength = m_file.Size();
    std::uint8_t start[ssf::kFirstChunkOffset];
    if (m_file.Read(start, sizeof start) != sizeof start ||
        ContainerHeadOf(start).tag != ssf::kTagContainer) {
        m_errorText = kTextHeaderCorrupted;
        m_file.Close();
        return false;
    }
    const std::uint32_t l = ContainerHeadOf(start).length;
    m_firstRecordOffset = l + static_cast<std::uint32_t>(ssf::kFirstChunkOffset);
    std::uint8_t info[9];
    if (m_file.Read(info, sizeof info) != sizeof info) {
        m_errorText = kTextHeaderCorrupted;
        m_file.Close();
        return false;
    }
    m_version = info[8];

    m_live = IsFileBeingWritten(path);
    m_index.SetBeingWritten(m_live);
    if (m_live) {
        m_index.LoadIndex(m_file, path, true, m_firstRecordOffset, m_version);
        m_endTime_ms = m_index.Empty() ? 0 : m_index.Entries().back().time_ms;
    } else {
        std::uint32_t duration = 0;
        const bool present = ReadDuration(duration);
        m_index.LoadIndex(m_file, path, present, m_firstRecordOffset, m_version);
        m_endTime_ms = duration;
        if (!m_index.Empty() && (duration < m_index.Entries().back().time_ms || duration == 0)) {
            m_endTime_ms = FindRealEnd();
        }
    }
    m_indexCursor = 0;
    m_file.Seek(0);
    m_end = m_beginning = m_endPosted = m_beginningPosted = false;
    return true;
}

bool FileFrameSource::ReadHeaderBlock(std::uint32_t& length) {
    m_header.assign(kHeaderBufferSize, 0);
    length = 0;
    if (m_file.Read(m_header.data(), ssf::kFirstChunkOffset) == ssf::kFirstChunkOffset) {
        length = ContainerHeadOf(m_header.data()).length;
        // The sum is taken in 64 bits so that a length near the 32-bit limit cannot wrap round and
        // pass the test.
        if (static_cast<std::uint64_t>(length) + ssf::kFirstChunkOffset <= kHeaderBufferSize &&
            m_file.Read(m_header.data() + ssf::kFirstChunkOffset, length) == length) {
            return true;
        }
    }
    m_errorText = kTextHeaderCorrupted;
    return false;
}

bool FileFrameSource::Start(SourceCallback callback, void* user) {
    m_callback = callback;
    m_user = user;
    std::uint32_t l = 0;
    if (!ReadHeaderBlock(l)) return false;
    if (m_live) StoreU32(m_header.data() + kDurationFieldOffset, m_endTime_ms);
    if (m_callback == nullptr) return false;
    return m_callback(m_header.data(), static_cast<std::int32_t>(l + ssf::kFirstChunkOffset),
                      kDeliverHeader, m_user) == 1;
}

const std::uint8_t* FileFrameSource::GetHeader(std::int32_t& length) {
    // The position is put back even on failure, so a call between ticks does not disturb playback.
    // The returned pointer leads into m_header, whose content holds until the next header read.
    const std::int64_t back = m_file.Position();
    m_file.Seek(0);
    std::uint32_t l = 0;
    const bool ok = ReadHeaderBlock(l);
    m_file.Seek(back);
    if (!ok) return nullptr;
    length = static_cast<std::int32_t>(l + 8);
    return m_header.data() + ssf::kContainerHeadOffset;
}

void FileFrameSource::Close() {
    m_stop = true;
    m_end = true;
    m_beginning = true;
    m_version = 15;
    m_file.Close();
    if (IsActive()) Stop();
    m_index.Clear();
}

void FileFrameSource::SeekTo(std::uint32_t t) {
    if (!m_index.Empty()) {
        // Cursor and file position are set together, since ReadKeyFrames takes the file to stand
        // at the cursor's entry.
        const auto found = m_index.FindEntry(t, m_endTime_ms, m_firstRecordOffset);
        m_indexCursor = found.entry;
        m_file.Seek(found.offset);
        return;
    }
    // No index: scan the key frames from the first record for the nearest.
    std::int64_t pos = m_firstRecordOffset;
    std::int64_t chosen = m_firstRecordOffset;
    bool havePrevious = false;
    std::int64_t previousDiff = 0;
    std::int64_t previousPos = 0;
    for (;;) {
        RecordHead head;
        if (!ReadRecordHeadAt(m_file, pos, m_version, head) || EndsRecords(head.length)) break;
        if (head.keyFrame) {
            const std::int64_t diff = static_cast<std::int64_t>(head.time_ms) - t;
            if (diff == 0) {
                chosen = pos;
                break;
            }
            if (havePrevious && previousDiff < 0 && diff >= 0) {
                // Seeking 5000 between key frames at 4000 and 7000 compares 2000 with 1000 and
                // takes 4000; a tie also goes to the earlier one.
                chosen = diff < -previousDiff ? pos : previousPos;
                break;
            }
            havePrevious = true;
            previousDiff = diff;
            previousPos = pos;
        }
        pos += head.length;
    }
    m_file.Seek(chosen);
}

bool FileFrameSource::Play(PlayFrom from) {
    ++m_commandSerial;
    m_endPosted = false;
    m_beginningPosted = false;
    const bool open = m_file.IsOpen();
    if (from == PlayFrom::kKeyFramesBackward) {
        if (open && m_atStart && !m_index.Empty()) {
            m_indexCursor = static_cast<int>(m_index.Count()) - 1;
            const std::uint32_t offset = m_index.Entries().back().offset;
            if (m_file.Size() < offset) return false;
            m_file.Seek(offset);
            m_atStart = false;
        }
        m_mode = ReadMode::kKeyFramesBackward;
    } else {
        if (open && m_atStart && !m_index.Empty()) {
            const std::uint32_t offset = m_index.Entries().front().offset;
            if (m_file.Size() < offset) return false;
            m_file.Seek(offset);
            m_indexCursor = 0;
            m_atStart = false;
        }
        if (from == PlayFrom::kForward) m_mode = ReadMode::kForward;
        if (from == PlayFrom::kKeyFramesForward) m_mode = ReadMode::kKeyFramesForward;
    }
    // Unpaused before the first read, which happens now rather than a tick later (a seek leaves
    // the source paused).
    m_paused = false;
    OnTimer();
    platform::EventLoopTimer::Start(kTick_ms);
    return true;
}

void FileFrameSource::Seek(std::uint32_t time_ms) {
    ++m_commandSerial;
    m_endPosted = false;
    m_beginningPosted = false;
    m_end = m_beginning = false;
    m_paused = true;
    // A position asked for: the next Play reads from it, not from the first key frame.
    m_atStart = false;
    SeekTo(time_ms);
}

void FileFrameSource::Reposition(std::uint32_t time_ms, ReadMode mode) {
    // Backward starts at the key frame at or before the time, never at the one after it.
    if (mode == ReadMode::kKeyFramesBackward) {
        RepositionAtKeyFrameBefore(time_ms, mode);
        return;
    }
    Seek(time_ms);
    m_mode = mode;
}

void FileFrameSource::RepositionAtKeyFrameBefore(std::uint32_t time_ms, ReadMode mode) {
    Seek(time_ms);
    m_mode = mode;
    if (!m_index.Empty() && m_indexCursor > 0 &&
        m_indexCursor < static_cast<int>(m_index.Count()) &&
        m_index.Entries()[static_cast<std::size_t>(m_indexCursor)].time_ms > time_ms) {
        --m_indexCursor;
        m_file.Seek(m_index.Entries()[static_cast<std::size_t>(m_indexCursor)].offset);
    }
}

bool FileFrameSource::SetFlowPaused(bool paused) {
    m_endPosted = false;
    m_beginningPosted = false;
    if (m_end || m_beginning) return false;
    m_paused = paused;
    return true;
}

// Reads the rest of a record whose first 8 bytes are already in `first`, passes it on, then
// fetches the further parts of a fragmented frame by calling itself with `furtherPart` set. Those
// calls return before the loop, so the recursion is one level deep.
bool FileFrameSource::DeliverRecord(std::uint32_t length, const std::uint8_t first[8],
                                    bool forwardReader, bool furtherPart) {
    // A length that cannot hold its own head, or runs past the end of the file, is a record
    // that cannot be read whole: nothing is allocated for it.
    const std::int64_t start = m_file.Position() - static_cast<std::int64_t>(kUnitHeadSize);
    if (length < kUnitHeadSize || !m_file.Reaches(start + static_cast<std::int64_t>(length))) {
        if (furtherPart && forwardReader) {
            m_end = true;
            return true;
        }
        m_errorText = ssf::kTextReadingError2;
        return false;
    }
    auto* block = new std::uint8_t[length];
    std::memcpy(block, first, kUnitHeadSize);
    const std::size_t rest = length - kUnitHeadSize;
    if (m_file.Read(block + kUnitHeadSize, rest) != rest) {
        delete[] block;
        if (furtherPart && forwardReader) {
            m_end = true;
            return true;
        }
        m_errorText = ssf::kTextReadingError2;
        return false;
    }
    // A record too short for its fixed head, or without the parts byte, has no further parts.
    RecordHead head;
    // Parsed before the callback, which takes over the block and may free it.
    const int parts = ParseRecordHead(block, length, m_version, head) ? head.partCount : 0;
    if (m_callback != nullptr) {
        m_callback(block, static_cast<std::int32_t>(length), kDeliverRecord, m_user);
    } else {
        delete[] block;
    }
    if (furtherPart) return true;
    // The rest of a fragmented frame comes in the same go.
    for (int i = 1; i < parts && !m_stop; ++i) {
        std::uint8_t next[kUnitHeadSize];
        if (m_file.Read(next, sizeof next) < sizeof next) {
            // The forward reader takes a missing part as the end of the data; the key-frame
            // reader treats it as it treats any record.
            if (forwardReader || m_file.Position() == m_file.Size()) {
                m_end = true;
                return true;
            }
            m_errorText = ssf::kTextReadingError1;
            return false;
        }
        const std::uint32_t nextLength = RecordLengthField(next, sizeof next, m_version);
        if (EndsRecords(nextLength)) {
            m_end = true;
            return true;
        }
        const bool read = DeliverRecord(nextLength, next, forwardReader, true);
        if (!read || m_end) return read;
    }
    return true;
}

bool FileFrameSource::ReadUnit(bool forwardReader) {
    std::uint8_t head[kUnitHeadSize];
    const std::size_t got = m_file.Read(head, sizeof head);
    if (got < sizeof head) {
        // Fewer than 8 bytes left at the end of the file count as the end, not as an error.
        if (m_file.Position() == m_file.Size()) {
            m_end = true;
            return true;
        }
        m_errorText = ssf::kTextReadingError1;
        return false;
    }
    const std::uint32_t length = RecordLengthField(head, sizeof head, m_version);
    if (EndsRecords(length)) {
        m_end = true;
        return true;
    }
    return DeliverRecord(length, head, forwardReader, false);
}

bool FileFrameSource::ReadForward(int count) {
    for (int i = 0; i < count; ++i) {
        if (!ReadUnit(true)) return false;
        // A pause sent from inside a delivery (the player's flow control) holds at once.
        if (m_end || m_stop || m_paused) return true;
    }
    return true;
}

// Delivers the key frame at the cursor, moves the cursor by `step` and seeks to the new entry,
// leaving the file ready for the next round.
bool FileFrameSource::ReadKeyFrames(int step) {
    if (m_index.Empty()) {
        // Without key-frame entries there is nothing to step through: forward plays the records
        // as they come, backward has reached its beginning.
        if (step > 0) return ReadForward(m_unitsPerTick);
        m_beginning = true;
        return true;
    }
    const int n = static_cast<int>(m_index.Count());
    for (int unit = 0; unit < m_unitsPerTick; ++unit) {
        if (!ReadUnit(false)) return false;
        if (m_stop || m_end) return true;
        m_indexCursor += step;
        if (m_indexCursor >= n) {
            m_indexCursor = n - 1;
            // With 10 entries this is reached when the cursor goes from 9 to 10. The file then
            // stands right behind the last key frame, so the records after it still play, up to
            // kUnitsToTheEnd of them.
            const bool rest = ReadForward(kUnitsToTheEnd);
            m_end = true;
            return rest;
        }
        if (m_indexCursor < 0) {
            m_indexCursor = 0;
            m_beginning = true;
            return true;
        }
        m_file.Seek(m_index.Entries()[static_cast<std::size_t>(m_indexCursor)].offset);
    }
    return true;
}

void FileFrameSource::OnTimer() {
    if (!m_paused && !m_end && !m_beginning) {
        bool read = true;
        switch (m_mode) {
            case ReadMode::kForward:
                read = ReadForward(m_unitsPerTick);
                break;
            case ReadMode::kKeyFramesForward:
                read = ReadKeyFrames(+1);
                break;
            case ReadMode::kKeyFramesBackward:
                read = ReadKeyFrames(-1);
                break;
            case ReadMode::kNoReading:
                return;
        }
        if (read) return;
        Stop();
        if (m_mode == ReadMode::kKeyFramesBackward) {
            m_beginning = true;
        } else {
            m_end = true;
        }
        Post(SourceEvent::kReadError);
        return;
    }
    if (m_end && !m_endPosted) {
        Post(SourceEvent::kEndForward);
        m_endPosted = true;
        return;
    }
    if (m_beginning && !m_beginningPosted) {
        Post(SourceEvent::kEndBackward);
        m_beginningPosted = true;
        m_beginning = false;
    }
}

}  // namespace tarnwell::ssf
