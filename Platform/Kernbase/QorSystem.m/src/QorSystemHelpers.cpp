/*
 * Collects small file and environment helpers: access checks, splitting of paths, extensions, file
 * existence and the real size of heap blocks. The path functions share templates over string
 * views, so byte and UTF-16 paths follow the same rules, and both '/' and '\\' separate. Views
 * point into the caller's path, and the public functions turn them into owning strings before they
 * return.
 */
#include "Kernbase/QorSystemHelpers.h"

#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
template <class C>
bool IsSeparator(C c)
{
  return c == C('/') || c == C('\\');
}

// Offset of the last separator, or npos.
template <class C>
std::size_t LastSeparator(std::basic_string_view<C> p)
{
  // The index runs one ahead of the position tested, so the unsigned counter can stop at 0 without
  // wrapping.
  for (std::size_t i = p.size(); i > 0; --i)
    if (IsSeparator(p[i - 1]))
      return i - 1;
  return std::basic_string_view<C>::npos;
}

template <class C>
void Split(std::basic_string_view<C> p, std::basic_string_view<C>& folder, std::basic_string_view<C>& file)
{
  std::size_t sep = LastSeparator(p);
  if (sep == std::basic_string_view<C>::npos)
  {
    folder = {};
    file = p;
    return;
  }
  file = p.substr(sep + 1);
  // Trailing separators of the folder are dropped, except the one of the root.
  std::size_t end = sep;
  while (end > 0 && IsSeparator(p[end - 1]))
    --end;
  // For "a//b" the last separator is at 2 and end moves back to 1, giving folder "a" and file "b".
  // For "/x" end is 0, so the root separator itself is kept as the folder.
  folder = end == 0 ? p.substr(0, 1) : p.substr(0, end);
}

template <class C>
std::basic_string_view<C> Extension(std::basic_string_view<C> p)
{
  std::basic_string_view<C> folder, file;
  Split(p, folder, file);
  std::size_t dot = file.rfind(C('.'));
  // Working on the file part keeps a dot in a folder name from counting. "a.tar.gz" gives "gz",
  // and a leading dot as in ".profile" starts a name, not an extension.
  if (dot == std::basic_string_view<C>::npos || dot == 0)
    return {};
  return file.substr(dot + 1);
}
} // namespace

int QorDevelopmentStage(int)
{
  const char* v = std::getenv("QOR_DEVELOPMENT_STAGE");
  // Unset, empty and exactly "0" mean off; other values give 1. The argument has no influence.
  return v && *v && std::strcmp(v, "0") != 0 ? 1 : 0;
}

int QorFileAccess(const char* path, int mode)
{
  if (!path || !*path)
    return -1;
  return ::access(path, mode) == 0 ? 0 : -1;
}

void QorSplitPath(const char* path, QorString& folder, QorString& file)
{
  std::string_view f, n;
  Split(std::string_view(path ? path : ""), f, n);
  QorString folderText(f), fileText(n); // path may be held by folder or file
  folder = std::move(folderText);
  file = std::move(fileText);
}

void QorSplitPath(const QorString& path, QorString& folder, QorString& file)
{
  std::string copy = path.ToStdString();
  QorSplitPath(copy.c_str(), folder, file);
}

void QorSplitPath(const QorUnicodeString& path, QorUnicodeString& folder, QorUnicodeString& file)
{
  std::u16string_view f, n;
  Split(path.View(), f, n);
  QorUnicodeString folderText(f), fileText(n);
  folder = std::move(folderText);
  file = std::move(fileText);
}

QorString GetFileExtensionName(const char* path)
{
  return QorString(Extension(std::string_view(path ? path : "")));
}

QorString GetFileExtensionName(const QorString& path) { return QorString(Extension(path.View())); }

QorUnicodeString GetFileExtensionName(const QorUnicodeString& path)
{
  return QorUnicodeString(Extension(path.View()));
}

int LinkExistUnicodeName(const char* path)
{
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts as existing, while a folder
  // gives 0.
  return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int LinkExistUnicodeName(const QorUnicodeString& path) { return LinkExistUnicodeName(path.CastToCharPtr()); }

std::size_t RealMemCost(const void* object, std::size_t size)
{
  if (!object)
    return 0;
  // Ask the allocator what a block of that size really occupies.
  void* probe = std::malloc(size ? size : 1);
  if (!probe)
    return size;
  // The object itself is not inspected, just tested for null; the answer comes from a fresh block
  // of the same requested size.
  std::size_t usable = malloc_usable_size(probe);
  std::free(probe);
  return usable < size ? size : usable;
}
