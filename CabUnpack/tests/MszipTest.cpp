// The program's own MSZIP decoder: what it decodes and where it stops, and that extraction gives
// the same files and messages as with the library's decoder alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

#include "CabinetWriter.h"
#include "Extractor.h"
#include "MszipDecoder.h"
#include "TestSupport.h"

using namespace cabtest;
using cabunpack::Extractor;

namespace {

const fs::path kCorpus = CABUNPACK_CORPUS;

const std::string& sampleData() {
    static const std::string data = text(100000, 1) + randomBytes(50000, 2) + text(30000, 3);
    return data;
}

// Where the sample's six files start and end: an empty one, one spanning several frames.
constexpr std::uint32_t kCuts[] = {0, 1000, 1000, 40000, 100000, 150000, 180000};

// A cabinet of one MSZIP folder holding the sample in six files; `change` may alter the folder's
// blocks before the checksums are made.
std::string mszipCabinet(bool sums, const std::function<void(RawFolder&)>& change = {}) {
    const std::string& data = sampleData();
    RawCabinet cab;
    RawFolder folder;
    folder.compression = 1;
    folder.blocks = mszipBlocks(data, folder.uncompressed);
    if (change) change(folder);
    cab.folders.push_back(folder);
    for (int i = 0; i < 6; ++i) cab.files.push_back({"f" + std::to_string(i), kCuts[i + 1] - kCuts[i], kCuts[i], 0});
    cab.sumBlocks = sums;
    return serialize(cab);
}

// Decodes the cabinet's first folder: the frames joined, and the number of blocks decoded.
std::string decodeFirstFolder(const fs::path& cabinet, unsigned& blocksDecoded, unsigned& blocks) {
    blocksDecoded = blocks = 0;
    const int fd = ::open(cabinet.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::string out;
    const auto layouts = cabunpack::readFolderLayouts(fd);
    EXPECT_TRUE(layouts && !layouts->empty());
    if (layouts && !layouts->empty()) {
        blocks = layouts->front().blocks;
        cabunpack::MszipDecoder decoder(fd);
        decoder.start(layouts->front());
        while (decoder.next()) {
            EXPECT_EQ(decoder.frameStart(), out.size());
            out.append(reinterpret_cast<const char*>(decoder.frame()), decoder.frameSize());
            ++blocksDecoded;
        }
    }
    ::close(fd);
    return out;
}

TEST(MszipDecoder, DecodesPlainFoldersWithOrWithoutChecksums) {
    TempDir tmp;
    for (bool sums : {true, false}) {
        writeFile(tmp / "plain.cab", mszipCabinet(sums));
        unsigned decoded = 0, blocks = 0;
        EXPECT_EQ(decodeFirstFolder(tmp / "plain.cab", decoded, blocks), sampleData());
        EXPECT_EQ(decoded, 6u);
        EXPECT_EQ(blocks, 6u);
    }
    // Checksummed folders of other makers: a public sample and gcab.
    unsigned decoded = 0, blocks = 0;
    decodeFirstFolder(kCorpus / "samples/mixed.cab", decoded, blocks);
    EXPECT_EQ(decoded, blocks);
    if (haveProgram("gcab")) {
        writeFile(tmp / "src/a.txt", sampleData());
        const auto r = runProgram("/usr/bin/gcab", {"-c", "-z", (tmp / "gcab.cab").string(), "a.txt"}, tmp / "src");
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(decodeFirstFolder(tmp / "gcab.cab", decoded, blocks), sampleData());
        EXPECT_EQ(decoded, blocks);
    }
}

// Forms the decoder leaves to the library: the block where it stops.
struct Stop {
    const char* what;
    unsigned block;
    std::function<void(RawFolder&)> change;
};

std::vector<Stop> stops() {
    return {
        {"no CK", 1, [](RawFolder& f) { f.blocks[1][1] = 'X'; }},
        {"short frame before the last", 1, [](RawFolder& f) { f.uncompressed[1] = 30000; }},
        {"bytes after the deflate stream", 2, [](RawFolder& f) { f.blocks[2] += '\0'; }},
        {"deflate stream cut", 1, [](RawFolder& f) { f.blocks[1].resize(f.blocks[1].size() - 5); }},
        {"last frame larger than stated", 5, [](RawFolder& f) { f.uncompressed[5] -= 1; }},
        {"last frame smaller than stated", 5, [](RawFolder& f) { f.uncompressed[5] += 1; }},
        {"stated frame beyond 32 KB", 5, [](RawFolder& f) { f.uncompressed[5] = 40000; }},
        {"reserved deflate block type", 3, [](RawFolder& f) { f.blocks[3][2] |= 0x06; }},
        {"data block beyond the input limit", 4, [](RawFolder& f) { f.blocks[4] += std::string(40000, 'x'); }},
    };
}

TEST(MszipDecoder, StopsAtBlocksItDoesNotDecode) {
    TempDir tmp;
    for (const Stop& stop : stops()) {
        writeFile(tmp / "odd.cab", mszipCabinet(true, stop.change));
        unsigned decoded = 0, blocks = 0;
        const std::string out = decodeFirstFolder(tmp / "odd.cab", decoded, blocks);
        EXPECT_EQ(decoded, stop.block) << stop.what;
        EXPECT_EQ(out, sampleData().substr(0, out.size())) << stop.what;
    }
}

// --- the same extraction with either decoder ------------------------------------------------------

struct Outcome {
    bool ok = false;
    std::string errors;
    std::map<std::string, std::string> files;  // folders with empty contents
};

Outcome extract(const fs::path& cabinet, const fs::path& target, Extractor::Mszip mszip) {
    fs::remove_all(target);
    Outcome o;
    testing::internal::CaptureStderr();
    {
        Extractor extractor(cabinet.string(), target.string(), mszip);
        o.ok = extractor.run();
    }
    o.errors = testing::internal::GetCapturedStderr();
    for (const auto& e : listTree(target)) o.files[e] = e.back() == '/' ? "" : readFile(target / e);
    return o;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

// Every file extracted with the library's decoder comes out the same with the own one. The library
// reads a block ahead of the data it needs, so a fault in the block after a file's last one fails
// that file too: the own decoder may then extract it, complete (as `expected` tells), and reports
// only faults the library reports. Without `expected` the outcomes must be the same.
using Contents = std::map<std::string, std::string>;

void expectAgreesWithLibrary(const fs::path& cabinet, const fs::path& target, const std::string& what,
                             const Contents* expected = nullptr) {
    const Outcome own = extract(cabinet, target, Extractor::Mszip::Own);
    const Outcome library = extract(cabinet, target, Extractor::Mszip::Library);
    for (const auto& [name, data] : library.files)
        EXPECT_TRUE(own.files.count(name) && own.files.at(name) == data) << what << ": " << name;
    bool more = false;
    for (const auto& [name, data] : own.files)
        if (!library.files.count(name)) {
            more = true;
            EXPECT_TRUE(expected && expected->count(name) && expected->at(name) == data) << what << ": " << name;
        }
    if (!more) {
        EXPECT_EQ(own.ok, library.ok) << what;
        EXPECT_EQ(own.errors, library.errors) << what;
    }
    const auto reported = lines(library.errors);
    for (const auto& line : lines(own.errors))
        EXPECT_NE(std::find(reported.begin(), reported.end(), line), reported.end()) << what << ": " << line;
}

TEST(MszipExtraction, SameFilesAndMessagesAsTheLibrary) {
    TempDir tmp;
    std::vector<std::pair<std::string, std::string>> cabinets;
    cabinets.emplace_back("plain", mszipCabinet(true));
    for (const Stop& stop : stops())
        cabinets.emplace_back(stop.what, mszipCabinet(true, stop.change));
    const std::string plain = cabinets.front().second;
    cabinets.emplace_back("cut short", plain.substr(0, plain.size() - 20000));
    cabinets.emplace_back("wrong checksums", [&] {
        std::string s = plain;
        s[s.size() - 100] ^= 0x01;
        return s;
    }());

    // Two MSZIP folders and a stored one, files listed out of order, overlapping, repeated, and one
    // beyond its folder's blocks.
    RawCabinet mixed;
    const std::string a = text(70000, 4), b = randomBytes(40000, 5) + text(30000, 6), c = text(5000, 7);
    for (const std::string* data : {&a, &b}) {
        RawFolder f;
        f.compression = 1;
        f.blocks = mszipBlocks(*data, f.uncompressed);
        mixed.folders.push_back(f);
    }
    mixed.folders.push_back({{c}});
    mixed.files = {{"b/late", 30000, 40000, 1}, {"a/all", 70000, 0, 0},   {"b/early", 45000, 0, 1},
                   {"a/again", 70000, 0, 0},    {"a/tail", 100, 69900, 0}, {"c/stored", 5000, 0, 2},
                   {"b/beyond", 40000, 70000, 1}};
    mixed.sumBlocks = true;
    cabinets.emplace_back("three folders", serialize(mixed));

    Contents sample, parts;
    for (int i = 0; i < 6; ++i) sample["f" + std::to_string(i)] = sampleData().substr(kCuts[i], kCuts[i + 1] - kCuts[i]);
    for (const RawFile& f : mixed.files) {
        const std::string& data = f.folder == 0 ? a : f.folder == 1 ? b : c;
        if (f.offset + f.size <= data.size()) parts[f.name] = data.substr(f.offset, f.size);
    }
    for (const auto& [what, bytes] : cabinets) {
        writeFile(tmp / "in.cab", bytes);
        expectAgreesWithLibrary(tmp / "in.cab", tmp / "out", what, what == "three folders" ? &parts : &sample);
    }
}

TEST(MszipExtraction, SameOnEveryPublicCabinet) {
    TempDir tmp;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(kCorpus, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".cab")
            expectAgreesWithLibrary(it->path(), tmp / "out", it->path().filename().string());
}

}  // namespace
