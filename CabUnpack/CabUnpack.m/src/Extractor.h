#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <mspack.h>

#include "FileWriter.h"
#include "OutputTree.h"

namespace cabunpack {

// Extracts every file of a cabinet (and of the following cabinets of its set found beside it) into
// a target folder. Owns the libmspack decompressor and the mspack_system adapter it reads the
// cabinets and writes the files through.
class Extractor {
public:
    Extractor(std::string cabinetPath, std::string targetFolder);
    ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    // Extracts all files; problems are reported on stderr. True when every file was extracted.
    bool run();

private:
    struct System : mspack_system {
        Extractor* owner;
    };
    struct Handle;
    struct KeptFile {
        std::string name;
        mscabd_file file;
    };
    struct InputHandle;
    struct OutputHandle;

    static mspack_file* sysOpen(mspack_system* sys, const char* name, int mode);
    static void sysClose(mspack_file* file);
    static int sysRead(mspack_file* file, void* buffer, int bytes);
    static int sysWrite(mspack_file* file, void* buffer, int bytes);
    static int sysSeek(mspack_file* file, off_t offset, int mode);
    static off_t sysTell(mspack_file* file);
    static void sysMessage(mspack_file* file, const char* format, ...);
    static void* sysAlloc(mspack_system* sys, size_t bytes);
    static void sysFree(void* ptr);
    static void sysCopy(void* src, void* dest, size_t bytes);

    bool openCabinets();
    void joinFollowingCabinets();
    void keepDroppedFiles(std::deque<KeptFile> nextFiles, mscabd_folder* joinedFolder);
    bool findBeside(const std::string& storedName, std::string& path) const;
    std::string describe(int mspackError) const;
    void extractAll();
    // Extracts one file (`name`: its stored name in UTF-8); returns the reason when its folder
    // cannot be decompressed any further.
    std::string extractFile(mscabd_file* file, const std::string& name,
                            std::size_t folderIndex, std::size_t lastFolder);
    void fail(const std::string& subject, const std::string& why);

    std::string cabinetPath_;
    std::string cabinetFolder_;
    OutputTree tree_;
    System system_{};
    mscab_decompressor* cabd_ = nullptr;
    mscabd_cabinet* first_ = nullptr;
    std::vector<std::unique_ptr<std::string>> joinedPaths_;  // in use until the set is closed
    std::string missingNext_;                                // next cabinet that was not joined
    std::deque<KeptFile> keptFiles_;  // files of joined cabinets the set's list has dropped
    std::unique_ptr<FileWriter> writer_;
    bool outputReady_ = false;  // a file has been begun for the running extract()
    int lastOpenErrno_ = 0;
    bool ok_ = true;
};

}  // namespace cabunpack
