#pragma once
// Whole files: reading, line iteration, atomic replacement and the read-only state of a file.
#pragma GCC visibility push(default)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

// Reads the regular file at `path` into `out`: 0, or the errno of the failure (EISDIR for a folder,
// EINVAL for another kind of file, EFBIG when it holds more than `maxSize` bytes). The file is opened
// without blocking: a FIFO or a device is refused at once, never waited on.
int QorReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize = SIZE_MAX);

// Calls f(line, number) for each line of `text`, numbered from 1. A line ends at '\n' (a '\r' before it is
// dropped); text after the last '\n' is a last line. f answers void, or bool where false stops the
// iteration; the call answers false when f stopped it.
template <class F>
bool QorForEachLine(std::string_view text, F&& f)
{
  int number = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, std::string_view, int>>)
      f(line, ++number);
    else if (!f(line, ++number))
      return false;
  }
  return true;
}

// Replaces the file at `path` by `bytes` so that a crash, a kill or a full disk leaves either the former
// file or the new one: the bytes go to a temporary file of a name no other writer uses, in the same
// folder, which is synced to the disk, keeps the former file's permissions, and is renamed over the
// target; the folder is synced last. Temporaries left behind by writers of `path` that died (a process
// killed mid-save) are removed first. A target that is read-only (QorFileIsReadOnly) is not replaced.
// Answers 0, or the errno of the failure (EACCES for a read-only target); nothing is left on failure.
int QorWriteFileAtomically(const std::string& path, std::string_view bytes);
// The same, the new file taking the permission bits `mode` (e.g. 0600) whatever the former file had.
int QorWriteFileAtomically(const std::string& path, std::string_view bytes, int mode);
// The same, `check` being asked, once the bytes are synced to the disk and before the rename, whether the
// file written (its temporary path given) may replace the target: when it answers false, the temporary file
// is removed, the target is left as it was and the answer is ECANCELED.
int QorWriteFileAtomically(const std::string& path, std::string_view bytes, int mode,
                           const std::function<bool(const std::string& written)>& check);

// 1 when the file at `path` exists and may not be written: its permission bits grant no write access to
// the class of this process's user (owner, group or others, checked for a privileged user too), or its
// file system refuses writing. 0 otherwise, also when there is no such file.
int QorFileIsReadOnly(const char* path);
#pragma GCC visibility pop
