/*
 * Turns recorded video and PCM audio into an AVI file on two threads. The calling thread decodes
 * each picture and draws its texts (Prepare, Compose), then queues it; the encoding thread takes
 * tasks in order, converts and encodes pictures and hands them and the audio to the writer. Start
 * encodes the first picture itself, before that thread exists, and Finish uses the writer again
 * only after joining it, so the writer's file calls never overlap. m_lock serialises the outer
 * calls, while m_queueLock guards only the queue and the stop flag.
 */
#include "export/avi_frame_pipeline.h"

#include <cstring>

#include "export/overlay.h"
#include "export/texts.h"
#include "media/image/picture_ops.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::avi {
namespace {

constexpr int kQuality = 1;
constexpr int kEncoderParameter = 5;
// Bounds the memory held by waiting pictures, which are uncompressed: at 1920 x 1080 one takes
// 1920 * 1080 * 3 = 6,220,800 bytes, so four take about 25 MB.
constexpr std::size_t kQueuedTasks = 4;

bool StartsWithLongStartCode(const std::uint8_t* d, int n) {
    return n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1;
}

}  // namespace

// Only these exact sizes count as one field and get their height doubled: 720 x 288 becomes 720 x
// 576, while 640 x 240 is taken as a whole picture and keeps its height.
bool IsFieldSized(int w, int h) {
    if ((w == 704 || w == 720 || w == 944 || w == 960) && (h == 240 || h == 288)) return true;
    if (w == 1280 && h == 352) return true;
    return w == 1920 && (h == 528 || h == 540);
}

AviFramePipeline::AviFramePipeline() = default;

AviFramePipeline::~AviFramePipeline() {
    // The thread must be joined first: it may still be using the writer, and destroying a joinable
    // std::thread ends the process.
    StopEncoding();
    if (m_writer.Started()) m_writer.Abort();
}

void AviFramePipeline::Enqueue(Task task) {
    std::unique_lock lock(m_queueLock);
    // Blocks the caller while the queue is full, so decoding cannot run ahead of encoding. The
    // encoding thread must therefore still be running whenever this is called.
    m_queueChanged.wait(lock, [&] { return m_queue.size() < kQueuedTasks; });
    m_queue.push_back(std::move(task));
    m_queueChanged.notify_all();
}

void AviFramePipeline::EncodingLoop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_queueLock);
            m_queueChanged.wait(lock, [&] { return m_stopEncoding || !m_queue.empty(); });
            // Waking with an empty queue means a stop was requested; tasks still queued at that
            // moment are worked off first.
            if (m_queue.empty()) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            m_queueChanged.notify_all();
        }
        if (task.video) {
            // Runs without the queue lock, so the caller can queue the next picture during
            // encoding. Audio that comes before the first coded picture is dropped, because only a
            // picture opens the writer.
            EncodeAndEmit(task.record, task.bytes.data());
        } else if (m_writer.Started()) {
            m_writer.WriteAudio(task.bytes.data(), task.bytes.size(), task.record.time_ms,
                                task.sampleRate, task.record.realTime != 0);
            if (m_writer.Failed()) m_writeFailed.store(true);
        }
    }
}

// Lets the encoding thread finish what is queued, then joins it.
void AviFramePipeline::StopEncoding() {
    if (!m_encoding.joinable()) return;
    {
        // Set under the lock, so the thread cannot miss the change between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_queueLock);
        m_stopEncoding = true;
    }
    m_queueChanged.notify_all();
    m_encoding.join();
}

std::string AviFramePipeline::ErrorText() const {
    if (!m_writer.ErrorText().empty()) return m_writer.ErrorText();
    return m_error;
}

int AviFramePipeline::Start(const std::filesystem::path& target, const AviFrame& record,
                            const std::uint8_t* data, int length) {
    std::lock_guard guard(m_lock);
    if (m_started) return 1;
    m_target = target;
    m_videoGuid = record.videoGuid;
    m_lastRecord = record;
    if (!m_decoder.Open(data, length, record.width, record.height, record.videoGuid)) {
        m_error = kTextCannotDecode;
        m_failedStart = true;
        return 0;
    }
    m_aviWidth = m_decoder.Width();
    // The file's size follows the decoder, not the record, and stays fixed from here on, as the
    // buffers, encoder and writer are all set up for it.
    m_aviHeight = IsFieldSized(m_decoder.Width(), m_decoder.Height()) ? m_decoder.Height() * 2
                                                                      : m_decoder.Height();
    const std::size_t pixels = static_cast<std::size_t>(m_aviWidth) * m_aviHeight;
    m_picture.assign(pixels * 3, 0);
    m_scaleTemp.assign(pixels * 3 + 64 * 3 * static_cast<std::size_t>(m_aviHeight), 0);
    m_yuy2.assign(pixels * 2, 0);
    m_pending.assign(pixels, 0);
    m_havePending = false;
    m_coded.assign(pixels * 3 + 1024, 0);
    if (!m_converter.Allocate(m_aviWidth, m_aviHeight, 0) ||
        !m_encoder.Init(m_aviWidth, m_aviHeight, kQuality, kEncoderParameter)) {
        m_error = kTextCannotEncode;
        m_failedStart = true;
        return 0;
    }
    m_writer.SetPictureSize(static_cast<std::uint16_t>(m_aviWidth),
                            static_cast<std::uint16_t>(m_aviHeight));
    m_started = true;
    // A first frame without a picture (the first field of a pair, a picture held back for
    // reordering) opens the file with the next picture.
    bool ok = true;
    AviFrame first = record;
    // Done on the calling thread, so a file that cannot be opened for this picture is reported by
    // Start's own result.
    if (Prepare(first, data, length, m_prepared)) ok = EncodeAndEmit(first, m_prepared.data());
    if (!ok) return 0;
    m_stopEncoding = false;
    m_encoding = std::thread([this] { EncodingLoop(); });
    return 1;
}

// A picture that cannot be converted or encoded is skipped and still counts as success; false
// comes only from the writer.
bool AviFramePipeline::EncodeAndEmit(const AviFrame& record, const std::uint8_t* rgb) {
    m_converter.Rgb24ToYuy2(m_aviWidth / 2, m_aviHeight, rgb, m_yuy2.data());
    const std::uint8_t* i420 = m_converter.Yuy2ToI420(m_aviWidth, m_aviHeight, m_aviHeight / 2,
                                                      m_yuy2.data(), m_aviWidth, m_aviWidth * 2);
    if (i420 == nullptr) return true;  // nothing to write for this frame
    int key = 0;
    int coded = static_cast<int>(m_coded.size());
    if (!m_encoder.Encode(i420, m_coded.data(), &coded, 0, &key) || coded <= 0) return true;
    m_codedLength = coded;
    if (!m_writer.Started()) {
        return m_writer.Start(m_target, m_coded.data(), static_cast<std::size_t>(m_codedLength),
                              key != 0);
    }
    m_writer.WriteVideo(m_coded.data(), static_cast<std::size_t>(m_codedLength), key != 0,
                        record.time_ms, record.realTime != 0);
    // The encoding loop ignores the result, so this flag carries the failure to the calling
    // thread, where a later WriteVideo or WriteAudio returns 0.
    if (m_writer.Failed()) m_writeFailed.store(true);
    return !m_writer.Failed();
}

bool AviFramePipeline::Prepare(AviFrame& record, const std::uint8_t* data, int length,
                               std::vector<std::uint8_t>& out) {
    const std::uint8_t* first = data;
    int firstLength = length;
    const std::uint8_t* second = nullptr;
    int secondLength = 0;
    if (m_videoGuid == ssf::kGuidH264FieldPair && record.height >= 480) {
        // The two fields of a picture come in separate calls, told apart by bit 0x10 of byte 11.
        // Data under 20 bytes or without the four-byte start code counts as a first field, which
        // is copied and held until its partner arrives.
        const int parity =
            length >= 20 && StartsWithLongStartCode(data, length) && (data[11] & 0x10) ? 1 : 0;
        if (parity == 0) {
            if (m_havePending) return false;
            if (length <= static_cast<int>(m_pending.size())) {
                std::memcpy(m_pending.data(), data, static_cast<std::size_t>(length));
                m_pendingLength = length;
                m_havePending = true;
            }
            return false;
        }
        if (!m_havePending) {
            m_pendingLength = 0;
            return false;
        }
        first = m_pending.data();
        firstLength = m_pendingLength;
        second = data;
        secondLength = length;
        // The pair goes to the decoder under the second field's record. The held bytes stay intact
        // during Decode, since only a later first field overwrites them.
        m_havePending = false;
    }
    std::uint8_t* picture = nullptr;
    int pictureSize = 0;
    std::uint8_t* y = nullptr;
    int ySize = 0;
    std::uint32_t time_ms = record.time_ms;
    if (m_decoder.Decode(first, firstLength, second, secondLength, &picture, &pictureSize, &y,
                         &ySize, record.frameKind, record.time_ms, &time_ms) != 1 ||
        picture == nullptr) {
        return false;
    }
    return Compose(record, time_ms, picture, pictureSize, out);
}

bool AviFramePipeline::Compose(AviFrame& record, std::uint32_t time_ms, const std::uint8_t* picture,
                               int pictureSize, std::vector<std::uint8_t>& out) {
    // The picture may come from an earlier frame (B-frames): it is drawn and placed at its own
    // time.
    record.time_ms = time_ms;
    const int w = m_decoder.Width();
    const int h = m_decoder.Height();
    // A picture whose width changed in mid-stream no longer fits the encoder and is dropped.
    if (w != m_aviWidth) return false;
    if (IsFieldSized(w, h) && h * 2 == m_aviHeight) {
        if (!media::ScaleUpRgb24(0, 0, w, h, m_aviWidth, m_aviHeight, w, picture, m_picture.data(),
                                 m_scaleTemp.data())) {
            return false;
        }
    } else if (h == m_aviHeight && pictureSize >= m_aviWidth * m_aviHeight * 3) {
        std::memcpy(m_picture.data(), picture, m_picture.size());
    } else {
        return false;
    }
    // Drawn after any enlargement, so the texts are not stretched, and on a copy, so the decoder's
    // picture stays untouched. The task then gets its own copy, because m_picture is reused for
    // the next frame while this one waits.
    DrawOverlay(m_picture.data(), m_aviWidth, m_aviHeight, record);
    out = m_picture;
    return true;
}

int AviFramePipeline::WriteVideo(const AviFrame& record, const std::uint8_t* data, int length) {
    std::lock_guard guard(m_lock);
    if (!m_started || !m_encoding.joinable()) return 0;
    m_lastRecord = record;
    Task task;
    task.record = record;
    // The task's record, not the caller's, receives the time of the picture that came out, and the
    // writer later uses that time.
    if (!Prepare(task.record, data, length, task.bytes)) return 1;  // none yet, or dropped
    Enqueue(std::move(task));
    return m_writeFailed.load() ? 0 : 1;
}

int AviFramePipeline::WriteAudio(const AviFrame& record, const std::uint8_t* pcm, int length,
                                 std::uint16_t sampleRate) {
    std::lock_guard guard(m_lock);
    if (!m_encoding.joinable() || length < 0) return 0;
    Task task;
    task.video = false;
    task.record = record;
    task.bytes.assign(pcm, pcm + length);
    task.sampleRate = sampleRate;
    // Audio shares the video's queue, which keeps both in the order they were handed in and leaves
    // writing to one thread.
    Enqueue(std::move(task));
    return m_writeFailed.load() ? 0 : 1;
}

void AviFramePipeline::DrainDecoder() {
    if (!m_started || !m_encoding.joinable()) return;
    std::uint8_t* picture = nullptr;
    int pictureSize = 0;
    std::uint32_t time_ms = 0;
    while (m_decoder.Drain(&picture, &pictureSize, nullptr, nullptr, &time_ms) == 1) {
        Task task;
        // Pictures still held by the decoder have no record of their own: they borrow the last
        // one, and Compose puts in each picture's time.
        task.record = m_lastRecord;
        if (picture != nullptr && Compose(task.record, time_ms, picture, pictureSize, task.bytes))
            Enqueue(std::move(task));
    }
}

bool AviFramePipeline::Finish(const std::filesystem::path& target) {
    std::lock_guard guard(m_lock);
    // Draining comes first because it queues pictures that the encoding thread must still take;
    // stopping then waits until they are written.
    DrainDecoder();
    StopEncoding();
    bool ok = false;
    if (m_writer.Started()) {
        ok = m_writer.Finish(target);
    } else if (m_error.empty()) {
        m_error = kTextNoPictureExported;
    }
    m_decoder.Close();
    m_encoder.Close();
    return ok;
}

}  // namespace tarnwell::avi
