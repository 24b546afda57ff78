#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace cabunpack {

// A folder as the cabinet stores it: where its data blocks start and how many there are.
struct FolderLayout {
    std::uint32_t dataOffset = 0;
    std::uint16_t blocks = 0;
    std::uint16_t compression = 0;
};

// The folders of a single cabinet (not part of a set) without per-block reserved bytes, read from
// its header; nothing when the cabinet is of another kind or its header cannot be read.
std::optional<std::vector<FolderLayout>> readFolderLayouts(int fd);

// Decodes the MSZIP folders of a cabinet front to back, one 32 KB frame per data block, with zlib.
// Only the plain form is decoded: every block checksummed when it carries a sum, starting with "CK",
// holding one whole deflate stream that fills the block's stated size, every block but the last
// exactly 32 KB. Anything else stops the decoder (next() answers false), so that the caller can
// leave the folder to a decoder that handles every form and reports its faults.
class MszipDecoder {
public:
    explicit MszipDecoder(int fd);
    ~MszipDecoder();
    MszipDecoder(const MszipDecoder&) = delete;
    MszipDecoder& operator=(const MszipDecoder&) = delete;

    // Starts the folder from its first block.
    void start(const FolderLayout& folder);
    // Decodes the next block: false at the end of the folder or at a block it does not decode.
    bool next();

    // The last decoded frame and its offset in the folder's uncompressed data.
    const unsigned char* frame() const { return frames_[current_].get(); }
    std::size_t frameSize() const { return frameSize_; }
    std::uint64_t frameStart() const { return frameStart_; }

private:
    bool read(off_t offset, std::size_t size, const unsigned char*& data);

    struct Stream;
    int fd_;
    std::unique_ptr<Stream> stream_;
    FolderLayout folder_;
    unsigned block_ = 0;
    off_t position_ = 0;  // of the next block header
    std::unique_ptr<unsigned char[]> input_;
    off_t inputStart_ = 0;
    std::size_t inputSize_ = 0;
    std::unique_ptr<unsigned char[]> frames_[2];  // the last frame and the one before, its history
    int current_ = 0;
    std::size_t frameSize_ = 0;
    std::uint64_t frameStart_ = 0;
};

}  // namespace cabunpack
