#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cabtest {

// Hand-made cabinets (uncompressed folders) for the cases an archiver does not produce: unsafe
// names, sets of cabinets, damaged headers.
struct RawFile {
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;                // in the uncompressed data of its folder
    std::uint16_t folder = 0;                // index, or one of the continuation markers below
    std::uint16_t date = (41 << 9) | (6 << 5) | 15;  // 2021-06-15
    std::uint16_t time = (10 << 11) | (20 << 5) | 15;  // 10:20:30
    std::uint16_t attribs = 0x20;
};

constexpr std::uint16_t kContinuedFromPrev = 0xFFFD;
constexpr std::uint16_t kContinuedToNext = 0xFFFE;

struct RawFolder {
    std::vector<std::string> blocks;  // stored data blocks, at most 32768 bytes each
    std::uint16_t compression = 0;    // none
    // Uncompressed sizes written for the blocks, where they differ from the data sizes: a block
    // split between two cabinets shows 0 in the first and the whole block's size in the second.
    std::vector<int> uncompressed = {};
};

struct RawCabinet {
    std::uint16_t setId = 0x1234;
    std::uint16_t index = 0;
    std::string prevName, prevDisk;  // set when the cabinet continues a previous one
    std::string nextName, nextDisk;  // set when the cabinet is continued in a next one
    std::vector<RawFolder> folders;
    std::vector<RawFile> files;
    std::uint32_t blockChecksum = 0;  // written into every data block; 0 means "none"
    bool sumBlocks = false;           // the right checksum in every data block instead
};

std::string serialize(const RawCabinet& cab);

// One cabinet, one uncompressed folder holding the given files in order.
struct Entry {
    std::string name;
    std::string data;
    std::uint16_t attribs = 0x20;
};
std::string makeCabinet(const std::vector<Entry>& entries);

// MSZIP data blocks of `data`: 32 KB frames, each "CK" and a deflate stream whose history is the
// frame before; the frames' sizes go to `sizes`.
std::vector<std::string> mszipBlocks(const std::string& data, std::vector<int>& sizes);

std::uint16_t dosDate(int year, int month, int day);
std::uint16_t dosTime(int hour, int minute, int second);

// Byte positions in a serialized cabinet, for damaging it.
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kFolderSize = 8;

}  // namespace cabtest
