// Contextual sub-menus of shape-design geometry features ("WsmGeom") and bodies ("WsmTool"), with
// their preconditions.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

namespace {
// The father of a feature, when it is a shape-design body.
bool LiesInShapeDesignBody(QorBaseUnknown* iObject)
{
  QorISpecObject_var spec(iObject);
  // Covers an object that is null or is not a spec object; neither lies in a body.
  if (!spec) return false;
  QorISpecObject_var father(spec->GetFather(), QorAdopt);
  // Only the direct father is tested, so a feature nested deeper under some other object does not
  // count.
  return father && QorIWsmTool_var(static_cast<QorBaseUnknown*>(father));
}

// Appends a starter to the chain and returns it as the new tail. A null iLast starts a new chain.
QorCmdAccess* NewStarter(const char* iHeader, QorCmdAccess* iLast)
{
  auto* s = new QorCmdStarter(iHeader, 2);
  if (iLast) iLast->SetNext(s);
  return s;
}
}  // namespace

class QorWsmGeomContextualSubMenu : public QorMMUIContextualSubMenu {
  QOR_DECLARE_CLASS(QorWsmGeomContextualSubMenu)
public:
  QorCmdAccess* GetSubMenu() override
  {
    RemoveOldChain();
    // Both start null because the separator is optional: whichever item comes first becomes the
    // head, and each later one moves the tail.
    QorCmdAccess *first = nullptr, *last = nullptr;
    QorBaseUnknown* feature = GetImpl();
    if (QorIEdit_var(feature)) UpdateFirstAndLast(new QorCmdSeparator("Separator1", 2), first, last);
    UpdateFirstAndLast(AddActiveInactiveItem(last), first, last);
    // Reorder and isolate exclude each other: a shape feature body gets the first, any other
    // feature the second.
    if (QorIShapeFeatureBody_var(feature)) UpdateFirstAndLast(AddReorderItem(last), first, last);
    else UpdateFirstAndLast(AddIsolateItem(last), first, last);
    const bool inBody = LiesInShapeDesignBody(feature);
    if (inBody) UpdateFirstAndLast(NewStarter("QorShapeDesignChangeBody", last), first, last);
    // The update item is offered only for an import that reports itself out of step, and is
    // skipped when no item comes back.
    QorIMechanicalImport_var import(feature);
    if (import && import->IsSynchronized() == 0)
      if (QorCmdAccess* link = AddUpdateLinkItem(last)) UpdateFirstAndLast(link, first, last);
    if (inBody) UpdateFirstAndLast(NewStarter("PrtResetProp", last), first, last);
    return first;
  }
};
QOR_IMPLEMENT_CLASS(QorWsmGeomContextualSubMenu, QorMMUIContextualSubMenu, QorKindDataExtension, "WsmGeom",
                    "ShapeWorkbench")
QOR_TIE(QorIContextualSubMenu, QorWsmGeomContextualSubMenu)

class QorWsmToolContextualSubMenu : public QorExtIContextualSubMenu {
  QOR_DECLARE_CLASS(QorWsmToolContextualSubMenu)
public:
  QorCmdAccess* GetSubMenu() override
  {
    // The former chain goes, item by item.
    QorCmdAccess* item = _menu;
    // Cleared before the walk, so the member does not point at released items while the new chain
    // is built.
    _menu = nullptr;
    while (item) {
      // The successor has to be taken before the release, after which the item may be gone.
      QorCmdAccess* next = item->TakeNext();
      item->Release();
      item = next;
    }
    QorBaseUnknown* body = GetImpl();
    QorCmdAccess* first = NewStarter("QorShapeDesignChangeBody", nullptr);
    QorCmdAccess* last = first;
    if (LiesInShapeDesignBody(body)) last = NewStarter("QorShapeDesignRemoveBody", last);
    // A collapsed group inside another body gives change, remove, expand, edit, reset. A body
    // outside any other that is no group gives change, create, reset.
    if (QorIVisuGroupManage_var group{body}) {
      last = NewStarter(group->IsCollapsed() ? "QorShapeDesignVisuGroupExpand" : "QorShapeDesignVisuGroupCollapse",
                        last);
      last = NewStarter("QorShapeDesignVisuGroupEdit", last);
    } else {
      last = NewStarter("QorShapeDesignVisuGroupCreate", last);
    }
    NewStarter("PrtResetProp", last);
    // Keeps the head, so that the next call can release this chain.
    _menu = first;
    return first;
  }
};
QOR_IMPLEMENT_CLASS(QorWsmToolContextualSubMenu, QorExtIContextualSubMenu, QorKindDataExtension, "WsmTool",
                    "ShapeWorkbench")
QOR_TIE(QorIContextualSubMenu, QorWsmToolContextualSubMenu)

// The geometry sub-menu applies to features under the UI-active object.
QOR_EXPORT int WsmGeomFeatureContextualSubMenuPreCond(QorBaseUnknown* iObject, const IID&)
{
  return QorMMUIContextualSubMenu::IsInUIActive(iObject);
}
QOR_PRECONDITION(QorWsmGeomContextualSubMenu, QorIContextualSubMenu, WsmGeomFeatureContextualSubMenuPreCond)

// The body sub-menu applies to bodies of the UI-active part; without a current editor, to none.
QOR_EXPORT int WsmToolFeatureContextualSubMenuPreCond(QorBaseUnknown* iObject, const IID&)
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  if (!editor) return 0;
  QorPathElement path = editor->GetUIActivePath();
  void* found = nullptr;
  if (FAILED(path.Search(QorIUIActivate::ClassId(), &found)) || !found) return 0;
  // Adopts the reference handed out by the search, so it is given back on every return below.
  QorIPrtPart_var active(static_cast<QorBaseUnknown*>(found), QorAdopt);
  QorIMechanicalFeature_var feature(iObject);
  QorIPrtPart_var part(feature ? static_cast<QorBaseUnknown*>(feature->GetPart()) : nullptr);
  if (!active) return 0;
  // Compares the implementations, since two interface pointers to the same part need not be equal.
  // An object without a part gives 0.
  return part && part->GetImpl() == active->GetImpl() ? 1 : 0;
}
QOR_PRECONDITION(QorWsmToolContextualSubMenu, QorIContextualSubMenu, WsmToolFeatureContextualSubMenuPreCond)
