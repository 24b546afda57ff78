#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OutputTree.h"

namespace cabunpack {

// What is applied to an extracted file before it takes its final name.
struct FileMeta {
    std::optional<std::time_t> modified;  // modification time; left as it is when absent
    bool readOnly = false;                // clears the write bits
    unsigned dosAttributes = 0;           // kept in the "user.DOSATTRIB" extended attribute
};

// Writes extracted files on a background thread, so that writing overlaps decompression. Data is
// copied into a fixed pool of large buffers (memory does not grow with the files). Each file is
// written under a temporary name in its folder and renamed onto its final name only when it is
// complete: a failed extraction leaves nothing under that name, and an existing file is replaced,
// never overwritten in place. Failures are reported on stderr as they happen.
class FileWriter {
public:
    FileWriter(std::size_t bufferSize, std::size_t bufferCount);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Starts the next file: `name` in `folder`; `shownName` names it in messages.
    void begin(std::shared_ptr<const Folder> folder, std::string name, std::string shownName);
    // Appends data to the current file; false once writing that file has failed.
    bool write(const void* data, std::size_t size);
    // Completes the current file: applies `meta` and gives it its name.
    void commit(const FileMeta& meta);
    // Drops the current file.
    void discard();
    // Waits for all queued work; true when no file failed to be written.
    bool finish();

private:
    enum class Kind { Begin, Data, Commit, Discard, Stop };
    struct Task {
        explicit Task(Kind k) : kind(k) {}
        Kind kind;
        std::shared_ptr<const Folder> folder;
        std::string name;
        std::string shownName;
        char* data = nullptr;
        std::size_t size = 0;
        FileMeta meta;
    };
    struct Current;

    void submit(Task task);
    char* takeBuffer();
    void giveBack(char* buffer);
    void sendFilled();
    void run();
    void process(Task& task, Current& file);

    const std::size_t bufferSize_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<char*> free_;
    std::deque<Task> queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;

    bool open_ = false;        // the main thread has begun a file it has not committed or dropped
    char* filling_ = nullptr;  // buffer the main thread fills
    std::size_t filled_ = 0;
    std::uint64_t fileNumber_ = 0;                 // number of the main thread's current file
    std::atomic<std::uint64_t> failedFile_{0};     // number of the last file that failed
    std::atomic<bool> anyFailure_{false};
    std::thread thread_;
};

}  // namespace cabunpack
