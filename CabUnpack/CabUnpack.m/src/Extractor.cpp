/*
 * Drives a whole extraction: opens the first cabinet, appends those that follow it, sorts the
 * files by folder and offset and extracts them one by one. For each file extractFile() begins a
 * pending output on the FileWriter, fills it from the own MSZIP decoder or from libmspack, then
 * commits or discards it. libmspack does its input, output and memory handling through the static
 * sys* functions, which find their Extractor through system_.owner. run() needs a fixed order:
 * decompressor, cabinets, writer. A failed file clears ok_, which decides the result, while
 * trouble with joining a later cabinet is only printed.
 */
#include "Extractor.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "DosTime.h"
#include "StoredName.h"

namespace cabunpack {
namespace {

constexpr std::size_t kReadBufferSize = 256 * 1024;
constexpr std::size_t kWriteBufferSize = 1024 * 1024;
// Together the write buffers hold at most 4 MiB of data that is decompressed but not yet on disk.
constexpr std::size_t kWriteBufferCount = 4;
// The name handed to extract(): the adapter's open() turns it into the pending output file.
constexpr const char kOutputName[] = "<pending output>";

void printError(const std::string& text) { std::fprintf(stderr, "CabUnpack: %s\n", text.c_str()); }

// Errors that leave the rest of the folder undecodable, as opposed to those of a single file.
// extractFile() uses this to decide whether the folder's later files are still worth trying.
bool isDataError(int e) {
    return e == MSPACK_ERR_READ || e == MSPACK_ERR_SEEK || e == MSPACK_ERR_DATAFORMAT ||
           e == MSPACK_ERR_CHECKSUM || e == MSPACK_ERR_DECRUNCH || e == MSPACK_ERR_NOMEMORY ||
           e == MSPACK_ERR_SIGNATURE;
}

// Folds only A-Z, so bytes of a multibyte name must match exactly. The final test requires both
// strings to end together; otherwise "disk1" would match "disk1.cab".
bool equalsIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y)) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// Whether the file starts as a cabinet does (a file too short for a cabinet header reads as a
// truncated cabinet otherwise).
bool hasSignature(const std::string& path) {
    char head[4] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // When the file cannot be opened or read, answer true so that the caller keeps the library's
    // own error.
    if (fd < 0) return true;
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Only the bytes present are compared: a two-byte file "MS" counts as a truncated cabinet,
    // while "PK" or an empty file is not a cabinet at all.
    return n < 0 || (n > 0 && std::memcmp(head, "MSCF", static_cast<std::size_t>(n)) == 0);
}

}  // namespace

// Common head of both handle kinds. The callbacks test `output` before they cast down, and as
// there is no virtual destructor, sysClose() must delete through the exact type.
struct Extractor::Handle {
    bool output;
};

// A cabinet opened for reading, read through its own buffer with pread().
struct Extractor::InputHandle : Handle {
    int fd = -1;
    off_t pos = 0;
    // The buffer holds bufLen bytes of the file from offset bufStart. `pos` moves independently
    // and may lie outside that window; a bufLen of 0 means nothing is buffered.
    off_t bufStart = 0;
    std::size_t bufLen = 0;
    std::unique_ptr<char[]> buf{new char[kReadBufferSize]};
};

struct Extractor::OutputHandle : Handle {
    // Borrowed from Extractor::writer_; closing the handle leaves the writer alone.
    FileWriter* writer = nullptr;
};

// Fills the libmspack callback table and works out the folder in which later cabinets are looked
// up. "/data/disk1.cab" gives "/data/", with the slash kept so that a name can simply be appended;
// "disk1.cab" gives an empty prefix, meaning the current folder.
Extractor::Extractor(std::string cabinetPath, std::string targetFolder, Mszip mszip)
    : cabinetPath_(std::move(cabinetPath)), tree_(std::move(targetFolder)), mszip_(mszip) {
    const auto slash = cabinetPath_.rfind('/');
    cabinetFolder_ = slash == std::string::npos ? "" : cabinetPath_.substr(0, slash + 1);
    system_.open = &Extractor::sysOpen;
    system_.close = &Extractor::sysClose;
    system_.read = &Extractor::sysRead;
    system_.write = &Extractor::sysWrite;
    system_.seek = &Extractor::sysSeek;
    system_.tell = &Extractor::sysTell;
    system_.message = &Extractor::sysMessage;
    system_.alloc = &Extractor::sysAlloc;
    system_.free = &Extractor::sysFree;
    system_.copy = &Extractor::sysCopy;
    system_.null_ptr = nullptr;
    system_.owner = this;
}

Extractor::~Extractor() {
    // The decoder reads from cabinetFd_, so it goes before the descriptor is closed. Likewise the
    // cabinets must be closed while the decompressor that opened them still exists.
    decoder_.reset();
    if (cabinetFd_ >= 0) ::close(cabinetFd_);
    if (cabd_ != nullptr) {
        if (first_ != nullptr) cabd_->close(cabd_, first_);
        mspack_destroy_cab_decompressor(cabd_);
    }
}

bool Extractor::run() {
    int selftest;
    // Checks that the library was built with the same size of off_t as this program; a mismatch
    // would garble the arguments of the seek and tell callbacks.
    MSPACK_SYS_SELFTEST(selftest);
    if (selftest != MSPACK_ERR_OK) {
        printError("the cabinet library does not match this program");
        return false;
    }
    cabd_ = mspack_create_cab_decompressor(&system_);
    if (cabd_ == nullptr) {
        printError("cannot create the cabinet decompressor");
        return false;
    }
    if (!openCabinets()) return false;
    // Created only once the cabinets are open, so that a failed open starts no writer thread.
    writer_ = std::make_unique<FileWriter>(kWriteBufferSize, kWriteBufferCount);
    extractAll();
    // Writes and renames happen on the writer's thread, so their failures are complete only after
    // this wait.
    if (!writer_->finish()) ok_ = false;
    return ok_;
}

std::string Extractor::describe(int e) const {
    switch (e) {
    case MSPACK_ERR_OPEN:
        // A failed open that recorded no errno is shown as EIO rather than as "Success".
        return std::string("cannot open: ") + std::strerror(lastOpenErrno_ ? lastOpenErrno_ : EIO);
    case MSPACK_ERR_READ:
        return "read error or unexpected end of the cabinet";
    case MSPACK_ERR_WRITE:
        return "write error";
    case MSPACK_ERR_SEEK:
        return "data lies past the end of the cabinet";
    case MSPACK_ERR_NOMEMORY:
        return "out of memory";
    case MSPACK_ERR_SIGNATURE:
        return "not a cabinet file";
    case MSPACK_ERR_DATAFORMAT:
        return "damaged cabinet (bad header or data layout)";
    case MSPACK_ERR_CHECKSUM:
        return "bad checksum in a data block";
    case MSPACK_ERR_DECRUNCH:
        return "damaged compressed data";
    default:
        return "error " + std::to_string(e);
    }
}

void Extractor::fail(const std::string& subject, const std::string& why) {
    printError(subject + ": " + why);
    ok_ = false;
}

bool Extractor::openCabinets() {
    // Cleared before each open so that describe() cannot report the errno of an earlier one.
    lastOpenErrno_ = 0;
    first_ = cabd_->open(cabd_, cabinetPath_.c_str());
    if (first_ == nullptr) {
        const int e = cabd_->last_error(cabd_);
        fail(printableName(cabinetPath_),
             e == MSPACK_ERR_READ && !hasSignature(cabinetPath_) ? describe(MSPACK_ERR_SIGNATURE)
                                                               : describe(e));
        return false;
    }
    joinFollowingCabinets();
    return true;
}

// Joins the following cabinets of the set, as far as they lie beside the first one, so that files
// continued into them can be completed.
void Extractor::joinFollowingCabinets() {
    // Device and inode identify a cabinet whatever its path, so a set whose names lead back to a
    // cabinet already joined, even through a link, ends here instead of looping.
    std::set<std::pair<dev_t, ino_t>> seen;
    struct stat st;
    if (::stat(cabinetPath_.c_str(), &st) == 0) seen.emplace(st.st_dev, st.st_ino);
    mscabd_cabinet* last = first_;
    while ((last->flags & MSCAB_HDR_NEXTCAB) != 0) {
        const std::string name = last->nextname != nullptr ? last->nextname : "";
        std::string path;
        if (!findBeside(name, path)) {
            missingNext_ = name;
            return;
        }
        if (::stat(path.c_str(), &st) != 0 || !seen.emplace(st.st_dev, st.st_ino).second) {
            missingNext_ = name;
            return;
        }
        // The library goes on using the path's characters. Each string has its own allocation, so
        // growth of the vector does not move them, as it could move short strings stored by value.
        joinedPaths_.push_back(std::make_unique<std::string>(path));
        lastOpenErrno_ = 0;
        mscabd_cabinet* next = cabd_->open(cabd_, joinedPaths_.back()->c_str());
        if (next == nullptr) {
            printError(printableName(path) + ": " + describe(cabd_->last_error(cabd_)));
            missingNext_ = name;
            return;
        }
        // Copied before append(), which may free the entries that it merges away. The name is
        // copied as well because the entry only points to it.
        std::deque<KeptFile> nextFiles;
        for (const mscabd_file* f = next->files; f != nullptr; f = f->next)
            nextFiles.push_back({f->filename, *f});
        // The last folder so far is the one that append() can continue with the next cabinet's
        // first folder, so it has to be found before the lists are joined.
        mscabd_folder* joinedFolder = first_->folders;
        while (joinedFolder != nullptr && joinedFolder->next != nullptr) joinedFolder = joinedFolder->next;
        const int e = cabd_->append(cabd_, last, next);
        if (e != MSPACK_ERR_OK) {
            printError(printableName(path) + ": does not continue the cabinet set (" +
                       describe(e) + ")");
            // After a failed append() the new cabinet is not part of the set, so closing first_
            // would not release it.
            cabd_->close(cabd_, next);
            missingNext_ = name;
            return;
        }
        keepDroppedFiles(std::move(nextFiles), joinedFolder);
        last = next;
    }
}

// Joining two cabinets keeps one entry for a file split between them and drops the second
// cabinet's entries in the joined folder; a file that only starts there would be lost with them.
void Extractor::keepDroppedFiles(std::deque<KeptFile> nextFiles, mscabd_folder* joinedFolder) {
    // Identifies a file by name, offset and length. The NUL separators cannot occur in a name and
    // keep the parts from running together: name "a1" at offset 2 differs from name "a" at offset
    // 12.
    const auto key = [](const char* name, const mscabd_file& f) {
        return std::string(name) + '\0' + std::to_string(f.offset) + '\0' + std::to_string(f.length);
    };
    std::set<std::string> listed;
    for (const mscabd_file* f = first_->files; f != nullptr; f = f->next)
        listed.insert(key(f->filename, *f));
    for (const auto& kept : keptFiles_) listed.insert(key(kept.name.c_str(), kept.file));
    for (auto& candidate : nextFiles) {
        // insert() both tests and records the key, so an entry still in the set's list, already
        // kept, or repeated among the candidates is skipped.
        if (joinedFolder == nullptr || !listed.insert(key(candidate.name.c_str(), candidate.file)).second)
            continue;
        // Pointers into the entry are set only after it has reached its final place. A deque does
        // not move existing elements when it grows at the end, so extractAll() can later hold
        // their addresses.
        KeptFile& kept = keptFiles_.emplace_back(std::move(candidate));
        kept.file.next = nullptr;
        kept.file.filename = kept.name.data();
        // The second cabinet's own folder was merged into this one, so the copied folder pointer
        // must not be used any more.
        kept.file.folder = joinedFolder;
    }
}

// Finds the next cabinet of the set in the first cabinet's folder: by its exact name, else by a
// unique match ignoring ASCII case (stored names come from case-insensitive systems).
bool Extractor::findBeside(const std::string& name, std::string& path) const {
    // The name must be a plain file name, because it is appended to the folder prefix and must not
    // lead out of that folder.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return false;
    struct stat st;
    path = cabinetFolder_ + name;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    DIR* dir = ::opendir(cabinetFolder_.empty() ? "." : cabinetFolder_.c_str());
    if (dir == nullptr) return false;
    // Two names that differ only in case, such as disk2.cab and Disk2.cab, both match DISK2.CAB.
    // The choice would then depend on directory order, so neither is taken.
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (equalsIgnoringCase(entry->d_name, name)) {
            path = cabinetFolder_ + entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Extractor::extractAll() {
    // Files in folder order and by offset within each folder, so that each folder is decompressed
    // once, front to back, whatever order the cabinet lists its files in.
    std::map<const mscabd_folder*, std::size_t> folderIndex;
    for (const mscabd_folder* f = first_->folders; f != nullptr; f = f->next)
        folderIndex.emplace(f, folderIndex.size());
    const std::size_t lastFolder = folderIndex.empty() ? 0 : folderIndex.size() - 1;
    std::vector<std::pair<std::size_t, mscabd_file*>> files;
    const auto add = [&](mscabd_file* f) {
        const auto it = folderIndex.find(f->folder);
        // A file whose folder is not in the list gets an index one past the last folder. It sorts
        // to the end, and decodeOwn() turns it down because no layout has that index.
        files.emplace_back(it == folderIndex.end() ? folderIndex.size() : it->second, f);
    };
    for (mscabd_file* f = first_->files; f != nullptr; f = f->next) add(f);
    for (auto& kept : keptFiles_) add(&kept.file);
    // Being stable, the sort leaves files with the same folder and offset, such as empty ones, in
    // the order in which they were added.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->offset < b.second->offset;
    });
    std::string error;
    // The target is opened only when there is something to extract, and failure there ends the run
    // because no file could be placed.
    if (!files.empty() && !tree_.openTarget(error)) {
        fail(printableName(first_->filename), error);
        return;
    }
    prepareOwnDecoding();
    // Maps a folder index to the reason it became undecodable. Later files of that folder are
    // reported with the same reason instead of decompressing up to the same damage again.
    std::map<std::size_t, std::string> brokenFolders;
    for (const auto& [index, file] : files) {
        const std::string name =
            storedNameToUtf8(file->filename, (file->attribs & MSCAB_ATTRIB_UTF_NAME) != 0);
        const auto broken = brokenFolders.find(index);
        if (broken != brokenFolders.end()) {
            fail(printableName(name), broken->second);
            continue;
        }
        std::string folderError = extractFile(file, name, index, lastFolder);
        if (!folderError.empty()) brokenFolders.emplace(index, std::move(folderError));
    }
}

// Takes one file from stored name to committed output. An empty result means the folder can still
// be used, not that the file succeeded: refused names and write errors call for no skipping of the
// folder's other files.
std::string Extractor::extractFile(mscabd_file* file, const std::string& name,
                                   std::size_t folderIndex, std::size_t lastFolder) {
    const std::string shownName = printableName(name);
    std::string error;
    const auto path = resolveStoredName(name, error);
    if (!path) {
        fail(shownName, "refused stored name (" + error + "), not extracted");
        return {};
    }
    // A file still being written may have the name of a folder about to be made: let it land first,
    // so that the cabinet's order decides which of the two fails.
    auto folder = tree_.folder(path->folders, error, [this] { writer_->finish(); });
    if (!folder) {
        fail(shownName, error + ", not extracted");
        return {};
    }
    // The folder is passed as a copy here because the second begin() below may need it again.
    writer_->begin(folder, path->file, shownName);
    const Own own = decodeOwn(*file, folderIndex);
    // WriteFailed becomes the library's write error, so both decoders share the failure handling
    // below. For the two cases that fall back to the library the value is replaced.
    int e = own == Own::Done ? MSPACK_ERR_OK : MSPACK_ERR_WRITE;
    if (own == Own::NotTaken || own == Own::Abandoned) {
        if (own == Own::Abandoned) {  // the library decodes the file again, reporting its faults
            writer_->discard();
            writer_->begin(std::move(folder), path->file, shownName);
        }
        // sysOpen() hands out an output handle only while this is set, that is, while the writer
        // has a file begun for it.
        outputReady_ = true;
        e = cabd_->extract(cabd_, file, kOutputName);
        outputReady_ = false;
    }
    if (e != MSPACK_ERR_OK) {
        writer_->discard();
        if (e == MSPACK_ERR_WRITE) {  // already reported by the writer
            ok_ = false;
            return {};
        }
        std::string why = describe(e);
        // The library also gives this error for a file whose data crosses into a cabinet that was
        // not joined. The set flags, the folder's position and missingNext_ tell that case from
        // real damage, so that a clearer reason can be shown.
        const bool incompleteSet = e == MSPACK_ERR_DATAFORMAT;
        if (incompleteSet && folderIndex == 0 && (first_->flags & MSCAB_HDR_PREVCAB) != 0) {
            const char* prev = first_->prevname != nullptr ? first_->prevname : "";
            why = "its data begins in the previous cabinet \"" + printableName(prev) +
                  "\" of the set, not extracted";
        } else if (incompleteSet && folderIndex == lastFolder && !missingNext_.empty()) {
            why = "its data continues in the next cabinet \"" + printableName(missingNext_) +
                  "\", which is not beside the first one, not extracted";
        }
        fail(shownName, why);
        return isDataError(e) ? why : std::string();
    }
    FileMeta meta;
    // A stored time that is not valid gives no value, and the file then keeps the time at which it
    // was written.
    meta.modified = storedTimeToEpoch({file->date_y, static_cast<unsigned char>(file->date_m),
                                       static_cast<unsigned char>(file->date_d),
                                       static_cast<unsigned char>(file->time_h),
                                       static_cast<unsigned char>(file->time_m),
                                       static_cast<unsigned char>(file->time_s)});
    meta.readOnly = (file->attribs & MSCAB_ATTRIB_RDONLY) != 0;
    // Attributes are recorded only if one of these three is set, as read-only alone is expressed
    // by the file mode. The mask drops the bits for execution and name encoding: 0xA1 is recorded
    // as 0x21.
    constexpr int kDosOnly = MSCAB_ATTRIB_HIDDEN | MSCAB_ATTRIB_SYSTEM | MSCAB_ATTRIB_ARCH;
    if ((file->attribs & kDosOnly) != 0)
        meta.dosAttributes = static_cast<unsigned>(file->attribs) & 0x27u;
    // This only queues the final steps; a failure in them shows up in writer_->finish().
    writer_->commit(meta);
    return {};
}

// The own MSZIP decoder serves a cabinet that is not part of a set, whose folders read from its
// header agree with the library's.
void Extractor::prepareOwnDecoding() {
    if (mszip_ != Mszip::Own || (first_->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB)) != 0 ||
        first_->next != nullptr || !keptFiles_.empty())
        return;
    // A descriptor separate from the library's handles, kept open for the decoder until the
    // destructor. Each early return from here on leaves decoder_ null, which makes decodeOwn()
    // pass every file to the library.
    cabinetFd_ = ::open(cabinetPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (cabinetFd_ < 0) return;
    auto layouts = readFolderLayouts(cabinetFd_);
    if (!layouts) return;
    std::size_t i = 0;
    for (const mscabd_folder* f = first_->folders; f != nullptr; f = f->next, ++i)
        if (i >= layouts->size() || (*layouts)[i].blocks != f->num_blocks ||
            (*layouts)[i].compression != f->comp_type)
            return;
    // The loop stops at the library's last folder, so layouts left over are a disagreement too.
    if (i != layouts->size()) return;
    layouts_ = std::move(*layouts);
    leftToLibrary_.assign(layouts_.size(), false);
    decoder_ = std::make_unique<MszipDecoder>(cabinetFd_);
}

// Feeds the writer the parts of the decoded frames that overlap the file's range. The decoder
// keeps its frame between calls, so consecutive files continue where the last one ended. NotTaken
// promises that nothing was written.
Extractor::Own Extractor::decodeOwn(const mscabd_file& file, std::size_t folderIndex) {
    constexpr std::uint64_t kFrame = 32768;
    if (!decoder_ || folderIndex >= layouts_.size() || leftToLibrary_[folderIndex] ||
        (layouts_[folderIndex].compression & 0x000F) != MSCAB_COMP_MSZIP)
        return Own::NotTaken;
    const std::uint64_t begin = file.offset, end = begin + file.length;
    // Beyond the folder's blocks: the library reports it.
    if (end > layouts_[folderIndex].blocks * kFrame) return Own::NotTaken;
    // Files come by offset within a folder; one that starts earlier than the frame at hand (a
    // repeated range) starts the folder again.
    if (decoderFolder_ != folderIndex || begin < decoder_->frameStart()) {
        decoder_->start(layouts_[folderIndex]);
        decoderFolder_ = folderIndex;
    }
    bool wrote = false;
    while (true) {
        const std::uint64_t frameStart = decoder_->frameStart();
        const std::uint64_t frameEnd = frameStart + decoder_->frameSize();
        // A file at offset 40000 with length 30000 ends at 70000. With full frames it takes 25536
        // bytes from the frame at 32768 and the remaining 4464 from the frame at 65536; earlier
        // frames give an empty overlap and are only passed through.
        const std::uint64_t from = std::max(begin, frameStart), to = std::min(end, frameEnd);
        if (from < to) {
            if (!writer_->write(decoder_->frame() + (from - frameStart), to - from)) return Own::WriteFailed;
            wrote = true;
        }
        // Tested before next(), so that a following file starting in this same frame still finds
        // it.
        if (frameEnd >= end) return Own::Done;
        if (!decoder_->next()) {
            // From now on the folder's later files go straight to the library, without another
            // attempt by the own decoder.
            leftToLibrary_[folderIndex] = true;
            decoderFolder_ = static_cast<std::size_t>(-1);
            // With nothing written, the output already begun can be used as it is; otherwise
            // extractFile() must discard it and begin afresh.
            return wrote ? Own::Abandoned : Own::NotTaken;
        }
    }
}

// --- mspack_system adapter -----------------------------------------------------------------------

mspack_file* Extractor::sysOpen(mspack_system* sys, const char* name, int mode) {
    Extractor* self = static_cast<System*>(sys)->owner;
    if (mode == MSPACK_SYS_OPEN_WRITE) {
        // The library may write only to the output that extractFile() has begun; any other name or
        // moment is refused.
        if (!self->outputReady_ || std::strcmp(name, kOutputName) != 0) return nullptr;
        auto* h = new OutputHandle;
        h->output = true;
        h->writer = self->writer_.get();
        // Converted to Handle* before the reinterpret_cast, because the callbacks cast back to
        // exactly that type.
        return reinterpret_cast<mspack_file*>(static_cast<Handle*>(h));
    }
    if (mode != MSPACK_SYS_OPEN_READ) return nullptr;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        self->lastOpenErrno_ = errno;
        return nullptr;
    }
    struct stat st;
    int problem = 0;
    // Opening a directory for reading succeeds, so it is caught here to give a clear message
    // instead of a later read error.
    if (::fstat(fd, &st) != 0) problem = errno;
    else if (S_ISDIR(st.st_mode)) problem = EISDIR;
    if (problem != 0) {
        self->lastOpenErrno_ = problem;
        ::close(fd);
        return nullptr;
    }
    auto* h = new InputHandle;
    h->output = false;
    h->fd = fd;
    return reinterpret_cast<mspack_file*>(static_cast<Handle*>(h));
}

// Closing an output handle neither commits nor discards the file; extractFile() does that once it
// knows the result of extract().
void Extractor::sysClose(mspack_file* file) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h == nullptr) return;
    if (h->output) {
        delete static_cast<OutputHandle*>(h);
    } else {
        auto* in = static_cast<InputHandle*>(h);
        ::close(in->fd);
        delete in;
    }
}

// Returns the number of bytes read, which is short only at the end of the file or when an error
// follows bytes already delivered. The loop serves what the buffer holds, then refills it or reads
// past it.
int Extractor::sysRead(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h == nullptr || h->output || bytes < 0) return -1;
    auto* in = static_cast<InputHandle*>(h);
    char* dest = static_cast<char*>(buffer);
    std::size_t want = static_cast<std::size_t>(bytes);
    std::size_t done = 0;
    while (want > 0) {
        if (in->pos >= in->bufStart && in->pos < in->bufStart + static_cast<off_t>(in->bufLen)) {
            const std::size_t at = static_cast<std::size_t>(in->pos - in->bufStart);
            const std::size_t n = std::min(want, in->bufLen - at);
            std::memcpy(dest + done, in->buf.get() + at, n);
            done += n;
            want -= n;
            in->pos += static_cast<off_t>(n);
            continue;
        }
        // Large requests skip the buffer to save a copy. With 1000 bytes buffered, a request for
        // 300000 copies those and reads the other 299000 straight into the caller's memory.
        const bool direct = want >= kReadBufferSize;
        char* target = direct ? dest + done : in->buf.get();
        const std::size_t size = direct ? want : kReadBufferSize;
        ssize_t n;
        do n = ::pread(in->fd, target, size, in->pos);
        while (n < 0 && errno == EINTR);
        if (n < 0) return done > 0 ? static_cast<int>(done) : -1;
        if (n == 0) break;
        if (direct) {
            done += static_cast<std::size_t>(n);
            want -= static_cast<std::size_t>(n);
            in->pos += n;
        } else {
            // Only the window moves here; the next round copies from it and advances pos.
            in->bufStart = in->pos;
            in->bufLen = static_cast<std::size_t>(n);
        }
    }
    return static_cast<int>(done);
}

int Extractor::sysWrite(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h == nullptr || !h->output || bytes < 0) return -1;
    auto* out = static_cast<OutputHandle*>(h);
    // A failed write gives -1, which makes the library stop with its write error.
    return out->writer->write(buffer, static_cast<std::size_t>(bytes)) ? bytes : -1;
}

int Extractor::sysSeek(mspack_file* file, off_t offset, int mode) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h == nullptr || h->output) return -1;
    auto* in = static_cast<InputHandle*>(h);
    off_t base;
    switch (mode) {
    case MSPACK_SYS_SEEK_START:
        base = 0;
        break;
    case MSPACK_SYS_SEEK_CUR:
        base = in->pos;
        break;
    case MSPACK_SYS_SEEK_END: {
        struct stat st;
        if (::fstat(in->fd, &st) != 0) return -1;
        base = st.st_size;
        break;
    }
    default:
        return -1;
    }
    // The first test avoids signed overflow in the sum. Offsets that are negative or zero cannot
    // overflow, as base is never negative.
    if ((offset > 0 && base > std::numeric_limits<off_t>::max() - offset) || base + offset < 0)
        return -1;
    // A position past the end is accepted, and the next read returns 0 bytes. The buffer is kept,
    // so a short seek within its window costs no new read.
    in->pos = base + offset;
    return 0;
}

off_t Extractor::sysTell(mspack_file* file) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (h == nullptr || h->output) return -1;
    return static_cast<InputHandle*>(h)->pos;
}

void Extractor::sysMessage(mspack_file*, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf() uses up args while measuring the text, so the formatting pass needs
    // its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // The extra byte is the terminating NUL, which lands on the string's own terminator.
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    printError(printableName(text));
}

void* Extractor::sysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }

void Extractor::sysFree(void* ptr) { std::free(ptr); }

// libmspack passes the source first, the reverse of memcpy().
void Extractor::sysCopy(void* src, void* dest, size_t bytes) { std::memcpy(dest, src, bytes); }

}  // namespace cabunpack
