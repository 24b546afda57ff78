// The modify panels of part-design features and the command that runs one: spinners bound to the
// feature's values, OK updates the part, Cancel undoes.
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorPrtUIInternal.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One value of a feature shown by a spinner.
struct QorPrtField {
  // Compared by its text in QorPrtAttributeSource::Prism(); any name but "FirstLength" goes
  // straight to the attribute of that name on the feature.
  const char* attribute;  // also the control's name; "FirstLength": the prism's first limit length
  const char* label;
  // Nonzero makes the source use the integer calls of the attribute and show 1, not 0, while no
  // value is set.
  int integer;     // counts
  double low, high;
  // 0 leaves the low bound itself out: a length runs from just above 0 to 100000 mm, while a count
  // may be exactly 1.
  int lowIncluded;
  const char* unit;
};

// A spinner's value held in an attribute of the feature. A write makes the feature out of date; the
// write is part of the running command's changes (undone with it).
class QorPrtAttributeSource : public QorDlgValueSource {
public:
  // The field is copied, so the source does not depend on the table entry it was made from; the
  // handle keeps the feature reachable for as long as the spinner uses the source.
  QorPrtAttributeSource(const QorISpecObject_var& iFeature, const QorPrtField& iField)
      : _feature(iFeature), _field(iField)
  {
  }
  // Reading never creates the attribute, so opening the panel changes nothing in the feature. A
  // missing or unset value shows a stand-by number: 1 for Nb1, 0 for Step1.
  double GetValue() override
  {
    // The prism interface comes first for "FirstLength"; a feature that does not give it falls
    // through to a plain attribute of the same name.
    if (QorIPrism_var prism = Prism()) return prism->GetFirstLimitLength();
    QorISpecAttribute_var a = Attribute(false);
    if (!a || !a->IsValuated()) return _field.integer ? 1.0 : 0.0;
    return _field.integer ? double(a->GetInteger(0)) : a->GetDouble(0);
  }
  // Writes the value by the same route GetValue() reads it, creating the attribute if needed. It
  // does not check the range, and it only marks the feature: the geometry is computed when OK runs
  // the update.
  HRESULT SetValue(double iValue) override
  {
    // NaN and infinity are refused before anything is written; std::lround below has no defined
    // result for them.
    if (!std::isfinite(iValue)) return E_FAIL;
    HRESULT rc = E_FAIL;
    if (QorIPrism_var prism = Prism()) {
      rc = prism->SetFirstLimitLength(iValue);
    } else if (QorISpecAttribute_var a = Attribute(true)) {
      // Counts are rounded, not truncated: 2.6 is stored as 3, and a half goes away from zero, so
      // 2.5 is stored as 3 too.
      rc = _field.integer ? a->SetInteger(int(std::lround(iValue)), 0) : a->SetDouble(iValue, 0);
    }
    // A failed write returns before the feature is marked, so a feature that did not change is not
    // made out of date.
    if (FAILED(rc)) return rc;
    _feature->SetUpToDate(0);
    return S_OK;
  }
  // The high bound always belongs to the range: an angular step of 360 deg is within it, while 0
  // deg is not, as its lowIncluded is 0.
  int GetRange(double& oLow, int& oLowIncluded, double& oHigh, int& oHighIncluded) override
  {
    oLow = _field.low;
    oLowIncluded = _field.lowIncluded;
    oHigh = _field.high;
    oHighIncluded = 1;
    return 1;
  }
  double GetStep() override { return 1.0; }
  std::string GetUnit() override { return _field.unit; }

private:
  // Gives an empty handle for the other fields, which sends the callers to the attribute. The name
  // is compared as a std::string because comparing the two char pointers would compare addresses.
  QorIPrism_var Prism()
  {
    if (std::string(_field.attribute) != "FirstLength") return QorIPrism_var();
    return QorIPrism_var(static_cast<QorBaseUnknown*>(_feature));
  }
  // Finds the field's attribute; only a write passes true and so adds a missing one, as integer or
  // double to match the field.
  QorISpecAttribute_var Attribute(bool iCreate)
  {
    QorISpecAttribute* a = _feature->GetAttribute(_field.attribute);
    if (!a && iCreate)
      a = _feature->AddAttribute(_field.attribute, _field.integer ? tk_integer : tk_double, QorAttrNeutral);
    // The handle takes hold of the attribute before the raw pointer's reference is released; the
    // other way round, the attribute could go away in between.
    QorISpecAttribute_var r(a);
    if (a) a->Release();
    return r;
  }
  QorISpecObject_var _feature;
  QorPrtField _field;
};

// Chooses the spinners and the panel name by the feature's type. The tables are static, so the
// returned reference stays valid after the call. An empty table, with an empty name, means that
// the feature has no modify panel; this is also the answer for a null feature.
const std::vector<QorPrtField>& FieldsOf(const QorISpecObject_var& iFeature, const char*& oPanel)
{
  static const std::vector<QorPrtField> prism = {
      {"FirstLength", "Length:", 0, 0.0, 100000.0, 0, "mm"},
  };
  static const std::vector<QorPrtField> rect = {
      {"Nb1", "Instances (first direction):", 1, 1.0, 1000.0, 1, ""},
      {"Step1", "Spacing (first direction):", 0, 0.0, 100000.0, 0, "mm"},
      {"Nb2", "Instances (second direction):", 1, 1.0, 1000.0, 1, ""},
      {"Step2", "Spacing (second direction):", 0, 0.0, 100000.0, 0, "mm"},
  };
  static const std::vector<QorPrtField> circ = {
      {"AngularNumber", "Instances:", 1, 1.0, 1000.0, 1, ""},
      {"AngularStep", "Angular spacing:", 0, 0.0, 360.0, 0, "deg"},
  };
  static const std::vector<QorPrtField> none;
  oPanel = "";
  if (!iFeature) return none;
  struct Kind {
    const char* type;
    const char* panel;
    const std::vector<QorPrtField>* fields;
  };
  static const Kind kinds[] = {{"Pocket", "PocketPanel", &prism},
                               {"RectPattern", "RectPatternPanel", &rect},
                               {"CircPattern", "CircPatternPanel", &circ}};
  // The first matching row wins, and IsSubTypeOf rather than an equal name lets derived types
  // share the panel. A new row must point to one of the static tables above.
  for (const Kind& k : kinds)
    if (iFeature->IsSubTypeOf(k.type)) {
      oPanel = k.panel;
      return *k.fields;
    }
  return none;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The panel: one parameter frame per value ("_<attribute>FrameSpinner").

class QorPrtModifyPanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorPrtModifyPanel)
public:
  // Builds one grid row per field, each with its own value source on the same feature. A
  // RectPattern gives rows 0 to 3, the first named "_Nb1FrameSpinner".
  QorPrtModifyPanel(const char* iName, const QorISpecObject_var& iFeature, const std::vector<QorPrtField>& iFields)
      : QorDlgDialog(QorApplicationFrame::GetFrame()->GetMainWindow(), iName, 0x1040C01)
  {
    SetDefaultButton(0x400);
    auto* frame = new QorDlgFrame(this, "_Frame", 0x40001);
    frame->SetGridConstraints(0, 0, 1, 1, 30);
    int row = 0;
    for (const QorPrtField& f : iFields) {
      auto* pf = new QorDlgParmFrame(frame, QorString((std::string("_") + f.attribute + "FrameSpinner").c_str()), 0,
                                     new QorPrtAttributeSource(iFeature, f), QorUnicodeString(f.label));
      pf->SetGridConstraints(row++, 0, 1, 1, 30);
    }
    SetGridRowResizable(0);
  }
  QorString GetResourceFilename(int iIndex) override
  {
    // This class puts its own resource file in front of those of the base class, so the index
    // passed on is one lower: 0 gives "QorPrtModifyPanel", 1 asks the base for its 0.
    return iIndex <= 0 ? QorString("QorPrtModifyPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtModifyPanel, QorDlgDialog, QorKindClass, "QorNull", "QorPartDesignUI")

// ---------------------------------------------------------------------------------------------------
// The command: "ModifyState" shows the panel until OK or Cancel.

class QorPrtModifyPanelCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorPrtModifyPanelCom)
public:
  // The panel is built at once but kept hidden; Activate() shows it. The feature must have fields,
  // which QorPrtCreateModifyPanelCommand checks before it creates the command.
  explicit QorPrtModifyPanelCom(const QorISpecObject_var& iFeature)
      : QorStateCommand("QorPrtModifyPanelCom", QorCommandModeUndefined), _feature(iFeature)
  {
    const char* name = "";
    const std::vector<QorPrtField>& fields = FieldsOf(iFeature, name);
    _panel = new QorPrtModifyPanel(name, iFeature, fields);
    _panel->SetVisibility(QorDlgHidden);
    _ok = new QorDialogAgent("OK");
    _cancel = new QorDialogAgent("Cancel");
    SetRepeatMode(0);
  }
  // Gives back the references held since the constructor created the two agents and the panel.
  ~QorPrtModifyPanelCom() override
  {
    _ok->Release();
    _cancel->Release();
    _panel->Release();
  }
  int Activate(QorCommand*, QorNotification*) override
  {
    _panel->SetVisibility(QorDlgShown);
    return 0;
  }
  // Hides the panel without touching the values, so Activate() can show it again in the same
  // state.
  int Desactivate(QorCommand*, QorNotification*) override
  {
    _panel->SetVisibility(QorDlgHidden);
    return 0;
  }
  // Called with the notification that ends the command: the spinner writes are undone only when it
  // stands for a cancel by the user.
  int Cancel(QorCommand*, QorNotification* iNotification) override
  {
    _panel->SetVisibility(QorDlgHidden);
    QorPrtUI::UndoOnUserCancel(this, iNotification);
    return 0;
  }
  void BuildGraph() override
  {
    QorDialogState* modify = GetInitialState("ModifyState");
    _ok->AcceptOnNotify(_panel, _panel->GetDiaOKNotification());
    _cancel->AcceptOnNotify(_panel, _panel->GetDiaCANCELNotification());
    // Closing the window feeds the same agent as the Cancel button, so both take the undo
    // transition below.
    _cancel->AcceptOnNotify(_panel, _panel->GetWindCloseNotification());
    modify->AddDialogAgent(_ok);
    modify->AddDialogAgent(_cancel);
    modify->AddDialogAgent(_panel);
    AddTransition(modify, nullptr, IsOutputSetCondition(_ok), Action([this] {
                    // The part is updated now; a failure is shown and what was made stays.
                    try {
                      // The constructor itself runs the update, which is why its errors can be
                      // caught here. The pointer is not kept, as the command asks for its own
                      // destruction.
                      new QorPrtUpdateCom(_feature, 1, 0, 1);
                    } catch (QorError* e) {
                      QorPrtUI::ShowError(this, e);
                    }
                    // Returned after a failed update as well.
                    return true;
                  }));
    AddTransition(modify, nullptr, IsOutputSetCondition(_cancel), Action([this] {
                    // The button leaves through this transition, so the undo is requested here and
                    // does not rely on Cancel().
                    ExecuteUndoAtEnd();
                    return true;
                  }));
  }

private:
  QorISpecObject_var _feature;
  QorPrtModifyPanel* _panel;
  QorDialogAgent* _ok;
  QorDialogAgent* _cancel;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtModifyPanelCom, QorStateCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorStateCommand* QorPrtCreateModifyPanelCommand(const QorISpecObject_var& iFeature)
{
  // Returns null for a feature without fields, a Pad for example, so the caller must test the
  // result. The name is needed only to call FieldsOf; the constructor looks it up again.
  const char* panel = "";
  if (FieldsOf(iFeature, panel).empty()) return nullptr;
  return new QorPrtModifyPanelCom(iFeature);
}
