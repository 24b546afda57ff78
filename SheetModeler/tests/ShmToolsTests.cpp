// Topology, journal and graph tools of the sheet-metal operators, the linked-cell attribute, the
// collinear-edge merge and the traces tool.
#include "ShmGeoFixture.h"

#include "QorShGraph.h"
#include "QorShTracesTool.h"
#include "QorShmJournalTools.h"
#include "QorShmLinkedCellAttr.h"
#include "QorShmSimplifWireLoopOperator.h"
#include "QorShmTopoTools.h"
#include "QorShmTopologicalTools.h"

#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"

namespace
{
using ShmTools = ShmGeoTest;

TEST_F(ShmTools, OrientationExtractionAndCopiesOfABox)
{
  QorBody_var box = Box(0, 0, 0, 10, 5, 2);
  QorListPtrQorCell faces = Cells(box, 2), edges = Cells(box, 1);
  ASSERT_EQ(faces.Size(), 6);
  // A face used once: its orientation; an edge shared by two faces: 0.
  short o = 0;
  EXPECT_EQ(QorShmTopoTools::GetOrientation(QorCell_var(faces[1]), box, o), 1);
  EXPECT_TRUE(o == 1 || o == -1);
  short oe = 0;
  EXPECT_EQ(QorShmTopoTools::GetOrientation(QorCell_var(edges[1]), box, oe), 0);
  EXPECT_TRUE(oe == 1 || oe == -1);
  // Each edge is listed once per face using it.
  QorListPtrQorCell uses;
  EXPECT_EQ(QorShmTopoTools::ExtractCell(box, uses, 1), 1);
  EXPECT_EQ(uses.Size(), 24);
  // AddCell copies the face into a new shell with its orientation, sharing it.
  QorBody_var target = f->CreateBody();
  EXPECT_EQ(QorShmTopoTools::AddCell(QorCell_var(faces[1]), box, target), 1);
  ASSERT_EQ(target->GetNumberOfDomains(), 1);
  short copied = 0;
  EXPECT_EQ(target->GetDomain(1)->GetCell(1, &copied), faces[1]);
  EXPECT_EQ(copied, o);
  // A cell the source does not use adds nothing.
  QorBody_var other = Box(20, 0, 0, 21, 1, 1);
  EXPECT_EQ(QorShmTopoTools::AddCell(QorCell_var(Cells(other, 2)[1]), box, target), 1);
  EXPECT_EQ(target->GetNumberOfDomains(), 1);
  // Copies of the domains share the cells; a domain without cells makes nothing.
  QorBody_var copy;
  EXPECT_EQ(QorShmTopoTools::CopyBody(box, copy), 1);
  EXPECT_EQ(copy->GetNumberOfDomains(), box->GetNumberOfDomains());
  EXPECT_EQ(Cells(copy, 3)[1], Cells(box, 3)[1]);
  QorBody_var empty = f->CreateBody();
  QorDomain_var made;
  EXPECT_EQ(QorShmTopoTools::Copy(QorDomain_var(empty->CreateDomain(2, 3, 3)), copy, made), 1);
  EXPECT_FALSE(made);
  // The shells of the box extracted from its lump.
  QorBody_var shells = f->CreateBody();
  EXPECT_EQ(QorShmTopoTools::ExtractDomain(box, shells, 2), 1);
  ASSERT_EQ(shells->GetNumberOfDomains(), 1);
  EXPECT_EQ(shells->GetDomain(1)->GetNumberOfCells(), 6);
  // Faces bounded by an edge, and the volume of a face.
  QorListPtrQorCell around;
  QorShmTopoTools::GetFacesSupportedTheEdge(QorEdge_var(edges[1]), box, around);
  EXPECT_EQ(around.Size(), 2);
  QorVolume_var v;
  EXPECT_EQ(QorShmTopoTools::GetVoluneOfTheFaceSupportedTheEdge(QorFace_var(faces[1]), box, v), 1);
  EXPECT_TRUE(v);
  QorVolume_var none;
  EXPECT_EQ(QorShmTopoTools::GetVoluneOfTheFaceSupportedTheEdge(QorFace_var(faces[1]), shells, none), 0);
  EXPECT_EQ(QorShmTopoTools::GetVoluneFromFace(QorFace_var(faces[1]), shells, none), 1);
  // A face of a body without volumes: every domain of that body.
  QorListPtrQorDomain domains;
  EXPECT_EQ(QorShmTopoTools::getBoundedDomains(QorCell_var(faces[1]), shells, domains), 0);
  EXPECT_EQ(domains.Size(), 1);
}

// The cell is removed from every domain holding it, and only a removal answers 1.
TEST_F(ShmTools, RemoveCellSearchesEveryDomain)
{
  QorBody_var a = Box(0, 0, 0, 1, 1, 1), b = Box(5, 0, 0, 6, 1, 1);
  // One body of two skins, the second holding the face to remove.
  QorBody_var two = f->CreateBody();
  QorShmTopoTools::ExtractDomain(a, two, 2);
  QorShmTopoTools::ExtractDomain(b, two, 2);
  ASSERT_EQ(two->GetNumberOfDomains(), 2);
  QorCell* face = two->GetDomain(2)->GetCell(3);
  EXPECT_EQ(QorShmTopoTools::RemoveCell(QorCell_var(face), two), 1);
  EXPECT_FALSE(two->GetDomain(2)->Contains(face));
  EXPECT_EQ(two->GetDomain(2)->GetNumberOfCells(), 5);
  EXPECT_EQ(two->GetDomain(1)->GetNumberOfCells(), 6);
  // Nothing left to remove: 0; a body without domains: 0.
  EXPECT_EQ(QorShmTopoTools::RemoveCell(QorCell_var(face), two), 0);
  EXPECT_EQ(QorShmTopoTools::RemoveCell(QorCell_var(face), QorBody_var(f->CreateBody())), 0);
}

TEST_F(ShmTools, WireBodyIsValidOnlyForOneValidWire)
{
  QorBody_var closed = Wire({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, true);
  QorBody_var open = Wire({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, false);
  QorBody_var closed2 = Wire({{20, 0, 0}, {30, 0, 0}, {30, 5, 0}}, true);
  auto join = [&](std::vector<QorBody*> parts) {
    QorBody_var b = f->CreateBody();
    for (QorBody* p : parts) QorShmTopoTools::Copy(QorDomain_var(p->GetDomain(1)), b);
    return b;
  };
  struct Case {
    const char* what;
    QorBody_var body;
    int valid;
  } cases[] = {
      {"one valid wire", join({closed}), 1},
      {"one open wire", join({open}), 0},
      {"two valid wires", join({closed, closed2}), 0},
      {"an invalid wire, then a valid one", join({open, closed}), 0},
      {"a valid wire, then an invalid one", join({closed, open}), 0},
      {"no domain", QorBody_var(f->CreateBody()), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QorShmTopoTools::WireBodyIsValid(c.body), c.valid) << c.what;
  EXPECT_EQ(QorShmTopoTools::WireIsValid(QorWire_var()), 0);
  // The curves of the open wire, with their orientations, each with a reference for the caller.
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  EXPECT_EQ(QorShmTopoTools::GetCurves(open, curves, orientations), 1);
  EXPECT_EQ(curves.Size(), 2);
  EXPECT_EQ(orientations.Size(), 2);
  for (QorCurve* c : curves) c->Release();
  EXPECT_EQ(QorShmTopoTools::GetCurves(QorBody_var(), curves, orientations), 0);
}

TEST_F(ShmTools, JournalCopiesSearchesAndCleaning)
{
  QorBody_var box = Box(0, 0, 0, 1, 1, 1);
  QorListPtrQorCell faces = Cells(box, 2);
  QorGeometry *a = faces[1], *b = faces[2], *c = faces[3], *d = faces[4];
  // a -> b (23, information 1) in a nested journal; b deleted; c created from nothing; a reserved item.
  QorTpkJournalList j;
  auto* nested = new QorTpkJournalList;
  nested->Report(QorTpkModification, a, b, new QorTpkJournalInfo(1));
  j.InsertJournal(nested);
  QorListPtrQorGeometry none, onlyC, onlyB;
  onlyC.Append(c);
  onlyB.Append(b);
  j.ReportCreation(none, c);
  j.Report(QorTpkReserved, none, none);
  // The copy is flat, drops the information and keeps the types and lists.
  QorTpkJournalList flat;
  EXPECT_EQ(QorShmTopoTools::CopyTpkJournal(&j, &flat), 1);
  ASSERT_EQ(flat.GetNumberOfElements(), 3);
  QorTpkJournalItem* first = flat.GetElement(1)->CastToReportItem();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), QorTpkModification);
  EXPECT_EQ(first->GetAssociatedInfo(), nullptr);
  EXPECT_EQ(flat.GetElement(3)->CastToReportItem()->GetType(), QorTpkReserved);
  EXPECT_TRUE(flat.GetElement(3)->CastToReportItem()->IsEmpty());
  // New geometries of the flat journal: b and c.
  QorListPtrQorGeometry made;
  EXPECT_EQ(QorShmTopoTools::RetrieveNewGeometries(&flat, made), 1);
  EXPECT_EQ(made.Size(), 2);
  EXPECT_TRUE(made.Locate(b) && made.Locate(c));
  // A nested journal is not flat.
  QorListPtrQorGeometry refused;
  EXPECT_EQ(QorShmTopoTools::RetrieveNewGeometries(&j, refused), 0);
  // Searches in both senses; another sense finds nothing and answers 1.
  QorListPtrQorGeometry lasts, firsts, nothing;
  EXPECT_EQ(QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(a), &j, lasts, QorTpkRequestFollow,
                                                QorShmTopoTools::QorExtractLasts), 1);
  EXPECT_EQ(lasts.Size(), 1);
  EXPECT_EQ(lasts[1], b);
  EXPECT_EQ(QorShmTopoTools::FindFromTpkJournal(onlyB, &j, firsts, QorTpkRequestFollow, QorShmTopoTools::QorExtractFirsts), 1);
  EXPECT_EQ(firsts.Size(), 1);
  EXPECT_EQ(firsts[1], a);
  EXPECT_EQ(QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(a), &j, nothing, QorTpkRequestFollow,
                                                static_cast<QorShmTopoTools::QorExtractSens>(5)), 1);
  EXPECT_EQ(nothing.Size(), 0);

  // Cleaning: a report and a deletion of d: the deletion is switched off; only a deletion: kept.
  QorTpkJournalList k;
  k.Report(QorTpkSplit, d, a);
  QorListPtrQorGeometry onlyD;
  onlyD.Append(d);
  QorTpkJournalItem* deletion = k.ReportDeletion(onlyD);
  QorTpkJournalItem* lone = k.ReportDeletion(onlyC);
  EXPECT_EQ(QorShmJournalTools::Clean(&k, d), 1);
  EXPECT_FALSE(deletion->IsActive());
  EXPECT_EQ(QorShmJournalTools::Clean(&k, c), 1);
  EXPECT_TRUE(lone->IsActive());
  // An item of type 22 cannot be sorted.
  k.Report(QorTpkReserved, onlyC, none);
  EXPECT_EQ(QorShmJournalTools::Clean(&k, onlyC), 0);
  // An inactive nested journal hides its items.
  auto* hidden = new QorTpkJournalList;
  hidden->Report(QorTpkModification, b, c);
  hidden->SetActiveMode(0);
  k.InsertJournal(hidden);
  QorListPtrQorTpkJournal items;
  EXPECT_EQ(QorShmJournalTools::Extract(&k, b, items), 1);
  EXPECT_EQ(items.Size(), 0);
  EXPECT_EQ(QorShmTopoTools::InactiveTpkJournal(&k), 1);
  for (int i = 1; i <= k.GetNumberOfElements(); ++i) EXPECT_FALSE(k.GetElement(i)->IsActive());
}

TEST_F(ShmTools, FollowedCellsAndEdgesRecordedFromNeighbours)
{
  // A solid: its faces only. A wire of three edges: the edges and the two end vertices.
  QorBody_var box = Box(0, 0, 0, 1, 1, 1);
  QorListPtrQorGeometry followed;
  EXPECT_EQ(QorShmJournalTools::GetFollowedCells(box, followed), 1);
  EXPECT_EQ(followed.Size(), 6);
  QorBody_var wire = Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false);
  QorListPtrQorGeometry wireCells;
  EXPECT_EQ(QorShmJournalTools::GetFollowedCells(wire, wireCells), 1);
  int edges = 0, vertices = 0;
  for (QorGeometry* g : wireCells) (g->GetDimension() == 1 ? edges : vertices) += 1;
  EXPECT_EQ(edges, 3);
  EXPECT_EQ(vertices, 2);
  // The edges of the box's top face, each created from its side neighbour.
  QorCell* top = nullptr;
  for (QorCell* c : Cells(box, 2))
    if (c->GetBoundingBox().GetLow().GetZ() > 0.5) top = c;
  ASSERT_NE(top, nullptr);
  QorTpkJournalList j;
  EXPECT_EQ(QorShmTopoTools::RecordEdgesFromFaces(QorCell_var(top), box, &j), 1);
  auto created = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation; });
  ASSERT_EQ(created.size(), 4u);
  for (auto* it : created) {
    ASSERT_EQ(it->GetFirstObjs().Size(), 1);
    EXPECT_NE(it->GetFirstObjs()[1], top);
    EXPECT_EQ(it->GetFirstObjs()[1]->GetDimension(), 2);
  }
}

TEST_F(ShmTools, IsATreeTable)
{
  struct Case {
    const char* what;
    int nodes;
    std::vector<std::pair<int, int>> arcs;
    int tree;
  } cases[] = {
      {"chain A-B, B-C", 3, {{0, 1}, {1, 2}}, 1},
      {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, 0},
      {"forest A-B, C-D", 4, {{0, 1}, {2, 3}}, 1},
      {"parallel arcs A-B, B-A", 2, {{0, 1}, {1, 0}}, 1},
      {"self-arc A-A", 1, {{0, 0}}, 0},
      {"empty graph", 0, {}, 1},
  };
  for (const Case& c : cases) {
    QorShGraph g;
    std::vector<QorShGraphNode*> n;
    for (int i = 0; i < c.nodes; ++i) n.push_back(g.CreateNode());
    for (auto [a, b] : c.arcs) ASSERT_NE(g.CreateArc(n[a], n[b]), nullptr) << c.what;
    EXPECT_EQ(QorShGraphAnalyser::IsATree(&g), c.tree) << c.what;
  }
  // Nodes of another graph are refused; FindNode answers the last node holding the data.
  QorShGraph g, other;
  QorBody_var data = f->CreateBody();
  QorShGraphNode* a = g.CreateNode(QorBaseUnknown_var(data.Ptr()));
  QorShGraphNode* b = g.CreateNode(QorBaseUnknown_var(data.Ptr()));
  EXPECT_EQ(g.FindNode(QorBaseUnknown_var(data.Ptr())), b);
  EXPECT_EQ(g.CreateArc(a, other.CreateNode()), nullptr);
  QorListPtrQorShGraphElement arcs;
  g.GetAllArcs(arcs);
  EXPECT_EQ(arcs.Size(), 0);
  QorShGraphArc* ab = g.CreateArc(a, b);
  EXPECT_EQ(b->GetArc(a), ab);
  QorListPtrQorShGraphElement adjacent;
  a->GetAdjacentNodes(adjacent);
  ASSERT_EQ(adjacent.Size(), 1);
  EXPECT_EQ(adjacent[1], b);
}

TEST_F(ShmTools, LinkedCellsStreamAndSurviveABodySaveAndLoad)
{
  // An attribute of an empty cell streams 0 and resolves to nothing.
  QorShmLinkedCellAttr empty((QorCell_var()));
  QorTpkStream s0;
  empty.Stream(s0);
  QorShmLinkedCellAttr back0;
  QorTpkStream r0(s0.GetBuffer(), s0.GetSize());
  EXPECT_EQ(s0.GetSize(), 4u);
  back0.UnStream(r0);
  QorCell_var none;
  EXPECT_EQ(back0.GetLinkedCell(QorITpkContainer_var(f.Ptr()), none), 0);
  EXPECT_EQ(empty.SetLinkedCell(QorCell_var()), 0);

  QorBody_var box = Box(0, 0, 0, 2, 2, 2);
  QorListPtrQorCell faces = Cells(box, 2);
  ASSERT_EQ(QorShmTopoAttrTools::SetLinkedCell(QorCell_var(faces[1]), QorCell_var(faces[4])), 1);
  ASSERT_EQ(QorShmTopoAttrTools::SetLinkedCell(QorCell_var(faces[2]), QorCell_var(faces[5])), 1);
  QorListPtrQorCell cells, linked;
  EXPECT_EQ(QorShmTopoAttrTools::GetLinkedCells(f, box, cells, linked, 2), 1);
  ASSERT_EQ(cells.Size(), 2);
  EXPECT_EQ(cells[1], faces[1]);
  EXPECT_EQ(linked[1], faces[4]);
  EXPECT_EQ(linked[2], faces[5]);

  // Stored and read back into another factory: the links resolve through that factory's tags.
  std::vector<unsigned char> bytes;
  ASSERT_EQ(QorWriteBody(box, bytes), 1);
  QorGeoFactory_var g = new QorGeoFactory;
  g->Release();
  QorBody_var read = QorReadBody(g, bytes.data(), bytes.size());
  ASSERT_TRUE(read);
  QorListPtrQorCell cells2, linked2;
  EXPECT_EQ(QorShmTopoAttrTools::GetLinkedCells(g, read, cells2, linked2, 2), 1);
  ASSERT_EQ(cells2.Size(), 2);
  EXPECT_EQ(linked2[1]->GetPersistentTag(), faces[4]->GetPersistentTag());
  EXPECT_TRUE(read->Contains(linked2[1]));
  EXPECT_NE(linked2[1], faces[4]);
}

// A rectangle with split sides simplifies to four edges; every merge is kept.
TEST_F(ShmTools, CollinearEdgesMerge)
{
  struct Case {
    const char* what;
    std::vector<QorMathPoint> points;
    int edges;  // after the merge, 0 for no result
    int merges; // 25 items
  } cases[] = {
      {"one side split", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 4, 1},
      {"two sides split", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {4, 5, 0}, {0, 5, 0}}, 4, 2},
      {"a side split in three", {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 4, 2},
      {"no collinear neighbours", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 0, 0},
      {"an angle at every vertex", {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    QorBody_var profile = Wire(c.points, true);
    const int before = f->GetNumberOfBodies();
    QorTpkJournalList j;
    QorShmSimplifWireLoopOperator op(f, profile, &j);
    EXPECT_EQ(op.Run(), 0) << c.what;
    QorBody_var r(op.GetResult());
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkMerge; }).size(), size_t(c.merges))
        << c.what;
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkModification; }).size(),
              size_t(c.merges))
        << c.what;
    if (!c.edges) {
      EXPECT_FALSE(r) << c.what;
      EXPECT_EQ(f->GetNumberOfBodies(), before) << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what;
    // Only the result is left besides the profile.
    EXPECT_EQ(f->GetNumberOfBodies(), before + 1) << c.what;
    ASSERT_EQ(r->GetNumberOfDomains(), 1) << c.what;
    QorWire* w = dynamic_cast<QorWire*>(r->GetDomain(1));
    ASSERT_NE(w, nullptr) << c.what;
    EXPECT_EQ(w->GetNumberOfCells(), c.edges) << c.what;
    EXPECT_TRUE(w->IsValid()) << c.what;
    double length = 0.0;
    for (QorCell* e : Cells(r, 1)) length += static_cast<QorEdge*>(e)->GetLength();
    EXPECT_NEAR(length, 30.0, 1e-9) << c.what;
  }
}

TEST_F(ShmTools, TopologicalToolsBuildReverseAndDecompose)
{
  // A wire line, arc, line decomposes into [line] and [arc, line].
  QorCurve* curves[3] = {f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(10, 0, 0)),
                         f->CreateArc(QorMathPoint(10, 0, 0), QorMathPoint(12, 2, 0), QorMathPoint(10, 4, 0)),
                         f->CreateLine(QorMathPoint(10, 4, 0), QorMathPoint(0, 4, 0))};
  QorBody_var wire = Wire({{0, 0, 0}, {10, 0, 0}}, false);
  {
    QorListPtrQorCurve l;
    QorRawCollint o;
    for (QorCurve* c : curves) {
      l.Append(c);
      o.Append(1);
    }
    QorWireOperator op(f, l, o);
    ASSERT_EQ(op.Run(), 0);
    wire = op.GetResult();
  }
  QorListPtrQorBody pieces;
  EXPECT_EQ(QorShmTopologicalTools::Decomposition(f, wire, pieces), 1);
  ASSERT_EQ(pieces.Size(), 2);
  EXPECT_EQ(pieces[1]->GetDomain(1)->GetNumberOfCells(), 1);
  EXPECT_EQ(pieces[2]->GetDomain(1)->GetNumberOfCells(), 2);

  // Reversed: the edges in reverse order, orientations swapped.
  QorBody_var two = Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
  QorWire_var w(two->GetDomain(1)), reversed;
  EXPECT_EQ(QorShmTopologicalTools::Reverse(f, two, w, reversed), 1);
  ASSERT_EQ(reversed->GetNumberOfCells(), 2);
  short o1 = 0, r1 = 0;
  EXPECT_EQ(reversed->GetCell(1, &r1), w->GetCell(2, &o1));
  EXPECT_EQ(r1, -o1);

  // Appending into a frozen target: a new completed body, old domains first; the old one removed.
  QorBody_var target = Wire({{5, 5, 0}, {6, 5, 0}}, false);
  ASSERT_FALSE(target->IsModifiable());
  QorBody* old = target;
  QorBody_var t = target;
  target = QorBody_var();
  EXPECT_EQ(QorShmTopologicalTools::Append(f, two, t), 1);
  EXPECT_NE(t.Ptr(), old);
  ASSERT_EQ(t->GetNumberOfDomains(), 2);
  EXPECT_EQ(t->GetDomain(1)->GetNumberOfCells(), 1);
  EXPECT_FALSE(f->Owns(old));

  // Creation from no cell: 0. Vertices: identical, or at the resolution: not.
  QorBody_var none;
  EXPECT_EQ(QorShmTopologicalTools::Creation(f, QorListPtrQorCell(), QorRawCollint(), none), 0);
  QorBody_var far = Wire({{0, 0, 0}, {1.0e-3, 0, 0}}, false);
  QorVertex* va = static_cast<QorEdge*>(Cells(far, 1)[1])->GetStartVertex();
  QorVertex* vb = static_cast<QorEdge*>(Cells(far, 1)[1])->GetEndVertex();
  EXPECT_EQ(QorShmTopologicalTools::IsIdentical(f, va, va), 1);
  EXPECT_EQ(QorShmTopologicalTools::IsIdentical(f, va, vb), 0);
}

TEST_F(ShmTools, FaceClassesFromTheNamingLabels)
{
  QorBody_var box = Box(0, 0, 0, 1, 1, 1);
  QorListPtrQorCell faces = Cells(box, 2);
  QorBrpScope* scope = new QorBrpScope;
  scope->Set(faces[1], {"T7|1|a", "T8|0|b"});
  scope->Set(faces[2], {"T7|3|a"});
  scope->Set(faces[3], {"T7||a"});
  scope->Set(faces[4], {"T7|2|"});
  struct Case {
    int face;
    QorShFaceType type;
  } cases[] = {{1, QorShTopBottomFace}, {2, QorShSideFace}, {3, QorShSideFace}, {4, QorShTopBottomFace}, {5, QorShUnknownFace}};
  for (const Case& c : cases) {
    QorShFaceType type = QorShSideFace;
    EXPECT_EQ(QorShmTopoTools::IsATopBottomFace(QorFace_var(faces[c.face]), scope, type), 1) << c.face;
    EXPECT_EQ(type, c.type) << c.face;
  }
  QorShFaceType type = QorShTopBottomFace;
  EXPECT_EQ(QorShmTopoTools::IsATopBottomFace(QorFace_var(faces[1]), QorISpecObject_var(), type), 0);
  EXPECT_EQ(type, QorShUnknownFace);
  scope->Release();
}

TEST_F(ShmTools, GuideEdgeAtTheProfileEnds)
{
  // Guide along x; profiles starting on it, ending on it, or away from it.
  QorBody_var guide = Wire({{0, 0, 0}, {50, 0, 0}}, false);
  struct Case {
    const char* what;
    std::vector<QorMathPoint> profile;
    int found;
    short end;
  } cases[] = {
      {"start on the guide", {{10, 0, 0}, {10, 0, 20}}, 1, -1},
      {"end on the guide", {{10, 0, 20}, {10, 0, 0}}, 1, 1},
      {"at the resolution", {{10, 1.0e-3, 20}, {10, 1.0e-3, 0}}, 0, 1},
      {"away", {{10, 5, 20}, {10, 5, 0}}, 0, 1},
  };
  for (const Case& c : cases) {
    QorBody_var profile = Wire(c.profile, false);
    QorEdge_var edge;
    short o = 0, end = 0;
    EXPECT_EQ(QorShmTopoTools::GetProfileOrientation(f, guide, profile, edge, o, end), c.found) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
    EXPECT_EQ(bool(edge), c.found == 1) << c.what;
    if (c.found) {
      EXPECT_EQ(o, 1) << c.what;
    }
  }
}

TEST_F(ShmTools, TraceLevelsComeBackAfterAnEntryAndExit)
{
  QorShTracesTool::Initialize();
  const long before = QorShTracesTool::GetLevel();
  QorShTracesTool::QorShIn("Run");
  const long inside = QorShTracesTool::GetLevel();
  QorShTracesTool::QorShOut("Run");
  EXPECT_EQ(QorShTracesTool::GetLevel(), before);
  EXPECT_EQ(inside, before + 1 + 0);
  QorShTracesTool::dumpLevelMoinsMoins();
  EXPECT_EQ(QorShTracesTool::getDumpLevel(), 0);
  const long trace = QorShTracesTool::GetTraceLevel();
  QorShTracesTool::UnStackTraceLevel();
  EXPECT_EQ(QorShTracesTool::GetTraceLevel(), trace);
  EXPECT_EQ(QorShTracesTool::whiteSpaces(2, "x"), "    x");
}
} // namespace
