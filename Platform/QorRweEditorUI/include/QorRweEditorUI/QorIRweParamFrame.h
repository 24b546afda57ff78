#pragma once
// The in-panel editor of a knowledge parameter (library QorRweEditorUI): asked of a parameter, it
// makes a parameter frame in a panel whose spinner shows and edits the parameter's stored value
// (millimetres, degrees) within its manipulator's range and step. The parameter's editor option
// (its boolean setter, QorRwe::True) makes the spinner editable; QorRwe::False shows it read-only.
// A user edit takes the parameter from the relation that drove it; every change of the parameter
// refreshes the spinner.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"
#include "Kernbase/QorTie.h"

class QorIParmPublisher;

// Style bits (also in the knowledge types): with spinner 0x1, no label 0x2.
#define QorIRweParamFrame_OPS(X)                                                                       \
  X(QorDlgFrame*, CreateEditorFrame,                                                                   \
    (QorIParmPublisher * iPublisher, QorDlgFrame* iParent, int iStyle, const QorString& iName),        \
    (iPublisher, iParent, iStyle, iName), )
QOR_DECLARE_INTERFACE(QorIRweParamFrame, QorBaseUnknown, QorIRweParamFrame_OPS)

class QorIRweMagnitude_var;
class QorRweMagnitudeSource;

// A unit editor: a value of a magnitude ("LENGTH", "ANGLE" ...) held in SI units (metres, radians)
// and shown in the model's units (millimetres, degrees) by its spinner "Spinner". A user edit emits
// the edit-modify notification.
class QorRweUnitFrame : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorRweUnitFrame)
public:
  QorRweUnitFrame(QorDialog* iParent, const QorString& iName, const QorIRweMagnitude_var& iMagnitude,
                  double iValue = 0.);
  ~QorRweUnitFrame() override;
  const char* GetKindName() const override { return "UnitFrame"; }
  QorDlgSpinner* GetSpinner() override { return _spinner; }
  // SI value.
  double GetValue() const;
  void SetValue(double iValue);
  // The value with its unit in model units ("12.5mm").
  QorUnicodeString GetText() const;
  QorNotification* GetEditModifyNotification() const { return _modify; }

private:
  friend class QorRweMagnitudeSource;
  void EmitModify() { Emit(_modify); }
  QorDlgSpinner* _spinner = nullptr;
  QorRweMagnitudeSource* _source = nullptr;  // owned by the spinner
  QorNotification* _modify;
};
#pragma GCC visibility pop
