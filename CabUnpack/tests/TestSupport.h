#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cabtest {

namespace fs = std::filesystem;

// A fresh folder removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

struct RunResult {
    int exitCode = -1;     // exit status, when the program exited
    int signal = 0;        // terminating signal, when it was killed
    bool timedOut = false;
    std::string errors;    // what it wrote on stderr
};

// Runs a program in `workDir` with TZ=UTC added to the environment; kills it after `timeoutSeconds`.
RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const fs::path& workDir, int timeoutSeconds = 60,
                     const std::vector<std::string>& extraEnv = {});

void writeFile(const fs::path& path, const std::string& data);
std::string readFile(const fs::path& path);

// Relative paths of every entry below `root` ("d/" for folders), sorted.
std::vector<std::string> listTree(const fs::path& root);

// Differences between two trees (missing, extra or different files); empty when byte-identical.
std::vector<std::string> compareTrees(const fs::path& expected, const fs::path& actual);

bool haveProgram(const std::string& name);

// Deterministic test data: random bytes, and text of a few repeated words.
std::string randomBytes(std::size_t n, unsigned seed);
std::string text(std::size_t n, unsigned seed);

}  // namespace cabtest
