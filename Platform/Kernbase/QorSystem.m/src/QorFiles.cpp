/*
 * Reads regular files whole into a string and replaces files in one step. A write goes to a
 * temporary in the target's folder, is flushed, optionally checked, and only then renamed over the
 * target, so another process opening the path finds either the old content or the new. The paths
 * of temporaries in use by this process sit in one set guarded by gWritingLock, which lets the
 * cleanup before each write tell a live one from a leftover. Reads and writes answer 0 or an errno
 * value.
 */
#include "Kernbase/QorFiles.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b". A path ending in a slash
// gives an empty base, which the writer refuses with EISDIR.
void SplitFolder(const std::string& path, std::string& folder, std::string& base)
{
  std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporaries of a target are named ".<base>.tmp-<pid>-<unique>" in its folder.
std::string TempPrefix(const std::string& base)
{
  // Room is kept for the suffix within a file name's 255 bytes.
  return "." + base.substr(0, 200) + ".tmp-";
}

// Temporaries this process is writing now (a stale one of this pid is from a former process).
std::mutex gWritingLock;
// Callers hold gWritingLock. The set is never freed, so a write during static destruction can
// still use it.
std::set<std::string>& Writing()
{
  static auto* s = new std::set<std::string>;
  return *s;
}

bool InGroup(gid_t gid)
{
  if (gid == ::getegid())
    return true;
  // The first call only asks for the count. If the second one fails, n is -1, the loop does not
  // run and the answer is false.
  int n = ::getgroups(0, nullptr);
  if (n <= 0)
    return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  n = ::getgroups(n, groups.data());
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid)
      return true;
  return false;
}

// Removes the temporaries of `base` whose writer is gone: its process no longer exists, or it is this
// process's pid and no write of this process uses it.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
  std::string prefix = TempPrefix(base);
  DIR* d = ::opendir(folder.c_str());
  if (!d)
    return;
  // Names are collected first and removed after closedir, so the folder is not changed by this
  // function while it is being read.
  std::vector<std::string> stale;
  const long self = static_cast<long>(::getpid());
  while (dirent* e = ::readdir(d))
  {
    std::string_view name(e->d_name);
    if (name.substr(0, prefix.size()) != prefix)
      continue;
    std::string_view rest = name.substr(prefix.size());
    std::size_t dash = rest.find('-');
    // At most ten digits may stand before the dash, which keeps the sum below within a 64-bit
    // long. The rest "123-0f" has its dash at 3 and gives pid 123.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 10)
      continue;
    long pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dash))
    {
      if (c < '0' || c > '9')
        digits = false;
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0)
      continue;
    // This must be spelled as CreateTemporary spells it, folder, slash, name, or the lookup in
    // Writing() would miss a live temporary.
    std::string path = folder + "/" + std::string(name);
    bool gone;
    if (pid == self)
    {
      std::lock_guard<std::mutex> guard(gWritingLock);
      gone = !Writing().count(path);
    }
    else
      gone = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    // Signal 0 only probes the process. Any error but ESRCH, such as EPERM, means that the process
    // may exist, so its temporary stays.
    if (gone)
      stale.push_back(path);
  }
  ::closedir(d);
  for (const std::string& p : stale)
    ::unlink(p.c_str());
}

// Creates a temporary for `base` in `folder` that no other writer uses: its path and descriptor.
int CreateTemporary(const std::string& folder, const std::string& base, std::string& tmp)
{
  static std::atomic<unsigned long> counter{0};
  std::string prefix = folder + "/" + TempPrefix(base) + std::to_string(static_cast<long>(::getpid())) + "-";
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    unsigned long long r = 0;
    // Without ready random bytes the clock serves instead. The counter then keeps two calls with
    // the same clock value apart.
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r))
      r = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    r ^= ++counter;
    char unique[17];
    std::snprintf(unique, sizeof unique, "%016llx", r);
    tmp = prefix + unique;
    {
      // The path is registered before the file exists. Otherwise another thread's cleanup could
      // see a file with this pid that is not in the set, and remove it.
      std::lock_guard<std::mutex> guard(gWritingLock);
      Writing().insert(tmp);
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
    // Saved because the lock and the erase may change errno, which the caller reads after a -1.
    int e = errno;
    {
      std::lock_guard<std::mutex> guard(gWritingLock);
      Writing().erase(tmp);
    }
    // Only a name collision is worth another attempt; other errors would repeat.
    if (e != EEXIST)
    {
      errno = e;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
  std::size_t done = 0;
  // A write may take only part of the bytes, so the loop continues from where it stopped.
  while (done < bytes.size())
  {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}
} // namespace

// `out` keeps its old content when the open, type or first size check fails, but may hold a part
// of the file after a later error.
int QorReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize)
{
  // Non-blocking: opening a FIFO or a device must not wait for a writer; only a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
  {
    int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return e;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxSize)
  {
    ::close(fd);
    return EFBIG;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;)
  {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      int e = errno;
      ::close(fd);
      return e;
    }
    if (n == 0)
      break;
    // Checked again while reading, because the file can grow after fstat or report a size smaller
    // than its content.
    if (out.size() + static_cast<std::size_t>(n) > maxSize)
    {
      ::close(fd);
      return EFBIG;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

int QorWriteFileAtomically(const std::string& path, std::string_view bytes)
{
  return QorWriteFileAtomically(path, bytes, -1);
}

int QorWriteFileAtomically(const std::string& path, std::string_view bytes, int mode)
{
  return QorWriteFileAtomically(path, bytes, mode, {});
}

int QorWriteFileAtomically(const std::string& path, std::string_view bytes, int mode,
                           const std::function<bool(const std::string& written)>& check)
{
  if (path.empty())
    return ENOENT;
  // A rename needs write permission on the folder only, so without this test a read-only target
  // would be replaced. A missing target passes.
  if (QorFileIsReadOnly(path.c_str()))
    return EACCES;
  std::string folder, base;
  SplitFolder(path, folder, base);
  if (base.empty())
    return EISDIR;
  RemoveStaleTemporaries(folder, base);
  std::string tmp;
  int fd = CreateTemporary(folder, base, tmp);
  if (fd < 0)
    return errno;
  // Every exit after the temporary exists goes through here. On failure the file is unlinked
  // before its path leaves the set.
  auto done = [&](int e) {
    if (e)
      ::unlink(tmp.c_str());
    std::lock_guard<std::mutex> guard(gWritingLock);
    Writing().erase(tmp);
    return e;
  };
  struct stat st;
  // fchmod ignores the umask, so a given mode is applied exactly. With a negative mode an existing
  // target's bits are copied, and a new file keeps 0666 less the umask.
  if (mode >= 0)
    ::fchmod(fd, static_cast<mode_t>(mode) & 07777);
  else if (::stat(path.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  int e = 0;
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0)
    e = errno;
  if (::close(fd) != 0 && !e)
    e = errno;
  // The callback sees the complete, closed temporary. When it answers false the target stays
  // untouched and the result is ECANCELED.
  if (!e && check && !check(tmp))
    e = ECANCELED;
  if (!e && ::rename(tmp.c_str(), path.c_str()) != 0)
    e = errno;
  if (e)
    return done(e);
  // Flushing the folder makes the rename itself durable. A failure here is not reported, as the
  // new file is already in place.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0)
  {
    ::fsync(dfd);
    ::close(dfd);
  }
  return done(0);
}

int QorFileIsReadOnly(const char* path)
{
  struct stat st;
  if (!path || !*path || ::stat(path, &st) != 0)
    return 0;
  // The permission bits decide for every user, a privileged one included.
  mode_t bit = st.st_uid == ::geteuid() ? S_IWUSR : InGroup(st.st_gid) ? S_IWGRP : S_IWOTH;
  // One class of bits decides, as in the kernel: with mode 0464 the owner counts as unable to
  // write, although the group can.
  if (!(st.st_mode & bit))
    return 1;
  // A read-only mount, or an access rule beyond the bits.
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && (errno == EROFS || errno == EACCES) ? 1 : 0;
}
