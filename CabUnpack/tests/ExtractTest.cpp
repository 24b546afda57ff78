// Runs the CabUnpack program on cabinets made by gcab and on hand-made ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "CabinetWriter.h"
#include "TestSupport.h"

using namespace cabtest;

namespace {

// Looks for the marker anywhere in a listed path, so a leftover in a subfolder is found too.
bool hasTempFiles(const fs::path& root) {
    for (const auto& e : listTree(root))
        if (e.find(".cabunpack-") != std::string::npos) return true;
    return false;
}

class Extract : public ::testing::Test {
protected:
    // Runs with the test's own temporary folder as working directory. A result of -1 from the
    // program arrives as exit code 255, since only the low eight bits survive.
    RunResult unpack(const fs::path& cabinet, const fs::path& target) {
        return runProgram(CABUNPACK_EXE, {cabinet.string(), target.string()}, tmp_.path());
    }
    fs::path saveCabinet(const std::string& name, const std::string& bytes) {
        writeFile(tmp_ / name, bytes);
        return tmp_ / name;
    }
    // Makes a cabinet of every file below `source` with gcab.
    fs::path gcab(const fs::path& source, const std::string& name, bool mszip) {
        // gcab runs inside the source folder, so the names it stores are relative to it, while the
        // cabinet's own path has to be given in full. Entries ending in a slash are folders and
        // are left out.
        std::vector<std::string> args{"-c"};
        if (mszip) args.push_back("-z");
        args.push_back((tmp_ / name).string());
        for (const auto& e : listTree(source))
            if (e.back() != '/') args.push_back(e);
        const auto r = runProgram("/usr/bin/gcab", args, source);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return tmp_ / name;
    }
    TempDir tmp_;
};

// The parameter is gcab's mszip switch: false stores the data, true compresses it.
class GcabRoundTrip : public Extract, public ::testing::WithParamInterface<bool> {};

TEST_P(GcabRoundTrip, ExtractsTreeByteForByteWithTimes) {
    if (!haveProgram("gcab")) GTEST_SKIP() << "gcab is not installed";
    const fs::path src = tmp_ / "src";
    // The sizes matter: a data block holds at most 32768 bytes, so the larger files span several,
    // while empty.txt and f0.cfg (0 * 97 bytes) have no data at all.
    writeFile(src / "top.txt", text(50000, 1));
    writeFile(src / "bin/random.bin", randomBytes(200000, 2));
    writeFile(src / "deep/a/b/c/d/nested.dat", text(70000, 3));
    writeFile(src / "empty.txt", "");
    writeFile(src / "with blank/\xC3\xA9t\xC3\xA9 \xC3\xBC.txt", "accents");
    for (int i = 0; i < 40; ++i)
        writeFile(src / "many" / ("f" + std::to_string(i) + ".cfg"), text(i * 97, 10 + i));
    std::time_t stamp = 1623752430;  // even seconds: the format keeps two-second steps
    for (const auto& e : listTree(src)) {
        if (e.back() == '/') continue;
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (src / e).c_str(), times, 0), 0);
        // A day and two seconds further, so that every file has a time of its own, still even, and
        // a time given to the wrong file shows.
        stamp += 86400 + 2;
    }
    const fs::path cab = gcab(src, "tree.cab", GetParam());

    // An older, longer and read-only file in the way is replaced, not overwritten in place.
    const fs::path out = tmp_ / "out";
    // Writing the new 50000 bytes over the start of this file would leave 250000 old ones behind,
    // which the tree comparison would report.
    writeFile(out / "top.txt", std::string(300000, 'Z'));
    fs::permissions(out / "top.txt", fs::perms::owner_read);

    const auto r = unpack(cab, out);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_TRUE(r.errors.empty()) << r.errors;
    EXPECT_EQ(compareTrees(src, out), std::vector<std::string>{});
    for (const auto& e : listTree(src)) {
        if (e.back() == '/') continue;
        struct stat a, b;
        ASSERT_EQ(::stat((src / e).c_str(), &a), 0);
        ASSERT_EQ(::stat((out / e).c_str(), &b), 0);
        EXPECT_EQ(a.st_mtime, b.st_mtime) << e;
    }
}

TEST_P(GcabRoundTrip, DamagedDataFailsWithoutPartialFile) {
    if (!haveProgram("gcab")) GTEST_SKIP() << "gcab is not installed";
    const fs::path src = tmp_ / "src";
    writeFile(src / "big.txt", text(300000, 7));
    std::string cab = readFile(gcab(src, "one.cab", GetParam()));
    std::vector<std::pair<std::string, std::string>> damaged;
    std::string flipped = cab;
    // XOR with a nonzero value changes the byte whatever it was. The headers of a cabinet with one
    // file are short, so the middle lies in the file's data.
    flipped[cab.size() / 2] = static_cast<char>(flipped[cab.size() / 2] ^ 0x55);
    damaged.emplace_back("flipped data byte", flipped);
    damaged.emplace_back("cut in the middle", cab.substr(0, cab.size() / 2));
    for (const auto& [what, bytes] : damaged) {
        // The two variants differ in length, which gives each its own target folder; nothing left
        // by the first can be taken for output of the second.
        const fs::path out = tmp_ / ("out-" + std::to_string(bytes.size()));
        const auto r = unpack(saveCabinet("damaged.cab", bytes), out);
        EXPECT_EQ(r.exitCode, 255) << what << ": " << r.errors;
        EXPECT_FALSE(r.errors.empty()) << what;
        EXPECT_FALSE(fs::exists(out / "big.txt")) << what;
        EXPECT_FALSE(hasTempFiles(out)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Compression, GcabRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mszip" : "Stored"; });

TEST_F(Extract, QuotedWholeCommandLineWithBlanks) {
    const fs::path cab = saveCabinet("in put.cab", makeCabinet({{"dir\\f.txt", "content"}}));
    const fs::path out = tmp_ / "target folder/with blanks";
    // The whole line is passed as one argument, so the program itself has to split it; the quotes
    // keep the blanks in both paths together.
    const auto r = runProgram(CABUNPACK_EXE,
                              {"  \"" + cab.string() + "\"   \"" + out.string() + "\"  "},
                              tmp_.path());
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(out / "dir/f.txt"), "content");
}

TEST_F(Extract, BadCommandLineFails) {
    const auto r = runProgram(CABUNPACK_EXE, {"only-one-token.cab"}, tmp_.path());
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.errors.find("missing target folder"), std::string::npos) << r.errors;
}

TEST_F(Extract, NonCabinetWritesNothing) {
    const fs::path input = saveCabinet("notes.txt", "This is not a cabinet at all.\n");
    const auto r = unpack(input, tmp_ / "out");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.errors.find("not a cabinet"), std::string::npos) << r.errors;
    // The target folder must not even be created when the input is refused.
    EXPECT_FALSE(fs::exists(tmp_ / "out"));
    EXPECT_EQ(unpack(tmp_ / "missing.cab", tmp_ / "out").exitCode, 255);
}

// Four files of ten bytes share one stored folder, each with other attribute bits: read-only
// (0x01), execute (0x40), hidden and system (0x02, 0x04), and none.
TEST_F(Extract, AppliesReadOnlyTimeAndKeepsDosAttributes) {
    RawCabinet cab;
    const std::vector<std::pair<std::string, std::uint16_t>> files = {
        {"ro.txt", 0x21}, {"exec.txt", 0x40 | 0x20}, {"hidden.txt", 0x02 | 0x04}, {"plain.txt", 0}};
    std::string data;
    for (const auto& [name, attribs] : files) {
        RawFile f;
        f.name = name;
        f.attribs = attribs;
        f.offset = static_cast<std::uint32_t>(data.size());
        f.size = 10;
        // Pads each name with dots to ten bytes: "ro.txt" gets four, "hidden.txt" none. A name
        // above ten characters would make the unsigned count wrap around, so new entries must stay
        // within that.
        data += name + std::string(10 - name.size(), '.');
        cab.files.push_back(f);
    }
    cab.files[2].date = dosDate(2024, 2, 29);
    cab.files[2].time = dosTime(23, 59, 58);
    cab.files[3].date = static_cast<std::uint16_t>(41 << 9);  // month 0: no valid time
    cab.folders.push_back({{data}});
    const fs::path out = tmp_ / "out";
    // Taken before the run, as the lower bound for the file whose stored date is invalid.
    const std::time_t before = std::time(nullptr);
    const auto r = unpack(saveCabinet("attr.cab", serialize(cab)), out);
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    struct stat st[4];
    for (int i = 0; i < 4; ++i) ASSERT_EQ(::stat((out / files[i].first).c_str(), &st[i]), 0);
    EXPECT_EQ(st[0].st_mode & 0222, 0u) << "read-only clears the write bits";
    EXPECT_NE(st[1].st_mode & 0200, 0u);
    EXPECT_EQ(st[1].st_mode & 0111, 0u) << "the run-after-extraction bit is not applied";
    // The expected numbers are the stored times read as UTC: 10:20:30 on 2021-06-15, the default
    // of RawFile, and 23:59:58 on 2024-02-29.
    EXPECT_EQ(st[0].st_mtime, 1623752430);
    EXPECT_EQ(st[2].st_mtime, 1709251198);
    EXPECT_GE(st[3].st_mtime, before) << "an invalid stored time leaves the time as it is";

    char value[32] = {};
    const ssize_t n = ::getxattr((out / "ro.txt").c_str(), "user.DOSATTRIB", value, sizeof value);
    if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) return;  // no user xattrs here
    // getxattr adds no terminating zero, so the returned length bounds the string; a failed call
    // gives an empty string and a plain mismatch.
    EXPECT_EQ(std::string(value, n > 0 ? static_cast<std::size_t>(n) : 0), "0x21");
    const ssize_t h = ::getxattr((out / "hidden.txt").c_str(), "user.DOSATTRIB", value, sizeof value);
    // The bits are combined into one hexadecimal number without padding: 0x02 | 0x04 gives "0x6".
    EXPECT_EQ(std::string(value, h > 0 ? static_cast<std::size_t>(h) : 0), "0x6");
    // With no attribute bits set, no extended attribute is written.
    EXPECT_LT(::getxattr((out / "plain.txt").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
}

TEST_F(Extract, RefusesNamesThatLeaveTheTarget) {
    const fs::path work = tmp_ / "work";
    fs::create_directories(work);
    const std::string absolute = (tmp_ / "abs-evil").string();
    // Covers steps to the parent with either separator, absolute paths (one with a leading
    // backslash), drive letters with and without a separator, and a name that ends in a separator.
    const std::vector<std::string> bad = {
        "..\\evil1", "a\\..\\..\\evil2", "../evil3", "\\" + absolute.substr(1), absolute,
        "C:\\evil4", "d:evil5", "dir\\",
    };
    std::vector<Entry> entries{{"good.txt", "good"}};
    for (const auto& name : bad) entries.push_back({name, "evil"});
    // A good file after the refused ones shows that a refusal skips that entry only and extraction
    // goes on.
    entries.push_back({"sub\\good2.txt", "good2"});
    // The target is a relative folder inside work, so a file that climbed one level out of it
    // would turn up in the listing of work.
    const auto r = runProgram(CABUNPACK_EXE,
                              {saveCabinet("evil.cab", makeCabinet(entries)).string(), "target"},
                              work);
    EXPECT_EQ(r.exitCode, 255) << r.errors;
    EXPECT_EQ(listTree(work), (std::vector<std::string>{"target/", "target/good.txt", "target/sub/",
                                                       "target/sub/good2.txt"}));
    EXPECT_FALSE(fs::exists(absolute));
    // Messages must quote each name as the cabinet stores it, backslashes included.
    for (const auto& name : bad) EXPECT_NE(r.errors.find(name), std::string::npos) << name;
}

TEST_F(Extract, DoesNotFollowSymbolicLinksOutOfTheTarget) {
    const fs::path out = tmp_ / "out";
    writeFile(tmp_ / "outside/secret.txt", "secret");
    fs::create_directories(out);
    fs::create_directory_symlink(tmp_ / "outside", out / "link");
    fs::create_symlink(tmp_ / "outside/secret.txt", out / "victim");
    // Two kinds of link are met: one as a folder on the way to the file, which makes that entry
    // fail, and one in the place of the file itself, which is replaced without touching what it
    // points to.
    const auto r = unpack(saveCabinet("links.cab", makeCabinet({{"link\\planted.txt", "planted"},
                                                                {"victim", "replaced"},
                                                                {"ok.txt", "ok"}})),
                          out);
    EXPECT_EQ(r.exitCode, 255) << r.errors;
    EXPECT_NE(r.errors.find("link\\planted.txt"), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(tmp_ / "outside/planted.txt"));
    EXPECT_EQ(readFile(tmp_ / "outside/secret.txt"), "secret");
    EXPECT_FALSE(fs::is_symlink(out / "victim")) << "the link itself is replaced by the file";
    EXPECT_EQ(readFile(out / "victim"), "replaced");
    EXPECT_EQ(readFile(out / "ok.txt"), "ok");
}

TEST_F(Extract, FileAndFolderOfOneNameFailInCabinetOrder) {
    const fs::path out = tmp_ / "out";
    // Whichever comes first keeps the name: the file "a" blocks a folder "a" for "a\b", and the
    // folder "c" made for "c\d" blocks the file "c".
    const auto r = unpack(saveCabinet("clash.cab", makeCabinet({{"a", "file a"},
                                                                {"a\\b", "file b"},
                                                                {"c\\d", "file d"},
                                                                {"c", "file c"}})),
                          out);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(readFile(out / "a"), "file a");
    EXPECT_EQ(readFile(out / "c/d"), "file d");
    EXPECT_NE(r.errors.find("a\\b"), std::string::npos) << r.errors;
    // The colon and blank tell the message for "c" from one for "c\d".
    EXPECT_NE(r.errors.find("c: "), std::string::npos) << r.errors;
    EXPECT_FALSE(hasTempFiles(out));
}

TEST_F(Extract, LongPathsHaveNoFixedLimit) {
    fs::path out = tmp_.path();
    // Each component stays below the 255 bytes Linux file systems commonly allow for one name;
    // only the whole path is long, about 800 characters here and 246 more from the stored name.
    for (int i = 0; i < 4; ++i) out /= std::string(200, static_cast<char>('a' + i));
    const std::string name = std::string(100, 'x') + "\\" + std::string(100, 'y') + "\\" +
                             std::string(40, 'z') + ".txt";
    const auto r = unpack(saveCabinet("long.cab", makeCabinet({{name, "deep"}})), out);
    ASSERT_GT(out.string().size() + name.size(), 1000u);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(out / std::string(100, 'x') / std::string(100, 'y') /
                       (std::string(40, 'z') + ".txt")),
              "deep");
}

// Two cabinets of a set: "two.bin" starts in the first and ends in the second.
class CabinetSet : public Extract {
protected:
    void SetUp() override {
        one_ = text(1000, 21);
        two_ = randomBytes(40000, 22);
        three_ = text(700, 23);
        // 41700 bytes in all: block 1 holds the first 32768, block 2 the other 8932. The first
        // cabinet carries 1232 bytes of block 2, up to position 34000, and the second the
        // remaining 7700.
        const std::string all = one_ + two_ + three_;
        RawCabinet first;
        first.nextName = "PART2.CAB";  // the set was made on a case-insensitive system
        // Data block 2 of the folder is split between the cabinets.
        first.folders.push_back({{all.substr(0, 32768), all.substr(32768, 1232)}, 0, {-1, 0}});
        first.files.push_back({"one.txt", 1000, 0, 0});
        first.files.push_back({"two.bin", 40000, 1000, kContinuedToNext});
        RawCabinet second;
        second.index = 1;
        second.prevName = "part1.cab";
        // The block states 41700 - 32768 = 8932 uncompressed bytes although only 7700 are stored
        // here, because the size covers both pieces.
        second.folders.push_back({{all.substr(34000)}, 0, {static_cast<int>(all.size()) - 32768}});
        // Offsets count from the start of the folder in the first cabinet, so two.bin keeps 1000
        // and three.txt follows at 1000 + 40000 = 41000.
        second.files.push_back({"two.bin", 40000, 1000, kContinuedFromPrev});
        second.files.push_back({"three.txt", 700, 41000, 0});
        first_ = serialize(first);
        second_ = serialize(second);
    }
    std::string one_, two_, three_, first_, second_;
};

TEST_F(CabinetSet, FileIsCompletedFromTheNextCabinetBeside) {
    // Saved in lower case while the first cabinet names PART2.CAB, so the lookup has to ignore
    // case.
    saveCabinet("part2.cab", second_);
    const auto r = unpack(saveCabinet("part1.cab", first_), tmp_ / "out");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(tmp_ / "out/one.txt"), one_);
    EXPECT_EQ(readFile(tmp_ / "out/two.bin"), two_);
    EXPECT_EQ(readFile(tmp_ / "out/three.txt"), three_);
}

TEST_F(CabinetSet, MissingNextCabinetFails) {
    const auto r = unpack(saveCabinet("part1.cab", first_), tmp_ / "out");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.errors.find("two.bin"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("PART2.CAB"), std::string::npos) << r.errors;
    // one.txt lies wholly in block 1 and is kept; the exact listing also rules out a partial
    // two.bin and a leftover temporary file.
    EXPECT_EQ(listTree(tmp_ / "out"), std::vector<std::string>{"one.txt"});
}

TEST_F(CabinetSet, FileContinuedFromPreviousCabinetFails) {
    // The first part lies beside the second, yet the program does not go back to it: a set has to
    // be started from the cabinet where the file begins.
    saveCabinet("part1.cab", first_);
    const auto r = unpack(saveCabinet("part2.cab", second_), tmp_ / "out");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.errors.find("two.bin"), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(tmp_ / "out/two.bin"));
    EXPECT_FALSE(hasTempFiles(tmp_ / "out"));
}

TEST_F(Extract, DamagedCabinetsFailCleanly) {
    const std::string one = text(40000, 31), two = text(1000, 32);
    const std::string good = makeCabinet({{"one.txt", one}, {"two.txt", two}});
    // Returns a copy of the good cabinet with the low bytes of the value written at the position,
    // lowest first, as the format stores its numbers. The good cabinet itself stays unchanged for
    // the next case.
    const auto damage = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::string s = good;
        for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return s;
    };
    const std::size_t folderAt = kHeaderSize;
    const std::size_t firstFileAt = kHeaderSize + kFolderSize;
    // A file entry is 16 fixed bytes and the name with its terminating zero, which sizeof counts.
    // That puts the entries at 44 and 44 + 16 + 8 = 68, and the first data block at 92.
    const std::size_t secondFileAt = firstFileAt + 16 + sizeof("one.txt");
    const std::size_t dataAt = secondFileAt + 16 + sizeof("two.txt");
    RawCabinet badSum;
    // The same files and contents as in the good cabinet, in blocks of 32768 and 8232 bytes, so
    // that the checksum is the only thing wrong.
    badSum.folders.push_back({{one.substr(0, 32768), one.substr(32768) + two}});
    badSum.files = {{"one.txt", 40000, 0, 0}, {"two.txt", 1000, 40000, 0}};
    badSum.blockChecksum = 0x12345678;

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bad signature", damage(0, 'X', 1)},
        {"truncated header", good.substr(0, 30)},
        {"truncated file entries", good.substr(0, firstFileAt + 20)},
        {"truncated data", good.substr(0, good.size() - 3000)},
        {"folder data past the end", damage(folderAt, 0x7FFFFF00, 4)},
        {"data block past the end", damage(dataAt + 4, 0xFFFF, 2)},
        {"huge declared size", damage(secondFileAt, 0xFFFFFF00, 4)},
        {"file offset past the folder", damage(secondFileAt + 4, 0x7FFF0000, 4)},
        {"unknown compression", damage(folderAt + 6, 7, 2)},
        {"bad checksum", serialize(badSum)},
    };
    for (const auto& [what, bytes] : cases) {
        const fs::path out = tmp_ / "out";
        // Files from the case before would otherwise pass for output of this one.
        fs::remove_all(out);
        const auto r = unpack(saveCabinet("damaged.cab", bytes), out);
        EXPECT_EQ(r.exitCode, 255) << what << ": " << r.errors;
        EXPECT_FALSE(r.timedOut) << what;
        EXPECT_FALSE(r.errors.empty()) << what;
        // Whatever was written is complete and correct.
        if (fs::exists(out / "one.txt")) {
            // Damage to the second entry can leave one.txt extractable, so its presence is no
            // failure; wrong or incomplete contents are.
            EXPECT_EQ(readFile(out / "one.txt"), one) << what;
        }
        if (fs::exists(out / "two.txt")) {
            EXPECT_EQ(readFile(out / "two.txt"), two) << what;
        }
        EXPECT_FALSE(hasTempFiles(out)) << what;
    }
}

}  // namespace
