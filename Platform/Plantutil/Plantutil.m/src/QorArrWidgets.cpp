// Widgets of the arrangement panels: the type chooser and the new-document frame.
#include "Plantutil/QorArrWidgets.h"
#include "Plantutil/QorArrUIServices.h"

// Builds two small frames for the arrangement panels. The type chooser fills a combo with the
// names from QorArrUIServices::GetNomenclatureInfo and preselects the current type; the
// new-document frame pairs a check button with a name field. Panels read the choices back through
// the getters, which query the widgets directly.
QorArrObjTypeWidget::QorArrObjTypeWidget(const char* iClassName, const QorUnicodeString* iCurrentType, QorDialog* iParent,
                                         int iFlag)
    : QorDlgFrame(iParent, "TypeFrame", 0x80001)
{
  (void)iFlag;
  _combo = new QorDlgCombo(this, "TypeCombo");
  _combo->SetGridConstraints(0, 0, 1, 1, 126);
  QorListValQorUnicodeString types, names;
  int n = QorArrUIServices::GetNomenclatureInfo(1, iClassName ? iClassName : "", iClassName ? iClassName : "", types, names);
  // The first line is the fallback when the current type is null or not listed; -1 means an empty
  // combo, where nothing is selected.
  int chosen = n > 0 ? 0 : -1;
  for (int i = 1; i <= n; ++i) {
    _combo->SetLine(names[i]);
    if (iCurrentType && types[i].ToUtf8() == iCurrentType->ToUtf8()) chosen = i - 1;
  }
  if (chosen >= 0) _combo->SetSelect(chosen, 0);
}
QorArrObjTypeWidget::~QorArrObjTypeWidget() = default;

QorUnicodeString QorArrObjTypeWidget::GetSelectedType() const
{
  int i = _combo->GetSelect();
  // With no valid selection, as in an empty combo, the result is an empty string.
  if (i < 0 || i >= _combo->GetLineCount()) return QorUnicodeString();
  return _combo->GetLine(i);
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrObjTypeWidget, QorDlgFrame, QorKindClass, "QorNull", "Plantutil")

QorArrNewDocDlgFrame::QorArrNewDocDlgFrame(QorDialog* iParent, const QorString& iName) : QorDlgFrame(iParent, iName, 0x80001)
{
  _mode = new QorDlgCheckButton(this, "NewDocument");
  _mode->SetGridConstraints(0, 0, 1, 1, 126);
  _name = new QorDlgEditor(this, "DocumentName");
  _name->SetGridConstraints(1, 0, 1, 1, 126);
  _name->SetVisibleTextWidth(16);
}
QorArrNewDocDlgFrame::~QorArrNewDocDlgFrame() = default;
int QorArrNewDocDlgFrame::GetNewDocMode() const { return _mode->GetState() == 0x40000 ? 1 : 0; }
// Returns the typed text whatever the check button says, so callers test GetNewDocMode separately.
QorUnicodeString QorArrNewDocDlgFrame::GetNewDocName() const { return _name->GetText(); }
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrNewDocDlgFrame, QorDlgFrame, QorKindClass, "QorNull", "Plantutil")
