// The stamp panel: one spinner per dimension of the punch's kind (in-panel editors of the punch's
// knowledge parameters), the kind's further frames, and the notifications of its lists, its obround
// check button and its orientation angle to the owning command.
#include "QorSheStampUI.h"

#include "QorIPunch.h"

#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

// Turns a punch's kind number into a dialog and relays what the user does in it. The punch must be
// given through SetPunch before Build, which reads its type and creates the matching controls; the
// pointers of controls a kind doesn't use stay null, and the setters test for that. Parameter
// values are edited in spinner rows tied to the punch, while object names and face counts are
// pushed in as text by the setters. User actions leave as notifications sent to the father. The
// angle follow started in Build lasts until the destructor.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateStampPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateStampPanel::QorSheCreateStampPanel() : QorShePanel("StampPanel", 0x01040C01, 0) {}

QorSheCreateStampPanel::~QorSheCreateStampPanel()
{
  // The followed callback captures this panel, so it has to end before the panel goes. Kinds
  // without a watched angle still hold the initial handle and 0 here.
  QorSheStopFollowing(_watchedAngle, _angleCB);
}

QorDlgLabel* QorSheCreateStampPanel::Label(QorDialog* iParent, const char* iName, int iRow)
{
  auto* label = new QorDlgLabel(iParent, iName, 0);
  // Labels sit in column 0; the list or editor they describe takes column 1 of the same row.
  label->SetGridConstraints(iRow, 0, 1, 1, 0x7E);
  return label;
}

QorSheParmRow QorSheCreateStampPanel::PunchRow(QorDialog* iParent, int iRow, const char* iLabel, const char* iSpinner,
                                               int (QorIPunch::*iParm)(QorISpecObject_var&))
{
  // Uses _publisher, which is set during Build alone, so rows must be created from there.
  return ParmRow(QorSheHeld<QorIPunch_var>(_punch, iParm), iParent, iRow, iLabel, iSpinner, _publisher);
}

QorDlgFrame* QorSheCreateStampPanel::SubFrame(const char* iName, int iRow)
{
  // The frame goes in column 0 of the panel, and its own row 0 and column 0 take the spare space.
  // Labels placed inside start at row 1, except that the obround button uses row 0.
  auto* frame = new QorDlgFrame(this, iName, 0x40001);
  frame->SetGridConstraints(iRow, 0, 1, 1, 0x0E);
  frame->SetGridRowResizable(0);
  frame->SetGridColumnResizable(0);
  return frame;
}

// Must run once per panel: a second run would overwrite _angleCB and lose the means to stop the
// first follow. Without a punch the panel stays empty.
void QorSheCreateStampPanel::Build()
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
  if (!punch) return;
  QorIMechanicalFeature_var feature(static_cast<QorBaseUnknown*>(_punch));
  QorISpecObject_var part = feature ? feature->GetPart() : QorISpecObject_var();
  QorIParmPublisher_var publisher(static_cast<QorBaseUnknown*>(part));
  // A raw pointer borrowed from the local handle, so it serves the PunchRow calls below and must
  // not be used once Build has returned.
  _publisher = publisher ? static_cast<QorIParmPublisher*>(publisher) : nullptr;
  int type = 0;
  punch->GetType(type);
  // Both tables are indexed by type - 1 and must keep the same order: type 5 reads index 4, giving
  // BridgeTitle and I_BridgeStampLabel.
  static const char* const kTitles[] = {"PointStampTitle",   "ExtrudedHoleTitle", "CurveStampTitle",
                                        "SurfaceStampTitle", "BridgeTitle",       "LouverTitle",
                                        "StiffeningRibTitle", "UserStampTitle"};
  static const char* const kIcons[] = {"I_PointStampLabel",   "I_PiAndExStampLabel", "I_CurveStampLabel",
                                       "I_SurfaceStampLabel", "I_BridgeStampLabel",  "I_LouverStampLabel",
                                       "I_StiffnessStampLabel", "I_UserStampLabel"};
  // Protects the two table lookups. A type left at its initial 0 also ends here, before any
  // control exists.
  if (type < 1 || type > 8) return;
  QorUnicodeString title;
  if (!GetResourceValueFromKey(kTitles[type - 1], title, 0)) title = QorUnicodeString();
  SetTitle(title);

  _iconLabel = new QorDlgLabel(this, "_ParametersIcon_Label", 0);
  _iconLabel->SetIconName(kIcons[type - 1], "", "", "");
  _parametersFrame = new QorDlgFrame(this, "_Parameters_Frame", 1);
  QorDlgFrame* f = _parametersFrame;
  // These helpers capture locals by reference and are called within Build. Each stores its row in
  // the matching member; the caller picks the grid row, and the label where the same parameter is
  // captioned differently by kind, as Length1 is a diameter for types 1 and 2 but a length for 3,
  // 5 and 7.
  auto height = [&](int row) {
    _heightRow = PunchRow(f, row, "_Height_Label", "_Height_FrameSpinner", &QorIPunch::GetHeightParm);
  };
  auto radius1 = [&](int row, const char* label) {
    _radius1Row = PunchRow(f, row, label, "_Radius1_FrameSpinner", &QorIPunch::GetRadius1Parm);
  };
  auto radius2 = [&](int row) {
    _radius2Row = PunchRow(f, row, "_Radius2_Label", "_Radius2_FrameSpinner", &QorIPunch::GetRadius2Parm);
  };
  auto angle1 = [&](int row, const char* label) {
    _angle1Row = PunchRow(f, row, label, "_Angle1_FrameSpinner", &QorIPunch::GetAngle1Parm);
  };
  auto length1 = [&](int row, const char* label) {
    _length1Row = PunchRow(f, row, label, "_Length1_FrameSpinner", &QorIPunch::GetLength1Parm);
  };
  // The orientation angle of a bridge or user stamp, whose changes the command follows.
  auto watchedAngle = [&](QorDialog* parent, int row) {
    _angle2Row = PunchRow(parent, row, "_OrientationAngle_Label", "_Angle2_FrameSpinner", &QorIPunch::GetAngle2Parm);
    // The parameter handle is kept in a member because the destructor needs it together with the
    // callback to stop following.
    _watchedAngle =
        QorIRweParm_var(static_cast<QorBaseUnknown*>(QorSheHeld<QorIPunch_var>(_punch, &QorIPunch::GetAngle2Parm)));
    _angleCB =
        QorSheFollow(this, _watchedAngle, [this] { QorSheSendToFather(this, new QorSheModifyAngleNotification); });
  };
  // A one-line list in column 1. A null iSelected leaves its selections unreported.
  auto list = [&](QorDialog* parent, const char* name, int row, void (QorSheCreateStampPanel::*iSelected)(
                                                                      QorCommand*, QorNotification*, void*)) {
    auto* l = new QorDlgSelectorList(parent, name, 0);
    l->SetVisibleTextHeight(1);
    l->SetGridConstraints(row, 1, 1, 1, 0x7E);
    if (iSelected) AddAnalyseNotificationCB(l, l->GetListSelectNotification(), iSelected, nullptr);
    return l;
  };
  auto sketchFrame = [&](int row) {
    _sketchFrame = SubFrame("_Sketch_Frame", row);
    _sketchLabel = Label(_sketchFrame, "_Sketch_Label", 1);
    _sketchEditor = new QorDlgEditor(_sketchFrame, "_Sketch_Editor", 0);
    // Read-only, since the text comes from SetSketch and not from typing.
    _sketchEditor->SetReadOnly(1);
    _sketchEditor->SetGridConstraints(1, 1, 1, 1, 0x76);
  };

  // Defaults that a case may override: the stretching row of the parameter frame, and the last
  // span given to the icon.
  int resizableRow = 4;
  int iconBlock = 1;
  switch (type) {
  case 1:
    height(0), radius1(1, "_Radius1_Label"), radius2(2), angle1(3, "_Angle_Label"), length1(4, "_Diameter_Label");
    break;
  case 2:
    // Row 3 is left empty and made the stretching row, so spare height falls between the angle and
    // the diameter.
    height(0), radius1(1, "_Radius_Label"), angle1(2, "_Angle_Label"), length1(4, "_Diameter_Label");
    resizableRow = 3;
    break;
  case 5:
    height(0), radius1(1, "_Radius1_Label"), radius2(2), angle1(3, "_Angle_Label"), length1(4, "_Length1_Label");
    _length2Row = PunchRow(f, 5, "_Length2_Label", "_Length2_FrameSpinner", &QorIPunch::GetLength2Parm);
    _positionFrame = SubFrame("_Position_Frame", 2);
    _edgeLabel = Label(_positionFrame, "_Edge_Label", 1);
    // No selection callback here, unlike the edge list of type 8, which reports through
    // EdgeSelected.
    _edgeList = list(_positionFrame, "_Edge_Editor", 1, nullptr);
    watchedAngle(_positionFrame, 2);
    resizableRow = 5;
    break;
  case 7: {
    radius1(0, "_Radius1_Label"), radius2(1), angle1(2, "_Angle_Label"), length1(3, "_Length_Label");
    QorUnicodeString text;
    if (!GetResourceValueFromKey("_Length1_Label.Title", text, 0)) text = QorUnicodeString("Length L");
    // Replaces the title of the label that length1 has just created, so it must follow that call.
    // The literal text is used when the resource is missing.
    _length1Row.label->SetTitle(text);
    _bendFrame = SubFrame("_Bend_Frame", 1);
    _bendLabel = Label(_bendFrame, "_Bend_Label", 1);
    _bendEditor = new QorDlgEditor(_bendFrame, "_Bend_Editor", 0);
    _bendEditor->SetReadOnly(1);
    _bendEditor->SetGridConstraints(1, 1, 1, 1, 0x7E);
    resizableRow = 2;
    // The bend frame occupies row 1 under the parameters, and the icon's span grows to 2 to match.
    iconBlock = 2;
    break;
  }
  case 3:
    height(0), radius1(1, "_Radius1_Label"), radius2(2), angle1(3, "_Angle_Label"), length1(4, "_Length_Label");
    sketchFrame(2);
    _endLineFrame = SubFrame("_EndLine_Frame", 3);
    _obroundButton = new QorDlgCheckButton(_endLineFrame, "_Obround_CheckButton", 0);
    _obroundButton->SetGridConstraints(0, 0, 1, 1, 0x7A);
    {
      int option = 0;
      punch->GetLimitsOption(option);
      // Limits option 2 shows as checked, other values as unchecked; 0x40000 is the state
      // IsObroundChecked tests. Setting it before the callback is connected keeps this
      // initialisation from reaching LimitsChanged.
      _obroundButton->SetState(option == 2 ? 0x40000 : 0x80000, 0);
    }
    AddAnalyseNotificationCB(_obroundButton, _obroundButton->GetChkBModifyNotification(),
                             &QorSheCreateStampPanel::LimitsChanged, nullptr);
    break;
  case 4:
    height(0), radius1(1, "_Radius1_Label"), radius2(2), angle1(3, "_Angle_Label");
    sketchFrame(1);
    break;
  case 6:
    height(0), radius1(1, "_Radius1_Label"), radius2(2), angle1(3, "_Angle1_Label");
    // Here the second angle is an ordinary parameter row: it isn't followed, so _angleCB stays 0.
    _angle2Row = PunchRow(f, 4, "_Angle2_Label", "_Angle2_FrameSpinner", &QorIPunch::GetAngle2Parm);
    sketchFrame(1);
    break;
  case 8:
    radius1(1, "_Radius1_Label");
    _positionFrame = SubFrame("_Position_Frame", 2);
    _bodyLabel = Label(_positionFrame, "_Body_Label", 1);
    _bodyList = list(_positionFrame, "_Body_Editor", 1, &QorSheCreateStampPanel::BodySelected);
    _cuttingFacesLabel = Label(_positionFrame, "_CuttingFaces_Label", 2);
    _cuttingFacesList = list(_positionFrame, "_CuttingFaces_Editor", 2, &QorSheCreateStampPanel::CuttingFacesSelected);
    _openedFacesLabel = Label(_positionFrame, "_OpenedFaces_Label", 3);
    _openedFacesList = list(_positionFrame, "_OpenedFaces_Editor", 3, &QorSheCreateStampPanel::OpenedFacesSelected);
    _edgeLabel = Label(_positionFrame, "_Edge_Label", 5);
    _edgeList = list(_positionFrame, "_Edge_Editor", 5, &QorSheCreateStampPanel::EdgeSelected);
    watchedAngle(_positionFrame, 6);
    resizableRow = 5;
    break;
  default:
    break;
  }

  _parametersFrame->SetGridConstraints(0, 0, 1, 1, 0x1E);
  _iconLabel->SetGridConstraints(0, 1, 1, iconBlock, 0x7E);
  _parametersFrame->SetGridRowResizable(resizableRow);
  _parametersFrame->SetGridColumnResizable(0);
  _parametersFrame->SetGridColumnResizable(1);
  SetGridRowResizable(1);
  // Row 2 holds the position frame for these two kinds.
  if (type == 5 || type == 8) SetGridRowResizable(2);
  if (type == 3)
    for (int row = 2; row <= 4; ++row) SetGridRowResizable(row);
  SetGridColumnResizable(0);
  if (type != 3) SetGridColumnResizable(1);
  _publisher = nullptr;
}

void QorSheCreateStampPanel::SetAlias(QorDialog* iControl, const QorISpecObject_var& iObject)
{
  // An object without an alias interface blanks the control.
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(iObject));
  const QorUnicodeString text = alias ? alias->GetAlias() : QorUnicodeString();
  if (auto* editor = dynamic_cast<QorDlgEditor*>(iControl)) editor->SetText(text);
  if (auto* list = dynamic_cast<QorDlgSelectorList*>(iControl)) {
    if (list->GetLineCount() == 0)
      list->SetLine(text, -1, QorDlgLineAdd);
    else
      list->SetLine(text, 0, 0x80);
  }
}

void QorSheCreateStampPanel::SetBend(const QorISpecObject_var& iObject)
{
  if (_bendEditor) SetAlias(_bendEditor, iObject);
}
void QorSheCreateStampPanel::SetSketch(const QorISpecObject_var& iObject)
{
  if (_sketchEditor) SetAlias(_sketchEditor, iObject);
}
void QorSheCreateStampPanel::SetBody(const QorISpecObject_var& iObject)
{
  if (_bodyList) SetAlias(_bodyList, iObject);
}
void QorSheCreateStampPanel::SetEdge(const QorISpecObject_var& iObject)
{
  if (_edgeList) SetAlias(_edgeList, iObject);
}

void QorSheCreateStampPanel::SetFaceCount(QorDlgSelectorList* iList, const QorListValQorISpecObject_var& iFaces)
{
  // No face gives an empty text, 1 gives "1 " and the "Face" word, 3 gives "3 " and the "Faces"
  // word.
  const int count = iFaces.Size();
  QorUnicodeString text;
  if (count > 0) {
    QorUnicodeString word;
    if (!GetResourceValueFromKey(count == 1 ? "Face" : "Faces", word, 0)) word = QorUnicodeString();
    text = QorUnicodeString((std::to_string(count) + " " + word.ToUtf8()).c_str());
  }
  if (iList->GetLineCount() == 0)
    iList->SetLine(text, -1, QorDlgLineAdd);
  else
    iList->SetLine(text, 0, 0x80);
}

void QorSheCreateStampPanel::SetFaces(QorDlgSelectorList* iList, const QorISpecObject_var& iPunch,
                                      int (QorIPunch::*iFaces)(QorListValQorISpecObject_var&))
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  // Does nothing when the kind has no such list or the object is not a punch. The faces are read
  // afresh from the punch, so call this after changing them.
  if (!iList || !punch) return;
  QorListValQorISpecObject_var faces;
  (punch.operator->()->*iFaces)(faces);
  SetFaceCount(iList, faces);
}

void QorSheCreateStampPanel::SetCuttingFaces(const QorISpecObject_var& iPunch)
{
  SetFaces(_cuttingFacesList, iPunch, &QorIPunch::GetUserCuttingFaces);
}

void QorSheCreateStampPanel::SetOpenedFaces(const QorISpecObject_var& iPunch)
{
  SetFaces(_openedFacesList, iPunch, &QorIPunch::GetUserOpenedFaces);
}

int QorSheCreateStampPanel::IsObroundChecked() const
{
  // The && is evaluated before the conditional, so a null button yields 0 without being
  // dereferenced.
  return _obroundButton && _obroundButton->GetState() == 0x40000 ? 1 : 0;
}

void QorSheCreateStampPanel::LimitsChanged(QorCommand*, QorNotification*, void*)
{
  // The notification is built without the new state, which stays readable through
  // IsObroundChecked.
  QorSheSendToFather(this, new QorSheLimitsNotification);
}
void QorSheCreateStampPanel::BodySelected(QorCommand*, QorNotification*, void*)
{
  QorSheSendToFather(this, new QorSheModifyBodyNotification);
}
void QorSheCreateStampPanel::CuttingFacesSelected(QorCommand*, QorNotification*, void*)
{
  QorSheSendToFather(this, new QorSheModifyCuttingFacesNotification);
}
void QorSheCreateStampPanel::OpenedFacesSelected(QorCommand*, QorNotification*, void*)
{
  QorSheSendToFather(this, new QorSheModifyOpenedFacesNotification);
}
void QorSheCreateStampPanel::EdgeSelected(QorCommand*, QorNotification*, void*)
{
  // Build connects this for type 8 alone, so selecting in the bridge's edge list sends nothing.
  QorSheSendToFather(this, new QorSheModifyEdgeNotification);
}
