// The feature selector of the panels and the four selection commands that pick in any document.
#include "SheetDesignUI/QorSheTools.h"

#include "QorSheFeatureCom.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"

// Shows the name of a panel's current feature in a one-line list, and provides commands that
// return a picked path to their caller. SetFeature swaps the feature, the displayed name and a
// rename callback together; the callback then keeps the line current through ModifyFtrName. The
// selection commands share the state graph of QorSheSelMultiDocCom and differ only in agent name,
// picked type and state name.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheSelector, QorDlgFrame, QorKindClass, "QorNull", "SheetDesignUI")

QorSheSelector::QorSheSelector(QorDialog* iParent, const QorString& iName, unsigned long iFrameStyle,
                               unsigned long iLabel, unsigned long iListStyle)
    : QorDlgFrame(iParent, iName, int(iFrameStyle)), _noSelection("No Selection")
{
  // With iLabel at 0 the list stands alone in column 0, which becomes the resizable one; otherwise
  // the label takes column 0 and the list column 1.
  if (iLabel) _label = new QorDlgLabel(this, "Lab", 0x100000);
  _list = new QorDlgSelectorList(this, "Edt", int(iListStyle));
  _list->SetVisibleTextHeight(1);
  _list->SetVisibleTextWidth(9);
  QorUnicodeString text;
  // The built-in English text stays when the resource has no such key.
  if (GetResourceValueFromKey("NoSelection", text)) _noSelection = text;
  _list->SetLine(_noSelection, 1, QorDlgLineAdd);
  if (_label) {
    _label->SetGridConstraints(0, 0, 1, 1, 30);
    _list->SetGridConstraints(0, 1, 1, 1, 30);
    SetGridColumnResizable(1);
  } else {
    _list->SetGridConstraints(0, 0, 1, 1, 126);
    SetGridColumnResizable(0);
  }
  SetGridRowResizable(0);
}

// The callback captures this selector, so it must be gone before the selector is.
QorSheSelector::~QorSheSelector() { RemoveRenameCallback(); }

QorString QorSheSelector::GetResourceFilename(int iIndex)
{
  // The base's files follow the selector's own: index 1 asks the base for its file 0.
  return iIndex <= 0 ? QorString("QorSheSelector") : QorDlgFrame::GetResourceFilename(iIndex - 1);
}

void QorSheSelector::RemoveRenameCallback()
{
  // Removal needs the feature the callback was set on, so this must run before _feature is
  // overwritten. Clearing the handle makes a second call harmless.
  if (_renameCB && _feature) QorRemoveCallback(_feature->GetImpl(), _renameCB);
  _renameCB = 0;
}

namespace {
QorUnicodeString NameOf(const QorISpecObject_var& iFeature)
{
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(iFeature));
  // The alias wins over the internal name; iFeature must not be empty, since it is dereferenced
  // without a check.
  return alias ? alias->GetAlias() : iFeature->GetName();
}
}  // namespace

void QorSheSelector::SetFeature(const QorISpecObject_var& iFeature)
{
  if (!iFeature) {
    RemoveRenameCallback();
    _feature = iFeature;
    _list->SetLine(_noSelection, 0, QorDlgLineReplace);
    return;
  }
  // Implementations are compared, not handles, so setting the same object again keeps its existing
  // callback.
  if (_feature && _feature->GetImpl() == iFeature->GetImpl()) return;
  RemoveRenameCallback();
  _feature = iFeature;
  _list->SetLine(NameOf(_feature), 0, QorDlgLineReplace);
  QorISpecEvents_var events(static_cast<QorBaseUnknown*>(_feature));
  // A feature without spec events gets no callback and keeps the name read above until SetFeature
  // changes it.
  if (events)
    _renameCB = QorAddCallback(
        this, _feature->GetImpl(), events->GetRenameNotification(),
        [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ModifyFtrName(); }, nullptr);
}

void QorSheSelector::ModifyFtrName()
{
  if (!_feature) return;
  QorUnicodeString name = NameOf(_feature);
  // The line is rewritten only when the text really differs.
  if (!(_list->GetLine(0) == name)) _list->SetLine(name, 0, QorDlgLineReplace);
}

void QorSheSelector::SetSelectList()
{
  for (int i = 0; i < _list->GetLineCount(); ++i) _list->SetSelect(i, 0);
}

void QorSheSelector::ClearSelectList() { _list->ClearSelect(); }

// ---------------------------------------------------------------------------------------------------
// Selection in any document: the picked path goes back to the starting command.

namespace {
class QorSheSelMultiDocCom : public QorMultiDocumentCommand {
public:
  // Only the pointer iState is kept, so the string must outlive the command; the macro below
  // passes literals.
  QorSheSelMultiDocCom(const char* iName, const char* iAgent, const char* iType, const char* iState)
      : QorMultiDocumentCommand(iName, QorCommandModeUndefined), _state(iState),
        _agent(QorShePathAgent(iAgent, iType, 0x800800))
  {
  }
  // Gives up the agent obtained in the constructor.
  ~QorSheSelMultiDocCom() override { _agent->Release(); }
  void BuildGraph() override
  {
    QorDialogState* select = GetInitialState(_state);
    select->AddDialogAgent(_agent);
    // The transition has no target state, so the first pick ends the command. When the agent holds
    // no path, the return value is left unset.
    AddTransition(select, nullptr, IsOutputSetCondition(_agent), Action([this] {
                    QorApplicationFrame::GetFrame()->SetBusyCursor();
                    if (QorPathElement* picked = _agent->GetValue()) SetReturnValue(picked);
                    return true;
                  }));
  }

private:
  const char* _state;
  QorPathElementAgent* _agent;
};
}  // namespace

// The class name also serves as the command name through #C. The class data names
// QorMultiDocumentCommand as the base, because the shared helper class declares none of its own.
#define QOR_SHE_SELECTION_COMMAND(C, Agent, Type, State)                                     \
  class C : public QorSheSelMultiDocCom {                                                      \
    QOR_DECLARE_CLASS(C)                                                                       \
  public:                                                                                      \
    C() : QorSheSelMultiDocCom(#C, Agent, Type, State) {}                                      \
    ~C() override = default;                                                                   \
  };                                                                                           \
  QOR_IMPLEMENT_CLASS(C, QorMultiDocumentCommand, QorKindClass, "QorNull", "SheetDesignUI")  \
  QOR_COMMAND(C)

// The body and matrix commands pick the same type and differ only in their agent and state names;
// so do the two face commands.
QOR_SHE_SELECTION_COMMAND(QorSheSelBodyMultiDocCom, "BodyAgent", "QorIMechanicalTool", "SelectBodyState")
QOR_SHE_SELECTION_COMMAND(QorSheSelMatrixMultiDocCom, "MatrixAgent", "QorIMechanicalTool", "SelectMatrixState")
QOR_SHE_SELECTION_COMMAND(QorSheSelCuttingFacesMultiDocCom, "CuttingFacesAgent", "QorIRSur",
                          "SelectCuttingFacesState")
QOR_SHE_SELECTION_COMMAND(QorSheSelOpenedFacesMultiDocCom, "OpenedFacesAgent", "QorIRSur", "SelectOpenedFacesState")
