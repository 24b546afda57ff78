// Drawing views of areas and boxes: attach a view picked in a drawing document, the command that picks it
// there, and detach one of the object's views.
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorPathElement.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantutil/QorArrAgents.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorLayoutAreaTrace.h"

#include <algorithm>
#include <vector>

namespace {
// The first selected object: an area, else a box.
void SelectedObject(QorILayoutArea_var& oArea, QorIArrBox_var& oBox)
{
  // Both outputs keep what the caller passed in when there is no editor or nothing is selected.
  // Only the first element counts, and a box is looked for only when it gives no area, so one call
  // sets at most one of the two.
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorCSO* cso = editor ? editor->GetCSO() : nullptr;
  if (!cso || cso->GetSize() == 0) return;
  QorBaseUnknown_var selected = QorArrUIServices::GetSelectedObj(cso->GetElement(1));
  oArea = QorILayoutArea_var(selected.Ptr());
  if (!oArea) oBox = QorIArrBox_var(selected.Ptr());
}

// Compares the implementations, because two interface pointers on one object can have different
// addresses. A null on either side never matches, not even another null.
bool SameObject(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
}  // namespace

class QorArrImportDrwViewCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorArrImportDrwViewCmd)
public:
  QorArrImportDrwViewCmd() : QorStateCommand("QorArrImportDrwViewCmd", 0, QorCommandModeExclusive)
  {
    _errorCommand = new QorArrErrCommand(this);
    SetErrorCommand(_errorCommand);
    // Editor and selection are taken at construction, while the starting window is still current.
    // The user then works in a drawing window, where the same calls would answer for that window.
    _returnEditor = QorFrmEditor::GetCurrentEditor();
    SelectedObject(_area, _box);
  }
  ~QorArrImportDrwViewCmd() override
  {
    if (_selectView) _selectView->Release();
    // The error command is asked to destroy itself later instead of being deleted here.
    _errorCommand->RequestDelayedDestruction();
  }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorArrImportDrwViewCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
  }
  void BuildGraph() override
  {
    // The third argument names the command class that runs in the other document, defined further
    // down, and the fourth is the type of object it hands back. The two must stay in step with
    // that class's name and with what it returns.
    _selectView = new QorOtherDocumentAgent("SelectView", "LayoutArea", "QorArrSelectViewInDrawing", "QorIView", 16);
    QorDialogState* state = GetInitialState("stSelectView");
    state->AddDialogAgent(_selectView);
    AddTransition(state, nullptr, IsOutputSetCondition(_selectView), Action([this] { return AttachViewToObject(); }));
  }
  virtual bool AttachViewToObject()
  {
    // A returned object that is no view gives a null handle. Nothing is attached then, but the
    // window is still switched back and the agent reset.
    QorIView_var view(_selectView->GetValue());
    if (view) {
      QorLayoutAreaTrace(3).TraPrint(3, "   QorArrImportDrwViewCmd - link view to current product");
      if (_area) {
        _area->AttachView(view);
        QorArrUIServices::UpdateObject(_area, 1);
      } else if (_box) {
        _box->AttachView(view);
        QorArrUIServices::UpdateObject(_box, 1);
      }
    }
    // Back to the window the command started from (when it is still open).
    QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
    const std::vector<QorFrmEditor*>& open = frame->GetEditors();
    // The stored pointer is only compared by address with the open editors. A window closed in the
    // meantime is not in that list, so its dead pointer is never used.
    if (std::find(open.begin(), open.end(), _returnEditor) != open.end()) frame->SetCurrentEditor(_returnEditor);
    // Clears the agent's output, otherwise the condition on the transition would still hold with
    // the old view.
    _selectView->InitializeAcquisition();
    return true;
  }

private:
  QorOtherDocumentAgent* _selectView = nullptr;
  QorILayoutArea_var _area;
  QorIArrBox_var _box;
  QorArrErrCommand* _errorCommand = nullptr;
  QorFrmEditor* _returnEditor = nullptr;  // compared with the open editors before use
};
QOR_IMPLEMENT_CLASS(QorArrImportDrwViewCmd, QorStateCommand, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrImportDrwViewCmd)

// Runs in the drawing: the view the user picks goes back to the import command.
class QorArrSelectViewInDrawing : public QorMultiDocumentCommand {
  QOR_DECLARE_CLASS(QorArrSelectViewInDrawing)
public:
  QorArrSelectViewInDrawing() : QorMultiDocumentCommand("QorArrSelectViewInDrawing") {}
  ~QorArrSelectViewInDrawing() override
  {
    if (_selectView) _selectView->Release();
  }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorArrSelectViewInDrawing") : QorMultiDocumentCommand::GetResourceFilename(iIndex - 1);
  }
  void BuildGraph() override
  {
    _selectView = new QorPathElementAgent("SelectView");
    _selectView->AddElementType("QorIView");
    _selectView->SetBehavior(0x801010);
    QorDialogState* state = GetInitialState("stSelectView");
    state->AddDialogAgent(_selectView);
    AddTransition(state, nullptr, IsOutputSetCondition(_selectView), Action([this] {
                    // The view itself goes back: the other-document agent takes objects of its type.
                    SetReturnValue(_selectView->GetElementValue());
                    // Must follow SetReturnValue, since the reset clears the element that is being
                    // handed back.
                    _selectView->InitializeAcquisition();
                    return true;
                  }));
  }

private:
  QorPathElementAgent* _selectView = nullptr;
};
QOR_IMPLEMENT_CLASS(QorArrSelectViewInDrawing, QorMultiDocumentCommand, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrSelectViewInDrawing)

class QorArrDetachDrwViewCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorArrDetachDrwViewCmd)
public:
  QorArrDetachDrwViewCmd() : QorStateCommand("QorArrDetachDrwViewCmd", 0, QorCommandModeExclusive)
  {
    _errorCommand = new QorArrErrCommand(this);
    SetErrorCommand(_errorCommand);
    SelectedObject(_area, _box);
    SetBehavior(0x40);
  }
  ~QorArrDetachDrwViewCmd() override
  {
    if (_selectView) _selectView->Release();
    _errorCommand->RequestDelayedDestruction();
  }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorArrDetachDrwViewCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
  }
  void BuildGraph() override
  {
    _selectView = new QorPathElementAgent("SelectView");
    _selectView->SetElementType("QorIView");
    QorDialogState* state = GetInitialState("stSelectView");
    state->AddDialogAgent(_selectView);
    // Fires only for a view in the object's own list, so picking a view that belongs to something
    // else detaches nothing.
    AddTransition(state, nullptr, AndCondition(IsOutputSetCondition(_selectView), Condition([this] { return IsAttachedView(); })),
                  Action([this] { return RemoveView(); }));
  }
  // Decides by the number of attached views. With none, which includes no area or box selected,
  // the command ends. With one, that view is detached without asking. With two or more, the
  // command stays alive and the graph's selection state takes over.
  int Activate(QorCommand*, QorNotification*) override
  {
    if (_area) _area->ListViews(_views);
    else if (_box) _box->ListViews(_views);
    if (_views.Size() == 0) {
      RequestDelayedDestruction();
      return 0;
    }
    if (_views.Size() == 1) {
      Detach(_views[1]);
      RequestDelayedDestruction();
      return 0;
    }
    // Several views: the user picks one, in display mode 1.
    if (QorIArrVisuData_var data = QorArrUIServices::GetArrEditorData()) {
      // The old mode is read before it is overwritten. The flag is set only when there was editor
      // data, so a restore never writes the initial 0 of _savedMode as if it had been read.
      data->GetDisplayMode(_savedMode);
      data->SetDisplayMode(1);
      _modeSet = true;
    }
    return 0;
  }
  int Cancel(QorCommand*, QorNotification*) override
  {
    RestoreDisplayMode();
    return 0;
  }

private:
  bool IsAttachedView()
  {
    QorBaseUnknown* picked = _selectView->GetElementValue();
    // The list counts from 1. The match goes by implementation, as the picked element may come
    // through another interface than the listed view.
    for (int i = 1; i <= _views.Size(); ++i)
      if (SameObject(_views[i], picked)) return true;
    return false;
  }
  void Detach(const QorIView_var& iView)
  {
    if (_area) {
      _area->DetachView(iView);
      QorArrUIServices::UpdateObject(_area, 1);
    } else if (_box) {
      _box->DetachView(iView);
      QorArrUIServices::UpdateObject(_box, 1);
    }
  }
  bool RemoveView()
  {
    // The handle is built from the agent's value before the next line resets the agent.
    Detach(QorIView_var(_selectView->GetElementValue()));
    _selectView->InitializeAcquisition();
    // The display mode set for picking goes back now, not only when the command is cancelled.
    RestoreDisplayMode();
    RequestDelayedDestruction();
    return true;
  }
  void RestoreDisplayMode()
  {
    if (!_modeSet) return;
    // Cleared before the mode is written, so only the first call restores. A Cancel that comes
    // after RemoveView leaves the display mode alone.
    _modeSet = false;
    if (QorIArrVisuData_var data = QorArrUIServices::GetArrEditorData()) data->SetDisplayMode(_savedMode);
  }

  QorILayoutArea_var _area;
  QorIArrBox_var _box;
  // Filled once in Activate and not read again afterwards from the object; IsAttachedView checks
  // picks against this copy.
  QorListValQorIView_var _views;
  QorPathElementAgent* _selectView = nullptr;
  QorArrErrCommand* _errorCommand = nullptr;
  int _savedMode = 0;
  bool _modeSet = false;
};
QOR_IMPLEMENT_CLASS(QorArrDetachDrwViewCmd, QorStateCommand, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrDetachDrwViewCmd)
