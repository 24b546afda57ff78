// Command headers, the platform's headers and the header manager of editors.
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorFrmSaveCommands.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <set>

namespace {
// Gives commands a named header that can be looked up in the frame and started. Constructing a
// header registers it; StartCommand then creates a command by class name, calls a stored function
// or toggles a state, depending on the header class. The frame calls MakePlatformHeaders once when
// it is created, which fills the registry with the platform's own headers. Those headers look up
// the current editor when they are started, so they act on whichever editor is current then. An
// extension of the editor also refreshes the availability of model headers.
QorTrace& HeaderTrace()
{
  static QorTrace* t = new QorTrace("QorCommandHeader", "[QorCommandHeader] ");
  return *t;
}
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorCommandHeader, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")

QorCommandHeader::QorCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                                   void* iArgument, int iStateFlags)
    : _name(iName), _library(iLibrary), _class(iCommandClass), _argument(iArgument), _flags(iStateFlags)
{
  // Runs before the derived part of the object is built, so RegisterHeader may rely on base
  // members such as the name, but not on overridden methods.
  Register();
}

QorCommandHeader::QorCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                                   int iStateFlags)
    : _name(iName), _library(iLibrary), _class(iCommandClass), _flags(iStateFlags)
{
  Register();
}

QorCommandHeader::QorCommandHeader(const QorString& iName, const QorString& iLibrary, int iStateFlags)
    : _name(iName), _library(iLibrary), _flags(iStateFlags)
{
  Register();
}

QorCommandHeader::QorCommandHeader(const QorString& iName) : _name(iName) { Register(); }

// Does not register, so a copy leaves the registered header of its name in place. Start count,
// last error and last command are not taken over.
QorCommandHeader::QorCommandHeader(const QorCommandHeader& iOther)
    : QorBaseUnknown(), _name(iOther._name), _library(iOther._library), _class(iOther._class),
      _argument(iOther._argument), _flags(iOther._flags), _repeatability(iOther._repeatability),
      _available(iOther._available)
{
}

// Exists is asked first, because GetFrame would create a frame just to unregister from it.
QorCommandHeader::~QorCommandHeader()
{
  // Only the registered header of its name leaves the registry.
  if (QorApplicationFrame::Exists()) QorApplicationFrame::GetFrame()->UnregisterHeader(this);
}

// The frame is created here if needed, and the registry takes over the header's creation
// reference; whoever writes new for a header does not release it.
void QorCommandHeader::Register() { QorApplicationFrame::GetFrame()->RegisterHeader(this); }

// Copies the base part only, so a derived class needs its own override to keep its type and
// members.
QorCommandHeader* QorCommandHeader::Clone() { return new QorCommandHeader(*this); }

// An empty name ends the search in GetResourceText, so without an override a header has no
// resource texts.
QorString QorCommandHeader::GetResourceFile(int) { return QorString(); }
QorString QorCommandHeader::GetFW() { return QorString(); }

// Asks GetResourceFile for file 0, 1, 2 and so on, and returns the first value found. The result
// is empty when none of the files has the key.
QorUnicodeString QorCommandHeader::GetResourceText(const char* iWhat)
{
  std::set<std::string> seen;
  // For a header named FileSave, a null iWhat gives the key "FileSave.Title".
  std::string key = _name.ToStdString() + "." + (iWhat ? iWhat : "Title");
  for (int i = 0; i < 64; ++i) {
    QorString file = GetResourceFile(i);
    // A repeated file name ends the search as well as an empty one. An override that ignores the
    // index and returns the same file each time is therefore read once.
    if (file.IsEmpty() || !seen.insert(file.ToStdString()).second) break;
    QorUnicodeString v;
    if (SUCCEEDED(QorMsgCatalog::GetResourceValue(file.CastToCharPtr(), key.c_str(), v))) return v;
  }
  return QorUnicodeString();
}

// Creates the command from its library and class and starts it in the current dialog engine.
// Returns the command only while it is still running; null can mean a failure, described in
// _startError, but also no class or a command that has already finished.
QorCommand* QorCommandHeader::StartByClass()
{
  ++_starts;
  _startError.clear();
  if (_class.IsEmpty()) return nullptr;
  std::string cls = _class.ToStdString(), lib = _library.ToStdString();
  QorBaseUnknown* o = nullptr;
  // The library is loaded before the object is created, so _startError tells a missing library
  // from a missing class. An empty library name skips the loading and looks the class up by name
  // alone.
  if (!lib.empty() && !QorLoadLibrary(lib.c_str()))
    _startError = "the library " + lib + " of the command class " + cls + " is not there";
  else if (!(o = QorCreateObjectByName(lib.empty() ? nullptr : lib.c_str(), cls.c_str())))
    _startError = "no command class " + cls + (lib.empty() ? std::string() : " in the library " + lib);
  auto* cmd = dynamic_cast<QorCommand*>(o);
  if (!cmd) {
    // An object of another type was created: it gets its own message and is released below, since
    // it is not handed on.
    if (o) _startError = "the class " + cls + " of " + lib + " is no command";
    HeaderTrace().TraPrint(1, "header " + _name.ToStdString() + ": " + _startError);
    if (o) o->Release();
    return nullptr;
  }
  // The argument has to be set before Start, because the command may run to its end inside that
  // call.
  cmd->SetArgument(_argument);
  _last = cmd;
  QorDiaNoEngine::GetCurrent()->Start(cmd);
  // The command may be gone after Start, so IsAlive is tested before IsRunning touches the object.
  return QorCommand::IsAlive(cmd) && cmd->IsRunning() ? cmd : nullptr;
}

QorCommand* QorCommandHeader::StartCommand() { return StartByClass(); }

// The registry keeps the reference; the pointer is valid until the header is replaced or the frame
// goes. An unknown name gives null.
QorCommandHeader* QorCommandHeader::GetHeaderFromList(const QorString& iName)
{
  return QorApplicationFrame::GetFrame()->GetHeader(iName);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmFunctionHeader, QorCommandHeader, QorKindClass, "QorNull", "QorApplicationFrame")

QorFrmFunctionHeader::QorFrmFunctionHeader(const QorString& iName, std::function<QorCommand*()> iStart)
    : QorCommandHeader(iName), _start(std::move(iStart))
{
}
QorFrmFunctionHeader::~QorFrmFunctionHeader() = default;

// The stored function creates and starts the command itself; this method just counts the start and
// reports the command if it is alive and running.
QorCommand* QorFrmFunctionHeader::StartCommand()
{
  ++_starts;
  QorDiaTransaction t;
  QorCommand* c = _start ? _start() : nullptr;
  _last = c;
  return c && QorCommand::IsAlive(c) && c->IsRunning() ? c : nullptr;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorCheckHeader, QorCommandHeader, QorKindClass, "QorNull", "QorApplicationFrame")
QorCheckHeader::QorCheckHeader(const QorString& iName, int iState) : QorCommandHeader(iName), _state(iState) {}
QorCheckHeader::~QorCheckHeader() = default;

// Starts no command, so it returns null even on success. It flips the state, 0 to 1 or 1 to 0, and
// notifies.
QorCommand* QorCheckHeader::StartCommand()
{
  ++_starts;
  SetCheck(_state ? 0 : 1, 1);
  return nullptr;
}

void QorCheckHeader::SetCheck(int iState, int iNotify)
{
  // Any non-zero value is stored as 1, so a state of 5 becomes 1. With iNotify 0 the state changes
  // without a callback.
  _state = iState ? 1 : 0;
  if (iNotify) QorDispatchCallbacks(this, "QorCheckHeaderChanged", nullptr, nullptr);
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorShapeDesignCheckHeader, QorCheckHeader, QorKindClass, "QorNull", "QorApplicationFrame")
QorShapeDesignCheckHeader::QorShapeDesignCheckHeader(const QorString& iName) : QorCheckHeader(iName) {}
QorShapeDesignCheckHeader::~QorShapeDesignCheckHeader() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorGuiCheckHeader, QorCheckHeader, QorKindClass, "QorNull", "QorApplicationFrame")
QorGuiCheckHeader::QorGuiCheckHeader(const QorString& iName) : QorCheckHeader(iName) {}
QorGuiCheckHeader::~QorGuiCheckHeader() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmRadioHeader, QorCommandHeader, QorKindClass, "QorNull", "QorApplicationFrame")
QorFrmRadioHeader::QorFrmRadioHeader(const QorString& iName) : QorCommandHeader(iName) {}
QorFrmRadioHeader::~QorFrmRadioHeader() = default;
// Starts the list afresh. The first item becomes current only if nothing was current before, so
// refilling the list keeps the earlier choice.
void QorFrmRadioHeader::BeginItem(const QorString& iItem)
{
  _items.clear();
  _items.push_back(iItem);
  if (_current.IsEmpty()) _current = iItem;
}
void QorFrmRadioHeader::AddItem(const QorString& iItem) { _items.push_back(iItem); }
// Adds the last item just as AddItem does; the list is not locked afterwards.
void QorFrmRadioHeader::EndItem(const QorString& iItem) { _items.push_back(iItem); }

QOR_IMPLEMENT_CLASS_NOCREATE(QorMMUIModelHeader, QorCommandHeader, QorKindClass, "QorNull", "QorMechanicalModelerUI")
QorMMUIModelHeader::QorMMUIModelHeader(const QorString& iName, const QorString& iLibrary,
                                       const QorString& iCommandClass, void* iArgument, int iStateFlags)
    : QorCommandHeader(iName, iLibrary, iCommandClass, iArgument, iStateFlags)
{
}
QorMMUIModelHeader::~QorMMUIModelHeader() = default;
QorString QorMMUIModelHeader::GetResourceFile(int) { return QorString(); }

QOR_IMPLEMENT_CLASS_NOCREATE(QorVaultrixHeader, QorCommandHeader, QorKindClass, "QorNull", "QorApplicationFrame")
QorVaultrixHeader::QorVaultrixHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                                     void* iArgument, int iStateFlags)
    : QorCommandHeader(iName, iLibrary, iCommandClass, iArgument, iStateFlags)
{
}
QorVaultrixHeader::~QorVaultrixHeader() = default;
// Runs the test function if one is set; without one the header becomes available. The count makes
// DumpHeaders show how often this ran.
void QorVaultrixHeader::Update_State()
{
  ++_updates;
  SetAvailable(_test ? _test() : 1);
}

// ---------------------------------------------------------------------------------------------------
// The header manager of editors: records each refresh.

QOR_IMPLEMENT_INTERFACE(QorIMMUICmdHeaderManager, QorBaseUnknown, "{9A1C2E47-5B3D-4E8F-A6C1-7D2B4F9E0A13}",
                        "QorApplicationFrame")

class QorFrmHeaderManager : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorFrmHeaderManager)
public:
  // GetImpl leads from the extension to the editor it extends; for another object the call fails
  // with E_FAIL and nothing is recorded.
  HRESULT UpdateHeaders(QorBaseUnknown* iPart)
  {
    auto* editor = dynamic_cast<QorFrmEditor*>(GetImpl());
    if (!editor) return E_FAIL;
    editor->RecordHeaderRefresh(iPart);
    // Walks the headers of the whole frame, not just those used by this editor, and makes the
    // QorMMUIModelHeader ones available.
    if (QorApplicationFrame::Exists())
      for (QorCommandHeader* h : QorApplicationFrame::GetFrame()->ListHeaders())
        if (auto* m = dynamic_cast<QorMMUIModelHeader*>(h)) m->SetAvailable(1);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorFrmHeaderManager, QorExtensionAdapter, QorKindDataExtension, "QorFrmEditor",
                    "QorApplicationFrame")
QOR_TIE(QorIMMUICmdHeaderManager, QorFrmHeaderManager)

// ---------------------------------------------------------------------------------------------------
// Platform headers

namespace {
// A command that does its work, if any, and ends at once.
QorCommand* RunStub(const char* iName, std::function<void()> iWork = nullptr)
{
  QorDiaTransaction t;
  auto* c = new QorCommand(iName, QorCommandModeUndefined);
  // The work runs between start and end, so it happens while the command is known to the engine.
  // Null is returned because the command is over by then, and the header thus reports no running
  // command.
  QorDiaNoEngine::GetCurrent()->Start(c);
  if (iWork) iWork();
  QorDiaEngineServices::EndCommand(c, 0, 0);
  return nullptr;
}

QorBaseUnknown* UIActiveLeaf()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  return e ? e->GetUIActivePath().GetLeaf() : nullptr;
}

// Does nothing when there is no editor or the UI-active object is not a spec object.
void UpdateUIActive()
{
  QorBaseUnknown* leaf = UIActiveLeaf();
  QorISpecObject_var spec(leaf);
  if (spec) spec->Update(QorIDomain_var());
}

// Isolation of a sheet-metal member of the current set: the sheet-metal design command (its library
// loaded through the dictionary); nothing for other objects or when the library is absent.
QorCommand* StartIsolateOfCSO()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  if (!e || !e->GetCSO()->GetSize()) return nullptr;
  // Only the first element of the CSO is considered; further selected elements are ignored.
  QorBaseUnknown* leaf = e->GetCSO()->GetElement(1)->GetLeaf();
  void* p = nullptr;
  if (!leaf || FAILED(leaf->QueryInterface("QorIShmMember", &p)) || !p) return nullptr;
  // The query serves as a test for a sheet-metal member, so its result is released at once.
  static_cast<QorBaseUnknown*>(p)->Release();
  QorBaseUnknown* o = QorCreateObjectByName("SheetDesignUI", "QorSheIsolateCom");
  auto* cmd = dynamic_cast<QorCommand*>(o);
  if (!cmd) {
    if (o) o->Release();
    HeaderTrace().TraPrint(1, "header PrtIsolate: no command QorSheIsolateCom in SheetDesignUI");
    return nullptr;
  }
  e->GetDialogEngine()->Start(cmd);
  return cmd;
}

// Asks the first selected object, through QorIEdit, for its edit command and starts it in the
// editor's own engine. Null comes back when nothing is selected, the object is not editable or it
// offers no command.
QorCommand* StartEditOfCSO()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  if (!e || !e->GetCSO()->GetSize()) return nullptr;
  QorPathElement* path = e->GetCSO()->GetElement(1);
  QorIEdit_var edit(path->GetLeaf());
  if (!edit) return nullptr;
  QorCommand* cmd = edit->Activate(path);
  if (!cmd) return nullptr;
  e->GetDialogEngine()->Start(cmd);
  return cmd;
}
}  // namespace

// Called from GetFrame once gFrame is set, as the constructors below register through it. The new
// headers are not stored here because the registry holds them.
void QorApplicationFrame::MakePlatformHeaders()
{
  new QorFrmFunctionHeader("SelectHeader", [] {
    QorDiaNoEngine* e = QorDiaNoEngine::GetCurrent();
    // Returning to selection means cancelling the exclusive command, if there is one; no command
    // of its own is started.
    if (QorCommand* ex = e->GetExclusive()) e->CancelCommand(ex);
    return static_cast<QorCommand*>(nullptr);
  });
  // The part editor's update and current-feature headers start part-design commands by class.
  new QorCommandHeader("UpdateHeader", "QorPartDesignUI", "QorPrtUpdateHeaderCom", nullptr, 0);
  new QorCommandHeader("SetCurrentFeature", "QorPartDesignUI", "QorPrtSetCurrentFeatureCom", nullptr, 0);
  new QorFrmFunctionHeader("UpdateHeaderAsm", [] { return RunStub("UpdateHeaderAsm", UpdateUIActive); });
  // Makes FileSave and FileSaveAs from one function. The loop value is captured by copy, so each
  // header keeps its own 0 or 1.
  for (int saveAs = 0; saveAs <= 1; ++saveAs)
    new QorFrmFunctionHeader(saveAs ? "FileSaveAs" : "FileSave", [saveAs] {
      QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
      if (!e || !e->GetDocument()) return static_cast<QorCommand*>(nullptr);
      // A waiting save box is modal: nothing else starts meanwhile.
      if (QorFrmSaveCommand::GetWaiting()) {
        HeaderTrace().TraPrint(1, "a save box is waiting: no other save starts");
        return static_cast<QorCommand*>(nullptr);
      }
      auto* c = new QorFrmSaveCommand(saveAs, e->GetDocument());
      e->GetDialogEngine()->Start(c);
      return static_cast<QorCommand*>(c);
    });
  new QorFrmFunctionHeader("FileClose", [] {
    return RunStub("FileClose", [] {
      QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
      if (!e) return;
      // The document is read before CloseEditor, which drops the frame's reference to the editor.
      // The document closes last; its closing hook then takes care of other editors that still
      // show it.
      QorDocument* d = e->GetDocument();
      QorApplicationFrame::GetFrame()->CloseEditor(e);
      if (d) QorDocumentServices::Close(d);
    });
  });
  new QorFrmFunctionHeader("PrtEditParm", [] { return StartEditOfCSO(); });
  new QorFrmFunctionHeader("PrtIsolate", [] { return StartIsolateOfCSO(); });
  new QorCheckHeader("QorVltBatchModeGlobal");
  // Library and class are empty, so StartByClass starts nothing for these two; their availability
  // comes from Update_State.
  new QorVaultrixHeader("QorVltLifeCycleRegister", "", "");
  new QorVaultrixHeader("QorVltLifeCycleApprove", "", "");
  for (const char* n : {"SketchHeader", "CreateConstraint", "ConstraintWithPanel",
                        "ParentChildren", "QorExitWorkbench", "QorHybridPartPoint", "QorHybridPartLine",
                        "QorHybridPartPlane", "ConnectCheckerHead", "DraftAnalysisHead", "GaussCurvatureHead",
                        "PrtResetProp", "PrtEditComponent", "PrtReorder", "PrtActivate",
                        "PrtUpdateLink"}) {
    std::string name = n;
    // These headers run RunStub without work: a command of the header's name starts and ends at
    // once. The name is captured as a string of its own, so the function does not depend on the
    // loop variable.
    new QorFrmFunctionHeader(n, [name] { return RunStub(name.c_str()); });
  }
}
