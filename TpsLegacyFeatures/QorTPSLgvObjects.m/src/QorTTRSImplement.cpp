// The TTRS of a legacy model and its reference geometric elements.
#include "QorTTRSImplement.h"

#include "Kernbase/QorDictionary.h"
#include "LegacyModel/LgvProcedural.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTPSInterfaces/QorITPSPurify.h"
#include "QorTPSLgvBinding.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

using namespace QorTPSLgv;

QOR_IMPLEMENT_CLASS(QorTTRSImplement, QorExtensionAdapter, QorKindDataExtension, "Qor_*TOLERANC_SING",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorTTRSImplement, "Qor_*TOLERANC_PROF")
QOR_TIE(QorITTRS, QorTTRSImplement)

QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSRGE, QorBaseUnknown, QorKindClass, "QorNull", "TpsLegacyFeatures")
QOR_TIE(QorIRGE, QorTPSRGE)
QOR_TIE(QorIAlias, QorTPSRGE)

QorTTRSImplement::QorTTRSImplement()
{
  // The class, nature, components and reference element are read once, here, and the getters
  // answer from these fields later. Without a legacy implementation or a valid model slot the
  // flags stay false, and getters that depend on them fail or give their default.
  QorTPSPurifyProbe("QorTTRSImplement", 1);
  QorImplementationOrvex* orvex = Orvex(GetImpl());
  if (!orvex) return;
  _element = orvex->GetJele();
  int32_t slot = QorIAModel::CheckAdress(orvex->GetSlot());
  if (!slot) return;
  int32_t element = _element, cls = 0, category = 0, rank = 0, composition = 0, status = 0, error = 0;
  bool failed = gt3rcl(&slot, &element, &cls, &category, &rank, &composition, &status, &error) & 1;
  if (!failed) {
    // Indexed by the class number without its sign; -1 marks numbers that have no class. For
    // example, cls -3 becomes 3 and gives class 1, while 4 leaves _hasClass false.
    static const int kClasses[8] = {-1, 0, 2, 1, -1, 4, 3, 5};
    int magnitude = cls < 0 ? -cls : cls;
    if (magnitude >= 1 && magnitude <= 7 && kClasses[magnitude] >= 0) {
      _hasClass = true;
      _class = kClasses[magnitude];
    }
    // Category 1 gives nature 0, and 2 to 4 give nature 1. IsComposed relies on this value, not on
    // _composed.
    if (category >= 1 && category <= 4) {
      _hasNature = true;
      _nature = category == 1 ? 0 : 1;
    }
    int32_t componentKind = 0, count = 0;
    OwnedStack components;
    failed = gt3rps(&slot, &element, &componentKind, &count, components.Handle(), &error) & 1;
    if (!failed) {
      _hasComponents = true;
      _componentCount = count;
      // The kind reported with the components decides which of the two vectors is filled; the
      // other stays empty.
      _composed = componentKind != 0;
      (_composed ? _composing : _faces) = components.Values();
    }
  }
  if (!failed) {
    int32_t firstOnly = 0, keep = 0, egrKind = 0;
    OwnedStack egr;
    failed = gt3weg(&slot, &element, &firstOnly, &keep, egr.Handle(), &egrKind, &error) & 1;
    if (!failed) {
      _hasEgr = true;
      std::vector<int32_t> values = egr.Values();
      // Only a single reference element is kept. With one value _egrCount becomes 1; with none, or
      // with two or more, _egr stays empty and the count is 0, although _hasEgr is true.
      if (values.size() == 1) _egr = values;
      _egrCount = int(_egr.size());
    }
  }
  // All or nothing: if any of the reads fails, what the earlier ones delivered is dropped too, so
  // no getter answers from a half-read element.
  if (failed) {
    _hasClass = _hasNature = _hasComponents = _hasEgr = false;
    _composing.clear();
    _faces.clear();
    _egr.clear();
    _componentCount = _egrCount = 0;
  }
}

QorTTRSImplement::~QorTTRSImplement()
{
  QorTPSPurifyProbe("QorTTRSImplement", 0);
}

// On failure the argument is left untouched. QorTPSRGE::GetGeometry depends on that, as it presets
// -1 and does not look at the result.
HRESULT QorTTRSImplement::GetTTRSClass(int& oTTRSClass)
{
  if (!_hasClass) return E_FAIL;
  oTTRSClass = _class;
  return S_OK;
}

// Gives a minimum element (kind 2) when a reference element was kept, otherwise a mathematical one
// (kind 1). Both carry index -1, as they stand for the whole TTRS and not for one of its parts.
HRESULT QorTTRSImplement::GetRGE(QorIRGE_var& oRGE)
{
  if (!_hasEgr) return E_FAIL;
  QorIRGE* rge = QorTPSRGE::Create(this, _egrCount ? 2 : 1, -1);
  if (!rge) return E_FAIL;
  oRGE = QorIRGE_var(rge, QorAdopt);
  return S_OK;
}

// An unknown nature gives 0, the same answer as category 1.
int QorTTRSImplement::GetNature()
{
  return _hasNature ? _nature : 0;
}

// For a TTRS of faces the list receives one surface element per face; for a composed one it
// receives the bound objects of the composing TTRS, in stored order.
HRESULT QorTTRSImplement::GetComposingTTRS(QorListValQorBaseUnknown_var& ioComposing)
{
  if (!_hasComponents) return E_FAIL;
  if (ioComposing.Size() > 1) ioComposing.RemoveAll();
  if (!_composed) {
    for (int i = 0; i < _componentCount; ++i) {
      // The index is the position in Faces(), where QorTPSRGE::GetSurface later finds the face.
      QorIRGE* rge = QorTPSRGE::Create(this, 3, i);
      if (!rge) return E_FAIL;
      ioComposing.Append(QorBaseUnknown_var(rge, QorAdopt));
    }
    return S_OK;
  }
  QorImplementationOrvex* orvex = Orvex(GetImpl());
  int32_t slot = orvex ? orvex->GetSlot() : 0;
  for (int element : _composing) {
    QorBaseUnknown* bound = slot ? Bind(element, IID_QorBaseUnknown, slot) : nullptr;
    // One component that cannot be bound, or a missing slot, makes the whole answer fail with an
    // empty list, so the caller does not take a partial composition for a complete one.
    if (!bound) {
      ioComposing.RemoveAll();
      return E_FAIL;
    }
    ioComposing.Append(QorBaseUnknown_var(bound, QorAdopt));
  }
  return S_OK;
}

HRESULT QorTTRSImplement::GetConstructedRGEs(QorListValQorBaseUnknown_var& ioRGEs)
{
  if (!_hasEgr || _egrCount <= 1) return E_FAIL;
  if (ioRGEs.Size() > 1) ioRGEs.RemoveAll();
  for (int i = 1; i < _egrCount; ++i) {
    QorIRGE* rge = QorTPSRGE::Create(this, 4, i);
    if (rge) ioRGEs.Append(QorBaseUnknown_var(rge, QorAdopt));
  }
  return S_OK;
}

// Unlike the fields filled by the constructor, the mark is read from the model on each call. The
// mark starts at -1 so that only a zero that was really delivered counts as unmarked; any failure
// answers 0.
int QorTTRSImplement::IsUnmarked()
{
  int32_t slot = LiveSlot(GetImpl());
  int32_t element = _element, mark = -1, error = 0;
  if (!slot || (gt3rm1(&slot, &element, &mark, &error) & 1) || error) return 0;
  return mark == 0 ? 1 : 0;
}

// Answers 0 if at least one dimension has 2 as its first integer, 1 if none has, and -1 if this
// cannot be decided: no live slot, a failed read, no dimensions, or a dimension owned by another
// element. First integers 1, 2, 1 give 0, and 1, 1 give 1.
int QorTTRSImplement::GetEnvelopeState()
{
  int32_t slot = LiveSlot(GetImpl());
  if (!slot) return -1;
  int32_t element = _element, family = 3, choice = 0, build = 0, count = 0, error = 0;
  OwnedStack dimensions;
  if ((gt3rts(&slot, &element, &family, &choice, &build, &count, dimensions.Handle(), &error) & 1) || error)
    return -1;
  std::vector<int32_t> sats = dimensions.Values();
  if (sats.empty()) return -1;
  bool anyWithout = false;
  for (int32_t sat : sats) {
    int32_t owner = 0, f = 0, k = 0, ni = 0, nr = 0, nw = 0, ints[5] = {};
    double reals[3];
    char words[24 * 8];
    if ((gt3rto(&slot, &sat, &owner, &f, &k, &ni, ints, &nr, reals, &nw, words, &error, 8) & 1) || owner != _element)
      return -1;
    if (ints[0] == 2) anyWithout = true;
  }
  return anyWithout ? 0 : 1;
}

QorTPSRGE::QorTPSRGE() = default;

QorTPSRGE::QorTPSRGE(QorTTRSImplement* iTTRS, int iKind, int iIndex) : _ttrs(iTTRS), _kind(iKind), _index(iIndex)
{
  _ttrsObject = iTTRS ? iTTRS->GetImpl() : nullptr;
  if (_ttrsObject) _ttrsObject->AddRef();
}

QorTPSRGE::~QorTPSRGE()
{
  if (_ttrsObject) _ttrsObject->Release();
}

// The query adds the caller's reference and Release drops the one from new, so exactly one
// remains. If the query fails, Release destroys the object and null is returned.
QorIRGE* QorTPSRGE::Create(QorTTRSImplement* iTTRS, int iKind, int iIndex)
{
  auto* rge = new QorTPSRGE(iTTRS, iKind, iIndex);
  void* out = nullptr;
  rge->QueryInterface(IID_QorIRGE, &out);
  rge->Release();
  return static_cast<QorIRGE*>(static_cast<QorBaseUnknown*>(out));
}

HRESULT QorTPSRGE::GetTTRSClass(int& oTTRSClass)
{
  if (!_ttrs) return E_FAIL;
  return _ttrs->GetTTRSClass(oTTRSClass);
}

HRESULT QorTPSRGE::GetGeometry(QorPoint_var& oPoint, QorLine_var& oLine, QorPlane_var& oPlane)
{
  // A legacy TTRS keeps at most one reference element, looked up by the RGE's index: a mathematical RGE has
  // none and a minimum one (index -1) finds none.
  if (!_ttrs || _kind == 1) return E_FAIL;
  const std::vector<int>& egr = _ttrs->Egr();
  if (_index < 0 || _index >= int(egr.size())) return E_FAIL;
  QorImplementationOrvex* orvex = Orvex(_ttrsObject);
  QorBaseUnknown_var bound(orvex ? Bind(egr[size_t(_index)], IID_QorBaseUnknown, orvex->GetSlot()) : nullptr, QorAdopt);
  if (!bound) return E_FAIL;
  // All three results are emptied first, so at most one is set on return and nothing from an
  // earlier call survives.
  oPoint = QorPoint_var();
  oLine = QorLine_var();
  oPlane = QorPlane_var();
  // The bound element answers its point, line or plane under the name of its kind.
  auto geometry = [&](const char* name) {
    void* out = nullptr;
    if (FAILED(bound->QueryInterface(name, &out)) || !out) return QorBaseUnknown_var();
    return QorBaseUnknown_var(static_cast<QorBaseUnknown*>(out), QorAdopt);
  };
  int cls = -1;
  _ttrs->GetTTRSClass(cls);
  // Classes 1 and 4 both give a line. Other classes, and an unknown one that stayed at -1, set
  // nothing and still return S_OK, so callers must test the three results.
  if (cls == 0)
    oPoint = geometry("QorPoint");
  else if (cls == 1 || cls == 4)
    oLine = geometry("QorLine");
  else if (cls == 2)
    oPlane = geometry("QorPlane");
  return S_OK;
}

// Works for the elements of a TTRS of faces that carry a face index. Mathematical and minimum
// elements have index -1 and drop out at the range test.
HRESULT QorTPSRGE::GetSurface(QorBaseUnknown_var& oSurface)
{
  if (!_ttrs || _ttrs->IsComposed() || _kind == 4) return E_FAIL;
  const std::vector<int>& faces = _ttrs->Faces();
  if (_index < 0 || _index >= int(faces.size())) return E_FAIL;
  QorImplementationOrvex* orvex = Orvex(_ttrsObject);
  QorBaseUnknown* bound = orvex ? Bind(faces[size_t(_index)], IID_QorBaseUnknown, orvex->GetSlot()) : nullptr;
  if (!bound) return E_FAIL;
  oSurface = QorBaseUnknown_var(bound, QorAdopt);
  return S_OK;
}

// The name is built once and then kept, so a later change of the TTRS name does not show here. An
// empty name is not cached, and the next call asks again.
QorUnicodeString QorTPSRGE::GetAlias()
{
  if (_cached) return _alias;
  QorUnicodeString name;
  if (_ttrsObject) {
    void* out = nullptr;
    if (SUCCEEDED(_ttrsObject->QueryInterface(IID_QorIAlias, &out)) && out) {
      auto* alias = static_cast<QorIAlias*>(static_cast<QorBaseUnknown*>(out));
      name = alias->GetAlias();
      alias->Release();
    }
  }
  if (name.IsEmpty()) return QorUnicodeString();
  static const char* const kPrefixes[] = {"MathematicalRGE_Of_", "MinimunRGE_Of_", "SurfaceRGE_Of_",
                                          "ConstructedRGE_Of_"};
  if (_kind < 1 || _kind > 4) return QorUnicodeString();
  // Kinds run from 1 to 4 and the table from 0: kind 3 on a TTRS named F1 gives SurfaceRGE_Of_F1.
  _alias = QorUnicodeString(kPrefixes[_kind - 1]) + name;
  _cached = true;
  return _alias;
}
