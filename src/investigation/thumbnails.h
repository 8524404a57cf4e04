#pragma once
// The small pictures of a recording's key frames, for contact sheets: which key frames are
// taken (the first one that decodes at or after every `every_ms`, counted from the file's
// start), how each is made small, and how the index keeps them (JPEG bytes).
//
// Both the sheet drawn by decoding and the index's build take their pictures through one
// ThumbnailPicker, so a sheet whose interval is a multiple of the index's shows exactly the
// key frames the index kept: the first key frame at or after a multiple of E = m x N is also
// the first at or after a multiple of N.
//
// Threads: a picker belongs to one thread; the plain functions run on any. Ownership: the
// picker owns its decoder; pictures and bytes are plain values.

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "investigation/picture_decoder.h"
#include "ssf/format/guid.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::investigation {

// The index keeps a key frame every this many milliseconds at most, this wide: about 8 KiB each
// for 176 x 120 of a noisy camera scene, 1 MB a camera-hour, so that a day of 16 channels stays
// within the cache's default bound.
constexpr std::uint32_t kThumbnailEvery_ms = 30000;
constexpr int kThumbnailWidth = 176;
// The JPEG quality of a kept picture.
constexpr int kThumbnailQuality = 85;

// A picture made small by sampling (what a glance needs, no more), RGB888; `width` at most the
// picture's, the height as the picture's shape gives.
QImage SmallPicture(const DecodedPicture& picture, int width);

class ThumbnailPicker {
  public:
    ThumbnailPicker(const ssf::Guid& videoGuid, std::uint32_t every_ms, int width);

    bool Usable() const { return m_decoder.Usable(); }

    // For a video record in file order: the small picture of its key frame when this is the
    // one due and it decodes, none otherwise.
    std::optional<QImage> Offer(const ssf::RecordUnit& unit);

  private:
    PictureDecoder m_decoder;
    std::uint32_t m_every_ms;
    int m_width;
    std::uint32_t m_next_ms = 0;
};

// A small picture as the index keeps it, and back (RGB888). Decoding fails (none) on bytes
// that are not such a picture.
std::vector<std::uint8_t> EncodeThumbnail(const QImage& picture);
std::optional<QImage> DecodeThumbnail(const std::vector<std::uint8_t>& jpeg);

}  // namespace tarnwell::investigation
