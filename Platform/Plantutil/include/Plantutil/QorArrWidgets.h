#pragma once
// Widgets of the arrangement panels.
//   QorArrObjTypeWidget: the arrangement types of a class (its nomenclature) in the combo "TypeCombo", the
//     current type chosen when given (else the first); GetSelectedType: the chosen type, empty when none.
//   QorArrNewDocDlgFrame: the frame "DocumentFrame" asking for a new product document: the check button
//     "NewDocument" (GetNewDocMode 1 when on) and the editor "DocumentName" (GetNewDocName).
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"

class QorArrObjTypeWidget : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorArrObjTypeWidget)
public:
  QorArrObjTypeWidget(const char* iClassName, const QorUnicodeString* iCurrentType, QorDialog* iParent, int iFlag);
  ~QorArrObjTypeWidget() override;
  QorUnicodeString GetSelectedType() const;

private:
  QorDlgCombo* _combo = nullptr;
};

class QorArrNewDocDlgFrame : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorArrNewDocDlgFrame)
public:
  explicit QorArrNewDocDlgFrame(QorDialog* iParent, const QorString& iName = "DocumentFrame");
  ~QorArrNewDocDlgFrame() override;
  int GetNewDocMode() const;
  QorUnicodeString GetNewDocName() const;

private:
  QorDlgCheckButton* _mode = nullptr;
  QorDlgEditor* _name = nullptr;
};
#pragma GCC visibility pop
