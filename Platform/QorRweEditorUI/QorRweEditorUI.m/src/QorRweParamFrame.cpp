// In-panel editors of knowledge parameters.
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

#include <cstdio>

// Connects spinners to knowledge parameters and to free magnitudes through two kinds of
// QorDlgValueSource. For a parameter, CreateEditorFrame wraps it in a source that reads and edits
// the parameter directly. For a magnitude, QorRweUnitFrame has a source that holds the value
// itself, in SI, and converts to the stored unit for the spinner. A change there goes from the
// spinner to the source, which then calls back into the frame.
QOR_IMPLEMENT_INTERFACE(QorIRweParamFrame, QorBaseUnknown, "{C3A95E27-4D1B-4F8C-9E62-0B7D5A3C8E14}", "Dlgpanel")

namespace {
// The stored value of a parameter seen by a spinner.
class QorRweParmSource : public QorDlgValueSource {
public:
  // All three handles are asked of the same object. One it does not implement stays null, which is
  // why the accessors test before each use.
  explicit QorRweParmSource(QorBaseUnknown* iParm) : _parm(iParm), _stored(iParm), _events(iParm) {}

  double GetValue() override { return _stored ? _stored->GetStoredValue() : 0.; }
  HRESULT SetValue(double iValue) override { return _parm ? _parm->EditStoredValue(iValue) : E_FAIL; }
  // Answers 1 only when the manipulator has a range and delivers it. Both flags start as True, so
  // a bound whose flag is not set by GetRange counts as included.
  int GetRange(double& oLow, int& oLowIn, double& oHigh, int& oHighIn) override
  {
    QorIParmManipulator_var m = _parm ? _parm->GetManipulator() : QorIParmManipulator_var();
    if (!m || !m->HasRange()) return 0;
    QorRwe::Boolean lo = QorRwe::True, hi = QorRwe::True;
    if (FAILED(m->GetRange(oLow, lo, oHigh, hi))) return 0;
    oLowIn = lo == QorRwe::True;
    oHighIn = hi == QorRwe::True;
    return 1;
  }
  double GetStep() override
  {
    QorIParmManipulator_var m = _parm ? _parm->GetManipulator() : QorIParmManipulator_var();
    // A step of 1 applies when there is no manipulator or it defines no step.
    return (m && m->HasStep()) ? m->GetStep() : 1.0;
  }
  std::string GetUnit() override
  {
    QorIRweMagnitude_var mag = _parm ? _parm->GetMagnitude() : QorIRweMagnitude_var();
    return mag ? std::string(mag->GetStoredUnit().CastToCharPtr()) : std::string();
  }
  int IsEditable() override { return _parm && _parm->GetEditorOption() == QorRwe::True; }
  QorBaseUnknown* GetPublisher() override { return _parm ? _parm->GetImpl() : nullptr; }
  const char* GetChangeEvent() override { return _events ? _events->GetChangeNotification() : nullptr; }

private:
  QorIRweParm_var _parm;
  QorIParmAsStored_var _stored;
  QorIParmEvents_var _events;
};
}  // namespace

class QorRweParamFrameExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorRweParamFrameExt)
public:
  // Gives null when the extension has no object behind it. The label stays empty if the style asks
  // for none or the object has no QorISpecObject.
  QorDlgFrame* CreateEditorFrame(QorIParmPublisher*, QorDlgFrame* iParent, int iStyle, const QorString& iName)
  {
    QorBaseUnknown* parm = GetImpl();
    if (!parm) return nullptr;
    QorUnicodeString label;
    if (!(iStyle & QorRweNoLabel)) {
      QorISpecObject_var spec(parm);
      if (spec) label = spec->GetName();
    }
    return new QorDlgParmFrame(iParent, iName, iStyle, new QorRweParmSource(parm), label);
  }
};
QOR_IMPLEMENT_CLASS(QorRweParamFrameExt, QorExtensionAdapter, QorKindCodeExtension, "KweParm", "Dlgpanel")
QOR_TIE(QorIRweParamFrame, QorRweParamFrameExt)

// ---------------------------------------------------------------------------------------------------
// Unit editors.

class QorRweMagnitudeSource : public QorDlgValueSource {
public:
  QorRweMagnitudeSource(QorRweUnitFrame* iFrame, const QorIRweMagnitude_var& iMagnitude, double iSI)
      : _frame(iFrame), _magnitude(iMagnitude), _si(iSI)
  {
  }
  // For a length stored in millimetres, an _si of 0.02 reads as 20. Without a magnitude the number
  // passes through unconverted.
  double GetValue() override { return _magnitude ? _magnitude->ToStored(_si) : _si; }
  HRESULT SetValue(double iStored) override
  {
    // The value is stored before EmitModify, so a listener that calls the frame's GetValue already
    // gets the new one.
    _si = _magnitude ? _magnitude->ToSI(iStored) : iStored;
    _frame->EmitModify();
    return S_OK;
  }
  std::string GetUnit() override
  {
    return _magnitude ? std::string(_magnitude->GetStoredUnit().CastToCharPtr()) : std::string();
  }
  QorRweUnitFrame* _frame;
  QorIRweMagnitude_var _magnitude;
  double _si;
};

QOR_IMPLEMENT_CLASS_NOCREATE(QorRweUnitFrame, QorDlgFrame, QorKindClass, "QorNull", "Dlgpanel")

QorRweUnitFrame::QorRweUnitFrame(QorDialog* iParent, const QorString& iName, const QorIRweMagnitude_var& iMagnitude,
                                 double iValue)
    : QorDlgFrame(iParent, iName, 0)
{
  _modify = MakeNotification(new QorEditModifyNotification);
  _spinner = new QorDlgSpinner(this, "Spinner", 0);
  // The frame keeps no value of its own: GetValue, SetValue and GetText all go through this source
  // and need it to exist.
  _source = new QorRweMagnitudeSource(this, iMagnitude, iValue);
  _spinner->SetSource(_source);
}

QorRweUnitFrame::~QorRweUnitFrame() = default;

double QorRweUnitFrame::GetValue() const { return _source->_si; }

// Takes SI and stores it without EmitModify, so a value set by the program is not announced as an
// edit.
void QorRweUnitFrame::SetValue(double iValue) { _source->_si = iValue; }

QorUnicodeString QorRweUnitFrame::GetText() const
{
  char buf[64];
  // Uses the stored unit, not SI, with up to six significant digits. The unit follows without a
  // space: 12.5 in mm gives "12.5mm".
  std::snprintf(buf, sizeof buf, "%g", _source->GetValue());
  return QorUnicodeString(std::string(buf) + _source->GetUnit());
}
