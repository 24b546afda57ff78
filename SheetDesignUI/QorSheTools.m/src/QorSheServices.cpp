// Services of the editor (paths, selection sets) and of a feature's part, and the flange toggles.
#include "SheetDesignUI/QorSheTools.h"
#include "QorSheFeatureCom.h"

#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"

#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorVisualization/QorIGraphicProperties.h"

#include <memory>

namespace {
// Builds the paths by which the editor knows an object, puts them into the selection and highlight
// sets, reaches from a feature to its container, part and body, and switches a flange's sketch or
// guide edge on and off. An instance holds one counted reference to a feature, which may be null.
// A path is the object's own path set under the UI-active path, less the document at its top;
// callers hand it to the editor and then release it. The flange toggles change the flange's data
// first and the highlight after it.
template <class I>
I* Query(QorBaseUnknown* iObject)
{
  void* out = nullptr;
  if (!iObject || FAILED(iObject->QueryInterface(I::ClassId(), &out))) return nullptr;
  return static_cast<I*>(out);
}

// The editor's UI-active path without the document at its top.
QorPathElement UIActivePathWithoutDocument()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorPathElement path = editor ? editor->GetUIActivePath() : QorPathElement();
  QorBaseUnknown* top = path.GetTop();
  // The test looks at the implementation, since the top may be held through an interface pointer
  // that is not itself a QorDocument.
  if (top && dynamic_cast<QorDocument*>(top->GetImpl())) path.RemoveElement(top);
  return path;
}

// The object's own path (its path access) under the objects of iAbove; a copy of iAbove when it has
// none. One reference for the caller.
QorPathElement* PathUnder(const QorPathElement& iAbove, QorBaseUnknown* iObject)
{
  QorIPathAccess_var access(iObject);
  QorPathElement* own = access ? access->GetPathElement() : nullptr;
  if (!own) return new QorPathElement(iAbove);
  // The walk moves a position inside the path, so it runs on a copy of the const argument. It
  // climbs from the leaf and each father lands on top of the last: with part/body above and a
  // pad's own path, body is added first and part second, which gives part/body/pad.
  QorPathElement above(iAbove);
  above.InitToLeafElement();
  for (QorBaseUnknown* o = above.NextFatherElement(); o; o = above.NextFatherElement()) own->AddFatherElement(o);
  return own;
}

// PutIntoHSO uses this to tell a path the caller passed in, which it must not release, from one
// built for the call.
bool IsPath(QorBaseUnknown* iObject) { return iObject && dynamic_cast<QorPathElement*>(iObject); }

// The cells of the first domain of a feature's first result body; a B-rep feature (a picked edge
// made a feature), which holds no body of its own, gives the cells it resolves to.
void GuideCells(const QorISpecObject_var& iFeature, QorListPtrQorCell& oCells)
{
  // Cells are appended and oCells is not emptied first. The B-rep way is taken when there is no
  // body at all; a body without domains gives no cells.
  if (!iFeature) return;
  std::unique_ptr<QorListValQorBaseUnknown_var> results(iFeature->GetImplementationValue("QorBody"));
  auto* body = results && results->Size() ? dynamic_cast<QorBody*>((*results)[1].Ptr()) : nullptr;
  QorDomain* domain = body && body->GetNumberOfDomains() > 0 ? body->GetDomain(1) : nullptr;
  for (int c = 1; domain && c <= domain->GetNumberOfCells(); ++c)
    if (QorCell* cell = domain->GetCell(c)) oCells.Append(cell);
  if (!body)
    if (QorIMfBRep_var brep{static_cast<QorBaseUnknown*>(iFeature)}) (void)brep->GetCells(QorISpecObject_var(), oCells);
}

QorCell* FirstCell(const QorISpecObject_var& iFeature)
{
  // The first cell stands for the whole feature when two guides are compared; null means the
  // feature gave no cells.
  QorListPtrQorCell cells;
  GuideCells(iFeature, cells);
  return cells.Size() ? cells[1] : nullptr;
}

QorIFlangeSketchGenerator_var Generator(const QorISpecObject_var& iFlange)
{
  // The generator is an interface of the profile sketch, not of the flange, so the result is empty
  // when the flange has no profile or the profile lacks that interface.
  QorISpecObject_var profile = QorSheHeld<QorIFlange_var>(iFlange, &QorIFlange::GetProfileSketch);
  return QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(profile));
}
}  // namespace

// The reference gained by the query is kept until the destructor. An object that is no spec object
// leaves _feature null, and the document, container, part and tool then come back empty.
SheetDesignUIServices::SheetDesignUIServices(QorBaseUnknown* iObject) : _feature(Query<QorISpecObject>(iObject)) {}

SheetDesignUIServices::SheetDesignUIServices(const SheetDesignUIServices& iOther) : _feature(iOther._feature)
{
  if (_feature) _feature->AddRef();
}

SheetDesignUIServices& SheetDesignUIServices::operator=(const SheetDesignUIServices& iOther)
{
  // Two instances on the same feature already hold a reference each, so the counts stay as they
  // are.
  if (this == &iOther || _feature == iOther._feature) return *this;
  // The new reference is taken before the old one is given up, so releasing the old feature cannot
  // take the new one with it.
  if (iOther._feature) iOther._feature->AddRef();
  if (_feature) _feature->Release();
  _feature = iOther._feature;
  return *this;
}

SheetDesignUIServices::~SheetDesignUIServices()
{
  if (_feature) _feature->Release();
  _feature = nullptr;
}

QorDocument* SheetDesignUIServices::Document() const
{
  QorILinkableObject_var linkable(static_cast<QorBaseUnknown*>(_feature));
  return linkable ? linkable->GetDocument() : nullptr;
}

QorIPrtContainer_var SheetDesignUIServices::Container() const
{
  if (!_feature) return QorIPrtContainer_var();
  // QorAdopt takes over the reference that GetFeatContainer returns instead of adding a second one
  // that nobody would release.
  QorIContainer_var container(_feature->GetFeatContainer(), QorAdopt);
  return QorIPrtContainer_var(static_cast<QorBaseUnknown*>(container));
}

QorIPrtPart_var SheetDesignUIServices::Part() const
{
  QorIPrtContainer_var container = Container();
  if (!container) return QorIPrtPart_var();
  return QorIPrtPart_var(static_cast<QorBaseUnknown*>(container->GetPart()));
}

QorISpecObject_var SheetDesignUIServices::CurrentFeature() const
{
  QorIPrtPart_var part = Part();
  return part ? part->GetCurrentFeature() : QorISpecObject_var();
}

QorIBasicTool_var SheetDesignUIServices::CurrentTool() const
{
  // Climbs from the current feature through its fathers and stops at the first that is a tool,
  // which may be the current feature itself. The result is empty when the top is reached without
  // one.
  QorISpecObject_var object = CurrentFeature();
  while (object) {
    QorIBasicTool_var tool(static_cast<QorBaseUnknown*>(object));
    if (tool) return tool;
    object = QorISpecObject_var(object->GetFather(), QorAdopt);
  }
  return QorIBasicTool_var();
}

QorIBasicTool_var SheetDesignUIServices::MainTool() const
{
  QorIPrtPart_var part = Part();
  return part ? part->GetMainTool() : QorIBasicTool_var();
}

QorPathElement* SheetDesignUIServices::MakePathElement(QorBaseUnknown* iChild) const
{
  // The caller owns one reference to the result. Without a feature the path is a copy of the
  // UI-active path without its document, and iChild, if given, becomes the new leaf.
  QorPathElement* path = PathUnder(UIActivePathWithoutDocument(), _feature);
  if (iChild) path->AddChildElement(iChild);
  return path;
}

QorFrmEditor* SheetDesignUIServices::Editor() { return QorFrmEditor::GetCurrentEditor(); }

QorPathElement SheetDesignUIServices::ActivePath()
{
  QorFrmEditor* editor = Editor();
  return editor ? editor->GetActivePath() : QorPathElement();
}

QorBaseUnknown* SheetDesignUIServices::ActiveObject()
{
  QorFrmEditor* editor = Editor();
  return editor ? editor->GetActivePath().GetLeaf() : nullptr;
}

QorBaseUnknown* SheetDesignUIServices::UIActiveObject()
{
  QorFrmEditor* editor = Editor();
  return editor ? editor->GetUIActivePath().GetLeaf() : nullptr;
}

QorISpecObject_var SheetDesignUIServices::UIActivePart()
{
  QorFrmEditor* editor = Editor();
  if (!editor) return QorISpecObject_var();
  QorBaseUnknown* found = editor->GetUIActivePath().SearchObject("QorIPrtPart");
  // The smart pointer takes its own reference, so the one from the search is released right after
  // it.
  QorISpecObject_var part(found);
  if (found) found->Release();
  return part;
}

void SheetDesignUIServices::EmptySO()
{
  EmptyCSO();
  EmptyHSO();
  EmptyPSO();
}

void SheetDesignUIServices::EmptyCSO()
{
  if (QorFrmEditor* e = Editor(); e && e->GetCSO()) e->GetCSO()->Empty();
}
void SheetDesignUIServices::EmptyHSO()
{
  if (QorFrmEditor* e = Editor(); e && e->GetHSO()) e->GetHSO()->Empty();
}
void SheetDesignUIServices::EmptyPSO()
{
  if (QorFrmEditor* e = Editor(); e && e->GetPSO()) e->GetPSO()->Empty();
}

namespace {
// The feature's own path added to or removed from one of the editor's sets.
void ChangeSet(QorCSO* (QorFrmEditor::*iSet)() const, QorBaseUnknown* iFeature, bool iAdd)
{
  QorFrmEditor* e = SheetDesignUIServices::Editor();
  QorCSO* set = e ? (e->*iSet)() : nullptr;
  if (!set) return;
  // The path is built anew for a removal as well as for an addition, and this method's reference
  // to it is dropped once the set has been changed.
  QorPathElement* path = SheetDesignUIServices(iFeature).MakePathElement(nullptr);
  if (iAdd)
    set->AddElement(path, 1);
  else
    set->RemoveElement(path, 1);
  path->Release();
}
}  // namespace

void SheetDesignUIServices::PutIntoCSO(QorBaseUnknown* iFeature) { ChangeSet(&QorFrmEditor::GetCSO, iFeature, true); }

void SheetDesignUIServices::RemoveFromCSO(QorBaseUnknown* iFeature)
{
  ChangeSet(&QorFrmEditor::GetCSO, iFeature, false);
}

void SheetDesignUIServices::PutIntoHSO(QorBaseUnknown* iObject)
{
  QorFrmEditor* e = Editor();
  if (!e || !e->GetHSO() || !iObject) return;
  // A path passed in comes back as the same pointer without an extra reference, whereas for
  // another object a new path comes back that has to be released below.
  QorPathElement* path = GivePathElementFrom(iObject);
  if (!path) return;
  e->GetHSO()->AddElement(path, 1);
  if (!IsPath(iObject)) path->Release();
}

void SheetDesignUIServices::RemoveFromHSO(QorBaseUnknown* iFeature)
{
  ChangeSet(&QorFrmEditor::GetHSO, iFeature, false);
}

void SheetDesignUIServices::SetActiveObject(QorBaseUnknown* iObject)
{
  QorFrmEditor* e = Editor();
  if (!e || !iObject) return;
  // A path is given to the editor as it stands and stays the caller's; the release further down
  // concerns a path built here.
  if (auto* path = dynamic_cast<QorPathElement*>(iObject)) {
    e->SetActiveObject(path);
    return;
  }
  QorPathElement* path = GivePathElementFrom(iObject);
  if (!path) return;
  e->SetActiveObject(path);
  path->Release();
}

void SheetDesignUIServices::RefreshUIActiveObject()
{
  QorFrmEditor* e = Editor();
  if (!e) return;
  // The modify event goes to the object on the UI-active path that supports QorIUIActivate. It is
  // released after the dispatch because the event is made from its implementation.
  QorBaseUnknown* found = e->GetUIActivePath().SearchObject("QorIUIActivate");
  if (!found) return;
  if (QorIModelEvents_var events{found}) events->Dispatch(new QorModify(found->GetImpl(), QorModify::ClassId(), 1));
  found->Release();
}

void SheetDesignUIServices::UpdateHeaders(QorBaseUnknown* iPart)
{
  QorFrmEditor* e = Editor();
  if (!e || !iPart) return;
  QorIMMUICmdHeaderManager_var manager(static_cast<QorBaseUnknown*>(e));
  if (manager) manager->UpdateHeaders(iPart);
}

QorPathElement* SheetDesignUIServices::GivePathElementFrom(QorBaseUnknown* iObject)
{
  // Ownership depends on the input: a path is returned unchanged with no reference added, while
  // for another object the caller gets a new path to release. Null gives null.
  if (!iObject) return nullptr;
  if (auto* path = dynamic_cast<QorPathElement*>(iObject)) return path;
  QorPathElement* path = nullptr;
  // A feature with a path leaves here with its path under the active one, so the hidden-object
  // step at the end is not applied to it.
  if (QorIPathAccess_var(iObject)) {
    if (QorISpecObject_var(iObject)) return SheetDesignUIServices(iObject).MakePathElement(nullptr);
    QorIPathAccess_var access(iObject);
    // This first call just finds out whether the object has a path of its own. Its reference is
    // dropped because PathUnder asks for the path again and extends that one.
    if (QorPathElement* own = access->GetPathElement()) {
      own->Release();
      path = PathUnder(UIActivePathWithoutDocument(), iObject);
    } else {
      path = new QorPathElement(UIActivePathWithoutDocument());
      // With no path of its own, the object is hung directly under the active path.
      path->AddChildElement(iObject->GetImpl());
    }
  } else {
    // An object without path access is placed under the active part.
    path = SheetDesignUIServices(UIActivePart()).MakePathElement(iObject);
  }
  // A hidden object is not shown above its leaf.
  QorIGraphicProperties_var graphic(iObject);
  // Implementations are compared because one object can be reached through different interface
  // pointers. An object that is itself the leaf stays, otherwise its path would lose its end.
  if (graphic && graphic->GetShowState() == 0 && path->GetLeaf() &&
      path->GetLeaf()->GetImpl() != iObject->GetImpl())
    path->RemoveElement(iObject);
  return path;
}

void SheetDesignUIServices::InsertRemoveSketch(QorISpecObject_var& ioSketch, QorISpecObject_var& ioFlange)
{
  if (!ioSketch) return;
  QorIFlangeSketchGenerator_var generator = Generator(ioFlange);
  if (!generator) return;
  QorISpecObject_var profile;
  // The profile in use decides the direction of the toggle: picking the same sketch again clears
  // it and drops its highlight, while another sketch becomes the profile and is highlighted.
  generator->GetSketchGeneratorProfile(profile);
  if (profile && profile->GetImpl() == ioSketch->GetImpl()) {
    generator->ClearSketchGeneratorProfile();
    RemoveFromHSO(ioSketch);
  } else {
    generator->SetSketchGeneratorProfile(ioSketch);
    PutIntoHSO(ioSketch);
  }
}

void SheetDesignUIServices::InsertRemoveElemGuide(QorIREdge_var& ioEdge, QorISpecObject_var iFlange)
{
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  QorIFeaturize_var featurize(static_cast<QorBaseUnknown*>(ioEdge));
  if (!flange || !featurize) return;
  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  // Each pick makes a new feature, so comparing features would not show that an edge is already a
  // guide. The update lets the new one resolve to its cell, and the first cells are compared
  // instead.
  QorISpecObject_var edge = featurize->Featurize(MfPermanentBody);
  if (!edge) return;
  edge->Update(QorIDomain_var());
  QorCell* picked = FirstCell(edge);
  QorISpecObject_var same;
  // The search ends at the first match. A pick without a cell matches nothing and is added as a
  // new guide.
  for (int i = 1; picked && i <= guides.Size() && !same; ++i)
    if (FirstCell(guides[i]) == picked) same = guides[i];
  if (same)
    flange->RemoveGuideCurve(same);
  else
    flange->AddGuideCurve(edge);
  // The highlight is rebuilt from nothing after the change, so the cells of a guide just removed
  // do not stay lit.
  EmptyHSO();
  EmptyPSO();
  PutIntoHSO(iFlange);
  HighlightCourbeGuide(iFlange);
  QorIFlangeSketchGenerator_var generator = Generator(iFlange);
  int type = 0;
  QorISpecObject_var profile;
  // The calls run from left to right and fill type and profile on the way; the profile is lit just
  // for generator type 4.
  if (generator && generator->GetSketchGeneratorType(type) && type == 4 &&
      generator->GetSketchGeneratorProfile(profile) && profile)
    PutIntoHSO(profile);
}

void SheetDesignUIServices::HighlightCourbeGuide(QorISpecObject_var iFlange)
{
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  if (!flange) return;
  // Adds to the highlight without emptying it, so a caller that has removed a guide empties the
  // set beforehand.
  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  for (int i = 1; i <= guides.Size(); ++i) {
    QorListPtrQorCell cells;
    GuideCells(guides[i], cells);
    for (int c = 1; c <= cells.Size(); ++c) PutIntoHSO(cells[c]);
  }
}
