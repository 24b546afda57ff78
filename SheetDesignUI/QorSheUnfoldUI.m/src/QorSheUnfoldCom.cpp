// The unfold command: switches the current sheet-metal part between its folded and flattened views;
// undo and redo switch it again.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShmManageView.h"
#include "QorIShmPart.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorDialogEngine/QorStateCommand.h"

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

class QorSheUnfoldCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorSheUnfoldCom)
public:
  QorSheUnfoldCom() : QorStateCommand("QorSheUnfoldCom", QorCommandModeExclusive), _error(new QorSheErrorPanel)
  {
    SetRepeatMode(0);
  }
  ~QorSheUnfoldCom() override { _error->Release(); }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorSheUnfoldCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
  }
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
      if (FAILED(SwapCurrentPartView(nullptr))) QOR_SHE_RAISE(QorSheErrNoSwap);
      _swapped = 1;
    } catch (QorError* e) {
      _error->DisplayError(e);
    }
    return true;
  }

private:
  QorSheErrorPanel* _error;
  int _swapped = 0;
};
QOR_IMPLEMENT_CLASS(QorSheUnfoldCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheUnfoldCom)
