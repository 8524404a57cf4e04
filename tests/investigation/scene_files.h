#pragma once
// Scripted scene recordings for the investigation tests, written with the generator library.

#include <cstdint>
#include <filesystem>
#include <string>

#include "ssfgen/content.h"

namespace tarnwell::test {

// `seconds` of the scripted scene (ssfgen/scene.h) at 15 pictures a second, a key frame every
// second, POS lines every 3 seconds, in `codec`.
inline ssfgen::GeneratedFile WriteScene(const std::filesystem::path& path, std::uint32_t seconds,
                                        ssfgen::VideoCodec codec = ssfgen::VideoCodec::kH264,
                                        std::uint8_t channel = 0) {
    ssfgen::FileHeaderSpec header;
    header.start = {2026, 12, 16, 10, 0, 0};
    header.channel = channel;
    ssfgen::ContentSpec content;
    ssfgen::VideoEncoderSpec v;
    v.codec = codec;
    v.fps = 15;
    v.gop = 15;
    v.content = ssfgen::PictureContent::kScene;
    content.video = v;
    content.duration_ms = seconds * 1000;
    content.posEvery_ms = 3000;
    content.index = ssfgen::IndexForm::kEmbedded;
    return ssfgen::GenerateFile(path, header, content);
}

}  // namespace tarnwell::test
