#pragma once
// The specification tree: its nodes and the interfaces objects and nodes answer.
//
// A document's tree is built on demand from its roots. The children of an object are those its
// QorINavigateObject (else QorINavigateModel) extension lists, else its specification children (its
// descendants, then the other objects it aggregates). The node of an object of late type T has the
// late type "T_node": node extensions of the most specific type answer for it (the node types follow
// the object's type chain). A node's look is computed on build and on each refresh: the default
// (icon = the object's late type, no mask, current mark -1), then the node's QorINavigModify, whose
// UpdateElem refines it (it may write through QorIGraphNode).
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTie.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

#include <string>
#include <vector>

class QorDocument;

class QorNavigInstance : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorNavigInstance)
public:
  // The node of an object (one reference kept on it); its late type is "<object's late type>_node".
  explicit QorNavigInstance(QorBaseUnknown* iObject = nullptr, QorNavigInstance* iParent = nullptr);
  ~QorNavigInstance() override;

  // The object shown (no reference added) and the node above (null for a root).
  QorBaseUnknown* GetObject() const { return _object; }
  QorNavigInstance* GetParentNode() const { return _parent; }

  // The look.
  const QorUnicodeString& GetText() const { return _text; }
  const QorUnicodeString& GetIcon() const { return _icon; }
  const QorUnicodeString& GetMask() const { return _mask; }
  int GetCurrentMark() const { return _mark; }
  int IsSelected() const { return _selected; }
  void SetText(const QorUnicodeString& iText) { _text = iText; }
  void SetIcon(const QorUnicodeString& iIcon) { _icon = iIcon; }
  void SetMask(const QorUnicodeString& iMask) { _mask = iMask; }
  void SetCurrentMark(int iMark) { _mark = iMark; }
  void SetSelected(int iSelected) { _selected = iSelected ? 1 : 0; }

  // Recomputes the look: the default, then the node's QorINavigModify when it has one.
  void UpdateLook();
  // Selection through the node's QorINavigModify (kept on the node when it has none).
  void Select(int iSelected);

  // Children, made on first request (each with its look computed). An object already shown above
  // the node is not expanded again.
  const std::vector<QorNavigInstance*>& GetChildren();
  // Forgets the children (the next GetChildren builds them again).
  void Collapse();
  // Looks of the node and of the children built so far.
  void Refresh();

  // One line per node (the whole subtree is built): indentation by depth, text, icon, mask ("-" for
  // none) and mark.
  std::string Dump(int iDepth = 0);

private:
  QorBaseUnknown* _object = nullptr;   // one reference
  QorNavigInstance* _parent = nullptr;  // no reference
  std::vector<QorNavigInstance*> _children;
  bool _built = false;
  QorUnicodeString _text, _icon, _mask;
  int _mark = -1;
  int _selected = 0;
};

// The children and identificators of an object in the tree (new lists for the caller).
#define QorINavigateObject_OPS(X)                                       \
  X(QorListValQorUnicodeString*, GetIdentificators, (), (), )           \
  X(QorListValQorBaseUnknown_var*, GetChildren, (), (), )
QOR_DECLARE_INTERFACE(QorINavigateObject, QorBaseUnknown, QorINavigateObject_OPS)

// The same for objects of legacy models.
#define QorINavigateModel_OPS(X)                                        \
  X(QorListValQorUnicodeString*, GetIdentificators, (), (), )           \
  X(QorListValQorBaseUnknown_var*, GetChildren, (), (), )
QOR_DECLARE_INTERFACE(QorINavigateModel, QorBaseUnknown, QorINavigateModel_OPS)

// The look and selection of a node (asked of the node, late type "<T>_node").
#define QorINavigModify_OPS(X)                                                                   \
  X(void, UpdateElem, (QorNavigInstance * iInstance), (iInstance), )                             \
  X(void, SelectElem, (QorNavigInstance * iInstance, int iSelected), (iInstance, iSelected), )  \
  X(int, IsElemSelected, (QorNavigInstance * iInstance), (iInstance), )
QOR_DECLARE_INTERFACE(QorINavigModify, QorBaseUnknown, QorINavigModify_OPS)

// Writing a node's look (every node answers it): Reset(0) clears icon, mask and texts; SetImage sets
// the icon; SetTexts sets the text (the texts joined by blanks).
#define QorIGraphNode_OPS(X)                                                   \
  X(HRESULT, Reset, (int iMode), (iMode), )                                    \
  X(HRESULT, SetImage, (const QorUnicodeString& iName), (iName), )             \
  X(HRESULT, SetTexts, (const QorListValQorUnicodeString& iTexts), (iTexts), )
QOR_DECLARE_INTERFACE(QorIGraphNode, QorBaseUnknown, QorIGraphNode_OPS)

// The root nodes of a document's tree (one per document root).
std::vector<QorRef<QorNavigInstance>> QorFrmBuildSpecTree(QorDocument* iDocument);
// The dump of a document's whole tree ("empty\n" when it has no root).
std::string QorFrmDumpSpecTree(QorDocument* iDocument);
#pragma GCC visibility pop
