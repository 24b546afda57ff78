/*
 * Answers which function creates the adapter that serves an interface for a type, and which one
 * creates a class by name. Records are live, registered by code in the process, or dormant, read
 * from dictionary files. When a lookup lands on a dormant record, its library is loaded, its
 * registrations add live records, and the lookup is tried again. Interface queries first read a
 * cache under a shared lock, and only on a miss take the registry mutex. Where both locks are
 * held, the registry mutex is taken first.
 */
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorFiles.h"
#include "Kernbase/QorFolders.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectAnchor.h"
#include "QorRegistry.h"

#include <dirent.h>
#include <dlfcn.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <cstring>
#include <unordered_map>
#include <unistd.h>

void QorDictionaryWarn(const std::string& text);

namespace {

// These names stand for "extends nothing". They must not become keys of the type index, or
// unrelated classes would share one entry.
bool IsNoType(const std::string& t) { return t.empty() || t == "QorNull" || t == "QorNULL"; }

// One class serving one interface for one or more types. A live record holds meta objects and the
// creation function; a dormant one holds only text and the library to load.
struct ExtRecord {
  bool live = false;
  bool dead = false;  // superseded (library loaded) or unusable (library failed)
  std::string className;
  std::string interfaceName;
  std::string library;
  int classKind = 0;
  QorMetaClass* classMeta = nullptr;      // live
  QorMetaClass* interfaceMeta = nullptr;  // live
  QorTieCreateFunction create = nullptr;  // live
  std::vector<std::string> fileLateTypes; // dormant
  std::string fileIid;                    // dormant: resolved lazily through interface records
  std::string precondName;                // dormant

  std::vector<std::string> LateTypes() const
  {
    std::vector<std::string> r;
    if (live) {
      for (auto& t : classMeta->GetLateTypes())
        if (!IsNoType(t)) r.push_back(t);
      // A class of kind QorKindClass also serves its own name. Dormant records need no such step,
      // as QorDictionaryWriteFile writes the list returned here, own name included.
      if (classKind == QorKindClass) r.push_back(className);
    } else {
      for (auto& t : fileLateTypes)
        if (!IsNoType(t)) r.push_back(t);
    }
    return r;
  }
};

struct IfaceRecord {
  bool live = false;
  std::string name;
  GUID iid{};
  std::string parent;
  std::string library;
  QorMetaClass* meta = nullptr;
};

struct CmdRecord {
  bool live = false;
  bool dead = false;
  std::string className;
  std::string library;
  QorCommandCreateFunction create = nullptr;
};

// Hashes the two 8-byte halves, copied out with memcpy so that alignment does not matter. Without
// the multiplication, every identifier with two equal halves would hash like zero.
struct GuidHash {
  size_t operator()(const GUID& g) const
  {
    uint64_t a, b;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

// What a resolved (type, interface) pair calls; a null create means "no such interface".
struct ResolvedCall {
  // The precondition is kept beside the function and not its answer, because the answer can differ
  // between objects of the same type.
  QorTieCreateFunction create = nullptr;
  QorPreconditionFunction precond = nullptr;
};

struct PrecondBinding {
  std::string className, interfaceName, functionName, library;
  QorPreconditionFunction function;
};

// Records are held by unique_ptr so that the raw pointers in the indexes stay valid while the
// vectors grow. Only a rescan deletes records, and it rebuilds the indexes.
struct Registry {
  // Recursive because opening a library under this lock runs its static registrations, which lock
  // again on the same thread.
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<ExtRecord>> exts;
  std::vector<std::unique_ptr<IfaceRecord>> ifaces;
  std::vector<std::unique_ptr<CmdRecord>> cmds;
  std::vector<PrecondBinding> preconds;
  std::map<std::string, QorMetaClass*> classMetas;
  std::map<std::string, QorMetaClass*> lateTypeMetas;
  std::map<std::string, std::string> lateTypeParents;
  std::map<std::string, std::string> libraryFolders;  // from dictionary files
  std::set<std::string> loadedLibraries;             // loaded by the dictionary
  // A library that failed is not tried again until QorDictionaryRescan empties this set.
  std::set<std::string> failedLibraries;
  bool filesRead = false;
  bool indexDirty = true;
  std::map<std::string, std::vector<ExtRecord*>> byType;
  // Hashed look-ups; an interface's live record is preferred over its dormant one.
  std::unordered_map<GUID, IfaceRecord*, GuidHash> ifaceById;
  std::unordered_map<std::string, IfaceRecord*> ifaceByName;
  std::unordered_map<std::string, std::vector<CmdRecord*>> cmdsByName;
  // The zero byte keeps pairs apart: class "AB" with interface "C" must not meet class "A" with
  // interface "BC".
  std::unordered_map<std::string, QorPreconditionFunction> precondByPair;  // class + '\0' + interface
  std::unordered_map<QorMetaClass*, std::vector<ExtRecord*>> liveExtsByIface;
  std::unordered_map<std::string, std::string> classLibrary;  // class name -> library defining it
  std::vector<std::string> conflicts;                          // records refused or doubled, both libraries named
  // Caches valid until the next change of records, types or files (cleared by Reindex).
  std::unordered_map<std::string, std::vector<std::string>> chainCache;
  std::unordered_map<std::string, ExtRecord*> resolveCache;  // type + raw IID -> record or null
  // Resolutions of live records, read without the registry lock; emptied by every change (Dirty).
  std::shared_mutex fastMutex;
  std::unordered_map<std::string, ResolvedCall> fastCache;

  // Records, types or files changed: indexes and caches must be recomputed.
  void Dirty()
  {
    // The indexes under the mutex are only marked and rebuilt at the next Reindex. The fast cache
    // has to be emptied at once, as its readers do not look at the flag.
    indexDirty = true;
    std::unique_lock<std::shared_mutex> lock(fastMutex);
    fastCache.clear();
  }

  void IndexIface(IfaceRecord* i)
  {
    auto put = [&](IfaceRecord*& slot) {
      // A live record takes the slot from a dormant one; between two of the same state, the first
      // stays.
      if (!slot || (i->live && !slot->live)) slot = i;
    };
    if (i->live) {  // a dormant record of the same name or identifier no longer answers
      auto n = ifaceByName.find(i->name);
      if (n != ifaceByName.end() && !n->second->live && n->second->iid != i->iid) ifaceById.erase(n->second->iid);
    }
    put(ifaceById[i->iid]);
    put(ifaceByName[i->name]);
  }
  void IndexCmd(CmdRecord* c) { cmdsByName[c->className].push_back(c); }
  // Needed after records have been deleted, since these maps hold raw pointers to them.
  void ReindexLists()
  {
    ifaceById.clear();
    ifaceByName.clear();
    cmdsByName.clear();
    for (auto& i : ifaces) IndexIface(i.get());
    for (auto& c : cmds) IndexCmd(c.get());
  }

  IfaceRecord* FindIface(const GUID& iid)
  {
    auto it = ifaceById.find(iid);
    return it == ifaceById.end() ? nullptr : it->second;
  }
  IfaceRecord* FindIface(const std::string& name)
  {
    auto it = ifaceByName.find(name);
    return it == ifaceByName.end() ? nullptr : it->second;
  }

  // Records the library defining a class; a second library naming the same class is a conflict.
  void NoteClass(const std::string& className, const std::string& library)
  {
    // An empty library means the address lies in no shared object; there is then no owner to
    // compare.
    if (library.empty()) return;
    auto [it, added] = classLibrary.emplace(className, library);
    if (!added && it->second != library)
      Conflict("class " + className + " is defined twice: in " + it->second + " and in " + library);
  }

  void Conflict(const std::string& text)
  {
    conflicts.push_back(text);
    QorDictionaryWarn(text);
  }

  // Adds an interface record unless its name or identifier is taken; a clash names both libraries.
  bool AddIface(std::unique_ptr<IfaceRecord> rec)
  {
    if (IfaceRecord* same = FindIface(rec->name)) {
      if (same->iid != rec->iid) {
        char a[39], b[39];
        QorGuidToString(same->iid, a);
        QorGuidToString(rec->iid, b);
        Conflict("interface " + rec->name + " has two identifiers: " + a + " in " + same->library + ", " + b +
                 " in " + rec->library);
        if (!rec->live || same->live) return false;  // a live record replaces a dormant one
      } else if (!rec->live || same->live) {
        // The same name with the same identifier is a plain repetition and no conflict; it is
        // added only when a live record follows a dormant one.
        return false;
      }
    } else if (IfaceRecord* other = FindIface(rec->iid)) {
      char a[39];
      QorGuidToString(rec->iid, a);
      Conflict(std::string("identifier ") + a + " names two interfaces: " + other->name + " in " + other->library +
               ", " + rec->name + " in " + rec->library);
      if (!rec->live || other->live) return false;
    }
    // The pointer is taken before the move, as rec is empty once the vector owns the record.
    IfaceRecord* raw = rec.get();
    ifaces.push_back(std::move(rec));
    IndexIface(raw);
    return true;
  }

  // True when interface name is iid's interface or derives it.
  bool InterfaceDerives(const std::string& name, const GUID& iid)
  {
    std::string n = name;
    // Walks up by parent name. The limit of 64 ends the walk even if parent names read from files
    // form a loop.
    for (int depth = 0; depth < 64 && !n.empty(); ++depth) {
      IfaceRecord* r = FindIface(n);
      if (!r) return false;
      if (r->iid == iid) return true;
      n = r->parent;
    }
    return false;
  }

  bool RecordIid(ExtRecord* r, GUID& out)
  {
    if (r->live) {
      out = r->interfaceMeta->GetClassId();
      return true;
    }
    // A dormant record knows its interface by name. The interface's own record is asked first, and
    // the iid= field of the file serves only when there is none. False means that neither gives an
    // identifier, and Resolve then cannot match the record by identifier.
    IfaceRecord* i = FindIface(r->interfaceName);
    if (i) {
      out = i->iid;
      return true;
    }
    return QorGuidFromString(r->fileIid.c_str(), out) != 0;
  }

  void Reindex()
  {
    if (!indexDirty) return;
    byType.clear();
    // Follows the order of registration, which Resolve relies on: within one type the first record
    // wins.
    for (auto& r : exts) {
      if (r->dead) continue;
      for (auto& t : r->LateTypes()) byType[t].push_back(r.get());
    }
    chainCache.clear();
    resolveCache.clear();
    indexDirty = false;
  }

  // Null when the pair has no precondition, and the interface is then served unconditionally.
  QorPreconditionFunction PrecondOf(const ExtRecord* r)
  {
    auto it = precondByPair.find(r->className + '\0' + r->interfaceName);
    return it == precondByPair.end() ? nullptr : it->second;
  }
};

Registry& R()
{
  static Registry* registry = new Registry;  // never destroyed: static destructors may still use it
  return *registry;
}

std::string BaseName(const std::string& path)
{
  auto p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Drops the folder, a leading "lib" and everything from ".so" on: "libKernbase.so.2" gives
// "Kernbase".
std::string LibraryNameFromFile(const std::string& file)
{
  std::string b = BaseName(file);
  if (b.rfind("lib", 0) == 0) b = b.substr(3);
  auto p = b.find(".so");
  if (p != std::string::npos) b = b.substr(0, p);
  return b;
}

std::vector<std::string> Split(const std::string& s, char sep)
{
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) out.push_back(cur);
  return out;
}

bool LibraryLoadedNow(const std::string& library)
{
  std::string soname = "lib" + library + ".so";
  // With RTLD_NOLOAD, dlopen gives a handle only if the library is already in the process. The
  // handle still counts as a reference, hence the dlclose.
  void* h = dlopen(soname.c_str(), RTLD_NOLOAD | RTLD_LAZY);
  if (h) {
    dlclose(h);
    return true;
  }
  return false;
}

// The records of one dictionary file, each with its library.
struct ParsedDictionary {
  std::vector<std::unique_ptr<IfaceRecord>> ifaces;
  std::vector<std::unique_ptr<ExtRecord>> exts;
  std::vector<std::unique_ptr<CmdRecord>> cmds;
  std::vector<std::pair<std::string, std::string>> libraries;  // library, folder
};

// Parses without touching the registry, so QorDictionaryConflicts can read files without
// registering them. An unreadable file gives an empty result, and a malformed interface or
// extension line is warned about and skipped.
ParsedDictionary ParseFile(const std::string& path)
{
  ParsedDictionary d;
  std::string text;
  if (QorReadWholeFile(path, text) != 0) return d;
  std::string folder = path.substr(0, path.rfind('/'));
  // The default owner, taken from the file name; a "library" line replaces it for the records that
  // follow.
  std::string library = LibraryNameFromFile(path.substr(0, path.rfind('.')));
  QorForEachLine(text, [&](std::string_view line, int lineNo) {
    if (line.empty() || line[0] == '#') return;
    std::istringstream ls{std::string(line)};
    std::string tag;
    ls >> tag;
    if (tag == "library") {
      ls >> library;
      d.libraries.emplace_back(library, folder);
    } else if (tag == "iface") {
      auto rec = std::make_unique<IfaceRecord>();
      std::string iid;
      ls >> rec->name >> iid >> rec->parent;
      // Fields are separated by blanks, so an absent parent needs a visible mark.
      if (rec->parent == "-") rec->parent.clear();
      if (rec->name.empty() || !QorGuidFromString(iid.c_str(), rec->iid)) {
        QorDictionaryWarn(path + ":" + std::to_string(lineNo) + ": malformed interface record");
        return;
      }
      rec->library = library;
      d.ifaces.push_back(std::move(rec));
    } else if (tag == "ext") {
      auto rec = std::make_unique<ExtRecord>();
      std::string types, extra;
      ls >> rec->className >> rec->classKind >> rec->interfaceName >> types;
      // Optional fields may come in any order, and unknown ones are ignored. The offsets 8 and 4
      // are the lengths of "precond=" and "iid=".
      while (ls >> extra) {
        if (extra.rfind("precond=", 0) == 0) rec->precondName = extra.substr(8);
        if (extra.rfind("iid=", 0) == 0) rec->fileIid = extra.substr(4);
      }
      if (rec->className.empty() || rec->interfaceName.empty() || types.empty()) {
        QorDictionaryWarn(path + ":" + std::to_string(lineNo) + ": malformed extension record");
        return;
      }
      rec->fileLateTypes = Split(types, ',');
      rec->library = library;
      d.exts.push_back(std::move(rec));
    } else if (tag == "class") {
      auto rec = std::make_unique<CmdRecord>();
      ls >> rec->className;
      if (rec->className.empty()) return;
      rec->library = library;
      d.cmds.push_back(std::move(rec));
    }
  });
  return d;
}

void ReadFile(Registry& r, const std::string& path)
{
  ParsedDictionary d = ParseFile(path);
  // The first file that names a library decides its folder.
  for (auto& [library, folder] : d.libraries)
    if (!r.libraryFolders.count(library)) r.libraryFolders[library] = folder;
  // Interface records are offered even for loaded libraries; AddIface turns them away when a live
  // record holds the name or the identifier.
  for (auto& rec : d.ifaces) r.AddIface(std::move(rec));
  // A loaded library's records are live already.
  std::map<std::string, bool> loaded;
  auto isLoaded = [&](const std::string& lib) {
    auto it = loaded.find(lib);
    // Remembered per library, so a file with many records asks the loader once.
    return it != loaded.end() ? it->second : (loaded[lib] = LibraryLoadedNow(lib));
  };
  for (auto& rec : d.exts) {
    if (isLoaded(rec->library)) continue;
    r.NoteClass(rec->className, rec->library);
    r.exts.push_back(std::move(rec));
  }
  for (auto& rec : d.cmds) {
    if (isLoaded(rec->library)) continue;
    r.NoteClass(rec->className, rec->library);
    // Commands are indexed as they arrive, while extensions wait for the Reindex that Dirty below
    // brings about.
    r.IndexCmd(rec.get());
    r.cmds.push_back(std::move(rec));
  }
  r.Dirty();
}

// The dictionary files of a folder, in name order.
std::vector<std::string> DictionaryFilesOf(const std::string& folder)
{
  std::vector<std::string> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The suffix has 8 characters; a file named only ".qordict" is passed over.
      if (n.size() > 8 && n.compare(n.size() - 8, 8, ".qordict") == 0) files.push_back(folder + "/" + n);
    }
    closedir(d);
  }
  // readdir gives no fixed order. Sorting makes the choice between competing records the same on
  // every machine.
  std::sort(files.begin(), files.end());
  return files;
}

void EnsureFilesRead(Registry& r)
{
  if (r.filesRead) return;
  // Set before reading, so that a call coming back here meanwhile does not start over.
  r.filesRead = true;
  for (auto& folder : QorDictionaryFolders())
    for (auto& f : DictionaryFilesOf(folder)) ReadFile(r, f);
}

// Dormant records of a library are superseded once it is loaded.
void RetireDormant(Registry& r, const std::string& library)
{
  // Also called after a failed load, so that the library's records are no longer chosen. Interface
  // records are left out: names and identifiers still answer for a library that is loaded or
  // unusable.
  for (auto& e : r.exts)
    if (!e->live && e->library == library) e->dead = true;
  for (auto& c : r.cmds)
    if (!c->live && c->library == library) c->dead = true;
  r.Dirty();
}

// The caller must hold the registry mutex. Each outcome is remembered, so a library is opened, or
// its failure reported, only once between rescans.
bool LoadLibraryLocked(Registry& r, const std::string& library)
{
  if (library.empty()) return false;
  if (r.loadedLibraries.count(library)) return true;
  if (r.failedLibraries.count(library)) return false;
  // The name becomes part of a path; a separator or ".." would lead out of the dictionary folders.
  if (library.find('/') != std::string::npos || library.find("..") != std::string::npos) {
    r.failedLibraries.insert(library);
    QorDictionaryWarn("refused library name \"" + library + "\"");
    return false;
  }
  // Covers libraries linked to the program or opened by other code: their dormant records are
  // retired without opening anything.
  if (LibraryLoadedNow(library)) {
    r.loadedLibraries.insert(library);
    RetireDormant(r, library);
    return true;
  }
  std::string file = "lib" + library + ".so";
  std::vector<std::string> candidates;
  auto f = r.libraryFolders.find(library);
  // The folder of the file that announced the library comes before the general search folders.
  if (f != r.libraryFolders.end()) candidates.push_back(f->second + "/" + file);
  for (auto& folder : QorDictionaryFolders()) candidates.push_back(folder + "/" + file);
  std::string lastError = "not found";
  for (auto& c : candidates) {
    if (access(c.c_str(), F_OK) != 0) continue;
    // Clears an older error, so that the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here and not at a first call later; RTLD_GLOBAL
    // offers the library's symbols to those opened after it.
    void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (h) {
      r.loadedLibraries.insert(library);
      RetireDormant(r, library);
      return true;
    }
    const char* e = dlerror();
    lastError = e ? e : "dlopen failed";
    // The first file that exists decides. A file that cannot be opened ends the search, and its
    // error is the one reported.
    break;
  }
  r.failedLibraries.insert(library);
  RetireDormant(r, library);
  QorDictionaryWarn("cannot load library \"" + library + "\": " + lastError);
  return false;
}

// Parent of a type: its declared late-type parent, else its class's base class; "" when none.
std::string ParentLocked(Registry& r, const std::string& type)
{
  auto it = r.lateTypeParents.find(type);
  // A declared parent wins over the C++ base even when it is empty, so a type declared without a
  // parent ends its chain here.
  if (it != r.lateTypeParents.end()) return it->second;
  auto c = r.classMetas.find(type);
  if (c != r.classMetas.end() && c->second->GetBaseMetaObject()) return c->second->GetBaseMetaObject()->IsA();
  return "";
}

// Type chain of a type name, cached until the next change.
const std::vector<std::string>& TypeChainLocked(Registry& r, const std::string& type)
{
  auto it = r.chainCache.find(type);
  if (it != r.chainCache.end()) return it->second;
  std::vector<std::string> chain;
  std::string t = type;
  while (!t.empty() && chain.size() < 256) {
    // A chain can mix declared parents and class bases, which together may form a loop that
    // QorDeclareLateType cannot see. Meeting a type twice ends the chain.
    if (std::find(chain.begin(), chain.end(), t) != chain.end()) break;
    if (!IsNoType(t)) chain.push_back(t);
    t = ParentLocked(r, t);
  }
  // The returned reference points into the cache and lasts until Reindex clears it; keep the mutex
  // held while using it.
  return r.chainCache.emplace(type, std::move(chain)).first->second;
}

// The record serving iid for a type chain: most specific type first, the first record registered
// within a type; else a record of an interface deriving iid.
ExtRecord* Resolve(Registry& r, const std::vector<std::string>& chain, const GUID& iid)
{
  for (auto& t : chain) {
    auto it = r.byType.find(t);
    if (it == r.byType.end()) continue;
    for (ExtRecord* rec : it->second) {
      GUID rid;
      if (!rec->dead && r.RecordIid(rec, rid) && rid == iid) return rec;
    }
  }
  for (auto& t : chain) {
    auto it = r.byType.find(t);
    if (it == r.byType.end()) continue;
    for (ExtRecord* rec : it->second)
      if (!rec->dead && r.InterfaceDerives(rec->interfaceName, iid)) return rec;
  }
  return nullptr;
}

// Key of the resolution caches: type + raw IID.
std::string ResolveKey(const std::string& type, const GUID& iid)
{
  std::string key = type;
  // Ends the type name, so that bytes of the identifier cannot be read as part of it.
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&iid), sizeof(GUID));
  return key;
}

// Resolve for a type, cached until the next change.
ExtRecord* ResolveCached(Registry& r, const std::string& key, const std::string& type, const GUID& iid)
{
  auto cached = r.resolveCache.find(key);
  // A null result is stored as well, so repeated misses do not walk the chain again.
  if (cached == r.resolveCache.end()) cached = r.resolveCache.emplace(key, Resolve(r, TypeChainLocked(r, type), iid)).first;
  return cached->second;
}

// In-progress resolutions: a nested query of the same (object, interface) fails.
thread_local std::vector<std::pair<const QorBaseUnknown*, GUID>> tResolving;

// Marks one (object, interface) pair as being resolved on this thread. If the pair is already
// there, entered stays false and the caller must give up.
struct ResolveGuard {
  bool entered = false;
  ResolveGuard(const QorBaseUnknown* o, const GUID& iid)
  {
    for (auto& p : tResolving)
      if (p.first == o && p.second == iid) return;
    tResolving.emplace_back(o, iid);
    entered = true;
  }
  ~ResolveGuard()
  {
    // Guards end in the reverse order of their start, so the last entry is this one's own.
    if (entered) tResolving.pop_back();
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
std::string QorLibraryOfAddress(const void* address)
{
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname) return "";
  std::string f = info.dli_fname;
  // An address in the main program gives a file without ".so"; the empty answer means "no
  // library".
  if (f.find(".so") == std::string::npos) return "";
  return LibraryNameFromFile(f);
}

void QorRegistryTouch()
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.Dirty();
}

QorMetaClass* QorRegistryBaseMeta()
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.classMetas.find("QorBaseUnknown");
  if (it != r.classMetas.end()) return it->second;
  QorMetaClass* m = new QorMetaClass(&IID_QorBaseUnknown, "QorBaseUnknown", nullptr, nullptr, QorKindClass);
  m->SetFWname("Kernbase");
  r.classMetas["QorBaseUnknown"] = m;
  return m;
}

QorMetaClass* fct_RetrieveMetaObject(const char* className, int kind, QorMetaClass* base, const char* lateType,
                                     const char* frameworkName)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.classMetas.find(className);
  // One meta object per class name: a later call gets the first one back, and its kind, base and
  // late type are ignored.
  if (it != r.classMetas.end()) return it->second;
  QorMetaClass* m = new QorMetaClass(nullptr, className, base, nullptr, kind);
  m->SetFWname(frameworkName);
  if (lateType && !IsNoType(lateType)) m->SetExtensionOf(fct_FindMetaObject(lateType));
  r.classMetas[className] = m;
  // A new class can lengthen the chain of types that were resolved before it existed, so cached
  // answers must go.
  r.Dirty();
  return m;
}

QorMetaClass* fct_FindMetaObject(const char* lateType)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::string t = lateType ? lateType : "";
  auto it = r.lateTypeMetas.find(t);
  if (it != r.lateTypeMetas.end()) return it->second;
  QorMetaClass* m = new QorMetaClass(nullptr, t.c_str(), nullptr, nullptr, QorKindLateType);
  r.lateTypeMetas[t] = m;
  return m;
}

void AddDictionary(const IID& iid, const CLSID&, const char* name, const char*, const char* library,
                   QorMetaClass* meta, const char*, const char*, int, int, int)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto rec = std::make_unique<IfaceRecord>();
  rec->live = true;
  rec->name = name;
  rec->iid = iid;
  rec->meta = meta;
  QorMetaClass* parent = meta ? meta->GetBaseMetaObject() : nullptr;
  // Only an interface counts as parent; a base that is a plain class ends the walk in
  // InterfaceDerives.
  if (parent && parent->GetTypeOfClass() == QorKindInterface) rec->parent = parent->IsA();
  // Without a given name, the library is the one holding the identifier constant.
  rec->library = library && *library ? library : QorLibraryOfAddress(&iid);
  if (r.AddIface(std::move(rec))) r.Dirty();
}

QorFillDictionary::QorFillDictionary(const IID&, const CLSID&, QorMetaClass*, void*) {}

QorFillDictionary::QorFillDictionary(QorMetaClass* classMeta, QorMetaClass* interfaceMeta,
                                     QorTieCreateFunction create, void*)
{
  if (!classMeta || !interfaceMeta || !create) return;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::vector<ExtRecord*>& sameIface = r.liveExtsByIface[interfaceMeta];
  for (ExtRecord* e : sameIface)
    if (e->classMeta == classMeta) return;  // identical
  auto rec = std::make_unique<ExtRecord>();
  rec->live = true;
  rec->className = classMeta->IsA();
  rec->interfaceName = interfaceMeta->IsA();
  rec->classKind = classMeta->GetTypeOfClass();
  rec->classMeta = classMeta;
  rec->interfaceMeta = interfaceMeta;
  rec->create = create;
  rec->library = QorLibraryOfAddress(reinterpret_cast<const void*>(create));
  // A different class already serving (type, interface) keeps it: warn.
  for (auto& t : rec->LateTypes())
    for (ExtRecord* e : sameIface)
      if (!e->dead) {
        // Despite the warning, the record is added below: the earlier class keeps winning for this
        // type by order, while the new one serves its other types.
        auto lt = e->LateTypes();
        if (std::find(lt.begin(), lt.end(), t) != lt.end())
          QorDictionaryWarn("extension " + rec->className + " of " + t + " for " + rec->interfaceName +
                            " ignored: served by " + e->className);
      }
  r.NoteClass(rec->className, rec->library);
  sameIface.push_back(rec.get());
  r.exts.push_back(std::move(rec));
  r.Dirty();
}

QorFillCommandDictionary::QorFillCommandDictionary(const char* className, QorCommandCreateFunction create)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto same = r.cmdsByName.find(className);
  // The first live creator of a class name stays; a dormant record of that name does not block
  // this one.
  if (same != r.cmdsByName.end())
    for (CmdRecord* c : same->second)
      if (c->live) return;
  auto rec = std::make_unique<CmdRecord>();
  rec->live = true;
  rec->className = className;
  rec->create = create;
  rec->library = QorLibraryOfAddress(reinterpret_cast<const void*>(create));
  r.NoteClass(rec->className, rec->library);
  // The command index is updated in place, and no cached resolution depends on it, so Dirty is not
  // needed.
  r.IndexCmd(rec.get());
  r.cmds.push_back(std::move(rec));
}

QorFillPrecondition::QorFillPrecondition(const char* className, const char* interfaceName, const char* functionName,
                                         QorPreconditionFunction function)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.preconds.push_back({className, interfaceName, functionName,
                        QorLibraryOfAddress(reinterpret_cast<const void*>(function)), function});
  // emplace keeps the first precondition registered for a pair.
  r.precondByPair.emplace(std::string(className) + '\0' + interfaceName, function);
  // Cached resolutions carry their precondition, so those stored without this one must be dropped.
  r.Dirty();
}

QorFillExtensionOf::QorFillExtensionOf(QorMetaClass* classMeta, const char* lateType)
{
  if (classMeta && lateType) classMeta->SetExtensionOf(fct_FindMetaObject(lateType));
}

// ---------------------------------------------------------------------------------------------
void QorDeclareLateType(const char* type, const char* superType)
{
  if (!type || !*type) return;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::string super = superType ? superType : "";
  // The first declaration of a type is final; a different parent given later only brings a
  // warning.
  auto it = r.lateTypeParents.find(type);
  if (it != r.lateTypeParents.end()) {
    if (it->second != super)
      QorDictionaryWarn(std::string("late type ") + type + " keeps parent " + it->second + ", not " + super);
    return;
  }
  // Refuse a declaration that would close a cycle.
  for (std::string t = super; !t.empty();) {
    // With A declared under B, declaring B under A starts at A, reaches B, which is the type
    // itself, and is refused. Only declared parents are followed here.
    if (t == type) {
      QorDictionaryWarn(std::string("late type ") + type + ": cycle through " + super + " refused");
      return;
    }
    auto p = r.lateTypeParents.find(t);
    t = p == r.lateTypeParents.end() ? "" : p->second;
  }
  r.lateTypeParents[type] = super;
  r.Dirty();
}

std::string QorLateTypeParent(const char* type)
{
  if (!type) return "";
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return ParentLocked(r, type);
}

std::vector<std::string> QorTypeChain(const QorBaseUnknown* object)
{
  if (!object) return {};
  const QorBaseUnknown* o = object->GetImpl();
  if (!o) return {};
  std::string type = o->IsA();
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Clears the chain cache if something changed; TypeChainLocked would otherwise return an old
  // chain.
  r.Reindex();
  return TypeChainLocked(r, type);
}

int QorLateTypeIsAKindOf(const char* type, const char* name)
{
  if (!type || !name) return 0;
  std::string t = type;
  for (int depth = 0; depth < 256 && !t.empty(); ++depth) {
    if (t == name) return 1;
    t = QorLateTypeParent(t.c_str());
  }
  return 0;
}

QorMetaClass* QorFindInterfaceMeta(const IID& iid)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  IfaceRecord* i = r.FindIface(iid);
  // A dormant record has no meta object yet, so its interface answers null until the library is
  // loaded.
  return i && i->live ? i->meta : nullptr;
}

const IID* QorFindInterfaceId(const char* interfaceName)
{
  if (!interfaceName) return nullptr;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  IfaceRecord* i = r.FindIface(std::string(interfaceName));
  // Points into the record. A rescan deletes dormant records, so copy the identifier if it has to
  // outlive one.
  return i ? &i->iid : nullptr;
}

// Finds the adapter in two steps: the fast cache under a shared lock, then the full resolution
// under the registry mutex, which may load libraries. The precondition and the creation function
// run with neither lock held.
HRESULT QorDictionaryQuery(QorBaseUnknown* object, const IID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return E_INVALIDARG;
  QorBaseUnknown* impl = object->GetImpl();
  if (!impl) return E_NOINTERFACE;
  // Creating an adapter or checking a precondition may query the same object for the same
  // interface again; that inner query fails instead of recursing without end.
  ResolveGuard guard(impl, iid);
  if (!guard.entered) return E_NOINTERFACE;

  Registry& r = R();
  const char* isA = impl->IsA();
  // The key spelled into this thread's buffer: a query that the fast cache answers allocates nothing.
  thread_local std::string buffer;
  buffer.assign(isA ? isA : "");
  buffer.push_back('\0');
  buffer.append(reinterpret_cast<const char*>(&iid), sizeof(GUID));
  auto call = [&](const ResolvedCall& c) -> HRESULT {
    if (!c.create) return E_NOINTERFACE;
    // Evaluated at each query, because the cache is shared by all objects of the type. A refusal
    // looks like a missing interface.
    if (c.precond && !c.precond(impl, iid)) return E_NOINTERFACE;
    IUnknown* adapter = c.create(impl, nullptr);
    if (!adapter) return E_FAIL;
    *out = adapter;
    return S_OK;
  };
  {
    std::shared_lock<std::shared_mutex> fast(r.fastMutex);
    auto hit = r.fastCache.find(buffer);
    if (hit != r.fastCache.end()) {
      ResolvedCall c = hit->second;
      // The entry is copied and the lock dropped first. The call may register something on this
      // thread, and Dirty would then wait forever for the exclusive lock.
      fast.unlock();
      return call(c);
    }
  }
  // The call below may query again on this thread (loading a library): the key leaves the buffer.
  const std::string type = isA ? isA : "", key = buffer;
  // Each pass either answers or retires one dormant record. If the library of the first choice
  // fails to load, the next pass finds the next candidate, up to 16 in all.
  for (int attempt = 0; attempt < 16; ++attempt) {
    ResolvedCall resolved;
    {
      std::unique_lock<std::recursive_mutex> lock(r.mutex);
      EnsureFilesRead(r);
      r.Reindex();
      ExtRecord* found = ResolveCached(r, key, type, iid);
      if (!found) {
        std::unique_lock<std::shared_mutex> fast(r.fastMutex);
        // The miss is cached too, so types without the interface are answered quickly; any later
        // registration clears it.
        r.fastCache.emplace(key, ResolvedCall{});
        return E_NOINTERFACE;
      }
      if (!found->live) {
        std::string lib = found->library;
        LoadLibraryLocked(r, lib);
        found->dead = true;  // loaded: the live record replaces it; failed: unusable
        r.Dirty();
        continue;
      }
      resolved = {found->create, r.PrecondOf(found)};
      std::unique_lock<std::shared_mutex> fast(r.fastMutex);
      // Stored while the registry mutex is still held; otherwise a change could come between
      // resolving and storing, and leave an outdated answer in the cache.
      r.fastCache.emplace(key, resolved);
    }
    return call(resolved);
  }
  return E_NOINTERFACE;
}

// Tells whether a record exists without loading its library or checking its precondition, so a
// later query can still fail.
int QorDictionaryHasRecord(const char* type, const IID& iid)
{
  if (!type || !*type) return 0;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  r.Reindex();
  return ResolveCached(r, ResolveKey(type, iid), type, iid) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
int QorLoadLibrary(const char* library)
{
  if (!library || !*library) return 0;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  return LoadLibraryLocked(r, library) ? 1 : 0;
}

int QorIsLibraryLoaded(const char* library)
{
  if (!library || !*library) return 0;
  return LibraryLoadedNow(library) ? 1 : 0;
}

// Tries a live creator first, then a dormant command record, then the creator of the class's meta
// object, and last the library of a dormant extension with this class name. Each library loaded
// leads to another pass, at most four in all. A null result means failure.
QorBaseUnknown* QorCreateObjectByName(const char* library, const char* className)
{
  if (!className || !*className) return nullptr;
  Registry& r = R();
  std::unique_lock<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  if (library && *library && !LoadLibraryLocked(r, library)) return nullptr;
  for (int attempt = 0; attempt < 4; ++attempt) {
    CmdRecord* cmd = nullptr;
    auto named = r.cmdsByName.find(className);
    if (named != r.cmdsByName.end())
      for (CmdRecord* c : named->second)
        if (!c->dead && (c->live || !cmd)) {
          // Remembers the first dormant record but goes on looking for a live one.
          cmd = c;
          if (c->live) break;
        }
    if (cmd && cmd->live) {
      QorCommandCreateFunction fn = cmd->create;
      // The creator is outside code that may use the registry from other threads, so it runs
      // without the mutex.
      lock.unlock();
      return fn();
    }
    if (cmd) {
      std::string lib = cmd->library;
      if (!LoadLibraryLocked(r, lib)) {
        cmd->dead = true;
        return nullptr;
      }
      // The library is loaded, so its live record, if it registered one, answers on the next pass.
      // Marking this one dead keeps the loop from choosing it again.
      cmd->dead = true;
      continue;
    }
    auto m = r.classMetas.find(className);
    if (m != r.classMetas.end() && m->second->GetCreator()) {
      QorCreatorFunction fn = m->second->GetCreator();
      lock.unlock();
      return fn();
    }
    // A dormant extension record names the class: its library holds the creator.
    ExtRecord* dormant = nullptr;
    for (auto& e : r.exts)
      if (!e->live && !e->dead && e->className == className) {
        dormant = e.get();
        break;
      }
    if (!dormant) {
      QorDictionaryWarn(std::string("no creation of class \"") + className + "\"");
      return nullptr;
    }
    std::string lib = dormant->library;
    LoadLibraryLocked(r, lib);
    // Marked dead whether or not the load worked, so the next pass cannot pick the same record.
    dormant->dead = true;
  }
  return nullptr;
}

// The caller owns the new object and must release it, as QorCreateClassInstance does.
QorBaseUnknown* QorCreateLateTypedObject(const char* lateType) { return new QorImplementationAdapter(lateType); }

// ---------------------------------------------------------------------------------------------
std::vector<std::string> QorDictionaryFolders()
{
  return QorSearchFolders("QOR_DICTIONARY_PATH", "");
}

// Forgets what came from files and lets failed libraries be tried again. The files themselves are
// read by the next call that needs them.
void QorDictionaryRescan()
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.exts.erase(std::remove_if(r.exts.begin(), r.exts.end(), [](auto& e) { return !e->live; }), r.exts.end());
  r.cmds.erase(std::remove_if(r.cmds.begin(), r.cmds.end(), [](auto& c) { return !c->live; }), r.cmds.end());
  r.ifaces.erase(std::remove_if(r.ifaces.begin(), r.ifaces.end(), [](auto& i) { return !i->live; }),
                 r.ifaces.end());
  // Must follow the erasures directly, because the look-up maps still point to the deleted
  // records. The type index is rebuilt later, through Dirty.
  r.ReindexLists();
  r.classLibrary.clear();
  // Only live classes remain as owners, so a class that has moved to another library's file is not
  // reported as defined twice.
  for (auto& e : r.exts) r.classLibrary.emplace(e->className, e->library);
  for (auto& c : r.cmds) r.classLibrary.emplace(c->className, c->library);
  r.failedLibraries.clear();
  r.filesRead = false;
  r.Dirty();
}

std::vector<QorDictionaryRecord> QorDictionaryListRecords(const char* library)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  std::vector<QorDictionaryRecord> out;
  auto want = [&](const std::string& lib) { return !library || lib == library; };
  // Live records come first, then dormant ones. Retired extension and command records are left
  // out.
  for (int pass = 0; pass < 2; ++pass) {
    bool live = pass == 0;
    for (auto& i : r.ifaces)
      if (i->live == live && want(i->library)) {
        QorDictionaryRecord d;
        d.kind = QorDictionaryRecord::Interface;
        d.library = i->library;
        d.name = i->name;
        d.interfaceName = i->parent;
        char text[39];
        QorGuidToString(i->iid, text);
        d.iid = text;
        d.live = live;
        out.push_back(d);
      }
    for (auto& e : r.exts)
      if (e->live == live && !(live ? false : e->dead) && want(e->library)) {
        QorDictionaryRecord d;
        d.kind = QorDictionaryRecord::Extension;
        d.library = e->library;
        d.name = e->className;
        d.interfaceName = e->interfaceName;
        d.classKind = e->classKind;
        d.lateTypes = e->LateTypes();
        d.live = live;
        d.precondition = e->precondName;
        for (auto& p : r.preconds)
          if (live && p.className == e->className && p.interfaceName == e->interfaceName) d.precondition = p.functionName;
        out.push_back(d);
      }
    for (auto& c : r.cmds)
      if (c->live == live && !(live ? false : c->dead) && want(c->library)) {
        QorDictionaryRecord d;
        d.kind = QorDictionaryRecord::Command;
        d.library = c->library;
        d.name = c->className;
        d.live = live;
        out.push_back(d);
      }
  }
  return out;
}

std::vector<std::string> QorDictionaryLateTypesServing(const char* interfaceName)
{
  std::vector<std::string> out;
  if (!interfaceName) return out;
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  EnsureFilesRead(r);
  for (int pass = 0; pass < 2; ++pass) {
    bool live = pass == 0;
    for (auto& e : r.exts) {
      if (e->live != live || (!live && e->dead) || e->interfaceName != interfaceName) continue;
      std::vector<std::string> types = e->LateTypes();
      // Only the first type of each record is listed: one that serves A and B contributes A.
      if (!types.empty() && std::find(out.begin(), out.end(), types[0]) == out.end()) out.push_back(types[0]);
    }
  }
  return out;
}

// Counts dormant extensions too, so classes are listed before their library is loaded.
std::vector<std::string> QorMetaClass::ListOfSupportedClass(const char* interfaceName)
{
  std::vector<std::string> out;
  if (!interfaceName) return out;
  for (auto& d : QorDictionaryListRecords())
    if (d.kind == QorDictionaryRecord::Extension && d.interfaceName == interfaceName &&
        std::find(out.begin(), out.end(), d.name) == out.end())
      out.push_back(d.name);
  return out;
}

// Writes the format that ParseFile reads. Only live records are written, so the library must
// already be loaded in this process.
int QorDictionaryWriteFile(const char* libraryPath, const char* outputPath)
{
  if (!libraryPath || !outputPath) return 0;
  std::string library = LibraryNameFromFile(libraryPath);
  std::ostringstream os;
  os << "# Dictionary records of lib" << library << ".so (generated at build time)\n";
  os << "library " << library << "\n";
  for (auto& d : QorDictionaryListRecords(library.c_str())) {
    if (!d.live) continue;
    switch (d.kind) {
    case QorDictionaryRecord::Interface:
      os << "iface " << d.name << " " << d.iid << " " << (d.interfaceName.empty() ? "-" : d.interfaceName) << "\n";
      break;
    case QorDictionaryRecord::Extension: {
      // Without types the line would be misread: ParseFile would take the following "iid=" field
      // for the type list.
      if (d.lateTypes.empty()) break;
      os << "ext " << d.name << " " << d.classKind << " " << d.interfaceName << " ";
      for (size_t i = 0; i < d.lateTypes.size(); ++i) os << (i ? "," : "") << d.lateTypes[i];
      // Lets a reader match the record even when the file that declares the interface is not at
      // hand; RecordIid falls back on this field.
      if (const IID* iid = QorFindInterfaceId(d.interfaceName.c_str())) {
        char text[39];
        QorGuidToString(*iid, text);
        os << " iid=" << text;
      }
      if (!d.precondition.empty()) os << " precond=" << d.precondition;
      os << "\n";
      break;
    }
    case QorDictionaryRecord::Command:
      os << "class " << d.name << "\n";
      break;
    }
  }
  return QorWriteFileAtomically(outputPath, os.str()) == 0 ? 1 : 0;
}

std::vector<std::string> QorDictionaryConflicts(const char* library, const char* folder)
{
  Registry& r = R();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::vector<std::string> out = r.conflicts;
  // Without a folder, the answer is only what the registry recorded while adding records.
  if (!folder) return out;
  std::string own = library ? library : "";
  // Every interface and class of the folder's files (but the library's own file) and of the live library.
  std::map<std::string, std::pair<GUID, std::string>> ifaceByName;  // name -> identifier, library
  std::map<GUID, std::pair<std::string, std::string>> nameById;     // identifier -> name, library
  std::map<std::string, std::string> classes;                        // class -> library
  auto iface = [&](const std::string& name, const GUID& iid, const std::string& lib) {
    char a[39], b[39];
    auto [n, newName] = ifaceByName.emplace(name, std::make_pair(iid, lib));
    // The first declaration seen stays as the reference, and two entries from the same library are
    // not compared with each other.
    if (!newName && n->second.first != iid && n->second.second != lib) {
      QorGuidToString(n->second.first, a);
      QorGuidToString(iid, b);
      out.push_back("interface " + name + " has two identifiers: " + a + " in " + n->second.second + ", " + b +
                    " in " + lib);
    }
    auto [i, newId] = nameById.emplace(iid, std::make_pair(name, lib));
    if (!newId && i->second.first != name && i->second.second != lib) {
      QorGuidToString(iid, a);
      out.push_back(std::string("identifier ") + a + " names two interfaces: " + i->second.first + " in " +
                    i->second.second + ", " + name + " in " + lib);
    }
  };
  auto cls = [&](const std::string& name, const std::string& lib) {
    auto [c, added] = classes.emplace(name, lib);
    if (!added && c->second != lib)
      out.push_back("class " + name + " is defined twice: in " + c->second + " and in " + lib);
  };
  // The library's live records go in first, so later clashes are reported against them.
  if (!own.empty())
    for (auto& d : QorDictionaryListRecords(own.c_str())) {
      if (!d.live) continue;
      GUID g{};
      if (d.kind == QorDictionaryRecord::Interface && QorGuidFromString(d.iid.c_str(), g))
        iface(d.name, g, own);
      else if (d.kind != QorDictionaryRecord::Interface)
        cls(d.name, own);
    }
  for (auto& f : DictionaryFilesOf(folder)) {
    ParsedDictionary d = ParseFile(f);
    // A file left behind by a library that no longer exists (renamed, removed) speaks for nothing.
    std::string lib = LibraryNameFromFile(f.substr(0, f.rfind('.')));
    if (access((std::string(folder) + "/lib" + lib + ".so").c_str(), F_OK) != 0) continue;
    for (auto& i : d.ifaces)
      if (i->library != own) iface(i->name, i->iid, i->library);
    for (auto& e : d.exts)
      if (e->library != own) cls(e->className, e->library);
    for (auto& c : d.cmds)
      if (c->library != own) cls(c->className, c->library);
  }
  // The registry and the comparison above can find the same conflict with the same text; sorting
  // brings the copies together for unique.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
