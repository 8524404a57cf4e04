#include "export/avi/avi_frame_pipeline.h"

#include <algorithm>
#include <cstring>

#include "export/overlay/overlay.h"
#include "export/texts.h"
#include "media/codecs/mpeg4_library.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::avi {
namespace {

constexpr int kQuality = 1;
constexpr int kEncoderParameter = 5;
// Tasks waiting for the writer, and pictures waiting on one lane. A lane's queue holds a run and
// more, so that the decoding side can go on to the next lane's run while this lane catches up.
// A full queue takes work again once it is down to half.
constexpr std::size_t kQueuedTasks = 8;  // beyond the pictures in the lanes
constexpr std::size_t kWriteBatch = 8;
// At most a run and a little more, and no more than kLaneBytes of pictures over all lanes.
constexpr std::size_t kLanePictures = media::kMpeg4KeyFrameInterval + 8;
constexpr std::size_t kLaneBytes = std::size_t{128} << 20;
constexpr std::size_t kMinLanePictures = 4;
constexpr int kMaxLanes = 3;

bool StartsWithLongStartCode(const std::uint8_t* d, int n) {
    return n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1;
}

}  // namespace

bool IsFieldSized(int w, int h) {
    if ((w == 704 || w == 720 || w == 944 || w == 960) && (h == 240 || h == 288)) return true;
    if (w == 1280 && h == 352) return true;
    return w == 1920 && (h == 528 || h == 540);
}

int EncodingLanes(int width, int height) {
    // Up to the size of a PAL picture one encoder keeps up with decoding; larger pictures take
    // one lane more for each 1280x720 of picture, up to three.
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels <= 720LL * 576) return 1;
    return static_cast<int>(
        std::min<long long>(kMaxLanes, 1 + (pixels + 1280 * 720 - 1) / (1280 * 720)));
}

AviFramePipeline::AviFramePipeline() = default;

AviFramePipeline::~AviFramePipeline() {
    StopEncoding();
    if (m_writer.Started()) m_writer.Abort();
}

void AviFramePipeline::Enqueue(Task task) {
    std::unique_lock lock(m_queueLock);
    if (m_queue.size() >= m_queuedTasks) {
        m_queueHasRoom.wait(lock, [&] { return m_queue.size() <= m_queuedTasks / 2; });
    }
    m_queue.push_back(std::move(task));
    if (m_queue.size() == 1) m_queueNotEmpty.notify_one();
}

void AviFramePipeline::EnqueuePicture(const exporting::SourceFrame& record,
                                      std::vector<std::uint8_t> picture) {
    auto coding = std::make_shared<Coding>();
    coding->place = m_nextPlace++;
    coding->picture = std::move(picture);
    if (m_lanes.size() > 1) GiveToLane(coding);
    Task task;
    task.record = record;
    task.coding = std::move(coding);
    Enqueue(std::move(task));
}

void AviFramePipeline::GiveToLane(const std::shared_ptr<Coding>& coding) {
    Lane& lane = *m_lanes[static_cast<std::size_t>((coding->place / media::kMpeg4KeyFrameInterval) %
                                                   static_cast<std::int64_t>(m_lanes.size()))];
    {
        std::unique_lock lock(m_queueLock);
        if (lane.queue.size() >= m_lanePictures) {
            m_laneHasRoom.wait(lock, [&] { return lane.queue.size() <= m_lanePictures / 2; });
        }
        lane.queue.push_back(coding);
        if (lane.queue.size() == 1) lane.notEmpty.notify_one();
    }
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

void AviFramePipeline::LaneLoop(Lane& lane) {
    for (;;) {
        std::shared_ptr<Coding> coding;
        {
            std::unique_lock lock(m_queueLock);
            lane.notEmpty.wait(lock, [&] { return m_stopEncoding || !lane.queue.empty(); });
            if (lane.queue.empty()) return;
            coding = lane.queue.front();
        }
        EncodeOn(lane, *coding);
        std::vector<std::uint8_t> picture = std::move(coding->picture);
        {
            std::lock_guard lock(m_queueLock);
            lane.queue.pop_front();
            coding->done = true;
            m_spare.push_back(std::move(picture));
            // The decoding side waits for half a queue of room, the writer for this picture.
            if (lane.queue.size() == m_lanePictures / 2) m_laneHasRoom.notify_all();
            if (m_writerWaiting == coding.get()) m_codingDone.notify_one();
        }
    }
}

void AviFramePipeline::WritingLoop() {
    if (m_lanes.size() == 1) {
        SingleLaneLoop();
        return;
    }
    std::vector<Task> batch;
    for (;;) {
        {
            std::unique_lock lock(m_queueLock);
            m_queueNotEmpty.wait(lock, [&] { return m_stopEncoding || !m_queue.empty(); });
            if (m_queue.empty()) return;
            // The tasks are written a batch at a time: the writer waits for the last picture of
            // the batch first (the others, coded before it on its lane or beside it on another,
            // are mostly done by then), so that it wakes once for a batch, not for each picture.
            const std::size_t count = std::min(m_queue.size(), kWriteBatch);
            auto waitFor = [&](const std::shared_ptr<Coding>& coding) {
                if (!coding || coding->done) return;
                m_writerWaiting = coding.get();
                m_codingDone.wait(lock, [&] { return coding->done; });
                m_writerWaiting = nullptr;
            };
            for (std::size_t i = count; i-- > 0;) {
                if (m_queue[i].video) {
                    waitFor(std::shared_ptr<Coding>(m_queue[i].coding));
                    break;
                }
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (m_queue[i].video) waitFor(std::shared_ptr<Coding>(m_queue[i].coding));
            }
            const bool wasFull = m_queue.size() > m_queuedTasks / 2;
            for (std::size_t i = 0; i < count; ++i) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            if (wasFull && m_queue.size() <= m_queuedTasks / 2) m_queueHasRoom.notify_one();
        }
        for (const Task& task : batch) {
            if (task.video) {
                Emit(task.record, *task.coding);
            } else if (m_writer.Started()) {
                m_writer.WriteAudio(task.pcm.data(), task.pcm.size(), task.record.time_ms,
                                    task.sampleRate, task.record.realTime != 0);
                if (m_writer.Failed()) m_writeFailed.store(true);
            }
        }
        batch.clear();
    }
}

// One lane: the writer codes each picture itself, in order, and writes it from the encoder's
// output, as one thread did before there were lanes.
void AviFramePipeline::SingleLaneLoop() {
    Lane& lane = *m_lanes.front();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_queueLock);
            m_queueNotEmpty.wait(lock, [&] { return m_stopEncoding || !m_queue.empty(); });
            if (m_queue.empty()) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_queue.size() == m_queuedTasks / 2) m_queueHasRoom.notify_one();
        }
        if (task.video) {
            EncodeOn(lane, *task.coding);
            Emit(task.record, *task.coding);
            ReturnPictureBuffer(std::move(task.coding->picture));
        } else if (m_writer.Started()) {
            m_writer.WriteAudio(task.pcm.data(), task.pcm.size(), task.record.time_ms,
                                task.sampleRate, task.record.realTime != 0);
            if (m_writer.Failed()) m_writeFailed.store(true);
        }
    }
}

// Lets the lanes and the writer finish what is queued, then joins them.
void AviFramePipeline::StopEncoding() {
    if (!m_writing.joinable()) return;
    {
        std::lock_guard lock(m_queueLock);
        m_stopEncoding = true;
    }
    m_queueNotEmpty.notify_all();
    for (auto& lane : m_lanes) lane->notEmpty.notify_all();
    m_writing.join();
    for (auto& lane : m_lanes) {
        if (lane->thread.joinable()) lane->thread.join();
    }
}

std::string AviFramePipeline::ErrorText() const {
    if (!m_writer.ErrorText().empty()) return m_writer.ErrorText();
    return m_error;
}

int AviFramePipeline::Start(const std::filesystem::path& target,
                            const exporting::SourceFrame& record, const std::uint8_t* data,
                            int length) {
    std::lock_guard guard(m_lock);
    if (m_started) return 1;
    m_target = target;
    m_videoGuid = record.videoGuid;
    m_lastRecord = record;
    if (!m_decoder.Open(data, length, record.width, record.height, record.videoGuid)) {
        m_error = exporting::kTextCannotDecode;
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
    if (!m_composer.Setup(m_aviWidth, m_aviHeight)) {
        m_error = exporting::kTextCannotEncode;
        m_failedStart = true;
        return 0;
    }
    m_lanes.clear();
    m_nextPlace = 0;
    for (int i = 0; i < EncodingLanes(m_aviWidth, m_aviHeight); ++i) {
        auto lane = std::make_unique<Lane>();
        lane->scratch.assign(pixels * 3 + 1024, 0);
        if (!lane->encoder.Init(m_aviWidth, m_aviHeight, kQuality, kEncoderParameter)) {
            m_error = exporting::kTextCannotEncode;
            m_failedStart = true;
            m_lanes.clear();
            return 0;
        }
        m_lanes.push_back(std::move(lane));
    }
    m_lanePictures =
        std::clamp(kLaneBytes / (m_pictureBytes * m_lanes.size()), kMinLanePictures, kLanePictures);
    // Room for every picture the lanes may hold, so that the writer waiting for one lane never
    // keeps the others from their next runs.
    m_queuedTasks = kQueuedTasks + m_lanePictures * m_lanes.size();
    m_writer.SetPictureSize(static_cast<std::uint16_t>(m_aviWidth),
                            static_cast<std::uint16_t>(m_aviHeight));
    m_started = true;
    // A first frame without a picture (the first field of a pair, a picture held back for
    // reordering) opens the file with the next picture.
    bool ok = true;
    exporting::SourceFrame first = record;
    std::vector<std::uint8_t> picture = TakePictureBuffer();
    if (Prepare(first, data, length, picture)) {
        Coding coding;
        coding.place = m_nextPlace++;
        coding.picture = std::move(picture);
        EncodeOn(*m_lanes.front(), coding);
        ok = Emit(first, coding);
        picture = std::move(coding.picture);
    }
    ReturnPictureBuffer(std::move(picture));
    if (!ok) return 0;
    m_stopEncoding = false;
    if (m_lanes.size() > 1) {
        for (auto& lane : m_lanes) {
            Lane* l = lane.get();
            l->thread = std::thread([this, l] { LaneLoop(*l); });
        }
    }
    m_writing = std::thread([this] { WritingLoop(); });
    return 1;
}

void AviFramePipeline::EncodeOn(Lane& lane, Coding& coding) {
    coding.coded_ok = false;
    if (m_writeFailed.load()) return;
    int key = 0;
    int coded = static_cast<int>(lane.scratch.size());
    if (!lane.encoder.SetNextPicture(coding.place) ||
        !lane.encoder.Encode(coding.picture.data(), lane.scratch.data(), &coded, 0, &key) ||
        coded <= 0) {
        return;
    }
    if (m_lanes.size() == 1) {
        // Written from the encoder's output before the lane codes again.
        coding.data = lane.scratch.data();
    } else {
        coding.coded.assign(lane.scratch.begin(), lane.scratch.begin() + coded);
        coding.data = coding.coded.data();
    }
    coding.size = static_cast<std::size_t>(coded);
    coding.key = key != 0;
    coding.coded_ok = true;
}

bool AviFramePipeline::Emit(const exporting::SourceFrame& record, const Coding& coding) {
    if (m_writeFailed.load()) return false;  // the reason stays as the writer gave it
    if (!coding.coded_ok) return true;       // nothing coded: the frame is dropped
    if (!m_writer.Started()) {
        // Also on the writing thread, when the first frame gave no picture: a file that cannot
        // be created ends the export, it is not tried again with every frame.
        if (m_writer.Start(m_target, coding.data, coding.size, coding.key)) {
            return true;
        }
        m_writeFailed.store(true);
        return false;
    }
    m_writer.WriteVideo(coding.data, coding.size, coding.key, record.time_ms, record.realTime != 0);
    if (m_writer.Failed()) m_writeFailed.store(true);
    return !m_writer.Failed();
}

bool AviFramePipeline::Prepare(exporting::SourceFrame& record, const std::uint8_t* data, int length,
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

bool AviFramePipeline::Compose(exporting::SourceFrame& record, const media::ExportPicture& picture,
                               std::vector<std::uint8_t>& i420) {
    // The picture may come from an earlier frame (B-frames): it is drawn and placed at its own
    // time.
    record.time_ms = picture.time_ms;
    if (i420.size() != m_pictureBytes) i420.resize(m_pictureBytes);
    return m_composer.Compose(picture, record, i420.data());
}

int AviFramePipeline::WriteVideo(const exporting::SourceFrame& record, const std::uint8_t* data,
                                 int length) {
    std::lock_guard guard(m_lock);
    if (!m_started || !m_writing.joinable()) return 0;
    m_lastRecord = record;
    exporting::SourceFrame placed = record;
    std::vector<std::uint8_t> picture = TakePictureBuffer();
    if (!Prepare(placed, data, length, picture)) {
        ReturnPictureBuffer(std::move(picture));
        return 1;  // none yet, or dropped
    }
    EnqueuePicture(placed, std::move(picture));
    return m_writeFailed.load() ? 0 : 1;
}

int AviFramePipeline::WriteAudio(const exporting::SourceFrame& record, const std::uint8_t* pcm,
                                 int length, std::uint16_t sampleRate) {
    std::lock_guard guard(m_lock);
    if (!m_writing.joinable() || length < 0) return 0;
    Task task;
    task.video = false;
    task.record = record;
    task.pcm.assign(pcm, pcm + length);
    task.sampleRate = sampleRate;
    Enqueue(std::move(task));
    return m_writeFailed.load() ? 0 : 1;
}

void AviFramePipeline::DrainDecoder() {
    if (!m_started || !m_writing.joinable()) return;
    media::ExportPicture picture;
    while (m_decoder.DrainPicture(picture) == 1) {
        if (picture.time_ms > m_lastPicture_ms) continue;
        exporting::SourceFrame placed = m_lastRecord;
        std::vector<std::uint8_t> buffer = TakePictureBuffer();
        if (Compose(placed, picture, buffer)) {
            EnqueuePicture(placed, std::move(buffer));
        } else {
            ReturnPictureBuffer(std::move(buffer));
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
        m_error = exporting::kTextNoPictureExported;
    }
    m_decoder.Close();
    for (auto& lane : m_lanes) lane->encoder.Close();
    return ok;
}

}  // namespace tarnwell::avi
