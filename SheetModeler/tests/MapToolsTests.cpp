// Map tools: marks and domain copies, journal duplication modes, shells from faces, the 12-number encoding
// of an axis; the swept transformation computing and mapping through its stored spline surfaces; prescribed
// surfaces of the rigid kind.
#include "MapTestSupport.h"
#include "QorShmMapTools.h"
#include "QorShmRecognition.h"
#include "QorShmTopoTools.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorMathematics/QorMathConstants.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <array>
#include <cmath>
#include <vector>

TEST_F(ShmMapTest, MarksAndDomainCopies)
{
  QorISpecObject_var wall = ShmMapTestCreate(cont);
  QorBody_var source = Factory()->CreateBody();
  QorBody_var box = Box(0, 0, 0, 1, 1, 1), other = Box(5, 0, 0, 6, 1, 1);
  QorShmMapTools::AddDomains(cont, box, source, wall, nullptr);
  QorShmMapTools::AddDomains(cont, other, source, QorISpecObject_var(), nullptr);  // unmarked
  source->Complete();
  QorISpecObject_var mark;
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, source, 1, mark), 1);
  EXPECT_EQ(mark, wall);
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, source, 2, mark), 0);
  EXPECT_FALSE(mark);
  // Cells are shared, not copied.
  EXPECT_EQ(source->GetDomain(1)->GetCell(1), box->GetDomain(1)->GetCell(1));
  // Domains of one feature, marked again or not; none for a feature marking nothing.
  QorBody_var kept = Factory()->CreateBody(), bare = Factory()->CreateBody(), none = Factory()->CreateBody();
  EXPECT_EQ(QorShmMapTools::GetBody(cont, wall, source, kept, 1), 1);
  EXPECT_EQ(QorShmMapTools::GetBody(cont, wall, source, bare, 0), 1);
  EXPECT_EQ(QorShmMapTools::GetBody(cont, ShmMapTestCreate(cont), source, none, 1), 0);
  EXPECT_EQ(kept->GetNumberOfDomains(), 1);
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, kept, 1, mark), 1);
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, bare, 1, mark), 0);
  EXPECT_EQ(none->GetNumberOfDomains(), 0);
  QorBody_var missing;
  EXPECT_EQ(QorShmMapTools::GetBody(cont, wall, source, missing, 1), 0);  // the caller makes the target
  // A copy with a journal: each face of the volume is kept.
  QorBody_var copy = Factory()->CreateBody();
  QorTpkJournalList j;
  QorShmMapTools::AddDomain(source, 1, copy, QorISpecObject_var(), &j);
  EXPECT_EQ(j.GetNumberOfItems(), 6);
  // A second mark replaces the first.
  QorShmMapTools::SetFeature(QorDomain_var(copy->GetDomain(1)), wall);
  QorShmMapTools::SetFeature(QorDomain_var(copy->GetDomain(1)), QorISpecObject_var());
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, copy, 1, mark), 0);
}

TEST_F(ShmMapTest, JournalDuplicationModes)
{
  QorBody_var box = Box(0, 0, 0, 1, 1, 1);
  QorListPtrQorCell faces;
  box->GetAllCells(faces, 2);
  QorTpkJournalList source;
  source.ReportCreation(QorListPtrQorGeometry(), faces[1], new QorTpkJournalInfo(5));
  source.Report(QorTpkModification, faces[2], faces[3], new QorTpkJournalInfo(7));
  source.Report(QorTpkDeletion, faces[4], nullptr);
  source.Report(QorTpkKeep, faces[5], faces[5]);
  struct Case {
    int mode, items;
    int creationInfo, modificationInfo;  // -1: none
  } cases[] = {{0, 4, 5, 7}, {1, 3, 5, 7}, {2, 4, 5, -1}, {3, 4, 1, 7}};
  QorShmMapTools tools;
  for (const Case& c : cases) {
    QorTpkJournalList target;
    ASSERT_EQ(tools.DuplicateTpkJournal(&source, &target, c.mode), 1);
    EXPECT_EQ(target.GetNumberOfItems(), c.items) << c.mode;
    int creation = -2, modification = -2;
    for (int i = 1; i <= target.GetNumberOfElements(); ++i) {
      QorTpkJournalItem* item = target.GetElement(i)->CastToReportItem();
      QorTpkJournalInfo* info = item->GetAssociatedInfo();
      if (item->GetType() == QorTpkCreation) creation = info ? info->GetNumber() : -1;
      if (item->GetType() == QorTpkModification) modification = info ? info->GetNumber() : -1;
    }
    EXPECT_EQ(creation, c.creationInfo) << c.mode;
    EXPECT_EQ(modification, c.modificationInfo) << c.mode;
  }
  EXPECT_EQ(tools.DuplicateTpkJournal(&source, nullptr, 0), 0);
}

TEST_F(ShmMapTest, ShellsAndAxisEncoding)
{
  QorBody_var box = Box(0, 0, 0, 1, 1, 1);
  QorListPtrQorCell cells;
  box->GetAllCells(cells, 2);
  QorShmMapTools tools;
  QorBody_var shells;
  EXPECT_EQ(tools.CreateShell(Factory(), QorFace_var(static_cast<QorFace*>(cells[1])), 1, shells), 1);
  EXPECT_EQ(tools.CreateShell(Factory(), QorFace_var(static_cast<QorFace*>(cells[2])), -1, shells), 1);
  EXPECT_EQ(tools.CreateShell(Factory(), QorFace_var(static_cast<QorFace*>(cells[3])), 2, shells), 0);
  ASSERT_EQ(shells->GetNumberOfDomains(), 3);
  EXPECT_EQ(shells->GetDomain(3)->GetNumberOfCells(), 0);  // the refused face's shell stays empty
  short orientation = 0;
  shells->GetDomain(2)->GetCell(1, &orientation);
  EXPECT_EQ(orientation, -1);

  QorMathAxis axis(QorMathPoint(1, 2, 3), QorMathDirection(0, 1, 0), QorMathDirection(-1, 0, 0),
                   QorMathDirection(0, 0, 1));
  QorRawColldouble values;
  tools.ComputeBlocMat(axis, values);
  ASSERT_EQ(values.Size(), 12);
  EXPECT_EQ(values[1], 1.0);
  EXPECT_EQ(values[5], 1.0);
  QorMathAxis back;
  tools.RestoreBlocMat(values, back);
  double a[12], b[12];
  axis.GetCoef(a);
  back.GetCoef(b);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], b[i]) << i;
  // Faces by persistent tag in the geometry container.
  QorListPtrQorFace faces;
  faces.Append(static_cast<QorFace*>(cells[4]));
  QorRawCollint tags;
  tools.ComputeBlocMat(faces, tags);
  QorListPtrQorFace found;
  tools.RestoreBlocMat(tags, QorITpkContainer_var(Factory()), found);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[1], cells[4]);
}

TEST_F(ShmMapTest, RigidTransformationKeepsPrescribedSurfaces)
{
  QorIShmMapListTransfo_var list(mapFactory->CreateListTransfo(cont));
  QorISpecObject_var wall = ShmMapTestCreate(cont);
  const double move[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};  // 10 along z
  list->AddTransfoRig(cont, wall, move);
  QorIShmMapTransfo_var rig;
  list->GetTransfo(wall, rig);
  QorBody_var slab = Box(0, 0, 0, 10, 10, 2);
  // The bottom face (z = 0) keeps its surface: its image lies on z = 0, the slab is stretched to it.
  QorListPtrQorCell cells;
  slab->GetAllCells(cells, 2);
  QorFace* bottom = nullptr;
  for (QorCell* c : cells) {
    QorMathPoint p;
    static_cast<QorFace*>(c)->GetSamplePoint(p);
    if (std::fabs(p.GetZ()) < 1e-9) bottom = static_cast<QorFace*>(c);
  }
  ASSERT_NE(bottom, nullptr);
  QorListPtrQorFace faces3;
  QorListPtrQorSurface surfaces;
  faces3.Append(bottom);
  surfaces.Append(bottom->GetSurface()->GetReferenceSurface());
  QorBody_var moved;
  QorTpkJournalList j;
  ASSERT_EQ(rig->GetResultBody(QorShmViewFolded, slab, moved, &j, nullptr, nullptr, &faces3, &surfaces), 1);
  QorListPtrQorGeometry lasts;
  j.FindLasts(bottom, lasts, 0);
  ASSERT_EQ(lasts.Size(), 1);
  EXPECT_TRUE(static_cast<QorFace*>(lasts[1])->GetSurface()->IsConfused(bottom->GetSurface()));
}

// A flange on the straight edge y = 0 of a wall in the plane z = 0: a quarter arc of radius 5 turning up,
// then 20 straight up. The computing form stores the spline surfaces; the mapping form carries a hole.
TEST_F(ShmMapTest, SweptTransformationComputesThenMaps)
{
  QorIShmMapListTransfo_var list(mapFactory->CreateListTransfo(cont));
  QorISpecObject_var flange = ShmMapTestCreate(cont);
  if (list->AddTransfoSwept(cont, flange) == 0) GTEST_SKIP() << "no solid-geometry startup in this container";
  QorIShmMapTransfo_var found;
  list->GetTransfo(flange, found);
  QorIShmMapTransfoSwept_var swept(found);
  ASSERT_TRUE(swept);
  TopoDS_Edge guideEdge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge();
  QorBody_var guide = QorOcct::MakeBody(Factory(), BRepBuilderAPI_MakeWire(guideEdge).Wire());
  const double h = 5.0 / std::sqrt(2.0);
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(0, h, 5.0 - h), gp_Pnt(0, 5, 5)).Value();
  TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
  TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 5, 5), gp_Pnt(0, 5, 25)).Edge();
  QorBody_var profile = QorOcct::MakeBody(Factory(), BRepBuilderAPI_MakeWire(a, l).Wire());
  const double developed = 5.0 * QorPI / 2 + 20.0;
  const QorMathDirection z(0, 0, 1);
  EXPECT_EQ(swept->SetFormGuide(guide), 1);
  EXPECT_EQ(swept->SetFlatGuide(guide), 1);
  EXPECT_EQ(swept->SetFormProfile(profile), 1);
  EXPECT_EQ(swept->SetViewNormal(z, z), 1);
  EXPECT_EQ(swept->SetThickDir(QorMathVector(0, 0, 1), 1.0), 1);
  QorBody_var none, strip;
  EXPECT_EQ(swept->GetFormSplineSurf(none), 1);
  EXPECT_FALSE(none);
  ASSERT_EQ(found->GetResultBody(QorShmViewFolded, guide, strip, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_NEAR(strip->GetArea(), 100.0 * developed, 1e-4 * 100.0 * developed);
  EXPECT_NEAR(strip->GetBoundingBox().GetDz(), 0.0, 1e-6);
  QorBody_var form, flat;
  swept->GetFormSplineSurf(form);
  swept->GetFlatSplineSurf(flat);
  ASSERT_TRUE(form && flat);
  QorBody_var pin = QorOcct::MakeBody(Factory(), BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 15), gp::DY()), 3.0, 10.0).Shape());
  QorBody_var print;
  QorTpkJournalList j;
  ASSERT_EQ(swept->GetResultBody(QorShmViewFolded, pin, print, QorBody_var(), &j), 1);
  EXPECT_NEAR(print->GetArea(), 9.0 * QorPI, 1e-3 * 9.0 * QorPI);
  EXPECT_NEAR(print->GetBoundingBox().GetCenter().GetY(), 5.0 * QorPI / 2 + 10.0, 1e-2);
}

// A stored body with marks is read in a session that loaded nothing of the sheet metal: the binder of the
// "QORSHM" domain must load the library defining the mark (which also brings the linked cell's).
TEST(ShmMapBinder, TheDomainBinderComesWithTheMark)
{
  int binders = 0;
  for (const QorDictionaryRecord& r : QorDictionaryListRecords()) {
    if (r.kind != QorDictionaryRecord::Extension || r.interfaceName != "QorITpkDomainBinder") continue;
    if (std::find(r.lateTypes.begin(), r.lateTypes.end(), "QORSHM") == r.lateTypes.end()) continue;
    ++binders;
    EXPECT_EQ(r.library, "SheetMapping") << r.name;
  }
  EXPECT_EQ(binders, 1);
}

// The faces of a feature's named item: its cells labelled bottom (1) or top (2) in the result's naming.
TEST_F(ShmMapTest, FacesOfAFeaturesNamedItem)
{
  QorISpecObject_var wall = ShmMapTestCreate(cont);
  QorISpecObject_var result = ShmMapTestCreateHelper(cont, "MapTestGeom");
  QorBody* slab = Box(0, 0, 0, 10, 10, 2);
  QorBrpScope* scope = new QorBrpScope;
  const std::string tag = "T" + std::to_string(QorMfGetDiezele(wall.Ptr())) + "|";
  QorListPtrQorCell cells;
  slab->GetAllCells(cells, 2);
  for (QorCell* c : cells) {
    const QorMathBox b = c->GetBoundingBox();
    scope->Set(c, {tag + (b.GetDz() < 1e-9 ? (b.GetLow().GetZ() < 1e-9 ? "1|" : "2|") : "0|")});
  }
  QorListValQorBaseUnknown_var held;
  held.Append(QorBaseUnknown_var(slab));
  held.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(scope)));
  result->SetImplementationValue(held);
  QorShmMapTools tools;
  QorListPtrQorFace top, bottom, none;
  EXPECT_EQ(tools.GetFaces(wall, short(-1), result, top), 1);
  EXPECT_EQ(tools.GetFaces(wall, short(1), result, bottom), 1);
  EXPECT_EQ(tools.GetFaces(wall, short(2), result, none), 0);
  ASSERT_EQ(top.Size(), 1);
  ASSERT_EQ(bottom.Size(), 1);
  EXPECT_NEAR(top[1]->GetBoundingBox().GetLow().GetZ(), 2.0, 1e-9);
  EXPECT_NEAR(bottom[1]->GetBoundingBox().GetLow().GetZ(), 0.0, 1e-9);
  // A feature naming nothing in that result.
  EXPECT_EQ(tools.GetFaces(ShmMapTestCreate(cont), short(-1), result, none), 0);
  scope->Release();
}

// A face is classed as the result names it: a face of the pieces the result keeps beside it (its side result) by
// their scope, whose names the result's own scope does not hold; a face of the result by the result's scope.
TEST_F(ShmMapTest, FacesOfAResultAndOfThePiecesBesideItAreClassedByTheirOwnNames)
{
  QorISpecObject_var result = ShmMapTestCreateHelper(cont, "MapTestGeom");
  QorBody* view = Box(0, 0, 0, 10, 10, 2);
  QorBody* pieces = Box(0, 0, 0, 10, 10, 2);
  // Each slab's bottom named '1', top '2', sides '0', in a scope of its own; one side of the pieces unnamed.
  const auto name = [](QorBody* iBody, QorBrpScope* ioScope, QorCell* iUnnamed) {
    QorListPtrQorCell faces;
    iBody->GetAllCells(faces, 2);
    for (QorCell* c : faces) {
      const QorMathBox b = c->GetBoundingBox();
      if (c != iUnnamed) ioScope->Set(c, {std::string("T7|") + (b.GetDz() < 1e-9 ? (b.GetLow().GetZ() < 1e-9 ? "1|" : "2|") : "0|")});
    }
  };
  const auto sideOf = [](QorBody* iBody) {
    QorListPtrQorCell faces;
    iBody->GetAllCells(faces, 2);
    for (QorCell* c : faces)
      if (c->GetBoundingBox().GetDz() > 1e-9) return c;
    return static_cast<QorCell*>(nullptr);
  };
  auto* own = new QorBrpScope;
  auto* side = new QorBrpScope;
  QorCell* unnamed = sideOf(pieces);
  name(view, own, nullptr);
  name(pieces, side, unnamed);
  ShmMapTestDataOf(result).body = view;
  ShmMapTestDataOf(result).scope = own;
  QorListValQorBaseUnknown_var kept;
  kept.Append(QorBaseUnknown_var(pieces));
  QorMfSetSideResult(result, kept, side);
  side->Release();  // the result holds it
  ASSERT_EQ(QorMfFindSideScopeOf(result), side);

  struct Case {
    const char* what;
    QorBody* body;
    bool horizontal;
    QorShFaceType type;
  } cases[] = {{"the view's sheet faces", view, true, QorShTopBottomFace},
               {"the view's sides", view, false, QorShSideFace},
               {"the pieces' sheet faces", pieces, true, QorShTopBottomFace},
               {"the pieces' named sides", pieces, false, QorShSideFace}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QorListPtrQorCell faces;
    c.body->GetAllCells(faces, 2);
    for (QorCell* face : faces) {
      if (face == unnamed || (face->GetBoundingBox().GetDz() < 1e-9) != c.horizontal) continue;
      QorShFaceType type = QorShUnknownFace;
      EXPECT_EQ(QorShmTopoTools::IsATopBottomFace(QorFace_var(static_cast<QorFace*>(face)), result, type), 1);
      EXPECT_EQ(type, c.type);
    }
  }
  // A face of the pieces their scope does not name is looked up in the result's: unknown there.
  QorShFaceType type = QorShSideFace;
  EXPECT_EQ(QorShmTopoTools::IsATopBottomFace(QorFace_var(static_cast<QorFace*>(unnamed)), result, type), 1);
  EXPECT_EQ(type, QorShUnknownFace);

  QorMfSetSideResult(result, QorListValQorBaseUnknown_var(), nullptr);
  ShmMapTestDataOf(result).scope = nullptr;
  own->Release();
}

// The wall graph of automatic bending: each wall's body is the part body's domains the wall marks; walls
// whose bodies touch are joined; the graph is a basic automatic bend when it has no cycle.
TEST_F(ShmMapTest, WallGraphOfAutomaticBending)
{
  struct Case {
    const char* name;
    std::vector<std::array<double, 6>> boxes;  // one wall per box; an empty box: a wall marking nothing
    int arcs;
    bool tree;
  };
  const std::vector<Case> cases = {
      {"one wall", {{0, 0, 0, 10, 10, 2}}, 0, true},
      {"A-B, B-C", {{0, 0, 0, 10, 10, 2}, {10, 0, 0, 20, 10, 2}, {20, 0, 0, 30, 10, 2}}, 2, true},
      {"A-B-C-A", {{0, 0, 0, 10, 10, 2}, {10, 0, 0, 20, 10, 2}, {5, 10, 0, 15, 20, 2}}, 3, false},
      {"apart", {{0, 0, 0, 10, 10, 2}, {30, 0, 0, 40, 10, 2}}, 0, true},
      {"A-B and a wall without body", {{0, 0, 0, 10, 10, 2}, {10, 0, 0, 20, 10, 2}, {}}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorBody_var part = Factory()->CreateBody();
    QorListValQorISpecObject_var walls;
    for (const auto& x : c.boxes) {
      QorISpecObject_var wall = ShmMapTestCreate(cont);
      walls.Append(wall);
      if (x == std::array<double, 6>{}) continue;
      QorShmMapTools::AddDomains(cont, Box(x[0], x[1], x[2], x[3], x[4], x[5]), part, wall, nullptr);
    }
    part->Complete();
    const int bodies = Factory()->GetNumberOfBodies();
    QorShmBendCreator creator(QorGeoFactory_var(Factory()), cont, part);
    EXPECT_EQ(creator.CreateGraph(walls), 0);
    EXPECT_EQ(Factory()->GetNumberOfBodies(), bodies);  // the walls' bodies are removed again
    QorListPtrQorShGraphElement nodes, arcs;
    creator.GetGraph()->GetAllNodes(nodes);
    creator.GetGraph()->GetAllArcs(arcs);
    ASSERT_EQ(nodes.Size(), walls.Size());
    for (int i = 1; i <= walls.Size(); ++i)
      EXPECT_EQ(static_cast<QorShGraphNode*>(nodes[i])->GetData().Ptr(), static_cast<QorBaseUnknown*>(walls[i]));
    EXPECT_EQ(arcs.Size(), c.arcs);
    EXPECT_EQ(creator.IsBasicAutoBend(), c.tree);
  }
}
