// The unfold command: switches the current sheet-metal part between its folded and flattened views;
// undo and redo switch it again.
#include "QorSheFeatureCom.h"

#include "QorIShmManageView.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmUpdateError.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <memory>

namespace {
// The part of the current editor's UI-active path swaps its view when its view manager allows it. A
// part without sheet-metal parameters is no sheet-metal part: its view manager is not asked.
HRESULT SwapCurrentPartView(void*)
{
  QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
  if (!shmPart || !shmPart->GetSheetMetalParametersFeature()) return E_FAIL;
  QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(part));
  if (manager && manager->IsViewSwapable()) {
    manager->SwapView();
    return S_OK;
  }
  return E_FAIL;
}

// The first sheet-metal feature of the part's main body that failed to build (empty when none): no flat
// pattern is made beyond it, so the part is not unfolded while it fails.
QorISpecObject_var FailedMember(const QorISpecObject_var& iPart)
{
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(iPart));
  QorINewDescendants_var tool(static_cast<QorBaseUnknown*>(part ? part->GetMainTool() : QorIBasicTool_var()));
  std::unique_ptr<QorListValQorBaseUnknown_var> members(tool ? tool->ListChildren("QorIShmMember") : nullptr);
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorIShmUpdateError_var error{(*members)[i].Ptr()})
      if (error->HasUpdateError()) return QorISpecObject_var((*members)[i].Ptr());
  return QorISpecObject_var();
}

// The first solid of the part's main body that no sheet-metal feature made (a pad), empty when none: the flat
// pattern lays flat walls and what is built on them, so a part whose only material is such a solid (a flange on
// a pad) has no flat pattern.
QorISpecObject_var SolidNoWallMade(const QorISpecObject_var& iPart)
{
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(iPart));
  QorINewDescendants_var tool(static_cast<QorBaseUnknown*>(part ? part->GetMainTool() : QorIBasicTool_var()));
  std::unique_ptr<QorListValQorBaseUnknown_var> features(tool ? tool->ListChildren("QorIMechanicalFeature") : nullptr);
  for (int i = 1; features && i <= features->Size(); ++i) {
    const QorISpecObject_var feature((*features)[i].Ptr());
    if (!feature || QorIShmMember_var(static_cast<QorBaseUnknown*>(feature))) continue;
    QorBody* body = QorMfGetResultBody(feature);
    if (body && body->GetVolume() > 0.0) return feature;
  }
  return QorISpecObject_var();
}

// Undo and redo: a refusal of the view manager leaves the view as it is.
HRESULT SwapAgain(void* iData)
{
  try {
    return SwapCurrentPartView(iData);
  } catch (QorError* e) {
    e->Flush();
    return E_FAIL;
  }
}
}  // namespace

class QorSheUnfoldCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheUnfoldCom)
public:
  QorSheUnfoldCom() : QorSheStateCom("QorSheUnfoldCom", QorCommandModeExclusive) {}
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  // Only a swap done is an undo step: a refused one would add a step that clears the redo history and whose
  // undo swaps a view the command never swapped.
  QorGlobalUndo* GetGlobalUndo() override { return _swapped ? new QorGlobalUndo(SwapAgain, SwapAgain, nullptr) : nullptr; }
  void BuildGraph() override
  {
    QorDialogState* state = GetInitialState("ProfState");
    AddTransition(state, nullptr, Condition([] { return true; }), Action(&QorSheUnfoldCom::RunUnfold));
  }
  bool RunUnfold(void*)
  {
    try {
      // Only a sheet-metal part's view manager is asked (asking makes it); a part without sheet-metal
      // parameters needs them (ShePart) before any wall.
      const QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
      QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
      if (!shmPart || !shmPart->GetSheetMetalParametersFeature()) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
      QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(part));
      QorShmViewKind view = QorShmViewFolded;
      if (manager) manager->GetCurrentView(view);
      if (view == QorShmViewFolded)
        if (const QorISpecObject_var failed = FailedMember(part))
          QOR_RAISE(QorSheError::Make(QorSheErrFailedFeature), failed->GetName());
      if (FAILED(SwapCurrentPartView(nullptr))) {
        if (view == QorShmViewFolded)
          if (const QorISpecObject_var solid = SolidNoWallMade(part))
            QOR_RAISE(QorSheError::Make(QorSheErrSolidNotLaidFlat), solid->GetName());
        QOR_SHE_RAISE(QorSheErrNoSwap);
      }
      _swapped = 1;
    } catch (QorError* e) {
      _error->DisplayError(e);
    }
    return true;
  }

private:
  int _swapped = 0;
};
QOR_IMPLEMENT_CLASS(QorSheUnfoldCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheUnfoldCom)
