// Bend unfolding: walks the graph away from the reference wall, turning each wall behind a bend into the
// plane of the wall before it and developing the bend zone by its cylindrical transformation.
#include "QorShmMapServices.h"
#include "QorShmMapSupport.h"
#include "QorShmMovedCopy.h"

#include "QorIFlange.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfoRig.h"

#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathTransformation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

using namespace QorShmMapSupport;

QorShmMapBend::~QorShmMapBend() = default;

int QorShmMapBend::UnFlatBend(const QorISpecObject_var&) { return 0; }

namespace {
QorISpecObject_var FeatureOf(QorShmGraphNode* iNode)
{
  QorISpecObject_var feature;
  if (iNode) iNode->GetNodeFeature(feature);
  return feature;
}

bool Same(const QorISpecObject_var& a, const QorISpecObject_var& b) { return a && b && a.Ptr() == b.Ptr(); }

// Copies every domain of the source whose mark is none of the given features, keeping its mark.
void CopyOthers(const QorIContainer_var& iContainer, const QorBody_var& iSource, QorBody_var& ioTarget,
                const QorISpecObject_var& iFirst, const QorISpecObject_var& iSecond)
{
  if (!iSource) return;
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i) {
    QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, iSource->GetDomain(i));
    if (Same(mark, iFirst) || Same(mark, iSecond)) continue;
    QorShmMapTools::AddDomain(iSource, i, ioTarget, mark, nullptr);
  }
}

// A wall's piece less the bend's negative; a copy of the piece when there is no negative. The cut rebuilds only
// the faces the negative reaches: the base of a tray holds every notch its bends cut so far.
QorBody* Cut(QorGeoFactory* iFactory, const QorBody_var& iBody, const QorBody_var& iTool, QorTpkJournalList* iJournal)
{
  if (!iTool || iTool->GetNumberOfDomains() == 0) return QorShmMapTools::SharingCells(iFactory, iBody).Ptr();
  return Boolean(iFactory, 3, iBody.Ptr(), iTool.Ptr(), iJournal, true);
}

// A cut a bend's build made, kept with the factory for its next build: the arguments it read (whose cells the
// next build's must be), the negative shape, the result and its journal.
struct KeptRun {
  std::vector<QorBody_var> read;
  QorBody_var negative, result;
  QorTpkJournalList journal;
};
// A bend's kept cuts: its fixed wall's piece, folded and flattened, and its moving wall's folded piece.
enum class CutOf { fixedFolded, fixedFlattened, movingFolded };
// A move a bend's unbending made, kept likewise: the bodies it read, its transformation's values, the result
// and the journal items it wrote.
struct KeptMove {
  std::vector<QorBody_var> read;
  std::vector<QorBaseUnknown_var> objects;
  std::vector<double> values;
  QorBody_var result;
  QorTpkJournalList journal;
};
// A bend's kept moves: the wall it carries moved into the plane, its zone developed.
enum class MoveOf { carriedWall, zone };
struct KeptCuts : QorGeoFactory::Kept {
  KeptRun runs[3];
  KeptMove moves[2];
};
long cutsTakenAgain = 0, movesTakenAgain = 0;

// What is kept under the key, made empty when asked (none while keeping is off).
template <class T>
T* KeptOf(QorGeoFactory* iFactory, const void* iKey, bool iMake)
{
  auto* kept = dynamic_cast<T*>(iFactory->GetKept(iKey));
  if (!kept && iMake) {
    iFactory->SetKept(iKey, std::make_unique<T>());
    kept = dynamic_cast<T*>(iFactory->GetKept(iKey));
  }
  return kept;
}

KeptCuts* KeptCutsOf(QorGeoFactory* iFactory, const void* iBend, bool iMake)
{
  return KeptOf<KeptCuts>(iFactory, iBend, iMake);
}

KeptRun* KeptRunOf(QorGeoFactory* iFactory, const void* iBend, CutOf iCut, bool iMake)
{
  KeptCuts* kept = KeptCutsOf(iFactory, iBend, iMake);
  return kept ? &kept->runs[static_cast<int>(iCut)] : nullptr;
}

// A move of a body by a bend's unbending (iMake, writing its journal): the one the bend's last build kept when
// it read the same cells, the same objects (held while kept) and the same values (the kept result's cells in a new
// body, its journal items appended to ioJournal), else made and kept. An unfolding, a flap edited, move the same
// walls and zones again.
QorBody_var MoveOrTakeAgain(QorGeoFactory* iFactory, const void* iBend, MoveOf iMove, const std::vector<QorBody*>& iRead,
                            const std::vector<QorBaseUnknown*>& iObjects, const std::vector<double>& iValues,
                            QorTpkJournalList* ioJournal, const std::function<QorBody_var(QorTpkJournalList*)>& iMake)
{
  KeptCuts* cuts = KeptCutsOf(iFactory, iBend, false);
  KeptMove* kept = cuts ? &cuts->moves[static_cast<int>(iMove)] : nullptr;
  bool same = kept && kept->result && kept->values == iValues && kept->read.size() == iRead.size() &&
              kept->objects.size() == iObjects.size();
  for (size_t i = 0; same && i < iObjects.size(); ++i) same = kept->objects[i].Ptr() == iObjects[i];
  for (size_t i = 0; same && i < iRead.size(); ++i) same = QorShmMapTools::SameCells(kept->read[i].Ptr(), iRead[i]);
  if (same) {
    if (ioJournal) kept->journal.Duplicate(ioJournal);
    ++movesTakenAgain;
    return QorShmMapTools::SharingCells(iFactory, kept->result);
  }
  QorTpkJournalList journal;
  QorBody_var made = iMake(&journal);
  if (ioJournal) journal.Duplicate(ioJournal);
  cuts = KeptCutsOf(iFactory, iBend, true);
  if (!cuts) return made;
  kept = &cuts->moves[static_cast<int>(iMove)];
  kept->read.assign(iRead.begin(), iRead.end());
  kept->objects.assign(iObjects.begin(), iObjects.end());
  kept->values = iValues;
  kept->result = made;
  kept->journal.Clear();
  journal.Duplicate(&kept->journal);
  return made;
}

// An axis's origin and directions appended to the values.
void AddValues(std::vector<double>& ioValues, const QorMathAxis& iAxis)
{
  const QorMathPoint o = iAxis.GetOrigin();
  ioValues.insert(ioValues.end(), {o.GetX(), o.GetY(), o.GetZ()});
  for (const QorMathDirection& d : {iAxis.GetFirstDirection(), iAxis.GetSecondDirection(), iAxis.GetThirdDirection()})
    ioValues.insert(ioValues.end(), {d.GetX(), d.GetY(), d.GetZ()});
}

// Whether iNew is iKept made anew: cell for cell at the same places to a hair, its edges as long, its faces but
// planes and cylinders (which their paired edges and boxes fix) through the same points. oPairs: each cell of
// iKept and its counterpart.
bool MadeAnew(QorBody* iKept, QorBody* iNew, QorShmCellMap& oPairs)
{
  const double hair = 1e-9;
  if (!QorShmMovedCopy::PairCells(iKept, iNew, QorMathTransformation(), hair, oPairs)) return false;
  for (const auto& [kept, made] : oPairs) {
    if (kept == made) continue;
    if (auto* e = dynamic_cast<const QorEdge*>(kept)) {
      if (std::fabs(e->GetLength() - static_cast<QorEdge*>(made)->GetLength()) > hair) return false;
    } else if (auto* f = dynamic_cast<const QorFace*>(kept)) {
      const QorSurface* surface = f->GetSurface();
      if (dynamic_cast<const QorPlane*>(surface) || dynamic_cast<const QorCylinder*>(surface)) continue;
      QorMathPoint a, b;
      if (!f->GetSamplePoint(a) || !static_cast<QorFace*>(made)->GetSamplePoint(b) || a.DistanceTo(b) > hair)
        return false;
    }
  }
  return true;
}

// The cut the bend's last build kept, taken again when the arguments read hold the same cells as then and the
// negative shape is the kept one or that one made anew: the kept result's cells in a new body, its journal
// appended to oJournal (when given) with the kept negative's cells replaced by their counterparts. Null otherwise.
QorBody_var TakeAgain(QorGeoFactory* iFactory, const void* iBend, CutOf iCut, const std::vector<QorBody*>& iRead,
                      const QorBody_var& iNegative, QorTpkJournalList* oJournal)
{
  const KeptRun* kept = KeptRunOf(iFactory, iBend, iCut, false);
  if (!kept || !kept->result || !iNegative || kept->read.size() != iRead.size()) return QorBody_var();
  for (size_t i = 0; i < iRead.size(); ++i)
    if (!QorShmMapTools::SameCells(kept->read[i].Ptr(), iRead[i])) return QorBody_var();
  QorShmCellMap pairs;
  if (kept->negative.Ptr() != iNegative.Ptr() && !MadeAnew(kept->negative.Ptr(), iNegative.Ptr(), pairs))
    return QorBody_var();
  QorBody_var result = QorShmMapTools::SharingCells(iFactory, kept->result);
  if (oJournal) QorShmMovedCopy::ReplaceOrigins(kept->journal, pairs, *oJournal);
  ++cutsTakenAgain;
  return result;
}

// Keeps the cut for the bend's next build (or lets go what was kept when there is none).
void Keep(QorGeoFactory* iFactory, const void* iBend, CutOf iCut, const std::vector<QorBody*>& iRead,
          const QorBody_var& iNegative, const QorBody_var& iResult, const QorTpkJournalList& iJournal)
{
  KeptRun* kept = KeptRunOf(iFactory, iBend, iCut, true);
  if (!kept) return;
  kept->read.clear();
  kept->negative = kept->result = QorBody_var();
  kept->journal.Clear();
  if (!iResult || !iNegative || iNegative->GetNumberOfDomains() == 0) return;
  kept->read.assign(iRead.begin(), iRead.end());
  kept->negative = iNegative;
  kept->result = iResult;
  QorShmMovedCopy::ReplaceOrigins(iJournal, QorShmCellMap(), kept->journal);
}

// The wall's piece less the negative: the cut the bend's last build kept when it reads the same, else cut and
// kept.
QorBody_var CutOrTakeAgain(QorGeoFactory* iFactory, const void* iBend, CutOf iCut, const QorBody_var& iPiece,
                           const QorBody_var& iNegative, QorTpkJournalList& oJournal)
{
  if (QorBody_var again = TakeAgain(iFactory, iBend, iCut, {iPiece.Ptr()}, iNegative, &oJournal)) return again;
  QorBody_var cut = Cut(iFactory, iPiece, iNegative, &oJournal);
  Keep(iFactory, iBend, iCut, {iPiece.Ptr()}, iNegative, cut, oJournal);
  return cut;
}

// A bend's flattened fixed cut is a copy of its folded cut on the same geometry, cell for cell in the bodies'
// order: the next bend cutting the same wall reads both as its folded and its flattened piece, and pairs their
// cells. The last few such copies are kept, under one key, with the bodies holding the cells.
struct KeptCopy {
  QorBody_var folded, flat;
};
struct KeptCopies : QorGeoFactory::Kept {
  std::deque<KeptCopy> last;
};
const char copiesKey = 0;
long pairingsTakenAgain = 0;

void KeepCopy(QorGeoFactory* iFactory, QorBody* iFolded, QorBody* iFlat)
{
  auto* kept = KeptOf<KeptCopies>(iFactory, &copiesKey, true);
  if (!kept) return;
  kept->last.push_back({QorBody_var(iFolded), QorBody_var(iFlat)});
  if (kept->last.size() > 4) kept->last.pop_front();
}

// The cells of a folded piece paired with those of its flattened piece, cell for cell in the bodies' order. Where
// the bodies hold the cells of a kept copy, the pairs are those of the copy and their places are not compared.
bool PairPieces(QorGeoFactory* iFactory, QorBody* iFolded, QorBody* iFlat, double iResolution, QorShmCellMap& oPairs)
{
  const auto* kept = KeptOf<KeptCopies>(iFactory, &copiesKey, false);
  const bool copy = kept && std::any_of(kept->last.begin(), kept->last.end(), [&](const KeptCopy& k) {
                      return QorShmMapTools::SameCells(k.folded.Ptr(), iFolded) && QorShmMapTools::SameCells(k.flat.Ptr(), iFlat);
                    });
  if (!copy) return QorShmMovedCopy::PairCells(iFolded, iFlat, QorMathTransformation(), iResolution, oPairs);
  oPairs.clear();
  for (int dimension = 0; dimension <= 3; ++dimension) {
    QorListPtrQorCell first, second;
    iFolded->GetAllCells(first, dimension);
    iFlat->GetAllCells(second, dimension);
    if (first.Size() != second.Size()) return oPairs.clear(), false;
    for (int i = 1; i <= first.Size(); ++i) oPairs[first[i]] = second[i];
  }
  ++pairingsTakenAgain;
  return true;
}

// Whether a wall's stored transformation leaves it where it is (rigid, the identity).
bool StaysInPlace(const QorIShmMapTransfo_var& iTransfo)
{
  QorMathTransformation move;
  return RigidMove(iTransfo, QorShmViewFolded, move) && move.IsIdentity();
}

// FP fused with the new piece; the former FP leaves the factory. Without FP (the flattened part is not
// made: it is put together from the pieces when read), nothing.
void FuseInto(QorGeoFactory* iFactory, QorBody_var& ioFlat, QorBody* iPiece, QorTpkJournalList* iJournal)
{
  if (!ioFlat || !iPiece || iPiece->GetNumberOfDomains() == 0) return;
  if (ioFlat->GetNumberOfDomains() == 0) {
    QorBody_var copy = iFactory->CreateBody();
    QorShmMapTools::AddDomains(QorIContainer_var(), QorBody_var(iPiece), copy, QorISpecObject_var(), nullptr);
    copy->Complete();
    if (ioFlat) Remove(iFactory, ioFlat);
    ioFlat = copy;
    return;
  }
  QorBody* fused = Boolean(iFactory, 1, ioFlat.Ptr(), iPiece, iJournal);
  if (!fused) return;
  Remove(iFactory, ioFlat);
  ioFlat = fused;
}
}  // namespace

int QorShmMapBend::FlatBend(QorIContainer_var& iContainer, const QorISpecObject_var& iBend, QorBody_var iFolded,
                            QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var iNegShape1,
                            QorBody_var iNegShape2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                            QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                            QorBody_var& oFourth, QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo)
{
  QorIShmMapRequirements_var req(iBend);
  if (!req || !iFolded || !iFolded->GetGeoFactory()) return 0;
  QorGeoFactory* factory = iFolded->GetGeoFactory();
  QorShmGraph graph;
  int status = req->GetMapGraph(&graph);
  QorISpecObject_var w1, w2;
  req->GetWall1(w1);
  req->GetWall2(w2);

  QorShmGraphRoot* root = nullptr;
  QorShmGraphNode* node = nullptr;
  graph.GetRootAndNode(iBend, root, node);
  unsigned char loopLinked = 0, loopFree = 1;
  if (node) graph.GetNodeState(node, loopLinked, loopFree);
  QorShmGraphRoot* root1 = nullptr;
  graph.GetRoot(1, root1);
  const bool inTree = node && loopFree && root == root1;
  QorShmGraphRootType type = QorShmGraphTree;
  if (root1) root1->GetType(type);
  if (type != QorShmGraphTree) QOR_SHM_MAP_RAISE("Loop in a set of bend");

  QorISpecObject_var fixed = w1, moving = w2;
  QorBody_var fixedNeg = iNegShape1, movingNeg = iNegShape2;
  if (inTree) {
    QorShmGraphNode* father = nullptr;
    node->GetFatherNode(father);
    fixed = FeatureOf(father);
    if (!Same(fixed, w1)) {
      moving = w1;
      fixedNeg = iNegShape2;
      movingNeg = iNegShape1;
    }
  }

  QorBody_var f = Marked(iContainer, factory, fixed, iUMFoldedIn, 0);
  QorBody_var m = Marked(iContainer, factory, moving, iUMFoldedIn, 0);
  if (f->GetNumberOfDomains() == 0 || m->GetNumberOfDomains() == 0) {
    Remove(factory, f);
    Remove(factory, m);
    return 0;
  }
  // The fixed wall's cut: the base of a tray holds every notch its bends cut so far, so a build whose inputs
  // did not change (the part unfolded again, a flap edited) takes the cut its last build made.
  QorTpkJournalList fixedJournal;
  QorBody_var fCut = CutOrTakeAgain(factory, iBend.Ptr(), CutOf::fixedFolded, f, fixedNeg, fixedJournal);
  if (iJ1) fixedJournal.Duplicate(iJ1);
  // The moving wall's cut likewise: a flap edited, the bends after it cut the same flaps.
  QorTpkJournalList movingJournal;
  QorBody_var mCut = CutOrTakeAgain(factory, iBend.Ptr(), CutOf::movingFolded, m, movingNeg, movingJournal);
  if (iJ1) movingJournal.Duplicate(iJ1);
  // The walls' pieces leave the factory when this build ends, thrown through or not; the fixed wall's cut is
  // kept for its flattened cut until then.
  struct Done {
    QorShmMapBend& bend;
    QorGeoFactory* factory;
    QorBody* bodies[4];
    ~Done()
    {
      bend._fixedCut = {};
      for (QorBody* b : bodies) Remove(factory, b);
    }
  } done{*this, factory, {f.Ptr(), fCut.Ptr(), m.Ptr(), mCut.Ptr()}};

  if (!oUMFolded) oUMFolded = factory->CreateBody();
  CopyOthers(iContainer, iUMFoldedIn, oUMFolded, fixed, moving);
  if (fCut) QorShmMapTools::AddDomains(iContainer, fCut, oUMFolded, fixed, nullptr);
  if (mCut) QorShmMapTools::AddDomains(iContainer, mCut, oUMFolded, moving, nullptr);
  QorShmMapTools::AddDomains(iContainer, iFolded, oUMFolded, iBend, nullptr);
  oUMFolded->Complete();
  if (!fCut || !mCut) status = 0;

  if (inTree) {
    _fixedCut = {iBend.Ptr(), f.Ptr(), fixedNeg.Ptr(), fCut.Ptr(), &fixedJournal};
    status *= FlatBendInTree(iContainer, iBend, fixed, oUMFolded, iUMFlatIn, iFlatIn, fixedNeg, factory, &graph,
                             oUMFlat, iJ2, oFlat, iJ3, oFourth, iJ4, oListTransfo);
  } else {
    if (!oUMFlat) oUMFlat = factory->CreateBody();
    QorShmMapTools::AddDomains(iContainer, iUMFlatIn, oUMFlat, QorISpecObject_var(), nullptr);
    if (oFlat) QorShmMapTools::AddDomains(iContainer, iFlatIn, oFlat, QorISpecObject_var(), nullptr);
  }
  for (QorTpkJournalList* j : {iJ1, iJ2, iJ3, iJ4})
    if (j) j->Tass();
  return status;
}

int QorShmMapBend::FlatBendInTree(QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                                  const QorISpecObject_var& iFixedWall, QorBody_var iUMFolded, QorBody_var iUMFlatIn,
                                  QorBody_var iFlatIn, QorBody_var iFixedNegShape, QorGeoFactory* iFactory,
                                  QorShmGraph* iGraph, QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                                  QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                                  QorIShmMapListTransfo_var& oListTransfo)
{
  QorIShmMapRequirements_var req(iBend);
  QorIShmMapTransfo_var fixedTransfo = StoredTransfo(req, iFixedWall);
  if (!fixedTransfo) QOR_SHM_MAP_RAISE("Internal Error");
  struct Forget {
    FixedTransfo& fixed;
    ~Forget() { fixed = {}; }
  } forget{_fixedTransfo};
  _fixedTransfo = {iFixedWall.Ptr(), fixedTransfo.Ptr()};

  // The negative shape of the fixed wall in the flattened position.
  QorBody_var nf;
  if (iFixedNegShape && iFixedNegShape->GetNumberOfDomains() > 0) {
    std::unique_ptr<QorTpkJournalList> jt(new QorTpkJournalList);
    if (!fixedTransfo->GetResultBody(QorShmViewFolded, iFixedNegShape, nf, jt.get(), nullptr, nullptr, nullptr,
                                     nullptr))
      QOR_SHM_MAP_RAISE("Internal Error");
    QorShmMapTools tools;
    tools.DuplicateTpkJournal(jt.get(), iJ2, 0);
    tools.DuplicateTpkJournal(jt.get(), iJ3, 0);
  }

  QorBody_var ff = Marked(iContainer, iFactory, iFixedWall, iUMFlatIn, 0);
  QorBody_var a = CutInPlace(ff, nf, fixedTransfo, iFactory, iJ2);
  if (!a) a = Cut(iFactory, ff, nf, iJ2);
  if (!oUMFlat) oUMFlat = iFactory->CreateBody();
  CopyOthers(iContainer, iUMFlatIn, oUMFlat, iFixedWall, QorISpecObject_var());
  if (a) QorShmMapTools::AddDomains(iContainer, a, oUMFlat, iFixedWall, nullptr);

  // The flattened part less the fixed wall's negative, when it is made (oFlat given).
  const bool merged = bool(oFlat);
  if (merged) {
    QorBody_var c = iFactory->CreateBody();
    QorShmMapTools::AddDomains(iContainer, iFlatIn, c, QorISpecObject_var(), nullptr);
    c->Freeze();
    // Without negative shape the copy is the flattened result itself.
    QorBody_var b = nf && nf->GetNumberOfDomains() > 0 && c->GetNumberOfDomains() > 0 ? QorBody_var(Boolean(iFactory, 3, c.Ptr(), nf.Ptr(), iJ3)) : c;
    Remove(iFactory, oFlat);
    oFlat = b;
    if (b.Ptr() != c.Ptr()) Remove(iFactory, c);
  }
  for (QorBody* body : {ff.Ptr(), a.Ptr(), nf.Ptr()}) Remove(iFactory, body);

  int status = RecursiveUnBending(iContainer, iBend, iUMFolded, iFixedNegShape, iFactory, iGraph, req, oUMFlat, iJ2,
                                  oFlat, iJ3, oFourth, iJ4, oListTransfo);
  // Flanges hanging softly on the tree and absent from the unmerged flattened result: flattened now, with
  // the bend's requirements giving their supports' transformations; their status does not count.
  std::vector<QorISpecObject_var> present;
  for (int i = 1; i <= oUMFlat->GetNumberOfDomains(); ++i)
    present.push_back(QorShmMapTools::GetFeature(iContainer, oUMFlat->GetDomain(i)));
  QorShmGraphRoot* root1 = nullptr;
  QorListPtrQorShmGraphNode softNodes;
  if (iGraph && iGraph->GetRoot(1, root1)) root1->GetSoftNodes(softNodes);
  for (QorShmGraphNode* soft : softNodes) {
    const QorISpecObject_var flange = FeatureOf(soft);
    QorIFlange_var flangeData(flange);
    if (!flangeData || std::any_of(present.begin(), present.end(), [&](const QorISpecObject_var& p) { return Same(p, flange); }))
      continue;
    int side = 1;
    double thickness = 0.0;
    flangeData->GetOrientThickFlange(side);
    flangeData->GetThickness(thickness);
    const double d = static_cast<short>(side) * thickness;
    QorBody_var fourth = iFactory->CreateBody();
    QorTpkJournalList journal;
    QorBody_var flatBefore = oFlat;
    QorShmMapFlange().FlatFlangeInTree(iContainer, flange, iUMFolded, oUMFlat, oFlat, iFactory, iGraph, d, d, oUMFlat,
                                       iJ2, oFlat, iJ3, fourth, &journal, oListTransfo, iBend);
    if (flatBefore && flatBefore.Ptr() != oFlat.Ptr()) Remove(iFactory, flatBefore);
    if (!merged && oFlat) {
      Remove(iFactory, oFlat, 0);
      oFlat = QorBody_var();
    }
    Remove(iFactory, fourth, 0);
  }
  oUMFlat->Complete();
  if (oFlat) oFlat->Complete();
  return status;
}

QorBody_var QorShmMapBend::CutInPlace(const QorBody_var& iFlatWall, const QorBody_var& iFlatNeg,
                                      const QorIShmMapTransfo_var& iTransfo, QorGeoFactory* iFactory,
                                      QorTpkJournalList* ioJournal)
{
  const FixedCut& cut = _fixedCut;
  if (!cut.wall || !cut.negative || !cut.cut || !cut.journal || !iFlatWall || !iFlatNeg ||
      iFlatNeg->GetNumberOfDomains() == 0 || !StaysInPlace(iTransfo))
    return QorBody_var();
  // Taken again: the flattened piece, the folded cut and the piece it cut as they were.
  const std::vector<QorBody*> read = {iFlatWall.Ptr(), cut.cut, cut.wall};
  if (QorBody_var again = TakeAgain(iFactory, cut.bend, CutOf::fixedFlattened, read, iFlatNeg, ioJournal))
    return again;
  const QorMathTransformation same;
  const double resolution = iFactory->GetResolution();
  QorShmCellMap pairs, negativePairs;
  if (!PairPieces(iFactory, cut.wall, iFlatWall.Ptr(), resolution, pairs) ||
      !QorShmMovedCopy::PairCells(cut.negative, iFlatNeg.Ptr(), same, resolution, negativePairs))
    return QorBody_var();
  // The cells the cut made are the folded view's, which names them: the flattened view takes copies of them on
  // the same geometry. The cells it kept from the wall are the flattened piece's own, where the flattened view
  // holds copies of them (the copies an earlier bend made), or else shared by both views.
  QorCloneManager copier(iFactory, 0);
  for (const auto& [cell, pair] : pairs)
    copier.Keep(static_cast<QorCell*>(const_cast<QorGeometry*>(cell)), static_cast<QorCell*>(pair));
  pairs.merge(negativePairs);
  copier.Add(cut.cut);
  QorBody* flat = copier.Run() == 0 ? dynamic_cast<QorBody*>(copier.ReadImage(cut.cut)) : nullptr;
  if (!flat || flat->GetNumberOfDomains() == 0) return QorBody_var();
  QorTpkJournalList journal;
  QorShmMovedCopy::MoveJournal(cut.cut, *cut.journal, pairs, QorShmMovedCopy::CellImages(cut.cut, copier), journal);
  Keep(iFactory, cut.bend, CutOf::fixedFlattened, read, iFlatNeg, QorBody_var(flat), journal);
  KeepCopy(iFactory, cut.cut, flat);
  if (ioJournal) QorShmMovedCopy::ReplaceOrigins(journal, QorShmCellMap(), *ioJournal);
  return QorBody_var(flat);
}

int QorShmMapBend::RecursiveUnBending(QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                                      QorBody_var iUMFolded, QorBody_var iNegShape, QorGeoFactory* iFactory,
                                      QorShmGraph* iGraph, QorIShmMapRequirements_var iRequirements,
                                      QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                                      QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                                      QorIShmMapListTransfo_var& oListTransfo)
{
  QorShmGraphRoot* root = nullptr;
  QorShmGraphNode* node = nullptr;
  if (!iGraph || !iGraph->GetRootAndNode(iBend, root, node)) return 0;
  QorShmGraphNode* father = nullptr;
  QorShmGraphNode* son = nullptr;
  node->GetFatherNode(father);
  node->GetSonNode(1, son);
  const QorISpecObject_var f = FeatureOf(father);
  const QorISpecObject_var s = FeatureOf(son);
  QorIShmMapRequirements_var reqB(iBend);
  if (!f || !s || !reqB || !oListTransfo) return 0;

  QorISpecObject_var w1;
  double a = 0.0, l = 0.0;
  QorMathAxis x;
  int status = reqB->GetWall1(w1) * reqB->GetBendAngle(a) * reqB->GetBendLength(l) * reqB->GetAxis(x);
  const bool firstFixed = Same(w1, f);
  const double theta = firstFixed ? a : 360.0 - a;
  const double phi = 360.0 - theta;
  const QorMathTransformation r(QorMathLine(x.GetOrigin(), x.GetThirdDirection()), phi);
  QorMathAxis turned = firstFixed ? x : r * x;
  const QorMathVector d2(turned.GetSecondDirection().GetX(), turned.GetSecondDirection().GetY(),
                         turned.GetSecondDirection().GetZ());
  const QorMathVector t = firstFixed ? d2 * l : d2 * (-l);
  const double alpha = std::fabs(180.0 - std::fabs(180.0 - phi)) * QorDegreeToRadian;
  const QorMathTransformation m = QorMathTransformation(t) * r;

  QorIShmMapTransfo_var tf =
      _fixedTransfo.wall == f.Ptr() ? QorIShmMapTransfo_var(_fixedTransfo.transfo) : StoredTransfo(iRequirements, f);
  QorShmMapTransfoType tfType = 0;
  if (tf) tf->GetType(tfType);
  QorIShmMapTransfoRig_var tfRig(tf);
  if (!tfRig || tfType != QorShmTransfoRigid) return 0;
  double mf[12] = {};
  tfRig->GetMatrix(mf);
  const QorMathTransformation ms = QorMathTransformation(mf) * m;
  double msCoef[12];
  ms.GetCoef(msCoef);
  QorIContainer_var container(iBend->GetFeatContainer(), QorAdopt);
  status *= oListTransfo->AddTransfoRig(container, s, msCoef);

  // The wall behind the bend.
  QorBody_var sFold = Marked(iContainer, iFactory, s, iUMFolded, 0);
  QorIShmMapTransfo_var ts;
  oListTransfo->GetTransfo(s, ts);
  QorBody_var sFlat;
  if (sFold->GetNumberOfDomains() == 0 || !ts) {
    status = 0;
  } else {
    sFlat = MoveOrTakeAgain(iFactory, iBend.Ptr(), MoveOf::carriedWall, {sFold.Ptr()}, {},
                            std::vector<double>(msCoef, msCoef + 12), iJ2, [&](QorTpkJournalList* ioJournal) {
      QorBody_var moved;
      if (!ts->GetResultBody(QorShmViewFolded, sFold, moved, ioJournal, nullptr, nullptr, nullptr, nullptr))
        moved = QorBody_var();
      return moved;
    });
    if (!sFlat) status = 0;
  }
  if (sFlat) {
    QorShmMapTools::AddDomains(iContainer, sFlat, oUMFlat, s, nullptr);
    FuseInto(iFactory, oFlat, sFlat.Ptr(), iJ3);
    KeepFaces(sFlat, iJ3);
    if (iJ3) iJ3->Tass();
  }

  // The bend zone.
  QorIShmMapTransfo_var t1 = Same(w1, f) ? tf : StoredTransfo(iRequirements, w1);
  QorIShmMapTransfoRig_var t1Rig(t1);
  QorMathAxis flatAxis = x;
  if (t1Rig) {
    double c1[12] = {};
    t1Rig->GetMatrix(c1);
    flatAxis = QorMathTransformation(c1) * x;
  } else if (!Same(w1, s)) {
    status = 0;
  }
  status *= oListTransfo->AddTransfoCyl(container, iBend, x, flatAxis, alpha, l);

  QorBody_var bFold = Marked(iContainer, iFactory, iBend, iUMFolded, 0);
  QorBody_var fFold = Marked(iContainer, iFactory, f, iUMFolded, 0);
  QorIShmMapTransfo_var tb;
  oListTransfo->GetTransfo(iBend, tb);
  QorListPtrQorFace faces3;
  QorListPtrQorSurface surfaces;
  QorShmMapTools tools;
  QorListPtrQorCell bendFaces, negFaces, sFaces;
  bFold->GetAllCells(bendFaces, 2);
  if (iNegShape) iNegShape->GetAllCells(negFaces, 2);
  sFold->GetAllCells(sFaces, 2);
  for (QorCell* cell : bendFaces) {
    QorFace* face = static_cast<QorFace*>(cell);
    unsigned char linked = 0;
    reqB->IsALinkedFace(face, iBend, linked);
    if (!linked) continue;
    for (QorListPtrQorCell* list : {&negFaces, &sFaces}) {
      if (!list->Locate(cell)) continue;
      QorFace_var dual;
      tools.GetDualFace(QorFace_var(face), iJ2, dual);
      if (!dual || !dual->GetSurface()) continue;
      faces3.Append(face);
      surfaces.Append(dual->GetSurface()->GetReferenceSurface());
    }
  }
  QorBody_var bFlat;
  if (bFold->GetNumberOfDomains() == 0 || !tb) {
    status = 0;
  } else {
    // The zone developed from the same cells, about the same axes, its linked faces onto the same surfaces.
    std::vector<double> values{alpha, l};
    AddValues(values, x);
    AddValues(values, flatAxis);
    std::vector<QorBaseUnknown*> objects(faces3.begin(), faces3.end());
    objects.insert(objects.end(), surfaces.begin(), surfaces.end());
    bFlat = MoveOrTakeAgain(iFactory, iBend.Ptr(), MoveOf::zone, {bFold.Ptr(), sFold.Ptr()}, objects, values, iJ2,
                            [&](QorTpkJournalList* ioJournal) {
      QorBody_var developed;
      if (!tb->GetResultBody(QorShmViewFolded, bFold, developed, ioJournal, nullptr, nullptr, &faces3, &surfaces))
        developed = QorBody_var();
      return developed;
    });
    if (!bFlat) status = 0;
  }
  if (bFlat) {
    QorShmMapTools::AddDomains(iContainer, bFlat, oUMFlat, iBend, nullptr);
    FuseInto(iFactory, oFlat, bFlat.Ptr(), iJ3);
    KeepFaces(bFlat, iJ3);
    if (iJ3) iJ3->Tass();
  }
  for (QorBody* body : {sFold.Ptr(), sFlat.Ptr(), bFold.Ptr(), bFlat.Ptr(), fFold.Ptr()}) Remove(iFactory, body);

  // Further out: every bend hanging on the carried wall.
  int sons = 0;
  son->GetNbSons(sons);
  for (int i = 1; i <= sons; ++i) {
    QorShmGraphNode* next = nullptr;
    son->GetSonNode(i, next);
    RecursiveUnBending(iContainer, FeatureOf(next), iUMFolded, iNegShape, iFactory, iGraph, iRequirements, oUMFlat, iJ2,
                       oFlat, iJ3, oFourth, iJ4, oListTransfo);
  }
  return status;
}

long QorShmMapBend::GetCutsTakenAgainInProcess() { return cutsTakenAgain; }

long QorShmMapBend::GetMovesTakenAgainInProcess() { return movesTakenAgain; }

long QorShmMapBend::GetPairingsTakenAgainInProcess() { return pairingsTakenAgain; }
