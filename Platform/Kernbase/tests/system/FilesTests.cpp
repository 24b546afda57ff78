/*
 * Exercises checksums, line splitting, whole-file reads, atomic replacement and folder lists, with
 * the file tests working on real files in a fresh TempDir. The atomic-write tests share one
 * pattern: put a file in place, call QorWriteFileAtomically, then compare the result code, the
 * bytes through Read and the folder listing through Entries. The listing is compared in full
 * because a leftover temporary file would not show in the bytes. Leftovers of interrupted writers
 * are imitated by files whose names carry a process id.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorCrc32.h"
#include "Kernbase/QorFiles.h"
#include "Kernbase/QorFolders.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> Entries(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted to be comparable with a
  // sorted expectation.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Read(const std::string& path)
{
  std::string text;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void; after a
  // failure the caller compares whatever text holds.
  EXPECT_EQ(QorReadWholeFile(path, text), 0) << path;
  return text;
}

// A pid that no process has: a child that has exited and been waited for.
pid_t DeadPid()
{
  // The child leaves by _exit, which skips the exit handlers and stream flushing inherited from
  // the test process. Waiting for it matters too: until then it stays a zombie and its pid still
  // exists.
  pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}
} // namespace

TEST(Crc32, KnownValuesAndContinuation)
{
  EXPECT_EQ(QorCrc32("", 0), 0u);
  EXPECT_EQ(QorCrc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(QorCrc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
  // The checksum of the first five digits is passed as the start for the last four, which must
  // give the same value as all nine at once.
  uint32_t part = QorCrc32("12345", 5);
  EXPECT_EQ(QorCrc32("6789", 4, part), 0xCBF43926u);
  // First uses from several threads agree (the table is built at compile time).
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized: each thread writes its own element, so no
  // lock is needed.
  std::vector<uint32_t> got(8);
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&got, i] { got[i] = QorCrc32("123456789", 9); });
  for (auto& t : threads)
    t.join();
  for (uint32_t c : got)
    EXPECT_EQ(c, 0xCBF43926u);
}

TEST(Files, LinesOfATextAreNumberedWithoutTheirEnds)
{
  // A carriage return is dropped only at the end of a line: "a\rb\nc\r" gives "a\rb" and "c", the
  // last one even without a newline. A final newline opens no further line, while blank lines in
  // between are kept and counted.
  struct Case
  {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n\na\n", {"", "", "a"}},
      {"a\rb\nc\r", {"a\rb", "c"}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> got;
    int last = 0;
    // This callback returns nothing and so sees every line; the one further down returns a bool,
    // where false stops the walk.
    EXPECT_TRUE(QorForEachLine(c.text, [&](std::string_view line, int number) {
      EXPECT_EQ(number, ++last);
      got.emplace_back(line);
    }));
    EXPECT_EQ(got, c.lines) << c.text;
  }
  int seen = 0;
  // "a" returns true and "stop" returns false, so "c" is not delivered: two calls, and the walk
  // itself reports false.
  EXPECT_FALSE(QorForEachLine("a\nstop\nc\n", [&](std::string_view line, int) {
    ++seen;
    return line != "stop";
  }));
  EXPECT_EQ(seen, 2);
}

TEST(Files, WholeFilesAreReadOrRefusedWithTheReason)
{
  TempDir dir;
  // The explicit length 5 keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  std::string bytes("a\0b\nc", 5);
  dir.Write("f", bytes);
  std::string text = "kept";
  EXPECT_EQ(QorReadWholeFile(dir.File("f"), text), 0);
  EXPECT_EQ(text, bytes);
  text = "kept";
  // The third argument is the largest size accepted, bound included: five bytes are refused at 4
  // and read at 5.
  EXPECT_EQ(QorReadWholeFile(dir.File("f"), text, 4), EFBIG);
  EXPECT_EQ(QorReadWholeFile(dir.File("f"), text, 5), 0);
  EXPECT_EQ(QorReadWholeFile(dir.File("missing"), text), ENOENT);
  EXPECT_EQ(QorReadWholeFile(dir.Path(), text), EISDIR);
  EXPECT_EQ(QorReadWholeFile("/dev/null", text), EINVAL);
  // A FIFO without a writer is refused at once, never waited on (a writer frees a blocked open after 3 s, and
  // the time tells).
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::atomic<bool> done{false};
  // Stays idle for up to 300 waits of 10 ms, then opens the FIFO again and again until done is
  // set. O_NONBLOCK makes an open without a reader fail at once, so this thread cannot hang
  // itself, while a reader stuck in its own open is released.
  std::thread writer([&] {
    for (int i = 0; i < 300 && !done; ++i)
      ::usleep(10000);
    while (!done)
    {
      int fd = ::open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0)
        ::close(fd);
      ::usleep(10000);
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QorReadWholeFile(dir.File("fifo"), text), EINVAL);
  // The limit of 2 s lies below the writer's 3 s, so a read that had to be freed by the writer
  // fails here instead of passing late.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Must come before the join, because the writer loops until it sees done.
  done = true;
  writer.join();
}

// A new file may be given its permissions (a private copy), whatever the file it replaces had.
TEST(Files, AtomicWritesGiveTheModeAsked)
{
  TempDir dir;
  std::string path = dir.File("Copy.bin");
  ASSERT_EQ(QorWriteFileAtomically(path, "open"), 0);
  // The former mode differs from the one asked for next, so 0600 at the end cannot have been
  // inherited from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(QorWriteFileAtomically(path, "private", 0600), 0);
  EXPECT_EQ(Read(path), "private");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600));
}

// The replacement leaves the new bytes and the former permissions; temporaries of dead writers go (the
// pid of a killed writer may be this process's now), those of live writers stay.
TEST(Files, AtomicWritesReplaceAndRemoveStaleTemporaries)
{
  TempDir dir;
  std::string path = dir.File("Doc.bin");
  ASSERT_EQ(QorWriteFileAtomically(path, "first"), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string self = std::to_string(::getpid()), dead = std::to_string(DeadPid());
  // Names matched as leftovers: a leading dot, the target's name, ".tmp-", a pid and a further
  // part, which may be decimal or hexadecimal.
  std::vector<std::string> stale = {".Doc.bin.tmp-" + self + "-1", ".Doc.bin.tmp-" + dead + "-2",
                                    ".Doc.bin.tmp-" + dead + "-00ff00ff00ff00ff"};
  // Each name misses on one point: pid 1 is a running process, "x" is no pid, the third has no
  // part after the pid, the fourth belongs to another target and the last lacks the leading dot.
  std::vector<std::string> kept = {".Doc.bin.tmp-1-5", ".Doc.bin.tmp-x-1", ".Doc.bin.tmp-" + dead,
                                   ".Other.bin.tmp-" + dead + "-1", "Doc.bin.tmp-" + dead + "-1"};
  for (const auto& n : stale)
    dir.Write(n, "half");
  for (const auto& n : kept)
    dir.Write(n, "other");
  ASSERT_EQ(QorWriteFileAtomically(path, std::string(100000, 'x')), 0);
  EXPECT_EQ(Read(path), std::string(100000, 'x'));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));
  std::vector<std::string> expected = kept;
  expected.push_back("Doc.bin");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.Path()), expected);

  // A failed write leaves the former file and no temporary.
  ::mkdir(dir.File("Folder").c_str(), 0755);
  dir.Write("Folder/x", "");
  EXPECT_EQ(QorWriteFileAtomically(dir.File("Folder"), "bytes"), EISDIR);
  EXPECT_EQ(QorWriteFileAtomically(dir.File("no/such/file"), "bytes"), ENOENT);
  // Inserted at its sorted place, since Entries returns sorted names.
  expected.insert(std::lower_bound(expected.begin(), expected.end(), "Folder"), "Folder");
  EXPECT_EQ(Entries(dir.Path()), expected);
}

// Read-only is what the permission bits say, for a privileged user too: such a file is never replaced.
// The check is given the synced temporary file before the rename: refused, it replaces nothing and goes.
TEST(Files, AnAtomicWriteRefusedByItsCheckLeavesTheFormerFile)
{
  TempDir dir;
  std::string path = dir.File("Doc.bin");
  ASSERT_EQ(QorWriteFileAtomically(path, "former"), 0);
  std::string seen;
  auto refuse = [&](const std::string& written) {
    // Reading inside the check shows that the temporary file already holds the complete new bytes
    // when the check is called.
    seen = Read(written);
    return false;
  };
  EXPECT_EQ(QorWriteFileAtomically(path, "faulty", -1, refuse), ECANCELED);
  EXPECT_EQ(seen, "faulty");
  EXPECT_EQ(Read(path), "former");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Doc.bin"});
  auto accept = [&](const std::string& written) { return Read(written) == "sound"; };
  EXPECT_EQ(QorWriteFileAtomically(path, "sound", -1, accept), 0);
  EXPECT_EQ(Read(path), "sound");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Doc.bin"});
}

TEST(Files, ReadOnlyFilesAreToldByTheirBitsAndNotReplaced)
{
  TempDir dir;
  std::string path = dir.File("Locked.bin");
  dir.Write("Locked.bin", "former");
  EXPECT_EQ(QorFileIsReadOnly(path.c_str()), 0);
  EXPECT_EQ(QorFileIsReadOnly(dir.File("missing").c_str()), 0);
  EXPECT_EQ(QorFileIsReadOnly(nullptr), 0);
  struct Case
  {
    // The modes told as read-only have no write bit at all; the others each include the owner's
    // write bit 0200, even 0244 and 0200, which the owner cannot read.
    mode_t mode;
    int readOnly;
  } cases[] = {{0444, 1}, {0400, 1}, {0044, 1}, {0244, 0}, {0600, 0}, {0200, 0}};
  for (const Case& c : cases)
  {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(QorFileIsReadOnly(path.c_str()), c.readOnly) << std::oct << c.mode;
    if (c.readOnly)
    {
      EXPECT_EQ(QorWriteFileAtomically(path, "new"), EACCES);
      ::chmod(path.c_str(), 0600);
      // The mode was set to 0600 just before, as under 0044 an unprivileged owner could not open
      // the file to compare it.
      EXPECT_EQ(Read(path), "former");
    }
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Locked.bin"});
}

TEST(Folders, ListsAndSearchFolders)
{
  struct Case
  {
    const char* list;
    std::vector<std::string> folders;
  } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a:b", {"a", "b"}}, {"::a::b:", {"a", "b"}}, {"/x y/z:.", {"/x y/z", "."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QorSplitFolderList(c.list), c.folders) << c.list;

  std::string lib = QorPlatformLibraryFolder();
  EXPECT_TRUE(std::filesystem::exists(lib + "/libKernbase.so")) << lib;
  EXPECT_EQ(QorLibraryFolder(nullptr), "");
  {
    ScopedEnv env("QOR_TEST_SEARCH_PATH", "/one::/two");
    // A variable that names folders replaces the default: the "../share" argument appears in
    // neither result, and the gap between the two colons is dropped.
    EXPECT_EQ(QorSearchFolders("QOR_TEST_SEARCH_PATH", "../share"), (std::vector<std::string>{"/one", "/two"}));
  }
  // A list of nothing but separators names no folder, so ":" falls back to the library-relative
  // default just as an unset variable does.
  for (const char* unsetOrEmpty : {static_cast<const char*>(nullptr), "", ":"})
  {
    ScopedEnv env("QOR_TEST_SEARCH_PATH", unsetOrEmpty);
    EXPECT_EQ(QorSearchFolders("QOR_TEST_SEARCH_PATH", "../share"), std::vector<std::string>{lib + "/../share"});
    EXPECT_EQ(QorSearchFolders("QOR_TEST_SEARCH_PATH", ""), std::vector<std::string>{lib});
  }
  ScopedEnv msg("QOR_MSG_PATH", nullptr);
  EXPECT_EQ(QorMessageFolders(), std::vector<std::string>{lib + "/../share/qor/msg"});
}
