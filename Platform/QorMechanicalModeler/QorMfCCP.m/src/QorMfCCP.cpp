// Copy, paste and deletion of mechanical objects.
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMfInternal.h"

#include "Kernbase/QorPathElement.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorGeoFactory.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace QorMf;

// Gives mechanical features and bodies their copy, paste and delete behaviour on top of the
// generic ObjectCCP_SPEC. BoundaryExtract gathers what a copy must take along, and Paste or Update
// inserts the new features one after another in the procedural view and drops the results they
// were copied with. The QorPrtResult format takes a separate path, where a body's result travels
// as bytes and comes back as a new body holding one solid. A deletion can spread over several
// BoundaryRemove calls, which share a process-wide list of pending removals that Remove and the
// life cycle both clear.
QOR_IMPLEMENT_INTERFACE(QorIMechanicalCCP, QorBaseUnknown, "{0B7C2F4E-61D3-4A8E-9C15-7D2E5A90B341}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIMfShapeCCP, QorBaseUnknown, "{6E3A91C2-0F4B-4D7A-8B62-3C1D5E7F9A02}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIMfCCP, QorBaseUnknown, "{A4D2E8F1-7B3C-4E59-9D06-2F8A1C3B5E47}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorICCPable, QorBaseUnknown, "{C81F5A3D-2E6B-4F90-A7D4-5B9E0C2D8F16}", "QorMechanicalModeler")

namespace {
QorISpecObject_var SpecOf(QorBaseUnknown* p) { return QorISpecObject_var(p); }

bool IsResultSolid(const QorISpecObject_var& o) { return o && o->IsSubTypeOf(MfSolidGeom()); }

// True when x is o or lies aggregated under it.
bool Under(const QorISpecObject_var& x, const QorISpecObject_var& o)
{
  for (QorISpecObject_var f = x; f; f = Spec(f->GetFather()))
    if (f == o) return true;
  return false;
}

// Objects held by an attribute (every position of a list).
std::vector<QorISpecObject_var> Held(const QorISpecAttribute_var& a)
{
  // An attribute of another kind, or one with nothing set, gives an empty vector, so callers can
  // loop over the result without testing the kind first.
  std::vector<QorISpecObject_var> r;
  int kind = a->GetKind() == tk_list ? a->GetElementKind() : a->GetKind();
  if (kind != tk_specobject && kind != tk_component) return r;
  if (a->GetKind() == tk_list) {
    // List positions count from 1 up to and including Size(), while a single value is read at
    // position 0. Empty positions are skipped, so an index in the result need not match the
    // position in the attribute.
    for (int i = 1; i <= a->Size(); ++i)
      if (QorISpecObject_var h = Spec(a->GetSpecObject(i))) r.push_back(h);
  } else if (QorISpecObject_var h = Spec(a->GetSpecObject(0))) {
    r.push_back(h);
  }
  return r;
}

// Input attributes that are not links of the result chain.
template <class F>
void ForEachInput(const QorISpecObject_var& f, F&& fn)
{
  // The list is handed over to the caller, hence the delete at the end.
  QorListValQorISpecAttribute_var* attrs = f->ListAttributes();
  if (!attrs) return;
  for (auto& a : *attrs) {
    if (a->GetQuality() != QorAttrIn) continue;
    // An input that follows another attribute through a link is passed over, so a feature does not
    // count as a user of what it merely receives that way.
    if (QorISpecAttribute_var src = QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt)) continue;
    for (auto& h : Held(a)) fn(h);
  }
  delete attrs;
}

// Features of the container whose inputs hold the object (the object's own components excluded).
std::vector<QorISpecObject_var> Referencers(const QorISpecObject_var& o)
{
  std::vector<QorISpecObject_var> r;
  // Only the object's own feature container is searched. An object without a container has no
  // referencers as far as the deletion checks are concerned.
  QorIContainer_var c = QorIContainer_var(o->GetFeatContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  if (!members) return r;
  for (auto& m : *members) {
    QorISpecObject_var f(m.Ptr());
    // Start-ups are models for instantiation, not real users. Leaving out what lies under the
    // object keeps its own components from blocking its deletion.
    if (!f || f == o || f->IsStartUp() || Under(f, o)) continue;
    bool uses = false;
    ForEachInput(f, [&](const QorISpecObject_var& h) { uses = uses || h == o; });
    if (uses) r.push_back(f);
  }
  delete members;
  return r;
}

// Compares implementations, not handles, because two interface pointers to one object can differ
// in address.
bool InList(const QorListValQorBaseUnknown_var& l, const QorISpecObject_var& o)
{
  for (auto& h : l)
    if (h.Ptr() && h->GetImpl() == static_cast<QorBaseUnknown*>(o)->GetImpl()) return true;
  return false;
}

// True when the object is in the list or aggregated under one of its objects.
bool InBoundary(const QorListValQorBaseUnknown_var& l, const QorISpecObject_var& o)
{
  // An object under a listed one counts as covered, since it goes away with its father.
  for (auto& h : l)
    if (QorISpecObject_var x{h.Ptr()})
      if (Under(o, x)) return true;
  return false;
}

// Deletions waiting for their referencers to enter the same boundary.
struct Pending {
  // Address of the caller's boundary list, used only as an identity to tell one deletion from the
  // next. It is never dereferenced.
  const void* boundary;
  QorISpecObject_var object;
  // Users that were outside the boundary when the object was held back. The object is released
  // once every one of them is inside.
  std::vector<QorISpecObject_var> referencers;
};
std::vector<Pending>& PendingRemovals()
{
  // Allocated once and never freed, so the handles it holds are not released during static
  // destruction at exit.
  static auto* p = new std::vector<Pending>;
  return *p;
}

QorListValQorISpecObject_var SpecList(const QorListValQorBaseUnknown_var& l)
{
  QorListValQorISpecObject_var r;
  for (auto& h : l)
    if (QorISpecObject_var s{h.Ptr()}) r.Append(s);
  return r;
}

}  // namespace

// A solid body copied as its result.
class QorMfResultExtract : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfResultExtract)
public:
  // Each entry is one body in written form. The extract therefore keeps no pointer to the source
  // body, and the paste can rebuild it through the factory of whichever part receives it.
  std::vector<std::vector<unsigned char>> bodies;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorMfResultExtract, QorBaseUnknown, QorKindClass, "QorNull", "QorMechanicalModeler")

// ---------------------------------------------------------------------------------------------
int QorMfPathHoldsSolidBody(QorPathElement* iPath)
{
  // Returns 1 at the first path element that is a part or a mechanical tool, or that lies in a
  // body which is a mechanical tool. A null or empty path gives 0, which makes the paste refuse.
  if (!iPath) return 0;
  for (int i = 1; i <= iPath->GetSize(); ++i) {
    QorBaseUnknown* o = (*iPath)[i];
    if (!o) continue;
    if (QorIMechanicalTool_var{o} || QorIPrtPart_var{o}) return 1;
    if (IsBody(BodyOf(SpecOf(o))) && QorIMechanicalTool_var(static_cast<QorBaseUnknown*>(BodyOf(SpecOf(o)))))
      return 1;
  }
  return 0;
}

// Walks the path from its last element back to the first, so the most specific selection wins. A
// body yields its last feature, or itself when it has none, and a feature inside a body yields
// itself. With Part, Body, Pad in the path the answer is Pad; with Part, Body it is the last
// feature of Body. S_OK is also returned when nothing fits, so callers must look at oDestination,
// which is then null.
HRESULT QorMfSearchDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  oDestination = QorBaseUnknown_var();
  if (!iPath) return S_OK;
  for (int i = iPath->GetSize(); i >= 1; --i) {
    QorISpecObject_var o = SpecOf((*iPath)[i]);
    if (!o) continue;
    if (IsBody(o)) {
      auto l = BodyFeatures(o);
      oDestination = QorBaseUnknown_var(l.empty() ? static_cast<QorBaseUnknown*>(o) : static_cast<QorBaseUnknown*>(l.back()));
      return S_OK;
    }
    if (BodyOf(o)) {
      oDestination = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(o));
      return S_OK;
    }
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorMfDefaultObjectCCP, ObjectCCP_SPEC, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorICutAndPastable, QorMfDefaultObjectCCP)
QOR_TIE(QorIMfCCP, QorMfDefaultObjectCCP)
QOR_TIE(QorICCPable, QorMfDefaultObjectCCP)

QorMfDefaultObjectCCP::QorMfDefaultObjectCCP() = default;
QorMfDefaultObjectCCP::~QorMfDefaultObjectCCP() = default;

QorListPtrQorFormat QorMfDefaultObjectCCP::ListExtractFormats()
{
  QorListPtrQorFormat r = ObjectCCP_SPEC::ListExtractFormats();
  // Only a body offers the result format, because Extract looks for a body in the boundary when
  // that format is asked for.
  if (IsBody(SpecOf(GetImpl()))) r.Append(QorFormat::Get("QorPrtResult"));
  return r;
}

QorListPtrQorFormat QorMfDefaultObjectCCP::ListPasteFormats() { return ListExtractFormats(); }
QorListPtrQorFormat QorMfDefaultObjectCCP::ListLinkFormats() { return ObjectCCP_SPEC::ListLinkFormats(); }
QorListPtrQorFormat QorMfDefaultObjectCCP::ListRemoveFormats() { return ObjectCCP_SPEC::ListRemoveFormats(); }

int QorMfDefaultObjectCCP::BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects,
                                           const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                                           const QorFormat* iFormat)
{
  QorISpecObject_var self = SpecOf(GetImpl());
  // A feature that refuses to be copied stops the extraction with a nonzero return, before
  // anything is added to the list.
  if (QorIMechanicalCCP_var m{GetImpl()})
    if (!m->CanBeCopied()) return 1;
  int r = ObjectCCP_SPEC::BoundaryExtract(ioObjects, iAlreadyInBoundary, iFormat);
  // For the result format the body alone is enough, because Extract writes only its resulting
  // geometry. Features and parameters need no collecting.
  if (r || !self || (iFormat && iFormat->IsNamed("QorPrtResult"))) return r;
  // What only exists for the feature goes with it: its non-shape inputs and the parameters it holds.
  std::vector<QorISpecObject_var> extra;
  QorListValQorISpecAttribute_var* attrs = self->ListAttributes();
  if (attrs)
    for (auto& a : *attrs) {
      // Values that arrive through a link belong to the source attribute and are not taken from
      // here.
      if (QorISpecAttribute_var src = QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt)) continue;
      for (auto& h : Held(a)) {
        if (InList(ioObjects, h)) continue;
        bool parameter = h->IsSubTypeOf("Literal");
        // Shapes, bodies and result solids are kept out on purpose: taking them would drag the
        // preceding features into the copy of a single one. Parameters are taken whatever the
        // quality of their attribute.
        bool input = a->GetQuality() == QorAttrIn && h->IsSubTypeOf("GeometricalElement3D") && !IsShape(h) &&
                     !IsBody(h) && !IsResultSolid(h);
        if (parameter || input) extra.push_back(h);
      }
    }
  delete attrs;
  for (auto& h : extra) {
    // Tested again because the extraction of an earlier extra may have brought this one in
    // already.
    if (InList(ioObjects, h)) continue;
    QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(h));
    if (ccp) {
      // A copy is needed because the call appends to ioObjects while it reads the list of what is
      // already there.
      QorListValQorBaseUnknown_var already = ioObjects;
      if (ccp->BoundaryExtract(ioObjects, &already, iFormat)) return 1;
    } else {
      ioObjects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(h)));
    }
  }
  return 0;
}

// Other formats go to the base class. For QorPrtResult the caller receives a new extract to
// release, or null when the boundary has no body, or when the first body has no result or cannot
// be written. Later bodies are not tried in its place.
QorBaseUnknown* QorMfDefaultObjectCCP::Extract(QorListValQorBaseUnknown_var& ioBoundary, const QorFormat* iFormat)
{
  if (!iFormat || !iFormat->IsNamed("QorPrtResult")) return ObjectCCP_SPEC::Extract(ioBoundary, iFormat);
  // The result of the first solid body of the boundary.
  for (auto& h : ioBoundary) {
    QorISpecObject_var b(h.Ptr());
    if (!IsBody(b)) continue;
    QorBody* result = QorMfGetResultBody(b);
    if (!result) return nullptr;
    auto* ex = new QorMfResultExtract;
    std::vector<unsigned char> bytes;
    if (!QorWriteBody(result, bytes)) {
      ex->Release();
      return nullptr;
    }
    ex->bodies.push_back(std::move(bytes));
    return ex;
  }
  return nullptr;
}

namespace {
QorListValQorBaseUnknown_var* PasteResult(QorMfResultExtract* ex, QorBaseUnknown* iDestination, QorBaseUnknown* iPath)
{
  QorISpecObject_var part;
  if (auto* path = dynamic_cast<QorPathElement*>(iPath)) {
    void* p = nullptr;
    // Search returns an already counted reference, which QorAdopt takes over without adding
    // another.
    if (SUCCEEDED(path->Search(IID_QorIPrtPart, &p)) && p) part = QorISpecObject_var(static_cast<QorBaseUnknown*>(p), QorAdopt);
  }
  // The part on the path has priority; the destination is used only when the path names none.
  if (!part && iDestination) part = QorMfGetPart(iDestination);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  if (!prt || !fac) return nullptr;
  QorIContainer_var c = QorIContainer_var(part->GetFeatContainer(), QorAdopt);
  // The start-up is looked up before the body is created, so a container that lacks it leaves the
  // part unchanged.
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", MfSolidGeom(), MfSolidGeom(), c));
  if (!su) return nullptr;
  QorISpecObject_var body = prt->CreateBody(QorUnicodeString("Body"));
  QorISpecObject_var solid = Spec(su->Instanciate("", c, 0));
  if (!body || !solid) return nullptr;
  QorListValQorBaseUnknown_var bodies;
  for (auto& bytes : ex->bodies)
    if (QorBody* b = QorReadBody(fac, bytes.data(), bytes.size())) bodies.Append(QorBaseUnknown_var(b));
  // The solid carries the geometry and is then entered both in the body's feature list and as its
  // result input. The body is marked out of date afterwards so that the next update picks the new
  // input up.
  QorMfSetResultBodies(solid, bodies);
  if (auto list = QorMfAttr(body, "_FtrList")) list->SetSpecObject(solid, 0, 0, 0);
  if (auto in = QorMfAttr(body, "ResultIN")) in->SetSpecObject(solid, 0, 0, 0);
  body->SetUpToDate(0);
  auto* r = new QorListValQorBaseUnknown_var;
  r->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(body)));
  return r;
}
}  // namespace

namespace {
// The pasted features to place in a body: top-level mechanical features not in a body yet, sketches and
// other inputs first, in paste order.
std::vector<QorISpecObject_var> FeaturesToPlace(const QorListValQorBaseUnknown_var& iPasted)
{
  std::vector<QorISpecObject_var> tops, shapes;
  for (auto& h : iPasted) {
    QorISpecObject_var o(h.Ptr());
    if (!o || !o->IsSubTypeOf("GeometricalElement3D") || IsBody(o) || IsResultSolid(o)) continue;
    // An object with a father is already placed or belongs to another feature, so it is not
    // inserted on its own.
    if (QorISpecObject_var f = Spec(o->GetFather())) continue;
    (IsShape(o) ? shapes : tops).push_back(o);
  }
  // Inputs have to precede the shapes that use them. A paste of Pad, Sketch, Pocket is returned as
  // Sketch, Pad, Pocket, with the order inside each group kept.
  tops.insert(tops.end(), shapes.begin(), shapes.end());
  return tops;
}
}  // namespace

QorListValQorBaseUnknown_var* QorMfDefaultObjectCCP::Paste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination,
                                                            const QorFormat* iFormat, QorBaseUnknown* iPath)
{
  // The type of the extract decides here, not iFormat, so a result extract takes this path
  // whatever format is passed.
  if (auto* rex = dynamic_cast<QorMfResultExtract*>(iExtract)) return PasteResult(rex, iDestination, iPath);
  // The target path: the one given, else made from the destination object.
  QorPathElement* path = dynamic_cast<QorPathElement*>(iPath);
  QorPathElement own;
  QorISpecObject_var dest = SpecOf(iDestination);
  if (!path) {
    if (dest) {
      // Children are added from the part downwards because QorMfSearchDestination reads the path
      // from its end. For a destination Pad the path becomes Part, Body, Pad; for a body it stops
      // at the body, which is not added twice.
      if (QorISpecObject_var part = QorMfGetPart(iDestination)) own.AddChildElement(part);
      QorISpecObject_var body = IsBody(dest) ? dest : BodyOf(dest);
      if (body) own.AddChildElement(body);
      if (body && body != dest) own.AddChildElement(dest);
    }
    path = &own;
  }
  QorISpecObject_var source = SpecOf(GetImpl());
  // The source feature may refuse the target. This is asked before the base class creates
  // anything, so a refusal leaves the document untouched.
  if (QorIMechanicalCCP_var m{GetImpl()})
    if (!m->IsElementValidForPaste(path)) return nullptr;
  // Features go into the part's feature container.
  QorBaseUnknown* into = iDestination;
  if (dest) into = QorIContainer_var(dest->GetFeatContainer(), QorAdopt);
  QorIContainer_var keep(into);
  QorListValQorBaseUnknown_var* pasted = ObjectCCP_SPEC::Paste(iExtract, into, iFormat, path);
  if (!pasted) return nullptr;

  std::vector<QorISpecObject_var> tops = FeaturesToPlace(*pasted);
  if (QorMfGetPart(keep) && !tops.empty()) {
    QorBaseUnknown_var anchor;
    // Shapes come last in the list, so the last entry is a shape whenever one was pasted, and its
    // own search decides the anchor. The source object is asked next, and the general path search
    // serves when neither gives an answer.
    QorIMfShapeCCP_var search(static_cast<QorBaseUnknown*>(tops.back()));
    if (!search) search = QorIMfShapeCCP_var(GetImpl());
    if (!search || FAILED(search->SearchShapeFeatureDestination(path, anchor))) QorMfSearchDestination(path, anchor);
    QorISpecObject_var at(anchor.Ptr());
    // Each inserted feature becomes the anchor for the next one, which keeps the paste order. With
    // anchor A and the list Sketch, Pad the view reads A, Sketch, Pad. A failed insertion leaves
    // the anchor where it was.
    for (auto& f : tops) {
      QorIPrtProceduralView_var pv(static_cast<QorBaseUnknown*>(f));
      if (pv && SUCCEEDED(pv->Insert(at))) at = f;
    }
  }
  // The results were copied along with the features but describe the source geometry, so they are
  // dropped and the features are rebuilt in their new place.
  for (auto& h : *pasted)
    if (QorIMfCCP_var r{h.Ptr()}) r->RemoveGeneratedResults();
  return pasted;
}

int QorMfDefaultObjectCCP::Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                                  QorListValQorBaseUnknown_var& oCreated)
{
  return ObjectCCP_SPEC::Create(iExtract, iDestination, iFormat, oCreated);
}

int QorMfDefaultObjectCCP::Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat,
                                  QorListValQorBaseUnknown_var& iPasted)
{
  // A paste without a target path (the plain driver): the pasted features go to the part's current
  // position, once for the whole paste, and drop the results they were copied with.
  QorISpecObject_var self = SpecOf(GetImpl());
  std::vector<QorISpecObject_var> tops = FeaturesToPlace(iPasted);
  // Update may run for several pasted objects with the same list. Only the object that heads the
  // list does the placing, so the features are not inserted again for each of the others.
  if (self && QorMfGetPart(GetImpl()) && !tops.empty() && tops.front() == self) {
    // Starts null, which lets the first insertion use the current position; later ones follow the
    // feature before them.
    QorISpecObject_var at;
    for (auto& f : tops) {
      QorIPrtProceduralView_var pv(static_cast<QorBaseUnknown*>(f));
      if (pv && SUCCEEDED(pv->Insert(at))) at = f;
    }
    for (auto& h : iPasted)
      if (QorIMfCCP_var r{h.Ptr()}) r->RemoveGeneratedResults();
  }
  return ObjectCCP_SPEC::Update(iAssociations, iFormat, iPasted);
}

int QorMfDefaultObjectCCP::Link(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat)
{
  return ObjectCCP_SPEC::Link(iExtract, iDestination, iFormat);
}

// Adds to the boundary only objects that no remaining feature still uses. One that is still used
// waits in the pending list, and a later call with the same ioBoundary may release it. For that
// reason every call of one deletion must pass the same list object. The return is 0 even when
// objects are left out, so the boundary itself tells what will be removed.
int QorMfDefaultObjectCCP::BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary,
                                          const QorListValQorBaseUnknown_var* iObjects, const QorFormat* iFormat)
{
  QorListValQorBaseUnknown_var objects;
  if (iObjects) objects = *iObjects;
  else objects.Append(QorBaseUnknown_var(GetImpl()));
  // Entries of another deletion are stale.
  auto& pending = PendingRemovals();
  pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.boundary != &ioBoundary; }),
                pending.end());
  QorListValQorISpecObject_var asked = SpecList(objects);
  for (auto& h : objects) {
    QorISpecObject_var o(h.Ptr());
    if (!o) continue;
    if (IsShape(o))
      if (QorIMechanicalCCP_var m{h.Ptr()})
        if (!m->CanBeDeleted(asked)) continue;
    // A user that is already in the boundary, or asked for in this same call, does not hold the
    // object back. Asking for Sketch and Pad together therefore works in either order, while
    // Sketch alone waits for Pad.
    std::vector<QorISpecObject_var> outside;
    for (auto& r : Referencers(o))
      if (!InBoundary(ioBoundary, r) && !InBoundary(objects, r)) outside.push_back(r);
    if (!outside.empty()) {
      pending.push_back({&ioBoundary, o, outside});
      continue;
    }
    QorListValQorBaseUnknown_var one;
    one.Append(h);
    ObjectCCP_SPEC::BoundaryRemove(ioBoundary, &one, iFormat);
  }
  // Objects left out for a referencer that has entered the boundary since.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < pending.size(); ++i) {
      bool all = std::all_of(pending[i].referencers.begin(), pending[i].referencers.end(),
                             [&](const QorISpecObject_var& r) { return InBoundary(ioBoundary, r); });
      if (!all) continue;
      QorListValQorBaseUnknown_var one;
      // The handle is copied before the erase destroys the entry that holds it.
      one.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pending[i].object)));
      pending.erase(pending.begin() + long(i));
      ObjectCCP_SPEC::BoundaryRemove(ioBoundary, &one, iFormat);
      changed = true;
      break;
    }
  }
  return 0;
}

int QorMfDefaultObjectCCP::Remove(QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat)
{
  // Each removed feature leaves the procedural view in its life cycle (QorMf3DGeometricalElement).
  PendingRemovals().clear();
  return ObjectCCP_SPEC::Remove(iObjects, iFormat);
}

// Clears computed data from the feature and from result solids in its feature list, then marks
// them out of date so that the next update computes them again. Returns 0 when the object is not a
// specification object, otherwise 1.
int QorMfDefaultObjectCCP::RemoveGeneratedResults()
{
  QorISpecObject_var self = SpecOf(GetImpl());
  if (!self) return 0;
  std::vector<QorISpecObject_var> holders{self};
  if (auto list = QorMfAttr(self, "_FtrList"))
    for (auto& h : Held(list))
      if (IsResultSolid(h)) holders.push_back(h);
  for (auto& h : holders) {
    for (const char* n : {"_MfResult", "_MfSideResult", "_MfScope", "_MfScopeTag", "_MfNaming", "_MfSig"})
      if (auto a = QorMfAttr(h, n))
        if (a->IsValuated()) a->Unset();
    QorListValQorBaseUnknown_var* all = h->GetImplementationValue("");
    // Bodies and scopes are filtered out while other implementation values are kept. The list is
    // written back only if something was actually dropped.
    QorListValQorBaseUnknown_var nv;
    bool had = false;
    if (all)
      for (auto& o : *all) {
        if (dynamic_cast<QorBody*>(o.Ptr()) || dynamic_cast<QorBrpScope*>(o.Ptr())) had = true;
        else nv.Append(o);
      }
    delete all;
    if (had) h->SetImplementationValue(nv);
    DropSideResult(h);
    h->SetUpToDate(0);
  }
  return 1;
}

// The feature's own refusal comes first, then the search for users outside iObjects. With a Sketch
// used by a Pad, the list {Sketch} gives 0 and a message naming the Pad, while {Sketch, Pad} gives
// 1. S_OK accompanies both answers; E_FAIL means the question could not be put, and oAnswer is
// then still 1.
HRESULT QorMfDefaultObjectCCP::CanBeDeleted(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer,
                                            QorUnicodeString& oMessage)
{
  oAnswer = 1;
  oMessage = QorUnicodeString();
  QorISpecObject_var self = SpecOf(GetImpl());
  if (!self) return E_FAIL;
  if (QorIMechanicalCCP_var m{GetImpl()})
    if (!m->CanBeDeleted(SpecList(iObjects))) {
      oAnswer = 0;
      oMessage = QorUnicodeString((self->GetName().ToUtf8() + " cannot be deleted.").c_str());
      return S_OK;
    }
  for (auto& r : Referencers(self))
    if (!InBoundary(iObjects, r)) {
      oAnswer = 0;
      oMessage = QorUnicodeString((self->GetName().ToUtf8() + " is used by " + r->GetName().ToUtf8() + ".").c_str());
      return S_OK;
    }
  return S_OK;
}

HRESULT QorMfDefaultObjectCCP::CanBeCopied(const QorListValQorBaseUnknown_var&, int& oAnswer, QorUnicodeString& oMessage)
{
  oAnswer = 1;
  oMessage = QorUnicodeString();
  QorISpecObject_var self = SpecOf(GetImpl());
  if (!self) return E_FAIL;
  if (QorIMechanicalCCP_var m{GetImpl()})
    if (!m->CanBeCopied()) {
      oAnswer = 0;
      oMessage = QorUnicodeString((self->GetName().ToUtf8() + " cannot be copied.").c_str());
    }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Destination search of shape features without their own.
class QorMfShapeCCPExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfShapeCCPExt)
public:
  HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
  {
    return QorMfSearchDestination(iPath, oDestination);
  }
};
QOR_IMPLEMENT_CLASS(QorMfShapeCCPExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIMfShapeCCP, QorMfShapeCCPExt)

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorPrtCCP, QorMfDefaultObjectCCP, QorKindCodeExtension, "Pad", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtCCP, "Pocket")
QOR_EXTENSION_OF(QorPrtCCP, "RectPattern")
QOR_EXTENSION_OF(QorPrtCCP, "CircPattern")
QOR_TIE(QorIMechanicalCCP, QorPrtCCP)
QOR_TIE(QorIMfShapeCCP, QorPrtCCP)
QOR_TIE(QorICutAndPastable, QorPrtCCP)
QOR_TIE(QorIMfCCP, QorPrtCCP)
QOR_TIE(QorICCPable, QorPrtCCP)

QorPrtCCP::QorPrtCCP() = default;
QorPrtCCP::~QorPrtCCP() = default;

// Profile comes before Item in the returned list, and a name under which nothing is held is
// skipped.
QorListValQorISpecObject_var QorPrtCCP::GiveMeYourFavoriteSpecifications()
{
  QorListValQorISpecObject_var r;
  QorISpecObject_var self = SpecOf(GetImpl());
  for (const char* n : {"Profile", "Item"})
    if (QorISpecObject_var h = QorMfHeld(QorMfAttr(self, n))) r.Append(h);
  return r;
}

int QorPrtCCP::IsElementValidForPaste(QorPathElement* iPath) { return QorMfPathHoldsSolidBody(iPath); }

namespace {
bool ProfilePlane(const QorISpecObject_var& self, QorMathPlane& oPlane, QorMathPoint& oCentre)
{
  QorISpecObject_var f = self;
  // A feature with an Item, such as a pattern, takes the profile of that item. Only one level is
  // followed.
  if (QorISpecObject_var item = QorMfHeld(QorMfAttr(self, "Item"))) f = item;
  QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(f, "Profile"))));
  if (!prof || FAILED(prof->GetProfilePlane(oPlane))) return false;
  // The plane origin serves as centre unless the profile has a body with a non-empty box. A box
  // from (0,0,0) to (10,20,0) gives (5,10,0), wherever the plane's origin lies.
  oCentre = oPlane.GetOrigin();
  if (QorBody* b = prof->GetProfileBody()) {
    QorMathBox box;
    b->GetBoundingBox(box);
    if (!box.IsEmpty()) oCentre = box.GetCenter();
  }
  return true;
}
}  // namespace

QorMathPoint QorPrtCCP::GetAnchorPoint()
{
  QorMathPlane plane;
  QorMathPoint centre;
  // Without a usable profile the default point is returned, so a caller cannot tell that case from
  // the value alone. GetReferenceNormal follows the same pattern.
  return ProfilePlane(SpecOf(GetImpl()), plane, centre) ? centre : QorMathPoint();
}

QorMathDirection QorPrtCCP::GetReferenceNormal()
{
  QorMathPlane plane;
  QorMathPoint centre;
  return ProfilePlane(SpecOf(GetImpl()), plane, centre) ? plane.GetNormal() : QorMathDirection();
}

// Never refuses by itself. Whether the feature can go is then settled by the check on its users in
// the base class.
int QorPrtCCP::CanBeDeleted(const QorListValQorISpecObject_var&) { return 1; }
int QorPrtCCP::CanBeCopied() { return 1; }

HRESULT QorPrtCCP::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  return QorMfSearchDestination(iPath, oDestination);
}

// ---------------------------------------------------------------------------------------------
// Life cycle of mechanical features.
QOR_IMPLEMENT_CLASS(QorMf3DGeometricalElement, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(LifeCycleObject, QorMf3DGeometricalElement)

QorMf3DGeometricalElement::QorMf3DGeometricalElement() = default;
QorMf3DGeometricalElement::~QorMf3DGeometricalElement() = default;

void QorMf3DGeometricalElement::remove(int iMode)
{
  // Mode 1: the document closes; nothing to repair.
  if (iMode != 0) return;
  // Pending entries hold handles to objects that may be the one going away, so they are dropped
  // first.
  PendingRemovals().clear();
  QorISpecObject_var self = SpecOf(GetImpl());
  if (!self) return;
  QorMfForgetBuildRecord(GetImpl());
  // The feature leaves the procedural view while it can still be found in its body. Bodies and
  // features outside a body have no place there to give up.
  if (!IsBody(self) && BodyOf(self))
    if (QorIPrtProceduralView_var pv{GetImpl()}) pv->Remove();
  QorMfSetSideResult(self, QorListValQorBaseUnknown_var(), nullptr);
  // Stops only when there are neither result bodies nor a scope; either one alone is enough to
  // need the cleanup below.
  if (QorMfGetResultBodies(self).Size() == 0 && !QorMfFindScopeOf(self)) return;
  QorMfDeleteScope(QorIContainer_var(), self);
  QorMfSetResultBodies(self, QorListValQorBaseUnknown_var());
}
