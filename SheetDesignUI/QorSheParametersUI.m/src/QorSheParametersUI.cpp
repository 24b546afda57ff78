// The sheet-metal parameters: the creation and modify commands, the parameters panel and the
// standards file dialog, the edit command and the edit extension of the parameters feature.
#include "QorSheParametersUI.h"

#include "QorIASheetMetalFactory.h"
#include "QorIASheetMetalParameters.h"
#include "QorIBendExtremity.h"
#include "QorIShePart.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmPart.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorLiteralFeatures/QorKweTableFile.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

#include <cmath>
#include <memory>
#include <string>

namespace {
// Extremity types in the order of the combo lines and the icon buttons.
const char* const kExtremityKeys[6] = {"MiniNoRelief", "MiniSquareRelief", "MiniRoundRelief",
                                       "LimitedLinear", "LimitedCurved",    "Maxi"};
// Entry i belongs to the same type as entry i of kExtremityKeys. The panel copies a selected index
// between the combo and the icon box and stores it as the type, so a change of order in one array
// must be made in the other.
const char* const kExtremityButtons[6] = {"_MiniNoReliefPushButton", "_MiniSquareReliefPushButton",
                                          "_MiniRoundReliefPushButton", "_LimitedLinearPushButton",
                                          "_LimitedCurvedPushButton", "_MaxiPushButton"};
// Types 1 and 2 are the square and round reliefs, the ones whose two lengths can be edited. For
// any other index, such as 3 (LimitedLinear), the lengths frame is greyed.
bool HasReliefLengths(int iType) { return iType == 1 || iType == 2; }

QorIRweParm_var Parm(const QorISpecObject_var& iParm) { return QorIRweParm_var(static_cast<QorBaseUnknown*>(iParm)); }

// Gives 0 for a null parameter or one that has no stored value interface, so callers need no test
// of their own.
double Stored(const QorISpecObject_var& iParm)
{
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(iParm));
  return stored ? stored->GetStoredValue() : 0.;
}

// The one way this code reaches the thickness parameter: the panel's spinner, the start value of
// new parameters and the value kept at the end of a command all go through it.
QorISpecObject_var ThicknessParm(const QorISpecObject_var& iFeature)
{
  return QorSheHeld<QorIShePart_var>(iFeature, &QorIShePart::GetThicknessParm);
}

// Same role as ThicknessParm, for the bend radius. It asks another interface of the same feature.
QorISpecObject_var BendRadiusParm(const QorISpecObject_var& iFeature)
{
  return QorSheHeld<QorIShfBreakSamples_var>(iFeature, &QorIShfBreakSamples::GetBendRadiusParm);
}

// Start values of new parameters, shared by all creation commands of the session. They hold 2 and
// 4 until a creation command that has a feature ends, which overwrites both.
double gLastThickness = 2.0;
double gLastBendRadius = 4.0;

// The sheet's thickness the parameters give (mm).
double ThicknessOf(const QorISpecObject_var& iFeature)
{
  // A feature without this interface gives 0, which CutOutsThroughTheSheet refuses as a thickness,
  // so no cut-out is touched in that case.
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(iFeature));
  double thickness = 0.;
  if (parameters) parameters->GetThickness(thickness);
  return thickness;
}

// A cut-out's build makes its depth follow the thickness it recorded, whatever set the thickness. A cut-out of a
// part saved before cut-outs kept that record gets one as the part is read, when the sheet-metal features are
// loaded by then; for one read before they were: here, where the former thickness is known, one made through
// the sheet (one limit, the former thickness long) goes through it at the new thickness; one of another depth
// keeps it. A cut-out built by this version (it keeps the depth of its last build, "BuiltDepth") follows the
// thickness by its own build alone: a depth typed equal to the former thickness is not one made through.
void CutOutsThroughTheSheet(double iFormer, double iThickness)
{
  // Written as !(x > 0.) so that a NaN is refused along with zero and negative values. A relative
  // change of 1e-9 or less counts as none: from 2 mm, a difference up to 2e-9 mm leaves the
  // cut-outs alone.
  if (!(iFormer > 0.) || !(iThickness > 0.) || std::fabs(iThickness - iFormer) <= 1e-9 * iFormer) return;
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(SheetDesignUIServices::UIActivePart()));
  // A null part or tool leads to a null list, and the loop below then does not run.
  QorINewDescendants_var tool(static_cast<QorBaseUnknown*>(part ? part->GetMainTool() : QorIBasicTool_var()));
  // The list returned by ListChildren belongs to the caller, so the unique_ptr deletes it on every
  // way out. Its indices start at 1.
  std::unique_ptr<QorListValQorBaseUnknown_var> prisms(tool ? tool->ListChildren("QorIPrism") : nullptr);
  for (int i = 1; prisms && i <= prisms->Size(); ++i) {
    QorISpecObject_var feature((*prisms)[i].Ptr());
    QorIPrism_var prism((*prisms)[i].Ptr());
    // Other features are prisms too; the subtype test keeps their limits from being changed with
    // the sheet.
    if (!feature || !prism || !feature->IsSubTypeOf("ShePocket")) continue;
    const QorISpecAttribute_var built = QorMfAttr(feature, "BuiltDepth");
    if (built && built->IsValuated()) continue;
    // With a thickness going from 2 to 3, a pocket with limits 2 and 0 becomes 3 and 0. Pockets
    // with limits 5 and 0, or 2 and 1, stay as they are.
    if (std::fabs(prism->GetFirstLimitLength() - iFormer) <= 1e-9 * iFormer && prism->GetSecondLimitLength() == 0.)
      prism->SetFirstLimitLength(iThickness);
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The parameters panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateShePartPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateShePartPanel::QorSheCreateShePartPanel() : QorShePanel("PartPanel", 0x1480C00, 0x400) {}

// Makes the controls from the feature and the extremity type, so SetShePart and SetExtremityType
// must have been called before. The modify command calls it once, from BuildGraph. Controls come
// first, grouped by tab page, then the grid layout that needs them all.
void QorSheCreateShePartPanel::Build()
{
  // Three views of the same feature. Each can be null when the feature lacks the interface, so
  // each is tested before use.
  QorIShePart_var shePart(static_cast<QorBaseUnknown*>(_feature));
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(_feature));
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(_feature));
  // Reused as the output of several getters below, so it holds whatever the last successful one
  // gave.
  QorISpecObject_var parm;

  _mainContainer = new QorDlgTabContainer(this, "_MainContainer", 0);
  _parametersPage = new QorDlgTabPage(_mainContainer, "_ParametersTabPage", 1);
  _valuesFrame = new QorDlgFrame(_parametersPage, "_ValuesFrame", 0x80001);
  _thicknessRow.label = new QorDlgLabel(_valuesFrame, "_ThicknessLabel", 0);
  _thicknessRow.spinner = ParmSpinner(ThicknessParm(_feature), _valuesFrame, "_ThicknessFrameSpinner", 0);
  _radiusRow.label = new QorDlgLabel(_valuesFrame, "_BendRadiusLabel", 0);
  _radiusRow.spinner = ParmSpinner(BendRadiusParm(_feature), _valuesFrame, "_BendRadiusFrameSpinner", 0);
  _standardsButton = new QorDlgPushButton(_parametersPage, "_StandardsFilesPushButton", 0);
  AddAnalyseNotificationCB(_standardsButton, _standardsButton->GetPushBActivateNotification(),
                           &QorSheCreateShePartPanel::StandardsFilesPushed, nullptr);
  // The table parameter is followed, not shown: it has no control on the panel. When its value
  // changes, the callback has the feature take up the new table.
  if (samples && samples->GetRadiusTableParm(parm)) _radiusTable.parm = Parm(parm);
  if (QorIParmEvents_var events{static_cast<QorBaseUnknown*>(_radiusTable.parm)})
    _radiusTable.callback = QorAddCallback(
        this, _radiusTable.parm->GetImpl(), events->GetChangeNotification(),
        [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { RadiusTableChanged(); }, nullptr);

  _extremitiesPage = new QorDlgTabPage(_mainContainer, "_BendExtremitiesTabPage", 1);
  _extremityCombo = new QorDlgCombo(_extremitiesPage, "_ExtremityCombo", 0x40000);
  AddAnalyseNotificationCB(_extremityCombo, _extremityCombo->GetComboSelectNotification(),
                           &QorSheCreateShePartPanel::ExtremityComboSelected, nullptr);
  for (const char* key : kExtremityKeys) {
    // A key without text still adds an empty line. Skipping it would shift the following lines,
    // and the line index is used as the extremity type.
    QorUnicodeString text;
    if (!GetResourceValueFromKey(key, text)) text = QorUnicodeString();
    _extremityCombo->SetLine(text, -1, QorDlgLineAdd);
  }
  const int selected = _extremityType >= 0 && _extremityType <= 5 ? _extremityType : -1;
  _extremityCombo->SetSelect(selected, 0);
  _caractFrame = new QorDlgFrame(_extremitiesPage, "_ExtremityCaractFrame", 0x80001);
  _iconBox = new QorDlgIconBox(_caractFrame, "_ExtremitiesIconBox", 0);
  AddAnalyseNotificationCB(_iconBox, _iconBox->GetIconBoxSelectNotification(),
                           &QorSheCreateShePartPanel::ExtremityIconSelected, nullptr);
  // The buttons are created in type order because the icon box's selection index is read back as
  // the type.
  for (int i = 0; i < 6; ++i) _icons[i] = new QorDlgPushButton(_iconBox, kExtremityButtons[i], 0);
  _iconBox->SetSelect(selected, 0);
  _lengthsFrame = new QorDlgFrame(_caractFrame, "_LengthsFrame", 0x40001);
  // Sets the state for the type the feature already has; ChooseExtremity keeps it in step with
  // later choices.
  _lengthsFrame->SetSensitivity(HasReliefLengths(_extremityType) ? QorDlgSensitive : QorDlgInsensitive);
  _length1Row.label = new QorDlgLabel(_lengthsFrame, "_Length1Label", 0);
  if (extremity) extremity->GetReliefRadialLengthParm(parm);
  // No spinner is made without the bend extremity interface. The label then stands alone and the
  // layout loop skips the null.
  _length1Row.spinner = extremity ? ParmSpinner(parm, _lengthsFrame, "_Length1FrameSpinner", 0) : nullptr;
  _length2Row.label = new QorDlgLabel(_lengthsFrame, "_Length2Label", 0);
  if (extremity) extremity->GetReliefAxialLengthParm(parm);
  _length2Row.spinner = extremity ? ParmSpinner(parm, _lengthsFrame, "_Length2FrameSpinner", 0) : nullptr;

  _allowancePage = new QorDlgTabPage(_mainContainer, "_BendAlowanceTabPage", 1);
  _kFactorFrame = new QorDlgFrame(_allowancePage, "_KFactorFrame", 0x40001);
  _kFactorRow.label = new QorDlgLabel(_kFactorFrame, "_KFactorLabel", 0);
  if (shePart && shePart->GetKFactorParm(parm)) _kFactor.parm = Parm(parm);
  // The test is on _kFactor.parm, not on parm: when the K factor getter fails, parm can still hold
  // the relief length fetched above, and the spinner would edit that instead.
  _kFactorRow.spinner = _kFactor.parm ? ParmSpinner(parm, _kFactorFrame, "_KFactorFrameSpinner", 0) : nullptr;
  // Subscribing to the parameter rather than to the spinner also catches changes of the K factor
  // made outside this panel, such as by a formula.
  if (QorIParmEvents_var events{static_cast<QorBaseUnknown*>(_kFactor.parm)})
    _kFactor.callback = QorAddCallback(
        this, _kFactor.parm->GetImpl(), events->GetChangeNotification(),
        [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { KFactorChanged(); }, nullptr);
  _dinButton = new QorDlgPushButton(_allowancePage, "_DINNormaPushButton", 0);
  AddAnalyseNotificationCB(_dinButton, _dinButton->GetPushBActivateNotification(), &QorSheCreateShePartPanel::DINPushed,
                           nullptr);
  // Starts at 0 so that the button stays available when the feature cannot answer. Once the
  // formula is active there is nothing left to switch on, so the button is greyed.
  unsigned char active = 0;
  if (shePart) shePart->IsDINKFactorFormulaActive(active);
  _dinButton->SetSensitivity(active ? QorDlgInsensitive : QorDlgSensitive);

  // Layout.
  _mainContainer->SetGridConstraints(0, 0, 1, 1, 126);
  SetGridRowResizable(0);
  SetGridColumnResizable(0);
  _valuesFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _standardsButton->SetGridConstraints(1, 0, 1, 1, 126);
  // Each array alternates label and spinner, and the layout loop derives the grid cell from that
  // order.
  QorDialog* const values[] = {_thicknessRow.label, _thicknessRow.spinner, _radiusRow.label, _radiusRow.spinner};
  QorDialog* const lengths[] = {_length1Row.label, _length1Row.spinner, _length2Row.label, _length2Row.spinner};
  QorDialog* const allowance[] = {_kFactorRow.label, _kFactorRow.spinner};
  // Index i goes to row i / 2 and column i % 2: entry 3, the second spinner, lands in row 1,
  // column 1. The allowance array has two entries in a single row, hence the i < 2 test before it
  // is read.
  for (int i = 0; i < 4; ++i) {
    if (values[i]) values[i]->SetGridConstraints(i / 2, i % 2, 1, 1, 126);
    if (lengths[i]) lengths[i]->SetGridConstraints(i / 2, i % 2, 1, 1, 126);
    if (i < 2 && allowance[i]) allowance[i]->SetGridConstraints(0, i, 1, 1, 126);
  }
  _extremityCombo->SetGridConstraints(0, 0, 1, 1, 94);
  _caractFrame->SetGridConstraints(1, 0, 1, 1, 30);
  _iconBox->SetGridConstraints(0, 0, 1, 1, 126);
  _lengthsFrame->SetGridConstraints(0, 1, 1, 1, 30);
  _kFactorFrame->SetGridConstraints(0, 0, 1, 1, 126);
  _dinButton->SetGridConstraints(1, 0, 1, 1, 126);
  // The initializer list needs one common element type, which is why the pages and, below, the
  // frames are cast to QorDialog*.
  for (QorDialog* page : {static_cast<QorDialog*>(_parametersPage), static_cast<QorDialog*>(_extremitiesPage),
                          static_cast<QorDialog*>(_allowancePage)}) {
    page->SetGridRowResizable(0);
    page->SetGridRowResizable(1);
    page->SetGridColumnResizable(0);
  }
  // Both columns of these frames are resizable, so labels and spinners share the extra width.
  for (QorDialog* frame : {static_cast<QorDialog*>(_valuesFrame), static_cast<QorDialog*>(_caractFrame),
                           static_cast<QorDialog*>(_lengthsFrame), static_cast<QorDialog*>(_kFactorFrame)}) {
    frame->SetGridRowResizable(0);
    frame->SetGridColumnResizable(0);
    frame->SetGridColumnResizable(1);
  }
}

// Common end of the combo and icon handlers. The panel does not write the feature itself: it
// stores the type, adapts the lengths frame and notifies the command, which does the writing.
void QorSheCreateShePartPanel::ChooseExtremity(int iIndex)
{
  if (iIndex < 0 || iIndex > 5) return;
  _extremityType = iIndex;
  _lengthsFrame->SetSensitivity(HasReliefLengths(iIndex) ? QorDlgSensitive : QorDlgInsensitive);
  // Sent last, because ApplyExtremityType reads the type back through GetExtremityType when it
  // handles the notification.
  SendToFather(new QorSheSelectExtremityIconNotification);
}

void QorSheCreateShePartPanel::ExtremityComboSelected(QorCommand*, QorNotification*, void*)
{
  // Combo and icon box mirror each other: the handler of the one that was used sets the other's
  // selection, then both go through ChooseExtremity. An index outside 0 to 5, such as -1 for no
  // selection, is ignored.
  const int index = _extremityCombo->GetSelect();
  if (index < 0 || index > 5) return;
  _iconBox->SetSelect(index, 0);
  ChooseExtremity(index);
}

void QorSheCreateShePartPanel::ExtremityIconSelected(QorCommand*, QorNotification*, void*)
{
  const int index = _iconBox->GetSelect();
  if (index < 0 || index > 5) return;
  // The opposite direction of ExtremityComboSelected, with the same index since both lists share
  // one order.
  _extremityCombo->SetSelect(index, 0);
  ChooseExtremity(index);
}

void QorSheCreateShePartPanel::StandardsFilesPushed(QorCommand*, QorNotification*, void*)
{
  // The panel only greys the DIN button and reports the push; ShowStandardsDialog in the modify
  // command opens the file dialog.
  _dinButton->SetSensitivity(QorDlgInsensitive);
  SendToFather(new QorShePushSamplesAddNotification);
}

// Works out the DIN button's state from the feature. It is called on each change of the K factor,
// since the formula or a design table may be what changed it.
void QorSheCreateShePartPanel::RefreshDIN()
{
  QorIShePart_var shePart(static_cast<QorBaseUnknown*>(_feature));
  // The K factor callback is registered in Build before the button is created, so a change
  // arriving in between finds a null button.
  if (!shePart || !_dinButton) return;
  unsigned char active = 0;
  shePart->IsDINKFactorFormulaActive(active);
  QorIDesignTable_var table;
  // Either source of the K factor greys the button: the DIN formula itself or a design table. With
  // the formula inactive and a table present the result is still greyed. The table is asked for
  // only when the formula is inactive.
  const bool greyed = active || (shePart->GetDesignTable(table) && table);
  _dinButton->SetSensitivity(greyed ? QorDlgInsensitive : QorDlgSensitive);
}

void QorSheCreateShePartPanel::DINPushed(QorCommand*, QorNotification*, void*)
{
  QorIShePart_var shePart(static_cast<QorBaseUnknown*>(_feature));
  if (!shePart) return;
  shePart->ActivateDINKFactorFormula();
  unsigned char active = 0;
  // The state is read back instead of assumed, so the button stays available if the activation did
  // not take effect.
  shePart->IsDINKFactorFormulaActive(active);
  _dinButton->SetSensitivity(active ? QorDlgInsensitive : QorDlgSensitive);
}

void QorSheCreateShePartPanel::KFactorChanged() { RefreshDIN(); }

void QorSheCreateShePartPanel::RadiusTableChanged()
{
  // The feature is asked for its interface at the time of the change, so the callback does nothing
  // when the feature does not offer it.
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(_feature));
  if (samples) samples->UpdateFromRadiusTable();
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateShePartSamplesPanel, QorDlgFile, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateShePartSamplesPanel::QorSheCreateShePartSamplesPanel()
    : QorDlgFile(QorApplicationFrame::GetFrame()->GetMainWindow(), "PartSamplesPanel", 0)
{
}
QorSheCreateShePartSamplesPanel::~QorSheCreateShePartSamplesPanel() = default;

// Index 0 names this class's own resource file and higher indices go to the base class shifted by
// one: 1 here is 0 there. Own texts are therefore found before inherited ones.
QorString QorSheCreateShePartSamplesPanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorSheCreateShePartSamplesPanel") : QorDlgFile::GetResourceFilename(iIndex - 1);
}

void QorSheCreateShePartSamplesPanel::SetFilters()
{
  const QorUnicodeString titles[3] = {QorUnicodeString("Text files (*.txt)"), QorUnicodeString("Worksheet files (*.xls)"),
                                      QorUnicodeString("All files (*.*)")};
  const QorUnicodeString patterns[3] = {QorUnicodeString("*.txt"), QorUnicodeString("*.xls"), QorUnicodeString("*.*")};
  // Title i describes pattern i, and the count must match the length of both arrays.
  SetFilterStrings(titles, patterns, 3);
  SetActiveFilter(0);
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command: the panel edits the parameters; extremity choices are written at once, a
// standards file makes the parameters' design table; OK updates the part, Cancel undoes.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyShePartCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyShePartCom::QorSheModifyShePartCom() : QorSheModifyFeatureCom("QorSheModifyShePartCom")
{
  SetBehavior(0x40);
  // The panel is still empty at this point. Its spinners need the feature's parameters, which
  // arrive with SetFeature, so Build is left to BuildGraph.
  _panel = new QorSheCreateShePartPanel;
  _panel->SetVisibility(QorDlgHidden);
  // The panel sends its notifications to its father, so without this link the extremity and
  // standards agents would receive nothing.
  _panel->SetFather(this);
  _samples = new QorSheCreateShePartSamplesPanel;
  _samples->SetVisibility(QorDlgHidden);
  _samples->SetFather(this);
  // A repeating agent serves many choices in one command, provided the action it triggers resets
  // it each time.
  _extremityAgent = QorSheRepeatingAgent(_panel, "QorSheSelectExtremityIconNotification");
  _standardsAgent = QorSheRepeatingAgent(_panel, "QorShePushSamplesAddNotification");
  ListenTo(_panel);
  _fileOKAgent = new QorDialogAgent;
  _fileOKAgent->AcceptOnNotify(_samples, _samples->GetDiaOKNotification());
  _fileCancelAgent = new QorDialogAgent;
  _fileCancelAgent->AcceptOnNotify(_samples, _samples->GetDiaCANCELNotification());
  // The close box feeds the same agent as the Cancel button, so both ways of leaving the file
  // dialog take the same transition.
  _fileCancelAgent->AcceptOnNotify(_samples, _samples->GetWindCloseNotification());
}

QorSheModifyShePartCom::~QorSheModifyShePartCom()
{
  // These four agents are made in the constructor and given back here.
  for (QorDialogAgent* a : {_extremityAgent, _standardsAgent, _fileOKAgent, _fileCancelAgent}) a->Release();
  _panel->RequestDelayedDestruction();
  _samples->RequestDelayedDestruction();
}

// Must run before BuildGraph, whose call to Build reads the feature and type handed to the panel
// here.
void QorSheModifyShePartCom::SetFeature(const QorISpecObject_var& iFeature)
{
  QorSheModifyFeatureCom::SetFeature(iFeature);
  // Taken before the user can edit anything. Validate compares it with the thickness at OK to find
  // the cut-outs that went through the sheet.
  _thicknessBefore = ThicknessOf(iFeature);
  _panel->SetShePart(iFeature);
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(iFeature));
  // A feature without the interface is shown as type 0, MiniNoRelief.
  int type = 0;
  if (extremity) extremity->GetBendExtremityType(type);
  _panel->SetExtremityType(type);
}

int QorSheModifyShePartCom::Activate(QorCommand*, QorNotification*)
{
  _panel->SetVisibility(QorDlgShown);
  // The file dialog is not reopened with the panel; it appears only on a push of the standards
  // button.
  _samples->SetVisibility(QorDlgHidden);
  return 0;
}

int QorSheModifyShePartCom::Desactivate(QorCommand*, QorNotification*)
{
  _panel->SetVisibility(QorDlgHidden);
  _samples->SetVisibility(QorDlgHidden);
  return 0;
}

int QorSheModifyShePartCom::Cancel(QorCommand*, QorNotification*)
{
  _panel->SetVisibility(QorDlgHidden);
  _samples->SetVisibility(QorDlgHidden);
  return 0;
}

void QorSheModifyShePartCom::BuildGraph()
{
  // The whole edition takes place in one state. The four transitions below lead back to it, so
  // choices and files can follow one another in any order until OK or Cancel.
  QorDialogState* modify = GetInitialState("ModifState");
  for (QorCommand* agent : std::initializer_list<QorCommand*>{_extremityAgent, _standardsAgent, _fileOKAgent,
                                                              _fileCancelAgent, _okAgent, _cancelAgent, _panel, _samples})
    modify->AddDialogAgent(agent);
  AddTransition(modify, modify, IsOutputSetCondition(_extremityAgent),
                Action(&QorSheModifyShePartCom::ApplyExtremityType));
  AddTransition(modify, modify, IsOutputSetCondition(_standardsAgent),
                Action(&QorSheModifyShePartCom::ShowStandardsDialog));
  AddTransition(modify, modify, IsOutputSetCondition(_fileOKAgent), Action(&QorSheModifyShePartCom::ApplyStandardsFile));
  AddTransition(modify, modify, IsOutputSetCondition(_fileCancelAgent),
                Action(&QorSheModifyShePartCom::HideStandardsDialog));
  EndGraph(modify);
  SheetDesignUIServices::EmptySO();
  // Done here and not in the constructor because the feature is known by now.
  _panel->Build();
  _samples->SetFilters();
}

bool QorSheModifyShePartCom::ApplyExtremityType(void*)
{
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(_feature));
  // Written to the feature at once, before OK, so the relief length parameters and the type belong
  // to the same edition.
  if (extremity) extremity->SetBendExtremityType(_panel->GetExtremityType());
  // Clears the agent's output. Left set, it would keep the transition's condition true and the
  // next choice could not be told from this one.
  _extremityAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyShePartCom::ShowStandardsDialog(void*)
{
  _samples->SetVisibility(QorDlgShown);
  // Resets the agent so that the button can open the dialog again.
  _standardsAgent->InitializeAcquisition();
  return true;
}

// A file that does not make a table keeps the former one; the reader's reason is shown.
bool QorSheModifyShePartCom::ApplyStandardsFile(void*)
{
  _samples->SetVisibility(QorDlgHidden);
  QorUnicodeString path;
  // The path is read from the dialog after it is hidden; hiding does not lose the selection.
  _samples->GetSelection(path);
  QorIShePart_var shePart(static_cast<QorBaseUnknown*>(_feature));
  // CreateDesignTable reports only success or failure, so on failure the file is read a second
  // time just to find a reason to show. The content read is thrown away.
  if (shePart && !shePart->CreateDesignTable(path)) {
    QorKweTableContent content;
    std::string why;
    // When the reader succeeds, the file is well formed and why holds no reason, so the missing
    // Thickness column is given as the cause. When it fails, its own explanation is kept.
    if (QorKweTableFile::Read(path.ToUtf8(), content, why)) why = "the file holds no usable Thickness column";
    const std::string text = "The standards file " + path.ToUtf8() + " was not applied: " + why;
    // The call blocks until the user has answered, and the error box is hidden afterwards.
    _error->DisplayBlocked(QorUnicodeString(text.c_str()), _error->GetTitle());
    _error->SetVisibility(QorDlgHidden);
  }
  // Reset after a success as well as after a failure, so another file can be chosen in the same
  // command.
  _fileOKAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyShePartCom::HideStandardsDialog(void*)
{
  _samples->SetVisibility(QorDlgHidden);
  // Nothing is applied; the agent is reset so that a later cancel of the dialog is noticed too.
  _fileCancelAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyShePartCom::Validate(void* iData)
{
  // Has to come before the inherited Validate, which updates the part: the cut-outs are then built
  // with their new depth in that same update. With 2 mm recorded and 3 mm now, the older ones made
  // through the sheet are set to 3 first.
  CutOutsThroughTheSheet(_thicknessBefore, ThicknessOf(_feature));
  QorSheModifyFeatureCom::Validate(iData);
  SheetDesignUIServices::RefreshUIActiveObject();
  return true;
}

// ---------------------------------------------------------------------------------------------------
// The creation command: parameters made for a part without them, then edited in the sub-command.

QOR_IMPLEMENT_CLASS(QorSheCreateShePartCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateShePartCom)

double QorSheCreateShePartCom::LastThickness() { return gLastThickness; }
double QorSheCreateShePartCom::LastBendRadius() { return gLastBendRadius; }

QorSheCreateShePartCom::QorSheCreateShePartCom() : QorSheStateCom("QorSheCreateShePartCom", QorCommandModeExclusive)
{
  SetBehavior(0x40);
  // Made with the command but without a feature; CreateFeature supplies it before the modify state
  // is entered.
  _modify = new QorSheModifyShePartCom;
}

QorSheCreateShePartCom::~QorSheCreateShePartCom() { _modify->RequestDelayedDestruction(); }

void QorSheCreateShePartCom::BuildGraph()
{
  // The initial state waits for no input. Its first transition does the work and leaves only on
  // failure, the second leads on to the edition.
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  modify->AddDialogAgent(_modify);
  // The parameters are made (or found) once, on leaving the initial state; a failure ends the command.
  AddTransition(init, nullptr, Condition([this] {
                  // The condition has a side effect and may be evaluated more than once. _tried
                  // keeps the creation to a single run and later evaluations return the remembered
                  // result.
                  if (!_tried) _failed = !CreateFeature(nullptr);
                  _tried = 1;
                  return _failed != 0;
                }));
  // Has no condition, so it must stay after the transition that creates the feature; taken first,
  // it would open the edition without one.
  AddTransition(init, modify, nullptr);
  // A cancelled sub-command leads to the cancel state, a completed one to the normal end. The
  // cancel test is declared before the general one so that a cancel is not taken for a completion.
  AddTransition(modify, GetCancelState(), Condition(&QorSheCreateShePartCom::IsModifyCancelled));
  AddTransition(modify, nullptr, IsOutputSetCondition(_modify));
}

// A failure is shown and the command ends through the next transition, undoing what it made.
bool QorSheCreateShePartCom::CreateFeature(void*)
{
  // Everything that may fail runs inside the lambda. An error raised there is handled by
  // QorSheUndoOnError, and the false result sets _failed.
  return QorSheUndoOnError(this, _error, [&] {
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
    if (!shmPart) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    // Parameters that already exist are edited as they are; the remembered start values go only
    // into new ones.
    _feature = shmPart->GetSheetMetalParametersFeature();
    if (!_feature) {
      QorIASheetMetalFactory_var factory(static_cast<QorBaseUnknown*>(part));
      QorIASheetMetalParameters* parameters = nullptr;
      // Both a failed return code and a null pointer with a successful one are treated as no
      // parameters.
      if (!factory || FAILED(factory->GetSheetMetalParameters(parameters)) || !parameters)
        QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
      _feature = QorISpecObject_var(static_cast<QorBaseUnknown*>(parameters));
      // Gives back the reference the factory returned. It comes after _feature has taken its own,
      // so the object stays alive in between.
      parameters->Release();
      if (QorIParmAsStored_var t{static_cast<QorBaseUnknown*>(ThicknessParm(_feature))})
        t->SetStoredValue(gLastThickness);
      if (QorIParmAsStored_var r{static_cast<QorBaseUnknown*>(BendRadiusParm(_feature))})
        r->SetStoredValue(gLastBendRadius);
      // Reached only when parameters were really added to the part.
      SheetDesignUIServices::UpdateHeaders(part);
    }
    // Comes after the start values are written, so the thickness recorded by the sub-command is
    // the remembered one, 2 for the first parameters of a session, and not the factory's.
    _modify->SetFeature(_feature);
  });
}

bool QorSheCreateShePartCom::IsModifyCancelled(void*) { return QorSheEndedCancelled(this); }

int QorSheCreateShePartCom::Cancel(QorCommand*, QorNotification* iNotification)
{
  // Without a feature there is nothing to remember and the former values stay. Otherwise a command
  // ending with thickness 3 and radius 6 makes these the start values of the next new parameters.
  if (_feature) {
    gLastThickness = Stored(ThicknessParm(_feature));
    gLastBendRadius = Stored(BendRadiusParm(_feature));
  }
  // The undo is asked for only for a cancel notification of type 1. Another type, another
  // notification or a null one leaves the changes in place.
  auto* n = dynamic_cast<QorStateCancelNotification*>(iNotification);
  if (n && n->GetType() == 1) ExecuteUndoAtEnd();
  return 0;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorSheModifyShePartSamplesCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheModifyShePartSamplesCom)

QorSheModifyShePartSamplesCom::QorSheModifyShePartSamplesCom()
    : QorStateCommand("QorSheModifyShePartSamplesCom", QorCommandModeShared)
{
  _samples = new QorSheCreateShePartSamplesPanel;
  _samples->SetVisibility(QorDlgHidden);
  _okAgent = new QorDialogAgent;
  _cancelAgent = new QorDialogAgent;
  _okAgent->AcceptOnNotify(_samples, _samples->GetDiaOKNotification());
  _cancelAgent->AcceptOnNotify(_samples, _samples->GetDiaCANCELNotification());
  // Closing the window counts as a cancel here too, so it also leads to the undo.
  _cancelAgent->AcceptOnNotify(_samples, _samples->GetWindCloseNotification());
  SetRepeatMode(0);
}

QorSheModifyShePartSamplesCom::~QorSheModifyShePartSamplesCom()
{
  _okAgent->Release();
  _cancelAgent->Release();
  _samples->Release();
}

QorString QorSheModifyShePartSamplesCom::GetResourceFilename(int iIndex)
{
  // Same scheme as in the file dialog: own resource file at index 0, then those of the base class
  // shifted by one.
  return iIndex <= 0 ? QorString("QorSheModifyShePartSamplesCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

int QorSheModifyShePartSamplesCom::Activate(QorCommand*, QorNotification*)
{
  // The filters are set on each activation, before the dialog is shown.
  _samples->SetFilters();
  _samples->SetVisibility(QorDlgShown);
  return 0;
}

int QorSheModifyShePartSamplesCom::Desactivate(QorCommand*, QorNotification*)
{
  _samples->SetVisibility(QorDlgShown);
  return 0;
}

int QorSheModifyShePartSamplesCom::Cancel(QorCommand*, QorNotification*)
{
  _samples->SetVisibility(QorDlgHidden);
  return 0;
}

void QorSheModifyShePartSamplesCom::BuildGraph()
{
  QorDialogState* modify = GetInitialState("ModifState");
  modify->AddDialogAgent(_okAgent);
  modify->AddDialogAgent(_cancelAgent);
  modify->AddDialogAgent(_samples);
  // Both transitions end the command; only the cancel one asks for an undo.
  AddTransition(modify, nullptr, IsOutputSetCondition(_okAgent));
  AddTransition(modify, nullptr, IsOutputSetCondition(_cancelAgent), Action([this] {
                  ExecuteUndoAtEnd();
                  return true;
                }));
}

// ---------------------------------------------------------------------------------------------------
// Editing the parameters from the tree.

QOR_SHE_EDIT_COMMAND(QorSheEditShePartCom, new QorSheModifyShePartCom)

QOR_SHE_EDIT_EXTENSION(QorSheShePartEdit, "ShePart", QorSheEditShePartCom, false)
