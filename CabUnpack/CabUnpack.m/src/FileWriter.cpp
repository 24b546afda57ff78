/*
 * Writes files on a background thread so that decompression need not wait for the disk. The
 * calling thread fills buffers and queues tasks; run() takes them in order and process() carries
 * them out. Each file goes begin(), write(), then commit() or discard(), and gets its real name
 * only at commit, after being written under a temporary one. mutex_ guards the queue, the free
 * buffers and busy_, while failures come back through atomics. finish() waits until all queued
 * work is done.
 */
#include "FileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace cabunpack {

// The file the writer thread is working on.
struct FileWriter::Current {
    // Shared ownership keeps the folder's descriptor open for as long as the temporary file may
    // need renaming or removal.
    std::shared_ptr<const Folder> folder;
    std::string name;
    std::string shownName;
    std::string tempName;
    // Counts Begin tasks in step with fileNumber_ on the calling side, so both threads mean the
    // same file by a number.
    std::uint64_t number = 0;
    int fd = -1;
    bool failed = false;
};

// At least one buffer is needed, or takeBuffer() would wait forever. All of them exist before the
// thread starts.
FileWriter::FileWriter(std::size_t bufferSize, std::size_t bufferCount) : bufferSize_(bufferSize) {
    for (std::size_t i = 0; i < bufferCount; ++i) {
        buffers_.emplace_back(new char[bufferSize]);
        free_.push_back(buffers_.back().get());
    }
    thread_ = std::thread([this] { run(); });
}

FileWriter::~FileWriter() {
    if (open_) discard();
    // Stop queues behind the remaining tasks, so files already committed still reach their names
    // before the thread ends.
    submit(Task(Kind::Stop));
    thread_.join();
}

void FileWriter::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    // Several kinds of waiter share this condition variable, for tasks, free buffers and an idle
    // queue, so all are woken to check their own condition.
    changed_.notify_all();
}

char* FileWriter::takeBuffer() {
    std::unique_lock lock(mutex_);
    // Blocks while all buffers are queued, which holds decompression back to the speed of the
    // disk.
    changed_.wait(lock, [this] { return !free_.empty(); });
    char* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void FileWriter::giveBack(char* buffer) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(buffer);
    }
    changed_.notify_all();
}

// Hands the current buffer to the worker, which returns it to free_ after the write; the caller
// must not touch it afterwards.
void FileWriter::sendFilled() {
    if (filling_ == nullptr) return;
    if (filled_ == 0) {
        giveBack(filling_);
    } else {
        Task task(Kind::Data);
        task.data = filling_;
        task.size = filled_;
        submit(std::move(task));
    }
    filling_ = nullptr;
    filled_ = 0;
}

void FileWriter::begin(std::shared_ptr<const Folder> folder, std::string name,
                       std::string shownName) {
    if (open_) discard();
    Task task(Kind::Begin);
    task.folder = std::move(folder);
    task.name = std::move(name);
    task.shownName = std::move(shownName);
    ++fileNumber_;
    open_ = true;
    submit(std::move(task));
}

bool FileWriter::write(const void* data, std::size_t size) {
    // A failure may be noticed some calls late. That costs only wasted work, because the worker
    // ignores further data for a failed file.
    if (failedFile_.load(std::memory_order_relaxed) == fileNumber_) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (filling_ == nullptr) filling_ = takeBuffer();
        const std::size_t n = std::min(size, bufferSize_ - filled_);
        std::memcpy(filling_ + filled_, p, n);
        filled_ += n;
        p += n;
        size -= n;
        // With 1 MiB buffers and none begun, a write of 2.5 MiB queues two full ones and leaves
        // 0.5 MiB waiting for more data or commit().
        if (filled_ == bufferSize_) sendFilled();
    }
    return true;
}

void FileWriter::commit(const FileMeta& meta) {
    // The last, partly filled buffer must be queued ahead of the Commit task, or the file would
    // lose its end.
    sendFilled();
    open_ = false;
    Task task(Kind::Commit);
    task.meta = meta;
    submit(std::move(task));
}

// Bytes not yet queued are dropped at once; data already queued is still written before the
// Discard task removes the temporary file.
void FileWriter::discard() {
    if (filling_ != nullptr) giveBack(filling_);
    filling_ = nullptr;
    filled_ = 0;
    open_ = false;
    submit(Task(Kind::Discard));
}

bool FileWriter::finish() {
    std::unique_lock lock(mutex_);
    // busy_ is needed because the queue is already empty while its last task runs. The result
    // covers all files so far, not just the latest.
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    return !anyFailure_.load();
}

void FileWriter::run() {
    Current file;
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !queue_.empty(); });
        Task task = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The lock is released during disk work so that the caller can go on filling and queueing.
        lock.unlock();
        process(task, file);
        lock.lock();
        busy_ = false;
        if (task.data != nullptr) free_.push_back(task.data);
        changed_.notify_all();
        if (task.kind == Kind::Stop) break;
    }
}

namespace {

void report(const std::string& shownName, const std::string& what, int error) {
    std::fprintf(stderr, "CabUnpack: %s: %s: %s\n", shownName.c_str(), what.c_str(),
                 std::strerror(error));
}

// Continues after partial writes and interruptions by signals, so true means that every byte was
// accepted.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void FileWriter::process(Task& task, Current& file) {
    const auto fail = [&](const char* what, int error) {
        report(file.shownName, what, error);
        file.failed = true;
        // write() compares this with its own file number, so the failure stops this file but not
        // the next.
        failedFile_.store(file.number);
        anyFailure_.store(true);
    };
    const auto dropTemp = [&] {
        if (file.fd >= 0) ::close(file.fd);
        file.fd = -1;
        if (!file.tempName.empty()) ::unlinkat(file.folder->fd(), file.tempName.c_str(), 0);
        file.tempName.clear();
    };
    switch (task.kind) {
    case Kind::Begin: {
        dropTemp();
        file.folder = std::move(task.folder);
        file.name = std::move(task.name);
        file.shownName = std::move(task.shownName);
        file.failed = false;
        ++file.number;
        static unsigned counter = 0;
        // Only a name that is already taken is worth another attempt; any other error ends the
        // loop.
        for (int attempt = 0; attempt < 100; ++attempt) {
            file.tempName = ".cabunpack-" + std::to_string(::getpid()) + "-" +
                            std::to_string(++counter) + ".tmp";
            file.fd = ::openat(file.folder->fd(), file.tempName.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (file.fd >= 0 || errno != EEXIST) break;
        }
        if (file.fd < 0) {
            // No file was created, so the name must be forgotten, or dropTemp() could delete a
            // file belonging to someone else.
            file.tempName.clear();
            fail("cannot create a temporary file", errno);
        }
        break;
    }
    case Kind::Data:
        if (!file.failed && !writeAll(file.fd, task.data, task.size)) {
            // errno is passed on before dropTemp(), whose calls could change it.
            fail("cannot write", errno);
            dropTemp();
        }
        break;
    case Kind::Commit: {
        if (file.failed) break;
        if (task.meta.readOnly) {
            struct stat st;
            // Clears the three write bits, turning 0644 into 0444. The open descriptor stays
            // usable.
            if (::fstat(file.fd, &st) == 0) ::fchmod(file.fd, st.st_mode & 07555);
        }
        if (task.meta.modified) {
            // The access time is left alone. This has to follow the last write, which would set
            // the modification time anew.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {*task.meta.modified, 0}};
            ::futimens(file.fd, times);  // a time that cannot be set is left as it is
        }
        if (task.meta.dosAttributes != 0) {
            char value[16];
            const int n = std::snprintf(value, sizeof value, "0x%x", task.meta.dosAttributes);
            // Best effort: file systems without user extended attributes simply lose them.
            ::fsetxattr(file.fd, "user.DOSATTRIB", value, static_cast<std::size_t>(n), 0);
        }
        const int fd = file.fd;
        // Cleared first so that dropTemp() cannot close the descriptor a second time.
        file.fd = -1;
        // Some file systems report a failed write only on closing, so the file gets its name after
        // that. The rename stays within one folder and replaces an existing file of that name.
        if (::close(fd) != 0) {
            fail("cannot write", errno);
        } else if (::renameat(file.folder->fd(), file.tempName.c_str(), file.folder->fd(),
                              file.name.c_str()) != 0) {
            fail("cannot give the file its name", errno);
        } else {
            // The temporary name no longer exists, so the dropTemp() below finds nothing to
            // remove; after a failure it deletes the file.
            file.tempName.clear();
        }
        dropTemp();
        break;
    }
    case Kind::Discard:
    case Kind::Stop:
        dropTemp();
        break;
    }
}

}  // namespace cabunpack
