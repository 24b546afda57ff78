// The swept flanges: the four creation commands, their modify sub-commands (guide edges and the user
// profile picked, the flange checked on every OK), the flange panel, the edit command with the
// flange's edit and tree extensions.
#include "QorSheFlangeUI.h"

#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfFactory.h"
#include "QorIShfSketch.h"
#include "QorIShmFeatureView.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// The conversion gives an empty handle when the object is empty or does not answer the interface,
// so callers test the result, or first establish the kind through KindOf, before using it.
QorIFlangeSketchGenerator_var GeneratorOf(const QorISpecObject_var& iProfile)
{
  return QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(iProfile));
}

// The flange's profile object: the sketch generator that draws it.
QorISpecObject_var ProfileOf(const QorISpecObject_var& iFlange)
{
  return QorSheHeld<QorIFlange_var>(iFlange, &QorIFlange::GetProfileSketch);
}

// An object without a sketch generator has kind 0. That value lies outside the range 1 to 4, so
// the panel keeps its title and QorSheNewModifyFlangeCom returns null for it.
int KindOf(const QorISpecObject_var& iProfile)
{
  int kind = 0;
  if (QorIFlangeSketchGenerator_var generator = GeneratorOf(iProfile)) generator->GetSketchGeneratorType(kind);
  return kind;
}

// The UI-active object is told to redraw its node in the tree.
void RedrawUIActiveObject()
{
  QorFrmEditor* editor = SheetDesignUIServices::Editor();
  if (!editor) return;
  // SearchObject hands over a reference, given back at the end. The redraw handle lives only
  // inside its if statement, so it is gone before that release.
  QorBaseUnknown* found = editor->GetUIActivePath().SearchObject("QorIUIActivate");
  if (!found) return;
  if (QorIRedrawEvent_var redraw{found}) redraw->Redraw();
  found->Release();
}

// The values of each of the kinds 1 to 3, left by the last command of that kind, for the process.
QorSheCreateFlangeBaseCom::Values gRemembered[3] = {
    {90.0, 5.0, 10.0, 1}, {0.0, 5.0, 10.0, 1}, {90.0, 5.0, 10.0, 1}};
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The flange panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateFlangePanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateFlangePanel::QorSheCreateFlangePanel() : QorShePanel("FlangePanel", 0x1440C00)
{
}

// An object that is empty or has no alias clears the field. This is how the profile text goes
// blank once the sketch has been toggled off the flange.
void QorSheCreateFlangePanel::ShowName(QorDlgEditor* iEditor, const QorISpecObject_var& iObject)
{
  if (!iEditor) return;
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(iObject));
  iEditor->SetText(alias ? alias->GetAlias() : QorUnicodeString());
}

// Needs the profile and the flange set beforehand: the kind is read from the profile and decides
// which controls exist. SetFeature supplies both, and StartEdition calls this afterwards. Controls
// a kind does not have stay null, and the placing loops below skip them.
void QorSheCreateFlangePanel::Build()
{
  SetDefaultOrientation(0);
  QorIFlangeSketchGenerator_var generator = GeneratorOf(_profile);
  const int kind = KindOf(_profile);
  struct Title {
    const char *key, *text;
  } const titles[] = {{"NumFlangeTitle", "Flange Definition"},
                      {"HemTitle", "Hem Definition"},
                      {"TearDropTitle", "Tear Drop Definition"},
                      {"UsrFlangeTitle", "User Defined Flange Definition"}};
  // The table is indexed by kind - 1, so kind 2 takes "HemTitle". The range test keeps kind 0 from
  // reading before the table.
  if (kind >= 1 && kind <= 4) {
    QorUnicodeString title;
    // The English text is the fallback when the message catalog has no entry for the key.
    if (!GetResourceValueFromKey(titles[kind - 1].key, title)) title = QorUnicodeString(titles[kind - 1].text);
    SetTitle(title);
  }

  _spineProfileFrame = new QorDlgFrame(this, "FrameSpineProfile", 0x40001);
  _spineLabel = new QorDlgLabel(_spineProfileFrame, "LabelSpine", 0);
  _spineEditor = new QorDlgEditor(_spineProfileFrame, "EditorSpine", 0x4000000);
  // Must follow the creation of the spine editor, since UpdateGuideText returns without writing
  // when there is none.
  UpdateGuideText(_feature);
  // A user flange gets its shape from a picked sketch, so it has no parameters frame and none of
  // the spinners below.
  if (kind >= 1 && kind <= 3) _parametersFrame = new QorDlgFrame(this, "FrameParameters", 0x40001);
  if (_parametersFrame && generator) {
    // One handle is reused for each parameter in turn; every getter must run before the spinner
    // that is built on its result.
    QorISpecObject_var parm;
    _radiusRow.label = new QorDlgLabel(_parametersFrame, "RadiusLabel", 0);
    generator->GetSketchGeneratorRadiusParm(parm);
    _radiusRow.spinner = ParmSpinner(parm, _parametersFrame, "RadiusFrameSpinner");
    _lengthRow.label = new QorDlgLabel(_parametersFrame, "LengthLabel", 0);
    generator->GetSketchGeneratorLengthParm(parm);
    _lengthRow.spinner = ParmSpinner(parm, _parametersFrame, "LengthFrameSpinner");
    // Only this kind lets the user edit the angle. Hems and tear drops show just radius and
    // length.
    if (kind == QorSheNumFlange) {
      _angleRow.label = new QorDlgLabel(_parametersFrame, "AngleLabel", 0);
      generator->GetSketchGeneratorAngleParm(parm);
      _angleRow.spinner = ParmSpinner(parm, _parametersFrame, "AngleFrameSpinner");
    }
  }
  // The profile row joins the spine frame, below the guide row, and is filled at once so that a
  // flange being edited shows its present sketch.
  if (kind == QorSheUsrFlange) {
    _profileLabel = new QorDlgLabel(_spineProfileFrame, "LabelProfile", 0);
    _profileEditor = new QorDlgEditor(_spineProfileFrame, "EditorProfile", 0x4000000);
    UpdateProfileText(_feature);
  }
  SetDefaultOrientation(0);

  struct Place {
    QorDialog* control;
    int row, column, justification;
  } const places[] = {{_spineLabel, 0, 0, 0x7E},   {_spineEditor, 0, 1, 0x5E},   {_profileLabel, 1, 0, 0x7E},
                      {_profileEditor, 1, 1, 0x5E}, {_radiusRow.label, 0, 0, 0x7E},   {_radiusRow.spinner, 0, 1, 0x7E},
                      {_lengthRow.label, 1, 0, 0x7E},   {_lengthRow.spinner, 1, 1, 0x7E}, {_angleRow.label, 2, 0, 0x7E},
                      {_angleRow.spinner, 2, 1, 0x7E}};
  // Rows and columns count within each control's own frame, so the profile label and the length
  // label can both be at row 1. The null test lets this one table serve every kind.
  for (const Place& p : places)
    if (p.control) p.control->SetGridConstraints(p.row, p.column, 1, 1, p.justification);
  for (QorDlgFrame* frame : {_spineProfileFrame, _parametersFrame}) {
    if (!frame) continue;
    frame->SetGridRowResizable(0);
    frame->SetGridColumnResizable(0);
    frame->SetGridColumnResizable(1);
  }
}

// Shows the number of guides followed by a singular or plural word: one guide uses the key "Edge",
// three use "Edges" after "3 ". No guide empties the field, and a missing catalog entry leaves the
// bare number. Does nothing before Build has made the editor.
void QorSheCreateFlangePanel::UpdateGuideText(const QorISpecObject_var& iFlange)
{
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  if (!flange || !_spineEditor) return;
  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  const int n = guides.Size();
  QorUnicodeString text;
  if (n > 0) {
    QorUnicodeString word;
    if (!GetResourceValueFromKey(n < 2 ? "Edge" : "Edges", word)) word = QorUnicodeString();
    char count[32];
    std::snprintf(count, sizeof count, "%d ", n);
    text = QorUnicodeString(count);
    text.Append(word);
  }
  _spineEditor->SetText(text);
}

// Has an effect only for a user flange, the one kind for which Build creates the profile editor.
void QorSheCreateFlangePanel::UpdateProfileText(const QorISpecObject_var& iFlange)
{
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  if (!flange || !_profileEditor) return;
  QorISpecObject_var sketch;
  flange->GetSketchProfile(sketch);
  ShowName(_profileEditor, sketch);
}

// ---------------------------------------------------------------------------------------------------
// The modify commands.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyFlangeBaseCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyFlangeBaseCom::QorSheModifyFlangeBaseCom(const char* iName, int iKind)
    : QorSheModifyFeatureCom(iName), _kind(iKind)
{
  // The panel is created hidden and empty here; its controls wait for StartEdition, because they
  // depend on the flange's profile, which is not known yet.
  _panel = new QorSheCreateFlangePanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  ListenTo(_panel);
  // Only a user flange accepts a sketch pick. For the other kinds there is no such agent, hence
  // the tests in the destructor and in BuildGraph.
  if (iKind == QorSheUsrFlange) {
    _sketchAgent = QorShePathAgent("Sketch", "QorISketch", 0x800844);
  }
  _edgeAgent = QorShePathAgent("Edge", "QorIREdge", 0x800804);
  SetBehavior(0x4000);
}

QorSheModifyFlangeBaseCom::~QorSheModifyFlangeBaseCom()
{
  if (_sketchAgent) _sketchAgent->Release();
  _edgeAgent->Release();
  _panel->Release();
}

// The base class call comes first because the profile is derived from _feature. The panel receives
// both handles, so an empty flange, as passed by Cancel, also clears what the panel refers to.
void QorSheModifyFlangeBaseCom::SetFeature(const QorISpecObject_var& iFlange)
{
  QorSheModifyFeatureCom::SetFeature(iFlange);
  _profile = _feature ? ProfileOf(_feature) : QorISpecObject_var();
  _panel->SetProfile(_profile);
  _panel->SetFlange(_feature);
  if (_kind == QorSheUsrFlange && _feature) SheetDesignUIServices::HighlightCourbeGuide(_feature);
}

// The graph runs from the initial state through a passing state, where the preselection is taken,
// to the acquisition state, which loops on every pick and every failed OK. Without a feature the
// initial state leads straight to Abort.
void QorSheModifyFlangeBaseCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* object = AddDialogState("ObjectState");
  QorDialogState* acquisition = AddDialogState("AcquisitionState");
  acquisition->AddDialogAgent(_okAgent);
  acquisition->AddDialogAgent(_cancelAgent);
  if (_sketchAgent) acquisition->AddDialogAgent(_sketchAgent);
  acquisition->AddDialogAgent(_edgeAgent);
  acquisition->AddDialogAgent(_panel);
  AddTransition(init, object, Condition(&QorSheModifyFlangeBaseCom::HasFeature));
  AddTransition(object, acquisition, nullptr, Action(&QorSheModifyFlangeBaseCom::TakePreselection));
  if (_sketchAgent)
    AddTransition(acquisition, acquisition, IsOutputSetCondition(_sketchAgent),
                  Action(&QorSheModifyFlangeBaseCom::ToggleProfileSketch));
  AddTransition(acquisition, acquisition, IsOutputSetCondition(_edgeAgent),
                Action(&QorSheModifyFlangeBaseCom::ToggleGuideEdge));
  // This transition and the next both answer OK, and after a passed check both conditions hold.
  // The guarded one therefore stands first, so that Validate is chosen over another check.
  AddTransition(acquisition, nullptr,
                AndCondition(IsOutputSetCondition(_okAgent), Condition(&QorSheModifyFlangeBaseCom::IsCheckPassed)),
                Action(&QorSheModifyFlangeBaseCom::Validate));
  // An OK without a pass goes through CheckFlange and stays in the same state. A success leaves
  // the OK agent's output set, so the guarded transition above can then apply to the same OK.
  AddTransition(acquisition, acquisition, IsOutputSetCondition(_okAgent),
                Action(&QorSheModifyFlangeBaseCom::CheckFlange));
  AddTransition(init, nullptr, NotCondition(&QorSheModifyFlangeBaseCom::HasFeature),
                Action(&QorSheModifyFlangeBaseCom::Abort));
  AddTransition(acquisition, nullptr, IsOutputSetCondition(_cancelAgent), Action(&QorSheModifyFlangeBaseCom::Abort));
  // Without a flange there is nothing to save or show, and the graph leaves through Abort.
  if (_feature) StartEdition();
}

// The context is saved before the selection sets and the display are touched. The panel is built
// last, from the profile that SetFeature stored.
void QorSheModifyFlangeBaseCom::StartEdition()
{
  QorIShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(_feature));
  SaveContext(body ? body->GetFeature() : QorISpecObject_var());
  if (_kind == QorSheUsrFlange) RedrawUIActiveObject();
  SheetDesignUIServices::HighlightCourbeGuide(_feature);
  if (_kind == QorSheUsrFlange) {
    // The user's sketch is highlighted along with the flange; a flange that has none yet simply
    // skips this.
    QorISpecObject_var sketch;
    if (QorIFlangeSketchGenerator_var generator = GeneratorOf(_profile)) generator->GetSketchGeneratorProfile(sketch);
    if (sketch) SheetDesignUIServices::PutIntoHSO(sketch);
  }
  SheetDesignUIServices::PutIntoCSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_feature);
  if (_kind != QorSheUsrFlange) RedrawUIActiveObject();
  SheetDesignUIServices::RefreshUIActiveObject();
  _panel->Build();
  // From here on Cancel has a saved context to restore.
  _editing = 1;
}

int QorSheModifyFlangeBaseCom::Cancel(QorCommand*, QorNotification*)
{
  // Kept in a local because SetFeature below empties _feature, while the sketch's check mode and
  // the final selection still need the flange.
  const QorISpecObject_var flange = _feature;
  // Has to precede RestoreContext, and also SetFeature, which clears the profile the values are
  // read from.
  if (_remember) QorSheCreateFlangeBaseCom::Remember(_kind, _profile);
  // Both tests matter: a command that ends before StartEdition has saved no context, so there is
  // nothing to restore.
  if (_profile && _editing) RestoreContext();
  if (_kind == QorSheUsrFlange && flange) {
    QorISpecObject_var sketch;
    if (QorIFlange_var f{static_cast<QorBaseUnknown*>(flange)}) f->GetSketchProfile(sketch);
    if (QorIShfSketch_var check{static_cast<QorBaseUnknown*>(sketch)}) check->SetCheckMode(0);
  }
  _editing = 0;
  _checkPassed = 0;
  // Clears the flange and profile here and in the panel, so a later use starts without the old
  // objects.
  SetFeature(QorISpecObject_var());
  _panel->SetVisibility(QorDlgHidden);
  // The selection sets are emptied first and the flange is then put back into the CSO, which
  // leaves it as the selected object after the command.
  SheetDesignUIServices::EmptySO();
  if (flange) SheetDesignUIServices::PutIntoCSO(flange);
  RedrawUIActiveObject();
  SheetDesignUIServices::RefreshUIActiveObject();
  return 0;
}

// Shared by picks and preselection. The flange itself judges whether the edge can be a guide, and
// a refused edge is ignored without a message. An accepted edge is added or, if already a guide,
// removed; the panel text is then recounted and any earlier check result dropped.
void QorSheModifyFlangeBaseCom::ToggleEdge(QorBaseUnknown* iEdge)
{
  QorIBRepAccess_var access(iEdge);
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(_feature));
  if (!access || !flange || !flange->IsValidGuideElement(access)) return;
  QorIREdge_var edge(iEdge);
  SheetDesignUIServices::InsertRemoveElemGuide(edge, _feature);
  SheetDesignUIServices::RefreshUIActiveObject();
  _panel->UpdateGuideText(_feature);
  _checkPassed = 0;
}

bool QorSheModifyFlangeBaseCom::TakePreselection(void*)
{
  try {
    QorFrmEditor* editor = SheetDesignUIServices::Editor();
    QorCSO* cso = editor ? editor->GetCSO() : nullptr;
    // The elements are read first: toggling a guide changes the selection.
    std::vector<QorPathElement*> paths;
    // The selection is indexed from 1, up to and including its size.
    for (int i = 1; cso && i <= cso->GetSize(); ++i)
      if (QorPathElement* path = cso->GetElement(i)) {
        // The reference keeps the path usable after the toggling below has taken it out of the
        // selection.
        path->AddRef();
        paths.push_back(path);
      }
    for (QorPathElement* path : paths) {
      // An edge takes precedence: a path that holds both an edge and a sketch is used only as a
      // guide.
      QorBaseUnknown* edge = path->SearchObject("QorIREdge");
      if (edge) {
        ToggleEdge(edge);
        edge->Release();
      } else if (_kind == QorSheUsrFlange) {
        if (QorBaseUnknown* found = path->SearchObject("QorISketch")) {
          // The handle takes its own reference, so the one returned by SearchObject can be
          // released right away.
          QorISpecObject_var sketch(found);
          found->Release();
          SheetDesignUIServices::InsertRemoveSketch(sketch, _feature);
          SheetDesignUIServices::RefreshUIActiveObject();
          _panel->UpdateProfileText(_feature);
        }
      }
    }
    for (QorPathElement* path : paths) path->Release();
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  // True even after a displayed error, so a bad preselection does not prevent the user from
  // picking.
  return true;
}

bool QorSheModifyFlangeBaseCom::ToggleGuideEdge(void*)
{
  // The pick goes through ToggleEdge, so it meets the same guide test as a preselected edge.
  TakePick(_edgeAgent, [&] { ToggleEdge(_edgeAgent->GetElementValue()); });
  return true;
}

bool QorSheModifyFlangeBaseCom::ToggleProfileSketch(void*)
{
  QorISpecObject_var sketch(_sketchAgent->GetElementValue());
  if (sketch) {
    SheetDesignUIServices::InsertRemoveSketch(sketch, _feature);
    SheetDesignUIServices::RefreshUIActiveObject();
    _panel->UpdateProfileText(_feature);
    RedrawUIActiveObject();
    // The flange has changed, so it must be checked again before an OK can validate it.
    _checkPassed = 0;
  }
  // Runs even when the pick gave no sketch. The agent is cleared for the next pick, and its
  // transition does not keep firing on the old one.
  _sketchAgent->InitializeAcquisition();
  return true;
}

// The decimal digits of a known code reappear as hexadecimal digits in the message number: 28
// gives 0x20028, not 0x2001C. Zero means no error, and codes not listed share 0x20016.
unsigned int QorSheModifyFlangeBaseCom::GuideError(int iCode)
{
  switch (iCode) {
    case 0: return 0;
    case 9: return 0x20009;
    case 10: return 0x20010;
    case 11: return 0x20011;
    case 28: return 0x20028;
    case 29: return 0x20029;
    default: return 0x20016;
  }
}

// Has its own table because the profile check uses other codes than the guide check. Code 16 does
// not follow the digit pattern: it gives 0x20011, the number GuideError returns for 11, while
// 0x20016 remains the number for codes not listed.
unsigned int QorSheModifyFlangeBaseCom::ProfileError(int iCode)
{
  switch (iCode) {
    case 0: return 0;
    case 8: return 0x20008;
    case 9: return 0x20009;
    case 12: return 0x20012;
    case 13: return 0x20013;
    case 16: return 0x20011;
    case 28: return 0x20028;
    case 29: return 0x20029;
    default: return 0x20016;
  }
}

// Returns 0 or a message number. A tear drop needs a length of at least its radius, so 5 against 5
// passes. A flange with a negative angle has a greatest length, computed below; hems, user flanges
// and angles from 0 upwards have no limit here.
unsigned int QorSheModifyFlangeBaseCom::KindCheck(int iKind, double iAngle, double iRadius, double iLength,
                                                  double iThickness)
{
  if (iKind == QorSheTearDrop) return iLength >= iRadius ? 0 : 0x20014;
  if (iKind != QorSheNumFlange || iAngle >= 0.) return 0;
  // The size of the negative angle in radians. It is above zero here, which keeps the sine in the
  // second branch from being zero for angles between -90 and 0.
  const double a = -iAngle * QorDegreeToRadian;
  double limit;
  // At -90 the last formula would multiply an unbounded quotient by a tangent of zero, so the
  // value both formulas tend to, the radius, is used directly. With radius 5, -60 gives 5 * 1.5 /
  // 0.866 = 8.66. With thickness 1 as well, -120 gives (10 - 5 - 1) * 0.577 = 2.31. The thickness
  // counts only beyond -90.
  if (std::fabs(iAngle + 90.) < 1e-9)
    limit = iRadius;
  else if (iAngle > -90.)
    limit = iRadius * (1. + std::cos(a)) / std::sin(a);
  else
    limit = (iRadius / std::cos(QorPI - a) - iRadius - iThickness) * std::tan(a - QorPI / 2.);
  // A length equal to the limit is accepted. Beyond -90 the limit can become negative, and then
  // even a length of 0 is refused.
  return iLength > limit ? 0x20015 : 0;
}

// Every OK checks the flange as it stands then: the pass lets only this OK validate it.
bool QorSheModifyFlangeBaseCom::CheckFlange(void*)
{
  // Cleared first, so an error raised anywhere below leaves the flange unvalidated.
  _checkPassed = 0;
  bool result = true;
  try {
    QorIFlange_var flange(static_cast<QorBaseUnknown*>(_feature));
    if (!flange) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    unsigned int error = GuideError(flange->CheckGuideCurves());
    if (_kind == QorSheUsrFlange) {
      // The profile is checked even when the guides have failed, and its error then replaces
      // theirs; the guide error is shown only if the profile has none.
      if (unsigned int profile = ProfileError(flange->CheckProfile())) error = profile;
    } else if (!error) {
      // The dimensions are tested only once the guides are accepted. They start at 0 because the
      // generator may be missing.
      double angle = 0., radius = 0., length = 0., thickness = 0.;
      if (QorIFlangeSketchGenerator_var generator = GeneratorOf(_profile)) {
        generator->GetSketchGeneratorAngle(angle);
        generator->GetSketchGeneratorRadius(radius);
        generator->GetSketchGeneratorLength(length);
      }
      flange->GetThickness(thickness);
      error = KindCheck(_kind, angle, radius, length, thickness);
      // Only the tear drop's length error makes the action return false. The value survives the
      // raise below, because the catch block falls through to the common return.
      if (error == 0x20014) result = false;
    }
    if (error) {
      _okAgent->InitializeAcquisition();
      QOR_SHE_RAISE(error);
    }
    // Reached only when nothing was raised. The OK agent is deliberately not reset on this path,
    // unlike in the catch block.
    _checkPassed = 1;
  } catch (QorError* e) {
    // Takes back the OK, so the same click does not start the check again and the user has to
    // press OK after correcting the flange.
    _okAgent->InitializeAcquisition();
    _error->DisplayError(e);
  }
  return result;
}

void QorSheModifyFlangeBaseCom::PrepareUpdate()
{
  // A pass holds only for the flange as it was checked, so it must not outlive an update.
  _checkPassed = 0;
  RestoreCurrentFeature();
}

// The class name also serves as the command name, through #C, so renaming a class renames its
// command.
#define QOR_SHE_FLANGE_MODIFY_IMPL(C, Kind)                                                              \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, QorSheModifyFlangeBaseCom, QorKindClass, "QorNull", "SheetDesignUI") \
  C::C() : QorSheModifyFlangeBaseCom(#C, Kind) {}
QOR_SHE_FLANGE_MODIFY_IMPL(QorSheModifyNumFlangeCom, QorSheNumFlange)
QOR_SHE_FLANGE_MODIFY_IMPL(QorSheModifyHemCom, QorSheHem)
QOR_SHE_FLANGE_MODIFY_IMPL(QorSheModifyTearDropCom, QorSheTearDrop)
QOR_SHE_FLANGE_MODIFY_IMPL(QorSheModifyUsrFlangeCom, QorSheUsrFlange)

QorSheModifyFlangeBaseCom* QorSheNewModifyFlangeCom(int iKind)
{
  switch (iKind) {
    case QorSheNumFlange: return new QorSheModifyNumFlangeCom;
    case QorSheHem: return new QorSheModifyHemCom;
    case QorSheTearDrop: return new QorSheModifyTearDropCom;
    case QorSheUsrFlange: return new QorSheModifyUsrFlangeCom;
    // Also the result for kind 0, which KindOf gives for an object without a sketch generator.
    // Otherwise the caller receives a newly created command.
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------------
// The creation commands.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateFlangeBaseCom, QorSheCreateFeatureCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheCreateFlangeBaseCom::QorSheCreateFlangeBaseCom(const char* iName, int iKind)
    : QorSheCreateFeatureCom(iName, QorSheNewModifyFlangeCom(iKind), nullptr, nullptr, false), _kind(iKind)
{
}

// Returns a copy, so the caller cannot alter the remembered values. A user flange, for which
// nothing is remembered, gets the fixed set below.
QorSheCreateFlangeBaseCom::Values QorSheCreateFlangeBaseCom::StartValues(int iKind)
{
  if (iKind >= 1 && iKind <= 3) return gRemembered[iKind - 1];
  return {90.0, 5.0, 10.0, 1};
}

// Reads the generator straight into the stored entry for the kind. An unknown kind or an empty
// generator leaves the earlier values in place.
void QorSheCreateFlangeBaseCom::Remember(int iKind, const QorISpecObject_var& iGenerator)
{
  QorIFlangeSketchGenerator_var generator = GeneratorOf(iGenerator);
  if (iKind < 1 || iKind > 3 || !generator) return;
  Values& kept = gRemembered[iKind - 1];
  generator->GetSketchGeneratorAngle(kept.angle);
  generator->GetSketchGeneratorRadius(kept.radius);
  generator->GetSketchGeneratorLength(kept.length);
  generator->GetSketchGeneratorDirection(kept.direction);
}

// A refused precondition ends the command. The values the command ends with are kept by its modify
// command, which ends first: once the modify command has ended cancelled, its changes are undone already.
bool QorSheCreateFlangeBaseCom::CreateFeature(void*)
{
  // The body runs inside the helper, which receives the error agent. The generator is made and
  // filled before the flange, because CreateFlange takes it as its profile.
  QorSheUndoOnError(this, _error, [&] {
    QorISpecObject_var part, generator;
    QorIShfFactory_var factory = Factory(part);
    factory->CreateFlangeSketchGenerator(part, _kind, generator);
    if (_kind != QorSheUsrFlange) _generator = generator;
    if (QorIFlangeSketchGenerator_var values = GeneratorOf(generator)) {
      const Values start = StartValues(_kind);
      // The type must be stored on the generator: KindOf reads it back later to choose the panel's
      // title and controls, and the command that edits the flange.
      values->SetSketchGeneratorType(_kind);
      values->SetSketchGeneratorAngle(start.angle);
      values->SetSketchGeneratorRadius(start.radius);
      values->SetSketchGeneratorLength(start.length);
      values->SetSketchGeneratorDirection(start.direction);
    }
    QorISpecObject_var flange;
    factory->CreateFlange(part, generator, QorISpecObject_var(), flange);
    // Makes the modify command's Cancel store the final values for the next flange of this kind.
    // User flanges are left out, as they have no entry to store into.
    Modify()->SetRemember(_kind != QorSheUsrFlange);
    Modify()->SetFeature(flange);
  });
  return true;
}

// Unlike the modify macro, this one also uses QOR_COMMAND and the creatable form of the class
// macro; the modify commands are instead created through QorSheNewModifyFlangeCom.
#define QOR_SHE_FLANGE_CREATE_IMPL(C, Kind)                                                     \
  QOR_IMPLEMENT_CLASS(C, QorSheCreateFlangeBaseCom, QorKindClass, "QorNull", "SheetDesignUI") \
  QOR_COMMAND(C)                                                                                \
  C::C() : QorSheCreateFlangeBaseCom(#C, Kind) {}
QOR_SHE_FLANGE_CREATE_IMPL(QorSheCreateNumFlangeCom, QorSheNumFlange)
QOR_SHE_FLANGE_CREATE_IMPL(QorSheCreateHemCom, QorSheHem)
QOR_SHE_FLANGE_CREATE_IMPL(QorSheCreateTearDropCom, QorSheTearDrop)
QOR_SHE_FLANGE_CREATE_IMPL(QorSheCreateUsrFlangeCom, QorSheUsrFlange)

// ---------------------------------------------------------------------------------------------------
// Editing a flange from the tree; a user flange's profile sketch as its child there.

QOR_SHE_EDIT_COMMAND(QorSheEditFlangeCom, QorSheNewModifyFlangeCom(KindOf(ProfileOf(iFeature))))

// A flange is edited only in the view it was defined in.
QOR_SHE_EDIT_EXTENSION(QorSheFlangeEdit, "Flange", QorSheEditFlangeCom)

class QorSheFlangeNavigate : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorSheFlangeNavigate)
public:
  QorListValQorBaseUnknown_var* GetChildren() override
  {
    return QorSheDefinitionViewList(GetImpl(), [this](QorListValQorBaseUnknown_var& oChildren) {
      QorISpecObject_var profile = ProfileOf(QorISpecObject_var(GetImpl()));
      QorISpecObject_var sketch;
      // The generator can be used without a test here, because KindOf reports a user flange only
      // when a generator answered. The other kinds show no child.
      if (KindOf(profile) == QorSheUsrFlange) GeneratorOf(profile)->GetSketchGeneratorProfile(sketch);
      // A user flange whose profile has not been picked yet adds nothing to the list.
      if (sketch) oChildren.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sketch)));
    });
  }
};
QOR_IMPLEMENT_CLASS(QorSheFlangeNavigate, QorPrtGraphNavigId, QorKindDataExtension, "Flange", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorSheFlangeNavigate)
