#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <mspack.h>

#include "FileWriter.h"
#include "MszipDecoder.h"
#include "OutputTree.h"

namespace cabunpack {

// Extracts every file of a cabinet (and of the following cabinets of its set found beside it) into
// a target folder. Owns the libmspack decompressor and the mspack_system adapter it reads the
// cabinets and writes the files through.
class Extractor {
public:
    // Who decodes MSZIP folders: the program's own decoder where it can (falling back to the
    // library's for anything it does not decode), or the library's alone.
    enum class Mszip { Own, Library };

    Extractor(std::string cabinetPath, std::string targetFolder, Mszip mszip = Mszip::Own);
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
    enum class Own { Done, WriteFailed, NotTaken, Abandoned };
    void prepareOwnDecoding();
    // Writes the file's data with the own MSZIP decoder; Abandoned after writing part of it.
    Own decodeOwn(const mscabd_file& file, std::size_t folderIndex);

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

    Mszip mszip_;
    int cabinetFd_ = -1;
    std::vector<FolderLayout> layouts_;           // by folder index, when the own decoder is used
    std::vector<bool> leftToLibrary_;             // folders the own decoder stopped in
    std::unique_ptr<MszipDecoder> decoder_;
    std::size_t decoderFolder_ = static_cast<std::size_t>(-1);
};

}  // namespace cabunpack
