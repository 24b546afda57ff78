#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cabunpack {

// An open folder below the target folder; closed when the last user lets go of it.
class Folder {
public:
    explicit Folder(int fd) : fd_(fd) {}
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The target folder and the folders below it. Folders are walked one component at a time from the
// target folder's descriptor without following symbolic links, so nothing can be placed outside it.
class OutputTree {
public:
    explicit OutputTree(std::string targetPath);
    OutputTree(const OutputTree&) = delete;
    OutputTree& operator=(const OutputTree&) = delete;

    // Opens the target folder, creating it and its missing parents first.
    bool openTarget(std::string& error);

    // The folder reached by `folders` below the target, creating missing folders (after calling
    // `beforeCreating`, once). Fails on a component that is a symbolic link or not a folder.
    std::shared_ptr<const Folder> folder(const std::vector<std::string>& folders,
                                         std::string& error,
                                         const std::function<void()>& beforeCreating = {});

private:
    std::string targetPath_;
    std::shared_ptr<const Folder> root_;
    std::vector<std::string> cachedFolders_;
    std::shared_ptr<const Folder> cached_;
};

}  // namespace cabunpack
