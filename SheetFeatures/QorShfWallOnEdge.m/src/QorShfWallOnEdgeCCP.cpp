// The wall on edge in copy, paste and isolation: it is pasted onto an edge, a pasted copy drops the results
// it was copied with, and isolation leaves its wall and bend as plain features where it stood.
#include "QorEShmCCP.h"
#include "QorShfInternal.h"
#include "QorShfWallOnEdgeData.h"

#include "QorIBend.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

namespace {
// Any member may stay null: all three when the feature offers no QorIShmAutoFeature, the bend
// alone when only a wall was generated. Callers test each handle before using it.
struct Generated {
  QorIShmGenerativeFeature_var generator;
  QorISpecObject_var wall, bend;
};

// The generator is looked for on the folded component, not on the wall on edge itself, while the
// wall and bend come from the feature's generated lists. These lists count from 1, and only the
// first wall and first bend are taken.
Generated GeneratedOf(const QorISpecObject_var& iWallOnEdge)
{
  Generated g;
  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(iWallOnEdge));
  if (!automatic) return g;
  QorISpecObject_var folded;
  automatic->GetFoldedComponent(folded);
  g.generator = QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(folded));
  QorListValQorISpecObject_var walls, bends;
  automatic->ListGeneratedFeatures(QorIWall::ClassName(), walls);
  automatic->ListGeneratedFeatures(QorIBend::ClassName(), bends);
  if (walls.Size()) g.wall = walls[1];
  if (bends.Size()) g.bend = bends[1];
  return g;
}

// A null current feature, or a part that cannot be reached, leaves the part's current feature as
// it is.
void SetCurrent(const QorISpecObject_var& iFeature, const QorISpecObject_var& iCurrent)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var part = mechanical ? mechanical->GetPart() : QorISpecObject_var();
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)}; management && iCurrent)
    management->SetCurrentFeature(iCurrent);
}
}  // namespace

class QorEShfWallOnEdgeCCP : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfWallOnEdgeCCP)
public:
  QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications() override;
  int IsElementValidForPaste(QorPathElement* iPath) override;
  int CanBeCopied() override { return 1; }
  HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination) override;
  virtual int RemoveGeneratedResults();
  using QorEShmCCP::CanBeCopied;
  using QorEShmCCP::GiveMeYourFavoriteSpecifications;
};

QOR_IMPLEMENT_CLASS(QorEShfWallOnEdgeCCP, QorEShmCCP, QorKindDataExtension, "WallOnEdge", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfWallOnEdgeCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfWallOnEdgeCCP)
QOR_TIE(QorIMfCCP, QorEShfWallOnEdgeCCP)

QorListValQorISpecObject_var QorEShfWallOnEdgeCCP::GiveMeYourFavoriteSpecifications()
{
  QorListValQorISpecObject_var favourite, edges;
  if (QorIWallOnEdge_var data{GetImpl()}) data->GetListOfSpecEdge(edges);
  // Only the first support edge is offered; with no edge, or a null first one, the list goes back
  // empty.
  if (edges.Size() > 0 && edges[1]) favourite.Append(edges[1]);
  return favourite;
}

int QorEShfWallOnEdgeCCP::IsElementValidForPaste(QorPathElement* iPath)
{
  // The path needs an element above its leaf, so a null path or a lone leaf is refused. What the
  // leaf is plays no part here: the answer then depends on this feature having a support edge of
  // its own.
  if (!iPath) return 0;
  iPath->InitToLeafElement();
  if (!iPath->NextFatherElement()) return 0;
  QorListValQorISpecObject_var edges;
  if (QorIWallOnEdge_var data{GetImpl()}) data->GetListOfSpecEdge(edges);
  return edges.Size() > 0 ? 1 : 0;
}

HRESULT QorEShfWallOnEdgeCCP::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  oDestination = QorBaseUnknown_var();
  const HRESULT found = QorShfEdgeDestination(iPath, oDestination);
  // S_FALSE means the path holds no edge, and only then does the base class search. An edge that
  // was found but could not become a feature returns its failure directly.
  return found == S_FALSE ? QorEShmCCP::SearchShapeFeatureDestination(iPath, oDestination) : found;
}

int QorEShfWallOnEdgeCCP::RemoveGeneratedResults()
{
  const QorISpecObject_var self(GetImpl());
  SetCurrent(self, self);
  Generated g = GeneratedOf(self);
  // A wall on edge never built has nothing to give back.
  if (!g.generator) return 0;
  // The bend leaves before the wall it joins, the reverse of the order in which the build appends
  // them.
  if (g.bend) g.generator->RemoveFromResult(g.bend);
  if (g.wall) g.generator->RemoveFromResult(g.wall);
  return 0;
}

// S_FALSE when there is no path or no edge in it, E_FAIL when an edge gives no feature, S_OK with
// the destination set. The output is written only on S_OK, so callers clear it beforehand.
HRESULT QorShfEdgeDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  QorBaseUnknown* found = iPath ? iPath->SearchObject("QorIREdge") : nullptr;
  if (!found) return S_FALSE;
  QorIREdge_var edge(found);
  // The search's own reference is given back only after the handle above has taken its own, so the
  // edge stays alive in between.
  found->Release();
  if (!edge) return E_FAIL;
  QorIFeaturize_var access(static_cast<QorBaseUnknown*>(edge));
  QorISpecObject_var feature = access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
  if (!feature) return E_FAIL;
  // The new feature is built at once, so that the destination handed out already has its result.
  feature->Update(QorIDomain_var());
  oDestination = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(feature));
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------
// Isolation.

class QorEShfWallOnEdgeIsolate : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfWallOnEdgeIsolate)
public:
  int Isolate();
};

QOR_IMPLEMENT_CLASS(QorEShfWallOnEdgeIsolate, QorExtensionAdapter, QorKindDataExtension, "WallOnEdge", "SheetFeatures")
QOR_TIE(QorIIsolate, QorEShfWallOnEdgeIsolate)

int QorEShfWallOnEdgeIsolate::Isolate()
{
  const QorISpecObject_var self(GetImpl());
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(self));
  QorISpecObject_var part = mechanical ? mechanical->GetPart() : QorISpecObject_var();
  QorIPrtPart_var prtPart(static_cast<QorBaseUnknown*>(part));
  // Read before anything is inserted, removed or deleted, since the choice at the end depends on
  // what was current at the start.
  const QorISpecObject_var current = prtPart ? prtPart->GetCurrentFeature() : QorISpecObject_var();
  const bool otherCurrent = current && current != self;
  // Collected while the wall on edge still exists, because its generated lists are read through
  // it.
  Generated g = GeneratedOf(self);
  // The first insertion goes after the preceding feature, or under the mechanical father when
  // nothing precedes.
  QorISpecObject_var anchor = mechanical ? mechanical->GetPreviousFeature() : QorISpecObject_var();
  if (!anchor && mechanical) anchor = mechanical->GetMechanicalFather();
  // What was generated leaves the generator and takes the wall on edge's place; what was never made is
  // skipped.
  for (const QorISpecObject_var& made : {g.wall, g.bend}) {
    if (!made || !g.generator) continue;
    g.generator->TakeOutOfResult(made);
    if (QorIPrtProceduralView_var view{static_cast<QorBaseUnknown*>(made)}) view->Insert(anchor);
    // Each inserted feature becomes the anchor of the next. With P before the wall on edge, the
    // wall goes after P and the bend after the wall, giving P, wall, bend; without a bend the
    // anchor ends on the wall.
    anchor = made;
  }
  if (QorIPrtProceduralView_var view{static_cast<QorBaseUnknown*>(self)}) view->Remove();
  QorListValQorBaseUnknown_var gone;
  gone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(self)));
  (void)QorSpecDelete(gone);
  // The part is updated once the wall on edge is gone. An error thrown here is caught so that the
  // current feature is still set below.
  try {
    if (part) part->Update(QorIDomain_var());
  } catch (QorError* error) {
    error->Flush();  // the isolation stands; the features show their own errors
  }
  // A current feature other than the wall on edge is restored. Otherwise the deleted feature's
  // role passes to the last one inserted, or to the initial anchor if nothing was generated.
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)})
    management->SetCurrentFeature(otherCurrent ? current : anchor);
  return 0;
}
