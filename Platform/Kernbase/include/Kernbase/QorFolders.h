#pragma once
// Folders of the installed libraries and of their resources, and search paths.
#pragma GCC visibility push(default)
#include <string>
#include <string_view>
#include <vector>

// The items of a colon-separated list, empty items left out.
std::vector<std::string> QorSplitFolderList(std::string_view list);

// The folder of the shared library (or program) that holds `address`; "" when it cannot be told.
std::string QorLibraryFolder(const void* address);

// The folder of the platform's libraries (the one holding Kernbase); "." when it cannot be told.
std::string QorPlatformLibraryFolder();

// The folders listed by the environment variable `variable` (colon-separated) when it lists any, else the
// one folder `besideLibraries` taken from the platform's library folder (e.g. "../share/qor/msg"; "" for
// the library folder itself).
std::vector<std::string> QorSearchFolders(const char* variable, const char* besideLibraries);

// Folders of the message and resource catalogues and of the dialog descriptions: $QOR_MSG_PATH, else
// share/qor/msg beside the libraries.
std::vector<std::string> QorMessageFolders();
#pragma GCC visibility pop
