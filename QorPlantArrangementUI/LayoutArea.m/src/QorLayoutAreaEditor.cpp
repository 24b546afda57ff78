// The property editor of areas: display toggles and height for one or several areas, a value that differs
// among them shown undetermined, only what the user touched written back.
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorPathElement.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorLayoutAreaEditorFactory.h"
#include "QorIRouPlaneConnector.h"
#include "QorLayoutAreaTrace.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

#include <string>
#include <vector>

// Lets the user edit the display flags and the height of one or several selected areas on a
// property page. The factory answers to the editor's name and creates the editor, which filters
// the selection down to paths that lead to areas and builds a frame with the controls. The frame
// has to be built before it is filled; filling it reads the areas, and notifications from the
// controls then mark what the user changed. On commit only the marked values are written, area by
// area, and the marks are cleared at the end. The properties extension adds the editor's name to
// the pages of an area.
QOR_IMPLEMENT_INTERFACE(QorILayoutAreaEditorFactory, QorIGenericFactory, "{8EC99310-B49B-11D2-88CB-006008AFEAC9}",
                        "QorPlantArrangementUI")

namespace {
constexpr int StateOn = 0x40000, StateOff = 0x80000;

// The area a path selects, or none.
QorILayoutArea_var AsArea(QorBaseUnknown* iPath)
{
  // An object that is not a path, a path without a selected object and an object of another type
  // all give an empty handle, so callers need just one test.
  auto* path = dynamic_cast<QorPathElement*>(iPath);
  if (!path) return QorILayoutArea_var();
  QorBaseUnknown_var selected = QorArrUIServices::GetSelectedObj(path);
  QorISpecObject_var spec(selected.Ptr());
  if (!spec || !spec->IsSubTypeOf("LayoutArea")) return QorILayoutArea_var();
  return QorILayoutArea_var(selected.Ptr());
}

// The three readers share one signature so that Initialize can take them as function pointers. A
// flag that cannot be read counts as on.
unsigned char ShowSize(const QorILayoutArea_var& a)
{
  unsigned char f = 1;
  return SUCCEEDED(a->GetShowSize(f)) ? f : 1;
}
unsigned char ShowName(const QorILayoutArea_var& a)
{
  unsigned char f = 1;
  return SUCCEEDED(a->GetShowName(f)) ? f : 1;
}
// There is no separate height flag: the solid display mode stands for a shown height and any other
// mode for a hidden one. Apply translates it back the same way.
unsigned char ShowHeight(const QorILayoutArea_var& a)
{
  QorRouPrismVisuMode m = QorRouPrismVisuSolid;
  return SUCCEEDED(a->GetVisuMode(m)) ? (m == QorRouPrismVisuSolid ? 1 : 0) : 1;
}
}  // namespace

class QorLayoutAreaFrame : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorLayoutAreaFrame)
public:
  QorLayoutAreaFrame(QorDialog* iParent, const QorString& iName) : QorDlgFrame(iParent, iName, 0x80000) {}
  ~QorLayoutAreaFrame() override = default;
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorLayoutAreaFrame") : QorDlgFrame::GetResourceFilename(iIndex - 1);
  }

  // Creates the controls, so it must run before Initialize or Apply, which use them without
  // testing for null.
  void Build()
  {
    _length = QorParmDictionary::FindMagnitude("LENGTH");
    auto* visu = new QorDlgFrame(this, "VisuFrame", 1);
    _showSize = new QorDlgCheckButton(visu, "ShowAreaSize");
    _showSize->SetGridConstraints(0, 0, 1, 1, 30);
    _showName = new QorDlgCheckButton(visu, "ShowAreaName");
    _showName->SetGridConstraints(1, 0, 1, 1, 30);
    _showHeight = new QorDlgCheckButton(visu, "ShowAreaHeight");
    _showHeight->SetGridConstraints(2, 0, 1, 1, 30);
    auto* size = new QorDlgFrame(this, "SizeFrame", 1);
    (new QorDlgLabel(size, "HeightLabel"))->SetGridConstraints(0, 0, 1, 1, 30);
    _height = new QorRweUnitFrame(size, "HeightEditor", _length, 0.);
    _height->SetGridConstraints(0, 1, 1, 1, 30);
    // Every control reports its changes to a method of its own, which sets the matching modified
    // flag. Apply relies on these flags alone to tell what to write.
    AddAnalyseNotificationCB(_showSize, _showSize->GetChkBModifyNotification(), &QorLayoutAreaFrame::ShowSizeNotification, nullptr);
    AddAnalyseNotificationCB(_showName, _showName->GetChkBModifyNotification(), &QorLayoutAreaFrame::ShowNameNotification, nullptr);
    AddAnalyseNotificationCB(_showHeight, _showHeight->GetChkBModifyNotification(), &QorLayoutAreaFrame::ShowHeightNotification,
                             nullptr);
    AddAnalyseNotificationCB(_height, _height->GetEditModifyNotification(), &QorLayoutAreaFrame::HeightEditorNotification, nullptr);
  }

  // Shows the common value of all the areas, or the undetermined state where they differ. An empty
  // list leaves the controls as they are.
  void Initialize(const std::vector<QorILayoutArea_var>& iAreas)
  {
    if (iAreas.empty()) return;
    auto show = [&](QorDlgCheckButton* iButton, unsigned char (*iRead)(const QorILayoutArea_var&)) {
      const unsigned char first = iRead(iAreas[0]);
      bool same = true;
      // Every area is compared with the first one. Flags of 1, 1 and 0 make same false, so the
      // button is first switched off and then set to undetermined; 1, 1 and 1 switch it on.
      for (const auto& a : iAreas) same = same && iRead(a) == first;
      iButton->SetState(same && first ? StateOn : StateOff, 0);
      if (!same) iButton->SetState(QorDlgUndetermined, 0);
    };
    show(_showSize, ShowSize);
    show(_showName, ShowName);
    show(_showHeight, ShowHeight);
    double first = 0;
    iAreas[0]->GetHeight(first);
    bool same = true;
    for (const auto& a : iAreas) {
      double h = 0;
      a->GetHeight(h);
      // The comparison is exact: heights of 3000 and 3000.001 count as different.
      same = same && h == first;
    }
    // Setting the value from code can send the same notification as typing does. The guard keeps
    // HeightEditorNotification from taking it for user input, which would write the height on the
    // next commit.
    _initializing = true;
    _height->SetSensitivity(QorDlgSensitive);
    // Model lengths are shown multiplied by 0.001, so 3000 appears as 3. Apply multiplies by 1000
    // on the way back.
    _height->SetValue(same ? first * 0.001 : 0.0);
    // Heights that differ: the editor shows nothing until the user types one.
    if (!same) _height->SetSensitivity(QorDlgUndetermined);
    _initializing = false;
  }

  // Writes what the user touched into one area: true when something was written.
  bool Apply(QorBaseUnknown* iPath)
  {
    QorILayoutArea_var area = AsArea(iPath);
    if (!area) return false;
    bool written = false;
    // The setter stands before the or, so it is called even when something has already been
    // written. With the operands swapped, the first success would skip the remaining setters.
    if (_showSizeModified) written = SUCCEEDED(area->SetShowSize(_showSize->GetState() == StateOn ? 1 : 0)) || written;
    if (_showNameModified) written = SUCCEEDED(area->SetShowName(_showName->GetState() == StateOn ? 1 : 0)) || written;
    if (_showHeightModified)
      written = SUCCEEDED(area->SetVisuMode(_showHeight->GetState() == StateOn ? QorRouPrismVisuSolid : QorRouPrismVisuFlat)) || written;
    // A height that is still undetermined is not a value and must not overwrite the different
    // heights of the areas.
    if (_heightModified && _height->GetSensitivity() != QorDlgUndetermined) {
      const double h = _height->GetValue() * 1000.0;
      // The area itself serves as the reference, so both planes are handled relative to the area
      // and its place in the product does not matter.
      QorIMovable_var axis(static_cast<QorBaseUnknown*>(area));
      QorIRouPlaneConnector_var bottom, top;
      area->GetBottomPlaneConnector(bottom);
      area->GetTopPlaneConnector(top);
      QorMathPlane base;
      // Heights up to 0.01 are ignored, which keeps the top plane from falling onto the bottom
      // one.
      if (h > 0.01 && bottom && top && SUCCEEDED(bottom->GetPlane(axis, base))) {
        // The height is measured along the bottom plane's normal, the cross product of its two
        // directions: X and Y give Z, so a height of 3000 puts the top 3000 up along Z. The top
        // takes over the bottom's directions and thus stays parallel to it.
        const QorMathVector normal = base.GetFirstDirection().Cross(base.GetSecondDirection().GetVector());
        const QorMathPlane moved(base.GetOrigin() + QorMathDirection(normal).GetVector() * h, base.GetFirstDirection(),
                                 base.GetSecondDirection());
        if (SUCCEEDED(top->SetPlane(axis, moved))) {
          written = true;
          // The height becomes the last-used setting only after the top plane has accepted it.
          QorArrData::SetAreaThickness(h);
          QorArrData::Commit();
        }
      }
    }
    // An area that took no change is not updated, and the caller learns of it from the answer.
    if (!written) return false;
    QorArrUIServices::UpdateObject(area, 1);
    return true;
  }

  // Clears the marks once for the whole commit. Clearing them inside Apply would leave the second
  // and later areas without the change.
  void ApplyDone() { _heightModified = _showNameModified = _showSizeModified = _showHeightModified = 0; }

private:
  void ShowSizeNotification(QorCommand*, QorNotification*, void*) { Touched(_showSize, _showSizeModified); }
  void ShowNameNotification(QorCommand*, QorNotification*, void*) { Touched(_showName, _showNameModified); }
  void ShowHeightNotification(QorCommand*, QorNotification*, void*) { Touched(_showHeight, _showHeightModified); }
  void HeightEditorNotification(QorCommand*, QorNotification*, void*)
  {
    if (_initializing) return;
    // A height typed over an undetermined one is the height of every area.
    if (_height->GetSensitivity() == QorDlgUndetermined) _height->SetSensitivity(QorDlgSensitive);
    _heightModified = 1;
  }
  void Touched(QorDlgCheckButton* iButton, int& oFlag)
  {
    // An undetermined button holds no value to write, so it is not marked and each area keeps its
    // own flag.
    if (iButton->GetSensitivity() != QorDlgUndetermined && iButton->GetState() != QorDlgUndetermined) oFlag = 1;
  }

  QorIRweMagnitude_var _length;
  QorRweUnitFrame* _height = nullptr;
  QorDlgCheckButton* _showName = nullptr;
  QorDlgCheckButton* _showSize = nullptr;
  QorDlgCheckButton* _showHeight = nullptr;
  int _heightModified = 0, _showNameModified = 0, _showSizeModified = 0, _showHeightModified = 0;
  bool _initializing = false;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorLayoutAreaFrame, QorDlgFrame, QorKindClass, "QorNull", "QorPlantArrangementUI")

class QorLayoutAreaEditor : public QorEditor {
  QOR_DECLARE_CLASS(QorLayoutAreaEditor)
public:
  void BuildEditor(QorDialog* iParent) override
  {
    _frame = new QorLayoutAreaFrame(iParent, "QorLayoutAreaFrame");
    _frame->Build();
  }
  // Keeps the selected paths themselves and not the areas found through them, because the later
  // steps look up the area from the path again.
  void ExtractFromSelection(QorListValQorBaseUnknown_var& oExtracted, const QorListValQorBaseUnknown_var& iSelection) override
  {
    oExtracted.RemoveAll();
    for (int i = 1; i <= iSelection.Size(); ++i)
      if (iSelection[i] && AsArea(iSelection[i])) oExtracted.Append(iSelection[i]);
    QorLayoutAreaTrace(3).TraPrint(3, ("iSelection size: " + std::to_string(iSelection.Size())).c_str());
    QorLayoutAreaTrace(3).TraPrint(3, ("oExtracted size: " + std::to_string(oExtracted.Size())).c_str());
  }
  void SetPropertyValue(const QorListValQorBaseUnknown_var& iObjects) override
  {
    QorLayoutAreaTrace(3).TraPrint(3, ("iObjects size: " + std::to_string(iObjects.Size())).c_str());
    if (!_frame || iObjects.Size() == 0) return;
    std::vector<QorILayoutArea_var> areas;
    for (int i = 1; i <= iObjects.Size(); ++i)
      if (QorILayoutArea_var a = AsArea(iObjects[i])) areas.push_back(a);
    _frame->Initialize(areas);
  }
  // Objects that are not areas are passed over. Apply answering false ends the loop, so when the
  // user has touched nothing it stops at the first area. The marks are cleared in either case, so
  // the next commit starts from new input.
  void CommitModification(const QorListValQorBaseUnknown_var& iObjects) override
  {
    if (!_frame || iObjects.Size() == 0) return;
    for (int i = 1; i <= iObjects.Size(); ++i)
      if (AsArea(iObjects[i]) && !_frame->Apply(iObjects[i])) break;
    _frame->ApplyDone();
  }
  using QorEditor::CommitModification;
  using QorEditor::CancelModification;
  // Changes stay in the controls until a commit, so there is nothing to take back from the areas
  // here.
  void CancelModification() override { QorLayoutAreaTrace(3).TraPrint(3, "QorLayoutAreaEditor::CancelModification"); }
  void CloseWindowFromEditor() override { QorLayoutAreaTrace(3).TraPrint(3, "QorLayoutAreaEditor::CloseWindowFromEditor"); }
  QorUnicodeString GetEditorTitle() override { return QorUnicodeString("Area"); }
  void SetEditorSize(int& oSize) override { oSize = 2; }

private:
  QorLayoutAreaFrame* _frame = nullptr;
};
QOR_IMPLEMENT_CLASS(QorLayoutAreaEditor, QorEditor, QorKindClass, "QorNull", "QorPlantArrangementUI")

QorLayoutAreaEditorFactory::QorLayoutAreaEditorFactory() = default;
// The factory has no data of its own, so a copy starts from a default base and assignment changes
// nothing.
QorLayoutAreaEditorFactory::QorLayoutAreaEditorFactory(const QorLayoutAreaEditorFactory&) : QorEditorFactory() {}
QorLayoutAreaEditorFactory& QorLayoutAreaEditorFactory::operator=(const QorLayoutAreaEditorFactory&) { return *this; }
QorLayoutAreaEditorFactory::~QorLayoutAreaEditorFactory() = default;
unsigned char QorLayoutAreaEditorFactory::Support(const QorUnicodeString& iName)
{
  // The name must match exactly, including case. It is the same string that GetEditorNames adds,
  // and the two have to be changed together.
  return iName.ToUtf8() == "QorLayoutAreaEditor" ? 1 : 0;
}
QorBaseUnknown* QorLayoutAreaEditorFactory::Create(const QorUnicodeString& iInterfaceName)
{
  // Each call makes a new editor, so no frame or modified flag is shared between two property
  // dialogs.
  return Answer(new QorLayoutAreaEditor, iInterfaceName);
}
QOR_IMPLEMENT_CLASS(QorLayoutAreaEditorFactory, QorEditorFactory, QorKindDataExtension, "QorEditorManager", "QorPlantArrangementUI")
QOR_TIE_PLAIN(QorILayoutAreaEditorFactory, QorLayoutAreaEditorFactory)

// The property dialog of an area: its graphic properties and the area page.
class QorELayoutAreaProperties : public QorProperties {
  QOR_DECLARE_CLASS(QorELayoutAreaProperties)
public:
  QorListValQorString GetEditorNames() override
  {
    // The inherited names are kept and come first, so the area page is added after the general
    // ones.
    QorListValQorString names = QorProperties::GetEditorNames();
    names.Append(QorString("QorLayoutAreaEditor"));
    return names;
  }
};
QOR_IMPLEMENT_CLASS(QorELayoutAreaProperties, QorProperties, QorKindDataExtension, "LayoutArea", "QorPlantArrangementUI")
QOR_TIE(QorIRootProperties, QorELayoutAreaProperties)
