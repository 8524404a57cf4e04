#pragma once
// AviFramePipeline: the per-frame video pipeline of the export (decode, make the encoder's picture
// with the clock drawn in, encode to MPEG-4) in front of the AVI writer.
//
// Threads: called on the export's worker thread, which decodes and composes each picture; the
// lock serialises start and the writes. After the first frame, writing runs on a thread of the
// converter's own, fed through a queue in call order, and encoding on one or more encoding lanes,
// each a thread with an encoder of its own: a run of pictures from one key frame to the next
// refers to nothing before it, so runs go to the lanes in turn and are coded side by side, and
// the writer takes the coded frames back in order. The number of lanes follows from the picture
// size alone (EncodingLanes), and an encoder codes a run the same whatever came before it on its
// lane, so the file's bytes do not depend on the machine. Picture buffers go round between the
// threads (a pool under the queue's lock), so no picture is allocated or copied on the way.
// Ownership: owns the decoding context, the encoders, the picture composer, the buffers, the
// writer and the threads (joined by Finish or destruction).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/avi/avi_writer.h"
#include "export/avi/export_encoder.h"
#include "export/avi/picture_composer.h"
#include "export/source_frame.h"
#include "media/video/export_decoder.h"

namespace tarnwell::avi {

// Pictures that hold one field of a frame: they are shown and exported at double height.
bool IsFieldSized(int width, int height);

// The encoding lanes for AVI pictures of this size.
int EncodingLanes(int width, int height);

class AviFramePipeline {
  public:
    AviFramePipeline();
    ~AviFramePipeline();

    // The size no part of the AVI file may grow past (AviWriter::SetPartLimit). Before Start.
    void SetPartLimit(std::uint64_t bytes) { m_writer.SetPartLimit(bytes); }
    // Pictures later than this are decoded but not exported: frames after a range still go to
    // the decoder when pictures of the range refer to them (B-frames). Before Start.
    void SetLastPictureTime(std::uint32_t time_ms) { m_lastPicture_ms = time_ms; }
    // A picture later than the last picture time has come out of the decoder, so every picture
    // up to it is out (pictures leave the decoder in display order). Worker thread.
    bool PastLastPicture() const { return m_pastLastPicture; }
    // Opens the contexts for the stream of `frame`, then writes it as the file's first chunk
    // into temporary files beside `target`. 1 or 0.
    int Start(const std::filesystem::path& target, const exporting::SourceFrame& record,
              const std::uint8_t* data, int length);
    int WriteVideo(const exporting::SourceFrame& record, const std::uint8_t* data, int length);
    int WriteAudio(const exporting::SourceFrame& record, const std::uint8_t* pcm, int length,
                   std::uint16_t sampleRate);
    // Completes the AVI file. False with the writer's reason, or when nothing was ever written.
    bool Finish(const std::filesystem::path& target);

    bool Started() const { return m_started; }
    // True once the export cannot go on: the contexts could not be opened, or the writer could
    // not create or write its files (ErrorText() says why). Read on the worker thread while the
    // encoding thread writes.
    bool Failed() const { return m_failedStart || m_writeFailed.load(); }
    int AviWidth() const { return m_aviWidth; }
    int AviHeight() const { return m_aviHeight; }
    const AviWriter& Writer() const { return m_writer; }
    std::string ErrorText() const;

  private:
    // One picture on its way through a lane: the picture in, the coded frame out.
    struct Coding {
        std::int64_t place = 0;  // in the stream of pictures given to the encoders
        std::vector<std::uint8_t> picture;
        std::vector<std::uint8_t> coded;     // with more than one lane
        const std::uint8_t* data = nullptr;  // the coded frame: `coded`, or the lane's output
        std::size_t size = 0;
        bool key = false;
        bool coded_ok = false;  // false: the encoder gave nothing, the frame is dropped
        bool done = false;      // under the queue's lock
    };
    struct Task {
        bool video = true;
        exporting::SourceFrame record;
        std::shared_ptr<Coding> coding;  // video
        std::vector<std::uint8_t> pcm;   // audio
        std::uint16_t sampleRate = 0;
    };
    struct Lane {
        ExportEncoder encoder;
        std::vector<std::uint8_t> scratch;  // the encoder's output, as large as a frame may be
        std::deque<std::shared_ptr<Coding>> queue;  // under the queue's lock
        std::condition_variable notEmpty;
        std::thread thread;
    };

    // Decodes one frame and prepares the picture that comes out: true with the encoder's I420
    // picture, clock drawn in, in `i420`, and `record` set to the picture's time.
    bool Prepare(exporting::SourceFrame& record, const std::uint8_t* data, int length,
                 std::vector<std::uint8_t>& i420);
    // Makes the encoder's picture of a decoded picture, drawn and placed at its own time.
    bool Compose(exporting::SourceFrame& record, const media::ExportPicture& picture,
                 std::vector<std::uint8_t>& i420);
    // Queues the pictures the decoder still holds back (the end of the export).
    void DrainDecoder();
    // Encodes a picture on `lane`'s encoder (its thread, or the caller before it runs).
    void EncodeOn(Lane& lane, Coding& coding);
    // Writes a coded frame (the writing thread, or the caller before it runs).
    bool Emit(const exporting::SourceFrame& record, const Coding& coding);
    // Hands a prepared picture to its lane and its place in the writing order to the writer.
    void EnqueuePicture(const exporting::SourceFrame& record, std::vector<std::uint8_t> picture);
    void Enqueue(Task task);
    // A picture buffer from the pool (a new one when the pool is empty), and back.
    std::vector<std::uint8_t> TakePictureBuffer();
    void ReturnPictureBuffer(std::vector<std::uint8_t> buffer);
    void GiveToLane(const std::shared_ptr<Coding>& coding);
    void WritingLoop();
    void SingleLaneLoop();
    void LaneLoop(Lane& lane);
    void StopEncoding();

    std::mutex m_lock;
    std::filesystem::path m_target;
    media::ExportDecoder m_decoder{media::ExportDecoder::kOutputRgb24};
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::int64_t m_nextPlace = 0;             // of the next picture given to the lanes
    std::size_t m_lanePictures = 1;           // that one lane's queue may hold
    std::size_t m_queuedTasks = 8;            // that the writer's queue may hold
    const Coding* m_writerWaiting = nullptr;  // under the queue's lock
    PictureComposer m_composer;
    AviWriter m_writer;
    bool m_started = false;
    bool m_failedStart = false;
    int m_aviWidth = 0;
    int m_aviHeight = 0;
    ssf::Guid m_videoGuid;
    exporting::SourceFrame m_lastRecord;  // what the pictures drained at the end are drawn with
    std::uint32_t m_lastPicture_ms = UINT32_MAX;
    bool m_pastLastPicture = false;
    std::size_t m_pictureBytes = 0;  // of the encoder's I420 picture
    std::vector<std::uint8_t> m_pending;
    int m_pendingLength = 0;
    bool m_havePending = false;
    std::string m_error;

    std::thread m_writing;
    std::mutex m_queueLock;
    // Each side is woken only when it has work again: the encoding side when the queue stops being
    // empty, the decoding side when a full queue is down to half, so that the two threads do not
    // wake each other for every picture.
    std::condition_variable m_queueNotEmpty;
    std::condition_variable m_queueHasRoom;
    std::condition_variable m_laneHasRoom;
    std::condition_variable m_codingDone;
    std::deque<Task> m_queue;
    std::vector<std::vector<std::uint8_t>> m_spare;  // picture buffers not in use
    bool m_stopEncoding = false;
    std::atomic<bool> m_writeFailed{false};  // set by the writing thread
};

}  // namespace tarnwell::avi
