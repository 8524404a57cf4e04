#pragma once
// Reads a Matroska file back through libavformat for the export tests: every track with its
// codec, picture size or rate, title, and every packet in file order with its time in
// milliseconds; and the file's tags. Links against libavformat (PkgConfig::FFMPEG).
//
// Threads: any test thread. Ownership: the result owns copies of everything it read.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarnwell::test {

struct MkvPacket {
    std::int64_t pts_ms = 0;
    std::int64_t duration_ms = 0;
    bool key = false;
    std::vector<std::uint8_t> bytes;

    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

struct MkvTrack {
    std::string type;  // "video", "audio", "subtitle"
    std::string codec;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    std::string title;
    std::vector<std::uint8_t> codecPrivate;
    std::vector<MkvPacket> packets;
};

struct MkvFile {
    bool ok = false;
    std::vector<MkvTrack> tracks;
    std::map<std::string, std::string> tags;

    // The n-th track of a type, or null.
    const MkvTrack* Track(const std::string& type, int n = 0) const {
        for (const MkvTrack& t : tracks) {
            if (t.type == type && n-- == 0) return &t;
        }
        return nullptr;
    }
};

inline MkvFile ReadMkv(const std::filesystem::path& path) {
    MkvFile file;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return file;
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return file;
    }
    const AVDictionaryEntry* tag = nullptr;
    while ((tag = av_dict_get(context->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        file.tags[tag->key] = tag->value;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        MkvTrack t;
        const char* type = av_get_media_type_string(s->codecpar->codec_type);
        t.type = type != nullptr ? type : "";
        t.codec = avcodec_get_name(s->codecpar->codec_id);
        t.width = s->codecpar->width;
        t.height = s->codecpar->height;
        t.sampleRate = s->codecpar->sample_rate;
        if (const AVDictionaryEntry* title = av_dict_get(s->metadata, "title", nullptr, 0))
            t.title = title->value;
        t.codecPrivate.assign(s->codecpar->extradata,
                              s->codecpar->extradata + s->codecpar->extradata_size);
        file.tracks.push_back(std::move(t));
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        const AVRational base = context->streams[packet->stream_index]->time_base;
        MkvPacket p;
        p.pts_ms = av_rescale_q(packet->pts, base, AVRational{1, 1000});
        p.duration_ms = av_rescale_q(packet->duration, base, AVRational{1, 1000});
        p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        p.bytes.assign(packet->data, packet->data + packet->size);
        file.tracks[static_cast<std::size_t>(packet->stream_index)].packets.push_back(std::move(p));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    file.ok = true;
    return file;
}

}  // namespace tarnwell::test
