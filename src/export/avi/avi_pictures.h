#pragma once
// Where an exported AVI file keeps its pictures: the video chunks its index lists, in file
// order, each with its place on the file's grid of 30 frames a second (empty chunks fill the
// time between pictures). The export's manifest and subtitles, and the manifest check, read
// them back from the finished file.
//
// Plain functions; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::avi {

struct AviPicture {
    std::uint32_t slot = 0;        // the video chunk's number in the file, empty ones counted
    std::uint64_t dataOffset = 0;  // file offset of the chunk's bytes
    std::uint32_t length = 0;      // as the chunk's head states it
    bool keyFrame = false;
};

struct AviVideoIndex {
    std::vector<AviPicture> pictures;  // the non-empty video chunks, in file order
    std::uint32_t slots = 0;           // every video chunk
};

// The time of a grid slot: slot / 30 s, in whole milliseconds.
std::int64_t AviSlotTime_ms(std::uint32_t slot);

// Reads the index of an AVI file. False with the reason when it has no readable index.
bool ReadAviVideoIndex(const std::filesystem::path& path, AviVideoIndex& index, std::string& error);

// The SHA-256 of every picture's bytes, in index order. False with the reason.
bool HashAviPictures(const std::filesystem::path& path, const AviVideoIndex& index,
                     std::vector<std::string>& hashes, std::string& error);

}  // namespace tarnwell::avi
