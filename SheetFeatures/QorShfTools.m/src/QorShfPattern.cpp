// The folded result of a pattern of stamps: the punch moved to each built instance and stamped into the
// part cut to the instance's region, the regions then applied to the part at once (or, when they cannot
// be, each instance stamped into the body left by the previous one); the formed shells of the instances
// united. Where the unmerged folded view holds the pieces the instances meet, the same is done to those
// pieces (StampPieces), which view 2 then holds in place of the originals, and the folded output is made
// from view 2 when read.
#include "QorShfPattern.h"

#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfStampFit.h"
#include "QorShfStampTrace.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShmUpdateError.h"
#include "QorIStamp.h"
#include "QorShmMapTools.h"
#include "QorShmMovedCopy.h"
#include "QorShmTechnoStampingOperator.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorMathematics/QorMathCurves.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>

namespace {
[[noreturn]] void RaiseUpdate(const char* iText)
{
  QorMfErrUpdate* e = new QorMfErrUpdate();
  e->SetDiagnostic(1, QorUnicodeString(iText));
  QOR_RAISE(e);
}

template <class T> void DeleteHeld(T*& ioPointer)
{
  delete ioPointer;
  ioPointer = nullptr;
}

bool Among(const QorListPtrQorGeometry& iObjects, const QorListPtrQorCell& iCells)
{
  for (QorGeometry* g : iObjects)
    for (QorCell* c : iCells)
      if (static_cast<QorGeometry*>(c) == g) return true;
  return false;
}
}  // namespace

namespace {
std::atomic<bool> copyingMovedInstances{true};
std::atomic<long> copiedInProcess{0};
}  // namespace

long QorShfPattern::GetCopiedInstancesInProcess() { return copiedInProcess; }

void QorShfPattern::SetCopyingMovedInstances(bool iCopying) { copyingMovedInstances = iCopying; }

bool QorShfPattern::IsCopyingMovedInstances() { return copyingMovedInstances; }

QorShfPattern::QorShfPattern()
    : _stampingOperator(nullptr), _grid(nullptr), _transformationOperator(nullptr),
      _booleanJournal(nullptr), _instanceJournal(nullptr), _transformationJournal(nullptr),
      _operatorJournal(nullptr), _creationJournal(nullptr)
{
}

QorShfPattern::~QorShfPattern()
{
  _stampingOperator = nullptr;
  _grid = nullptr;
  _transformationOperator = nullptr;
  _booleanJournal = _instanceJournal = _transformationJournal = _operatorJournal = _creationJournal = nullptr;
  _pattern = QorISpecObject_var();
}

int QorShfPattern::SetPattern(const QorISpecObject_var& iPattern)
{
  _pattern = iPattern;
  return 1;
}

int QorShfPattern::Cleaning()
{
  _pattern = QorISpecObject_var();
  DeleteHeld(_stampingOperator);
  DeleteHeld(_transformationOperator);
  DeleteHeld(_grid);
  DeleteHeld(_booleanJournal);
  DeleteHeld(_instanceJournal);
  DeleteHeld(_transformationJournal);
  DeleteHeld(_operatorJournal);
  DeleteHeld(_creationJournal);
  return 1;
}

QorISpecObject_var QorShfPattern::GetSite()
{
  if (!_pattern) return QorISpecObject_var();
  QorISpecObject_var site = QorShfGetObject(_pattern, "Site");
  if (site) return site;
  QorShfAttrOrAdd(_pattern, "Site", 23, QorAttrIn);
  QorIPrtFactory_var factory(static_cast<QorBaseUnknown*>(_pattern->GetFeatContainer()));
  site = factory ? factory->CreateSite() : QorISpecObject_var();
  if (!site) return site;
  QorShfSetObject(_pattern, "Site", site);
  QorShfAddDescendant(_pattern, site);
  return QorShfGetObject(_pattern, "Site");
}

std::vector<QorMathTransformation> QorShfPattern::InstanceMoves(const QorMathGridOfVectors* iGrid,
                                                                const std::function<QorMathTransformation(int, int)>& iRotation,
                                                                const std::function<bool(int, int)>& iBuilt,
                                                                std::vector<std::pair<int, int>>* oIndices)
{
  std::vector<QorMathTransformation> moves;
  if (oIndices) oIndices->clear();
  const int n1 = iGrid ? iGrid->GetFirstDirectionCount() : 0, n2 = iGrid ? iGrid->GetSecondDirectionCount() : 0;
  for (int j = 0; j < n2; ++j)
    for (int i = 0; i < n1; ++i) {
      if (iBuilt && !iBuilt(i, j)) continue;
      const QorMathVector v = iGrid->GetVector(i + 1, j + 1);
      const QorMathTransformation rotation = iRotation ? iRotation(i, j) : QorMathTransformation();
      QorMathLine axis;
      double angle = 0.0;
      if (!rotation.IsRotation(axis, angle)) angle = 0.0;
      if (v.GetX() == 0.0 && v.GetY() == 0.0 && v.GetZ() == 0.0 && angle == 0.0) continue;
      moves.push_back(QorMathTransformation(v) * rotation);
      if (oIndices) oIndices->emplace_back(i + 1, j + 1);
    }
  return moves;
}

void QorShfPattern::StampOne(StampInputs& iInputs, const QorMathTransformation& iPlace, const QorBody_var& iBody,
                            QorTpkJournalList* ioBooleanJournal, QorTpkJournalList*& oJournal, QorBody_var& oStamped,
                            QorBody_var& oShell)
{
  QorGeoFactory* factory = iInputs.factory;
  _instanceJournal = new QorTpkJournalList();
  _operatorJournal = new QorTpkJournalList();
  _creationJournal = new QorTpkJournalList();
  _transformationJournal = new QorTpkJournalList();
  _transformationOperator = new QorDynCreateTransformation(factory, iInputs.punch, _transformationJournal);
  _transformationOperator->SetMode(1);
  _transformationOperator->SetTransformation(iPlace);
  QorBody_var moved;
  if (_transformationOperator->Run() == 0) moved = _transformationOperator->GetResult();
  DeleteHeld(_transformationOperator);
  if (!moved) RaiseUpdate("Build of Folded Stamp : Cannot move the Punch.");
  _transformationJournal->Tass();
  // The opened faces of the moved punch: the cells created from the punch's opened faces.
  QorListPtrQorCell movedOpened;
  for (int k = 1; k <= _transformationJournal->GetNumberOfElements(); ++k) {
    QorTpkJournalItem* item = _transformationJournal->GetElement(k)->CastToReportItem();
    if (!item || item->GetType() != QorTpkCreation) continue;
    QorListPtrQorGeometry origins;
    item->GetConstructionObjects(origins);
    if (!Among(origins, iInputs.opened)) continue;
    if (QorGeometry* cell = item->GetConstructedObject()) movedOpened.Append(static_cast<QorCell*>(cell));
  }
  _instanceJournal->InsertJournal(_transformationJournal);
  _transformationJournal = nullptr;
  _instanceJournal->Tass();

  QorBody_var body = iBody;
  _stampingOperator = new QorShmTechnoStampingOperator(
      iInputs.factory, iInputs.type, moved, body, iInputs.inputFeature, iInputs.direction, iInputs.thickness,
      iInputs.height, movedOpened, _operatorJournal, ioBooleanJournal, _creationJournal, iInputs.relief,
      iInputs.radius1);
  _stampingOperator->Run();
  _operatorJournal->Tass();
  ioBooleanJournal->Tass();
  _instanceJournal->InsertJournal(_operatorJournal);
  _operatorJournal = nullptr;
  _instanceJournal->Tass();

  oStamped = _stampingOperator->GetBooleanResult();
  oShell = _stampingOperator->GetResult();
  factory->Remove(moved);
  QorBody_var scar;
  if (_stampingOperator->GetScar(scar) && scar) factory->Remove(scar);
  DeleteHeld(_creationJournal);
  DeleteHeld(_stampingOperator);
  oJournal = _instanceJournal;
  _instanceJournal = nullptr;
}

namespace {
// A solid box covering iBox (its sides along the axes).
QorBody_var BoxBody(QorGeoFactory* iFactory, const QorMathBox& iBox)
{
  const QorMathPoint& low = iBox.GetLow();
  QorPlane* plane = iFactory->CreatePlane(low, QorMathVector(1, 0, 0), QorMathVector(0, 1, 0));
  QorBody_var skin;
  {
    QorSkinOperator op(iFactory, plane, iBox, nullptr);
    if (op.Run() == 0) skin = op.GetResult();
  }
  QorBody_var box;
  if (skin) {
    QorTopCreatePrism op(iFactory, skin, QorMathDirection(0, 0, 1), 0.0, iBox.GetDz());
    if (op.Run() == 0) box = op.GetResult();
    iFactory->Remove(skin, 0);
  }
  // The plane leaves the factory's ownership; the box's faces keep it.
  iFactory->Remove(plane);
  if (box) box->Complete();
  return box;
}

bool Meet(const QorMathBox& iA, const QorMathBox& iB)
{
  const QorMathPoint &a0 = iA.GetLow(), &a1 = iA.GetHigh(), &b0 = iB.GetLow(), &b1 = iB.GetHigh();
  return a0.GetX() <= b1.GetX() && b0.GetX() <= a1.GetX() && a0.GetY() <= b1.GetY() && b0.GetY() <= a1.GetY() &&
         a0.GetZ() <= b1.GetZ() && b0.GetZ() <= a1.GetZ();
}

QorMathBox Grown(const QorMathBox& iBox, double iBy)
{
  const QorMathVector by(iBy, iBy, iBy);
  return QorMathBox(iBox.GetLow() - by, iBox.GetHigh() + by);
}

int CellCount(QorBody* iBody, int iDimension)
{
  QorListPtrQorCell cells;
  if (iBody) iBody->GetAllCells(cells, iDimension);
  return cells.Size();
}

using GeometrySet = std::unordered_set<const QorGeometry*>;

// An instance stamped in its region, whose stamping other instances may take moved.
struct StampedRegion {
  size_t index = 0;               // in the instances' lists
  int cutItems = 0;               // the cut's items opening the instance's history
  std::vector<int> switchedOff;   // positions among those that the stamping made inactive
  int cells[4] = {0, 0, 0, 0};    // the piece's cells by dimension
  QorBody* shell = nullptr;       // its formed shell
};

void CountCells(QorBody* iBody, int (&oCells)[4])
{
  for (int d = 0; d <= 3; ++d) oCells[d] = CellCount(iBody, d);
}

void AddAllCells(QorBody* iBody, GeometrySet& ioSet)
{
  for (int d = 0; d <= 3; ++d) {
    QorListPtrQorCell cells;
    if (iBody) iBody->GetAllCells(cells, d);
    for (QorCell* c : cells) ioSet.insert(c);
  }
}

// The cells of the input a cell of a piece comes from (itself when it is one), by the piece's history.
std::set<const QorGeometry*> InputOrigins(QorCell* iCell, const QorTpkJournalList& iHistory, const GeometrySet& iInput)
{
  std::set<const QorGeometry*> origins;
  if (iInput.count(iCell)) origins.insert(iCell);
  QorListPtrQorGeometry firsts;
  iHistory.FindFirsts(iCell, firsts, QorTpkRequestSameDimension);
  for (QorGeometry* g : firsts)
    if (iInput.count(g)) origins.insert(g);
  return origins;
}

// Whether the faces of two paired pieces come from the same faces of the input: the stamping reads the
// classes of the input's faces through the history.
bool SameInputFaces(QorBody* iFirst, const QorTpkJournalList& iFirstHistory, const QorShmCellMap& iPairs,
                    const QorTpkJournalList& iSecondHistory, const GeometrySet& iInput)
{
  QorListPtrQorCell faces;
  iFirst->GetAllCells(faces, 2);
  for (QorCell* a : faces) {
    auto found = iPairs.find(a);
    if (found == iPairs.end()) return false;
    if (InputOrigins(a, iFirstHistory, iInput) !=
        InputOrigins(static_cast<QorCell*>(found->second), iSecondHistory, iInput))
      return false;
  }
  return true;
}

// A body holding iBody's domains, each cell replaced by its image (null when a cell has none).
QorBody_var ImageBody(QorGeoFactory* iFactory, QorBody* iBody, const QorShmCellMap& iImages)
{
  QorBody_var image(iFactory->CreateBody());
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    QorDomain* d = iBody->GetDomain(i);
    int dimension = 0, k1 = 0, k2 = 0;
    d->GetDefinition(dimension, k1, k2);
    QorDomain* copy = image->CreateDomain(dimension, k1, k2);
    for (int j = 1; j <= d->GetNumberOfCells(); ++j) {
      short o = 1;
      auto found = iImages.find(d->GetCell(j, &o));
      QorCell* c = found == iImages.end() ? nullptr : dynamic_cast<QorCell*>(found->second);
      if (!c) {
        iFactory->Remove(image);
        return QorBody_var();
      }
      copy->AddCell(c, o);
    }
    image->AddDomain(copy);
  }
  image->Complete();
  return image;
}

// The stamping of a region moved to another region that holds the same piece moved: the stamped piece and
// the formed shell moved, the instance's journal and the stamping's part of the history (from iFrom on)
// carried over, each cell of the stamping replaced by its image and each cell of the piece, as an origin,
// by its pair in the other piece; the cells of the piece that the stamping kept become modifications of
// their pairs into their images. iOutside: the cells that stay (the input's and the punch's). False, with
// nothing appended, when a journal names other than cells or the move fails.
bool MoveStamping(QorGeoFactory* iFactory, const QorMathTransformation& iMove, const QorShmCellMap& iPairs,
                  QorBody* iStamped, QorBody* iShell, const QorTpkJournalList& iJournal,
                  const QorTpkJournalList& iHistory, int iFrom, const GeometrySet& iOutside,
                  QorTpkJournalList& oJournal, QorTpkJournalList& ioHistory, QorBody_var& oStamped,
                  QorBody_var& oShell)
{
  // One body holds every cell to move, so that a cell shared by several gets one image.
  QorBody_var bag(iFactory->CreateBody());
  GeometrySet held;
  for (QorBody* body : {iStamped, iShell}) {
    if (!body) continue;
    QorShmMapTools::AddDomains(QorIContainer_var(), QorBody_var(body), bag, QorISpecObject_var(), nullptr);
    AddAllCells(body, held);
  }
  std::vector<QorCell*> others[4];
  bool cellsOnly = true;
  auto gather = [&](const QorTpkJournalList& iList, int iStart) {
    for (int i = iStart; cellsOnly && i <= iList.GetNumberOfElements(); ++i) {
      QorTpkJournalItem* item = iList.GetElement(i)->CastToReportItem();
      if (!item) {
        cellsOnly = false;
        break;
      }
      for (const QorListPtrQorGeometry* objects : {&item->GetFirstObjs(), &item->GetLastObjs()})
        for (QorGeometry* g : *objects) {
          QorCell* c = g && g->IsACell() ? static_cast<QorCell*>(g) : nullptr;
          const int dimension = c ? c->GetDimension() : -1;
          if (dimension < 0 || dimension > 3) {
            cellsOnly = false;
            continue;
          }
          if (iOutside.count(c) || !held.insert(c).second) continue;
          others[dimension].push_back(c);
        }
    }
  };
  gather(iJournal, 1);
  gather(iHistory, iFrom);
  if (!cellsOnly) {
    iFactory->Remove(bag);
    return false;
  }
  for (int dimension = 0; dimension <= 3; ++dimension) {
    if (others[dimension].empty()) continue;
    QorDomain* d = bag->CreateDomain(dimension, 3, 3);
    for (QorCell* c : others[dimension]) d->AddCell(c, 1);
    bag->AddDomain(d);
  }
  // The mover holds the images until the journals and bodies that name them do.
  QorShmCellMap images;
  QorBody* movedBag = nullptr;
  QorTransfoManager mover(iMove, iFactory, 0);
  mover.Add(bag.Ptr());
  if (mover.Run() == 0) {
    movedBag = dynamic_cast<QorBody*>(mover.ReadImage(bag.Ptr()));
    for (const QorGeometry* g : held)
      if (QorGeometry* im = mover.ReadImage(const_cast<QorGeometry*>(g))) images[g] = im;
  }
  iFactory->Remove(bag);
  const bool moved = movedBag && images.size() == held.size();
  QorBody_var stamped = moved ? ImageBody(iFactory, iStamped, images) : QorBody_var();
  QorBody_var shell = moved && iShell ? ImageBody(iFactory, iShell, images) : QorBody_var();
  if (movedBag) iFactory->Remove(movedBag);
  if (!stamped || (iShell && !shell)) {
    if (stamped) iFactory->Remove(stamped);
    if (shell) iFactory->Remove(shell);
    return false;
  }
  QorShmMovedCopy::MoveItems(iJournal, 1, iPairs, images, oJournal);
  QorShmMovedCopy::MoveItems(iHistory, iFrom, iPairs, images, ioHistory);
  QorShmMovedCopy::ReportKeptCells(iStamped, iPairs, images, ioHistory);
  oJournal.Tass();
  ioHistory.Tass();
  oStamped = stamped;
  oShell = shell;
  return true;
}
}  // namespace

namespace {
// The instances' formed shells united in one boolean (the union's journal appended to ioJournal when given);
// the shells leave the factory. Null when there is none.
QorBody_var UniteShells(QorGeoFactory* iFactory, std::vector<QorBody_var>& ioShells, QorTpkJournalList* ioJournal)
{
  QorBody_var formed = ioShells.empty() ? QorBody_var() : ioShells.front();
  if (ioShells.size() < 2) return formed;
  std::vector<QorBody*> others;
  for (size_t i = 1; i < ioShells.size(); ++i) others.push_back(ioShells[i].Ptr());
  auto unionJournal = std::make_unique<QorTpkJournalList>();
  QorDynCreateMultiBoolean united(iFactory, QorBooleanUnion, ioShells.front(), std::move(others), unionJournal.get());
  formed = united.Run() == 0 ? QorBody_var(united.GetResult()) : QorBody_var();
  if (formed) formed->Complete();
  for (QorBody_var& shell : ioShells) iFactory->Remove(shell);
  ioShells.clear();
  unionJournal->Tass();
  if (ioJournal) {
    ioJournal->InsertJournal(unionJournal.release());
    ioJournal->Tass();
  }
  return formed;
}
}  // namespace

bool QorShfPattern::StampApart(StampInputs& iInputs, const std::vector<QorMathTransformation>& iPlaces,
                               std::vector<QorTpkJournalList*>& oJournals, QorBody_var& oStamped,
                               std::vector<QorBody_var>& oShells)
{
  QorGeoFactory* factory = iInputs.factory;
  if (iPlaces.size() < 2 || !iInputs.input || !iInputs.punch) return false;
  // Each instance's region: the moved punch's box grown by what the stamp changes around the punch (the
  // formed sheet, the rim fillets), the item's own place included.
  QorMathBox punchBox;
  iInputs.punch->GetBoundingBox(punchBox);
  if (punchBox.IsEmpty()) return false;
  const double reach = std::max(iInputs.radius1, 0.0) + 4.0 * iInputs.thickness;
  std::vector<QorMathBox> regions;
  regions.reserve(iPlaces.size() + 1);
  auto region = [&](const QorMathTransformation& iMove) {
    QorMathBox moved;
    const QorMathPoint &l = punchBox.GetLow(), &h = punchBox.GetHigh();
    for (int k = 0; k < 8; ++k)
      moved.Add(iMove * QorMathPoint(k & 1 ? h.GetX() : l.GetX(), k & 2 ? h.GetY() : l.GetY(), k & 4 ? h.GetZ() : l.GetZ()));
    return Grown(moved, reach);
  };
  for (const QorMathTransformation& place : iPlaces) regions.push_back(region(place));
  // The box bodies cover a tenth more across: the checks take that margin too.
  std::vector<QorMathBox> covered;
  covered.reserve(regions.size() + 1);
  for (const QorMathBox& r : regions) covered.push_back(Grown(r, 0.1 * std::max({r.GetDx(), r.GetDy(), r.GetDz()})));
  const QorMathBox item = region(QorMathTransformation());
  covered.push_back(Grown(item, 0.1 * std::max({item.GetDx(), item.GetDy(), item.GetDz()})));
  // No two regions meet (the item's included): sweep along x.
  std::vector<size_t> order(covered.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return covered[a].GetLow().GetX() < covered[b].GetLow().GetX(); });
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size() && covered[order[j]].GetLow().GetX() <= covered[order[i]].GetHigh().GetX(); ++j)
      if (Meet(covered[order[i]], covered[order[j]])) return false;
  // Every face of the input a region meets is a plane: the seams the regions leave merge back.
  QorListPtrQorCell faces;
  iInputs.input->GetAllCells(faces, 2);
  for (QorCell* c : faces) {
    QorFace* face = dynamic_cast<QorFace*>(c);
    QorMathBox box;
    c->GetBoundingBox(box);
    bool met = false;
    for (size_t i = 0; !met && i + 1 < covered.size(); ++i) met = Meet(box, covered[i]);
    if (met && (!face || !dynamic_cast<QorPlane*>(face->GetSurface()))) return false;
  }

  std::vector<QorBody_var> boxes, pieces, stamped, shells;
  std::vector<QorTpkJournalList*> journals, histories;
  auto dropAll = [&]() {
    for (auto* lists : {&journals, &histories})
      for (QorTpkJournalList*& j : *lists) DeleteHeld(j);
    for (auto* bodies : {&boxes, &pieces, &stamped, &shells})
      for (QorBody_var& b : *bodies)
        if (b) factory->Remove(b);
    DeleteHeld(_transformationOperator);
    DeleteHeld(_stampingOperator);
    DeleteHeld(_instanceJournal);
    DeleteHeld(_operatorJournal);
    DeleteHeld(_creationJournal);
    DeleteHeld(_transformationJournal);
  };
  double added = 0.0;
  int addedFaces = 0, addedEdges = 0;
  const bool copying = IsCopyingMovedInstances();
  const double tolerance = factory->GetResolution();
  GeometrySet inputCells, outside;
  if (copying) {
    AddAllCells(iInputs.input, inputCells);
    outside = inputCells;
    AddAllCells(iInputs.punch, outside);
  }
  std::vector<StampedRegion> stampedRegions;
  try {
    for (size_t i = 0; i < iPlaces.size(); ++i) {
      QorBody_var box = BoxBody(factory, regions[i]);
      if (!box) {
        dropAll();
        return false;
      }
      boxes.push_back(box);
      // The part cut to the region; its history opens the instance's boolean history, so that the
      // region's faces lead back to the input's.
      auto history = new QorTpkJournalList();
      histories.push_back(history);
      QorBody_var piece;
      {
        QorDynCreateBoolean cut(factory, QorBooleanIntersection, iInputs.input, box, history);
        if (cut.Run() == 0) piece = cut.GetResult();
      }
      history->Tass();
      if (!piece || CellCount(piece, 2) == 0) {
        dropAll();
        return false;
      }
      piece->Complete();
      pieces.push_back(piece);
      QorTpkJournalList* journal = nullptr;
      QorBody_var result, shell;
      const int cutItems = history->GetNumberOfElements();
      int cells[4];
      CountCells(piece, cells);
      // An instance whose piece is another's moved, from the same faces of the input, takes its stamping moved.
      for (size_t r = 0; copying && !result && r < stampedRegions.size(); ++r) {
        const StampedRegion& ref = stampedRegions[r];
        if (!std::equal(cells, cells + 4, ref.cells) || ref.cutItems != cutItems) continue;
        const QorMathTransformation move = iPlaces[i] * iPlaces[ref.index].Inverse();
        QorShmCellMap pairs;
        if (!QorShmMovedCopy::PairCells(pieces[ref.index].Ptr(), piece, move, tolerance, pairs) ||
            !SameInputFaces(pieces[ref.index].Ptr(), *histories[ref.index], pairs, *history, inputCells))
          continue;
        auto moved = std::make_unique<QorTpkJournalList>();
        if (!MoveStamping(factory, move, pairs, stamped[ref.index].Ptr(), ref.shell, *journals[ref.index],
                          *histories[ref.index], cutItems + 1, outside, *moved, *history, result, shell))
          continue;
        for (int k : ref.switchedOff) history->GetElement(k)->SetActiveMode(0);
        history->Tass();
        journal = moved.release();
        ++_copied;
        ++copiedInProcess;
      }
      if (!result) {
        std::vector<std::pair<QorTpkJournal*, int>> before;
        for (int k = 1; k <= cutItems; ++k) before.emplace_back(history->GetElement(k), history->GetElement(k)->GetActiveMode());
        StampOne(iInputs, iPlaces[i], piece, history, journal, result, shell);
        // A reference for the next instances when the stamping left the cut's items in place.
        StampedRegion ref;
        ref.index = i;
        ref.cutItems = cutItems;
        std::copy(cells, cells + 4, ref.cells);
        bool kept = result && history->GetNumberOfElements() >= cutItems;
        for (int k = 1; kept && k <= cutItems; ++k) {
          kept = history->GetElement(k) == before[k - 1].first;
          if (kept && before[k - 1].second && !history->GetElement(k)->GetActiveMode()) ref.switchedOff.push_back(k);
        }
        ref.shell = shell.Ptr();
        if (kept && copying) stampedRegions.push_back(ref);
      }
      journals.push_back(journal);
      stamped.push_back(result);
      if (shell) shells.push_back(shell);
      if (!result) {
        dropAll();
        return false;
      }
      added += result->GetVolume() - piece->GetVolume();
      addedFaces += CellCount(result, 2) - CellCount(piece, 2);
      addedEdges += CellCount(result, 1) - CellCount(piece, 1);
    }
  } catch (QorError*) {
    // The instance is stamped again into the whole part, where its error, if any, is raised.
    dropAll();
    return false;
  }
  // The regions removed at once, the stamped regions united with the rest at once.
  auto restJournal = std::make_unique<QorTpkJournalList>();
  auto unionJournal = std::make_unique<QorTpkJournalList>();
  QorBody_var rest, assembled;
  {
    std::vector<QorBody*> tools;
    for (QorBody_var& b : boxes) tools.push_back(b.Ptr());
    QorDynCreateMultiBoolean removal(factory, QorBooleanSubtraction, iInputs.input, std::move(tools), restJournal.get());
    if (removal.Run() == 0) rest = removal.GetResult();
  }
  if (rest) {
    rest->Complete();
    // The stamped regions fill the holes the removal left: they meet the rest on faces only.
    std::vector<QorBody*> pieces{rest.Ptr()};
    for (QorBody_var& b : stamped) pieces.push_back(b.Ptr());
    QorDynCreateAssembly union_(factory, std::move(pieces), unionJournal.get());
    if (union_.Run() == 0) assembled = union_.GetResult();
  }
  if (assembled) assembled->Complete();
  // The assembly adds what the pieces added, cell for cell: a seam left unmerged sends back to stamping the
  // instances one after the other.
  const double volume = iInputs.input->GetVolume();
  const bool sound = assembled && CellCount(assembled, 3) == CellCount(iInputs.input, 3) &&
                     CellCount(assembled, 2) == CellCount(iInputs.input, 2) + addedFaces &&
                     CellCount(assembled, 1) == CellCount(iInputs.input, 1) + addedEdges &&
                     std::fabs(assembled->GetVolume() - (volume + added)) <= 1e-6 * std::max(1.0, std::fabs(volume));
  if (rest) factory->Remove(rest);
  if (!sound) {
    if (assembled) factory->Remove(assembled);
    dropAll();
    return false;
  }
  for (QorTpkJournalList* h : histories) _booleanJournal->InsertJournal(h);
  histories.clear();
  restJournal->Tass();
  unionJournal->Tass();
  _booleanJournal->InsertJournal(restJournal.release());
  _booleanJournal->InsertJournal(unionJournal.release());
  _booleanJournal->Tass();
  for (auto* bodies : {&boxes, &pieces, &stamped})
    for (QorBody_var& b : *bodies) factory->Remove(b);
  oJournals = std::move(journals);
  oShells = std::move(shells);
  oStamped = assembled;
  return true;
}

int QorShfPattern::StampInstances(StampInputs& iInputs, QorTpkJournalList* ioJournal, QorBody_var& oStamped,
                                  QorBody_var& oFormed)
{
  if (iInputs.grid) {
    if (_grid != iInputs.grid) delete _grid;
    _grid = iInputs.grid;
    iInputs.grid = nullptr;
  }
  if (!_booleanJournal) _booleanJournal = new QorTpkJournalList();
  _copied = 0;
  QorGeoFactory* factory = iInputs.factory;
  const std::vector<QorMathTransformation> places =
      iInputs.places ? *iInputs.places : InstanceMoves(_grid, iInputs.rotation, iInputs.built);
  // The formed shells of the instances, united once all are stamped.
  std::vector<QorBody_var> shells;
  std::vector<QorTpkJournalList*> journals;
  QorBody_var current = iInputs.input;
  if (!iInputs.apart || !StampApart(iInputs, places, journals, current, shells)) {
    current = iInputs.input;
    _copied = 0;
    try {
      for (const QorMathTransformation& place : places) {
        QorTpkJournalList* journal = nullptr;
        QorBody_var result, shell;
        StampOne(iInputs, place, current, _booleanJournal, journal, result, shell);
        if (current && current.Ptr() != iInputs.input.Ptr()) factory->Remove(current);
        current = result;
        if (shell) shells.push_back(shell);
        journals.push_back(journal);
      }
    } catch (...) {
      for (QorTpkJournalList*& journal : journals) DeleteHeld(journal);
      throw;
    }
  }
  const int built = static_cast<int>(journals.size());
  for (QorTpkJournalList*& journal : journals) {
    if (ioJournal) {
      ioJournal->InsertJournal(journal);
      ioJournal->Tass();
    } else {
      delete journal;
    }
    journal = nullptr;
  }
  oStamped = current;
  if (iInputs.shells) {
    iInputs.shells->insert(iInputs.shells->end(), shells.begin(), shells.end());
    oFormed = QorBody_var();
  } else {
    oFormed = UniteShells(factory, shells, ioJournal);
  }
  return built;
}

void QorShfPattern::GatherInputs(StampInputs& oInputs, QorISpecObject_var& oPunch)
{
  QorIPrtPattern_var pattern(static_cast<QorBaseUnknown*>(_pattern));
  QorISpecObject_var item = pattern ? pattern->GetItem() : QorISpecObject_var();
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(item));
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(_pattern)));
  double thickness = 0.0;
  if (parameters) parameters->GetThickness(thickness);
  if (!(thickness > 0.0)) RaiseUpdate("Build of Folded Stamp : Thickness <= 0.");
  QorISpecObject_var punchFeature;
  if (stamp) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  if (!punch) RaiseUpdate("Build of Folded Stamp : No Punch defined.");
  int type = 0;
  punch->GetType(type);
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(punchFeature);
  QorBody_var punchBody(bodies.Size() == 1 ? dynamic_cast<QorBody*>(static_cast<QorBaseUnknown*>(bodies[1])) : nullptr);
  if (!punchBody) RaiseUpdate("Build Folded of Stamp : Cannot find the associated Punch...");
  // The bound and the memory estimate of every pattern, the punch standing for the copied tool.
  int n1 = 1, n2 = 1;
  if (pattern) pattern->GetGridCounts(n1, n2);
  QorPrtCheckPatternSize(_pattern, punchBody.Ptr(), static_cast<long long>(n1) * n2);
  QorMathPoint origin(0, 0, 0);
  QorMathDirection direction(1, 0, 0);
  punch->GetStampingAxis(origin, direction);
  const QorMathVector d = direction.GetVector();
  if (d.Dot(d) == 0.0) RaiseUpdate("Build Folded of Stamp : Cannot find the Stamping Direction...");

  QorListValQorISpecObject_var openedFaces;
  punch->GetOpenedFaces(openedFaces);
  QorIMfBRep_var punchElement(static_cast<QorBaseUnknown*>(punchFeature));
  for (int k = 1; k <= openedFaces.Size(); ++k) {
    QorIMfBRep_var face(static_cast<QorBaseUnknown*>(openedFaces[k]));
    if (!face) continue;
    QorListPtr<QorCell> cells;
    face->GetCells(punchElement ? punchElement->GetGeometricalElement() : QorISpecObject_var(), cells);
    oInputs.opened.Append(cells);
  }
  QorISpecObject_var relief;
  stamp->GetRelief(relief);
  oInputs.relief = QorIRelief_var(static_cast<QorBaseUnknown*>(relief));
  punch->GetHeight(oInputs.height);
  punch->GetRadius1(oInputs.radius1);
  QorIShapeInOutAccess_var inOut(static_cast<QorBaseUnknown*>(_pattern));
  if (inOut) inOut->GetFeatureInOnCurrentContext(oInputs.inputFeature);
  oInputs.input = QorMfGetInputBody(_pattern);
  if (!oInputs.input) RaiseUpdate("Build Folded of Stamp : Cannot find the Body of the ResultIN...");

  oInputs.factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(_pattern));
  oInputs.type = static_cast<QorShfPunchType>(type);
  oInputs.punch = punchBody;
  oInputs.direction = direction;
  oInputs.thickness = thickness;
  DeleteHeld(_grid);
  _grid = pattern->GetGrid();
  oInputs.rotation = [pattern](int i, int j) {
    QorMathTransformation r;
    pattern->GetInstanceTransformation(i, j, r);
    return r;
  };
  QorIPrtSite_var site(static_cast<QorBaseUnknown*>(GetSite()));
  oInputs.built = [site](int i, int j) { return !site || site->GetInstanceState(i, j) == -1; };
  oPunch = punchFeature;
}

bool QorShfPattern::StampPieces(StampInputs& iInputs, const std::vector<QorMathTransformation>& iPlaces,
                                QorBody* iPieces, QorTpkJournalList* ioJournal, QorShfStampedPieces& oStamped,
                                QorBody_var& oFormed)
{
  QorIPrtPattern_var pattern(static_cast<QorBaseUnknown*>(_pattern));
  const QorISpecObject_var item = pattern ? pattern->GetItem() : QorISpecObject_var();
  QorGeoFactory* factory = iInputs.factory;
  if (!iPieces || iPlaces.empty() || !item || !factory) return false;
  QorIContainer_var container(_pattern->GetFeatContainer(), QorAdopt);
  // The pieces each instance meets; the instances that share a piece go to one group.
  const int count = iPieces->GetNumberOfDomains();
  std::vector<int> root(count + 1);
  for (int d = 0; d <= count; ++d) root[d] = d;
  auto find = [&](int d) {
    while (root[d] != d) d = root[d] = root[root[d]];
    return d;
  };
  std::vector<int> first;
  std::vector<bool> met(count + 1, false);
  first.reserve(iPlaces.size());
  for (const QorMathTransformation& place : iPlaces) {
    const std::vector<int> touched = QorShfPiecesUnderStamp(item, container, factory, iPieces, place);
    if (touched.empty()) return false;
    for (int d : touched) root[find(d)] = find(touched.front()), met[d] = true;
    first.push_back(touched.front());
  }
  std::vector<int> groupOf(count + 1, -1);
  std::vector<std::vector<int>> domains;
  std::vector<std::vector<QorMathTransformation>> places;
  for (size_t i = 0; i < iPlaces.size(); ++i) {
    int& group = groupOf[find(first[i])];
    if (group < 0) group = int(places.size()), places.emplace_back(), domains.emplace_back();
    places[group].push_back(iPlaces[i]);
  }
  for (int d = 1; d <= count; ++d)
    if (met[d]) domains[groupOf[find(d)]].push_back(d);

  const QorISpecObject_var wall = QorShfWallUnderStamp(item);
  std::vector<QorBody_var> shells;
  auto dropShells = [&] {
    for (QorBody_var& shell : shells) factory->Remove(shell);
  };
  for (size_t g = 0; g < places.size(); ++g) {
    auto booleans = std::make_unique<QorTpkJournalList>();
    QorBody_var input;
    try {
      input = QorShfPiecesAsOne(factory, iPieces, domains[g], booleans.get());
    } catch (...) {
      dropShells();
      throw;
    }
    StampInputs in = iInputs;
    in.grid = nullptr;
    in.input = input;
    in.places = places[g];
    // Fused pieces are named through the fuse, which the regions' histories would not hold.
    in.apart = domains[g].size() == 1;
    in.shells = &shells;
    DeleteHeld(_booleanJournal);
    _booleanJournal = booleans.release();
    auto instances = std::make_unique<QorTpkJournalList>();
    QorBody_var stamped, formed;
    try {
      StampInstances(in, instances.get(), stamped, formed);
    } catch (...) {
      factory->Remove(input.Ptr(), 0);
      dropShells();
      throw;
    }
    booleans.reset(_booleanJournal);
    _booleanJournal = nullptr;
    if (!stamped || stamped.Ptr() == input.Ptr()) {
      dropShells();
      RaiseUpdate("Build of Folded Stamp : Topological Problem.");
    }
    factory->Remove(input.Ptr(), 0);
    auto piece = std::make_unique<QorShfStampedPiece>();
    QorShfStampedFrom(container, iPieces, domains[g], iInputs.punch.Ptr(), wall, *piece);
    piece->piece = stamped;
    // From the pieces' and the punch's cells: the instances' sheets, then the booleans.
    instances->Duplicate(&piece->journal);
    booleans->Duplicate(&piece->journal);
    piece->journal.Tass();
    if (ioJournal) {
      ioJournal->InsertJournal(instances.release());
      ioJournal->Tass();
    }
    oStamped.all.push_back(std::move(piece));
  }
  oFormed = UniteShells(factory, shells, ioJournal);
  return true;
}

namespace {
// The instances' places as the pattern's messages tell them, and what keeps an instance from its place.
class Fit {
public:
  Fit(const QorISpecObject_var& iPattern, const std::vector<QorMathTransformation>& iPlaces,
      const std::vector<std::pair<int, int>>& iIndices, QorBody* iSheet)
      : _pattern(iPattern), _indices(iIndices)
  {
    QorIPrtPattern_var pattern(static_cast<QorBaseUnknown*>(iPattern));
    _item = pattern ? pattern->GetItem() : QorISpecObject_var();
    if (pattern) pattern->GetGridCounts(_n1, _n2);
    _regions = QorShfStampRegionsAt(_item, iPlaces);
    for (const QorShfStampRegion& region : _regions) _off.push_back(QorShfRegionOffSheet(region, iSheet));
  }
  void RefuseOffTheSheet() const
  {
    for (size_t k = 0; k < _off.size(); ++k)
      if (_off[k] != 0) RaiseOff(k);
  }
  // A failed stamping told by its first instance whose punch meets the form of a stamp before the pattern (the
  // item's included) or of an instance before it; nothing when none is found. The error caught is released for
  // the one raised.
  void RaiseWhyNot(QorError* iCaught) const
  {
    if (!QorShfStampFaultToTell(iCaught)) return;
    for (size_t k = 0; k < _regions.size(); ++k) {
      if (!_regions[k].known) continue;
      QorUnicodeString other;
      if (const QorISpecObject_var met = QorShfFormMet(_pattern, _regions[k])) other = met->GetName();
      for (size_t m = 0; other.IsEmpty() && m < k; ++m)
        if (_regions[m].known && Overlap(_regions[m], _regions[k]))
          other = QorUnicodeString(("its instance " + Instance(m)).c_str());
      if (!other.IsEmpty()) {
        iCaught->Flush();
        QorShfRaiseUserError("ShfPatternInstanceOverlap",
                             {_pattern->GetName(), Instance(k).c_str(), Place(k), other, ItemName()}, __FILE__, __LINE__);
      }
    }
  }

private:
  // Two instances' forms may meet where their regions do.
  static bool Overlap(const QorShfStampRegion& iA, const QorShfStampRegion& iB) { return iA.box.Meets(iB.box); }
  std::string Instance(size_t k) const
  {
    const auto [i, j] = _indices[k];
    if (_n2 <= 1) return std::to_string(i) + " of " + std::to_string(_n1);
    return std::to_string(i) + ", " + std::to_string(j) + " (first, second direction)";
  }
  QorUnicodeString Place(size_t k) const { return QorUnicodeString(QorShfPlaceText(_regions[k].at).c_str()); }
  QorUnicodeString ItemName() const { return _item ? _item->GetName() : QorUnicodeString(); }
  [[noreturn]] void RaiseOff(size_t k) const
  {
    QorShfRaiseUserError("ShfPatternInstanceOffSheet", {_pattern->GetName(), Instance(k).c_str(), Place(k), ItemName()},
                         __FILE__, __LINE__);
  }

  QorISpecObject_var _pattern, _item;
  std::vector<std::pair<int, int>> _indices;
  int _n1 = 1, _n2 = 1;
  std::vector<QorShfStampRegion> _regions;
  std::vector<int> _off;
};
}  // namespace

// A failed build keeps the solid the part showed: a folded output made when read stays as it was shown, one
// that holds nothing (a new pattern's) passes the part before it on.
void QorShfPattern::KeepFoldedOnFailure()
{
  try {
    QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(_pattern));
    const QorISpecObject_var out = results ? results->GetResultOUT(QorShmViewFolded) : QorISpecObject_var();
    if (!out) return;
    QorMfKeepResultMadeWhenRead(out);
    if (QorMfHasResult(out)) return;
    const QorISpecObject_var in = results->GetResultIN(QorShmViewFolded);
    if (in) QorMfSetResultBodies(out, QorMfGetResultBodies(in));
  } catch (QorError* error) {
    error->Flush();
  }
}

void QorShfPattern::NumberedAsItsInput(const QorISpecObject_var& iPattern)
{
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iPattern));
  if (!results) return;
  const QorISpecObject_var in = results->GetResultIN(QorShmViewFolded), out = results->GetResultOUT(QorShmViewFolded);
  if (!in || !out || !QorMfIsOrderedByIdentity(in)) return;
  // The versions of format 2.0 numbered it in its own order: a part of theirs keeps their numbers.
  if (QorMfNumbersCellsAsFormat20(iPattern)) return;
  const QorListValQorBaseUnknown_var before = QorMfGetResultBodies(in), after = QorMfGetResultBodies(out);
  if (before.Size() == 1 && after.Size() == 1 && before[1].Ptr() == after[1].Ptr()) QorMfMarkOrderedByIdentity(out);
}

int QorShfPattern::BuildStampingPattern()
{
  int result = 1;
  try {
    QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(_pattern));
    QorIShmUpdateError_var updateError(static_cast<QorBaseUnknown*>(_pattern));
    QorIModelEvents_var events(static_cast<QorBaseUnknown*>(_pattern));
    QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(_pattern));
    if (updateError) updateError->UnsetUpdateError();

    StampInputs inputs;
    QorISpecObject_var punchFeature;
    GatherInputs(inputs, punchFeature);
    // What an earlier run kept goes: the flat build takes only what this one makes.
    inputs.factory->SetKept(_pattern->GetImpl(), nullptr);
    std::vector<std::pair<int, int>> indices;
    const std::vector<QorMathTransformation> places = InstanceMoves(_grid, inputs.rotation, inputs.built, &indices);
    // No instance but the item's own: the pattern forms nothing, and the part after it is the part before it.
    if (places.empty()) {
      QorMfDeleteScope(QorIContainer_var(), _pattern);
      QorMfSetResultBodies(_pattern, QorListValQorBaseUnknown_var());
      const QorISpecObject_var out = results ? results->GetResultOUT(QorShmViewFolded) : QorISpecObject_var();
      // Under the names of the part before it, which the features after it read (a scope an earlier build left
      // names cells that are gone).
      if (out && !QorMfPassResultOn(out, inputs.inputFeature)) {
        QorMfDeleteScope(QorIContainer_var(), out);
        QorMfSetResultBodies(out, QorMfGetResultBodies(inputs.inputFeature));
      }
      NumberedAsItsInput(_pattern);
      if (events) events->Dispatch(new QorModify(static_cast<QorBaseUnknown*>(_pattern), QorModify::ClassId(), 1));
      return 0;
    }
    // Where each instance's form goes; an instance whose form would reach past the sheet's edge is refused before
    // any is stamped, as the stamp is.
    const Fit fit(_pattern, places, indices, inputs.input);
    fit.RefuseOffTheSheet();

    QorListValQorISpecObject_var reportInputs;
    QorListValQorUnicodeString keys;
    reportInputs.Append(punchFeature);
    keys.Append(MfKeyNone());
    if (report) report->CreateProcReport(reportInputs, keys, 0, QorISpecObject_var());
    QorTpkJournalList* const journal = report ? report->GetProcJournal() : nullptr;
    QorBody_var stamped, formed;
    // The pieces of the unmerged folded view the instances meet, stamped; else the whole folded part.
    const QorISpecObject_var piecesIn =
        results ? QorShfPiecesOf(results->GetResultIN(QorShmViewUnmergedFolded)) : QorISpecObject_var();
    const QorBody_var pieces = QorShfPiecesBody(piecesIn);
    auto onPieces = std::make_unique<QorShfStampedPieces>();
    bool piecesStamped = false;
    try {
      if (pieces && pieces->GetNumberOfDomains() > 0) {
        StampInputs piece = inputs;
        piece.inputFeature = piecesIn;
        piecesStamped = StampPieces(piece, places, pieces.Ptr(), journal, *onPieces, formed);
      }
      if (!piecesStamped) {
        _booleanJournal = new QorTpkJournalList();
        StampInstances(inputs, journal, stamped, formed);
      }
    } catch (QorError* error) {
      fit.RaiseWhyNot(error);
      throw;
    }

    QorMfDeleteScope(QorIContainer_var(), _pattern);
    if (formed && report && piecesStamped) {
      report->StoreProcReport(formed, 1, 0);
      inputs.factory->SetKept(_pattern->GetImpl(), std::move(onPieces));
      QorMfStoreResultWhenRead(results->GetResultOUT(QorShmViewFolded));
    } else if (formed && report) {
      report->StoreProcReport(formed, 1, 0);
      QorListValQorISpecObject_var second;
      QorListValQorUnicodeString secondKeys;
      second.Append(inputs.inputFeature);
      second.Append(_pattern);
      secondKeys.Append(MfKeyNone());
      secondKeys.Append(MfKeyNone());
      report->CreateProcReport(second, secondKeys, 1, QorISpecObject_var());
      report->SetProcJournal(_booleanJournal);
      _booleanJournal = nullptr;
      report->StoreProcReport(stamped, 0, 1);
    }
    if (events) events->Dispatch(new QorModify(static_cast<QorBaseUnknown*>(_pattern), QorModify::ClassId(), 1));
    result = 0;
  } catch (QorError* error) {
    KeepFoldedOnFailure();
    QorIShmUpdateError_var updateError(static_cast<QorBaseUnknown*>(_pattern));
    if (!updateError) throw;
    QorError* attached = error;
    QorMfErrUpdate* raised = updateError->SetUpdateError(attached);
    if (!raised) throw;
    QOR_RAISE(raised);
  }
  return result;
}

int QorShfPattern::BuildStampingPatternDual()
{
  QorIPrtPattern_var pattern(static_cast<QorBaseUnknown*>(_pattern));
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(_pattern));
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(_pattern));
  if (!pattern || !results || !factory) return 0;
  const QorISpecObject_var item = pattern->GetItem();
  if (!QorIStamp_var(static_cast<QorBaseUnknown*>(item))) return 0;

  std::unique_ptr<QorMathGridOfVectors> grid(pattern->GetGrid());
  QorIPrtSite_var site(static_cast<QorBaseUnknown*>(GetSite()));
  const std::vector<QorMathTransformation> places = InstanceMoves(
      grid.get(),
      [&](int i, int j) {
        QorMathTransformation r;
        pattern->GetInstanceTransformation(i, j, r);
        return r;
      },
      [&](int i, int j) { return !site || site->GetInstanceState(i, j) == -1; });

  QorISpecObject_var in[3], out[3];
  const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
  for (int i = 0; i < 3; ++i) {
    in[i] = results->GetResultIN(views[i]);
    out[i] = results->GetResultOUT(views[i]);
  }
  const QorListValQorBaseUnknown_var formed = QorMfGetResultBodies(_pattern);
  QorBody* followed = formed.Size() == 1 ? dynamic_cast<QorBody*>(formed[1].Ptr()) : nullptr;
  QorIContainer_var container(_pattern->GetFeatContainer(), QorAdopt);

  // With the folded output made when read, the pieces the merged folded view is put together from hold the stamped
  // pieces: the folded build's, when made from the same pieces and punch, else made again.
  std::vector<const QorShfStampedPiece*> stamped;
  std::unique_ptr<QorShfStampedPieces> made;
  QorISpecObject_var punchFeature;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(item)}) stamp->GetPunch(punchFeature);
  if (QorMfIsMadeWhenRead(results->GetResultOUT(QorShmViewFolded))) {
    const QorISpecObject_var piecesIn = QorShfPiecesOf(in[0]);
    const QorBody_var pieces = QorShfPiecesBody(piecesIn), punch = QorShfSingleBody(punchFeature);
    auto* kept = dynamic_cast<QorShfStampedPieces*>(factory->GetKept(_pattern->GetImpl()));
    bool same = kept && !kept->all.empty();
    for (size_t k = 0; same && k < kept->all.size(); ++k) same = QorShfStampedFromThese(*kept->all[k], pieces.Ptr(), punch.Ptr());
    if (!same) {
      made = std::make_unique<QorShfStampedPieces>();
      StampInputs inputs;
      QorISpecObject_var ignored;
      GatherInputs(inputs, ignored);
      inputs.inputFeature = piecesIn;
      QorBody_var sheets;
      if (!StampPieces(inputs, places, pieces.Ptr(), nullptr, *made, sheets))
        RaiseUpdate("Build of Folded Stamp : Topological Problem.");
      if (sheets) factory->Remove(sheets);
      kept = made.get();
    }
    for (const auto& one : kept->all) stamped.push_back(one.get());
  }
  QorShfFlatRun run(factory);
  QorShfFlatViewsPass(
      run, _pattern, in, out, QorISpecObject_var(),
      [&](QorShfFlatViews& v) { QorShfStampInFlatViews(run, container, item, places, followed, v, stamped); },
      stamped.empty() ? QorISpecObject_var() : punchFeature);
  return 1;
}
