#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cabunpack {

// Converts a name as stored in a cabinet to UTF-8. Names are ISO-8859-1 unless the cabinet
// flags them as UTF-8; malformed UTF-8 sequences become U+FFFD.
std::string storedNameToUtf8(std::string_view raw, bool isUtf8);

// A stored name resolved to a path strictly below the target folder.
struct RelativePath {
    std::vector<std::string> folders;  // folders to walk (and create) from the target folder
    std::string file;                  // the file's own name in the last folder

    std::string str() const;  // "a/b/c" form, for messages
};

// Splits a stored name ("\" or "/" between folders) into a path below the target folder. Empty and
// "." components are dropped. Refuses (returns nothing and sets `reason`) names that are empty,
// absolute, start with a drive prefix, contain a ".." component or name no file.
std::optional<RelativePath> resolveStoredName(std::string_view utf8Name, std::string& reason);

// Makes a name printable in a message: control characters are shown as \xNN.
std::string printableName(std::string_view name);

}  // namespace cabunpack
