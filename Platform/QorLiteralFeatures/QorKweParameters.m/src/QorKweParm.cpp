// Knowledge parameters (late type "KweParm" and its kinds), their manipulators and magnitudes.
#include "QorKweInternal.h"

#include "QorObjectSpecsModeler/QorSpecObjectExt.h"

#include <cmath>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------
// Magnitudes: one shared object per kind.
class QorKweMagnitudeImpl : public QorIRweMagnitude {
  QOR_DECLARE_CLASS(QorKweMagnitudeImpl)
public:
  explicit QorKweMagnitudeImpl(QorKweMagnitude k = QorKweMagnitude::Real) : _k(k) {}
  QorUnicodeString GetName() override { return QorUnicodeString(QorKweUnits::MagnitudeName(_k)); }
  QorUnicodeString GetStoredUnit() override { return QorUnicodeString(QorKweUnits::StoredUnit(_k)); }
  QorUnicodeString GetSIUnit() override { return QorUnicodeString(QorKweUnits::SIUnit(_k)); }
  double ToStored(double iSI) override { return QorKweUnits::ToStored(_k, iSI); }
  double ToSI(double iStored) override { return QorKweUnits::ToSI(_k, iStored); }

private:
  // Set by the constructor and not changed afterwards, which lets one object serve all parameters
  // of a kind.
  QorKweMagnitude _k;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorKweMagnitudeImpl, QorIRweMagnitude, QorKindClass, "QorNull", "QorLiteralFeatures")

namespace QorKwe {
QorIRweMagnitude_var MagnitudeObject(QorKweMagnitude k)
{
  static QorKweMagnitudeImpl* objects[7] = {};
  int i = int(k);
  // Kinds index the array directly, 1 to 6, and slot 0 stays unused. An out-of-range kind gives
  // null here, not the Real fallback of ParmKind.
  if (i < 1 || i > 6) return QorIRweMagnitude_var();
  if (!objects[i]) objects[i] = new QorKweMagnitudeImpl(k);  // kept for the process
  return QorIRweMagnitude_var(static_cast<QorIRweMagnitude*>(objects[i]));
}
}  // namespace QorKwe

// ---------------------------------------------------------------------------------------------
// Manipulators.
class QorKweManipulatorExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorKweManipulatorExt)
public:
  HRESULT SetRange(double iLow, QorRwe::Boolean iLowIncluded, double iHigh, QorRwe::Boolean iHighIncluded);
  HRESULT SetStep(double iStep);
  int HasRange();
  HRESULT GetRange(double& oLow, QorRwe::Boolean& oLowIncluded, double& oHigh, QorRwe::Boolean& oHighIncluded);
  double GetLowerBound();
  double GetUpperBound();
  int HasStep();
  double GetStep();
  int Accepts(double iStored);
  double Clamp(double iStored);

private:
  // The extension keeps no state of its own; each call goes back to the feature and reads or
  // writes its attributes.
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorKweManipulatorExt, QorExtensionAdapter, QorKindDataExtension, "KweManipulator",
                    "QorLiteralFeatures")
QOR_TIE(QorIParmManipulator, QorKweManipulatorExt)

using namespace QorKwe;

HRESULT QorKweManipulatorExt::SetRange(double lo, QorRwe::Boolean loIn, double hi, QorRwe::Boolean hiIn)
{
  QorISpecObject_var s = Self();
  // The finite tests also stop NaN, which would slip through the comparison lo > hi. Equal bounds
  // are allowed, and then accept that one value only if both ends are included.
  if (!s || !std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return E_FAIL;
  SetDouble(s, aLow, lo);
  SetInt(s, aLowIncluded, loIn ? 1 : 0);
  SetDouble(s, aHigh, hi);
  SetInt(s, aHighIncluded, hiIn ? 1 : 0);
  // Readers rely on this flag and not on the bounds, since 0 to 0 is itself a valid range.
  SetInt(s, aHasRange, 1);
  return S_OK;
}

HRESULT QorKweManipulatorExt::SetStep(double step)
{
  QorISpecObject_var s = Self();
  // A step of 0 is accepted and still sets HasStep. The step plays no part in Accepts or Clamp,
  // which look at the range alone.
  if (!s || !std::isfinite(step) || step < 0) return E_FAIL;
  SetDouble(s, aStep, step);
  SetInt(s, aHasStep, 1);
  return S_OK;
}

int QorKweManipulatorExt::HasRange() { return GetInt(Self(), aHasRange); }

HRESULT QorKweManipulatorExt::GetRange(double& lo, QorRwe::Boolean& loIn, double& hi, QorRwe::Boolean& hiIn)
{
  QorISpecObject_var s = Self();
  // On failure the four output arguments are left untouched.
  if (!s || !GetInt(s, aHasRange)) return E_FAIL;
  lo = GetDouble(s, aLow);
  hi = GetDouble(s, aHigh);
  loIn = GetInt(s, aLowIncluded) ? QorRwe::True : QorRwe::False;
  hiIn = GetInt(s, aHighIncluded) ? QorRwe::True : QorRwe::False;
  return S_OK;
}

// Without a range both bounds read as 0, so HasRange has to be asked first.
double QorKweManipulatorExt::GetLowerBound() { return GetDouble(Self(), aLow); }
double QorKweManipulatorExt::GetUpperBound() { return GetDouble(Self(), aHigh); }
int QorKweManipulatorExt::HasStep() { return GetInt(Self(), aHasStep); }
double QorKweManipulatorExt::GetStep() { return GetDouble(Self(), aStep); }

int QorKweManipulatorExt::Accepts(double v)
{
  QorISpecObject_var s = Self();
  // NaN and infinities are refused even when no range is set; any finite value then passes.
  if (!s || !std::isfinite(v)) return 0;
  if (!GetInt(s, aHasRange)) return 1;
  double lo = GetDouble(s, aLow), hi = GetDouble(s, aHigh);
  bool loIn = GetInt(s, aLowIncluded) != 0, hiIn = GetInt(s, aHighIncluded) != 0;
  // With 0 excluded and 10 included, 0 is refused, 10 is accepted and 10.5 is refused. The value
  // is compared as passed, and EditStoredValue passes stored units, so the bounds must be in
  // stored units too.
  if (v < lo || (v == lo && !loIn)) return 0;
  if (v > hi || (v == hi && !hiIn)) return 0;
  return 1;
}

double QorKweManipulatorExt::Clamp(double v)
{
  QorISpecObject_var s = Self();
  if (!s || !GetInt(s, aHasRange)) return v;
  double lo = GetDouble(s, aLow), hi = GetDouble(s, aHigh);
  // A value outside becomes the nearest bound itself, whatever the inclusion flags: in 0 to 10, 12
  // gives 10.
  return v < lo ? lo : v > hi ? hi : v;
}

// ---------------------------------------------------------------------------------------------
// Parameters.
class QorKweParmExt : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorKweParmExt)
public:
  // QorIRweParm
  QorKweMagnitude GetKind();
  QorIRweMagnitude_var GetMagnitude();
  HRESULT Valuate(double iValue);
  double GetValue();
  HRESULT ValuateInteger(int iValue);
  int GetIntegerValue();
  HRESULT ValuateString(const QorUnicodeString& iValue);
  QorUnicodeString GetStringValue();
  HRESULT ValuateBoolean(QorRwe::Boolean iValue);
  QorRwe::Boolean GetBooleanValue();
  QorUnicodeString GetValueText();
  HRESULT SetValueFromText(const QorUnicodeString& iText);
  HRESULT SetUserAccess(int iLevel);
  int GetUserAccess();
  HRESULT SetManipulator(QorIParmManipulator* iManipulator);
  QorIParmManipulator_var GetManipulator();
  QorIRweRelation_var GetValuatingRelation();
  QorListValQorIRweRelation_var ListRelations(int iSelector);
  HRESULT SetEditorOption(QorRwe::Boolean iValue);
  QorRwe::Boolean GetEditorOption();
  HRESULT EditStoredValue(double iStored);
  // QorIParmAsStored
  double GetStoredValue();
  HRESULT SetStoredValue(double iValue);
  // QorIParmEvents
  const char* GetChangeNotification();
  // LifeCycleObject
  void remove(int iMode) override;

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  HRESULT WriteNumber(double si);
};
// Attached to the parent type, so the six kinds derived from "KweParm" share this one
// implementation.
QOR_IMPLEMENT_CLASS(QorKweParmExt, QorSpecObjectExt, QorKindDataExtension, "KweParm", "QorLiteralFeatures")
QOR_TIE(QorISpecObject, QorKweParmExt)
QOR_TIE(LifeCycleObject, QorKweParmExt)
QOR_TIE(QorIRweParm, QorKweParmExt)
QOR_TIE(QorIParmAsStored, QorKweParmExt)
QOR_TIE(QorIParmEvents, QorKweParmExt)

QorKweMagnitude QorKweParmExt::GetKind() { return ParmKind(Self()); }

QorIRweMagnitude_var QorKweParmExt::GetMagnitude() { return MagnitudeObject(GetKind()); }

// Numeric setters, whether they start from a real, an integer, a boolean, a text or a stored
// value, all end here with an SI value. String parameters and non-finite numbers are refused
// before any change is opened.
HRESULT QorKweParmExt::WriteNumber(double si)
{
  QorISpecObject_var s = Self();
  if (!s || ParmKind(s) == QorKweMagnitude::String || !std::isfinite(si)) return E_FAIL;
  ChangeSet cs;
  cs.WriteNumber(s, si);
  // Committing here means that dependent relations are evaluated and events sent before the setter
  // returns. The result is S_OK even when the value was already the same.
  cs.Commit();
  return S_OK;
}

HRESULT QorKweParmExt::Valuate(double v) { return WriteNumber(v); }

double QorKweParmExt::GetValue()
{
  QorISpecObject_var s = Self();
  // A string parameter has no number and reads as 0, which also makes GetBooleanValue false for
  // it.
  return ParmKind(s) == QorKweMagnitude::String ? 0.0 : GetSI(s);
}

HRESULT QorKweParmExt::ValuateInteger(int v) { return WriteNumber(double(v)); }

int QorKweParmExt::GetIntegerValue()
{
  double v = GetValue();
  // Clamps before rounding, because a value beyond the int range cannot be converted: 3e9 gives
  // 2147483647. Inside the range lround rounds halves away from zero, so 2.5 gives 3 and -2.5
  // gives -3.
  if (v >= 2147483647.0) return 2147483647;
  // The lowest int is written as a subtraction because the literal 2147483648 does not fit in an
  // int.
  if (v <= -2147483648.0) return int(-2147483647 - 1);
  return int(std::lround(v));
}

HRESULT QorKweParmExt::ValuateString(const QorUnicodeString& v)
{
  QorISpecObject_var s = Self();
  // Mirror of the test in WriteNumber: text goes only into string parameters, and other kinds must
  // use SetValueFromText.
  if (!s || ParmKind(s) != QorKweMagnitude::String) return E_FAIL;
  ChangeSet cs;
  cs.WriteText(s, v);
  cs.Commit();
  return S_OK;
}

QorUnicodeString QorKweParmExt::GetStringValue() { return GetText(Self()); }

HRESULT QorKweParmExt::ValuateBoolean(QorRwe::Boolean v) { return WriteNumber(v ? 1.0 : 0.0); }

QorRwe::Boolean QorKweParmExt::GetBooleanValue() { return GetValue() != 0 ? QorRwe::True : QorRwe::False; }

QorUnicodeString QorKweParmExt::GetValueText() { return GetText(Self()); }

HRESULT QorKweParmExt::SetValueFromText(const QorUnicodeString& text)
{
  QorISpecObject_var s = Self();
  if (!s) return E_FAIL;
  QorKweMagnitude k = ParmKind(s);
  if (k == QorKweMagnitude::String) return ValuateString(text);
  double si = 0;
  // Text that cannot be parsed for this kind leaves the value as it was.
  if (!QorKweUnits::ParseValue(k, text.ToUtf8(), si)) return E_FAIL;
  return WriteNumber(si);
}

HRESULT QorKweParmExt::SetUserAccess(int level)
{
  QorISpecObject_var s = Self();
  if (!s || level < 0 || level > 3) return E_FAIL;
  // The default -1 is no valid level, so an attribute never set cannot match and is written. An
  // equal level skips the write and leaves the feature unmodified.
  return GetInt(s, aUserAccess, -1) == level ? S_OK : SetInt(s, aUserAccess, level);
}

int QorKweParmExt::GetUserAccess() { return GetInt(Self(), aUserAccess, QorRweAccessEditable); }

HRESULT QorKweParmExt::SetManipulator(QorIParmManipulator* m)
{
  QorISpecObject_var s = Self();
  if (!s) return E_FAIL;
  if (!m) return SetObject(s, aManipulator, nullptr);
  QorISpecObject_var ms(static_cast<QorBaseUnknown*>(m));
  // Implementing the interface is not enough; the object must be a "KweManipulator" feature,
  // because the parameter stores a link to it.
  if (!ms || !IsType(ms, kManipulatorType)) return E_FAIL;
  QorISpecObject_var current = GetObject(s, aManipulator);
  // Setting the manipulator already in place succeeds without rewriting the link.
  if (current && SameObject(current, ms)) return S_OK;
  return SetObject(s, aManipulator, ms);
}

QorIParmManipulator_var QorKweParmExt::GetManipulator()
{
  QorISpecObject_var m = GetObject(Self(), aManipulator);
  return m ? QorIParmManipulator_var(m.Ptr()) : QorIParmManipulator_var();
}

QorIRweRelation_var QorKweParmExt::GetValuatingRelation()
{
  // The search runs from the last relation to the first and returns the last active one. With A
  // and B active and C inactive, in that order, the result is B. If none is active the last
  // relation is returned all the same, so a caller must check whether it is active.
  std::vector<QorISpecObject_var> rels = RelationsOf(Self(), QorRweRelationsOutput);
  for (auto it = rels.rbegin(); it != rels.rend(); ++it)
    if (IsActive(*it)) return QorIRweRelation_var(it->Ptr());
  return rels.empty() ? QorIRweRelation_var() : QorIRweRelation_var(rels.back().Ptr());
}

QorListValQorIRweRelation_var QorKweParmExt::ListRelations(int selector)
{
  QorListValQorIRweRelation_var r;
  for (auto& rel : RelationsOf(Self(), selector)) r.Append(QorIRweRelation_var(rel.Ptr()));
  return r;
}

HRESULT QorKweParmExt::SetEditorOption(QorRwe::Boolean v)
{
  QorISpecObject_var s = Self();
  return s ? SetInt(s, aEditorOption, v ? 1 : 0) : E_FAIL;
}

QorRwe::Boolean QorKweParmExt::GetEditorOption()
{
  return GetInt(Self(), aEditorOption) ? QorRwe::True : QorRwe::False;
}

HRESULT QorKweParmExt::EditStoredValue(double stored)
{
  QorISpecObject_var s = Self();
  if (!s || ParmKind(s) == QorKweMagnitude::String || !std::isfinite(stored)) return E_FAIL;
  QorIParmManipulator_var m = GetManipulator();
  // The range binds this edit path only; Valuate, SetStoredValue and the other setters do not ask
  // the manipulator. The test comes before the relations are switched off, so a refused edit
  // leaves them active.
  if (m && !m->Accepts(stored)) return E_FAIL;
  // A user edit takes the parameter from the relation that drove it.
  for (auto& rel : RelationsOf(s, QorRweRelationsOutput))
    if (IsActive(rel)) SetInt(rel, aActive, 0);
  return SetStoredValue(stored);
}

double QorKweParmExt::GetStoredValue()
{
  QorISpecObject_var s = Self();
  return QorKweUnits::ToStored(ParmKind(s), GetValue());
}

HRESULT QorKweParmExt::SetStoredValue(double v)
{
  QorISpecObject_var s = Self();
  if (!s) return E_FAIL;
  // No kind test is needed here, since WriteNumber refuses string parameters.
  return WriteNumber(QorKweUnits::ToSI(ParmKind(s), v));
}

const char* QorKweParmExt::GetChangeNotification() { return kValueChangeEvent; }

namespace {
// Implementations whose deletion is under way. RemoveSelf adds and removes the entries, and
// BeingRemoved lets the remove methods recognise a nested call.
std::unordered_set<QorBaseUnknown*>& InRemoval()
{
  static auto* s = new std::unordered_set<QorBaseUnknown*>;
  return *s;
}
}  // namespace

namespace QorKwe {
// Life-cycle removal shared by the knowledge objects: called by the modeler while it deletes the object
// (the nested deletion request is then ignored), or by a caller asking for the deletion.
void RemoveSelf(QorISpecObject* self)
{
  QorBaseUnknown* impl = self ? self->GetImpl() : nullptr;
  if (!impl || InRemoval().count(impl)) return;
  InRemoval().insert(impl);
  try {
    RemoveObjects({QorISpecObject_var(self)});
  } catch (...) {
    // Without this cleanup a failed deletion would leave the object marked, and later requests to
    // delete it would be ignored.
    InRemoval().erase(impl);
    throw;
  }
  // The pointer serves as a key only and is not dereferenced, since the object may be gone by now.
  InRemoval().erase(impl);
}
bool BeingRemoved(QorBaseUnknown* impl) { return InRemoval().count(impl) != 0; }
}  // namespace QorKwe

void QorKweParmExt::remove(int mode)
{
  QorISpecObject_var s = Self();
  // The clean-up runs for mode 0 and only in the outermost call. When the deletion started below
  // calls back into this method, the object is already marked and control goes straight to the
  // base class.
  if (mode == 0 && s && !BeingRemoved(s->GetImpl())) {
    // Relations computing from or into the parameter go with it; design tables only lose the binding.
    std::vector<QorISpecObject_var> doomed;
    for (auto& rel : RelationsOf(s, QorRweRelationsAll)) {
      if (IsType(rel, kTableType)) {
        // Counts down because removing a position shifts those after it. A parameter bound at 2
        // and 4 loses 4 first, and 2 is still in place.
        for (int i = ListSize(rel, aBoundParms); i >= 1; --i) {
          QorISpecAttribute_var a = Attr(rel, aBoundParms);
          QorISpecObject_var p = a ? QorISpecObject_var(a->GetSpecObject(i), QorAdopt) : QorISpecObject_var();
          if (p && SameObject(p, s)) {
            RemoveAt(rel, aBoundParms, i);
            // Columns and parameters are parallel lists paired by position, so both must lose the
            // same entry or the later bindings would pair wrongly.
            RemoveAt(rel, aBoundColumns, i);
          }
        }
      } else {
        doomed.push_back(rel);
      }
    }
    // The relations go first, while the parameter they refer to still exists, and in one request
    // so that each container handles them together.
    if (!doomed.empty()) RemoveObjects(doomed);
    RemoveSelf(s);
  }
  // Reached in every mode, and by the nested call as well, so the base class does its part each
  // time.
  QorSpecObjectExt::remove(mode);
}
