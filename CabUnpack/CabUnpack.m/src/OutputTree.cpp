/*
 * Opens the target folder and hands out open descriptors for the folders below it, creating what
 * is missing. folder() opens the target on first use, then walks from root_ one component at a
 * time, and remembers the last complete walk so that a run of files in one folder costs a single
 * walk. Errors come back as text in `error`.
 */
#include "OutputTree.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cabunpack {
namespace {

// Creates `path` and its missing parents; the target folder is the user's choice, so symbolic
// links on the way to it are followed.
bool makeFolders(const std::string& path) {
    // Searching from index 1 skips a leading slash: "/a/b" makes "/a", then "/a/b". An existing
    // component is no error; if it is not a folder, the later open reports it.
    for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string prefix = path.substr(0, pos);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (pos == std::string::npos) return true;
    }
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

OutputTree::OutputTree(std::string targetPath) : targetPath_(std::move(targetPath)) {}

bool OutputTree::openTarget(std::string& error) {
    if (root_) return true;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = ::open(targetPath_.c_str(), flags);
    // Only a missing target is created; other errors, such as denied access, are reported as they
    // are.
    if (fd < 0 && errno == ENOENT) {
        if (!makeFolders(targetPath_)) {
            error = "cannot create target folder \"" + targetPath_ + "\": " + std::strerror(errno);
            return false;
        }
        fd = ::open(targetPath_.c_str(), flags);
    }
    if (fd < 0) {
        error = "cannot open target folder \"" + targetPath_ + "\": " + std::strerror(errno);
        return false;
    }
    // The Folder owns the descriptor from here on and closes it.
    root_ = std::make_shared<Folder>(fd);
    return true;
}

std::shared_ptr<const Folder> OutputTree::folder(const std::vector<std::string>& folders,
                                                 std::string& error,
                                                 const std::function<void()>& beforeCreating) {
    bool creating = false;
    if (!root_ && !openTarget(error)) return nullptr;
    if (folders.empty()) return root_;
    if (cached_ && folders == cachedFolders_) return cached_;
    std::shared_ptr<const Folder> current = root_;
    std::string walked;
    for (const auto& name : folders) {
        walked += walked.empty() ? name : "/" + name;
        const int parent = current->fd();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(parent, name.c_str(), flags);
        if (fd < 0 && errno == ENOENT) {
            // Runs before the first mkdirat of this call only, however many components are
            // missing.
            if (!creating && beforeCreating) beforeCreating();
            creating = true;
            // EEXIST means the name appeared since the failed open. The second openat uses the
            // same flags, so a link or a plain file there is still refused.
            if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
                error = "cannot create folder \"" + walked + "\": " + std::strerror(errno);
                return nullptr;
            }
            fd = ::openat(parent, name.c_str(), flags);
        }
        if (fd < 0) {
            // Saved first because fstatat may overwrite errno. The link test precedes the ENOTDIR
            // test, as opening a link with these flags can also fail with ENOTDIR.
            const int e = errno;
            struct stat st;
            if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                error = "\"" + walked + "\" is a symbolic link, which is not followed";
            else if (e == ENOTDIR)
                error = "\"" + walked + "\" exists and is not a folder";
            else
                error = "cannot open folder \"" + walked + "\": " + std::strerror(e);
            return nullptr;
        }
        // Letting go of the previous folder closes its descriptor, unless it is root_ or someone
        // else still holds it.
        current = std::make_shared<Folder>(fd);
    }
    // Reached only after a complete walk, so a failed one leaves the earlier cache entry in place.
    cachedFolders_ = folders;
    cached_ = current;
    return current;
}

}  // namespace cabunpack
