/*
 * Builds the lists of folders in which to look for files. A colon-separated environment variable
 * comes first; if it yields no folder, the single answer is a folder relative to the library that
 * contains this code.
 */
#include "Kernbase/QorFolders.h"

#include "Kernbase/QorEnv.h"

#include <dlfcn.h>

std::vector<std::string> QorSplitFolderList(std::string_view list)
{
  std::vector<std::string> folders;
  while (!list.empty())
  {
    std::size_t colon = list.find(':');
    std::string_view item = list.substr(0, colon);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    // Empty items are dropped, so "a::b" gives "a" and "b", and ":" gives an empty list.
    if (!item.empty())
      folders.emplace_back(item);
  }
  return folders;
}

std::string QorLibraryFolder(const void* address)
{
  Dl_info info{};
  if (!address || !::dladdr(address, &info) || !info.dli_fname)
    return std::string();
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  // For a file directly in the root the slash itself is kept, giving "/" and not an empty string.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string QorPlatformLibraryFolder()
{
  // The function passes its own address, so dladdr finds the library it was linked into.
  std::string folder = QorLibraryFolder(reinterpret_cast<const void*>(&QorPlatformLibraryFolder));
  return folder.empty() ? std::string(".") : folder;
}

std::vector<std::string> QorSearchFolders(const char* variable, const char* besideLibraries)
{
  const char* list = QorGetEnv(variable);
  std::vector<std::string> folders = QorSplitFolderList(list ? list : "");
  if (folders.empty())
  {
    std::string folder = QorPlatformLibraryFolder();
    if (besideLibraries && *besideLibraries)
      folder += std::string("/") + besideLibraries;
    folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> QorMessageFolders() { return QorSearchFolders("QOR_MSG_PATH", "../share/qor/msg"); }
