// Tools of the builds: bodies and cells of features, naming labels of faces, the dimension display.
#include "QorShfTools.h"

#include "QorISheetMetalParameters.h"
#include "QorIShfSolid.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmTopoTools.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorDimensions.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cstdlib>
#include <set>
#include <string>

namespace {
// The sheet-metal feature a component belongs to; the feature itself when it is one.
QorISpecObject_var Owning(const QorISpecObject_var& iFeature)
{
  // A null element or one that is already a sheet-metal feature comes back unchanged. Otherwise
  // its father is returned, or the element itself when it has none, so the result is null only for
  // a null input.
  if (!iFeature || QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))) return iFeature;
  QorISpecObject_var father = QorShmFather(iFeature);
  return father ? father : iFeature;
}

QorBrpScope* ScopeOf(const QorISpecObject_var& iElement)
{
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iElement));
  return element ? element->GetScope() : nullptr;
}

// The scope naming a cell of an element's result or of its side result (the pieces it keeps beside it): the side
// result's where it names the cell, else the element's.
QorBrpScope* ScopeOf(const QorISpecObject_var& iElement, const QorCell* iCell)
{
  QorBrpScope* side = iCell ? QorMfFindSideScopeOf(iElement) : nullptr;
  return side && !side->IdentitiesOf(iCell).empty() ? side : ScopeOf(iElement);
}

// Only the first character counts, so "1", "12" and "2a" qualify while "3" and the empty label do
// not.
bool TopBottomLabel(const std::string& iLabel) { return !iLabel.empty() && (iLabel[0] == '1' || iLabel[0] == '2'); }

// The creating tags written in a cell's identities ("T<tag>|...").
std::set<unsigned int> CreatingTags(const QorBrpScope* iScope, const QorCell* iCell)
{
  std::set<unsigned int> tags;
  if (!iScope) return tags;
  // strtoul stops at the first character that is not a digit, so "T12|..." yields 12. The set
  // keeps a tag once however many identities repeat it.
  for (const std::string& id : iScope->IdentitiesOf(iCell))
    if (id.size() > 1 && id[0] == 'T') tags.insert(static_cast<unsigned int>(std::strtoul(id.c_str() + 1, nullptr, 10)));
  return tags;
}
}  // namespace

// Overwrites oBody in both cases: with the result body and 1, or with null and 0. Methods below
// rely on a null feature giving a null body.
int QorShfTools::GetBody(const QorISpecObject_var& iFeature, QorBody_var& oBody)
{
  oBody = QorBody_var(iFeature ? QorMfGetResultBody(iFeature) : nullptr);
  return oBody ? 1 : 0;
}

void QorShfTools::UpdateDimOf(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var owner = Owning(iFeature);
  if (!owner) return;
  QorIDimVisualization_var visualization(static_cast<QorBaseUnknown*>(owner));
  QorIDimProvider_var provider(QorIContainer_var(owner->GetFeatContainer(), QorAdopt).Ptr());
  // Registration needs both interfaces, one from the owning feature and one from its container.
  // When either is absent the call silently does nothing.
  if (visualization && provider) visualization->Register(provider);
}

// The return value says whether the face carries labels, not whether it is top or bottom; that
// answer is in oTopBottom. A face labelled only "3" returns 1 with oTopBottom at 0.
int QorShfTools::IsATopBottomFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oTopBottom)
{
  oTopBottom = 0;
  QorBrpScope* scope = ScopeOf(iElement, iFace);
  if (!scope || !iFace) return 0;
  const std::vector<std::string> labels = scope->GetLabels(iFace);
  if (labels.empty()) return 0;
  for (const std::string& label : labels)
    if (TopBottomLabel(label)) oTopBottom = 1;
  return 1;
}

// E_FAIL means no scope was found for the element. A null face or one without identities is still
// S_OK with the three flags at 0, so callers must read oNamed. Being named depends on identities
// here, whereas IsATopBottomFace asks for labels.
HRESULT QorShfTools::analyseFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oNamed,
                                 unsigned char& oBySheetMetal, unsigned char& oTopBottom)
{
  oNamed = oBySheetMetal = oTopBottom = 0;
  QorBrpScope* scope = ScopeOf(iElement, iFace);
  if (!scope) return E_FAIL;
  if (!iFace || scope->IdentitiesOf(iFace).empty()) return S_OK;
  oNamed = 1;
  for (const std::string& label : scope->GetLabels(iFace))
    if (TopBottomLabel(label)) oTopBottom = 1;
  // One creating tag that leads to a component or a member is enough to set oBySheetMetal. Tags
  // whose maker cannot be found are skipped.
  for (unsigned int tag : CreatingTags(scope, iFace)) {
    QorISpecObject_var maker(QorMfFindSpecObject(tag, static_cast<QorBaseUnknown*>(iElement)), QorAdopt);
    if (!maker) continue;
    if (QorIShmComponent_var(static_cast<QorBaseUnknown*>(maker)) || QorIShmMember_var(static_cast<QorBaseUnknown*>(maker)))
      oBySheetMetal = 1;
  }
  return S_OK;
}

// A feature that is not a component leaves the result null, which GetBody turns into a null body,
// so callers must test what they receive.
QorBody_var QorShfTools::GetBodyIn(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var result;
  if (component) component->GetResultIN(iView, result);
  QorBody_var body;
  GetBody(result, body);
  return body;
}

QorBody_var QorShfTools::GetDualShape(const QorISpecObject_var& iFeature)
{
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var dual;
  if (component) component->GetDual(dual);
  QorBody_var body;
  GetBody(dual, body);
  return body;
}

// Succeeds only for a list of exactly one element, and then deletes the list, so the caller must
// not use it again. On a 0 return, for instance with two elements, the list is untouched and still
// the caller's.
int QorShfTools::GetFirstElementFromList(QorListValQorBaseUnknown_var* iList, QorBaseUnknown_var& oElement)
{
  if (!iList || iList->Size() != 1) return 0;
  oElement = (*iList)[1];
  delete iList;
  return 1;
}

int QorShfTools::GetCells(const QorISpecObject_var& iFeature, short iSide, const QorISpecObject_var& iElement,
                          const QorBody_var& iSource, const QorBody_var& iTarget)
{
  // Side 1 reads the cells named "Bottom" and -1 those named "Top"; another value returns 0 and
  // adds nothing.
  if (iSide != 1 && iSide != -1) return 0;
  return GetCells(iFeature, QorUnicodeString(iSide == 1 ? "Bottom" : "Top"), iElement, iSource, iTarget);
}

int QorShfTools::GetCells(const QorISpecObject_var& iFeature, const QorUnicodeString& iName,
                          const QorISpecObject_var& iElement, const QorBody_var& iSource, const QorBody_var& iTarget)
{
  if (!iTarget) return 0;
  // The domain count taken here decides success at the end: if the target gained no domain the
  // result is 0, whatever AddCell reported.
  const int before = iTarget->GetNumberOfDomains();
  int status = 1;
  QorIMfGeometryAccess_var access(static_cast<QorBaseUnknown*>(iFeature));
  if (access && iElement) {
    QorListPtr<QorCell> cells;
    access->GetNamedCells(iName, iElement, cells);
    // The statuses are multiplied, so 1, 0, 1 gives 0. The loop does not stop at a failure, and
    // cells added before or after it stay in the target.
    for (int i = 1; i <= cells.Size(); ++i) status *= QorShmTopoTools::AddCell(QorCell_var(cells[i]), iSource, iTarget);
  }
  return iTarget->GetNumberOfDomains() > before ? status : 0;
}

// Walks from the part's parameters to the reference feature, its folded component and that
// component's bottom faces. A link that is not found leaves the next handle null and the face list
// empty, so the method returns 0 with oPlane unchanged.
int QorShfTools::GetMfgPlane(const QorISpecObject_var& iFeature, QorMathPlane& oPlane)
{
  if (!iFeature) return 0;
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(GetShePartService(iFeature)));
  QorISpecObject_var reference, folded;
  if (parameters) parameters->GetReferenceFeature(reference);
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(reference));
  if (sheetMetal) sheetMetal->GetComponent(QorShmViewFolded, folded);
  QorIShfSolid_var solid(static_cast<QorBaseUnknown*>(folded));
  QorListPtrQorFace faces;
  int view = QorShmViewFolded;
  if (solid) solid->GetBottomFaces(reference, view, faces);
  // Lists count from 1. Only the first bottom face is examined, and a surface other than a plane
  // fails the cast and gives 0.
  auto* plane = faces.Size() > 0 ? dynamic_cast<QorPlane*>(faces[1]->GetSurface()) : nullptr;
  if (!plane) return 0;
  oPlane = plane->GetMathPlane();
  return 1;
}

unsigned char QorShfTools::IsValidSketch(const QorISketch_var& iSketch)
{
  // The conversion selects the other overload; passing iSketch as it is would call this one again
  // without end.
  return IsValidSketch(QorISpecObject_var(static_cast<QorBaseUnknown*>(iSketch)));
}

unsigned char QorShfTools::IsValidSketch(const QorISpecObject_var& iSketch)
{
  QorBody_var body;
  if (!iSketch || !GetBody(iSketch, body)) return 0;
  return QorShmTopoTools::WireBodyIsValid(body);
}

// Only writes traces, and returns 1 on every path, so the result says nothing about the state of
// the scope.
int QorShfTools::CheckScope(const QorISpecObject_var& iFeature)
{
  QorBrpScope* scope = ScopeOf(iFeature);
  if (!scope || !QorShmActivation()) return 1;
  for (const auto& [cell, identities] : scope->Nodes()) {
    std::string line = "CheckScope - cell of dimension " + std::to_string(cell->GetDimension()) + ":";
    if (identities)
      for (const std::string& id : *identities) line += " " + id;
    QorShmTraceNote(line.c_str());
  }
  return 1;
}

namespace {
// The result of the feature in a view: a component's output, another feature's input.
QorISpecObject_var UnmergedResult(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var result;
  if (component) {
    component->GetResultOUT(iView, result);
  } else if (QorIShmShapeFeatureBody_var shape{static_cast<QorBaseUnknown*>(iFeature)}) {
    result = shape->GetResultIN(iView);
  }
  return result;
}

QorShmViewKind DefinitionView(const QorISpecObject_var& iFeature)
{
  // Anything that is not a member, null included, counts as defined in the folded view.
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(iFeature));
  return member ? member->GetDefinitionView() : QorShmViewFolded;
}

bool SharesIdentity(const std::vector<std::string>& iFirst, const std::vector<std::string>& iSecond)
{
  for (const std::string& id : iFirst)
    for (const std::string& other : iSecond)
      if (id == other) return true;
  return false;
}
}  // namespace

// Pairs the faces of the two unmerged views. Each match appends one face to both lists, so lists
// of equal length on entry stay aligned by position. They are not cleared first, and 1 is returned
// even when nothing is linked.
int QorShfTools::GetLinkedFaces(const QorISpecObject_var& iFeature, QorListPtrQorFace& ioFirst,
                                QorListPtrQorFace& ioSecond) const
{
  const QorShmViewKind own = DefinitionView(iFeature);
  QorIShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(iFeature));
  const QorShmViewKind defined = DefinitionView(shape ? shape->GetFeature() : QorISpecObject_var());
  // The view serves as a truth value here: nonzero searches from flat to folded, zero the other
  // way round.
  const QorShmViewKind firstView = defined ? QorShmViewUnmergedFlat : QorShmViewUnmergedFolded;
  const QorShmViewKind secondView = defined ? QorShmViewUnmergedFolded : QorShmViewUnmergedFlat;
  // x takes the faces of the first body and y those of the second. The references swap the
  // caller's lists when the feature's own view differs from the one it is defined in.
  QorListPtrQorFace& x = own == defined ? ioFirst : ioSecond;
  QorListPtrQorFace& y = own == defined ? ioSecond : ioFirst;
  const QorISpecObject_var first = UnmergedResult(iFeature, firstView), second = UnmergedResult(iFeature, secondView);
  QorBrpScope *s1 = ScopeOf(first), *s2 = ScopeOf(second);
  QorBody_var b1, b2;
  GetBody(first, b1);
  GetBody(second, b2);
  if (!s1 || !s2 || !b1 || !b2) return 1;
  QorListPtrQorCell faces1, faces2;
  b1->GetAllCells(faces1, 2);
  b2->GetAllCells(faces2, 2);
  for (int i = 1; i <= faces2.Size(); ++i) {
    auto* p = dynamic_cast<QorFace*>(faces2[i]);
    if (!p) continue;
    const std::vector<std::string> ids = s2->GetIdentities(p);
    // Unnamed faces are dropped before the containment test, so even a face present in both bodies
    // needs an identity to be linked.
    if (ids.empty()) continue;
    // A face held by both bodies pairs with itself. Otherwise the first face of b1 sharing an
    // identity is taken, and several faces of b2 may end up with the same partner.
    QorFace* q = b1->Contains(p) ? p : nullptr;
    for (int k = 1; !q && k <= faces1.Size(); ++k)
      if (SharesIdentity(s1->GetIdentities(faces1[k]), ids)) q = dynamic_cast<QorFace*>(faces1[k]);
    if (!q) continue;
    x.Append(q);
    y.Append(p);
  }
  return 1;
}
