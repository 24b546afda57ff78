// The bend of an L-bracket as the sheet-metal bend operator builds it on the platform: a face-to-face
// fillet between the walls' outer faces at the outer radius, the replaced pieces thickened into nulls
// and cut from the part, the fillet face thickened inwards into the bend solid, the bend's side faces
// linked to the walls' new end faces, and the union.
#include "OperatorTestSupport.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorTopologicalOperators/QorFilletOperators.h"

#include <cmath>
#include <set>

namespace
{
// A linked-cell attribute of the "QORSHM" domain: the tag of another cell.
class TestLinkAttr : public QorTpkStreamAttribute {
public:
  TestLinkAttr() = default;
  explicit TestLinkAttr(QorCell* c) : _tag(c ? static_cast<long>(c->GetPersistentTag()) : 0) {}
  QorTpkAttributeDef* GetAttributeDef() const override { return Def(); }
  void Stream(QorTpkStream& s) override { QorMathStream::WriteLong(s, _tag); }
  void UnStream(QorTpkStream& s) override { QorMathStream::ReadLong(s, _tag); }
  long GetTag() const { return _tag; }
  static QorTpkAttributeDef* Def()
  {
    static const QorTpkAttrId id = {"TestLinkAttr", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};
    static QorTpkAttributeDef* d = LoadAttributeDef(id, []() -> QorTpkStreamAttribute* { return new TestLinkAttr; });
    return d;
  }

private:
  long _tag = 0;
};

// The planar end of a ribbon: a skin on the plane spanned by the two vectors, sized by the sizing body.
void PlanarEnd(const QorMathPoint& p, const QorMathVector& v1, const QorMathVector& v2, unsigned char, QorBody* sizing,
               QorBody* target, QorShell*& oShell, QorFace*& oFace, QorSurParam& oParam, QorMathVector& oVector)
{
  QorGeoFactory* f = target->GetGeoFactory();
  QorPlane* plane = f->CreatePlane(p, v1, v2);
  QorSkinOperator skin(f, plane, sizing->GetBoundingBox(), target, 0, nullptr);
  skin.Run();
  oShell = skin.GetShell();
  oFace = oShell ? oShell->GetFace(1) : nullptr;
  plane->GetParam(p, oParam);
  oVector = v1;
}

// The bend's extremity: type 1 cuts a relief (straight end), any other type closes with a plane.
struct Extremity {
  int type = -1; // -1: none
  double radial = 0.0, axial = 0.0;
};
Extremity gExtremity;
double gThickness = 0.0;

// The relief end: a profile back from the end point by the radial length, across by the axial length,
// then far forward, extruded through the sheet along the support's normal.
void ReliefEnd(const QorMathPoint& p, const QorMathVector& v1, const QorMathVector& v2, unsigned char flag, QorBody* sizing,
               QorBody* target, QorShell*& oShell, QorFace*& oFace, QorSurParam& oParam, QorMathVector& oVector)
{
  if (gExtremity.type != 1 || gExtremity.axial <= 0.0) {
    PlanarEnd(p, v1, v2, flag, sizing, target, oShell, oFace, oParam, oVector);
    return;
  }
  QorGeoFactory* f = target->GetGeoFactory();
  QorMathBox box = sizing->GetBoundingBox();
  double runOut = 2.0 * std::max({box.GetDx(), box.GetDy(), box.GetDz(), 0.0});
  QorMathDirection d1(v1);
  QorMathDirection d2(v2.Cross(v1));
  if (flag) d2 = d2.Reversed();
  std::vector<QorCurve*> curves;
  QorMathPoint p0 = p;
  if (gExtremity.radial > 0.0) {
    p0 = p - gExtremity.radial * d1;
    curves.push_back(f->CreateLine(p, p0));
  }
  QorMathPoint p1 = p0 + gExtremity.axial * d2;
  curves.push_back(f->CreateLine(p0, p1));
  curves.push_back(f->CreateLine(p1, p1 + runOut * d1));
  QorWireOperator wire(f, static_cast<int>(curves.size()), curves.data(), nullptr, nullptr, 1, nullptr);
  wire.Run();
  QorBody* w = wire.GetResult();
  for (QorCurve* c : curves) f->Remove(c, 0);
  QorTopCreatePrism prism(f, w, QorMathDirection(v2), gThickness, -gThickness, nullptr);
  prism.SetFreezeMode(0);
  prism.Run();
  QorBody* pb = prism.GetResult();
  f->Remove(w, 1);
  QorDomain* shell = pb->GetDomain(1);
  target->AddDomain(shell);
  f->Remove(pb, 1);
  oShell = dynamic_cast<QorShell*>(shell);
  oFace = oShell ? oShell->GetFace(1) : nullptr;
  if (oFace) oFace->GetSurface()->GetParam(p, oParam);
  oVector = gExtremity.radial == 0.0 ? QorMathVector(d2) : -v1;
}

QorListPtrQorCell Faces(QorListPtrQorGeometry l)
{
  QorListPtrQorCell r;
  for (QorGeometry* g : l)
    if (g->IsACell() && g->GetDimension() == 2 && !r.Locate(static_cast<QorCell*>(g))) r.Append(static_cast<QorCell*>(g));
  return r;
}

// A body of one shell holding the given cells of a source body, with their orientation there.
QorBody* SkinOf(QorGeoFactory* f, const QorListPtrQorCell& faces, QorBody* source)
{
  QorBody* b = f->CreateBody();
  for (QorCell* c : faces) {
    QorDomain* d = b->CreateDomain(2, 3, 3);
    d->AddCell(c, QorFaceUseInBody(static_cast<QorFace*>(c), source));
    b->AddDomain(d);
  }
  b->Complete();
  return b;
}

struct BendResult {
  QorBody* bend = nullptr;
  QorBody* part = nullptr;
  int links = 0;
};

// The non-generated run of the bend operator, without extremities nor trimming bodies.
BendResult RunBend(QorGeoFactory* f, QorBody* wall1, QorBody* wall2, QorBody* solid, double R, double T,
                   QorTpkJournalList& opJ, QorTpkJournalList& leftJ, QorTpkJournalList& rightJ, QorTpkJournalList& boolJ)
{
  BendResult out;
  QorBody* work = f->CreateBody();
  QorTpkJournalList workJ;
  for (int i = 1; i <= wall1->GetNumberOfDomains(); ++i)
    for (int k = 1; k <= wall2->GetNumberOfDomains(); ++k) {
      QorListPtrQorFace f1, f2;
      for (int c = 1; c <= wall1->GetDomain(i)->GetNumberOfCells(); ++c) f1.Append(static_cast<QorFace*>(wall1->GetDomain(i)->GetCell(c)));
      for (int c = 1; c <= wall2->GetDomain(k)->GetNumberOfCells(); ++c) f2.Append(static_cast<QorFace*>(wall2->GetDomain(k)->GetCell(c)));
      QorTpkJournalList pairJ;
      QorDynFilletRadius radius(R + T);
      QorListPtrQorDynFilletRadius radii;
      radii.Append(&radius);
      auto* ribbon = new QorDynFaceFaceFilletRibbon(wall1, wall1->GetDomain(i), 1, f1, wall2, wall2->GetDomain(k), 1, f2, radii);
      // Limit options of the extremity (none: 0, 0, 0; types 0 to 2: relimitation 1; type 5: 0, 0, 0).
      ribbon->SetSegmentationMode(0);
      ribbon->SetRelimitationMode(gExtremity.type >= 0 && gExtremity.type <= 2 ? 1 : 0);
      if (gExtremity.type < 0 || gExtremity.type == 5) ribbon->SetMaxOption(0);
      ribbon->SetQorCreateEndingShell(&ReliefEnd);
      ribbon->SetSewingOption(1);
      ribbon->SetEdgeReportingOption(1);
      QorDynCreateFillet fillet(f, &pairJ);
      fillet.Append(ribbon);
      try {
        fillet.Run();
        QorBody* pair = fillet.GetResult();
        pairJ.Duplicate(&workJ);
        for (int d = 1; d <= pair->GetNumberOfDomains(); ++d) {
          QorDomain* src = pair->GetDomain(d);
          QorDomain* dst = work->CreateDomain(2, 3, 3);
          for (int c = 1; c <= src->GetNumberOfCells(); ++c) {
            short o = 1;
            QorCell* cell = src->GetCell(c, &o);
            dst->AddCell(cell, o);
          }
          work->AddDomain(dst);
        }
        f->Remove(pair, 0);
      } catch (QorError* e) {
        ADD_FAILURE() << "fillet failed: " << e->GetNLSMessage().CastToCharPtr();
        e->Flush();
      }
    }
  work->Freeze();
  if (!work->GetNumberOfDomains()) return out;
  auto lastFaces = [&](QorBody* wall, int request) {
    QorListPtrQorGeometry l;
    for (QorCell* c : Cells(wall, 2)) workJ.FindLasts(c, l, request);
    return Faces(l);
  };
  QorListPtrQorCell left = lastFaces(wall1, 0), right = lastFaces(wall2, 0);
  QorListPtrQorCell fil1 = lastFaces(wall1, 2), fil2 = lastFaces(wall2, 2);
  fil1.RemoveList(left);
  fil2.RemoveList(right);
  QorListPtrQorCell fillets = QorListPtrQorCell::Intersection(fil1, fil2);
  EXPECT_EQ(left.Size(), 1);
  EXPECT_EQ(right.Size(), 1);
  EXPECT_EQ(fillets.Size(), 1);
  QorBody* leftBody = SkinOf(f, left, work);
  QorBody* rightBody = SkinOf(f, right, work);
  QorBody* filletBody = SkinOf(f, fillets, work);
  QorListPtrQorCell tanL, tanR;
  QorRawCollint p1, p2;
  work->GetCommonEdges(left, fillets, tanL, p1, p2);
  work->GetCommonEdges(right, fillets, tanR, p1, p2);
  EXPECT_EQ(tanL.Size(), 1);
  EXPECT_EQ(tanR.Size(), 1);
  for (QorTpkJournalList* j : {&leftJ, &opJ, &rightJ}) workJ.Duplicate(j);
  auto asGeo = [](const QorListPtrQorCell& l) {
    QorListPtrQorGeometry g;
    for (QorCell* c : l) g.Append(c);
    return g;
  };
  auto edgesOf = [&](const QorListPtrQorCell& faces, const QorListPtrQorCell& except) {
    QorListPtrQorGeometry g;
    for (QorCell* fc : faces)
      for (int i = 1; i <= fc->GetNumberOfBoundingDomains(); ++i)
        for (int k = 1; k <= fc->GetBoundingDomain(i)->GetNumberOfCells(); ++k) {
          QorCell* e = fc->GetBoundingDomain(i)->GetCell(k);
          if (!except.Locate(e) && !g.Locate(e)) g.Append(e);
        }
    return g;
  };
  opJ.ReportDeletion(asGeo(left));
  rightJ.ReportDeletion(asGeo(left));
  leftJ.ReportDeletion(asGeo(fillets));
  rightJ.ReportDeletion(asGeo(fillets));
  leftJ.ReportDeletion(asGeo(right));
  opJ.ReportDeletion(asGeo(right));
  opJ.ReportDeletion(edgesOf(left, tanL));
  rightJ.ReportDeletion(edgesOf(left, tanL));
  leftJ.ReportDeletion(edgesOf(fillets, tanL));
  rightJ.ReportDeletion(edgesOf(fillets, tanR));
  leftJ.ReportDeletion(edgesOf(right, tanR));
  opJ.ReportDeletion(edgesOf(right, tanR));

  // Nulls: the replaced pieces thickened into the walls, their side faces on the walls' faces.
  auto null = [&](QorBody* faces, QorBody* wall, QorTpkJournalList& j) {
    QorThickenOp op(f, faces, T, &j);
    for (QorCell* e : Cells(wall, 1)) {
      QorListPtrQorGeometry firsts;
      j.FindFirsts(e, firsts, 1);
      if (firsts.Size() != 1 || firsts[1]->GetDimension() != 2) continue;
      QorListPtrQorGeometry lasts;
      j.FindLasts(e, lasts, 1);
      for (QorGeometry* g : lasts)
        if (g->GetDimension() == 1) op.SetSurfaceForEdge(static_cast<QorEdge*>(g), static_cast<QorFace*>(firsts[1])->GetSurface());
    }
    EXPECT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    r->Complete();
    j.ReportDeletion(asGeo(Cells(faces, 2)));
    return r;
  };
  QorBody* leftNull = null(leftBody, wall1, leftJ);
  QorBody* rightNull = null(rightBody, wall2, rightJ);
  f->Remove(leftBody, 0);
  f->Remove(rightBody, 0);

  // The part without the nulls.
  QorBody* part = solid;
  for (QorBody* n : {leftNull, rightNull}) {
    QorDynCreateBoolean cut(f, QorBooleanSubtraction, part, n, &boolJ);
    EXPECT_EQ(cut.Run(), 0);
    QorBody* next = cut.GetResult();
    if (part != solid) f->Remove(part, 1);
    part = next;
  }

  // Bend solid: the fillet face thickened inwards, its side faces on the walls' new end faces.
  QorThickenOp thick(f, filletBody, -T, &opJ);
  QorListPtrQorCell wallSide;
  for (auto pr : {std::make_pair(&tanL, &leftJ), std::make_pair(&tanR, &rightJ)})
    for (QorCell* e : *pr.first) {
      QorListPtrQorGeometry images, faces;
      pr.second->FindLasts(e, images, 1);
      for (QorGeometry* g : images) boolJ.FindLasts(g, faces, 1);
      for (QorCell* fc : Faces(faces)) {
        thick.SetSurfaceForEdge(static_cast<QorEdge*>(e), static_cast<QorFace*>(fc)->GetSurface());
        wallSide.Append(fc);
      }
    }
  EXPECT_EQ(thick.Run(), 0);
  QorBody* bend = thick.GetResult();
  bend->Complete();
  opJ.ReportDeletion(asGeo(Cells(filletBody, 2)));
  f->Remove(filletBody, 0);
  opJ.Tass();
  for (int i = 1; i <= opJ.GetNumberOfElements(); ++i)
    if (QorTpkJournalItem* it = opJ.GetElement(i)->CastToReportItem())
      if (it->GetType() == 21 && it->GetAssociatedInfo() &&
          (it->GetAssociatedInfo()->GetNumber() == 1 || it->GetAssociatedInfo()->GetNumber() == 2))
        it->ForgetConstructionObjects();
  QorListPtrQorCell bendSide;
  for (QorListPtrQorCell* tan : {&tanL, &tanR})
    for (QorCell* e : *tan) {
      QorListPtrQorGeometry l;
      opJ.FindLasts(e, l, 1);
      bendSide.Append(Faces(l));
    }
  if (bendSide.Size() == wallSide.Size())
    for (int i = 1; i <= bendSide.Size(); ++i) {
      bendSide[i]->PutAttribute(new TestLinkAttr(wallSide[i]));
      ++out.links;
    }
  QorDynCreateBoolean uni(f, QorBooleanUnion, part, bend, &boolJ);
  EXPECT_EQ(uni.Run(), 0);
  QorBody* whole = uni.GetResult();
  f->Remove(part, 1);
  f->Remove(work, 0);
  out.bend = bend;
  out.part = whole;
  f->Remove(leftNull, 0);
  f->Remove(rightNull, 0);
  return out;
}
} // namespace

using Bend = GeoFixture;

TEST_F(Bend, LBracketVolumesAndLinks)
{
  struct Case {
    const char* what;
    double leg1, leg2, W1, W2, T, R;
    Extremity ext;
    double notches; // material of the reliefs cut from the wider wall
  } cases[] = {
      {"plates 50 and 30, 20 wide, 1 thick, R 2", 50, 30, 20, 20, 1, 2, {}, 0.0},
      {"walls 50 and 30, 40 wide, 2 thick, R 4", 50, 30, 40, 40, 2, 4, {}, 0.0},
      // Base wall 60 wide, flange 40: notches R0 = 1 behind the tangent line, A0 = 2 wide, at both ends.
      {"relief type 1 on a wider base wall", 50, 30, 60, 40, 2, 4, {1, 1.0, 2.0}, 2 * (4 + 2 + 1.0) * 2.0 * 2},
      // An empty relief profile (axial length 0): planar ends over the overlap, no notch.
      {"relief of axial length 0", 50, 30, 60, 40, 2, 4, {1, 1.0, 0.0}, 0.0},
      // Type 5: the bend spans the wider wall.
      {"extremity type 5", 50, 30, 60, 40, 2, 4, {5, 0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double R = c.R, T = c.T;
    gExtremity = c.ext;
    gThickness = T;
    // Plates from the virtual sharp, the second standing on the first, the narrower one centred on the
    // wider; each wall keeps its own faces (no unification across the walls).
    double z0 = (c.W1 - c.W2) / 2;
    QorBody* plates;
    {
      QorDynCreateBoolean u(f, QorBooleanUnion, Box(0, 0, 0, c.leg1, T, c.W1), Box(0, T, z0, T, c.leg2, z0 + c.W2), nullptr);
      u.SetUnification(0);
      ASSERT_EQ(u.Run(), 0);
      plates = u.GetResult();
    }
    double platesVolume = c.leg1 * T * c.W1 + c.leg2 * T * c.W2 - T * T * c.W2;
    ASSERT_NEAR(plates->GetVolume(), platesVolume, 1e-6 * platesVolume) << c.what;
    // The walls' outer faces, oriented into the matter as in the part.
    QorListPtrQorCell outer1, outer2;
    for (QorCell* cell : Cells(plates, 2)) {
      QorMathBox b = BoxOf(cell);
      if (b.GetDy() < 1e-9 && std::abs(b.GetLow().GetY()) < 1e-9) outer1.Append(cell);
      if (b.GetDx() < 1e-9 && std::abs(b.GetLow().GetX()) < 1e-9 && b.GetHigh().GetY() > T + 1e-9) outer2.Append(cell);
    }
    ASSERT_EQ(outer1.Size(), 1) << c.what;
    ASSERT_EQ(outer2.Size(), 1) << c.what;
    QorBody* wall1 = SkinOf(f, outer1, plates);
    QorBody* wall2 = SkinOf(f, outer2, plates);
    // The walls' journals tell each edge of their outer faces as made from its neighbour face.
    QorTpkJournalList opJ, leftJ, rightJ, boolJ;
    for (auto pr : {std::make_pair(wall1, &leftJ), std::make_pair(wall2, &rightJ)})
      for (QorCell* e : Cells(pr.first, 1)) {
        QorListPtrQorCell around;
        e->GetBoundedCells(plates, around);
        QorListPtrQorGeometry from;
        for (QorCell* a : around)
          if (a != pr.first->GetDomain(1)->GetCell(1)) from.Append(a);
        pr.second->ReportCreation(from, e);
      }
    int bodiesBefore = f->GetNumberOfBodies();
    BendResult r = RunBend(f, wall1, wall2, plates, R, T, opJ, leftJ, rightJ, boolJ);
    ASSERT_NE(r.bend, nullptr) << c.what;
    // The bend spans the narrower wall, or the wider one for type 5.
    double W = c.ext.type == 5 ? c.W1 : c.W2;
    double bendVolume = QorPI / 4.0 * ((R + T) * (R + T) - R * R) * W;
    EXPECT_NEAR(r.bend->GetVolume(), bendVolume, 1e-6 * bendVolume) << c.what;
    EXPECT_EQ(r.bend->Check(), 0) << c.what;
    double nulls = 2.0 * (R + T) * T * c.W2 - T * T * c.W2;
    if (c.ext.type == 5) nulls = (R + T) * T * c.W1 + (R + T) * T * c.W2 - T * T * c.W2;
    double part = platesVolume - nulls - c.notches + bendVolume;
    EXPECT_NEAR(r.part->GetVolume(), part, 1e-6 * part) << c.what;
    EXPECT_EQ(r.part->Check(), 0) << c.what;
    // Only the bend solid and the part are left by the run.
    EXPECT_EQ(f->GetNumberOfBodies(), bodiesBefore + 2) << c.what;
    // The bend's faces on the outer radius carry information 1, the inner ones 2.
    auto info = [&](int n) {
      return Items(&opJ, [n](QorTpkJournalItem* it) { return it->GetType() == 21 && InfoOf(it) == n; });
    };
    ASSERT_EQ(info(1).size(), 1u) << c.what;
    ASSERT_EQ(info(2).size(), 1u) << c.what;
    QorFace* outerFace = static_cast<QorFace*>(info(1)[0]->GetConstructedObject());
    EXPECT_NEAR(static_cast<QorCylinder*>(outerFace->GetSurface())->GetRadius(), R + T, 1e-9) << c.what;
    // Both side faces of the bend are linked to the walls' new end faces, on the same planes.
    EXPECT_EQ(r.links, 2) << c.what;
    int linked = 0;
    for (QorCell* cell : Cells(r.bend, 2)) {
      TestLinkAttr* a = static_cast<TestLinkAttr*>(cell->GetAttribute(TestLinkAttr::Def()->GetAttrId()));
      if (!a) continue;
      QorGeometry* g = f->FindGeometryFromTag(static_cast<unsigned long>(a->GetTag()));
      ASSERT_NE(g, nullptr) << c.what;
      QorMathPoint p;
      ASSERT_TRUE(static_cast<QorFace*>(cell)->GetSamplePoint(p));
      QorSurParam uv;
      double d = 1.0;
      static_cast<QorFace*>(g)->GetSurface()->GetParam(p, uv, &d);
      EXPECT_LT(d, 1e-7) << c.what;
      ++linked;
    }
    EXPECT_EQ(linked, 2) << c.what;
  }
  gExtremity = Extremity();
}
