#pragma once
// Extensions the frame asks of objects: edition (double click, edit entries), components,
// contextual sub-menus and their builder.
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTie.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

#include <string>
#include <vector>

class QorCommand;
class QorDialog;
class QorPathElement;
class QorCmdAccess;

// Edition of an object: Activate answers the command that edits it (started by the caller), or null.
#define QorIEdit_OPS(X)                                                     \
  X(QorCommand*, Activate, (QorPathElement * iPath), (iPath), )             \
  X(HRESULT, Deactivate, (), (), )                                          \
  X(QorDialog*, GetInPanelEditor, (QorDialog * iParent), (iParent), )       \
  X(QorDialog*, GetPanelItem, (QorDialog * iParent), (iParent), )           \
  X(int, IsActive, (), (), )
QOR_DECLARE_INTERFACE(QorIEdit, QorBaseUnknown, QorIEdit_OPS)

// The components of an object that can be edited on their own (a new list for the caller).
#define QorIEditComponent_OPS(X) X(QorListValQorBaseUnknown_var*, GetComponents, (), (), )
QOR_DECLARE_INTERFACE(QorIEditComponent, QorBaseUnknown, QorIEditComponent_OPS)

// The contextual sub-menu of an object: the first item of its chain.
#define QorIContextualSubMenu_OPS(X) X(QorCmdAccess*, GetSubMenu, (), (), )
QOR_DECLARE_INTERFACE(QorIContextualSubMenu, QorBaseUnknown, QorIContextualSubMenu_OPS)

// The object an editor shows (its UI-active object), told when that editor becomes current, before the
// editor's activation reaches its listeners: an application puts in place what it shows of the object (a
// view kept in the document), its library loaded through the dictionary by this request even when nothing
// of it ran yet in the process (a document opened in a new session).
#define QorIEditorShown_OPS(X) X(void, EditorActivated, (), (), )
QOR_DECLARE_INTERFACE(QorIEditorShown, QorBaseUnknown, QorIEditorShown_OPS)

// Base of edit extensions: nothing to edit by default.
class QorExtIEdit : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorExtIEdit)
public:
  QorExtIEdit();
  ~QorExtIEdit() override;
  virtual QorCommand* Activate(QorPathElement* iPath);
  virtual HRESULT Deactivate();
  virtual QorDialog* GetInPanelEditor(QorDialog* iParent);
  virtual QorDialog* GetPanelItem(QorDialog* iParent);
  virtual int IsActive();
};

// Base of contextual sub-menu extensions: keeps the current chain.
class QorExtIContextualSubMenu : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorExtIContextualSubMenu)
public:
  QorExtIContextualSubMenu();
  ~QorExtIContextualSubMenu() override;
  virtual QorCmdAccess* GetSubMenu();

protected:
  virtual void Init();
  QorCmdAccess* _menu = nullptr;  // first item of the current chain (owned)
};

// Builder of the mechanical objects' sub-menus: starters of the platform's edit, isolate, reorder,
// activate and update-link headers.
class QorMMUIContextualSubMenu : public QorExtIContextualSubMenu {
  QOR_DECLARE_CLASS(QorMMUIContextualSubMenu)
public:
  QorMMUIContextualSubMenu();
  ~QorMMUIContextualSubMenu() override;

  // Destroys the current chain.
  void RemoveOldChain();
  // Records an item as the last one (and the first when there is none yet); null is ignored.
  void UpdateFirstAndLast(QorCmdAccess* iItem, QorCmdAccess*& ioFirst, QorCmdAccess*& ioLast);
  // Each builder makes its item(s), chains them after iLast (when given) and answers the last one
  // made (null when none was made).
  QorCmdAccess* AddEditParmItem(QorCmdAccess* iLast);
  QorCmdAccess* AddEditComponentItems(QorCmdAccess* iLast);
  QorCmdAccess* AddIsolateItem(QorCmdAccess* iLast);
  QorCmdAccess* AddReorderItem(QorCmdAccess* iLast);
  QorCmdAccess* AddActiveInactiveItem(QorCmdAccess* iLast);
  QorCmdAccess* AddUpdateLinkItem(QorCmdAccess* iLast);
  // 1 when the object lies under the UI-active object of the current editor.
  static int IsInUIActive(QorBaseUnknown* iObject);

protected:
  // Makes the chain the current one (owned).
  void SetChain(QorCmdAccess* iFirst);
};

// Items of the contextual menu of the leaf of a path: the platform's items (Cut, Copy, Paste,
// Delete, Properties) then the object's sub-menu chain when its extension answers.
std::vector<std::string> QorFrmContextMenu(QorPathElement* iPath);
// Starts the item of that name of the menu (the path becomes the current set first): the running
// command or null. oFound tells whether the item exists; oRefusal receives why its header started
// nothing ("" when it started or did its work).
QorCommand* QorFrmStartMenuItem(QorPathElement* iPath, const char* iItem, int* oFound = nullptr,
                                std::string* oRefusal = nullptr);
#pragma GCC visibility pop
