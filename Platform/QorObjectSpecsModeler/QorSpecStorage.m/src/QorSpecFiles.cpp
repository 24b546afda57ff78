// Document files: atomic saving, loading with checks, catalogue files.
#include "QorObjectSpecsModeler/QorDocLocators.h"
#include "QorSpecStorage.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorFiles.h"
#include "Kernbase/QorSystemHelpers.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

namespace QorSpm {
namespace {
QorUnicodeString ErrnoText(int e) { return QorUnicodeString(std::strerror(e)); }

// Splits a path at its last '/': the folder ("." when there is none) and the file part.
void SplitFolder(const std::string& path, std::string& dir, std::string& base)
{
  size_t slash = path.rfind('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A document read from or saved to a file is named after the file.
QorUnicodeString FileNameOf(const QorUnicodeString& path)
{
  std::string dir, base;
  SplitFolder(path.ToUtf8(), dir, base);
  return QorUnicodeString(base.c_str());
}

// The full path of a file (its folder resolved); the text itself when it cannot be resolved.
QorUnicodeString FullPath(const QorUnicodeString& path)
{
  std::string p = path.ToUtf8();
  char buf[PATH_MAX];
  if (::realpath(p.c_str(), buf)) return QorUnicodeString(buf);
  std::string dir, base;
  SplitFolder(p, dir, base);
  if (::realpath(dir.c_str(), buf)) {
    std::string r = buf;
    if (r.back() != '/') r += '/';
    return QorUnicodeString(r + base);
  }
  return path;
}

// A new document object without containers (a file's come with its body), and the target that reads a
// document file's body into it.
LoadTarget EmptyDocumentTarget(QorDocument*& oDoc, const QorUnicodeString& iPath)
{
  oDoc = NewDocumentObject("QorPart");
  QorDocData* d = oDoc->Data();
  for (QorSpecContainer* c : d->containers) c->Release();
  d->containers.clear();
  LoadTarget t;
  t.mode = LoadTarget::Document;
  t.doc = d;
  t.path = iPath;
  return t;
}

// Reads a document file written at `written` back as a document is opened, into a document that is then
// dropped; false, with the reader's message, when the reader refuses it.
bool ReadsBack(const std::string& written, const QorUnicodeString& path, QorUnicodeString& oRefusal)
{
  std::string bytes;
  if (int e = QorReadWholeFile(written, bytes)) {
    oRefusal = ErrnoText(e);
    return false;
  }
  NoRecord quiet;
  QorDocument* doc = nullptr;
  try {
    size_t off = 0, size = 0;
    const FormatVersion version = CheckFrame(bytes, path, off, size);
    LoadTarget t = EmptyDocumentTarget(doc, path);
    t.formatMajor = version.major;
    ReadBody(reinterpret_cast<const uint8_t*>(bytes.data()) + off, size, t);
  } catch (QorError* e) {
    oRefusal = e->GetNLSMessage();
    e->Flush();
  }
  if (doc) doc->Release();
  return oRefusal.IsEmpty();
}

// For tests only: QOR_SAVE_DAMAGE=1 makes the document writer leave out the body's end record (the
// checksums made right), as a writer fault would.
void DamageForTests(std::string& body, uint32_t& records)
{
  const char* v = std::getenv("QOR_SAVE_DAMAGE");
  if (!v || std::strcmp(v, "1") != 0 || body.size() < 2) return;
  body.resize(body.size() - 2);  // the end record: its tag and its empty length
  --records;
}

// Writes the file through the platform's atomic replacement: a crash or a full disk never leaves a
// half-written file in place of the former one. A read-only file is not replaced. When `check` is given,
// the file written is read back with it before it replaces the former one: a file it refuses replaces
// nothing, and the save fails with the reader's message.
void WriteAtomically(const std::string& path, const std::string& bytes,
                     const std::function<bool(const std::string&, QorUnicodeString&)>& check = {})
{
  if (QorFileIsReadOnly(path.c_str())) QOR_SPEC_RAISE_INPUT("SpmSaveReadOnly", QorUnicodeString(path));
  QorUnicodeString refusal;
  int e = check ? QorWriteFileAtomically(path, bytes, -1,
                                         [&](const std::string& written) { return check(written, refusal); })
                : QorWriteFileAtomically(path, bytes);
  if (e == ECANCELED && !refusal.IsEmpty())
    QOR_SPEC_RAISE_INPUT("SpmSaveUnreadable", QorUnicodeString(path), refusal);
  if (e) QOR_SPEC_RAISE_INPUT("SpmSaveWrite", QorUnicodeString(path), ErrnoText(e));
}

// Files of pointed documents read ahead on a reader thread while the document that points to them loads:
// read and checksummed, keyed by storage name; taken by their load (the loading thread only).
struct ReadAheadFile {
  std::string bytes;
  int error = 0;
  uint32_t bodyCrc = 0;
};
std::unordered_map<std::string, std::future<ReadAheadFile>>& ReadAhead()
{
  static auto* files = new std::unordered_map<std::string, std::future<ReadAheadFile>>;
  return *files;
}
int gLoadDepth = 0;

// One reader thread, started at the first read-ahead and kept for the process (never destroyed: it may
// still wait on its queue when the process ends).
class Reader {
public:
  static Reader* Get()
  {
    // A process forked since has no reader: it starts its own.
    static Reader* r = nullptr;
    if (!r || r->_owner != ::getpid()) {
      r = new Reader;
      r->_owner = ::getpid();
      try {
        std::thread(&Reader::Run, r).detach();
      } catch (const std::system_error&) {
        r->_broken = true;
      }
    }
    return r->_broken ? nullptr : r;
  }
  std::future<ReadAheadFile> Read(const std::string& path)
  {
    std::packaged_task<ReadAheadFile()> task([path] {
      ReadAheadFile r;
      r.error = QorReadWholeFile(path, r.bytes);
      if (!r.error) r.bodyCrc = BodyCrc(r.bytes);
      return r;
    });
    std::future<ReadAheadFile> f = task.get_future();
    {
      std::lock_guard<std::mutex> lock(_m);
      _queue.push_back(std::move(task));
    }
    _cv.notify_one();
    return f;
  }

private:
  void Run()
  {
    for (;;) {
      std::packaged_task<ReadAheadFile()> task;
      {
        std::unique_lock<std::mutex> lock(_m);
        _cv.wait(lock, [this] { return !_queue.empty(); });
        task = std::move(_queue.front());
        _queue.pop_front();
      }
      task();
    }
  }
  std::mutex _m;
  std::condition_variable _cv;
  std::deque<std::packaged_task<ReadAheadFile()>> _queue;
  bool _broken = false;
  pid_t _owner = 0;
};

void StartReadAhead(const std::vector<QorUnicodeString>& pointed)
{
  for (const QorUnicodeString& p : pointed) {
    std::string f = p.ToUtf8();
    if (ReadAhead().count(f) || QorSession::GetPtrSession()->FindDocument(p) || !LinkExistUnicodeName(f.c_str()))
      continue;
    Reader* reader = Reader::Get();
    if (!reader) return;  // no thread to spare: the files are read when loaded
    ReadAhead().emplace(f, reader->Read(f));
  }
}

// The file read ahead under that name, if any.
bool TakeReadAhead(const std::string& path, ReadAheadFile& out)
{
  auto it = ReadAhead().find(path);
  if (it == ReadAhead().end()) return false;
  out = it->second.get();
  ReadAhead().erase(it);
  return true;
}

// The parameters of the open warning of a document whose file the reader repaired (none when it read the
// file as written): the path, what was written twice ("2 attributes and 1 object") and the copies dropped.
std::vector<QorUnicodeString> RepairParameters(const QorUnicodeString& path, const LoadTarget& t)
{
  if (t.droppedAttributes.empty() && t.droppedObjects.empty()) return {};
  auto count = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  std::string twice, dropped;
  if (!t.droppedAttributes.empty()) twice = count(t.droppedAttributes.size(), "attribute");
  if (!t.droppedObjects.empty()) twice += (twice.empty() ? "" : " and ") + count(t.droppedObjects.size(), "object");
  // Named one by one, the first few.
  const size_t shown = 8;
  size_t n = 0;
  auto name = [&](const std::vector<std::string>& copies, const char* what) {
    for (const std::string& c : copies) {
      if (n++ < shown) dropped += (dropped.empty() ? "" : ", ") + (what + (" " + c));
    }
  };
  name(t.droppedAttributes, "attribute");
  name(t.droppedObjects, "object");
  if (n > shown) dropped += " and " + std::to_string(n - shown) + " more";
  return {path, QorUnicodeString(twice), QorUnicodeString(dropped)};
}

// Counts nested loads; the outermost one drops what was read ahead and not loaded.
struct LoadDepth {
  LoadDepth() { ++gLoadDepth; }
  ~LoadDepth()
  {
    if (--gLoadDepth == 0) ReadAhead().clear();
  }
};
}  // namespace

void NotePending(Obj* holder, const Unresolved& u, uint32_t attribute)
{
  QorSpecData* hd = holder->Data();
  QorDocData* d = DocOf(holder);
  int cidx = hd->container ? hd->container->IndexInDocument() : -1;
  if (!d || cidx < 0) return;
  std::vector<PendingLink>& holders = d->pendingLinks[u.document];
  PendingLink link;
  link.holder = (uint64_t(uint32_t(cidx)) << 32) | hd->tag;
  if (attribute) {
    int at = hd->Find(attribute);
    if (at >= 0) link.slot = uint32_t(at);
  }
  if (!holders.empty() && holders.back() == link) return;  // its other links in that attribute
  // Holders noted again are not looked for: repeats are dropped when the list fills up.
  if (holders.size() == holders.capacity() && holders.size() >= 64) {
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  }
  holders.push_back(link);
}

// Links recorded to `target` resolved in `other`: the document itself, or where a locator found it.
void ResolvePendingIn(QorDocData* d, uint32_t target, QorDocument* other)
{
  if (!target || d->pendingLinks.empty()) return;
  auto pending = d->pendingLinks.find(target);
  if (pending == d->pendingLinks.end()) return;
  LinksMovedQuietly();
  // Holders still unresolved afterwards register again. Walked in tag order: objects read together
  // lie together in memory.
  std::vector<PendingLink> holders = std::move(pending->second);
  d->pendingLinks.erase(pending);
  if (!std::is_sorted(holders.begin(), holders.end())) std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  const auto& targets = other->Data()->containers;
  auto targetOf = [&](const Unresolved& u) {
    return u.container < targets.size() ? targets[u.container]->members.Find(u.tag) : nullptr;
  };
  // Resolves the links of one attribute; whether it held any.
  auto fixSlot = [&](Obj* o, Slot& s) {
    bool held = false;
    auto fix = [&](Value& v) {
      auto u = v.UnresolvedLink();
      if (!u || u->document != target) return;
      held = true;
      Obj* found = targetOf(*u);
      if (!found) {
        NotePending(o, *u, s.name);
        return;
      }
      v = s.ValueKind() == tk_external ? Value::MakeExt(found) : Value::MakeObj(found);
      AddReferrer(found, o, s.name);
    };
    if (s.list)
      for (auto& v : *s.list) fix(v);
    else
      fix(s.value);
    return held;
  };
  for (const PendingLink& h : holders) {
    uint32_t cidx = uint32_t(h.holder >> 32), tag = uint32_t(h.holder);
    if (cidx >= d->containers.size()) continue;
    Obj* o = d->containers[cidx]->members.Find(tag);
    if (!o) continue;  // deleted: registers again if it comes back
    QorSpecData* od = o->Data();
    // The attribute noted, when it still holds the link; else every attribute.
    if (h.slot != PendingLink::kNoSlot && h.slot < od->slots.size() && fixSlot(o, od->slots[h.slot])) continue;
    if (od->unresolvedReference && od->unresolvedReference->document == target) {
      // The object is an instance of an object of the target document.
      const Unresolved& u = *od->unresolvedReference;
      Obj* found = targetOf(u);
      if (!found) {
        NotePending(o, u);
      } else if (!IsStartUp(found) && found->Data()->startup && od->startup &&
                 TypeOf(found) == TypeOf(od->startup.Get())) {
        od->reference = found;
        found->Data()->instances.push_back(o);
        od->unresolvedReference.reset();
      }
    }
    for (auto& s : od->slots) fixSlot(o, s);
  }
}

// Links to documents that were not loaded are resolved when these documents are in the session.
void ResolvePending(QorDocData* d)
{
  std::vector<uint32_t> targets;
  for (auto& p : d->pendingLinks) targets.push_back(p.first);
  for (uint32_t t : targets) {
    if (QorDocument* other = QorSession::GetPtrSession()->FindDocument(NameOf(t))) ResolvePendingIn(d, t, other);
  }
}

// A file "<name>.<type>" of a document type whose library reads its own format (QorIDocumentFile); null for
// the other files.
QorDocument* LoadOwnFormat(const QorUnicodeString& path, bool iHidden)
{
  std::string p = path.ToUtf8();
  size_t dot = p.rfind('.'), slash = p.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  std::string type = p.substr(dot + 1);
  if (type.empty() || !QorDictionaryHasRecord(type.c_str(), IID_QorIDocumentFile)) return nullptr;
  QorDocument* doc = NewDocumentObject(type.c_str());
  void* out = nullptr;
  if (FAILED(doc->QueryInterface(IID_QorIDocumentFile, &out)) || !out) {
    doc->Release();
    return nullptr;
  }
  auto* file = static_cast<QorIDocumentFile*>(static_cast<QorBaseUnknown*>(out));
  QorUnicodeString message;
  if (FAILED(file->Load(doc, path, message))) {
    file->Close(doc);
    file->Release();
    doc->Release();
    QOR_SPEC_RAISE_INPUT("SpmFileOpen", path, message);
  }
  file->Release();
  QorDocData* d = doc->Data();
  d->path = path;
  d->saved = true;
  d->readOnly = QorFileIsReadOnly(path.CastToCharPtr()) != 0;
  d->name = FileNameOf(path);
  d->hidden = iHidden;
  RegisterDocument(doc);
  doc->Release();
  d->savedChanges = d->changes;
  return doc;
}

// Writes a document of such a type through its library; false for the other documents.
bool SaveOwnFormat(QorDocument* doc, const QorUnicodeString& path)
{
  void* out = nullptr;
  if (FAILED(doc->QueryInterface(IID_QorIDocumentFile, &out)) || !out) return false;
  auto* file = static_cast<QorIDocumentFile*>(static_cast<QorBaseUnknown*>(out));
  QorUnicodeString message;
  HRESULT rc = file->Save(doc, path, message);
  file->Release();
  if (FAILED(rc)) QOR_SPEC_RAISE_INPUT("SpmSaveWrite", path, message);
  return true;
}

QorDocument* LoadDocumentFile(const QorUnicodeString& iPath, bool iHidden, QorUnicodeString* oRepaired)
{
  QorUnicodeString path = FullPath(iPath);
  if (QorDocument* loaded = QorSession::GetPtrSession()->FindDocument(path)) {
    if (iHidden) QOR_SPEC_RAISE_INPUT("SpmSaveOpenElsewhere", path);
    return loaded;
  }
  if (QorDocument* own = LoadOwnFormat(path, iHidden)) return own;
  LoadDepth depth;
  QorDocument* doc = nullptr;
  QorDocData* d = nullptr;
  bool unresolved = false;
  {
    // The file's bytes go before the pointed documents load (their loads reuse the memory).
    ReadAheadFile file;
    bool ahead = TakeReadAhead(path.ToUtf8(), file) || (!(iPath == path) && TakeReadAhead(iPath.ToUtf8(), file));
    if (!ahead) file.error = QorReadWholeFile(path.ToUtf8(), file.bytes);
    if (file.error) QOR_SPEC_RAISE_INPUT("SpmFileOpen", path, ErrnoText(file.error));
    const std::string& bytes = file.bytes;
    size_t off = 0, size = 0;
    const FormatVersion version = CheckFrame(bytes, path, off, size, ahead ? &file.bodyCrc : nullptr);
    LoadTarget t = EmptyDocumentTarget(doc, path);
    t.formatMajor = version.major;
    d = t.doc;
    d->fileMajor = version.major;
    d->fileMinor = version.minor;
    // The pointed documents' files are read meanwhile.
    t.pointedKnown = StartReadAhead;
    try {
      ReadBody(reinterpret_cast<const uint8_t*>(bytes.data()) + off, size, t);
    } catch (...) {
      doc->Release();
      throw;
    }
    unresolved = t.unresolved;
    d->repairs = RepairParameters(path, t);
  }
  doc->SetLateType(d->type.CastToCharPtr());
  d->path = path;
  d->saved = true;
  // A file this process may not write opens read-only.
  d->readOnly = QorFileIsReadOnly(path.CastToCharPtr()) != 0;
  d->name = FileNameOf(path);
  d->hidden = iHidden;
  RegisterDocument(doc);
  doc->Release();
  // Documents loaded before may point to this one: resolved now, while their objects were touched
  // last, before the documents this one points to are loaded.
  if (uint32_t name = FindNameId(path))
    for (QorDocument* other : QorSession::GetPtrSession()->ListDocuments())
      if (other != doc && other->Data()->pendingLinks.count(name)) ResolvePendingIn(other->Data(), name, doc);
  // Documents this one points to: those already loaded resolve its links now, while its objects are
  // fresh; the others load from their recorded path (not for a hidden document, which loads nothing the
  // session would list).
  if (unresolved) {
    ResolvePending(d);
    for (auto& p : d->pointed) {
      if (iHidden) break;
      if (QorSession::GetPtrSession()->FindDocument(p)) continue;
      std::string f = p.ToUtf8();
      QorUnicodeString at = p;
      // Not at its recorded path: the registered locators may know where it went.
      if (!LinkExistUnicodeName(f.c_str()) &&
          (FAILED(QorDocLocatePointed(doc, p, at)) || !LinkExistUnicodeName(at.ToUtf8().c_str())))
        continue;
      QorDocument* other = nullptr;
      QorUnicodeString message;
      if (FAILED(QorDocumentServices::Open(at, other, &message))) {
        Trace(1, "pointed document " + at.ToUtf8() + " not loaded: " + message.ToUtf8());
        continue;
      }
      if (!(at == p)) {
        Trace(1, "pointed document " + f + " found at " + at.ToUtf8());
        ResolvePendingIn(d, FindNameId(p), other);
      }
    }
    ResolvePending(d);
  }
  d->builtAgain.clear();
  RunLoadedHooks(doc);
  d->savedChanges = d->changes;
  if (!d->repairs.empty() || !d->builtAgain.empty()) {
    // The document differs from its file until saved.
    ++d->changes;
    QorInputError* warning = doc->GetOpenWarning();
    Trace(1, warning->GetNLSMessage().ToUtf8());
    if (oRepaired) *oRepaired = warning->GetNLSMessage();
    warning->Flush();
  } else if (QorInputError* warning = d->opened.key.empty() ? nullptr : doc->GetOpenWarning()) {
    Trace(1, warning->GetNLSMessage().ToUtf8());
    if (oRepaired) *oRepaired = warning->GetNLSMessage();
    warning->Flush();
  }
  return doc;
}

void SaveDocumentFile(QorDocument* doc, const QorUnicodeString& iPath, bool iCopy)
{
  RunSavingHooks(doc);
  if (SaveOwnFormat(doc, iPath)) return;
  QorDocData* d = doc->Data();
  SaveScope scope;
  scope.doc = d;
  scope.policy = SaveScope::Foreign;
  uint32_t records = 0;
  std::string body = WriteBody(scope, records);
  DamageForTests(body, records);
  std::string file = FrameFile(body, records);
  // Every document written is read back before it replaces the user's file.
  WriteAtomically(iPath.ToUtf8(), file, [&](const std::string& written, QorUnicodeString& oRefusal) {
    return ReadsBack(written, iPath, oRefusal);
  });
  if (!iCopy) d->pointed = scope.pointed;
}

QorDocument* OpenDocumentFile(const QorUnicodeString& iPath, bool iHidden, QorUnicodeString* oRepaired)
{
  if (iPath.IsEmpty()) QOR_SPEC_RAISE_INPUT("SpmFileOpen", iPath, QorUnicodeString("no path"));
  return LoadDocumentFile(iPath, iHidden, oRepaired);
}

bool LoadCatalogFile(const QorUnicodeString& path, QorSpecContainer* catalog)
{
  std::string bytes;
  if (QorReadWholeFile(path.ToUtf8(), bytes) != 0) return false;
  size_t off = 0, size = 0;
  const FormatVersion version = CheckFrame(bytes, path, off, size);
  LoadTarget t;
  t.formatMajor = version.major;
  t.mode = LoadTarget::Catalogue;
  t.destination = catalog;
  t.path = path;
  ReadBody(reinterpret_cast<const uint8_t*>(bytes.data()) + off, size, t);
  return true;
}
}  // namespace QorSpm

using namespace QorSpm;

QorDocument* QorDocumentServices::Open(const QorUnicodeString& iPath)
{
  return OpenDocumentFile(iPath, false, nullptr);
}

void QorDocumentServices::Save(QorDocument* iDocument)
{
  if (!iDocument) QOR_SPEC_RAISE_INPUT("SpmSaveNoDocument");
  QorDocData* d = iDocument->Data();
  if (!d->saved) QOR_SPEC_RAISE_INPUT("SpmSaveNeverSaved", d->name);
  if (d->readOnly) QOR_SPEC_RAISE_INPUT("SpmSaveReadOnly", d->path);
  SaveDocumentFile(iDocument, d->path);
  d->savedChanges = d->changes;
  d->repairs.clear();  // its file holds the repair now
  d->opened = QorDocData::OpenWarning();
  d->builtAgain.clear();
}

void QorDocumentServices::SaveAs(QorDocument* iDocument, const QorUnicodeString& iPath)
{
  if (!iDocument) QOR_SPEC_RAISE_INPUT("SpmSaveNoDocument");
  if (iPath.IsEmpty()) QOR_SPEC_RAISE_INPUT("SpmSaveWrite", iPath, QorUnicodeString("no path"));
  QorDocData* d = iDocument->Data();
  QorUnicodeString path = FullPath(iPath);
  if (d->readOnly && d->saved && path == d->path) QOR_SPEC_RAISE_INPUT("SpmSaveReadOnly", d->path);
  QorDocument* other = QorSession::GetPtrSession()->FindDocument(path);
  if (other && other != iDocument) QOR_SPEC_RAISE_INPUT("SpmSaveOpenElsewhere", path);
  SaveDocumentFile(iDocument, path);
  d->path = path;
  d->saved = true;
  d->name = FileNameOf(path);
  d->savedChanges = d->changes;
  d->repairs.clear();
  d->opened = QorDocData::OpenWarning();
  d->builtAgain.clear();
}

void QorDocumentServices::WriteCopy(QorDocument* iDocument, const QorUnicodeString& iPath)
{
  if (!iDocument) QOR_SPEC_RAISE_INPUT("SpmSaveNoDocument");
  if (iPath.IsEmpty()) QOR_SPEC_RAISE_INPUT("SpmSaveWrite", iPath, QorUnicodeString("no path"));
  QorUnicodeString path = FullPath(iPath);
  QorDocument* other = QorSession::GetPtrSession()->FindDocument(path);
  if (other) QOR_SPEC_RAISE_INPUT("SpmSaveOpenElsewhere", path);
  SaveDocumentFile(iDocument, path, true);
}

QorDocument* QorDocumentServices::OpenHidden(const QorUnicodeString& iPath)
{
  return OpenDocumentFile(iPath, true, nullptr);
}

std::vector<std::string> QorDocument::GetOpenWarningKeys() const
{
  std::vector<std::string> keys;
  if (QorInputError* warning = GetOpenWarning()) {
    warning->Flush();
    if (!_d->repairs.empty()) keys.push_back("SpmFileRepaired");
    if (!_d->builtAgain.empty()) keys.push_back("SpmFileBuiltAgain");
    if (!_d->opened.key.empty()) keys.push_back(_d->opened.key);
  }
  return keys;
}

QorInputError* QorDocument::GetOpenWarning() const
{
  // The reader's repair first, then what an opened hook built again from an unreadable stored form, then what an
  // opened hook told: each one there is named.
  std::vector<QorInputError*> warnings;
  if (!_d->repairs.empty()) {
    auto* e = new QorInputError(0, "SpmFileRepaired", QOR_SPM_CATALOG);
    e->SetNLSParameters(int(_d->repairs.size()), _d->repairs.data());
    warnings.push_back(e);
  }
  if (!_d->builtAgain.empty()) {
    std::string what;
    for (const QorUnicodeString& w : _d->builtAgain) what += (what.empty() ? "" : "; ") + w.ToUtf8();
    auto* e = new QorInputError(0, "SpmFileBuiltAgain", QOR_SPM_CATALOG);
    const QorUnicodeString parameters[] = {_d->path, QorUnicodeString(what.c_str())};
    e->SetNLSParameters(2, parameters);
    warnings.push_back(e);
  }
  if (!_d->opened.key.empty()) {
    auto* e = new QorInputError(0, _d->opened.key.c_str(), _d->opened.catalog.c_str());
    e->SetNLSParameters(int(_d->opened.parameters.size()), _d->opened.parameters.data());
    warnings.push_back(e);
  }
  if (warnings.size() <= 1) return warnings.empty() ? nullptr : warnings.front();
  // More than one: one warning whose text is theirs, in that order.
  std::string first, others;
  for (QorInputError* w : warnings) {
    const std::string text = w->GetNLSMessage().ToUtf8();
    if (first.empty())
      first = text;
    else
      others += (others.empty() ? "" : " ") + text;
    w->Flush();
  }
  auto* e = new QorInputError(0, "SpmFileOpenWarnings", QOR_SPM_CATALOG);
  const QorUnicodeString parameters[] = {QorUnicodeString(first.c_str()), QorUnicodeString(others.c_str())};
  e->SetNLSParameters(2, parameters);
  return e;
}
