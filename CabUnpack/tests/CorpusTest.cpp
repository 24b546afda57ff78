// Every public test cabinet, including reproducers of past decoder faults, is run through the
// sanitized build: each ends with 0 or -1, without a sanitizer report, a crash or a hang, and
// writes nothing outside its target folder. The cabinets are the repository's own
// (tests/data/cabinets); a further corpus outside the repository is run only when
// QOR_CABINET_CORPUS names its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"

using namespace cabtest;

namespace {

const fs::path kCorpus = CABUNPACK_CORPUS;

std::vector<std::string> cabinetsIn(const fs::path& corpus) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(corpus, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".cab")
            out.push_back(fs::relative(it->path(), corpus).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> corpusCabinets() { return cabinetsIn(kCorpus); }

std::string testName(const std::string& path) {
    std::string s;
    for (char c : path) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

void expectEndsCleanly(const fs::path& cabinet) {
    SCOPED_TRACE(cabinet.string());
    TempDir sandbox;
    const auto r = runProgram(CABUNPACK_SAN_EXE, {cabinet.string(), "target"}, sandbox.path(), 60,
                              {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=0",
                               "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 255) << "exit " << r.exitCode << "\n" << r.errors;
    EXPECT_EQ(r.errors.find("Sanitizer"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("runtime error"), std::string::npos) << r.errors;
    for (const auto& e : listTree(sandbox.path()))
        EXPECT_TRUE(e.rfind("target/", 0) == 0) << "written outside the target: " << e;
    EXPECT_FALSE(fs::exists("/absolute")) << "absolute names must not be written";
}

TEST_P(Corpus, EndsCleanlyUnderSanitizers) { expectEndsCleanly(kCorpus / GetParam()); }

// A larger corpus kept outside the repository: run when QOR_CABINET_CORPUS names its folder.
TEST(CorpusOutside, EndsCleanlyUnderSanitizers) {
    const char* folder = std::getenv("QOR_CABINET_CORPUS");
    if (!folder || !*folder)
        GTEST_SKIP() << "QOR_CABINET_CORPUS is not set: no corpus outside the repository is run";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "QOR_CABINET_CORPUS=" << folder << " is not a folder: not run";
    const auto cabinets = cabinetsIn(folder);
    if (cabinets.empty()) GTEST_SKIP() << "no .cab file under " << folder;
    for (const auto& cab : cabinets) expectEndsCleanly(fs::path(folder) / cab);
}

INSTANTIATE_TEST_SUITE_P(Cabinets, Corpus, ::testing::ValuesIn(corpusCabinets()),
                         [](const auto& info) { return testName(info.param); });

// Well-formed samples extract completely; the split set is completed from its later parts.
TEST(CorpusSamples, GoodCabinetsExtract) {
    const char* good[] = {"samples/simple.cab",          "samples/mixed.cab",
                          "samples/utf8-stresstest.cab", "samples/split-1.cab",
                          "samples/encoding-latin1.cab", "format-cases/mszip_lzx_qtm.cab",
                          "format-cases/reserve_HFD.cab"};
    ASSERT_GE(corpusCabinets().size(), 80u) << "the cabinets under " << kCorpus << " are missing";
    for (const char* cab : good) {
        TempDir sandbox;
        const auto r = runProgram(CABUNPACK_EXE, {(kCorpus / cab).string(), "target"},
                                  sandbox.path());
        EXPECT_EQ(r.exitCode, 0) << cab << "\n" << r.errors;
        EXPECT_FALSE(listTree(sandbox / "target").empty()) << cab;
    }
}

}  // namespace
