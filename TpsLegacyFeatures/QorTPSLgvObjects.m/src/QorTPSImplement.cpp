// The tolerancing object of a legacy tolerance item.
#include "QorTPSImplement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "LegacyModel/LgvProcedural.h"
#include "QorTPSLgvBinding.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

using namespace QorTPSLgv;

QOR_IMPLEMENT_CLASS(QorTPSImplement, QorExtensionAdapter, QorKindDataExtension, "Qor_151_1", "TpsLegacyFeatures")

// Answered by every tolerance.
QOR_TIE(QorITPS, QorTPSImplement)
QOR_TIE(QorITPSComponent, QorTPSImplement)
QOR_TIE(QorITPSSemanticValidity, QorTPSImplement)

// Kinds: answered when the identifier is the tolerance's type or super type.
#define QOR_TPS_KIND(I)                 \
  QOR_TIE(I, QorTPSImplement)           \
  QOR_PRECONDITION(QorTPSImplement, I, QorTPSConditionsType)
QOR_TPS_KIND(QorITPSDatum)
QOR_TPS_KIND(QorITPSDatumSimple)
QOR_TPS_KIND(QorITPSDatumSystem)
QOR_TPS_KIND(QorITPSDatumTarget)
QOR_TPS_KIND(QorITPSForm)
QOR_TPS_KIND(QorITPSStraightness)
QOR_TPS_KIND(QorITPSFlatness)
QOR_TPS_KIND(QorITPSCircularity)
QOR_TPS_KIND(QorITPSCylindricity)
QOR_TPS_KIND(QorITPSProfileOfAnyLine)
QOR_TPS_KIND(QorITPSProfileOfASurface)
QOR_TPS_KIND(QorITPSPatternTruePosition)
QOR_TPS_KIND(QorITPSDimension)
QOR_TPS_KIND(QorITPSLinearDimension)
QOR_TPS_KIND(QorITPSAngularDimension)
QOR_TPS_KIND(QorITPSSecondLinearDimension)
QOR_TPS_KIND(QorITPSChamferDimension)
QOR_TPS_KIND(QorITPSBasicDim)
QOR_TPS_KIND(QorITPSOrientation)
QOR_TPS_KIND(QorITPSParallelism)
QOR_TPS_KIND(QorITPSPerpendicularity)
QOR_TPS_KIND(QorITPSAngularity)
QOR_TPS_KIND(QorITPSPosition)
QOR_TPS_KIND(QorITPSTruePosition)
QOR_TPS_KIND(QorITPSConcentricity)
QOR_TPS_KIND(QorITPSSymmetry)
QOR_TPS_KIND(QorITPSPositionOfAnyLine)
QOR_TPS_KIND(QorITPSPositionOfASurface)
QOR_TPS_KIND(QorITPSRunOut)
QOR_TPS_KIND(QorITPSTotalRunOut)
QOR_TPS_KIND(QorITPSCircularRunOut)
QOR_TPS_KIND(QorITPSText)
QOR_TPS_KIND(QorITPSSimpleText)
QOR_TPS_KIND(QorITPSRoughness)

// The flag note's text is read from the model, not the text stored for QorITPSText.
namespace {
using QorTPSFlagNoteTieBase = QorTie<QorITPSFlagNote, QorTPSImplement>;
// QorITPSText and QorITPSFlagNote both offer GetText, so one method of QorTPSImplement cannot
// serve the two. This tie sends the flag note's call to GetFlagNoteText, while a caller who asks
// through QorITPSText gets the stored _text.
class QorTPSFlagNoteTie : public QorTPSFlagNoteTieBase {
public:
  using QorTPSFlagNoteTieBase::QorTPSFlagNoteTieBase;
  HRESULT GetText(wchar_t** oText) override { return TieInstance()->GetFlagNoteText(oText); }
};
}  // namespace
// QOR_TIE is not used for this interface, so the factory and the dictionary entry that registers
// it are written out here.
QOR_EXPORT IUnknown* CreateTIEQorITPSFlagNoteQorTPSImplement(QorBaseUnknown* object, QorBaseUnknown* second)
{
  return QorTieCreate<QorTPSFlagNoteTie, QorITPSFlagNote>(object, second, true);
}
static QorFillDictionary qorFillTieFlagNote(QorTPSImplement::MetaObject(), QorITPSFlagNote::MetaObject(),
                                            &CreateTIEQorITPSFlagNoteQorTPSImplement, nullptr);
QOR_PRECONDITION(QorTPSImplement, QorITPSFlagNote, QorTPSConditionsType)

// Optional aspects: answered when they stand in the tolerance's interface list.
#define QOR_TPS_ASPECT(I)               \
  QOR_TIE(I, QorTPSImplement)           \
  QOR_PRECONDITION(QorTPSImplement, I, QorTPSConditionsBehavior)
QOR_TPS_ASPECT(QorITPSToleranceZone)
QOR_TPS_ASPECT(QorITPSDimensionLimits)
QOR_TPS_ASPECT(QorITPSAssociatedBasicDim)
QOR_TPS_ASPECT(QorITPSAssociatedReference)
QOR_TPS_ASPECT(QorITPSMaterialCondition)
QOR_TPS_ASPECT(QorITPSEnvelopCondition)

namespace {

// One row of the map from an item's family and kind numbers to the interface it answers and that
// interface's parent.
struct Kind {
  int32_t family, kind;
  const IID* type;
  const IID* superType;
};

// Several kinds can share a type: 1, 11, 12 and 13 of family 1 are all simple datums, and 111 to
// 113 are targets that BuildDatum pairs with them. A pair absent from here, such as family 3 kind
// 4, gets a super type from SetKind but no type.
const Kind kKinds[] = {
    {1, 1, &IID_QorITPSDatumSimple, &IID_QorITPSDatum},
    {1, 11, &IID_QorITPSDatumSimple, &IID_QorITPSDatum},
    {1, 12, &IID_QorITPSDatumSimple, &IID_QorITPSDatum},
    {1, 13, &IID_QorITPSDatumSimple, &IID_QorITPSDatum},
    {1, 2, &IID_QorITPSDatumSystem, &IID_QorITPSDatum},
    {1, 111, &IID_QorITPSDatumTarget, &IID_QorITPSDatum},
    {1, 112, &IID_QorITPSDatumTarget, &IID_QorITPSDatum},
    {1, 113, &IID_QorITPSDatumTarget, &IID_QorITPSDatum},
    {2, 1, &IID_QorITPSStraightness, &IID_QorITPSForm},
    {2, 2, &IID_QorITPSFlatness, &IID_QorITPSForm},
    {2, 3, &IID_QorITPSCircularity, &IID_QorITPSForm},
    {2, 4, &IID_QorITPSCylindricity, &IID_QorITPSForm},
    {2, 5, &IID_QorITPSProfileOfAnyLine, &IID_QorITPSForm},
    {2, 6, &IID_QorITPSProfileOfASurface, &IID_QorITPSForm},
    {2, 7, &IID_QorITPSPatternTruePosition, &IID_QorITPSForm},
    {3, 1, &IID_QorITPSLinearDimension, &IID_QorITPSDimension},
    {3, 2, &IID_QorITPSAngularDimension, &IID_QorITPSDimension},
    {3, 3, &IID_QorITPSSecondLinearDimension, &IID_QorITPSDimension},
    {3, 5, &IID_QorITPSChamferDimension, &IID_QorITPSDimension},
    {4, 1, &IID_QorITPSParallelism, &IID_QorITPSOrientation},
    {4, 2, &IID_QorITPSPerpendicularity, &IID_QorITPSOrientation},
    {4, 3, &IID_QorITPSAngularity, &IID_QorITPSOrientation},
    {4, 4, &IID_QorITPSTruePosition, &IID_QorITPSPosition},
    {4, 5, &IID_QorITPSConcentricity, &IID_QorITPSPosition},
    {4, 6, &IID_QorITPSSymmetry, &IID_QorITPSPosition},
    {4, 7, &IID_QorITPSPositionOfAnyLine, &IID_QorITPSPosition},
    {4, 8, &IID_QorITPSPositionOfASurface, &IID_QorITPSPosition},
    {4, 9, &IID_QorITPSTotalRunOut, &IID_QorITPSRunOut},
    {4, 10, &IID_QorITPSCircularRunOut, &IID_QorITPSRunOut},
    {5, 0, &IID_QorITPSSimpleText, &IID_QorITPSText},
    {5, 1, &IID_QorITPSFlagNote, &IID_QorITPSText},
};

// Family 4 falls to the default because its super type depends on the kind as well, which SetKind
// works out itself.
const IID* SuperTypeOfFamily(int32_t family)
{
  switch (family) {
    case 1: return &IID_QorITPSDatum;
    case 2: return &IID_QorITPSForm;
    case 3: return &IID_QorITPSDimension;
    case 5: return &IID_QorITPSText;
    case 6: return &IID_QorITPSRoughness;
    default: return nullptr;
  }
}

// A blank gives 0 and M gives 1, while an unexpected character gives -1, the value that an unset
// entry of _datumModifiers also holds.
int Modifier(char c)
{
  switch (c) {
    case ' ': return 0;
    case 'M': return 1;
    case 'L': return 2;
    case 'S': return 3;
    default: return -1;
  }
}

// Widens byte by byte without any character set conversion, so one byte becomes one wide
// character.
std::wstring ToWide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// The caller receives its own copy and must free it. A text that was never built makes the call
// fail instead of yielding an empty string, which is how GetLabel answers for a tolerance that is
// not a datum.
HRESULT CopyOut(const wchar_t* text, wchar_t** out)
{
  if (!out || !text) return E_FAIL;
  *out = NewWideCopy(text);
  return S_OK;
}

// The label of a datum object, "" when it has none.
std::wstring LabelOf(QorBaseUnknown* component)
{
  if (!component) return {};
  void* out = nullptr;
  if (FAILED(component->QueryInterface(IID_QorITPSDatum, &out)) || !out) return {};
  auto* datum = static_cast<QorITPSDatum*>(static_cast<QorBaseUnknown*>(out));
  wchar_t* label = nullptr;
  std::wstring text;
  if (SUCCEEDED(datum->GetLabel(&label)) && label) text = label;
  // The label is a copy made for this caller, so it is freed here; delete[] also accepts the null
  // left by a failed call.
  delete[] label;
  datum->Release();
  return text;
}

// Two interface pointers on one object can differ in address, so the implementations behind them
// are compared, with the pointer itself standing in where there is none. Two nulls do not count as
// the same object.
bool SameObject(QorBaseUnknown* a, QorBaseUnknown* b)
{
  if (!a || !b) return false;
  QorBaseUnknown* ia = a->GetImpl();
  QorBaseUnknown* ib = b->GetImpl();
  return (ia ? ia : a) == (ib ? ib : b);
}

}  // namespace

QorTPSImplement::QorTPSImplement()
{
  QorTPSPurifyProbe("QorTPSImplement", 1);
  // Build has no way to report a failure: it leaves the field defaults in place and the getters
  // answer from those.
  Build();
}

QorTPSImplement::~QorTPSImplement()
{
  QorTPSPurifyProbe("QorTPSImplement", 0);
  // _ttrsObject and _ttrs hold separate references, one from Bind and one from QueryInterface, so
  // both are released.
  if (_ttrsObject) _ttrsObject->Release();
  if (_ttrs) _ttrs->Release();
  if (_targetDatum) _targetDatum->Release();
  if (_targetElement) _targetElement->Release();
  if (_datums) _datums->Release();
  if (_reference) _reference->Release();
  delete[] _label;
  delete[] _ranks;
  delete[] _text;
  delete[] _interfaces;
}

// Starts from the family's super type and lets a matching row replace both identifiers. In family
// 4 the kind's range decides first: 9 gives QorITPSRunOut and 5 gives QorITPSPosition. A kind
// outside the table, say 12, ends as QorITPSOrientation with a null type.
void QorTPSImplement::SetKind(int32_t family, int32_t kind)
{
  _superTypeIID = SuperTypeOfFamily(family);
  if (family == 6) _typeIID = &IID_QorITPSRoughness;
  if (family == 4) _superTypeIID = kind == 9 || kind == 10 ? &IID_QorITPSRunOut
                                   : kind >= 4 && kind <= 8  ? &IID_QorITPSPosition
                                                             : &IID_QorITPSOrientation;
  for (const Kind& k : kKinds)
    if (k.family == family && k.kind == kind) {
      _typeIID = k.type;
      _superTypeIID = k.superType;
    }
}

// Shifts codes 1 to 4 down to 0 to 3, so 2 becomes 1, and turns other codes into -1. The aspect is
// listed even then, so a caller can obtain the interface and still read -1.
void QorTPSImplement::MaterialCondition(int32_t code)
{
  _hasMaterialCondition = true;
  _materialCondition = code >= 1 && code <= 4 ? code - 1 : -1;
}

// Works in stages: find the slot and element, read the raw record, bind the owner, choose the
// type, then let the family fill its own fields. Each exit goes through finish, so the interface
// list exists even when nothing could be read.
void QorTPSImplement::Build()
{
  QorImplementationOrvex* orvex = Orvex(GetImpl());
  if (orvex) _element = orvex->GetJele();
  int32_t slot = orvex ? QorIAModel::CheckAdress(orvex->GetSlot()) : 0;
  std::vector<const IID*> list{nullptr, nullptr};
  // The first two entries are reserved for type and super type and may be null; the aspects
  // follow. A flatness item without linked components ends with four entries: its type,
  // QorITPSForm, the zone and the material condition.
  auto finish = [&]() {
    list[0] = _typeIID;
    list[1] = _superTypeIID;
    if (_hasZone) list.push_back(&IID_QorITPSToleranceZone);
    if (_hasLimits) list.push_back(&IID_QorITPSDimensionLimits);
    if (_hasBasicDims) list.push_back(&IID_QorITPSAssociatedBasicDim);
    if (_hasReference) list.push_back(&IID_QorITPSAssociatedReference);
    if (_hasMaterialCondition) list.push_back(&IID_QorITPSMaterialCondition);
    if (_hasEnvelope) list.push_back(&IID_QorITPSEnvelopCondition);
    _interfaceCount = int(list.size());
    _interfaces = new const IID*[list.size()];
    std::copy(list.begin(), list.end(), _interfaces);
  };
  if (!slot || !_element) return finish();
  BuildGuard guard(slot, _element);

  int32_t owner = 0, family = 0, kind = 0, ni = 0, nr = 0, nw = 0, error = 0;
  int32_t ints[5] = {};
  double reals[3] = {};
  char words[24 * 8];
  // Blank filling gives a defined value to the bytes that the read leaves untouched.
  std::memset(words, ' ', sizeof words);
  // An odd status means that the read failed, as in the other calls tested with & 1. Type and
  // super type then stay null and the list has just those two entries.
  if (gt3rto(&slot, &_element, &owner, &family, &kind, &ni, ints, &nr, reals, &nw, words, &error, 8) & 1)
    return finish();
  const std::string text = Words(words, nw);

  // The owner is kept both as an object and as _ttrsElement, the key for the later datum, target
  // and reference reads. Without an owner _ttrsElement stays 0.
  if (owner) {
    _ttrsObject = Bind(owner, IID_QorBaseUnknown, slot);
    if (_ttrsObject) {
      void* out = nullptr;
      if (SUCCEEDED(_ttrsObject->QueryInterface(IID_QorITTRS, &out)) && out)
        _ttrs = static_cast<QorITTRS*>(static_cast<QorBaseUnknown*>(out));
      _ttrsElement = ElementOf(_ttrsObject);
    }
  }
  {
    // Only the count matters here. GetLinkedComponents repeats the query with the same link kind,
    // 109, when the elements themselves are wanted.
    int32_t linkKind = 109, count = 0;
    OwnedStack linked;
    gt3xael(&slot, &_element, &linkKind, &count, linked.Handle(), &error);
    if (count > 0) _hasBasicDims = true;
  }
  // This must come before the switch, since the dimension case can override the type chosen here.
  SetKind(family, kind);

  switch (family) {
    case 1:
      // The untrimmed words are passed, capped at the 24 that the buffer holds; with nw = 2 the
      // string has 16 characters. BuildDatum does its own trimming.
      BuildDatum(slot, kind, ints, std::string(words, size_t(std::min(nw, int32_t(24))) * 8));
      break;
    case 2:
      _hasZone = true;
      _zoneValue = reals[0];
      MaterialCondition(ints[0]);
      break;
    case 3:
      // A dimension with linked components becomes a basic dimension: its type changes, its super
      // type stays QorITPSDimension, and clearing the flag keeps QorITPSAssociatedBasicDim out of
      // its list. It gets no limits, whatever its kind.
      if (_hasBasicDims) {
        _typeIID = &IID_QorITPSBasicDim;
        _hasBasicDims = false;
      } else if (kind >= 1 && kind <= 3) {
        _hasLimits = true;
        _limitMode = 0;
        // The first four letters of the first word select the mode. Without a match it stays 0,
        // the one mode in which GetLimits answers.
        if (nw > 0) {
          if (std::memcmp(words, "MINI", 4) == 0) _limitMode = 2;
          else if (std::memcmp(words, "MAXI", 4) == 0) _limitMode = 1;
          else if (std::memcmp(words, "PARE", 4) == 0) _limitMode = 3;
        }
        _limit1 = reals[0];
        _limit2 = reals[1];
      }
      // This applies to basic dimensions too, as it stands outside the branches above. Another
      // value leaves the aspect out and _envelope at -1.
      if (ints[0] == 0 || ints[0] == 1) {
        _hasEnvelope = true;
        _envelope = ints[0];
      }
      break;
    case 4:
      _hasZone = true;
      _zoneValue = reals[0];
      BuildReference(slot);
      MaterialCondition(ints[0]);
      // Only the first character of each word counts, so words starting with M, a blank and L give
      // {1, 0, 2}. With fewer words the remaining entries stay -1, which is distinct from the 0 of
      // a blank.
      for (int i = 0; i < 3 && i < nw; ++i) _datumModifiers[i] = Modifier(words[i * 8]);
      break;
    case 5:
      BuildText(slot, text);
      break;
    default:
      break;
  }
  finish();
}

// Composes the label from the trimmed words, to which a target adds its number and a system the
// labels of its members. A target also binds its element and looks up the simple datum it belongs
// to.
void QorTPSImplement::BuildDatum(int32_t slot, int32_t kind, const int32_t* ints, const std::string& words)
{
  std::string label;
  if (!words.empty()) {
    // Trimming stops at one character: "A" followed by seven blanks becomes "A", while an
    // all-blank word keeps a single blank.
    label = words;
    while (label.size() > 1 && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  }
  std::wstring wide = ToWide(label);
  if (kind >= 100) {
    char digits[16];
    // The number follows the letters directly, so label "A" with ints[2] = 1 becomes "A1".
    std::snprintf(digits, sizeof digits, "%d", ints[2]);
    wide += ToWide(digits);
    _targetElement = Bind(ints[0], IID_QorBaseUnknown, slot);
    if (_ttrsObject) {
      QorListValQorBaseUnknown_var users = QorTPSTTRSServices::GetUserTolerances(_ttrsObject);
      // The list counts from 1 and is searched from its end. A target of kind 112 pairs with kind
      // 12, and family 1 kind 1 pairs with whichever target kind is being built. The search ends
      // at the first pair even if it cannot be bound, and _targetDatum then stays null.
      for (int i = users.Size(); i >= 1 && !_targetDatum; --i) {
        int32_t sat = ElementOf(users[i]);
        int32_t owner = 0, family = 0, k = 0, ni = 0, nr = 0, nw = 0, error = 0, values[5];
        double reals[3];
        char text[24 * 8];
        if (!sat || (gt3rto(&slot, &sat, &owner, &family, &k, &ni, values, &nr, reals, &nw, text, &error, 8) & 1))
          continue;
        bool pairs = (kind == 111 && k == 11) || (kind == 112 && k == 12) || (kind == 113 && k == 13) ||
                     (family == 1 && k == 1);
        if (!pairs) continue;
        if (QorBaseUnknown* datum = Bind(sat, IID_QorITPSDatumSimple, slot))
          _targetDatum = static_cast<QorITPSDatumSimple*>(datum);
        break;
      }
    }
  } else if (kind == 2) {
    // The members must be in place first, because the label is put together from _datums and
    // _ranks.
    BuildDatumSystem(slot);
    // Item hands back a reference, so these pointers are held until the labels have been read and
    // released straight after.
    std::vector<QorBaseUnknown*> datums;
    int count = 0;
    if (_datums) _datums->Count(&count);
    for (int i = 0; i < count; ++i) {
      QorBaseUnknown* item = nullptr;
      _datums->Item(i, &item);
      datums.push_back(item);
    }
    std::vector<std::wstring> labels;
    for (int i = 0; i < count; ++i) {
      QorBaseUnknown* datum = nullptr;
      if (_systemType == 1) {
        int rank = _ranks[i];
        if (rank >= 1 && rank <= count) datum = datums[size_t(rank - 1)];
      } else {
        datum = datums[size_t(i)];
      }
      labels.push_back(LabelOf(datum));
    }
    for (QorBaseUnknown* d : datums)
      if (d) d->Release();
    // Collected labels A and B read "A|B" for system type 1, "A-B" for 2, "A B" for 3 and "A,B"
    // for an undetermined type.
    const wchar_t* separator = _systemType == 1 ? L"|" : _systemType == 2 ? L"-" : _systemType == 3 ? L" " : L",";
    for (size_t i = 0; i < labels.size(); ++i) {
      if (i) wide += separator;
      wide += labels[i];
    }
  }
  _label = NewWideCopy(wide);
}

// Fills _systemType, _datums and _ranks together from the owner's element. Index i of _datums
// belongs to index i of _ranks, which GetDatumRank relies on.
void QorTPSImplement::BuildDatumSystem(int32_t slot)
{
  int32_t type = 0, subtype = 0, detail = 0, error = 0;
  // Subtypes 1 and 21 both map to type 1, 22 to 2 and 23 to 3. Any other subtype, or a failed
  // read, leaves -1.
  if (girtps(&slot, &_ttrsElement, &type, &subtype, &detail, &error) == 0)
    _systemType = subtype == 1 || subtype == 21 ? 1 : subtype == 22 ? 2 : subtype == 23 ? 3 : -1;
  int32_t count = 0;
  OwnedStack datumStack, rankStack;
  gt3xtr(&slot, &_ttrsElement, &count, datumStack.Handle(), rankStack.Handle(), &error);
  std::vector<int32_t> elements = datumStack.Values(), ranks = rankStack.Values();
  QorCreateQorITPSList(nullptr, &_datums);
  const size_t n = elements.size();
  // At least one entry is allocated, and the trailing parentheses zero them, so outside system
  // type 1 the ranks read 0.
  _ranks = new int[n ? n : 1]();
  for (size_t i = 0; i < n; ++i) {
    if (_systemType == 1) {
      // Ranks 1 to 3 are kept, matching the three entries of _datumModifiers; a rank of 4 or a
      // missing one becomes -1.
      int32_t r = i < ranks.size() ? ranks[i] : 0;
      _ranks[i] = r >= 1 && r <= 3 ? r : -1;
    }
    QorBaseUnknown* component = Bind(elements[i], IID_QorITPSComponent, slot);
    int size = 0;
    if (_datums) {
      _datums->Count(&size);
      _datums->AddAt(size, component);
    }
    if (component) component->Release();
  }
}

// Finds the datum that an owner of subtype 21 refers to, by way of the owner's second component.
// _hasReference is set before the remaining reads, so the aspect can be listed while
// GetDatumReference gives null.
void QorTPSImplement::BuildReference(int32_t slot)
{
  int32_t type = 0, subtype = 0, detail = 0, error = 0;
  if (girtps(&slot, &_ttrsElement, &type, &subtype, &detail, &error) || subtype != 21) return;
  _hasReference = true;
  int32_t componentKind = 0, count = 0;
  OwnedStack components;
  if (gt3rps(&slot, &_ttrsElement, &componentKind, &count, components.Handle(), &error) & 1) return;
  std::vector<int32_t> list = components.Values();
  if (list.size() < 2) return;
  int32_t second = list[1];
  // 2 is tried before 1, and the first choice that returns tolerances settles the matter: its
  // first entry is bound, and the search ends even if that binding fails.
  for (int32_t choice : {2, 1}) {
    int32_t family = 1, build = 0, n = 0;
    OwnedStack found;
    if (gt3rts(&slot, &second, &family, &choice, &build, &n, found.Handle(), &error) & 1) continue;
    std::vector<int32_t> sats = found.Values();
    if (sats.empty()) continue;
    if (QorBaseUnknown* datum = Bind(sats.front(), IID_QorITPSDatum, slot))
      _reference = static_cast<QorITPSDatum*>(datum);
    return;
  }
}

// Uses the stored lines where they can be read, and falls back on the item's own words when the
// read fails or returns no lengths.
void QorTPSImplement::BuildText(int32_t slot, const std::string& words)
{
  int32_t lineCount = 0, error = 0;
  OwnedStack lengths, lines;
  std::wstring text;
  if (t3grtxt(&slot, &_element, &lineCount, lengths.Handle(), lines.Handle(), &error) == 0 && *lengths.Handle()) {
    std::vector<int32_t> sizes = lengths.Values();
    int32_t handle = *lines.Handle();
    for (int32_t i = 1; i <= int32_t(sizes.size()); ++i) {
      char line[132];
      if (gusrea(&handle, &i, line, &error)) break;
      // The buffer holds 132 characters, so the stated length is clamped to that before the copy.
      int32_t length = std::clamp(sizes[size_t(i - 1)], int32_t(0), int32_t(sizeof line));
      // A line of length 1 contributes nothing but its line end. Lines of lengths 2, 1 and 3, the
      // outer ones AB and CDE, give "AB\n\nCDE\n", with a line end after the last one too.
      if (length != 1) text += ToWide(std::string(line, size_t(length)));
      text += L'\n';
    }
  } else {
    text = ToWide(words);
  }
  _text = NewWideCopy(text);
}

// Each call creates a new list, which holds the owner or stays empty when none was bound. An empty
// list is not an error.
HRESULT QorTPSImplement::GetTTRS(QorITTRSList** oTTRS)
{
  if (!oTTRS) return E_FAIL;
  *oTTRS = nullptr;
  if (FAILED(QorCreateQorITTRSList2(nullptr, oTTRS)) || !*oTTRS) return E_FAIL;
  if (_ttrs) (*oTTRS)->AddAt(0, _ttrs);
  return S_OK;
}

// Callers get -1 with S_OK for any item; nothing is computed.
HRESULT QorTPSImplement::GetValidity(int* oValidity)
{
  if (!oValidity) return E_FAIL;
  *oValidity = -1;
  return S_OK;
}

HRESULT QorTPSImplement::GetType(const IID** oType)
{
  if (!oType) return E_FAIL;
  *oType = _typeIID;
  return S_OK;
}

HRESULT QorTPSImplement::GetSuperType(const IID** oSuperType)
{
  if (!oSuperType) return E_FAIL;
  *oSuperType = _superTypeIID;
  return S_OK;
}

// The array is a fresh copy for the caller to delete, while the identifiers it points to are
// shared constants. Its first two entries can be null and need a test before use.
HRESULT QorTPSImplement::GetInterfaces(int* oCount, const IID*** oInterfaces)
{
  if (!oCount || !oInterfaces) return E_FAIL;
  *oCount = _interfaceCount;
  *oInterfaces = new const IID*[size_t(_interfaceCount > 0 ? _interfaceCount : 1)];
  std::copy(_interfaces, _interfaces + _interfaceCount, *oInterfaces);
  return S_OK;
}

HRESULT QorTPSImplement::GetAllowedInterfaces(int* oCount, const IID*** oInterfaces)
{
  return GetInterfaces(oCount, oInterfaces);
}

HRESULT QorTPSImplement::GetLabel(wchar_t** oLabel)
{
  return CopyOut(_label, oLabel);
}

// Reads the tolerances around the owner and keeps the targets whose GetDatum leads back to this
// object. A list passed in is reused, and one is created only for a null pointer. When the model
// returns no tolerances, ioTargets is left as it was.
HRESULT QorTPSImplement::GetDatumTargets(QorITPSList** ioTargets)
{
  if (!ioTargets) return E_FAIL;
  int32_t slot = LiveSlot(GetImpl());
  if (!slot) return E_FAIL;
  int32_t count = 0, error = 0;
  OwnedStack tolerances;
  if (gt3xtf(&slot, &_ttrsElement, &count, tolerances.Handle(), &error) & 1) return E_FAIL;
  std::vector<int32_t> sats = tolerances.Values();
  if (sats.empty()) return S_OK;
  if (!*ioTargets && (FAILED(QorCreateQorITPSList(nullptr, ioTargets)) || !*ioTargets)) return E_FAIL;
  int position = 0;
  for (int32_t sat : sats) {
    QorBaseUnknown* found = Bind(sat, IID_QorITPSDatumTarget, slot);
    if (!found) continue;
    auto* target = static_cast<QorITPSDatumTarget*>(found);
    QorITPSDatumSimple* datum = nullptr;
    if (SUCCEEDED(target->GetDatum(&datum)) && datum && SameObject(datum, GetImpl())) {
      void* component = nullptr;
      if (SUCCEEDED(target->QueryInterface(IID_QorITPSComponent, &component)) && component) {
        (*ioTargets)->AddAt(position++, static_cast<QorBaseUnknown*>(component));
        static_cast<QorBaseUnknown*>(component)->Release();
      }
    }
    if (datum) datum->Release();
    target->Release();
  }
  return S_OK;
}

// Null with S_OK is a normal answer, for a tolerance that is not a target or a target whose datum
// was not found. A non-null pointer carries a reference that the caller must release.
HRESULT QorTPSImplement::GetDatum(QorITPSDatumSimple** oDatum)
{
  if (!oDatum) return E_FAIL;
  *oDatum = _targetDatum;
  if (_targetDatum) _targetDatum->AddRef();
  return S_OK;
}

HRESULT QorTPSImplement::GetTargetElement(QorBaseUnknown** oElement)
{
  if (!oElement) return E_FAIL;
  *oElement = _targetElement;
  if (_targetElement) _targetElement->AddRef();
  return S_OK;
}

HRESULT QorTPSImplement::GetSystemType(int* oType)
{
  if (!oType) return E_FAIL;
  *oType = _systemType;
  return S_OK;
}

HRESULT QorTPSImplement::GetDatums(QorITPSList** oDatums)
{
  if (!oDatums) return E_FAIL;
  *oDatums = _datums;
  if (_datums) _datums->AddRef();
  return S_OK;
}

// Works for datum systems only. A datum that is not a member leaves oRank as the caller set it,
// still with S_OK, so callers should initialise it as GetMaterialCondition does with 0.
HRESULT QorTPSImplement::GetDatumRank(QorBaseUnknown* iDatum, int* oRank)
{
  if (!iDatum || !oRank || !_datums || _typeIID != &IID_QorITPSDatumSystem) return E_FAIL;
  int count = 0;
  _datums->Count(&count);
  for (int i = 0; i < count; ++i) {
    QorBaseUnknown* item = nullptr;
    _datums->Item(i, &item);
    bool same = SameObject(item, iDatum);
    if (item) item->Release();
    if (same) {
      *oRank = _ranks[i];
      break;
    }
  }
  return S_OK;
}

HRESULT QorTPSImplement::GetDatumPrecedence(QorBaseUnknown* iDatum, int* oRank)
{
  return GetDatumRank(iDatum, oRank);
}

HRESULT QorTPSImplement::GetText(wchar_t** oText)
{
  return CopyOut(_text, oText);
}

// Goes to the model at each call, so it fails once the slot is no longer live. At most one note is
// asked for, and its texts and lines are numbered from 1.
HRESULT QorTPSImplement::GetFlagNoteText(wchar_t** oText)
{
  if (!oText) return E_FAIL;
  int32_t slot = LiveSlot(GetImpl());
  if (!slot) return E_FAIL;
  int32_t kind = 201, comparison = 0, maximum = 1, note = 0, link = 0, error = 0;
  if ((t3grcsa(&slot, &_element, &kind, &comparison, &maximum, &note, &link, &error) & 1) || !note) return E_FAIL;
  // The note texts are read in the current model: the tolerance's own.
  QorIAModel* model = QorIAModel::FromSlot(slot);
  if (model) model->MakeCurrent();
  int32_t texts = 0;
  if (tcgltn(&note, &texts, &error)) return E_FAIL;
  // The text is gathered locally, so a read that fails part way leaves oText untouched.
  std::wstring out;
  for (int32_t t = 1; t <= texts; ++t) {
    int32_t lines = 0;
    if (tcglts(&note, &t, &lines, &error)) return E_FAIL;
    for (int32_t l = 1; l <= lines; ++l) {
      char line[256];
      int32_t length = 0;
      if (tcgltl(&note, &t, &l, &length, line, &error, int32_t(sizeof line))) return E_FAIL;
      out += ToWide(std::string(line, size_t(std::clamp(length, int32_t(0), int32_t(sizeof line)))));
      // The line end goes between the lines of one text and not after its last, so AB and CD give
      // "AB\nCD".
      if (l < lines) out += L'\n';
    }
  }
  *oText = NewWideCopy(out);
  return S_OK;
}

HRESULT QorTPSImplement::GetValue(double* oValue)
{
  if (!oValue) return E_FAIL;
  *oValue = _zoneValue;
  return S_OK;
}

// The values are handed out in reverse order: 0.2 and -0.1 in the item come back as first -0.1 and
// second 0.2. Modes 1 to 3 fail, as does the -1 of a tolerance without limits.
HRESULT QorTPSImplement::GetLimits(double* oFirst, double* oSecond)
{
  if (!oFirst || !oSecond || _limitMode != 0) return E_FAIL;
  *oFirst = _limit2;
  *oSecond = _limit1;
  return S_OK;
}

HRESULT QorTPSImplement::GetLimitMode(int* oMode)
{
  if (!oMode) return E_FAIL;
  *oMode = _limitMode;
  return S_OK;
}

// Once the slot is no longer live the caller gets an empty list with S_OK. Linked elements that
// cannot be bound as components are left out.
HRESULT QorTPSImplement::GetLinkedComponents(QorITPSList** oComponents)
{
  if (!oComponents) return E_FAIL;
  *oComponents = nullptr;
  if (FAILED(QorCreateQorITPSList(nullptr, oComponents)) || !*oComponents) return E_FAIL;
  int32_t slot = LiveSlot(GetImpl());
  if (!slot) return S_OK;
  int32_t kind = 109, count = 0, error = 0;
  OwnedStack linked;
  gt3xael(&slot, &_element, &kind, &count, linked.Handle(), &error);
  for (int32_t e : linked.Values()) {
    QorBaseUnknown* component = Bind(e, IID_QorITPSComponent, slot);
    if (!component) continue;
    int size = 0;
    (*oComponents)->Count(&size);
    (*oComponents)->AddAt(size, component);
    component->Release();
  }
  return S_OK;
}

HRESULT QorTPSImplement::GetBasicDimensions(QorITPSList** oBasicDims)
{
  return GetLinkedComponents(oBasicDims);
}

HRESULT QorTPSImplement::GetDatumReference(QorITPSDatum** oDatum)
{
  if (!oDatum) return E_FAIL;
  *oDatum = _reference;
  if (_reference) _reference->AddRef();
  return S_OK;
}

// A null iDatum asks for the tolerance's own condition, and the reference itself takes the first
// modifier. Any other datum must be a member of the referenced system, or the call fails with
// oCode at -1.
HRESULT QorTPSImplement::GetMaterialCondition(int* oCode, QorBaseUnknown* iDatum)
{
  if (!oCode) return E_FAIL;
  *oCode = -1;
  if (!iDatum) {
    *oCode = _materialCondition;
    return S_OK;
  }
  if (!_reference) return E_FAIL;
  if (SameObject(_reference, iDatum)) {
    *oCode = _datumModifiers[0];
    return S_OK;
  }
  void* out = nullptr;
  if (FAILED(_reference->QueryInterface(IID_QorITPSDatumSystem, &out)) || !out) return E_FAIL;
  auto* system = static_cast<QorITPSDatumSystem*>(static_cast<QorBaseUnknown*>(out));
  HRESULT rc = E_FAIL;
  QorITPSList* datums = nullptr;
  if (SUCCEEDED(system->GetDatums(&datums)) && datums) {
    int count = 0;
    datums->Count(&count);
    for (int i = 0; i < count && FAILED(rc); ++i) {
      QorBaseUnknown* item = nullptr;
      datums->Item(i, &item);
      if (SameObject(item, iDatum)) {
        int rank = 0;
        system->GetDatumRank(iDatum, &rank);
        // A member of rank 2 takes _datumModifiers[1]. A member without a rank from 1 to 3 keeps
        // -1, yet the call succeeds because the datum was found.
        if (rank >= 1 && rank <= 3) *oCode = _datumModifiers[rank - 1];
        rc = S_OK;
      }
      if (item) item->Release();
    }
    datums->Release();
  }
  system->Release();
  return rc;
}

HRESULT QorTPSImplement::GetEnvelopCondition(int* oValue)
{
  if (!oValue) return E_FAIL;
  *oValue = _envelope;
  return S_OK;
}
