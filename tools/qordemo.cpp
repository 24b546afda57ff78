// Loads every library named by the dictionary files and lists the records each registered.
#include "Kernbase/QorDictionary.h"
#include <cstdio>
#include <map>
#include <set>
#include <string>

// Goes through the dictionary records twice: the first pass gathers the library names to load, the
// second groups the live records by library and prints them in a form that depends on their kind.
int main(int argc, char** argv)
{
  std::set<std::string> libraries;
  // The set keeps one entry per library however many records name it, so each name is loaded once.
  for (auto& r : QorDictionaryListRecords())
    if (!r.library.empty()) libraries.insert(r.library);
  for (auto& lib : libraries) QorLoadLibrary(lib.c_str());

  std::map<std::string, std::vector<QorDictionaryRecord>> byLib;
  // The records are listed again because loading the libraries can register more of them.
  for (auto& r : QorDictionaryListRecords())
    if (r.live) byLib[r.library].push_back(r);
  for (auto& [lib, records] : byLib) {
    // Records without a library were skipped when loading but still appear here, first, as the
    // empty key sorts before the others.
    std::printf("library %s (%zu records)\n", lib.empty() ? "(program)" : lib.c_str(), records.size());
    for (auto& r : records) {
      switch (r.kind) {
      case QorDictionaryRecord::Interface:
        std::printf("  interface %-40s %s%s%s\n", r.name.c_str(), r.iid.c_str(),
                    r.interfaceName.empty() ? "" : " : ", r.interfaceName.c_str());
        break;
      case QorDictionaryRecord::Extension: {
        std::string types;
        // The comma goes in only once something is there, so types A and B give "A,B".
        for (auto& t : r.lateTypes) types += (types.empty() ? "" : ",") + t;
        std::printf("  extension %-40s kind %d %-36s on %s%s%s\n", r.name.c_str(), r.classKind,
                    r.interfaceName.c_str(), types.c_str(), r.precondition.empty() ? "" : " if ",
                    r.precondition.c_str());
        break;
      }
      case QorDictionaryRecord::Command:
        std::printf("  command   %s\n", r.name.c_str());
        break;
      }
    }
  }
  return 0;
}
