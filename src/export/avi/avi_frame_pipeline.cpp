#include "export/avi/avi_frame_pipeline.h"

#include <cstring>

#include "export/overlay/overlay.h"
#include "export/texts.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::avi {
namespace {

constexpr int kQuality = 1;
constexpr int kEncoderParameter = 5;
constexpr std::size_t kQueuedTasks = 8;
constexpr std::size_t kRefillAt = kQueuedTasks / 2;  // a full queue takes tasks again from here

bool StartsWithLongStartCode(const std::uint8_t* d, int n) {
    return n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1;
}

}  // namespace

bool IsFieldSized(int w, int h) {
    if ((w == 704 || w == 720 || w == 944 || w == 960) && (h == 240 || h == 288)) return true;
    if (w == 1280 && h == 352) return true;
    return w == 1920 && (h == 528 || h == 540);
}

AviFramePipeline::AviFramePipeline() = default;

AviFramePipeline::~AviFramePipeline() {
    StopEncoding();
    if (m_writer.Started()) m_writer.Abort();
}

void AviFramePipeline::Enqueue(Task task) {
    std::unique_lock lock(m_queueLock);
    if (m_queue.size() >= kQueuedTasks) {
        m_queueHasRoom.wait(lock, [&] { return m_queue.size() <= kRefillAt; });
    }
    m_queue.push_back(std::move(task));
    if (m_queue.size() == 1) m_queueNotEmpty.notify_one();
}

std::vector<std::uint8_t> AviFramePipeline::TakePictureBuffer() {
    {
        std::lock_guard lock(m_queueLock);
        if (!m_spare.empty()) {
            std::vector<std::uint8_t> buffer = std::move(m_spare.back());
            m_spare.pop_back();
            return buffer;
        }
    }
    return std::vector<std::uint8_t>(m_pictureBytes);
}

void AviFramePipeline::ReturnPictureBuffer(std::vector<std::uint8_t> buffer) {
    std::lock_guard lock(m_queueLock);
    m_spare.push_back(std::move(buffer));
}

void AviFramePipeline::EncodingLoop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_queueLock);
            m_queueNotEmpty.wait(lock, [&] { return m_stopEncoding || !m_queue.empty(); });
            if (m_queue.empty()) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_queue.size() == kRefillAt) m_queueHasRoom.notify_one();
        }
        if (task.video) {
            EncodeAndEmit(task.record, task.bytes.data());
            ReturnPictureBuffer(std::move(task.bytes));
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
        std::lock_guard lock(m_queueLock);
        m_stopEncoding = true;
    }
    m_queueNotEmpty.notify_all();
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
    m_aviHeight = IsFieldSized(m_decoder.Width(), m_decoder.Height()) ? m_decoder.Height() * 2
                                                                      : m_decoder.Height();
    const std::size_t pixels = static_cast<std::size_t>(m_aviWidth) * m_aviHeight;
    m_pictureBytes = pixels * 3 / 2;
    m_pending.assign(pixels, 0);
    m_havePending = false;
    m_coded.assign(pixels * 3 + 1024, 0);
    if (!m_composer.Setup(m_aviWidth, m_aviHeight) ||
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
    std::vector<std::uint8_t> picture = TakePictureBuffer();
    if (Prepare(first, data, length, picture)) ok = EncodeAndEmit(first, picture.data());
    ReturnPictureBuffer(std::move(picture));
    if (!ok) return 0;
    m_stopEncoding = false;
    m_encoding = std::thread([this] { EncodingLoop(); });
    return 1;
}

bool AviFramePipeline::EncodeAndEmit(const AviFrame& record, const std::uint8_t* i420) {
    if (m_writeFailed.load()) return false;  // the reason stays as the writer gave it
    int key = 0;
    int coded = static_cast<int>(m_coded.size());
    if (!m_encoder.Encode(i420, m_coded.data(), &coded, 0, &key) || coded <= 0) return true;
    m_codedLength = coded;
    if (!m_writer.Started()) {
        // Also on the encoding thread, when the first frame gave no picture: a file that cannot
        // be created ends the export, it is not tried again with every frame.
        if (m_writer.Start(m_target, m_coded.data(), static_cast<std::size_t>(m_codedLength),
                           key != 0)) {
            return true;
        }
        m_writeFailed.store(true);
        return false;
    }
    m_writer.WriteVideo(m_coded.data(), static_cast<std::size_t>(m_codedLength), key != 0,
                        record.time_ms, record.realTime != 0);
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
        m_havePending = false;
    }
    media::ExportPicture picture;
    if (m_decoder.DecodePicture(first, firstLength, second, secondLength, record.frameKind,
                                record.time_ms, picture) != 1) {
        return false;
    }
    if (picture.time_ms > m_lastPicture_ms) {
        m_pastLastPicture = true;
        return false;
    }
    return Compose(record, picture, out);
}

bool AviFramePipeline::Compose(AviFrame& record, const media::ExportPicture& picture,
                               std::vector<std::uint8_t>& i420) {
    // The picture may come from an earlier frame (B-frames): it is drawn and placed at its own
    // time.
    record.time_ms = picture.time_ms;
    if (i420.size() != m_pictureBytes) i420.resize(m_pictureBytes);
    return m_composer.Compose(picture, record, i420.data());
}

int AviFramePipeline::WriteVideo(const AviFrame& record, const std::uint8_t* data, int length) {
    std::lock_guard guard(m_lock);
    if (!m_started || !m_encoding.joinable()) return 0;
    m_lastRecord = record;
    Task task;
    task.record = record;
    task.bytes = TakePictureBuffer();
    if (!Prepare(task.record, data, length, task.bytes)) {
        ReturnPictureBuffer(std::move(task.bytes));
        return 1;  // none yet, or dropped
    }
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
    Enqueue(std::move(task));
    return m_writeFailed.load() ? 0 : 1;
}

void AviFramePipeline::DrainDecoder() {
    if (!m_started || !m_encoding.joinable()) return;
    media::ExportPicture picture;
    while (m_decoder.DrainPicture(picture) == 1) {
        if (picture.time_ms > m_lastPicture_ms) continue;
        Task task;
        task.record = m_lastRecord;
        task.bytes = TakePictureBuffer();
        if (Compose(task.record, picture, task.bytes)) {
            Enqueue(std::move(task));
        } else {
            ReturnPictureBuffer(std::move(task.bytes));
        }
    }
}

bool AviFramePipeline::Finish(const std::filesystem::path& target) {
    std::lock_guard guard(m_lock);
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
