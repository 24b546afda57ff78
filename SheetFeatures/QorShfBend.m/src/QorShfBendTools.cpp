// Geometric services about bends: meeting bends, boundary lines, corner reliefs taken out of a body.
#include "QorShfBendTools.h"
#include "QorShfBuild.h"
#include "QorShfCornerReliefTools.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorShmMapTools.h"
#include "QorShmTopoTools.h"

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <memory>
#include <set>
#include <vector>

QorShfBendTools::~QorShfBendTools() = default;

namespace {
QorISpecObject_var WallOf(const QorIBend_var& iBend, int iSide)
{
  QorISpecObject_var wall;
  if (iBend) iSide == 1 ? iBend->GetWall1(wall) : iBend->GetWall2(wall);
  return wall;
}

QorBody_var BodyOf(const QorISpecObject_var& iFeature)
{
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iFeature));
  return element ? QorBody_var(element->GetBody()) : QorBody_var();
}

bool Same(const QorISpecObject_var& iA, const QorISpecObject_var& iB) { return iA && iB && iA->IsEqual(iB); }

// Shortest distance between the segments [p0, p1] and [q0, q1].
double SegmentDistance(const QorMathPoint& p0, const QorMathPoint& p1, const QorMathPoint& q0, const QorMathPoint& q1)
{
  const QorMathVector d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  double s = 0, t = 0;
  if (a <= 1e-18 && e <= 1e-18) return r.Norm();
  if (a <= 1e-18) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = d1.Dot(r);
    if (e <= 1e-18) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = d1.Dot(d2), denom = a * e - b * b;
      s = denom > 1e-18 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return ((p0 + s * d1) - (q0 + t * d2)).Norm();
}

// The relief's solid in the view: the relief itself flattened, its folded dual shape in any other view.
QorBody_var ReliefTool(const QorISpecObject_var& iRelief, const QorShmViewKind& iView)
{
  if (!iRelief) return QorBody_var();
  if (iView == 1) return QorShfCornerReliefTools::FlatBody(iRelief);
  QorICornerRelief_var data(static_cast<QorBaseUnknown*>(iRelief));
  QorISpecObject_var dual;
  if (data) data->GetDualShape(dual);
  return BodyOf(dual);
}

// A straight edge of a bend's body: its ends, and the edge's orientation on its curve.
struct Segment {
  QorMathPoint a, b;
  short orientation = 1;
};

// The straight edges of the body (as long as the chord between their ends).
std::vector<Segment> StraightEdges(const QorBody_var& iBody)
{
  std::vector<Segment> segments;
  if (!iBody) return segments;
  QorListPtrQorCell edges;
  iBody->GetAllCells(edges, 1);
  for (QorCell* cell : edges) {
    QorEdge* edge = static_cast<QorEdge*>(cell);
    if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
    const QorMathPoint a = edge->GetStartVertex()->GetMathPoint(), b = edge->GetEndVertex()->GetMathPoint();
    if ((b - a).Norm() <= 1e-9 || std::fabs(edge->GetLength() - (b - a).Norm()) > 1e-7) continue;
    short orientation = 1;
    edge->GetCurve(&orientation);
    segments.push_back({a, b, orientation});
  }
  return segments;
}

// Boxes this near count as meeting.
constexpr double kBoxGap = 1e-6;

// Whether a piece (a domain) may meet a box, from its cells' boxes, before a body is made for it: the piece's
// own box is read from the same cells, the margin covers the two ways of widening them.
bool MayMeet(QorDomain* iPiece, const QorMathBox& iBox)
{
  if (iBox.IsEmpty()) return false;
  QorMathBox box;
  iPiece->GetBoundingBox(box);
  return box.IsEmpty() || box.Meets(iBox, 1e3 * kBoxGap);
}
}  // namespace

int QorShfBendTools::IsAGoodBend(const QorISpecObject_var& iBend, const QorISpecObject_var& iFirst,
                                 const QorISpecObject_var& iSecond, unsigned char& oGood)
{
  oGood = 0;
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  for (int side : {1, 2}) {
    const QorISpecObject_var wall = WallOf(bend, side);
    if (Same(wall, iFirst) || Same(wall, iSecond)) oGood = 1;
  }
  return 1;
}

int QorShfBendTools::GetBKLines(QorGeoFactory* iFactory, const QorISpecObject_var& iBend, const QorShmViewKind& iView,
                                QorListPtrQorCurve& oLines, QorRawCollint& oOrientations, QorBody* iBody)
{
  if (!iFactory || !iBend) return 1;
  QorBody_var body, temporary;
  if (iView == 0) {
    body = BodyOf(QorShfComponent(iBend, 0));
  } else if (iBody) {
    QorIContainer_var container(iBend->GetFeatContainer(), QorAdopt);
    temporary = iFactory->CreateBody();
    QorShmMapTools::GetBody(container, iBend, QorBody_var(iBody), temporary, 0);
    body = temporary;
  }
  for (const Segment& s : StraightEdges(body)) {
    oLines.Append(iFactory->CreateLine(s.a, s.b));
    oOrientations.Append(s.orientation);
  }
  if (temporary) iFactory->Remove(temporary.Ptr());
  return 1;
}

int QorShfBendTools::AnalyzeBendsIntersection(const QorISpecObject_var& iBend, QorListValQorISpecObject_var& oBends)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  if (!bend) return 1;
  const QorISpecObject_var w1 = WallOf(bend, 1), w2 = WallOf(bend, 2);
  QorISpecObject_var shePart;
  bend->GetShePart(shePart);
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(shePart));
  QorListValQorISpecObject_var nearestFirst;
  if (parameters) parameters->GetPreviousBends(iBend, nearestFirst);

  // Two bends meet where a straight edge of one's folded zone comes within 1e-6 of one of the other's: only
  // zones whose boxes come that near are looked at.
  const double touching = 1e-6;
  const QorBody_var ownBody = BodyOf(QorShfComponent(iBend, 0));
  const QorMathBox ownBox = ownBody ? ownBody->GetBoundingBox() : QorMathBox();
  std::vector<Segment> own;
  bool ownDone = false;
  for (int i = nearestFirst.Size(); i >= 1; --i) {
    const QorISpecObject_var other = nearestFirst[i];
    if (Same(other, iBend)) continue;
    // The boxes first: asking a bend for its walls costs more than its zone's box.
    const QorBody_var otherBody = BodyOf(QorShfComponent(other, 0));
    if (!otherBody || !ownBox.Meets(otherBody->GetBoundingBox(), 10 * touching)) continue;
    unsigned char good = 0;
    IsAGoodBend(other, w1, w2, good);
    if (!good) continue;
    if (!ownDone) {
      own = StraightEdges(ownBody);
      ownDone = true;
    }
    const std::vector<Segment> lines = StraightEdges(otherBody);
    bool crossing = false;
    for (size_t a = 0; a < own.size() && !crossing; ++a)
      for (size_t b = 0; b < lines.size() && !crossing; ++b)
        crossing = SegmentDistance(own[a].a, own[a].b, lines[b].a, lines[b].b) < touching;
    if (crossing) oBends.Append(other);
  }
  return 1;
}

namespace {
QorListPtrQorGeometry FacesOf(const QorBody_var& iBody)
{
  QorListPtrQorCell cells;
  QorListPtrQorGeometry faces;
  if (iBody) QorShmTopoTools::ExtractCell(iBody, cells, 2);
  for (QorCell* c : cells) faces.Append(c);
  return faces;
}

// The faces of the body's domain (a shell).
QorListPtrQorFace FacesOfShell(const QorBody_var& iBody, int iDomain)
{
  QorListPtrQorFace faces;
  for (int k = 1; k <= iBody->GetDomain(iDomain)->GetNumberOfCells(); ++k)
    if (QorFace* f = dynamic_cast<QorFace*>(iBody->GetDomain(iDomain)->GetCell(k))) faces.Append(f);
  return faces;
}

// The faces found from the faces through the journal: request 2 less request 0 (what was made from them
// beside their own continuation).
QorListPtrQorCell MadeFrom(const QorListPtrQorGeometry& iFaces, QorTpkJournalList* iJournal)
{
  QorListPtrQorGeometry derived, continued;
  QorShmTopoTools::FindFromTpkJournal(iFaces, iJournal, derived, QorTpkRequestSameDimension,
                                      QorShmTopoTools::QorExtractLasts);
  QorShmTopoTools::FindFromTpkJournal(iFaces, iJournal, continued, QorTpkRequestFollow, QorShmTopoTools::QorExtractLasts);
  QorListPtrQorCell faces, kept;
  QorShmTopoTools::ExtractCell(derived, faces, 2);
  QorShmTopoTools::ExtractCell(continued, kept, 2);
  faces.RemoveList(kept);
  return faces;
}

// The body cut by the skin, the matter against the skin's normals kept; the split's report turned into
// modifications from the faces it removed to the faces it made on the skin, inserted into the journal.
// iInsideTheFaces judges each piece's side at a point inside its face on the skin. The part's cut judges it
// as the split does by default, which keeps a piece beyond the skin whose face there lies on a surface of its
// own (a triangular corner relief's face on the other bend's outer cylinder): the part drops it afterwards as
// a solid apart, where a piece cut alone would keep the larger of its two parts, the one beyond.
void CutBy(QorGeoFactory* iFactory, QorBody_var& ioBody, const QorBody_var& iSkin, QorTpkJournalList* iJournal,
           bool iInsideTheFaces = false, int iType = 2)
{
  auto* journal = new QorTpkJournalList();
  QorDynCreateSplit* split = new QorDynCreateSplit(iFactory, ioBody.Ptr(), iType, journal);
  split->SetSplittingBody(iSkin.Ptr());
  split->SetJudgingInsideTheFace(iInsideTheFaces ? 1 : 0);
  QorBody* result = nullptr;
  try {
    result = split->Run() == 0 ? split->GetResult() : nullptr;
  } catch (...) {
    delete split;
    delete journal;
    throw;
  }
  delete split;
  if (!result || result->GetNumberOfDomains() == 0) {
    if (result) iFactory->Remove(result);
    delete journal;
    return;
  }
  iFactory->Remove(ioBody.Ptr());
  ioBody = QorBody_var(result);
  ioBody->Complete();
  journal->Tass();
  QorListPtrQorGeometry made, removed;
  for (int i = 1; i <= journal->GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = journal->GetElement(i)->CastToReportItem();
    if (!item || !item->IsActive()) continue;
    if (item->GetType() == QorTpkCreation) {
      item->GetLastObjs(made);
      item->SetActiveMode(0);
    } else if (item->GetType() == QorTpkDeletion) {
      item->GetFirstObjs(removed);
      item->SetActiveMode(0);
    }
  }
  for (QorGeometry* face : made) {
    QorListPtrQorGeometry one;
    one.Append(face);
    journal->Report(QorTpkModification, removed, one, nullptr);
  }
  journal->ForgetObjects(FacesOf(iSkin));
  if (iJournal)
    iJournal->InsertJournal(journal);
  else
    delete journal;
}
// The solids of a body beyond its iKeep largest, as a body of their own (null when there are none); the body
// keeps the others, in their order.
QorBody_var SetApart(QorGeoFactory* iFactory, QorBody_var& ioBody, int iKeep)
{
  const int count = ioBody ? ioBody->GetNumberOfDomains() : 0;
  if (count <= iKeep) return QorBody_var();
  std::vector<std::pair<double, int>> volumes;
  for (int i = 1; i <= count; ++i) {
    QorBody_var one = iFactory->CreateBody();
    QorShmMapTools::AddDomain(ioBody, i, one, QorISpecObject_var(), nullptr);
    one->Freeze();
    volumes.emplace_back(one->GetVolume(), i);
    QorShfRemoveBody(one);
  }
  std::stable_sort(volumes.begin(), volumes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> kept;
  for (int k = 0; k < iKeep; ++k) kept.push_back(volumes[k].second);
  std::sort(kept.begin(), kept.end());
  QorBody_var trimmed = iFactory->CreateBody(), apart = iFactory->CreateBody();
  for (int i : kept) QorShmMapTools::AddDomain(ioBody, i, trimmed, QorISpecObject_var(), nullptr);
  for (int k = iKeep; k < count; ++k) QorShmMapTools::AddDomain(ioBody, volumes[k].second, apart, QorISpecObject_var(), nullptr);
  trimmed->Complete();
  apart->Complete();
  iFactory->Remove(ioBody.Ptr(), 0);
  ioBody = trimmed;
  return apart;
}

// The faces of a body left out of the result, reported deleted.
void ReportDropped(const QorBody_var& iBody, QorTpkJournalList* iJournal)
{
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  QorListPtrQorGeometry dropped;
  for (QorCell* face : faces) dropped.Append(face);
  if (iJournal && dropped.Size()) iJournal->Report(QorTpkDeletion, dropped, QorListPtrQorGeometry(), nullptr);
}

// The cuts trim bend zones only: a piece a cut leaves apart from the part (where the outer surfaces of
// two bends meet above a corner of their wall) is no part of it. The body keeps its iKeep largest
// solids; the faces of the others are reported deleted.
void DropPiecesApart(QorGeoFactory* iFactory, QorBody_var& ioBody, int iKeep, QorTpkJournalList* iJournal)
{
  if (QorBody_var apart = SetApart(iFactory, ioBody, iKeep)) {
    ReportDropped(apart, iJournal);
    iFactory->Remove(apart.Ptr(), 0);
  }
}
}  // namespace

int QorShfBendTools::CreateSurfaceExt(const QorISpecObject_var& iBendA, const QorISpecObject_var& iBendB,
                                      QorBody_var& oBody, QorListPtrQorFace& oFaces, QorTpkJournalList* iJournal)
{
  oBody = QorBody_var();
  // The part before bend B.
  QorIShmComponent_var componentB(static_cast<QorBaseUnknown*>(QorShfComponent(iBendB, 0)));
  QorISpecObject_var inputB;
  if (componentB) componentB->GetResultIN(0, inputB);
  const QorBody_var b0 = BodyOf(inputB);
  QorIBend_var bendA(static_cast<QorBaseUnknown*>(iBendA));
  if (!b0 || !bendA || !iJournal) return 0;
  QorGeoFactory* factory = b0->GetGeoFactory();
  if (!factory) return 0;

  // Bend A's values and the outer faces of its walls in that part.
  double t = 0, r = 0;
  bendA->GetThickness(t);
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(iBendA));
  if (samples) samples->GetBendRadius(r);
  QorBody_var outer[2];
  QorShmMapTools tools;
  for (int side : {1, 2}) {
    const QorISpecObject_var folded = QorShfComponent(WallOf(bendA, side), 0);
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(folded));
    int p = 0, o = 0;
    if (prism) prism->GetOrientedNormal(p);
    side == 1 ? bendA->GetOrientation1(o) : bendA->GetOrientation2(o);
    QorListPtrQorFace faces;
    if (o * p == 1 || o * p == -1) tools.GetFaces(folded, static_cast<short>(o * p), inputB, faces);
    outer[side - 1] = factory->CreateBody();
    for (QorFace* face : faces)
      if (b0->Contains(face)) QorShmTopoTools::AddCell(QorCell_var(face), b0, outer[side - 1]);
    outer[side - 1]->Complete();
  }

  // The fillet of radius R + T between the outer faces, over all of both: bend A's outer surface extended.
  QorBody_var ribbons = factory->CreateBody();
  for (int i = 1; i <= outer[0]->GetNumberOfDomains(); ++i) {
    QorListPtrQorFace faces1 = FacesOfShell(outer[0], i);
    if (faces1.Size() == 0) continue;
    for (int j = 1; j <= outer[1]->GetNumberOfDomains(); ++j) {
      QorListPtrQorFace faces2 = FacesOfShell(outer[1], j);
      if (faces2.Size() == 0) continue;
      QorTpkJournalList* journal = new QorTpkJournalList();
      QorDynCreateFillet* fillet = nullptr;
      try {
        QorDynFilletRadius radius(r + t);
        QorListPtrQorDynFilletRadius radii;
        radii.Append(&radius);
        auto* ribbon = new QorDynFaceFaceFilletRibbon(outer[0].Ptr(), outer[0]->GetDomain(i), 1, faces1, outer[1].Ptr(),
                                                      outer[1]->GetDomain(j), 1, faces2, radii);
        ribbon->SetRelimitationMode(0);
        ribbon->SetSegmentationMode(1);
        ribbon->SetMaxOption(0);
        fillet = new QorDynCreateFillet(factory, journal);
        fillet->Append(ribbon);
        fillet->Run();
        QorBody_var made(fillet->GetResult());
        if (made) {
          QorShmTopoTools::CopyBody(made, ribbons);
          QorShmTopoTools::CopyTpkJournal(journal, iJournal);
        }
      } catch (QorError* error) {
        error->Flush();  // that pair gives no surface
      }
      QorBody* made = fillet ? fillet->GetResult() : nullptr;
      delete fillet;
      if (made) factory->Remove(made, 0);
      delete journal;
    }
  }
  if (ribbons->GetNumberOfDomains() == 0) {
    for (QorBody_var* b : {&outer[0], &outer[1], &ribbons}) QorShfRemoveBody(*b);
    return 0;
  }
  ribbons->Freeze();

  // The fillet faces made from both walls.
  QorListPtrQorCell fromFirst = MadeFrom(FacesOf(outer[0]), iJournal);
  const QorListPtrQorCell fromSecond = MadeFrom(FacesOf(outer[1]), iJournal);
  const QorListPtrQorCell both = QorListPtrQorCell::Intersection(fromFirst, fromSecond);
  oBody = factory->CreateBody();
  for (QorCell* face : both) {
    QorShmTopoTools::AddCell(QorCell_var(face), ribbons, oBody);
    oFaces.Append(static_cast<QorFace*>(face));
  }
  for (QorBody_var* b : {&outer[0], &outer[1], &ribbons}) QorShfRemoveBody(*b);
  oBody->Complete();
  return 1;
}

namespace {
// The bend appended to the bends met, then, for each bend met, the extension surfaces of it and of the next
// one in the list against the bend handed to the cut; a cut that fails keeps what was cut before it.
void EachExtensionPair(const QorISpecObject_var& iBend, QorListValQorISpecObject_var& ioBends,
                       const std::function<void(QorBody_var (&)[2])>& iCut)
{
  ioBends.Append(iBend);
  const int n = ioBends.Size();
  for (int i = 1; i < n; ++i) {
    QorBody_var surfaces[2];
    try {
      QorListPtrQorFace faces;
      QorTpkJournalList j1, j2;
      QorShfBendTools::CreateSurfaceExt(ioBends[i], iBend, surfaces[0], faces, &j1);
      QorShfBendTools::CreateSurfaceExt(ioBends[i + 1], iBend, surfaces[1], faces, &j2);
      if (surfaces[0] && surfaces[1]) iCut(surfaces);
    } catch (QorError* error) {
      error->Flush();
    }
    for (QorBody_var& s : surfaces) QorShfRemoveBody(s);
  }
}
}  // namespace

int QorShfBendTools::RelimitationBends(const QorISpecObject_var& iBend, QorBody_var& ioBody,
                                       QorListValQorISpecObject_var& ioBends, QorTpkJournalList* iJournal)
{
  QorGeoFactory* factory = ioBody ? ioBody->GetGeoFactory() : nullptr;
  if (!factory) {
    ioBends.Append(iBend);
    return 1;
  }
  const int solids = ioBody->GetNumberOfDomains();
  const bool met = ioBends.Size() > 0;
  EachExtensionPair(iBend, ioBends, [&](QorBody_var (&iSurfaces)[2]) {
    for (QorBody_var& s : iSurfaces) CutBy(factory, ioBody, s, iJournal);
  });
  if (met) DropPiecesApart(factory, ioBody, solids, iJournal);
  return 1;
}

namespace {
// A body's domain as a body of its own (no mark), frozen, and its box.
QorBody_var DomainAlone(QorGeoFactory* iFactory, const QorBody_var& iBody, int iDomain, QorMathBox& oBox)
{
  QorBody_var piece = iFactory->CreateBody();
  QorShmMapTools::AddDomain(iBody, iDomain, piece, QorISpecObject_var(), nullptr);
  piece->Freeze();
  piece->GetBoundingBox(oBox);
  return piece;
}

// Runs the operation on each piece (domain) of the body whose box meets the tool's box, the piece alone in a
// body of its own; the body is rebuilt with every piece keeping its mark, a piece the operation left as it
// was keeping its cells.
void EachPiece(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, QorBody_var& ioPieces, QorBody* iTool,
               const std::function<void(QorBody_var&, const QorISpecObject_var&)>& iOperation)
{
  if (!iFactory || !ioPieces || !iTool || ioPieces->GetNumberOfDomains() == 0) return;
  QorMathBox toolBox;
  iTool->GetBoundingBox(toolBox);
  const QorIContainer_var& container = iContainer;
  QorBody_var rebuilt = iFactory->CreateBody();
  bool changed = false;
  for (int i = 1; i <= ioPieces->GetNumberOfDomains(); ++i) {
    QorISpecObject_var mark;
    QorShmMapTools::GetFeature(container, QorDomain_var(ioPieces->GetDomain(i)), mark);
    if (!MayMeet(ioPieces->GetDomain(i), toolBox)) {
      QorShmMapTools::AddDomain(ioPieces, i, rebuilt, mark, nullptr);
      continue;
    }
    QorMathBox box;
    QorBody_var piece = DomainAlone(iFactory, ioPieces, i, box);
    QorBody_var made = piece;
    // A negative piece is no feature's material: the part's assembly takes it away whole.
    if (box.Meets(toolBox, kBoxGap) && !QorShfIsNegativePiece(iContainer, ioPieces->GetDomain(i))) iOperation(made, mark);
    if (made.Ptr() == piece.Ptr()) {
      QorShmMapTools::AddDomain(ioPieces, i, rebuilt, mark, nullptr);
      iFactory->Remove(piece.Ptr(), 0);
      continue;
    }
    changed = true;
    if (made) {
      QorShmMapTools::AddDomains(container, made, rebuilt, mark, nullptr);
      iFactory->Remove(made.Ptr());
    }
  }
  if (!changed) {
    iFactory->Remove(rebuilt.Ptr(), 0);
    return;
  }
  rebuilt->Complete();
  iFactory->Remove(ioPieces.Ptr());
  ioPieces = rebuilt;
}
}  // namespace

namespace {
// The label of the cells of negative pieces in their view's journal: a key of their own.
constexpr int kNegativePieceLabel = 9;

// The faces and edges of negative pieces reported created in the journal, under their label.
void ReportNegativePiecesCreated(const QorBody_var& iBody, QorTpkJournalList* iJournal)
{
  if (!iJournal) return;
  for (int dimension : {2, 1}) {
    QorListPtrQorCell cells;
    iBody->GetAllCells(cells, dimension);
    for (QorCell* cell : cells) iJournal->ReportCreation(QorListPtrQorGeometry(), cell, new QorTpkJournalInfo(kNegativePieceLabel));
  }
}

// The boolean of two bodies (the caller's); null when the kernel fails or leaves no volume.
QorBody_var VolumeOf(QorGeoFactory* iFactory, int iType, QorBody* iA, QorBody* iB)
{
  QorDynCreateBoolean op(iFactory, iType, iA, iB, nullptr);
  QorBody_var made(op.Run() == 0 ? op.GetResult() : nullptr);
  if (!made) return made;
  made->Complete();
  // A common part of some faces or edges only, or a chip the resolution cannot tell from nothing.
  const double resolution = iFactory->GetResolution(0);
  if (made->GetNumberOfDomains() == 0 || made->GetVolume() <= resolution * resolution * resolution) QorShfRemoveBody(made);
  return made;
}
}  // namespace

namespace {
// The pieces that may meet a box fused into one solid as the part holds them, negative pieces cut: null when
// none or a boolean fails.
QorBody_var LocalPart(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, const QorBody_var& iPieces,
                      const QorMathBox& iBox)
{
  QorBody_var whole, negatives;
  bool failed = false;
  for (int i = 1; !failed && i <= iPieces->GetNumberOfDomains(); ++i) {
    if (!MayMeet(iPieces->GetDomain(i), iBox)) continue;
    const bool negative = QorShfIsNegativePiece(iContainer, iPieces->GetDomain(i));
    QorMathBox box;
    QorBody_var piece = DomainAlone(iFactory, iPieces, i, box);
    QorBody_var& into = negative ? negatives : whole;
    if (!into) {
      into = piece;
      continue;
    }
    QorBody_var both = VolumeOf(iFactory, QorBooleanUnion, into.Ptr(), piece.Ptr());
    iFactory->Remove(piece.Ptr(), 0);
    iFactory->Remove(into.Ptr(), 0);
    into = both;
    failed = !both;
  }
  if (!failed && whole && negatives) {
    QorBody_var cut = VolumeOf(iFactory, QorBooleanSubtraction, whole.Ptr(), negatives.Ptr());
    iFactory->Remove(whole.Ptr(), 0);
    whole = cut;
  }
  if (negatives) iFactory->Remove(negatives.Ptr(), 0);
  if (failed && whole) QorShfRemoveBody(whole);
  return whole;
}

// The domains of a body copied into a frozen body of their own, without marks.
QorBody_var FrozenCopy(QorGeoFactory* iFactory, const QorBody_var& iBody)
{
  QorBody_var copy = iFactory->CreateBody();
  QorShmMapTools::AddDomains(QorIContainer_var(), iBody, copy, QorISpecObject_var(), nullptr);
  copy->Freeze();
  return copy;
}

// A solid a relimitation took from its piece, with the piece's mark and the journal that made it.
struct TakenSolid {
  QorBody_var body;
  QorISpecObject_var mark;
  std::shared_ptr<QorTpkJournalList> journal;
};

// The solids taken from their pieces that the part, trimmed as a whole, holds: it keeps what a bend's surface
// leaves joined to the rest around its border, where a piece alone is cut apart. They join the pieces with
// their pieces' marks, the journals that made them with them.
void GiveBackWhatThePartHolds(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, QorBody_var& ioPieces,
                              std::vector<TakenSolid>& ioTaken, const QorBody_var& iPart, QorTpkJournalList* iJournal)
{
  QorBody_var all;
  std::set<QorTpkJournalList*> inserted;
  for (TakenSolid& t : ioTaken) {
    const double volume = t.body->GetVolume();
    QorBody_var held = iPart ? VolumeOf(iFactory, QorBooleanIntersection, t.body.Ptr(), iPart.Ptr()) : QorBody_var();
    const bool kept = held && held->GetVolume() > 0.5 * volume;
    if (held) QorShfRemoveBody(held);
    if (kept) {
      if (!all) {
        all = iFactory->CreateBody();
        QorShmMapTools::AddDomains(iContainer, ioPieces, all, QorISpecObject_var(), nullptr);
      }
      QorShmMapTools::AddDomains(QorIContainer_var(), t.body, all, t.mark, nullptr);
      if (iJournal && inserted.insert(t.journal.get()).second) t.journal->Duplicate(iJournal);
    }
    iFactory->Remove(t.body.Ptr(), 0);
  }
  ioTaken.clear();
  if (!all) return;
  all->Complete();
  iFactory->Remove(ioPieces.Ptr(), 0);
  ioPieces = all;
}
}  // namespace

int QorShfBendTools::RelimitationPieces(const QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                                        QorBody_var& ioPieces, QorListValQorISpecObject_var& ioBends,
                                        QorTpkJournalList* iJournal, const QorBody_var& iFlatPieces,
                                        const QorISpecObject_var& iNegativeMark)
{
  // The features the unmerged flattened view holds a piece of, read when a cut first asks.
  std::vector<QorISpecObject_var> placed;
  bool read = false;
  const auto isPlaced = [&](const QorISpecObject_var& iMark) {
    if (!iFlatPieces || !iNegativeMark) return true;
    for (int i = 1; !read && i <= iFlatPieces->GetNumberOfDomains(); ++i)
      placed.push_back(QorShmMapTools::GetFeature(iContainer, iFlatPieces->GetDomain(i)));
    read = true;
    return std::any_of(placed.begin(), placed.end(), [&](const QorISpecObject_var& p) { return Same(p, iMark); });
  };
  QorGeoFactory* factory = ioPieces ? ioPieces->GetGeoFactory() : nullptr;
  if (!factory) {
    ioBends.Append(iBend);
    return 1;
  }
  EachExtensionPair(iBend, ioBends, [&](QorBody_var (&iSurfaces)[2]) {
    QorBody_var both = factory->CreateBody();
    for (QorBody_var& s : iSurfaces) QorShmTopoTools::CopyBody(s, both);
    both->Freeze();
    // The cuts trim the part as a whole: what a cut takes from a piece stays where the part, cut so, holds it.
    QorMathBox box;
    both->GetBoundingBox(box);
    QorBody_var whole;
    try {
      if ((whole = LocalPart(iContainer, factory, ioPieces, box)))
        for (QorBody_var& s : iSurfaces) CutBy(factory, whole, s, nullptr, true);
    } catch (QorError* error) {
      error->Flush();
      QorShfRemoveBody(whole);
    }
    std::vector<TakenSolid> taken;
    QorBody_var negatives = factory->CreateBody();
    EachPiece(iContainer, factory, ioPieces, both.Ptr(), [&](QorBody_var& ioPiece, const QorISpecObject_var& iMark) {
      const int solids = ioPiece->GetNumberOfDomains();
      if (!isPlaced(iMark)) {
        // Cut aside: what the cuts take that the part, cut as a whole, does not hold, and the solids they leave
        // apart from the piece, become a negative piece.
        QorBody_var cut = FrozenCopy(factory, ioPiece);
        try {
          for (QorBody_var& s : iSurfaces) CutBy(factory, cut, s, nullptr, true);
        } catch (QorError* error) {
          error->Flush();  // the last cut made
        }
        QorBody_var off = VolumeOf(factory, QorBooleanSubtraction, ioPiece.Ptr(), cut.Ptr());
        if (off && whole) {
          QorBody_var left = VolumeOf(factory, QorBooleanSubtraction, off.Ptr(), whole.Ptr());
          QorShfRemoveBody(off);
          off = left;
        }
        for (const QorBody_var& rest : {off, SetApart(factory, cut, solids)})
          if (rest) {
            QorShmMapTools::AddDomains(QorIContainer_var(), rest, negatives, iNegativeMark, nullptr);
            factory->Remove(rest.Ptr(), 0);
          }
        QorShfRemoveBody(cut);
        return;
      }
      QorBody_var cut = FrozenCopy(factory, ioPiece);
      try {
        for (QorBody_var& s : iSurfaces) {
          // What the cut takes, made by the cut that keeps the other side, with a journal of its own.
          auto journal = std::make_shared<QorTpkJournalList>();
          QorBody_var other = whole ? FrozenCopy(factory, cut) : QorBody_var();
          const double before = cut->GetVolume();
          CutBy(factory, cut, s, iJournal, true);
          if (!other) continue;
          const double lost = before - cut->GetVolume();
          if (lost > 1e-9 * std::max(1.0, before)) CutBy(factory, other, s, journal.get(), true, 1);
          if (lost <= 1e-9 * std::max(1.0, before) || std::fabs(other->GetVolume() - lost) > 1e-6 * std::max(1.0, before)) {
            QorShfRemoveBody(other);
            continue;
          }
          for (int i = 1; i <= other->GetNumberOfDomains(); ++i) {
            TakenSolid t{factory->CreateBody(), iMark, journal};
            QorShmMapTools::AddDomain(other, i, t.body, QorISpecObject_var(), nullptr);
            t.body->Freeze();
            taken.push_back(t);
          }
          factory->Remove(other.Ptr(), 0);
        }
      } catch (QorError* error) {
        error->Flush();  // the piece keeps the last cut made
      }
      DropPiecesApart(factory, cut, solids, iJournal);
      ioPiece = cut;
    });
    if (!taken.empty()) GiveBackWhatThePartHolds(iContainer, factory, ioPieces, taken, whole, iJournal);
    QorShfRemoveBody(whole);
    if (negatives->GetNumberOfDomains() > 0) {
      negatives->Complete();
      QorBody_var all = factory->CreateBody();
      QorShmMapTools::AddDomains(iContainer, ioPieces, all, QorISpecObject_var(), nullptr);
      QorShmMapTools::AddDomains(iContainer, negatives, all, QorISpecObject_var(), nullptr);
      all->Complete();
      ReportNegativePiecesCreated(negatives, iJournal);
      if (iJournal) iJournal->Tass();
      factory->Remove(ioPieces.Ptr(), 0);
      ioPieces = all;
    }
    factory->Remove(negatives.Ptr(), 0);
    QorShfRemoveBody(both);
  });
  return 1;
}

namespace {
// Whether a negative piece among iPieces may meet the box: else no solid in the box cuts any.
bool MeetsNegativePiece(const QorIContainer_var& iContainer, const QorBody_var& iPieces, const QorMathBox& iBox)
{
  for (int i = 1; i <= iPieces->GetNumberOfDomains(); ++i)
    if (MayMeet(iPieces->GetDomain(i), iBox) && QorShfIsNegativePiece(iContainer, iPieces->GetDomain(i))) return true;
  return false;
}

// The negative pieces among iPieces that a solid (iSolid, its box iBox) meets, cut by it: the part, cut by them
// before and united with the solid, has their material back. Every other domain, and a negative piece the solid
// leaves whole, goes to oKept as it is; what is left of a cut one goes to oLeft (oKept: where it stood), each
// domain with its mark, and the cut piece's faces to ioReplaced. What is left, as bodies of their own (the
// caller's to remove).
std::vector<QorBody_var> CutNegativePieces(const QorIContainer_var& iContainer, QorGeoFactory* iFactory,
                                           const QorBody_var& iPieces, QorBody* iSolid, const QorMathBox& iBox,
                                           QorBody_var& oKept, QorBody_var& oLeft,
                                           QorListPtrQorGeometry& ioReplaced)
{
  std::vector<QorBody_var> left;
  for (int i = 1; i <= iPieces->GetNumberOfDomains(); ++i) {
    QorDomain* domain = iPieces->GetDomain(i);
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, domain);
    if (!MayMeet(domain, iBox) || !QorShfIsNegativePiece(iContainer, domain)) {
      QorShmMapTools::AddDomain(iPieces, i, oKept, mark, nullptr);
      continue;
    }
    QorMathBox box;
    QorBody_var piece = DomainAlone(iFactory, iPieces, i, box);
    QorBody_var outside;
    bool whole = !box.Meets(iBox, kBoxGap);
    if (!whole) {
      outside = VolumeOf(iFactory, QorBooleanSubtraction, piece.Ptr(), iSolid);
      whole = outside && std::fabs(outside->GetVolume() - piece->GetVolume()) <= 1e-9 * std::max(1.0, piece->GetVolume());
    }
    if (whole) {
      if (outside) QorShfRemoveBody(outside);
      QorShmMapTools::AddDomain(iPieces, i, oKept, mark, nullptr);
    } else {
      QorListPtrQorCell faces;
      piece->GetAllCells(faces, 2);
      for (QorCell* face : faces) ioReplaced.Append(face);
      if (outside) {
        QorShmMapTools::AddDomains(QorIContainer_var(), outside, oLeft, mark, nullptr);
        left.push_back(outside);
      }
    }
    iFactory->Remove(piece.Ptr(), 0);
  }
  return left;
}
}  // namespace

int QorShfBendTools::AddNegativePieces(const QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                                       const QorBody_var& iZone, const QorBody_var (&iNegatives)[2],
                                       const QorISpecObject_var (&iMarks)[2], QorBody_var& ioPieces,
                                       QorTpkJournalList* iJournal)
{
  QorGeoFactory* factory = ioPieces ? ioPieces->GetGeoFactory() : nullptr;
  const QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  if (!factory || !bend) return 1;
  const QorISpecObject_var walls[2] = {WallOf(bend, 1), WallOf(bend, 2)};
  QorBody_var negatives = factory->CreateBody();
  QorMathBox zoneBox;
  if (iZone && iZone->GetNumberOfDomains() > 0) iZone->GetBoundingBox(zoneBox);
  // The earlier negative pieces give the zone back its material, as the part, cut by them before, is united
  // with the zone (what is left of them joins the new negative pieces); the other pieces are kept as they are.
  QorBody_var kept = ioPieces;
  QorListPtrQorGeometry replaced;
  if (MeetsNegativePiece(iContainer, ioPieces, zoneBox)) {
    QorBody_var cut = factory->CreateBody();
    for (QorBody_var& rest : CutNegativePieces(iContainer, factory, ioPieces, iZone.Ptr(), zoneBox, cut, negatives, replaced))
      factory->Remove(rest.Ptr(), 0);
    if (replaced.Size() > 0) {
      cut->Complete();
      kept = cut;
    } else {
      factory->Remove(cut.Ptr(), 0);
    }
  }
  const bool changed = replaced.Size() > 0;
  // One negative piece per piece the negatives meet: both negatives' parts in it as one solid, so that the
  // assembly's cut leaves no edge where they touch.
  QorMathBox negativeBoxes[2];
  for (int side = 0; side < 2; ++side)
    if (iNegatives[side] && iNegatives[side]->GetNumberOfDomains() > 0 && iMarks[side])
      iNegatives[side]->GetBoundingBox(negativeBoxes[side]);
  const bool anyNegative = !negativeBoxes[0].IsEmpty() || !negativeBoxes[1].IsEmpty();
  for (int i = 1; anyNegative && i <= kept->GetNumberOfDomains(); ++i) {
    QorDomain* domain = kept->GetDomain(i);
    if (!MayMeet(domain, negativeBoxes[0]) && !MayMeet(domain, negativeBoxes[1])) continue;
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, domain);
    if (Same(mark, walls[0]) || Same(mark, walls[1]) || Same(mark, iBend) || QorShfIsNegativePiece(iContainer, domain))
      continue;
    QorMathBox box;
    QorBody_var piece = DomainAlone(factory, kept, i, box);
    QorBody_var taken;
    QorISpecObject_var negativeMark;
    for (int side = 0; side < 2; ++side) {
      if (negativeBoxes[side].IsEmpty() || !box.Meets(negativeBoxes[side], kBoxGap)) continue;
      QorBody_var part = VolumeOf(factory, QorBooleanIntersection, piece.Ptr(), iNegatives[side].Ptr());
      if (!part) continue;
      if (!negativeMark) negativeMark = iMarks[side];
      if (!taken) {
        taken = part;
        continue;
      }
      QorBody_var both = VolumeOf(factory, QorBooleanUnion, taken.Ptr(), part.Ptr());
      QorShfRemoveBody(part);
      if (!both) continue;  // the first part alone
      QorShfRemoveBody(taken);
      taken = both;
    }
    factory->Remove(piece.Ptr(), 0);
    if (taken && iZone && iZone->GetNumberOfDomains() > 0) {
      QorBody_var outside = VolumeOf(factory, QorBooleanSubtraction, taken.Ptr(), iZone.Ptr());
      QorShfRemoveBody(taken);
      taken = outside;
    }
    if (!taken) continue;
    QorShmMapTools::AddDomains(QorIContainer_var(), taken, negatives, negativeMark, nullptr);
    factory->Remove(taken.Ptr(), 0);
  }
  if (negatives->GetNumberOfDomains() == 0 && !changed) {
    QorShfRemoveBody(negatives);
    return 1;
  }
  negatives->Complete();
  QorBody_var all = factory->CreateBody();
  QorShmMapTools::AddDomains(iContainer, kept, all, QorISpecObject_var(), nullptr);
  QorShmMapTools::AddDomains(iContainer, negatives, all, QorISpecObject_var(), nullptr);
  all->Complete();
  if (iJournal) {
    if (replaced.Size() > 0) iJournal->ReportDeletion(replaced);
    ReportNegativePiecesCreated(negatives, iJournal);
    iJournal->Tass();
  }
  factory->Remove(negatives.Ptr(), 0);
  if (kept.Ptr() != ioPieces.Ptr()) factory->Remove(kept.Ptr(), 0);
  factory->Remove(ioPieces.Ptr(), 0);
  ioPieces = all;
  return 1;
}

QorBody_var QorShfBendTools::GiveBackToNegativePieces(const QorIContainer_var& iContainer, QorBody* iSolid,
                                                     const QorBody_var& iPieces, QorTpkJournalList* iJournal)
{
  QorGeoFactory* factory = iPieces ? iPieces->GetGeoFactory() : nullptr;
  if (!factory || !iSolid || iSolid->GetNumberOfDomains() == 0) return QorBody_var();
  QorMathBox solidBox;
  iSolid->GetBoundingBox(solidBox);
  if (!MeetsNegativePiece(iContainer, iPieces, solidBox)) return QorBody_var();
  QorBody_var rebuilt = factory->CreateBody();
  QorListPtrQorGeometry replaced;
  // What is left of a negative piece stays where the piece stood among the others.
  const std::vector<QorBody_var> left =
      CutNegativePieces(iContainer, factory, iPieces, iSolid, solidBox, rebuilt, rebuilt, replaced);
  if (replaced.Size() == 0) {
    factory->Remove(rebuilt.Ptr(), 0);
    return QorBody_var();
  }
  rebuilt->Complete();
  if (iJournal) {
    iJournal->ReportDeletion(replaced);
    for (const QorBody_var& rest : left) ReportNegativePiecesCreated(rest, iJournal);
    iJournal->Tass();
  }
  for (const QorBody_var& rest : left) factory->Remove(rest.Ptr(), 0);
  return rebuilt;
}

int QorShfBendTools::SubstractCornerRelievesFromPieces(QorGeoFactory* iFactory, const QorIContainer_var& iContainer,
                                                       const QorListValQorISpecObject_var& iRelieves,
                                                       const QorShmViewKind& iView, QorBody_var& ioPieces,
                                                       QorTpkJournalList* iJournal)
{
  if (!iFactory || !ioPieces) return 1;
  for (int i = 1; i <= iRelieves.Size(); ++i) {
    QorListValQorISpecObject_var one;
    one.Append(iRelieves[i]);
    const QorBody_var tool = ReliefTool(iRelieves[i], iView);
    if (!tool || tool->GetNumberOfDomains() == 0) continue;
    EachPiece(iContainer, iFactory, ioPieces, tool.Ptr(), [&](QorBody_var& ioPiece, const QorISpecObject_var&) {
      QorBody_var cut = ioPiece;
      SubstractCornerRelieves(iFactory, one, iView, cut, iJournal);
      if (cut.Ptr() == ioPiece.Ptr()) return;
      // A relief that only touches the piece leaves it as it was.
      if (std::fabs(cut->GetVolume() - ioPiece->GetVolume()) <= 1e-9 * std::max(1.0, ioPiece->GetVolume())) {
        iFactory->Remove(cut.Ptr());
        return;
      }
      ioPiece = cut;
    });
  }
  return 1;
}

int QorShfBendTools::SubstractCornerRelieves(QorGeoFactory* iFactory, const QorListValQorISpecObject_var& iRelieves,
                                             const QorShmViewKind& iView, QorBody_var& ioBody,
                                             QorTpkJournalList* iJournal)
{
  if (!iFactory || !ioBody) return 1;
  QorDynCreateBoolean* pending = nullptr;
  try {
    for (int i = 1; i <= iRelieves.Size(); ++i) {
      const QorISpecObject_var relief = iRelieves[i];
      QorIMechanicalProperties_var properties(static_cast<QorBaseUnknown*>(relief));
      if (!relief || (properties && properties->IsInactive())) continue;
      const QorBody_var tool = ReliefTool(relief, iView);
      if (!tool || tool->GetNumberOfDomains() == 0) continue;
      pending = new QorDynCreateBoolean(iFactory, QorBooleanSubtraction, ioBody.Ptr(), tool.Ptr(), iJournal);
      const bool ok = pending->Run() == 0 && pending->GetResult();
      QorBody* result = ok ? pending->GetResult() : nullptr;
      delete pending;
      pending = nullptr;
      if (!result) continue;
      iFactory->Remove(ioBody.Ptr());
      ioBody = QorBody_var(result);
      if (iJournal) iJournal->Tass();
    }
  } catch (QorError* error) {
    delete pending;
    error->Flush();
  }
  return 1;
}
