/*
 * Builds cabinet images in memory for tests. serialize() writes a RawCabinet as header, folder
 * table, file table and data blocks, filling in offsets and sizes once they are known.
 * makeCabinet() packs entries into one folder of plain blocks and passes it to serialize(), while
 * mszipBlocks() produces compressed blocks with their uncompressed sizes in matching order.
 */
#include "CabinetWriter.h"

#include <zlib.h>

namespace cabtest {
namespace {

void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Overwrites four bytes in place, so they must already exist in `s`.
void set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Data block checksum: little-endian words exclusive-ored, a last partial word most significant
// byte first, then the word of the two sizes.
std::uint32_t blockSum(const std::string& block, std::uint32_t sizes) {
    // Starting from the sizes word gives the same result as adding it last, since the order of
    // exclusive-ors does not matter.
    std::uint32_t sum = sizes;
    std::size_t i = 0;
    for (; i + 4 <= block.size(); i += 4) sum ^= le32(block, i);
    std::uint32_t tail = 0;
    for (; i < block.size(); ++i) tail = tail << 8 | static_cast<unsigned char>(block[i]);
    return sum ^ tail;
}

}  // namespace

std::string serialize(const RawCabinet& cab) {
    std::string header;
    header += "MSCF";
    put32(header, 0);
    put32(header, 0);  // cabinet size, set below
    put32(header, 0);
    put32(header, 0);  // offset of the first file entry, set below
    put32(header, 0);
    header += '\x03';
    header += '\x01';
    put16(header, static_cast<std::uint32_t>(cab.folders.size()));
    put16(header, static_cast<std::uint32_t>(cab.files.size()));
    std::uint16_t flags = 0;
    if (!cab.prevName.empty()) flags |= 1;
    if (!cab.nextName.empty()) flags |= 2;
    put16(header, flags);
    put16(header, cab.setId);
    put16(header, cab.index);
    if (flags & 1) {
        // The terminating zero has to be appended explicitly, as std::string concatenation does
        // not write one.
        header += cab.prevName + '\0';
        header += cab.prevDisk + '\0';
    }
    if (flags & 2) {
        header += cab.nextName + '\0';
        header += cab.nextDisk + '\0';
    }
    const std::size_t foldersAt = header.size();
    // The table is laid out at full size first, so that the file table's offset is known before
    // any data offset is filled in.
    std::string folders(cab.folders.size() * kFolderSize, '\0');
    std::string files;
    for (const auto& f : cab.files) {
        put32(files, f.size);
        put32(files, f.offset);
        put16(files, f.folder);
        put16(files, f.date);
        put16(files, f.time);
        put16(files, f.attribs);
        files += f.name + '\0';
    }
    const std::size_t filesAt = foldersAt + folders.size();
    std::string data;
    // Without set names the header is 36 bytes. With one 8-byte folder entry and a file "a.txt"
    // (16 + 6 bytes), data starts at 36 + 8 + 22 = 66.
    std::size_t dataAt = filesAt + files.size();
    for (std::size_t i = 0; i < cab.folders.size(); ++i) {
        std::string entry;
        put32(entry, static_cast<std::uint32_t>(dataAt + data.size()));
        put16(entry, static_cast<std::uint32_t>(cab.folders[i].blocks.size()));
        put16(entry, cab.folders[i].compression);
        // The entry built above is 8 bytes and must match kFolderSize; otherwise the table would
        // change length and shift every offset already computed.
        folders.replace(i * kFolderSize, kFolderSize, entry);
        const auto& folder = cab.folders[i];
        for (std::size_t b = 0; b < folder.blocks.size(); ++b) {
            const auto& block = folder.blocks[b];
            // A block with no listed size, or a negative one, gets its own stored length as
            // uncompressed size, which suits uncompressed data.
            const bool sized = b < folder.uncompressed.size() && folder.uncompressed[b] >= 0;
            // The stored size goes in the low half and so is written first: a 100-byte block that
            // expands to 300 gives 0x012C0064.
            const auto sizes = static_cast<std::uint32_t>(
                (block.size() & 0xFFFF) | (sized ? folder.uncompressed[b] : block.size()) << 16);
            // With sumBlocks off, each block gets the same given checksum value, so a test can
            // choose zero or a wrong sum.
            put32(data, cab.sumBlocks ? blockSum(block, sizes) : cab.blockChecksum);
            put32(data, sizes);
            data += block;
        }
    }
    std::string out = header + folders + files + data;
    // Both fields were written as zeros above, at bytes 8 and 16 of the header; the total size is
    // known only now.
    set32(out, 8, static_cast<std::uint32_t>(out.size()));
    set32(out, 16, static_cast<std::uint32_t>(filesAt));
    return out;
}

std::string makeCabinet(const std::vector<Entry>& entries) {
    RawCabinet cab;
    std::string all;
    for (const auto& e : entries) {
        RawFile f;
        f.name = e.name;
        f.size = static_cast<std::uint32_t>(e.data.size());
        // Offsets count within the joined data: entries of 10 and 20 bytes start at 0 and 10.
        f.offset = static_cast<std::uint32_t>(all.size());
        f.attribs = e.attribs;
        cab.files.push_back(f);
        all += e.data;
    }
    RawFolder folder;
    // Blocks are cut without regard to file borders: 40000 bytes give blocks of 32768 and 7232,
    // and no data gives no blocks.
    for (std::size_t at = 0; at < all.size(); at += 32768) folder.blocks.push_back(all.substr(at, 32768));
    cab.folders.push_back(folder);
    return serialize(cab);
}

std::vector<std::string> mszipBlocks(const std::string& data, std::vector<int>& sizes) {
    std::vector<std::string> blocks;
    sizes.clear();
    for (std::size_t at = 0; at < data.size(); at += 32768) {
        const std::string frame = data.substr(at, 32768);
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // Each block is a separate raw deflate stream, but may refer back to the 32 KB of plain
        // data before it. Later blocks start at 32768 or beyond, so the pointer stays inside
        // `data`.
        if (at > 0)
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(data.data() + at - 32768), 32768);
        // deflateBound allows for the worst case, so one Z_FINISH call can complete the stream;
        // the extra two bytes hold the "CK" mark.
        std::string out(deflateBound(&z, static_cast<uLong>(frame.size())) + 2, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(frame.data()));
        z.avail_in = static_cast<uInt>(frame.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data() + 2);
        z.avail_out = static_cast<uInt>(out.size() - 2);
        deflate(&z, Z_FINISH);
        // Cuts off the unused space: a 1000-byte buffer with 900 left becomes 100 bytes, the mark
        // and 98 of deflate data.
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        out[0] = 'C';
        out[1] = 'K';
        blocks.push_back(out);
        sizes.push_back(static_cast<int>(frame.size()));
    }
    return blocks;
}

// Seven bits of years since 1980, four of month, five of day: 2024-03-15 gives 0x586F. Years
// outside 1980 to 2107 do not fit.
std::uint16_t dosDate(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are kept in steps of two, so an odd one is rounded down: 13:45:31 gives 0x6DAF, which
// reads back as 13:45:30.
std::uint16_t dosTime(int hour, int minute, int second) {
    return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace cabtest
