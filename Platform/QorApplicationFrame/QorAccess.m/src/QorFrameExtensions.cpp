// Workbench interfaces, edit and contextual sub-menu extensions and the contextual menu.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorIArrContextualMenu.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorCommand.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// Registers the workbench and editing interfaces, gives their extensions neutral defaults, and
// composes the contextual menu of a selected object. A sub-menu extension builds a chain of access
// items with the Add...Item methods and keeps its head in _menu, which owns the whole chain.
// QorFrmContextMenu lists the platform items, then this chain, then the items of an arrangement
// object. QorFrmStartMenuItem searches the same two chains for a name, puts the object in the
// editor's CSO and starts the command through its header.
QOR_IMPLEMENT_INTERFACE(QorIGenericFactory, QorBaseUnknown, "{3E7F1A52-9C4B-4D21-8E6A-5B0C2F7D9E31}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIPrtWksConfiguration, QorBaseUnknown, "{B24D6E19-7A3C-4F85-9D10-6E2A8C4B1F52}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIPRDWorkshopConfiguration, QorBaseUnknown, "{5C81A3F7-2E6D-4B9A-8F04-1D7E9B3C6A73}",
                        "QorPrsWksPRDWorkshop")
QOR_IMPLEMENT_INTERFACE(QorIArrContextualMenu, QorBaseUnknown, "{7A3E5C91-2D4F-4B68-8E17-9C0B2A4D6F35}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIWorkbench, QorBaseUnknown, "{D0E4B6A1-8F2C-4735-A9E1-3B5D7C9F2E84}", "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorISelectMove3D, QorBaseUnknown, "{5E9C2A74-B81D-4F36-9A0E-C7D34F1B6E28}", "OrvexApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIWorkbenchAddin, QorBaseUnknown, "{7A2F9C3E-1B5D-4E68-B7A0-4C8E2D6F1A95}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIWorkbenchInitialization, QorBaseUnknown, "{E8B1D4C6-3A7F-4291-8C5E-9F0A2B6D4CA6}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIWorkbenchTransition, QorBaseUnknown, "{4F6A8D2B-5C1E-4A37-9B80-7E3C1F5A8DB7}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIEditorShown, QorBaseUnknown, "{9C4E7A21-5B3D-4F86-A2E9-1D6B8F0C3E57}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIEdit, QorBaseUnknown, "{1B9E3C7A-6D2F-48B5-A1C4-8E5F3A7D2EC8}", "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIEditComponent, QorBaseUnknown, "{9D3A5F1C-4B8E-4C62-B0F7-2A6E8C1D5FD9}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIContextualSubMenu, QorBaseUnknown, "{6E2C8B4F-9A1D-4F73-8E26-5C0B7A3F9E0A}",
                        "QorApplicationFrame")

QOR_IMPLEMENT_CLASS_NOCREATE(QorWorkshopFactory, QorExtensionAdapter, QorKindClass, "QorNull", "QorApplicationFrame")
QorBaseUnknown* QorAnswerByName(QorBaseUnknown* iNew, const QorUnicodeString& iName)
{
  // Takes over the caller's reference on iNew. The interface is queried first and iNew released
  // afterwards, so on success the answer holds the object, and on failure the object is let go and
  // null returned.
  if (!iNew) return nullptr;
  void* p = nullptr;
  if (FAILED(iNew->QueryInterface(iName.CastToCharPtr(), &p))) p = nullptr;
  iNew->Release();
  return static_cast<QorBaseUnknown*>(p);
}

QorWorkshopFactory::QorWorkshopFactory() = default;
QorWorkshopFactory::~QorWorkshopFactory() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorWorkshopConfigurationFactory, QorExtensionAdapter, QorKindClass, "QorNull",
                             "QorApplicationFrame")
QorWorkshopConfigurationFactory::QorWorkshopConfigurationFactory() = default;
QorWorkshopConfigurationFactory::~QorWorkshopConfigurationFactory() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorExtIWorkbenchTransition, QorExtensionAdapter, QorKindClass, "QorNull",
                             "QorApplicationFrame")
QorExtIWorkbenchTransition::QorExtIWorkbenchTransition() = default;
QorExtIWorkbenchTransition::~QorExtIWorkbenchTransition() = default;
int QorExtIWorkbenchTransition::DoTransition(const QorString&, const QorString&, const QorString&, const QorString&)
{
  return 0;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorExtIEdit, QorExtensionAdapter, QorKindClass, "QorNull", "QorApplicationFrame")
QorExtIEdit::QorExtIEdit() = default;
QorExtIEdit::~QorExtIEdit() = default;
QorCommand* QorExtIEdit::Activate(QorPathElement*) { return nullptr; }
// Succeeds although nothing was active, so an extension without an edit command need not override
// it.
HRESULT QorExtIEdit::Deactivate() { return S_OK; }
QorDialog* QorExtIEdit::GetInPanelEditor(QorDialog*) { return nullptr; }
QorDialog* QorExtIEdit::GetPanelItem(QorDialog*) { return nullptr; }
int QorExtIEdit::IsActive() { return 0; }

QOR_IMPLEMENT_CLASS_NOCREATE(QorExtIContextualSubMenu, QorExtensionAdapter, QorKindClass, "QorNull",
                             "QorApplicationFrame")
QorExtIContextualSubMenu::QorExtIContextualSubMenu() = default;
QorExtIContextualSubMenu::~QorExtIContextualSubMenu()
{
  // Releasing the head is enough: the item's destructor releases the items chained after it.
  if (_menu) _menu->Release();
}
// The chain stays owned by the extension; callers read it and do not release it.
QorCmdAccess* QorExtIContextualSubMenu::GetSubMenu() { return _menu; }
void QorExtIContextualSubMenu::Init() {}

QOR_IMPLEMENT_CLASS_NOCREATE(QorMMUIContextualSubMenu, QorExtIContextualSubMenu, QorKindClass, "QorNull",
                             "QorMechanicalModelerUI")
QorMMUIContextualSubMenu::QorMMUIContextualSubMenu() = default;
QorMMUIContextualSubMenu::~QorMMUIContextualSubMenu() = default;

void QorMMUIContextualSubMenu::RemoveOldChain()
{
  if (_menu) _menu->Release();
  // Cleared so that neither the next SetChain nor the destructor releases the same chain twice.
  _menu = nullptr;
}

// Takes over the caller's reference on the first item and drops the previous chain. The same head
// must be left alone, since RemoveOldChain would release the very chain being installed.
void QorMMUIContextualSubMenu::SetChain(QorCmdAccess* iFirst)
{
  if (iFirst == _menu) return;
  RemoveOldChain();
  _menu = iFirst;
}

// Records the result of an Add...Item call. With both ends null, item A becomes first, last and
// the menu's head; B, chained after A, then moves just the last end. A null item, from a method
// with nothing to add, changes nothing. The last end is moved to the real end of the chain, so the
// next item does not cut off followers.
void QorMMUIContextualSubMenu::UpdateFirstAndLast(QorCmdAccess* iItem, QorCmdAccess*& ioFirst, QorCmdAccess*& ioLast)
{
  if (!iItem) return;
  if (!ioFirst) {
    ioFirst = iItem;
    SetChain(iItem);
  }
  ioLast = iItem;
  while (ioLast->GetNext()) ioLast = ioLast->GetNext();
}

namespace {
// The new starter's reference goes to iLast. When iLast is null no link holds the item, and the
// caller must install it, as UpdateFirstAndLast does through SetChain. The result is the iLast of
// the next call.
QorCmdAccess* Chain(QorCmdAccess* iLast, const char* iName, const char* iHeader)
{
  auto* s = new QorCmdStarter(iName, 1);
  s->SetCommand(iHeader, 0);
  if (iLast) iLast->SetNext(s);
  return s;
}
}  // namespace

QorCmdAccess* QorMMUIContextualSubMenu::AddEditParmItem(QorCmdAccess* iLast)
{
  return Chain(iLast, "PrtEditParm", "PrtEditParm");
}

// Adds one item per component, so three components give three items with the same name and header.
// Returns the last one, or null when the object has no components, which leaves the chain as it
// was.
QorCmdAccess* QorMMUIContextualSubMenu::AddEditComponentItems(QorCmdAccess* iLast)
{
  QorIEditComponent_var comp(GetImpl());
  if (!comp) return nullptr;
  QorListValQorBaseUnknown_var* l = comp->GetComponents();
  QorCmdAccess* last = nullptr;
  // Lists count from 1; a null list skips the loop, and deleting it below is harmless.
  for (int i = 1; l && i <= l->Size(); ++i) {
    last = Chain(iLast, "PrtEditComponent", "PrtEditComponent");
    iLast = last;
  }
  delete l;
  return last;
}

// Every object gets the item; its header isolates sheet-metal members only.
QorCmdAccess* QorMMUIContextualSubMenu::AddIsolateItem(QorCmdAccess* iLast)
{
  return Chain(iLast, "PrtIsolate", "PrtIsolate");
}

QorCmdAccess* QorMMUIContextualSubMenu::AddReorderItem(QorCmdAccess* iLast)
{
  return Chain(iLast, "PrtReorder", "PrtReorder");
}

QorCmdAccess* QorMMUIContextualSubMenu::AddActiveInactiveItem(QorCmdAccess* iLast)
{
  return Chain(iLast, "PrtActivate", "PrtActivate");
}

// Imported features carry a link to update; other objects get no item.
QorCmdAccess* QorMMUIContextualSubMenu::AddUpdateLinkItem(QorCmdAccess* iLast)
{
  void* p = nullptr;
  QorBaseUnknown* o = GetImpl();
  if (!o || FAILED(o->QueryInterface("QorIMechanicalImport", &p)) || !p) return nullptr;
  // The query serves as a test of the object's kind only, so the reference it gave is released at
  // once.
  static_cast<QorBaseUnknown*>(p)->Release();
  return Chain(iLast, "PrtUpdateLink", "PrtUpdateLink");
}

// Returns 1 when the object is the leaf of the UI-active path or lies below it, found by climbing
// from the object through its fathers. It returns 0 without an object, an editor or an active
// leaf.
int QorMMUIContextualSubMenu::IsInUIActive(QorBaseUnknown* iObject)
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  if (!iObject || !e) return 0;
  QorBaseUnknown* ui = e->GetUIActivePath().GetLeaf();
  if (!ui) return 0;
  QorISpecObject_var spec(iObject);
  QorBaseUnknown* target = ui->GetImpl();
  // The guard ends the climb after 1000 levels, so a loop of fathers cannot hang the menu.
  // Implementations are compared because two interface pointers to one object may differ.
  for (int guard = 0; spec && guard < 1000; ++guard) {
    if (spec->GetImpl() == target) return 1;
    QorISpecObject* father = spec->GetFather();
    // The handle takes the father before the reference from GetFather is released, so the father
    // stays alive for the next step.
    spec = father;
    if (father) father->Release();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// Flattens a chain into names: a separator becomes "-", and a container opens with its name and
// ">" and closes with "<". Starter A followed by container B holding a separator and C gives "A",
// "B>", "-", "C", "<".
void ListChain(QorCmdAccess* iFirst, std::vector<std::string>& oItems)
{
  for (QorCmdAccess* a = iFirst; a; a = a->GetNext()) {
    if (dynamic_cast<QorCmdSeparator*>(a)) oItems.push_back("-");
    else if (auto* c = dynamic_cast<QorCmdContainer*>(a)) {
      oItems.push_back(c->GetName().ToStdString() + ">");
      ListChain(c->GetChild(), oItems);
      oItems.push_back("<");
    } else {
      oItems.push_back(a->GetName().ToStdString());
    }
  }
}

QorCmdAccess* SubMenuOf(QorPathElement* iPath)
{
  if (!iPath || !iPath->GetLeaf()) return nullptr;
  QorIContextualSubMenu_var menu(iPath->GetLeaf());
  return menu ? menu->GetSubMenu() : nullptr;
}

// QorFrmContextMenu puts these names first; QorFrmStartMenuItem reports them as found but starts
// no command for them.
const char* const kPlatformItems[] = {"Cut", "Copy", "Paste", "Delete", "Properties"};

// The items an arrangement object chains after an anchor of its menu (QorIArrContextualMenu); the anchor
// owns them and goes with this holder.
class ArrangementItems {
public:
  explicit ArrangementItems(QorPathElement* iPath)
  {
    QorIArrContextualMenu_var menu(iPath ? iPath->GetLeaf() : nullptr);
    if (!menu) return;
    // The anchor is a plain item that serves as a place to chain behind; it is not part of the
    // menu, so GetFirst starts after it.
    _anchor = new QorCmdAccess("ArrangementItems");
    menu->AppendMenuItems(_anchor);
  }
  ~ArrangementItems()
  {
    if (_anchor) _anchor->Release();
  }
  // A copy would release the same anchor a second time.
  ArrangementItems(const ArrangementItems&) = delete;
  ArrangementItems& operator=(const ArrangementItems&) = delete;
  QorCmdAccess* GetFirst() const { return _anchor ? _anchor->GetNext() : nullptr; }

private:
  QorCmdAccess* _anchor = nullptr;
};
}  // namespace

std::vector<std::string> QorFrmContextMenu(QorPathElement* iPath)
{
  std::vector<std::string> items(std::begin(kPlatformItems), std::end(kPlatformItems));
  ListChain(SubMenuOf(iPath), items);
  // The names are copied into the result, so the chain may go with its holder on return.
  ArrangementItems arrangement(iPath);
  ListChain(arrangement.GetFirst(), items);
  return items;
}

// Null is returned in several cases, told apart by the outputs. An unknown item leaves oFound 0; a
// platform item sets it to 1 with an empty oRefusal; a missing header sets it to 1 and gives the
// reason in oRefusal. Both outputs may be null.
QorCommand* QorFrmStartMenuItem(QorPathElement* iPath, const char* iItem, int* oFound, std::string* oRefusal)
{
  if (oFound) *oFound = 0;
  if (oRefusal) oRefusal->clear();
  if (!iPath || !iItem) return nullptr;
  for (const char* p : kPlatformItems)
    if (std::string(p) == iItem) {
      if (oFound) *oFound = 1;
      return nullptr;
    }
  // The holder has to outlive the use of s, which may point into its chain; hence it is a local of
  // the whole function.
  ArrangementItems arrangement(iPath);
  QorCmdStarter* s = QorFindStarter(SubMenuOf(iPath), iItem);
  // The sub-menu comes first, so its item wins when both chains use the same name.
  if (!s) s = QorFindStarter(arrangement.GetFirst(), iItem);
  if (!s) return nullptr;
  if (oFound) *oFound = 1;
  if (QorFrmEditor* e = QorFrmEditor::GetCurrentEditor()) {
    // The CSO is replaced by the clicked path before the command starts, so that the command finds
    // this object there and not an earlier selection.
    e->GetCSO()->Reset();
    e->GetCSO()->AddElement(iPath, 1);
  }
  QorString name = s->GetCommand();
  QorCommandHeader* header = QorApplicationFrame::GetFrame()->GetHeader(name);
  if (!header) {
    if (oRefusal) *oRefusal = "no header " + name.ToStdString();
    return nullptr;
  }
  // A null command whose header gives no start error leaves oRefusal empty, so the caller must
  // test the command too.
  QorCommand* c = header->StartCommand();
  if (!c && oRefusal && !header->GetStartError().empty())
    *oRefusal = "header " + name.ToStdString() + " started nothing: " + header->GetStartError();
  return c;
}
