/*
 * Reads a cabinet's folder table and inflates its MSZIP blocks one frame at a time.
 * readFolderLayouts() supplies the offset and block count that start() takes; each next() then
 * fetches a block through a shared input window, checks it, and inflates it into the frame buffer
 * that is not on show. Position, block number and current frame move on only after every check has
 * passed, so a refused block leaves the last good frame readable.
 */
#include "MszipDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <zlib.h>

namespace cabunpack {
namespace {

constexpr std::size_t kFrameSize = 32768;
constexpr std::size_t kMaxBlockData = 32768 + 6144;  // what the library's decoder accepts
// Has to stay larger than kMaxBlockData: read() serves a block from one filling of this buffer.
constexpr std::size_t kInputSize = 256 * 1024;
constexpr std::size_t kBlockHeader = 8;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Loops because pread may return less than asked. End of file is still a success, with the shorter
// count in `got`; only readExactly() turns a short count into a failure.
bool readAt(int fd, void* buffer, std::size_t size, off_t offset, std::size_t& got) {
    got = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (got < size) {
        const ssize_t n = ::pread(fd, p + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool readExactly(int fd, void* buffer, std::size_t size, off_t offset) {
    std::size_t got = 0;
    return readAt(fd, buffer, size, offset, got) && got == size;
}

// Checksum of a data block: its bytes as little-endian 32-bit words exclusive-ored, the last one to
// three bytes taken most significant first.
std::uint32_t blockChecksum(const unsigned char* data, std::size_t size, std::uint32_t sum) {
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) sum ^= le32(data + i);
    std::uint32_t tail = 0;
    // Trailing bytes 01 02 03 give 0x010203 here, where le32 order would have given 0x030201.
    for (; i < size; ++i) tail = tail << 8 | data[i];
    return sum ^ tail;
}

}  // namespace

std::optional<std::vector<FolderLayout>> readFolderLayouts(int fd) {
    constexpr unsigned kPrevious = 0x0001, kNext = 0x0002, kReserve = 0x0004;
    unsigned char header[36];
    if (!readExactly(fd, header, sizeof header, 0) || std::memcmp(header, "MSCF", 4) != 0)
        return std::nullopt;
    const unsigned flags = le16(header + 30);
    // A cabinet that belongs to a set has further strings between header and folder table; they
    // are not skipped here, so the table would be read from the wrong place.
    if ((flags & (kPrevious | kNext)) != 0) return std::nullopt;
    off_t at = sizeof header;
    std::size_t folderReserve = 0;
    if ((flags & kReserve) != 0) {
        unsigned char sizes[4];
        // The reserve sizes are two bytes for the header, one per folder and one per data block.
        // The last must be zero because next() expects a block's data right behind its 8-byte
        // header.
        if (!readExactly(fd, sizes, sizeof sizes, at) || sizes[3] != 0) return std::nullopt;
        folderReserve = sizes[2];
        // With a 20-byte header reserve the folder table starts at 36 + 4 + 20 = 60.
        at += static_cast<off_t>(sizeof sizes) + le16(sizes);
    }
    std::vector<FolderLayout> folders(le16(header + 26));
    for (FolderLayout& folder : folders) {
        unsigned char entry[8];
        if (!readExactly(fd, entry, sizeof entry, at)) return std::nullopt;
        folder.dataOffset = le32(entry);
        folder.blocks = le16(entry + 4);
        folder.compression = le16(entry + 6);
        at += static_cast<off_t>(sizeof entry + folderReserve);
    }
    return folders;
}

struct MszipDecoder::Stream {
    z_stream z{};
    bool ready = false;
    // Negative window bits select raw deflate, since the blocks carry no zlib header or trailer. A
    // failed initialisation is remembered in `ready` and makes every next() return false.
    Stream() { ready = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Stream() {
        if (ready) inflateEnd(&z);
    }
};

MszipDecoder::MszipDecoder(int fd)
    : fd_(fd), stream_(std::make_unique<Stream>()), input_(new unsigned char[kInputSize]) {
    for (auto& f : frames_) f.reset(new unsigned char[kFrameSize]);
}

MszipDecoder::~MszipDecoder() = default;

// The input window is kept because it is addressed by cabinet offset, not by folder. The old frame
// may stay in its buffer too: with block_ at 0, next() does not use it as history.
void MszipDecoder::start(const FolderLayout& folder) {
    folder_ = folder;
    block_ = 0;
    position_ = folder.dataOffset;
    frameStart_ = 0;
    frameSize_ = 0;
}

// The bytes at [offset, offset + size) of the cabinet, through the input buffer.
bool MszipDecoder::read(off_t offset, std::size_t size, const unsigned char*& data) {
    // A request not wholly inside the window refills it starting at `offset`: with bytes 0 to
    // 262143 loaded, 8 bytes at 262140 would end at 262148 and cause a refill. The returned
    // pointer is valid only until the next refill.
    if (offset < inputStart_ || offset + static_cast<off_t>(size) > inputStart_ + static_cast<off_t>(inputSize_)) {
        inputStart_ = offset;
        if (!readAt(fd_, input_.get(), kInputSize, offset, inputSize_)) {
            inputSize_ = 0;
            return false;
        }
        if (inputSize_ < size) return false;
    }
    data = input_.get() + (offset - inputStart_);
    return true;
}

bool MszipDecoder::next() {
    if (!stream_->ready || block_ >= folder_.blocks) return false;
    const unsigned char* header = nullptr;
    if (!read(position_, kBlockHeader, header)) return false;
    // The header fields are copied out now because reading the block's data may refill the buffer
    // `header` points into.
    const std::uint32_t sum = le32(header);
    const std::size_t dataSize = le16(header + 4);
    const std::size_t frameSize = le16(header + 6);
    const std::uint32_t sizesSum = blockChecksum(header + 4, 4, 0);
    const bool last = block_ + 1u == folder_.blocks;
    // Two bytes is the least that can hold the "CK" mark, and keeps `dataSize - 2` below from
    // wrapping around.
    if (dataSize < 2 || dataSize > kMaxBlockData || frameSize == 0 || frameSize > kFrameSize ||
        (!last && frameSize != kFrameSize))
        return false;
    const unsigned char* data = nullptr;
    if (!read(position_ + static_cast<off_t>(kBlockHeader), dataSize, data)) return false;
    // The stored sum also covers the four bytes holding the two sizes; a stored zero means that
    // the block has no checksum.
    if (sum != 0 && (blockChecksum(data, dataSize, 0) ^ sizesSum) != sum) return false;
    if (data[0] != 'C' || data[1] != 'K') return false;

    // Each block is a deflate stream of its own whose history is the frame before.
    z_stream& z = stream_->z;
    if (inflateReset(&z) != Z_OK) return false;
    // Only the last block may be short, so the history set here is a full 32 KB frame.
    if (block_ > 0 && inflateSetDictionary(&z, frame(), static_cast<uInt>(frameSize_)) != Z_OK) return false;
    const int next = 1 - current_;
    z.next_in = const_cast<unsigned char*>(data + 2);
    z.avail_in = static_cast<uInt>(dataSize - 2);
    z.next_out = frames_[next].get();
    // The whole buffer is offered, not just the stated size, so that a stream that is too long
    // shows up: 120 bytes for a stated 100 leave 32648 free, and 120 differs from 100.
    z.avail_out = static_cast<uInt>(kFrameSize);
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0 || kFrameSize - z.avail_out != frameSize)
        return false;
    // Adds the size of the previous frame, so it must come before frameSize_ is replaced: the
    // first frame starts at 0 + 0, the second at 0 + 32768.
    frameStart_ += frameSize_;
    frameSize_ = frameSize;
    current_ = next;
    ++block_;
    position_ += static_cast<off_t>(kBlockHeader + dataSize);
    return true;
}

}  // namespace cabunpack
