// The stamp's place among the platform's tools: its alias, its ancestry, copy and paste, its faces in an
// unfolded drafting view, its shape-feature properties, its patterning answers and its external view.
#include "QorEShmCCP.h"
#include "QorIDftGenRequest.h"
#include "QorShfStampPlacement.h"
#include "QorShfStampTrace.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIStamp.h"
#include "QorShfDefs.h"
#include "QorShmTechnoPunchOperators.h"
#include "QorShmTraces.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorIUnknownList.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorPathElement.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cwchar>
#include <memory>

// Answers several platform interfaces for a stamp, each through a small adapter that starts from
// the extended object. PartsOf is the common root: it asks the stamp for its punch, then the punch
// for its type and sketch, and the alias, ancestry, copy, drafting, property and external view
// answers build on it. The property and external view adapters take their favourites from the
// copy-and-paste adapter through its interface, so a change there reaches them too. For drafting,
// Generate walks the requested view kinds, takes the faces from UnfoldedFaces and hands each one
// over in its own record. The alias keeps its computed default between calls, and the external
// view keeps the object it extends.
QOR_IMPLEMENT_INTERFACE(QorIDftGenRequest, QorBaseUnknown, "{DDDAE060-E476-11D3-9EE3-00508B629FF7}", "SheetFeatures")
QOR_IMPLEMENT_INTERFACE(QorIDftGenObject, QorBaseUnknown, "{07A8704B-EF9B-11D3-945F-006094EB7DB1}", "SheetFeatures")
QOR_IMPLEMENT_INTERFACE(QorIDftGenKinds, QorBaseUnknown, "{8C5E3B10-5A41-4D7E-9C21-6F0A1B2C3D41}", "SheetFeatures")
QOR_IMPLEMENT_INTERFACE(QorIDftGenObjectFactory, QorBaseUnknown, "{8C5E3B11-5A41-4D7E-9C21-6F0A1B2C3D41}",
                        "SheetFeatures")

QorDftGenRecord::~QorDftGenRecord()
{
  // Gives back the reference AppendGeometry took on each entry; the two must stay paired.
  for (QorGeometry* g : _geometries) g->Release();
}

void QorDftGenRecord::AppendGeometry(QorGeometry* iGeometry)
{
  // A null is dropped here, so no null entry comes from this method and the destructor can release
  // without testing.
  if (!iGeometry) return;
  iGeometry->AddRef();
  _geometries.Append(iGeometry);
}

namespace {
// The stamp's punch and its type (0 without a punch) and sketch.
struct StampParts {
  QorIPunch_var punch;
  int type = 0;
  QorISpecObject_var sketch;
};
// Every step tolerates a missing one before it: without a stamp or a punch the result keeps its
// defaults, that is a null punch, type 0 and a null sketch. Callers therefore test the part they
// need and not the stamp itself.
StampParts PartsOf(QorBaseUnknown* iStamp)
{
  StampParts parts;
  QorIStamp_var stamp(iStamp);
  QorISpecObject_var punchFeature;
  if (stamp) stamp->GetPunch(punchFeature);
  parts.punch = QorIPunch_var(static_cast<QorBaseUnknown*>(punchFeature));
  if (!parts.punch) return parts;
  parts.punch->GetType(parts.type);
  parts.punch->GetSketch(parts.sketch);
  return parts;
}

// A list holding the punch's sketch, empty without one.
QorListValQorISpecObject_var SketchList(QorBaseUnknown* iStamp)
{
  QorListValQorISpecObject_var list;
  // The list has one entry or none, never a null entry, so callers need not test what they find in
  // it.
  if (QorISpecObject_var sketch = PartsOf(iStamp).sketch) list.Append(sketch);
  return list;
}

// The table is read by position: type 5 reads names[4], strBridge. Its order must follow the punch
// type numbers from 1 to 8. Type 0 (no punch) and numbers above 8 give the empty name, which is
// static so that the returned reference outlives the call.
const QorUnicodeString& KindName(int iType)
{
  static const QorUnicodeString none;
  const QorUnicodeString* names[8] = {&QorShfDefs::strPointStamp,   &QorShfDefs::strExtrudedHole, &QorShfDefs::strCurveStamp,
                                      &QorShfDefs::strSurfaceStamp, &QorShfDefs::strBridge,       &QorShfDefs::strLouver,
                                      &QorShfDefs::strStiffeningRib, &QorShfDefs::strUserStamp};
  return iType >= 1 && iType <= 8 ? *names[iType - 1] : none;
}
}  // namespace

// --- Alias: the stored alias, else the display name with the feature type's name replaced by the kind's.
class QorEShfStampAlias : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStampAlias)
public:
  // The redraw is asked for even when no attribute could be had. Storing an empty text brings the
  // computed name back, since GetAlias takes an empty stored alias for none.
  void SetAlias(const QorUnicodeString& iAlias)
  {
    QorISpecObject_var self(GetImpl());
    const std::string key = QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8();
    if (QorISpecAttribute_var a = QorMfEnsureAttr(self, key.c_str(), tk_string)) a->SetString(iAlias, 0);
    if (QorIRedrawEvent_var redraw{GetImpl()}) redraw->Redraw();
  }
  QorUnicodeString GetAlias()
  {
    QorISpecObject_var self(GetImpl());
    QorISpecAttribute_var a = QorMfAttr(self, QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8().c_str());
    if (a && a->IsValuated() && !a->GetString(0).IsEmpty()) return a->GetString(0);
    // The default is worked out once and then kept for the life of this extension. Without a
    // feature the flag stays down, so a later call tries again.
    if (!_computed && self) {
      _computed = true;
      _default = self->GetDisplayName();
      const StampParts parts = PartsOf(GetImpl());
      // The start-up's display name is the type name looked for inside the feature's own. Without
      // a punch or a start-up the display name is kept unchanged.
      QorISpecObject_var startUp(self->GetStartUp());
      if (parts.punch && startUp) {
        const std::string shown = _default.ToUtf8(), type = startUp->GetDisplayName().ToUtf8();
        const std::string kind = QorShfDefs::GetNLSPublicName(KindName(parts.type)).ToUtf8();
        // Only the first occurrence is replaced, and the text around it stays: with "Stamp.3",
        // type name "Stamp" and kind "Bridge", at is 0 and the result is "Bridge.3". An empty type
        // name would be found at 0 and put the kind in front of the whole name, hence the npos
        // guard.
        if (const size_t at = type.empty() ? std::string::npos : shown.find(type); at != std::string::npos)
          _default = QorUnicodeString((shown.substr(0, at) + (KindName(parts.type).IsEmpty() ? "" : kind) +
                                       shown.substr(at + type.size())).c_str());
      }
    }
    return _default;
  }

private:
  bool _computed = false;
  QorUnicodeString _default;
};
QOR_IMPLEMENT_CLASS(QorEShfStampAlias, QorExtensionAdapter, QorKindDataExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIAlias, QorEShfStampAlias)

// --- Ancestry: the punch's sketch.
class QorEShfStampAnc : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStampAnc)
public:
  // The same sketch as SketchList gives, in the list type this interface asks for; empty without a
  // punch or a sketch.
  QorListValQorBaseUnknown_var GetAncestry()
  {
    QorListValQorBaseUnknown_var list;
    if (QorISpecObject_var sketch = PartsOf(GetImpl()).sketch) list.Append(QorBaseUnknown_var(sketch.Ptr()));
    return list;
  }
};
QOR_IMPLEMENT_CLASS(QorEShfStampAnc, QorExtensionAdapter, QorKindCodeExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIAncestry, QorEShfStampAnc)

// --- Copy and paste: the punch's sketch goes with the stamp; a stamp goes onto a plane; the components
// are neither copied nor deleted, a stiffening rib is not copied.
class QorEShfStampCCP : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfStampCCP)
public:
  // Also the source of GiveMeYourFavoriteSketches and GetFavoriteSpecifications below, which reach
  // it through QorIMechanicalCCP.
  QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications() override { return SketchList(GetImpl()); }
  // The path's leaf decides: it passes as a plane feature or as a plane of the geometry. No path
  // or no leaf is refused.
  int IsElementValidForPaste(QorPathElement* iPath) override
  {
    QorBaseUnknown* leaf = iPath ? iPath->GetLeaf() : nullptr;
    return leaf && (QorIWsmPlane_var(leaf) || dynamic_cast<QorPlane*>(leaf)) ? 1 : 0;
  }
  // Turns the sketch point's plane coordinates into space: with origin (10, 0, 5), axes along X
  // and Y and a point at (2, 3), the anchor is (12, 3, 5). Without a sketch or a point it is the
  // world origin.
  QorMathPoint GetAnchorPoint() override
  {
    QorISketch_var sketch(static_cast<QorBaseUnknown*>(PartsOf(GetImpl()).sketch));
    QorI2DPoint_var point(static_cast<QorBaseUnknown*>(
        QorShfStampPlacement::FirstSketchPoint(QorISpecObject_var(sketch), false)));
    if (!sketch || !point) return QorMathPoint(0, 0, 0);
    double u = 0.0, v = 0.0;
    point->GetCoordinates(u, v);
    QorMathPoint origin;
    QorMathDirection h, w;
    sketch->GetAbsoluteAxis(origin, h, w);
    return origin + (u * h.GetVector() + v * w.GetVector());
  }
  // The sketch plane's normal, first axis cross second: X and Y give Z. Swapping the operands
  // would turn the normal round. Without a sketch it falls back to X.
  QorMathDirection GetReferenceNormal() override
  {
    QorISketch_var sketch(static_cast<QorBaseUnknown*>(PartsOf(GetImpl()).sketch));
    if (!sketch) return QorMathDirection(1, 0, 0);
    QorMathPoint origin;
    QorMathDirection h, v;
    sketch->GetAbsoluteAxis(origin, h, v);
    const QorMathVector n = h.GetVector().Cross(v.GetVector());
    return QorMathDirection(n.GetX(), n.GetY(), n.GetZ());
  }
  // The list passed in plays no part; being a component is what refuses the deletion.
  int CanBeDeleted(const QorListValQorISpecObject_var&) override
  {
    return QorIShmComponent_var(GetImpl()) ? 0 : 1;
  }
  int CanBeCopied() override
  {
    // Components are refused before the punch is looked up. A stamp without a punch is refused as
    // well, its type then being 0.
    if (QorIShmComponent_var(GetImpl())) return 0;
    const StampParts parts = PartsOf(GetImpl());
    return parts.punch && parts.type != QorShfStiffeningRib ? 1 : 0;
  }
  using QorEShmCCP::CanBeCopied;
  using QorEShmCCP::CanBeDeleted;
  using QorEShmCCP::GiveMeYourFavoriteSpecifications;
};
QOR_IMPLEMENT_CLASS(QorEShfStampCCP, QorEShmCCP, QorKindDataExtension, "Stamp", "SheetFeatures")
QOR_EXTENSION_OF(QorEShfStampCCP, "Stamp_FD")
QOR_TIE(QorIMechanicalCCP, QorEShfStampCCP)

// --- Drafting: the faces the stamp adds to the flat pattern, for an "Unfolded" view.
class QorEShfStampDft : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStampDft)
public:
  // This and the next four requests are declined; Generate is the one that produces anything.
  HRESULT GetVisibleEdges(IUnknown*, IUnknown*, IUnknown**) { return E_NOTIMPL; }
  HRESULT GetHiddenEdges(IUnknown*, IUnknown*, IUnknown**) { return E_NOTIMPL; }
  HRESULT GetAxes(IUnknown*, IUnknown*, IUnknown**) { return E_NOTIMPL; }
  HRESULT GetThreads(IUnknown*, IUnknown*, IUnknown*, int, IUnknown**) { return E_NOTIMPL; }
  HRESULT Reset() { return E_NOTIMPL; }
  HRESULT Generate(IUnknown* iRequest, IUnknown* iFactory, const unsigned char iValue[16], IUnknown** oList);

private:
  // The faces of the part's flat pattern that the stamp adds; none when the stamp does not lie on a face
  // whose flat position is known.
  QorListPtrQorCell UnfoldedFaces();
};
QOR_IMPLEMENT_CLASS(QorEShfStampDft, QorExtensionAdapter, QorKindCodeExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIDftGenRequest, QorEShfStampDft)

QorListPtrQorCell QorEShfStampDft::UnfoldedFaces()
{
  // Each missing link from the stamp to its part, main tool, last feature and that feature's
  // support passes a null on, so the guards below need to test only the ends of the chain. Every
  // early return gives the empty list.
  QorListPtrQorCell faces;
  QorISpecObject_var self(GetImpl());
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetPart() : QorISpecObject_var()));
  QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(part ? QorISpecObject_var(part->GetMainTool()) : QorISpecObject_var()));
  QorISpecObject_var last = tool ? tool->GetLastFeature() : QorISpecObject_var();
  QorISpecObject_var support;
  if (last) QorShfTools().GetPreviousSupport(last, support);
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(support));
  // The carrier is the feature under the punch's sketch, the one whose flat position matters.
  const QorISpecObject_var carrier = QorShfFeatureUnderSketch(PartsOf(GetImpl()).sketch);
  if (!requirements || !carrier) return faces;
  QorIShmMapTransfo_var transfo;
  // The transformation is used only as a test: having one means the carrier's flat position is
  // known. It is not applied to the faces, which are taken from the flat result itself.
  requirements->GetTransfo(carrier, transfo);
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(last));
  if (!transfo || !results) return faces;
  const QorISpecObject_var flat = results->GetResultOUT(QorShmViewFlat);
  QorIShmFeature_var feature(GetImpl());
  QorISpecObject_var folded;
  if (feature) feature->GetComponent(QorShmViewFolded, folded);
  QorIMfGeometryAccess_var access(static_cast<QorBaseUnknown*>(folded));
  if (!flat || !access) return faces;
  QorListPtrQorCell cells;
  // Asks the folded component which cells it contributed to the last feature's flat result.
  access->GetContributedCells(flat, cells);
  // Keeps faces (dimension 2) and each one once, so that Generate makes a single object per face.
  for (QorCell* cell : cells)
    if (cell && cell->GetDimension() == 2 && !faces.Locate(cell)) faces.Append(cell);
  return faces;
}

// Succeeds once at least one object is made. No "Unfolded" kind, or no face to show, ends in
// E_FAIL with the caller's list pointer untouched.
HRESULT QorEShfStampDft::Generate(IUnknown* iRequest, IUnknown* iFactory, const unsigned char iValue[16], IUnknown** oList)
{
  HRESULT result = E_FAIL;
  QorIDftGenKinds_var kinds(iRequest);
  QorIDftGenObjectFactory_var factory(iFactory);
  int count = 0;
  if (!kinds || FAILED(kinds->GetKindCount(count))) return E_FAIL;
  QorIUnknownList* list = nullptr;
  for (int k = 0; k < count; ++k) {
    wchar_t* kind = nullptr;
    if (FAILED(kinds->GetKind(k, &kind)) || !kind) continue;
    // The comparison is stored because the text is freed before its outcome is used.
    const bool unfolded = std::wcscmp(kind, L"Unfolded") == 0;
    delete[] kind;
    if (!unfolded) continue;
    for (QorCell* face : UnfoldedFaces()) {
      if (!factory) return E_FAIL;
      // Held by a unique_ptr so that the failing returns before TakeRecord free the record and the
      // face reference in it.
      auto record = std::make_unique<QorDftGenRecord>();
      record->AppendGeometry(face);
      record->settings[0] = 4;
      record->settings[1] = 1;
      IUnknown* made = nullptr;
      HRESULT rc = factory->CreateGeneratedObject(iValue, &made);
      // A call that reports success but gives no object is turned into E_FAIL, so the caller never
      // reads success for nothing made. The two queries below follow the same rule.
      if (FAILED(rc) || !made) return FAILED(rc) ? rc : E_FAIL;
      QorIDftGenObject* object = nullptr;
      rc = made->QueryInterface(IID_QorIDftGenObject, reinterpret_cast<void**>(&object));
      if (FAILED(rc) || !object) {
        made->Release();
        return FAILED(rc) ? rc : E_FAIL;
      }
      // The record's ownership passes to the object here; it must not be touched afterwards.
      object->TakeRecord(record.release());
      object->Release();
      // The list is made with the first object. The query's reference replaces the one from
      // construction, so releasing impl leaves list valid, or frees the implementation when the
      // query failed.
      if (!list) {
        auto* impl = new QorIUnknownListImpl();
        rc = impl->QueryInterface(IID_QorIUnknownList, reinterpret_cast<void**>(&list));
        impl->Release();
        if (FAILED(rc) || !list) {
          made->Release();
          return FAILED(rc) ? rc : E_FAIL;
        }
        // The list's reference goes to the caller here; when there is no oList it is released at
        // the end instead.
        if (oList) *oList = list;
      }
      list->AddAt(0, made);
      made->Release();
      result = S_OK;
    }
  }
  if (list && !oList) list->Release();
  return result;
}

// --- Shape-feature properties: sketches only for the kinds drawn by a profile; always patterned.
class QorEShfStampProp : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfStampProp)
public:
  QorListValQorISpecObject_var GiveMeYourFavoriteSketches() override
  {
    // These four kinds answer with no sketch even when their punch has one. The other kinds, and
    // type 0, go on to the favourite specifications, which are empty without a punch.
    switch (PartsOf(GetImpl()).type) {
      case QorShfPointStamp:
      case QorShfExtrudedHole:
      case QorShfBridge:
      case QorShfStiffeningRib: return QorListValQorISpecObject_var();
      default: break;
    }
    QorIMechanicalCCP_var ccp(GetImpl());
    return ccp ? ccp->GiveMeYourFavoriteSpecifications() : QorListValQorISpecObject_var();
  }
  int CanBePatterned() override { return 1; }
};
QOR_IMPLEMENT_CLASS(QorEShfStampProp, QorEShmCCP, QorKindDataExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIShapeFeatureProperties, QorEShfStampProp)

// --- Part design's patterning questions: neither.
class QorEShfStampToPattern : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStampToPattern)
public:
  // Separate from CanBePatterned above, which answers 1: the two go out through different
  // interfaces, QorIPrtToPattern here and QorIShapeFeatureProperties there.
  int IsPatternable() { return 0; }
  int IsPatternedWithBody() { return 0; }
};
QOR_IMPLEMENT_CLASS(QorEShfStampToPattern, QorExtensionAdapter, QorKindCodeExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIPrtToPattern, QorEShfStampToPattern)

// --- External view: the punch's sketch and stamping direction, the stamp's favourite specifications
// and its output feature in the current view.
class QorEShfStampView : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStampView)
public:
  // Adds to oExternal without clearing it, and leaves out what iInputs already holds: with the
  // sketch among the inputs, only the direction is added. A stamp without a punch adds nothing and
  // still succeeds.
  HRESULT GetExternalInputs(const QorListValQorISpecObject_var& iInputs, QorListValQorISpecObject_var& oExternal)
  {
    const StampParts parts = PartsOf(Extended());
    if (!parts.punch) return S_OK;
    QorISpecObject_var direction;
    parts.punch->GetStampingDirection(direction);
    for (const QorISpecObject_var& input : {parts.sketch, direction})
      if (input && !iInputs.Locate(input)) oExternal.Append(input);
    return S_OK;
  }
  QorListValQorISpecObject_var GetFavoriteSpecifications()
  {
    QorIMechanicalCCP_var ccp(Extended());
    return ccp ? ccp->GiveMeYourFavoriteSpecifications() : QorListValQorISpecObject_var();
  }
  // The inputs are not consulted; the result is null when the stamp does not answer
  // QorIShapeInOutAccess.
  QorISpecObject_var GetOutputFeature(const QorListValQorISpecObject_var&)
  {
    QorIShapeInOutAccess_var inOut(Extended());
    QorISpecObject_var output;
    if (inOut) inOut->GetFeatureOutOnCurrentContext(output);
    return output;
  }

private:
  QorBaseUnknown* Extended()
  {
    // Asked for on first use and then reused; a null is not kept, so the next call asks again.
    if (!_extended) _extended = GetImpl();
    return _extended;
  }
  QorBaseUnknown* _extended = nullptr;  // the extension lives no longer than its object
};
QOR_IMPLEMENT_CLASS(QorEShfStampView, QorExtensionAdapter, QorKindCodeExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorIExternalView, QorEShfStampView)
