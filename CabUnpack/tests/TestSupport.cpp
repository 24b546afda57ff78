/*
 * Supplies tests with scratch folders, child processes under a time limit, file and tree helpers,
 * and repeatable data. Tree comparison rests on the other helpers: compareTrees takes sorted names
 * from listTree and contents from readFile. Setup that fails throws std::runtime_error, while a
 * child that cannot be started shows up in the RunResult exit code. Cleanup reports nothing.
 */
#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace cabtest {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cabunpack-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the buffer must be writable and holds the
    // real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // A destructor must not throw, hence the error_code overloads throughout.
    std::error_code ec;
    // Read-only folders would stop the removal.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Links are left out because permissions() follows them and would change a target outside
        // the tree. The rights are added before increment() tries to enter the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const fs::path& workDir, int timeoutSeconds,
                     const std::vector<std::string>& extraEnv) {
    RunResult result;
    char errTemplate[] = "/tmp/cabunpack-stderr-XXXXXX";
    // Stderr goes to a file instead of a pipe, so a child with much output cannot block on a full
    // pipe while the parent merely waits. The file is unlinked at once and lives on through its
    // open descriptors.
    const int errFd = ::mkstemp(errTemplate);
    if (errFd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(errTemplate);

    // Argument and environment arrays are built before fork, keeping allocation out of the child.
    // The pointer arrays refer into the strings, so env and argStore must not grow once the
    // pointers are taken.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 3) != "TZ=") env.emplace_back(*e);
    env.emplace_back("TZ=UTC");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Exit code 126 means the work folder could not be entered, 127 that execve failed. _exit
        // skips the exit handlers and stream buffers inherited from the parent. A relative exe is
        // looked up from workDir, as chdir comes first.
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        ::dup2(errFd, 2);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // After the kill a blocking waitpid collects the child, so no zombie stays behind and
        // status is valid for the checks below.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A killed child keeps exitCode at -1. The descriptor duplicated for the child shares its file
    // offset with errFd, so the offset must return to 0 before reading.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    ::lseek(errFd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(errFd, buf, sizeof buf)) > 0) result.errors.append(buf, static_cast<size_t>(n));
    ::close(errFd);
    return result;
}

void writeFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> listTree(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).string();
        // A link to a folder is listed without "/", and the iterator does not descend into it by
        // default.
        if (it->is_directory() && !it->is_symlink()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Both lists are sorted, as binary_search requires. A folder "d/" facing a file "d" gives "missing
// d/" and "extra d".
std::vector<std::string> compareTrees(const fs::path& expected, const fs::path& actual) {
    std::vector<std::string> diffs;
    const auto a = listTree(expected);
    const auto b = listTree(actual);
    for (const auto& e : a) {
        if (!std::binary_search(b.begin(), b.end(), e))
            diffs.push_back("missing " + e);
        else if (e.back() != '/' && readFile(expected / e) != readFile(actual / e))
            diffs.push_back("different " + e);
    }
    for (const auto& e : b)
        if (!std::binary_search(a.begin(), a.end(), e)) diffs.push_back("extra " + e);
    return diffs;
}

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

// The standard fixes the output of mt19937, so a seed gives the same bytes with each library; each
// byte is the low eight bits of one number.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

std::string text(std::size_t n, unsigned seed) {
    static const char* words[] = {"cabinet ", "folder ", "block ", "stream ", "name\n", "data "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % 6];
    // The loop may overshoot by part of a word; the cut makes the size exactly n.
    s.resize(n);
    return s;
}

}  // namespace cabtest
