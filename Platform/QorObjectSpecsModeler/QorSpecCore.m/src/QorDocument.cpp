// Documents, the session and the document services.
#include "QorSpecInternal.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorIADocument.h"
#include "Kernbase/QorSystemHelpers.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

// Keeps the documents of the session and takes them through creation, lookup, hooks and closing.
// New registers a document and gives it its roots; Close runs the closing hooks, tells the
// objects, cuts what other documents hold and then takes the document off the session list. That
// list, shared by lookup, naming and closing, owns one reference per registered document, so the
// pointers the session hands out are borrowed. The state of a document sits in its QorDocData,
// which the extension classes reach through the implementation object. Libraries take part through
// registered hooks and binary checks.
QOR_IMPLEMENT_CLASS_NOCREATE(QorDocument, QorImplementationAdapter, QorKindClass, "QorNull", "QorObjectSpecsModeler")

// Default interfaces of a document.
class QorDocExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDocExt)
public:
  // Null when the implementation object is not a QorDocument, and Data is then null too.
  QorDocument* Doc() const { return dynamic_cast<QorDocument*>(GetImpl()); }
  QorDocData* Data() const { return Doc() ? Doc()->Data() : nullptr; }

  // QorInit
  QorBaseUnknown* GetRootContainer(const char* iInterface)
  {
    QorDocData* d = Data();
    return d && d->root ? QorSpm::QueryByName(d->root, iInterface ? iInterface : "QorIContainer") : nullptr;
  }
  // QorIContainerOfDocument
  QorIContainer* GetSpecContainer() { return Doc() ? Doc()->GetSpecContainer() : nullptr; }
  // QorIDocRoots
  QorListValQorBaseUnknown_var* GiveDocRoots()
  {
    return Doc() ? new QorListValQorBaseUnknown_var(Doc()->GetRoots()) : new QorListValQorBaseUnknown_var;
  }
  // QorILinkableObject
  QorDocument* GetDocument() { return Doc(); }
  // LifeCycleObject: ends the document.
  void remove(int) { QorDocumentServices::Close(Doc()); }
  // QorIModelEvents
  HRESULT Dispatch(QorNotification* n)
  {
    QorSpm::DispatchModel(Doc(), n);
    return S_OK;
  }
  // The dispatcher is made on first request and kept in the document's data, which owns its
  // reference; the caller gets it without an AddRef. The document's destructor cuts and releases
  // it.
  QorNotificationDispatcher* GetDispatcher()
  {
    QorDocData* d = Data();
    if (!d) return nullptr;
    if (!d->dispatcher) d->dispatcher = new QorNotificationDispatcher(Doc());
    return d->dispatcher;
  }
  HRESULT ConnectTo(QorBaseUnknown* c);
  HRESULT DeconnectFrom(QorBaseUnknown* c);
  // QorIDocLinks
  QorListValQorUnicodeString ListLinkedDocuments();
  QorUnicodeString GetFileFromName_B(const QorUnicodeString& iId) { return iId; }
  QorUnicodeString GetDocTypeFromName_B(const QorUnicodeString& iId)
  {
    // An open document answers with its own type; otherwise the answer is the file extension taken
    // from the identifier, and the file is not opened.
    if (QorDocument* d = QorSession::GetPtrSession()->FindDocument(iId)) return d->GetDocumentType();
    return GetFileExtensionName(iId);
  }
  HRESULT IsDocFoundAndLoaded(const QorUnicodeString& iId, int& oFound, int& oLoaded)
  {
    // A loaded document counts as found even when no file of that name exists, as for a new
    // document that has not been saved. The disk is asked just when the document is not loaded.
    oLoaded = QorSession::GetPtrSession()->FindDocument(iId) ? 1 : 0;
    oFound = oLoaded || LinkExistUnicodeName(iId) ? 1 : 0;
    return S_OK;
  }
  HRESULT IsPointedBy(QorListValQorUnicodeString& oPointing);
};
QOR_IMPLEMENT_CLASS(QorDocExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorInit, QorDocExt)
QOR_TIE(QorIContainerOfDocument, QorDocExt)
QOR_TIE(QorIDocRoots, QorDocExt)
QOR_TIE(QorILinkableObject, QorDocExt)
QOR_TIE(LifeCycleObject, QorDocExt)
QOR_TIE(QorIModelEvents, QorDocExt)
QOR_TIE(QorIDocLinks, QorDocExt)

QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIADocument, QorIABase, "{2F6A9C14-5E3B-4D87-A1C0-8B4E7D2F9A61}",
                                   "QorObjectSpecsModeler")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIADocuments, QorIACollection, "{2F6A9C14-5E3B-4D87-A1C0-8B4E7D2F9A62}",
                                   "QorObjectSpecsModeler")

// Automation face of a document.
class QorDocAutomation : public QorBaseObject {
  QOR_DECLARE_CLASS(QorDocAutomation)
public:
  HRESULT Close()
  {
    QorDocument* d = dynamic_cast<QorDocument*>(GetImpl());
    return d ? QorDocumentServices::Close(d) : E_FAIL;
  }
  // Any non-zero value sets the flag, so the automation true value of -1 works as well as 1.
  HRESULT put_ReadOnly(long iReadOnly)
  {
    QorDocument* d = dynamic_cast<QorDocument*>(GetImpl());
    if (!d) return E_FAIL;
    d->SetReadOnly(iReadOnly != 0);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorDocAutomation, QorBaseObject, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorIADocument, QorDocAutomation)

HRESULT QorDocExt::ConnectTo(QorBaseUnknown*) { return E_NOTIMPL; }
HRESULT QorDocExt::DeconnectFrom(QorBaseUnknown*) { return E_NOTIMPL; }

using namespace QorSpm;

namespace {
// Storage names of the documents a document points to through external links.
void PointedDocuments(QorDocData* d, std::vector<QorUnicodeString>& out)
{
  // Empty names are dropped and each name is kept once, in the order first met, so two components
  // from one document give one entry.
  auto add = [&](const QorUnicodeString& s) {
    if (!s.IsEmpty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  for (QorSpecContainer* c : d->containers)
    for (auto& m : c->members) {
      // An instance of a reference of another document (a product's component) points to that document.
      QorSpecData* md = m.second->Data();
      if (md->unresolvedReference) add(NameOf(md->unresolvedReference->document));
      // A reference that is a start-up is left out: an object made from a start-up of another
      // document does not count as pointing to that document through it.
      QorDocData* rd = md->reference && md->reference->Data()->role != Role::StartUp ? DocOf(md->reference.Get()) : nullptr;
      if (rd && rd != d) add(rd->self->GetStorageName());
      for (auto& s : md->slots) {
        // Only these two kinds are examined for pointers to other documents. A value still
        // unresolved gives its recorded document name, and a resolved one gives the current
        // storage name of its target's document.
        if (s.ValueKind() != tk_external && s.ValueKind() != tk_specobject) continue;
        auto visit = [&](const Value& v) {
          if (auto u = v.UnresolvedLink()) add(NameOf(u->document));
          Obj* t = v.ObjPtr();
          QorDocData* td = t ? DocOf(t) : nullptr;
          if (td && td != d) add(td->self->GetStorageName());
        };
        if (s.list)
          for (auto& v : *s.list) visit(v);
        else
          visit(s.value);
      }
    }
}
}  // namespace

QorListValQorUnicodeString QorDocExt::ListLinkedDocuments()
{
  QorListValQorUnicodeString r;
  if (QorDocData* d = Data()) {
    std::vector<QorUnicodeString> v;
    PointedDocuments(d, v);
    for (auto& s : v) r.Append(s);
  }
  return r;
}

HRESULT QorDocExt::IsPointedBy(QorListValQorUnicodeString& oPointing)
{
  QorDocument* me = Doc();
  if (!me) return E_FAIL;
  QorUnicodeString name = me->GetStorageName();
  QorSession* s = QorSession::GetPtrSession();
  // Positions run from 1 and both session calls skip hidden documents, so a hidden document that
  // points here is not reported. Each call scans the objects of every other visible document.
  for (int i = 1; i <= s->GetDocumentCount(); ++i) {
    QorDocument* other = s->GetDocument(i);
    if (other == me) continue;
    std::vector<QorUnicodeString> v;
    PointedDocuments(other->Data(), v);
    if (std::find(v.begin(), v.end(), name) != v.end()) oPointing.Append(other->GetStorageName());
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
QorDocument::QorDocument(const char* iType) : QorImplementationAdapter(iType), _d(new QorDocData)
{
  _d->self = this;
  _d->type = iType;
}

// All containers dispose of their objects before the first container is released, so the objects
// go while every container still exists.
QorDocument::~QorDocument()
{
  QorDocData* d = _d;
  for (QorSpecContainer* c : d->containers) c->DisposeAll();
  for (QorSpecContainer* c : d->containers) {
    // Someone else may still hold a reference to the container, so it must forget the document
    // before the release; otherwise it would keep a pointer to data deleted below. The root
    // container and the dispatcher get the same treatment.
    c->ForgetDocument();
    c->Release();
  }
  if (d->root) {
    d->root->ForgetDocument();
    d->root->Release();
  }
  if (d->dispatcher) {
    d->dispatcher->ForgetOwner();
    d->dispatcher->Release();
  }
  delete d;
}

// The general lookup goes first, so an implementation it finds wins over the built-in one. On
// failure, the interfaces listed here are served by creating the TIE directly, without depending
// on that lookup; other identifiers keep the original error.
HRESULT QorDocument::QueryInterface(const IID& iid, void** out)
{
  HRESULT hr = QorImplementationAdapter::QueryInterface(iid, out);
  if (SUCCEEDED(hr) || !out) return hr;
  QorTieCreateFunction f = nullptr;
  if (iid == IID_QorInit) f = &CreateTIEQorInitQorDocExt;
  else if (iid == IID_QorIContainerOfDocument) f = &CreateTIEQorIContainerOfDocumentQorDocExt;
  else if (iid == IID_QorIDocRoots) f = &CreateTIEQorIDocRootsQorDocExt;
  else if (iid == IID_QorILinkableObject) f = &CreateTIEQorILinkableObjectQorDocExt;
  else if (iid == IID_LifeCycleObject) f = &CreateTIELifeCycleObjectQorDocExt;
  else if (iid == IID_QorIModelEvents) f = &CreateTIEQorIModelEventsQorDocExt;
  else if (iid == IID_QorIDocLinks) f = &CreateTIEQorIDocLinksQorDocExt;
  else if (iid == IID_QorIADocument) f = &CreateTIEQorIADocumentQorDocAutomation;
  if (!f) return hr;
  IUnknown* a = f(this, nullptr);
  if (!a) return E_NOINTERFACE;
  *out = a;
  return S_OK;
}

// This name identifies the document in the session and in links: the path once saved, the given
// name before. FindDocument repeats the same choice, so the two must change together.
QorUnicodeString QorDocument::GetStorageName() const { return _d->saved ? _d->path : _d->name; }
QorUnicodeString QorDocument::GetDocumentType() const { return _d->type; }
QorUnicodeString QorDocument::GetName() const { return _d->name; }

// Refused once the document is saved, as the path is then its storage name. A name in use by
// another document is refused too, hidden ones included, while setting the present name again
// succeeds.
HRESULT QorDocument::SetName(const QorUnicodeString& iName)
{
  if (_d->saved || iName.IsEmpty()) return E_FAIL;
  QorDocument* other = QorSession::GetPtrSession()->FindDocument(iName);
  if (other && other != this) return E_FAIL;
  _d->name = iName;
  return S_OK;
}

bool QorDocument::IsSaved() const { return _d->saved; }
// Compares counters rather than keeping a flag: with 7 changes and savedChanges at 5 the document
// is modified, and it stops being so when savedChanges is brought to 7.
bool QorDocument::IsModified() const { return _d->changes != _d->savedChanges; }
uint64_t QorDocument::GetChangeCount() const { return _d->changes; }
bool QorDocument::IsHidden() const { return _d->hidden; }
void QorDocument::SetReadOnly(bool iReadOnly) { _d->readOnly = iReadOnly; }
bool QorDocument::IsReadOnly() const { return _d->readOnly; }

QorIContainer* QorDocument::GetRootContainer() { return ContainerItf(_d->root); }

QorIContainer* QorDocument::GetContainer(const char* iType)
{
  if (!iType) return nullptr;
  for (QorSpecContainer* c : _d->containers)
    if (!std::strcmp(c->GetLateType(), iType)) return ContainerItf(c);
  return nullptr;
}

QorIContainer* QorDocument::GetSpecContainer() { return GetContainer("QorFeatCont"); }

QorListValQorBaseUnknown_var QorDocument::GetRoots() { return _d->roots; }

HRESULT QorDocument::AddRoot(QorBaseUnknown* iObject)
{
  if (!iObject) return E_FAIL;
  // The implementation object is stored, not the interface pointer that came in, so the root does
  // not depend on which interface the caller used.
  _d->roots.Append(QorBaseUnknown_var(iObject->GetImpl()));
  TouchDoc(_d);
  return S_OK;
}

HRESULT QorDocument::ReplaceRoot(int iPosition, QorBaseUnknown* iObject)
{
  // Positions run from 1 to the number of roots; this call cannot append.
  if (!iObject || iPosition < 1 || iPosition > _d->roots.Size()) return E_FAIL;
  _d->roots[iPosition] = QorBaseUnknown_var(iObject->GetImpl());
  TouchDoc(_d);
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Session.
struct QorDocAccess {
  static QorDocument* Make(const char* type) { return new QorDocument(type); }
};

namespace {
std::vector<QorDocument*>& Docs()
{
  // Allocated once and not deleted, so the list can still be used while other static objects are
  // being destroyed at exit.
  static auto* v = new std::vector<QorDocument*>;
  return *v;
}

const char* const gTypes[] = {"QorPart", "QorProduct", "QorDrawing", "model", "catalog", "cgr", "QorAnalysis",
                              "QorMaterial"};
bool KnownType(const char* t)
{
  for (const char* k : gTypes)
    if (!std::strcmp(k, t)) return true;
  return false;
}
}  // namespace

namespace QorSpm {
// Adds the session's own reference; the caller keeps the one it had and must release it
// separately.
void RegisterDocument(QorDocument* doc)
{
  doc->AddRef();
  Docs().push_back(doc);
}

void UnregisterDocument(QorDocument* doc)
{
  auto& v = Docs();
  auto it = std::find(v.begin(), v.end(), doc);
  // A document that is not on the list is left alone, so the session's reference is released once
  // at most.
  if (it == v.end()) return;
  v.erase(it);
  doc->Release();
}

// Builds the name from the type without its "Qor" prefix, a number and the type as extension:
// "QorPart" gives "Part1.QorPart", then "Part2.QorPart", while "model" gives "model1.model". The
// counter is kept per type for the whole session and goes past names already in use, so closing a
// document does not free its number.
QorUnicodeString NextDocumentName(const QorUnicodeString& type)
{
  static std::map<std::u16string, int> counters;
  std::string t = type.ToUtf8();
  std::string base = t.rfind("Qor", 0) == 0 && t.size() > 3 ? t.substr(3) : t;
  int& n = counters[type.ToU16String()];
  for (;;) {
    QorUnicodeString name(base + std::to_string(++n) + "." + t);
    if (!QorSession::GetPtrSession()->FindDocument(name)) return name;
  }
}

QorDocument* NewDocumentObject(const char* type)
{
  QorDocument* doc = QorDocAccess::Make(type);
  QorDocData* d = doc->Data();
  d->root = new QorSpecContainer("QorRootCont", d);
  d->root->SetRoot(true);
  NewContainer(d, "QorFeatCont");
  return doc;
}
}  // namespace QorSpm

QorSession* QorSession::GetPtrSession()
{
  static QorSession* s = new QorSession;
  return s;
}

int QorSession::GetDocumentCount() const
{
  int n = 0;
  for (QorDocument* d : Docs()) n += d->IsHidden() ? 0 : 1;
  return n;
}

// Counts visible documents from 1, so a position shifts when an earlier document closes. Zero, a
// negative number or one past the end gives null.
QorDocument* QorSession::GetDocument(int iPosition) const
{
  int n = 0;
  for (QorDocument* d : Docs())
    if (!d->IsHidden() && ++n == iPosition) return d;
  return nullptr;
}

QorListPtr<QorDocument> QorSession::ListDocuments() const
{
  QorListPtr<QorDocument> r;
  for (QorDocument* d : Docs())
    if (!d->IsHidden()) r.Append(d);
  return r;
}

// Hidden documents are searched as well, unlike in the counted access above.
QorDocument* QorSession::FindDocument(const QorUnicodeString& iStorageName) const
{
  for (QorDocument* d : Docs()) {
    const QorDocData* dd = d->Data();
    if ((dd->saved ? dd->path : dd->name) == iStorageName) return d;
  }
  return nullptr;
}

// Takes the most recently registered document first, hidden ones included, and reads the list
// again at each turn because Close removes the entry.
void QorSession::CloseAll()
{
  while (!Docs().empty()) QorDocumentServices::Close(Docs().back());
}

// ---------------------------------------------------------------------------------------------
QorDocument* QorDocumentServices::New(const char* iType)
{
  if (!iType || !KnownType(iType)) return nullptr;
  NoRecord quiet;
  QorDocument* doc = NewDocumentObject(iType);
  QorDocData* d = doc->Data();
  d->name = NextDocumentName(QorUnicodeString(iType));
  RegisterDocument(doc);
  // The list now holds the document, so the creation reference goes and the returned pointer is
  // borrowed from the session.
  doc->Release();
  std::string base = d->name.ToUtf8();
  // Cuts the extension, so "Product1.QorProduct" names the root "Product1".
  base = base.substr(0, base.rfind('.'));
  try {
    // The library that owns the document type gives its roots.
    void* builder = nullptr;
    // A builder found for the type has priority; the product root below is made just when there is
    // none. An error raised in either is traced and flushed, and the document is still returned,
    // possibly without roots.
    if (SUCCEEDED(doc->QueryInterface(IID_QorIDocumentRootBuilder, &builder)) && builder) {
      static_cast<QorIDocumentRootBuilder*>(builder)->BuildRoots(doc, QorUnicodeString(base));
      static_cast<QorBaseUnknown*>(builder)->Release();
    } else if (!std::strcmp(iType, "QorProduct")) {
      QorSpecContainer* prod = NewContainer(d, "QorProdCont");
      Obj* su = CreateStartUpIn(prod, QorUnicodeString("ASMPRODUCT"), QorUnicodeString("ASMPRODUCT"), QorUnicodeString(), nullptr);
      Obj* root = Instantiate(su, prod, QorUnicodeString(base));
      doc->AddRoot(root);
    }
  } catch (QorError* e) {
    Trace(1, "new document: " + e->GetNLSMessage().ToUtf8());
    e->Flush();
  }
  // Building the roots may have moved the change counter, so it is taken as the saved state and a
  // new document starts unmodified.
  d->savedChanges = d->changes;
  return doc;
}

namespace {
using DocumentHook = void (*)(QorDocument*);
enum HookKind { kClosing, kSaving, kLoaded, kOpened };

std::vector<DocumentHook>& Hooks(HookKind iKind)
{
  // One list per HookKind: the array size must follow the number of enumerators.
  static auto* hooks = new std::vector<DocumentHook>[4];
  return hooks[iKind];
}

void AddHook(HookKind iKind, DocumentHook iHook)
{
  std::vector<DocumentHook>& hooks = Hooks(iKind);
  // Null and already registered hooks are ignored, so a library that registers twice is still
  // called once.
  if (iHook && std::find(hooks.begin(), hooks.end(), iHook) == hooks.end()) hooks.push_back(iHook);
}

// In the order registered. A hook may add hooks (a library that what it reads loads registers its own): they run
// after the others, so that a library loaded as a document is read sees that document too.
void RunHooks(HookKind iKind, QorDocument* iDocument)
{
  // The size and the entry are read again at each turn, since a hook that registers another may
  // make the vector reallocate; an iterator or a reference would then dangle.
  for (size_t i = 0; i < Hooks(iKind).size(); ++i) {
    const DocumentHook hook = Hooks(iKind)[i];
    hook(iDocument);
  }
}
}  // namespace

namespace {
using BinaryCheck = bool (*)(const unsigned char*, std::size_t, std::string&);
std::map<std::string, BinaryCheck>& BinaryChecks()
{
  static auto* checks = new std::map<std::string, BinaryCheck>;
  return *checks;
}
}  // namespace

void QorDocumentServices::AddClosingHook(DocumentHook iHook) { AddHook(kClosing, iHook); }

void QorDocumentServices::AddSavingHook(DocumentHook iHook) { AddHook(kSaving, iHook); }

void QorDocumentServices::AddLoadedHook(DocumentHook iHook) { AddHook(kLoaded, iHook); }

void QorDocumentServices::AddOpenedHook(DocumentHook iHook) { AddHook(kOpened, iHook); }

void QorSpecNoteBuiltAgainWhenOpened(QorDocument* iDocument, const QorUnicodeString& iWhat)
{
  if (iDocument && !iWhat.IsEmpty()) iDocument->Data()->builtAgain.push_back(iWhat);
}

// Compares major first, then minor: a file of format 2.3 is before 2.5, and one of 3.0 is not. A
// major of 0 counts as no known format and answers false, as does a null document.
bool QorSpecReadFromFormatBefore(const QorDocument* iDocument, int iMajor, int iMinor)
{
  const QorDocData* d = iDocument ? iDocument->Data() : nullptr;
  if (!d || d->fileMajor == 0) return false;
  return d->fileMajor < iMajor || (d->fileMajor == iMajor && d->fileMinor < iMinor);
}

bool QorSpecAddBinaryCheck(const char* iType,
                           bool (*iCheck)(const unsigned char* iBytes, std::size_t iCount, std::string& oReason))
{
  // A second check for the same type replaces the first. The result is true even when nothing was
  // registered.
  if (iType && iCheck) BinaryChecks()[iType] = iCheck;
  return true;
}

namespace QorSpm {
void RunSavingHooks(QorDocument* iDocument)
{
  QuietWrites quiet;
  RunHooks(kSaving, iDocument);
}

void RunLoadedHooks(QorDocument* iDocument)
{
  {
    // The inner block ends the quiet writes before the opened hooks run, which work under NoRecord
    // instead.
    QuietWrites quiet;
    RunHooks(kLoaded, iDocument);
  }
  // A hidden document gets the loaded hooks but not the opened ones.
  if (iDocument->IsHidden()) return;
  NoRecord record;
  RunHooks(kOpened, iDocument);
}

bool CheckBinaryValue(const std::string& iType, const unsigned char* iBytes, std::size_t iCount, std::string& oReason)
{
  auto it = BinaryChecks().find(iType);
  // A type without a registered check is accepted, and oReason is then left as it was.
  return it == BinaryChecks().end() || it->second(iBytes, iCount, oReason);
}
}  // namespace QorSpm

HRESULT QorDocumentServices::Close(QorDocument* iDocument)
{
  if (!iDocument) return E_FAIL;
  QorDocData* d = iDocument->Data();
  // Set before any hook runs, so a hook or an object that closes the same document again gets S_OK
  // at once instead of starting a second teardown.
  if (d->closing) return S_OK;
  d->closing = true;
  // Keeps the document alive past UnregisterDocument, which drops the session's reference. The
  // closing hooks run next, while the objects are still whole.
  iDocument->AddRef();
  RunHooks(kClosing, iDocument);
  // A document type with a file format of its own ends what its library made.
  void* file = nullptr;
  if (SUCCEEDED(iDocument->QueryInterface(IID_QorIDocumentFile, &file)) && file) {
    static_cast<QorIDocumentFile*>(file)->Close(iDocument);
    static_cast<QorBaseUnknown*>(file)->Release();
  }
  {
    NoRecord quiet;
    // Every object is disposed of: those whose type has a life-cycle extension are told (the
    // built-in one does nothing), without loading libraries for the others.
    std::unordered_map<std::string, bool> told;
    for (QorSpecContainer* c : d->containers) {
      // Works on a copy that holds references, because a remove call may change the container's
      // members or let go of objects still to be visited.
      std::vector<Ref<Obj>> objs;
      for (auto& m : c->members) objs.emplace_back(m.second);
      for (auto& o : objs) {
        auto type = told.try_emplace(o->IsA(), false);
        // The dictionary is asked once per type and the answer is kept in told, so a thousand
        // objects of one type cost one lookup. The argument 1 given to remove marks a closing
        // document; deletion passes 0.
        if (type.second) type.first->second = QorDictionaryHasRecord(o->IsA(), IID_LifeCycleObject) != 0;
        if (!type.first->second) continue;
        void* lc = nullptr;
        if (SUCCEEDED(o->QueryInterface(IID_LifeCycleObject, &lc)) && lc) {
          static_cast<LifeCycleObject*>(lc)->remove(1);
          static_cast<QorBaseUnknown*>(lc)->Release();
        }
      }
    }
    ForgetDocument(d);
    ForgetDocumentInClipboard(d);
    // Must come before DisposeAll: it walks the members and their reverse indices to turn what
    // other documents hold into unresolved links, and those are gone afterwards.
    DetachForeignReferences(d);
    for (QorSpecContainer* c : d->containers) c->DisposeAll();
    d->roots.RemoveAll();
  }
  UnregisterDocument(iDocument);
  iDocument->Release();
  return S_OK;
}

namespace {
// A raising call in the non-raising form: S_OK, or E_FAIL with the error's message.
template <class F>
HRESULT Answered(QorUnicodeString* oMessage, F&& iCall)
{
  // Catches QorError pointers alone, which are flushed after the message is read; another
  // exception passes through. On success oMessage is not touched.
  try {
    iCall();
    return S_OK;
  } catch (QorError* e) {
    if (oMessage) *oMessage = e->GetNLSMessage();
    e->Flush();
    return E_FAIL;
  }
}
}  // namespace

HRESULT QorDocumentServices::Open(const QorUnicodeString& iPath, QorDocument*& oDocument, QorUnicodeString* oMessage)
{
  oDocument = nullptr;
  QorUnicodeString repaired;
  HRESULT rc = Answered(oMessage, [&] { oDocument = QorSpm::OpenDocumentFile(iPath, false, &repaired); });
  // On S_OK a filled message tells of a repair made while reading, so callers must go by the
  // return code and not by whether there is text. oDocument stays null when the call raised.
  if (SUCCEEDED(rc) && oMessage && !repaired.IsEmpty()) *oMessage = repaired;
  return rc;
}

HRESULT QorDocumentServices::Save(QorDocument* iDocument, QorUnicodeString* oMessage)
{
  return Answered(oMessage, [&] { Save(iDocument); });
}

HRESULT QorDocumentServices::SaveAs(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString* oMessage)
{
  return Answered(oMessage, [&] { SaveAs(iDocument, iPath); });
}

HRESULT QorDocumentServices::WriteCopy(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString* oMessage)
{
  return Answered(oMessage, [&] { WriteCopy(iDocument, iPath); });
}

HRESULT QorDocumentServices::OpenHidden(const QorUnicodeString& iPath, QorDocument*& oDocument, QorUnicodeString* oMessage)
{
  oDocument = nullptr;
  QorUnicodeString repaired;
  HRESULT rc = Answered(oMessage, [&] { oDocument = QorSpm::OpenDocumentFile(iPath, true, &repaired); });
  if (SUCCEEDED(rc) && oMessage && !repaired.IsEmpty()) *oMessage = repaired;
  return rc;
}
