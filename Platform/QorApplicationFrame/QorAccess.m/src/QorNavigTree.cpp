// The specification tree: nodes built on demand, their looks and the node interfaces.
#include "QorApplicationFrame/QorNavigInterfaces.h"

#include "QorDialogEngine/QorPathElement.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorProductStructure/QorIProduct.h"

#include <algorithm>

// Shows a document's objects as a tree of nodes whose children are created at the first
// GetChildren. The children come from the object's own navigation interface when it has one, else
// from SpecChildren, which gathers them from the product and specification interfaces. Each node
// has a late type modelled on its object's type chain, so that look and selection extensions can
// be attached per object type. A node holds a reference on its object and owns its children, while
// the pointer to its parent is not counted. QorFrmBuildSpecTree makes the root nodes and
// QorFrmDumpSpecTree expands and prints them all.
QOR_IMPLEMENT_INTERFACE(QorINavigateObject, QorBaseUnknown, "{5D0B7E29-3A61-4C8F-9E42-7B1D6F3A8C15}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorINavigateModel, QorBaseUnknown, "{A8E2C4F1-6B3D-47A9-8D05-2C9F1E7B4A36}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorINavigModify, QorBaseUnknown, "{3C9F5A17-8E2B-4D64-B1A0-6F4E8D2C7B47}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIGraphNode, QorBaseUnknown, "{E1B4D8A3-7C5F-4A29-9B63-1D8E5F0A2C58}",
                        "QorApplicationFrame")

namespace {
// The type every node type ends at: extensions of every node.
const char* const kNodeBase = "QorNavigNode";

// The node type of an object, its ancestry following the object's type chain.
std::string NodeType(QorBaseUnknown* iObject)
{
  // For a chain of Pad, Feature this declares Pad_node under Feature_node and Feature_node under
  // QorNavigNode, and returns "Pad_node". An extension on Feature_node thus serves Pad nodes too.
  std::vector<std::string> chain = QorTypeChain(iObject);
  if (chain.empty()) return kNodeBase;
  for (size_t i = 0; i < chain.size(); ++i) {
    std::string node = chain[i] + "_node";
    std::string parent = i + 1 < chain.size() ? chain[i + 1] + "_node" : std::string(kNodeBase);
    // Declared just when the parent differs, so further nodes of the same type do not repeat it.
    if (QorLateTypeParent(node.c_str()) != parent) QorDeclareLateType(node.c_str(), parent.c_str());
  }
  return chain.front() + "_node";
}

void AppendUnique(QorListValQorBaseUnknown_var& ioList, QorBaseUnknown* iObject)
{
  if (!iObject) return;
  // Two interface pointers may stand for one object, so implementations are compared. The first
  // occurrence keeps its place in the list.
  QorBaseUnknown* impl = iObject->GetImpl();
  for (int i = 1; i <= ioList.Size(); ++i)
    if (ioList[i].Ptr() && ioList[i]->GetImpl() == impl) return;
  ioList.Append(QorBaseUnknown_var(iObject));
}

// The specification children: a product's child products, the descendants, then the other objects the object
// aggregates.
QorListValQorBaseUnknown_var* SpecChildren(QorBaseUnknown* iObject)
{
  // The result is never null, though it may be empty, and the caller deletes it.
  auto* r = new QorListValQorBaseUnknown_var;
  QorISpecObject_var spec(iObject);
  if (!spec) return r;
  // The order of the three sources is the order in the tree; an object found again by a later
  // source is dropped by AppendUnique.
  if (QorIProduct_var product = QorIProduct_var(iObject)) {
    QorListValQorBaseUnknown_var* l = product->ListChildren(nullptr);
    for (int i = 1; l && i <= l->Size(); ++i) AppendUnique(*r, (*l)[i]);
    delete l;
  }
  QorINewDescendants_var descendants(iObject);
  if (descendants) {
    QorListValQorBaseUnknown_var* l = descendants->ListChildren("QorISpecObject");
    for (int i = 1; l && i <= l->Size(); ++i) AppendUnique(*r, (*l)[i]);
    delete l;
  }
  QorIContainer* c = spec->GetFeatContainer();
  if (!c) return r;
  QorListValQorBaseUnknown_var* members = c->ListMembers("QorISpecObject");
  c->Release();
  QorBaseUnknown* self = iObject->GetImpl();
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    // The container lists its members at any depth, so start-ups are skipped and only those whose
    // direct father is this object are kept.
    if (!m || m->IsStartUp()) continue;
    QorISpecObject* f = m->GetFather();
    bool mine = f && f->GetImpl() == self;
    if (f) f->Release();
    if (mine) AppendUnique(*r, (*members)[i]);
  }
  delete members;
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorNavigInstance, QorImplementationAdapter, QorKindClass, "QorNull",
                             "QorApplicationFrame")

QorNavigInstance::QorNavigInstance(QorBaseUnknown* iObject, QorNavigInstance* iParent)
    : QorImplementationAdapter(NodeType(iObject).c_str()), _object(iObject), _parent(iParent)
{
  // Taken before UpdateLook, which reads the object; the destructor gives it back.
  if (_object) _object->AddRef();
  UpdateLook();
}

QorNavigInstance::~QorNavigInstance()
{
  Collapse();
  if (_object) _object->Release();
}

void QorNavigInstance::UpdateLook()
{
  // The defaults are set anew at each call, the object's name and type with no mask and mark -1,
  // so nothing of an earlier look stays when the extension changes less this time.
  QorBaseUnknown* impl = _object ? _object->GetImpl() : nullptr;
  _text = QorUnicodeString(_object ? QorPathObjectName(_object).c_str() : "");
  _icon = QorUnicodeString(impl ? impl->IsA() : "");
  _mask = QorUnicodeString();
  _mark = -1;
  QorINavigModify_var modify(static_cast<QorBaseUnknown*>(this));
  // A node extension that raises (a damaged object) leaves the default look.
  try {
    if (modify) modify->UpdateElem(this);
  } catch (QorError* e) {
    e->Flush();
  }
}

void QorNavigInstance::Select(int iSelected)
{
  QorINavigModify_var modify(static_cast<QorBaseUnknown*>(this));
  if (modify) {
    modify->SelectElem(this, iSelected);
    // The extension may refuse or alter the selection, so the node stores the state it reports and
    // not the one asked for.
    _selected = modify->IsElemSelected(this) ? 1 : 0;
  } else {
    SetSelected(iSelected);
  }
}

const std::vector<QorNavigInstance*>& QorNavigInstance::GetChildren()
{
  if (_built || !_object) return _children;
  // Set before the loop test, so a node left empty there is not worked out again at each call.
  _built = true;
  // An object already shown above is not expanded again (a loop of children).
  QorBaseUnknown* self = _object->GetImpl();
  // When A has child B and B has child A, the second A stays a leaf; without this, Dump would
  // recurse without end.
  for (QorNavigInstance* up = _parent; up; up = up->_parent)
    if (up->_object && up->_object->GetImpl() == self) return _children;
  QorListValQorBaseUnknown_var* list = nullptr;
  QorINavigateObject_var navigate(_object);
  QorINavigateModel_var model(_object);
  // A navigation extension that raises (a damaged object) shows the node without children.
  try {
    if (navigate) list = navigate->GetChildren();
    else if (model) list = model->GetChildren();
    else list = SpecChildren(_object);
  } catch (QorError* e) {
    e->Flush();
    list = nullptr;
  }
  // The node's first reference belongs to _children and is released by Collapse; null entries are
  // skipped.
  for (int i = 1; list && i <= list->Size(); ++i)
    if (QorBaseUnknown* o = (*list)[i].Ptr()) _children.push_back(new QorNavigInstance(o, this));
  delete list;
  return _children;
}

void QorNavigInstance::Collapse()
{
  for (QorNavigInstance* c : _children) {
    // A child held elsewhere outlives this node, so its parent pointer is cleared before the
    // release and cannot dangle.
    c->_parent = nullptr;
    c->Release();
  }
  _children.clear();
  // Lets the next GetChildren read the children again.
  _built = false;
}

// Renews the looks of the nodes already built, without building others or reading the lists of
// children again; Collapse is needed for that.
void QorNavigInstance::Refresh()
{
  UpdateLook();
  for (QorNavigInstance* c : _children) c->Refresh();
}

std::string QorNavigInstance::Dump(int iDepth)
{
  std::string line(size_t(2 * iDepth), ' ');
  line += std::string(_text.CastToCharPtr()) + " icon=" + _icon.CastToCharPtr() +
          " mask=" + (_mask.IsEmpty() ? std::string("-") : std::string(_mask.CastToCharPtr())) +
          " mark=" + std::to_string(_mark) + "\n";
  // GetChildren builds what is missing, so a dump expands the whole tree below this node.
  for (QorNavigInstance* c : GetChildren()) line += c->Dump(iDepth + 1);
  return line;
}

// ---------------------------------------------------------------------------------------------------
// Every node answers QorIGraphNode.

class QorNavigGraphNodeExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorNavigGraphNodeExt)
public:
  // Empties icon, mask and text, while UpdateLook restores defaults made from the object; the mark
  // is kept and the argument ignored.
  HRESULT Reset(int)
  {
    QorNavigInstance* n = Node();
    if (!n) return E_FAIL;
    n->SetIcon(QorUnicodeString());
    n->SetMask(QorUnicodeString());
    n->SetText(QorUnicodeString());
    return S_OK;
  }
  HRESULT SetImage(const QorUnicodeString& iName)
  {
    QorNavigInstance* n = Node();
    if (!n) return E_FAIL;
    n->SetIcon(iName);
    return S_OK;
  }
  HRESULT SetTexts(const QorListValQorUnicodeString& iTexts)
  {
    QorNavigInstance* n = Node();
    if (!n) return E_FAIL;
    std::string text;
    // Joins the texts with single spaces: "Pad" and "1" give "Pad 1", and an empty list an empty
    // text.
    for (int i = 1; i <= iTexts.Size(); ++i) text += (i > 1 ? " " : "") + std::string(iTexts[i].CastToCharPtr());
    n->SetText(QorUnicodeString(text.c_str()));
    return S_OK;
  }

private:
  // Null when the extended object is not a navigation node; the methods then answer E_FAIL.
  QorNavigInstance* Node() const { return dynamic_cast<QorNavigInstance*>(GetImpl()); }
};
// Attached to the type that NodeType puts at the end of each chain, so nodes of all object types
// inherit it.
QOR_IMPLEMENT_CLASS(QorNavigGraphNodeExt, QorExtensionAdapter, QorKindDataExtension, "QorNavigNode",
                    "QorApplicationFrame")
QOR_TIE(QorIGraphNode, QorNavigGraphNodeExt)

// ---------------------------------------------------------------------------------------------------

std::vector<QorRef<QorNavigInstance>> QorFrmBuildSpecTree(QorDocument* iDocument)
{
  std::vector<QorRef<QorNavigInstance>> roots;
  if (!iDocument) return roots;
  QorListValQorBaseUnknown_var l = iDocument->GetRoots();
  // QorAdopt takes over the reference the node was created with, so the node goes when its QorRef
  // does.
  for (int i = 1; i <= l.Size(); ++i)
    if (l[i].Ptr()) roots.emplace_back(new QorNavigInstance(l[i].Ptr()), QorAdopt);
  return roots;
}

std::string QorFrmDumpSpecTree(QorDocument* iDocument)
{
  std::string text;
  for (auto& r : QorFrmBuildSpecTree(iDocument)) text += r->Dump(0);
  // Reached with no text when the document is null or has no roots.
  return text.empty() ? "empty\n" : text;
}
