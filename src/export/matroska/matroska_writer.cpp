/*
 * Muxes copied video, PCM sound and text cues into one Matroska file through libavformat. Open
 * lays out the tracks, puts a queued output under the muxer and writes the header; video then
 * waits in m_held until its decoding time is known, while sound and cues go straight to Send. Send
 * is where packets of every track meet: it moves the frontier and converts the times. The first
 * failure is latched in m_failed, after which writes return false and Finish removes the file.
 * Nothing resets that state, so one writer serves one file.
 */
#include "export/matroska/matroska_writer.h"

#include <algorithm>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace tarnwell::matroska {
namespace {

// H.264 reorders at most 16 frames: a frame's decoding time is the earliest presentation time
// among it and the frames stored after it within this window.
constexpr std::size_t kReorderWindow = 16;
constexpr AVRational kMilliseconds = {1, 1000};

AVCodecID CodecIdOf(CopiedVideoCodec codec) {
    switch (codec) {
        case CopiedVideoCodec::kH264:
            return AV_CODEC_ID_H264;
        case CopiedVideoCodec::kMpeg4:
            return AV_CODEC_ID_MPEG4;
        case CopiedVideoCodec::kMjpeg:
            // Motion JPEG leaves the switch for the return below, which also gives the function a
            // result for a value outside the enumeration.
            break;
    }
    return AV_CODEC_ID_MJPEG;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Runs when libavformat drops its last reference to the packet's buffer. It deletes only the
// heap-held handle; the bytes themselves live on while the caller still shares them.
void ReleaseShared(void* opaque, std::uint8_t*) {
    delete static_cast<exporting::SharedBytes*>(opaque);
}

}  // namespace

MatroskaWriter::~MatroskaWriter() {
    Abort();
}

// Keeps the first failure only, since later ones tend to follow from it. It returns false so that
// callers can return its result directly; a code of 0 means there is no libav text to add.
bool MatroskaWriter::Fail(const std::string& what, int code) {
    if (!m_failed) {
        m_failed = true;
        m_error = what;
        if (code < 0) m_error.append(": ").append(AvError(code));
    }
    return false;
}

bool MatroskaWriter::Open(const std::filesystem::path& path, const MatroskaLayout& layout,
                          std::string& error) {
    m_path = path;
    // Abort frees whatever had been set up by then, so each failing step in Open can leave through
    // here without cleaning up itself.
    auto failOpen = [&](const std::string& what, int code) {
        Fail(what, code);
        error = m_error;
        Abort();
        return false;
    };
    int r = avformat_alloc_output_context2(&m_context, nullptr, "matroska", path.c_str());
    if (r < 0 || m_context == nullptr) return failOpen("cannot set up a Matroska file", r);
    // The same frames give the same bytes: no random identifiers, no library version.
    m_context->flags |= AVFMT_FLAG_BITEXACT;
    // In microseconds: 2 * 5000 * 1000 is ten seconds. The muxer normally waits for a packet on
    // every track before it writes; the limit keeps a sparse subtitle track from holding back the
    // rest without end, yet leaves twice the late-cue window for cues to be sorted in.
    m_context->max_interleave_delta = 2 * kLateCueWindow_ms * 1000;

    AVStream* video = avformat_new_stream(m_context, nullptr);
    if (video == nullptr) return failOpen("cannot add the video track", 0);
    video->time_base = kMilliseconds;
    AVCodecParameters* v = video->codecpar;
    v->codec_type = AVMEDIA_TYPE_VIDEO;
    v->codec_id = CodecIdOf(layout.codec);
    v->width = layout.width;
    v->height = layout.height;
    if (!layout.codecPrivate.empty()) {
        // The zeroed padding after the data is required by libavcodec, whose readers may run past
        // the end. The format context owns this memory and frees it.
        v->extradata = static_cast<std::uint8_t*>(
            av_mallocz(layout.codecPrivate.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (v->extradata == nullptr) return failOpen("out of memory", 0);
        std::memcpy(v->extradata, layout.codecPrivate.data(), layout.codecPrivate.size());
        v->extradata_size = static_cast<int>(layout.codecPrivate.size());
    }

    if (layout.audioRate_hz > 0) {
        AVStream* audio = avformat_new_stream(m_context, nullptr);
        if (audio == nullptr) return failOpen("cannot add the audio track", 0);
        audio->time_base = kMilliseconds;
        AVCodecParameters* a = audio->codecpar;
        a->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codec_id = AV_CODEC_ID_PCM_S16LE;
        a->sample_rate = layout.audioRate_hz;
        av_channel_layout_default(&a->ch_layout, 1);
        a->bits_per_coded_sample = 16;
        // One mono 16-bit sample is two bytes; WriteAudio counts samples by the same figure.
        a->block_align = 2;
        m_audioStream = audio->index;
        m_audioRate_hz = layout.audioRate_hz;
    }
    for (const std::string& title : layout.subtitleTitles) {
        AVStream* s = avformat_new_stream(m_context, nullptr);
        if (s == nullptr) return failOpen("cannot add a subtitle track", 0);
        s->time_base = kMilliseconds;
        s->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        s->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
        av_dict_set(&s->metadata, "title", title.c_str(), 0);
        // Subtitle streams are added one after another, so track n of the layout is stream
        // m_firstSubtitleStream + n.
        if (m_firstSubtitleStream < 0) m_firstSubtitleStream = s->index;
        ++m_subtitleStreams;
    }
    for (const auto& [key, value] : layout.tags)
        av_dict_set(&m_context->metadata, key.c_str(), value.c_str(), 0);

    // The writes go to a thread of their own: this thread goes on muxing meanwhile.
    m_output = std::make_unique<QueuedOutput>();
    std::string why;
    if (!m_output->Open(path, why))
        return failOpen("cannot create " + path.string() + ": " + why, 0);
    // From here on Abort removes the file; after an earlier failure it leaves the path alone.
    m_created = true;
    m_context->pb = m_output->Context();
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The manifest hashes every frame and the whole file: the muxer's CRC-32 elements would add
    // nothing to that but time.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "write_crc32", "0", 0);
    // The muxer may replace the streams' time bases here, which is why Send converts each packet
    // instead of relying on milliseconds.
    r = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (r < 0) return failOpen("cannot write the Matroska header", r);
    return true;
}

bool MatroskaWriter::Send(int stream, AVPacket* packet) {
    packet->stream_index = stream;
    // Must come before the rescaling, while dts is still in milliseconds. Video counts by its
    // decoding time and only once it leaves m_held.
    m_frontier_ms = std::max(m_frontier_ms, packet->dts);
    av_packet_rescale_ts(packet, kMilliseconds, m_context->streams[stream]->time_base);
    // Takes over the packet's reference and leaves the packet blank. It fails when a track's
    // decoding times go backwards.
    const int r = av_interleaved_write_frame(m_context, packet);
    if (r < 0) return Fail("cannot write " + m_path.string(), r);
    return true;
}

bool MatroskaWriter::WriteVideo(exporting::SharedBytes frame, std::int64_t pts_ms, bool keyFrame) {
    if (m_context == nullptr || m_failed) return false;
    m_held.push_back({std::move(frame), pts_ms, keyFrame});
    // Emits at the 17th held frame, so the oldest is judged against the 16 stored after it. True
    // may therefore mean only that the frame was queued; a write error can show up on a later call
    // or in Finish.
    if (m_held.size() > kReorderWindow) return EmitOldestVideo();
    return true;
}

bool MatroskaWriter::EmitOldestVideo() {
    HeldFrame f = std::move(m_held.front());
    m_held.pop_front();
    std::int64_t dts = f.pts_ms;
    // Stored times 0, 120, 40, 80 give decoding times 0, 40, 40, 80: the frame at 120 takes 40
    // from the frame behind it, so no frame is decoded after it is due.
    for (const HeldFrame& h : m_held) dts = std::min(dts, h.pts_ms);
    // The floor keeps decoding times from falling. If the last was 500 and this frame is due at
    // 460, it would get 500, later than its own presentation, so it is counted and dropped without
    // failing the export.
    dts = std::max(dts, m_lastVideoDts_ms);
    if (dts > f.pts_ms) {
        // Stored further out of order than any decoder would reorder.
        ++m_leftOut;
        return true;
    }
    m_lastVideoDts_ms = dts;
    return SendShared(0, std::move(f.bytes), f.pts_ms, dts, 0, f.keyFrame);
}

bool MatroskaWriter::SendShared(int stream, exporting::SharedBytes bytes, std::int64_t pts_ms,
                                std::int64_t dts_ms, std::int64_t duration_ms, bool keyFrame) {
    // One packet serves every write: the muxer takes its reference and leaves it blank.
    if (m_packet == nullptr) m_packet = av_packet_alloc();
    if (m_packet == nullptr) return Fail("out of memory", 0);
    const std::vector<std::uint8_t>& data = *bytes;
    // The handle moves to the heap, but the vector it points to stays where it is, so `data`
    // remains valid. The read-only flag below makes the cast from const acceptable: libavformat
    // must copy before changing anything.
    auto* keep = new exporting::SharedBytes(std::move(bytes));
    // The packet refers to the caller's bytes; the last reference releases them.
    m_packet->buf =
        av_buffer_create(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                         ReleaseShared, keep, AV_BUFFER_FLAG_READONLY);
    // On failure the release callback is not run, so the handle has to be deleted here.
    if (m_packet->buf == nullptr) {
        delete keep;
        return Fail("out of memory", 0);
    }
    m_packet->data = m_packet->buf->data;
    m_packet->size = static_cast<int>(data.size());
    m_packet->pts = pts_ms;
    m_packet->dts = dts_ms;
    m_packet->duration = duration_ms;
    if (keyFrame) m_packet->flags |= AV_PKT_FLAG_KEY;
    const bool ok = Send(stream, m_packet);
    av_packet_unref(m_packet);
    return ok;
}

bool MatroskaWriter::WriteAudio(exporting::SharedBytes pcm, std::int64_t pts_ms) {
    if (m_context == nullptr || m_failed) return false;
    if (m_audioStream < 0 || !pcm || pcm->empty()) return true;
    // Two bytes a sample: 1600 bytes at 8000 Hz are 800 samples, or 100 ms. Fractions of a
    // millisecond are cut off.
    const std::int64_t duration =
        static_cast<std::int64_t>(pcm->size() / 2) * 1000 / std::max(m_audioRate_hz, 1);
    return SendShared(m_audioStream, std::move(pcm), pts_ms, pts_ms, duration, true);
}

bool MatroskaWriter::WriteSubtitle(int track, const std::string& text, std::int64_t start_ms,
                                   std::int64_t duration_ms) {
    if (m_context == nullptr || m_failed) return false;
    // A cue that cannot be shown is skipped and counts as success, so it does not end the export.
    if (track < 0 || track >= m_subtitleStreams || text.empty() || duration_ms <= 0) return true;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(text.size())) < 0) {
        av_packet_free(&packet);
        return Fail("out of memory", 0);
    }
    std::memcpy(packet->data, text.data(), text.size());
    // Cues of one track must arrive in order of their start, because the start is also the
    // decoding time; being late is allowed only against the other tracks.
    packet->pts = packet->dts = start_ms;
    packet->duration = duration_ms;
    packet->flags |= AV_PKT_FLAG_KEY;
    const bool ok = Send(m_firstSubtitleStream + track, packet);
    av_packet_free(&packet);
    return ok;
}

bool MatroskaWriter::Finish(std::string& error) {
    if (m_context == nullptr) {
        error = m_failed ? m_error : "the Matroska file was not opened";
        return false;
    }
    while (!m_held.empty() && !m_failed) EmitOldestVideo();
    // The trailer needs the held frames to be muxed first, and the output can be finished only
    // after the trailer has been handed to it.
    if (!m_failed) {
        const int r = av_write_trailer(m_context);
        if (r < 0) Fail("cannot finish " + m_path.string(), r);
    }
    if (!m_failed) {
        std::string why;
        if (!m_output->Finish(why)) Fail("cannot write " + m_path.string() + ": " + why, 0);
    }
    if (m_failed) {
        error = m_error;
        Abort();
        return false;
    }
    Close();
    m_created = false;
    return true;
}

void MatroskaWriter::Close() {
    av_packet_free(&m_packet);
    if (m_context != nullptr) {
        // The I/O context belongs to m_output, so it is detached before the format context is
        // freed.
        m_context->pb = nullptr;  // the output's own
        avformat_free_context(m_context);
        m_context = nullptr;
    }
    m_output.reset();
    m_held.clear();
}

void MatroskaWriter::Abort() {
    // Nothing is open after Finish or an earlier Abort, so the destructor can call this at any
    // time and a finished file stays.
    if (m_context == nullptr && !m_output) return;
    Close();
    if (m_created) {
        std::error_code ec;
        // The error code overload does not throw on a failed removal, which matters because the
        // destructor comes through here.
        std::filesystem::remove(m_path, ec);
        m_created = false;
    }
}

}  // namespace tarnwell::matroska
