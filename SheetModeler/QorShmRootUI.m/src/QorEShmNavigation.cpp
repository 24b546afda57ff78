// Tree children of sheet-metal features (their sketches in the definition view; the generated features of
// an automatic feature in every view) and their contextual sub-menu.
#include "QorShmErrors.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"

#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "Kernbase/QorDictionary.h"

// Supplies the specification tree with the children of a sheet-metal feature, and the contextual
// menu with its items. The base navigation lists the favourite sketches while the definition view
// is current; the evolutive navigation calls it first and appends the generated features to the
// same list. The list is allocated for each call and handed to the caller. The menu class instead
// keeps the chain it last built, and removes it before building the next one or when it is
// destroyed.
class QorEShmNavigateFeature : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorEShmNavigateFeature)
public:
  QorListValQorBaseUnknown_var* GetChildren() override;
};
QOR_IMPLEMENT_CLASS(QorEShmNavigateFeature, QorPrtGraphNavigId, QorKindDataExtension, "ShmRoot", "SheetModelerUI")
QOR_TIE(QorINavigateObject, QorEShmNavigateFeature)

QorListValQorBaseUnknown_var* QorEShmNavigateFeature::GetChildren()
{
  QorShmTraceFrame frame("QorEShmNavigateFeature::GetChildren");
  auto* children = new QorListValQorBaseUnknown_var;
  QorIShapeFeatureProperties_var properties(GetImpl());
  // The member is queried from properties, so a valid member also shows that properties can be
  // used in the loop below. In any view but the definition view the list is returned empty, not
  // null.
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(properties));
  if (member && member->IsDefinitionViewCurrent())
    for (const QorISpecObject_var& sketch : properties->GiveMeYourFavoriteSketches())
      children->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sketch)));
  frame.Done();
  return children;
}

class QorEShmNavigateEvolutive : public QorEShmNavigateFeature {
  QOR_DECLARE_CLASS(QorEShmNavigateEvolutive)
public:
  QorListValQorBaseUnknown_var* GetChildren() override;
};
QOR_IMPLEMENT_CLASS(QorEShmNavigateEvolutive, QorEShmNavigateFeature, QorKindDataExtension, "ShmEvolutive",
                    "SheetModelerUI")
QOR_TIE(QorINavigateObject, QorEShmNavigateEvolutive)

QorListValQorBaseUnknown_var* QorEShmNavigateEvolutive::GetChildren()
{
  QorShmTraceFrame frame("QorEShmNavigateEvolutive::GetChildren");
  QorListValQorBaseUnknown_var* children = nullptr;
  try {
    // The base call gives the sketches, or an empty list outside the definition view, so generated
    // features come after them and appear in either case.
    children = QorEShmNavigateFeature::GetChildren();
    if (!children) QOR_SHM_RAISE();
    QorIShmAutoFeature_var automatic(GetImpl());
    // This extension is bound to ShmEvolutive, whose objects must answer QorIShmAutoFeature; one
    // that does not is an error, not a childless node.
    if (!automatic) QOR_SHM_RAISE();
    QorListValQorISpecObject_var generated;
    automatic->ListGeneratedFeatures("QorIShmMember", generated);
    for (const QorISpecObject_var& f : generated) children->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(f)));
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    // The list belongs to this method until it is returned, so it is freed before the error goes
    // on. If the base call itself raised, children is still null and the delete does nothing.
    delete children;
    throw;
  }
  frame.Done();
  return children;
}

// ---------------------------------------------------------------------------------------------
class QorEShmContextualSubMenu : public QorMMUIContextualSubMenu {
  QOR_DECLARE_CLASS(QorEShmContextualSubMenu)
public:
  QorEShmContextualSubMenu() { Init(); }
  ~QorEShmContextualSubMenu() override { RemoveOldChain(); }
  QorCmdAccess* GetSubMenu() override;
};
QOR_IMPLEMENT_CLASS(QorEShmContextualSubMenu, QorMMUIContextualSubMenu, QorKindDataExtension, "ShmRoot",
                    "SheetModelerUI")
QOR_TIE(QorIContextualSubMenu, QorEShmContextualSubMenu)

QorCmdAccess* QorEShmContextualSubMenu::GetSubMenu()
{
  QorShmTraceNote("Destruction l'ancienne chaine");
  // The previous chain must go before new items are made, since SetChain at the end replaces the
  // chain the object holds. A pointer returned by an earlier call is therefore no longer usable
  // after this line.
  RemoveOldChain();
  QorShmTraceNote("Initialisations");
  QorCmdAccess *first = nullptr, *last = nullptr;
  // Links a single item made here. The link from the old last item must be set before
  // UpdateFirstAndLast moves last on to the new one; the comparison of the two keeps an item from
  // being linked to itself.
  auto chain = [&](QorCmdAccess* iItem) {
    if (!iItem) return;
    if (last && last != iItem) last->SetNext(iItem);
    UpdateFirstAndLast(iItem, first, last);
  };
  QorIShmFeature_var feature(GetImpl());
  // A generated feature gets the short menu: active/inactive, separator, reset properties. Any
  // other feature also gets the edit items, a first separator and reorder.
  if (feature && feature->IsGenerated()) {
    QorShmTraceNote("Active/Inactive");
    UpdateFirstAndLast(AddActiveInactiveItem(nullptr), first, last);
  } else {
    QorShmTraceNote("Edit Parm");
    // The Add helpers receive the current last item as the one to follow, so their results go
    // straight to UpdateFirstAndLast and not through chain.
    UpdateFirstAndLast(AddEditParmItem(last), first, last);
    QorShmTraceNote("Edit Component");
    UpdateFirstAndLast(AddEditComponentItems(last), first, last);
    QorShmTraceNote("Separator 1");
    chain(new QorCmdSeparator("Separator1", 2));
    QorShmTraceNote("Reorder");
    UpdateFirstAndLast(AddReorderItem(last), first, last);
    QorShmTraceNote("Active/Inactive");
    UpdateFirstAndLast(AddActiveInactiveItem(last), first, last);
  }
  QorShmTraceNote("Separator 2");
  chain(new QorCmdSeparator("Separator2", 2));
  QorShmTraceNote("Reset Properties");
  auto* reset = new QorCmdStarter("PrtResetProp", 2);
  reset->SetCommand("PrtResetProp");
  chain(reset);
  QorShmTraceNote("Affectation de la nouvelle chaine ");
  SetChain(first);
  return first;
}

QOR_EXPORT int QorShmRootContextualSubMenuPreCond(QorBaseUnknown* iObject, const IID&)
{
  return QorMMUIContextualSubMenu::IsInUIActive(iObject);
}
QOR_PRECONDITION(QorEShmContextualSubMenu, QorIContextualSubMenu, QorShmRootContextualSubMenuPreCond)
