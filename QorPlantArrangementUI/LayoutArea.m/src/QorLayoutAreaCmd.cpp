// Area creation: an area product under the current product with its first contour, a rectangle placed by a
// point or by two corners, or a lines loop around a point or through boundaries picked one by one. The inputs
// are checked before the area is made; a contour that cannot be made takes its new area away again, so a
// refused creation leaves nothing behind. The panel's values become the last-used settings, committed, before
// anything is made.
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorArrAxisFrame.h"
#include "QorArrCreationModeCmd.h"
#include "QorLayoutAreaCreation.h"

class QorLayoutAreaCmd : public QorArrCreationModeCmd {
  QOR_DECLARE_CLASS(QorLayoutAreaCmd)
public:
  QorLayoutAreaCmd();
  ~QorLayoutAreaCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  void BuildGraph() override { BuildModeGraph(); }

protected:
  QorArrContourAddPanel* ModePanel() const override { return _panel; }
  QorMathPlane CreationPlane() override { return QorArrUIServices::GetCurrentProductMathPlane(); }
  bool KeepsAxis() const override { return _panel && _panel->IsAxisOptionOn(); }
  void StoreSettings() override;
  bool CreateFromLoop(const QorListValQorIRouLineConnector_var& iConnectors) override;
  bool CreateRectangle(const QorMathPoint& iCentre, const QorMathPoint& iAnchor, double iX, double iY) override;
  void Finished() override { RequestDelayedDestruction(); }

private:
  QorLayoutAreaPanel* _panel = nullptr;
  int _newDocument = 0;
  QorString _documentFile;
  QorUnicodeString _documentName;
  QorArrErrCommand* _errorCommand = nullptr;
};

QorLayoutAreaCmd::QorLayoutAreaCmd() : QorArrCreationModeCmd("QorLayoutAreaCmd", 0, QorCommandModeExclusive)
{
  _errorCommand = new QorArrErrCommand(this);
  SetErrorCommand(_errorCommand);
  _panel = new QorLayoutAreaPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), this, "QorLayoutAreaPanel");
  _panel->SetVisibility(QorDlgShown);
  _panel->Build();
  _panel->SetValues();
  SetBehavior(0x10000);
}

QorLayoutAreaCmd::~QorLayoutAreaCmd()
{
  _errorCommand->RequestDelayedDestruction();
  if (_panel) {
    _panel->SetVisibility(QorDlgHidden);
    _panel->Release();
  }
}

QorString QorLayoutAreaCmd::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorLayoutAreaCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

int QorLayoutAreaCmd::Activate(QorCommand*, QorNotification*)
{
  if (QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor())
    if (editor->GetCSO()) editor->GetCSO()->Empty();
  if (_panel) _panel->SetVisibility(QorDlgShown);
  _modifierHeld = 0;
  if (_modeChange) _modeChange->Accept();
  return 0;
}

int QorLayoutAreaCmd::Cancel(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  HideDisplays();
  return 0;
}

void QorLayoutAreaCmd::StoreSettings()
{
  QorArrData::SetLastAreaCreationMode(_panel->GetMode());
  QorArrData::SetRectContourXLength(_panel->GetXLength() * 1000.0);
  QorArrData::SetRectContourYLength(_panel->GetYLength() * 1000.0);
  QorArrData::SetAreaThickness(_panel->GetHeight() * 1000.0);
  QorArrData::SetLastAreaType(_panel->GetSelectedType());
  QorArrData::SetLastAreaAxisPosition(_panel->IsAxisOptionOn() ? 1 : 0);
  QorArrData::SetLastShowAreaName(_panel->IsShowNameOn() ? 1 : 0);
  QorArrData::SetLastShowAreaSize(_panel->IsShowSizeOn() ? 1 : 0);
  QorArrData::SetLastShowAreaHeight(_panel->IsSolidOn() ? 1 : 0);
  QorArrData::Commit();
  _newDocument = _panel->GetNewDocMode() == 1 ? 1 : 0;
  _documentFile = QorString();
  _documentName = QorUnicodeString();
  if (_newDocument) {
    _documentName = _panel->GetNewDocName();
    if (_documentName.IsEmpty()) _newDocument = 0;
    else _documentFile = QorString((_documentName.ToUtf8() + ".QorProduct").c_str());
  }
}

bool QorLayoutAreaCmd::CreateFromLoop(const QorListValQorIRouLineConnector_var& iConnectors)
{
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  QorArrAreaCreation(_newDocument, _documentFile).CreateLoopArea(iConnectors);
  return true;
}

bool QorLayoutAreaCmd::CreateRectangle(const QorMathPoint& iCentre, const QorMathPoint& iAnchor, double iX, double iY)
{
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  // The indicated points are absolute; the area and its rectangle are placed relative to the axis.
  const QorArrAxisFrame frame(QorArrUIServices::GetCurrentAxis());
  const QorMathPoint centre = frame.Point(iCentre);
  const QorMathPoint position = QorArrData::GetLastAreaAxisPosition() == 1 ? QorArrAreaCreation::CurrentTranslation() : frame.Point(iAnchor);
  const QorMathPoint origin(centre.GetX() - iX / 2, centre.GetY() - iY / 2, centre.GetZ());
  QorArrAreaCreation(_newDocument, _documentFile).CreateRectangleArea(position, origin, iX, iY);
  return true;
}

QOR_IMPLEMENT_CLASS(QorLayoutAreaCmd, QorArrCreationModeCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorLayoutAreaCmd)
