// Access trees of workbenches.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Holds the access trees of workbenches as linked items: each item points to its next sibling, a
// container also to its first child, and a workbench also to a menu. A link owns one reference,
// which the setters take over from the caller without AddRef; they release the item they replace,
// and the destructors release what is left. QorCmdAccessChain builds such a tree by appending
// items to a container. QorFindStarter searches it by name, and Dump prints it with the values
// each class adds through GetValueText and DumpChildren. A starter keeps just the name of its
// command header and looks the header up when it is started or printed.
QOR_IMPLEMENT_CLASS_NOCREATE(QorCmdAccess, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")

QorCmdAccess::QorCmdAccess(const QorString& iName, int iPersistence, int iType)
    : _name(iName), _persistence(iPersistence), _type(iType)
{
}

QorCmdAccess::~QorCmdAccess()
{
  // The items after this one, iteratively (chains can be long).
  QorCmdAccess* n = _next;
  // Each item is cut from its successor before its release, so its own destructor finds no next
  // item and does not recurse. An item still referenced elsewhere survives, but without its
  // followers.
  _next = nullptr;
  while (n) {
    QorCmdAccess* after = n->_next;
    n->_next = nullptr;
    n->Release();
    n = after;
  }
}

void QorCmdAccess::SetNext(QorCmdAccess* iNext)
{
  // Setting the same item again must do nothing: the release below would drop the reference that
  // the link still relies on.
  if (iNext == _next) return;
  QorCmdAccess* old = _next;
  _next = iNext;
  if (old) old->Release();
}

// Hands the link's reference over to the caller, who must release it or give it to another link;
// this item becomes the last of its chain.
QorCmdAccess* QorCmdAccess::TakeNext()
{
  QorCmdAccess* n = _next;
  _next = nullptr;
  return n;
}

std::string QorCmdAccess::GetValueText() const
{
  std::string s;
  if (!_customer.IsEmpty()) s += " customer=" + _customer.ToStdString();
  if (!_anchor.IsEmpty()) s += " anchor=" + _anchor.ToStdString();
  if (!_title.IsEmpty()) s += std::string(" title=\"") + _title.CastToCharPtr() + "\"";
  // 1 is the persistence that QorCmdAccessChain gives its items, so just a differing value is
  // printed.
  if (_persistence != 1) s += " persistence=" + std::to_string(_persistence);
  return s;
}

// Prints this item and the siblings after it, not this item alone, indented by two spaces per
// level. Children follow their parent one level deeper, through the virtual DumpChildren.
std::string QorCmdAccess::Dump(int iDepth) const
{
  std::string text;
  for (const QorCmdAccess* a = this; a; a = a->_next) {
    text += std::string(size_t(2 * iDepth), ' ') + a->GetKindName() + " " + a->_name.ToStdString() + a->GetValueText() +
            "\n";
    a->DumpChildren(text, iDepth + 1);
  }
  return text;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorCmdContainer, QorCmdAccess, QorKindClass, "QorNull", "QorApplicationFrame")

QorCmdContainer::QorCmdContainer(const QorString& iName, int iPersistence) : QorCmdAccess(iName, iPersistence) {}

QorCmdContainer::~QorCmdContainer()
{
  if (_child) _child->Release();
}

void QorCmdContainer::SetChild(QorCmdAccess* iChild)
{
  if (iChild == _child) return;
  QorCmdAccess* old = _child;
  _child = iChild;
  if (old) old->Release();
}

void QorCmdContainer::AddView(int iView, ComponentPosition iPosition) { _views.emplace_back(iView, iPosition); }

std::string QorCmdContainer::GetValueText() const
{
  std::string s;
  for (auto& v : _views) s += " view(" + std::to_string(v.first) + "," + std::to_string(v.second) + ")";
  return s + QorCmdAccess::GetValueText();
}

// Lists the direct children in chain order. The pointers are borrowed: no reference is added, so
// they are valid only as long as the items stay in the tree.
std::vector<QorCmdAccess*> QorCmdContainer::ListItems() const
{
  std::vector<QorCmdAccess*> l;
  for (QorCmdAccess* a = _child; a; a = a->GetNext()) l.push_back(a);
  return l;
}

void QorCmdContainer::DumpChildren(std::string& oText, int iDepth) const
{
  if (_child) oText += _child->Dump(iDepth);
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorCmdWorkbench, QorCmdContainer, QorKindClass, "QorNull", "QorApplicationFrame")

QorCmdWorkbench::QorCmdWorkbench(const QorString& iName, int iPersistence) : QorCmdContainer(iName, iPersistence) {}

QorCmdWorkbench::~QorCmdWorkbench()
{
  // The child chain is released by the container's destructor, which runs after this one.
  if (_menu) _menu->Release();
}

void QorCmdWorkbench::SetMenu(QorCmdContainer* iMenu)
{
  if (iMenu == _menu) return;
  QorCmdContainer* old = _menu;
  _menu = iMenu;
  if (old) old->Release();
}

std::string QorCmdWorkbench::GetValueText() const
{
  return " priority=" + std::to_string(_priority) + QorCmdContainer::GetValueText();
}

void QorCmdWorkbench::DumpChildren(std::string& oText, int iDepth) const
{
  QorCmdContainer::DumpChildren(oText, iDepth);
  // The heading stands at the level of the children and the menu one level below: with iDepth 1,
  // "MenuBar" is indented by two spaces and the menu by four.
  if (_menu) {
    oText += std::string(size_t(2 * iDepth), ' ') + "MenuBar\n";
    oText += _menu->Dump(iDepth + 1);
  }
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorCmdStarter, QorCmdAccess, QorKindClass, "QorNull", "QorApplicationFrame")

QorCmdStarter::QorCmdStarter(const QorString& iName, int iPersistence) : QorCmdAccess(iName, iPersistence) {}
QorCmdStarter::~QorCmdStarter() = default;

// Null means either that no header has this name or that the header started nothing;
// QorFrmStartMenuItem does the lookup itself to tell the two apart.
QorCommand* QorCmdStarter::Start()
{
  QorCommandHeader* h = QorApplicationFrame::GetFrame()->GetHeader(GetCommand());
  return h ? h->StartCommand() : nullptr;
}

std::string QorCmdStarter::GetValueText() const
{
  QorString header = GetCommand();
  std::string s = " -> " + header.ToStdString();
  // Printing also works without a frame, unlike Start; the starter then shows "(no header)".
  QorCommandHeader* h = QorApplicationFrame::Exists() ? QorApplicationFrame::GetFrame()->GetHeader(header) : nullptr;
  if (!h) s += " (no header)";
  else if (!h->GetCommandClass().IsEmpty())
    s += " [" + h->GetLibrary().ToStdString() + ":" + h->GetCommandClass().ToStdString() + "]";
  return s + QorCmdAccess::GetValueText();
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorCmdSeparator, QorCmdAccess, QorKindClass, "QorNull", "QorApplicationFrame")
QorCmdSeparator::QorCmdSeparator(const QorString& iName, int iPersistence) : QorCmdAccess(iName, iPersistence) {}
QorCmdSeparator::~QorCmdSeparator() = default;

// Searches depth first and returns the first match as a borrowed pointer: the item itself, then a
// workbench's menu, then the children, then the next sibling. A null tree gives null.
QorCmdStarter* QorFindStarter(QorCmdAccess* iTree, const char* iName)
{
  for (QorCmdAccess* a = iTree; a; a = a->GetNext()) {
    if (auto* s = dynamic_cast<QorCmdStarter*>(a))
      if (s->GetName() == iName) return s;
    // A workbench is a container too, so the cast after this one also succeeds and its children
    // are searched once its menu gave no match.
    if (auto* wb = dynamic_cast<QorCmdWorkbench*>(a))
      if (QorCmdStarter* s = QorFindStarter(wb->GetMenu(), iName)) return s;
    if (auto* c = dynamic_cast<QorCmdContainer*>(a))
      if (QorCmdStarter* s = QorFindStarter(c->GetChild(), iName)) return s;
  }
  return nullptr;
}

// The first item becomes the container's child, replacing a chain already there; later ones are
// linked behind _last, so adding A, B and C gives container, A, B, C. The item must not be null:
// _last would become null and the next Add would replace the whole chain.
QorCmdAccess* QorCmdAccessChain::Add(QorCmdAccess* iItem)
{
  if (_last) _last->SetNext(iItem);
  else _container->SetChild(iItem);
  _last = iItem;
  return iItem;
}

namespace {
void SetNames(QorCmdAccess* iItem, const char* iCustomer, const char* iAnchor)
{
  if (iCustomer) iItem->SetCustomerName(iCustomer);
  if (iAnchor) iItem->SetAnchorName(iAnchor);
}
}  // namespace

// The tree takes over the new item's reference, so the returned pointer serves for further
// settings and must not be released. Null arguments leave the header or names unset.
QorCmdStarter* QorCmdAccessChain::Starter(const char* iName, const char* iHeader, const char* iCustomer,
                                          const char* iAnchor)
{
  auto* s = new QorCmdStarter(iName, 1);
  if (iHeader) s->SetCommand(iHeader, 0);
  SetNames(s, iCustomer, iAnchor);
  Add(s);
  return s;
}

QorCmdSeparator* QorCmdAccessChain::Separator(const char* iName, const char* iAnchor)
{
  auto* s = new QorCmdSeparator(iName, 1);
  SetNames(s, nullptr, iAnchor);
  Add(s);
  return s;
}

QorCmdContainer* QorCmdAccessChain::Container(const char* iName, const char* iCustomer, const char* iAnchor)
{
  auto* c = new QorCmdContainer(iName, 1);
  SetNames(c, iCustomer, iAnchor);
  Add(c);
  return c;
}
