// Faces and edges of a mechanical result named in driver paths: the path's leaf is the B-rep access
// of the cell, reached through the dictionary (the driver does not link the mechanical modeler).
#include "QorUIDriverMech/QorUIMechanicalPaths.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorGeometricObjects/QorOcct.h"

#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorDictionary.h"

#include "QorPrtTestSketches.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <gtest/gtest.h>
#include "QorPrtTestShapes.h"
#include "QorTestSupport.h"

namespace {
template <class H, class V>
H As(const V& o)
{
  return H(static_cast<QorBaseUnknown*>(o));
}

// The volumes of the solids of a STEP file, in increasing order (empty when unreadable).
std::vector<double> StepSolidVolumes(const std::string& iPath)
{
  STEPControl_Reader reader;
  std::vector<double> volumes;
  if (reader.ReadFile(iPath.c_str()) != IFSelect_RetDone || reader.TransferRoots() < 1) return volumes;
  for (TopExp_Explorer x(reader.OneShape(), TopAbs_SOLID); x.More(); x.Next()) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(x.Current(), props);
    volumes.push_back(props.Mass());
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

bool Answers(QorBaseUnknown* iObject, const char* iInterface)
{
  void* p = nullptr;
  if (!iObject || FAILED(iObject->QueryInterface(iInterface, &p)) || !p) return false;
  static_cast<QorBaseUnknown*>(p)->Release();
  return true;
}

// A part holding a 20 x 10 x 5 pad.
class MechPathTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    try {
      Build();
    } catch (QorError* e) {
      std::string why = e->GetNLSMessage().CastToCharPtr();
      e->Flush();
      FAIL() << why;
    }
  }
  void Build()
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    QorDocument* doc = session->GetDocument();
    QorIContainer* c = doc->GetSpecContainer();
    QorIContainer_var cont(c);
    c->Release();
    part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
    QorISpecObject_var s = As<QorISketchFactory_var>(cont)->CreateSketch(
        QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var sk = As<QorISketch_var>(s);
    sk->OpenEdition();
    sk->CreateLine(0, 0, 20, 0);
    sk->CreateLine(20, 0, 20, 10);
    sk->CreateLine(20, 10, 0, 10);
    sk->CreateLine(0, 10, 0, 0);
    sk->CloseEdition(0);
    ASSERT_EQ(As<QorIPrtProceduralView_var>(s)->Insert(QorISpecObject_var()), S_OK);
    pad = As<QorIPrtFactory_var>(cont)->CreatePad(s, 5, 0);
    ASSERT_EQ(As<QorIPrtProceduralView_var>(pad)->Insert(QorISpecObject_var()), S_OK);
    QorMfUpdatePart(part);
    QorBody* result = QorMfGetResultBody(pad);
    ASSERT_TRUE(result);
    ASSERT_NEAR(result->GetVolume(), 1000.0, 1e-6);
    padName = pad->GetName().CastToCharPtr();
    QorISpecObject_var body(static_cast<QorBaseUnknown*>(As<QorIPrtPart_var>(part)->GetMainTool()));
    bodyName = body->GetName().CastToCharPtr();
  }
  void TearDown() override
  {
    pad = QorISpecObject_var();
    part = QorISpecObject_var();
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  QorUISession* session = nullptr;
  QorISpecObject_var part, pad;
  std::string padName, bodyName;
};
}  // namespace

TEST_F(MechPathTest, FacesAndEdgesOfAResultAreBRepAccessesNamedStably)
{
  // The driver finds the naming through the dictionary: the record of mechanical features.
  bool recorded = false;
  for (const QorDictionaryRecord& r : QorDictionaryListRecords("QorUIDriverMech"))
    recorded |= r.kind == QorDictionaryRecord::Extension && r.interfaceName == "QorIUIPathResolution" &&
                r.lateTypes == std::vector<std::string>{"GeometricalElement3D"};
  EXPECT_TRUE(recorded);
  const std::string feature = bodyName + "/" + padName;
  struct Case {
    std::string name;
    bool face;
  };
  for (const Case& c : {Case{"Face.1", true}, Case{"Face.6", true}, Case{"Edge.1", false}, Case{"Edge.12", false}}) {
    SCOPED_TRACE(c.name);
    std::string err;
    QorPathElement* p = session->PathTo(feature + "/" + c.name, &err);
    ASSERT_TRUE(p) << err;
    QorBaseUnknown* leaf = p->GetLeaf();
    // (The access also answers the other of the two: its class's dictionary records serve both.)
    EXPECT_TRUE(Answers(leaf, c.face ? "QorIRSur" : "QorIREdge"));
    EXPECT_TRUE(Answers(leaf, "QorIBRepAccess"));
    EXPECT_TRUE(Answers(leaf, "QorIFeaturize"));
    QorIBRepAccess_var access(leaf);
    ASSERT_TRUE(access);
    QorListPtrQorCell cells;
    access->GetCells(cells);
    ASSERT_EQ(cells.Size(), 1);
    EXPECT_EQ(cells[1]->GetDimension(), c.face ? 2 : 1);
    EXPECT_TRUE(QorMfGetResultBody(pad)->Contains(cells[1]));
    // The path reads back with the same name.
    EXPECT_EQ(p->GetText(), session->GetEditor()->GetUIActivePath().GetText() + "/" + feature + "/" + c.name);
    p->Release();
  }
  // Names that are no cell of the result.
  for (const char* bad : {"Face.7", "Edge.13", "Face.0", "Face.x", "Vertex.1", "Face.-1"}) {
    std::string err;
    QorPathElement* p = session->PathTo(feature + "/" + bad, &err);
    EXPECT_FALSE(p) << bad;
    if (p) p->Release();
    // With the names there are: the ranges of its result's faces and edges, a user's picks, then the pad's
    // children, which the tree does not show.
    EXPECT_EQ(err, std::string("no object ") + bad + " under " + padName +
                       "; names there: Face.1 to Face.6, Edge.1 to Edge.12; other names: Direction, FirstLimit, "
                       "SecondLimit, MfSolidGeom.1");
  }
  // The same face picked twice is one element of the current set.
  ASSERT_EQ(session->Preselect({feature + "/Face.2", feature + "/Face.2", feature + "/Edge.3"}), "");
  EXPECT_EQ(session->GetEditor()->GetCSO()->GetSize(), 2);
  // A body names the faces of its result solid.
  std::string err;
  QorPathElement* p = session->PathTo(bodyName + "/Face.1", &err);
  ASSERT_TRUE(p) << err;
  EXPECT_TRUE(Answers(p->GetLeaf(), "QorIRSur"));
  p->Release();
}

TEST_F(MechPathTest, ThePartsTreeShowsItsBodyAndFeatures)
{
  std::string tree = session->TreeDump();
  EXPECT_NE(tree.find("\n  " + bodyName + " icon="), std::string::npos) << tree;
  // (Its mark is the part-design node's: 1 for the current feature when that library is present.)
  EXPECT_NE(tree.find("\n    " + padName + " icon=Pad mask=- mark="), std::string::npos) << tree;
}

TEST_F(MechPathTest, APathToACellNamesItLikeTheAliasChain)
{
  QorBody* result = QorMfGetResultBody(pad);
  QorListPtrQorCell faces, vertices;
  result->GetAllCells(faces, 2);
  result->GetAllCells(vertices, 0);
  ASSERT_EQ(faces.Size(), 6);
  ASSERT_GT(vertices.Size(), 0);
  double at[3] = {5, 5, 5};
  QorPathElement* p = QorUIPathToCell(*session, pad, faces[4], at);
  ASSERT_TRUE(p);
  const std::string chain = bodyName + "/" + padName + "/Face.4";
  EXPECT_EQ(QorUICellName(pad, faces[4]), "Face.4");
  std::string err;
  QorPathElement* byName = session->PathTo(chain + "/@5,5,5", &err);
  ASSERT_TRUE(byName) << err;
  EXPECT_EQ(p->GetText(), byName->GetText());
  // Both lead to the same access of the cell.
  QorPathElement* plain = session->PathTo(chain);
  QorPathElement* again = QorUIPathToCell(*session, pad, faces[4]);
  EXPECT_EQ(plain->GetLeaf(), again->GetLeaf());
  again->Release();
  // A point given off the face is picked on it: projected onto its plane (the pad's faces are planes of
  // its box: the point keeps its place in the plane).
  QorMathBox box = static_cast<QorFace*>(faces[4])->GetBoundingBox();
  for (const char* off : {"/@5,5,5", "/@-7,13,40"}) {
    QorPathElement* picked = session->PathTo(chain + off, &err);
    ASSERT_TRUE(picked) << err;
    auto* at = dynamic_cast<QorGraphicElementIntersection*>(picked->GetLeaf());
    ASSERT_TRUE(at) << off;
    double q[3];
    at->GetPoint(q);
    const QorMathPoint lo = box.GetLow(), hi = box.GetHigh();
    EXPECT_TRUE((std::abs(hi.GetX() - lo.GetX()) < 1e-9 && std::abs(q[0] - lo.GetX()) < 1e-9) ||
                (std::abs(hi.GetY() - lo.GetY()) < 1e-9 && std::abs(q[1] - lo.GetY()) < 1e-9) ||
                (std::abs(hi.GetZ() - lo.GetZ()) < 1e-9 && std::abs(q[2] - lo.GetZ()) < 1e-9))
        << off << ": " << q[0] << " " << q[1] << " " << q[2];
    picked->Release();
  }
  // A vertex and a cell of no result are not named.
  EXPECT_FALSE(QorUIPathToCell(*session, pad, vertices[1]));
  EXPECT_EQ(QorUICellName(part, faces[4]), "");
  p->Release();
  byName->Release();
  plain->Release();
}

// The dump reads the editor's window: the part's representation is built when the window's viewer is
// drawn, and the highlight of the editor's HSO shows on it.
TEST_F(MechPathTest, TheViewerDumpIsWhatTheWindowShowsWithItsHighlight)
{
  const std::string plain = session->ViewerDump();
  EXPECT_NE(plain.find("QorSurfacicRep"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("highlight=1"), std::string::npos) << plain;
  QorPathElement* p = session->PathTo(bodyName + "/" + padName);
  ASSERT_TRUE(p);
  QorCSO* hso = session->GetEditor()->GetHSO();
  hso->AddElement(p);
  p->Release();
  const std::string marked = session->ViewerDump();
  EXPECT_NE(marked.find("highlight=1"), std::string::npos) << marked;
  hso->Empty();
  EXPECT_EQ(session->ViewerDump(), plain);
}

// A part of several features in two solid bodies (and an empty one) exports its result, one solid per
// body with the body's volume, never the intermediate results; the same right after opening it.
TEST_F(MechPathTest, ExportStepWritesOneSolidPerBodyAlsoRightAfterOpen)
{
  QorIContainer* c = session->GetDocument()->GetSpecContainer();
  QorIContainer_var spec(c);
  c->Release();
  auto sketch = [&](double x0, double y0, double w, double h) {
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(spec), x0, y0, w, h);
    As<QorISketch_var>(s)->CloseEdition(0);
    As<QorIPrtProceduralView_var>(s)->Insert(QorISpecObject_var());
    return s;
  };
  QorIPrtFactory_var factory = As<QorIPrtFactory_var>(spec);
  QorISpecObject_var pocket = factory->CreatePocket(sketch(2, 2, 4, 4), 2, 0);
  ASSERT_EQ(As<QorIPrtProceduralView_var>(pocket)->Insert(QorISpecObject_var()), S_OK);
  QorIPrtPart_var prt = As<QorIPrtPart_var>(part);
  QorISpecObject_var other = prt->CreateBody("Body.2");
  ASSERT_EQ(As<QorIPrtManagement_var>(part)->SetCurrentFeature(other), S_OK);
  QorISpecObject_var padB = factory->CreatePad(sketch(30, 0, 10, 10), 3, 0);
  ASSERT_EQ(As<QorIPrtProceduralView_var>(padB)->Insert(QorISpecObject_var()), S_OK);
  prt->CreateBody("Body.3");
  QorMfUpdatePart(part);
  const double first = QorMfGetResultBody(pocket)->GetVolume();
  ASSERT_NEAR(first, 1000 - 32, 1e-6);
  ASSERT_NEAR(QorMfGetResultBody(padB)->GetVolume(), 300, 1e-6);

  TempDir tmp;
  const std::string step = tmp.File("mech-export.step");
  const std::string file = tmp.File("mech-export.QorPart");
  std::remove(file.c_str());
  std::vector<std::string> names;
  ASSERT_EQ(session->ExportStep(step, &names), "");
  EXPECT_EQ(names, (std::vector<std::string>{bodyName, "Body.2"}));
  std::vector<double> volumes = StepSolidVolumes(step);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_NEAR(volumes[0], 300, 1e-6);
  EXPECT_NEAR(volumes[1], first, 1e-6);
  ASSERT_EQ(session->SaveAs(file), "");

  // A new session opens the file and exports at once: the stored results are read on demand.
  pocket = padB = other = pad = part = QorISpecObject_var();
  spec = QorIContainer_var();
  delete session;
  QorSession::GetPtrSession()->CloseAll();
  session = new QorUISession;
  std::string err;
  ASSERT_TRUE(session->OpenDocument(file, &err)) << err;
  std::remove(step.c_str());
  names.clear();
  ASSERT_EQ(session->ExportStep(step, &names), "");
  EXPECT_EQ(names, (std::vector<std::string>{bodyName, "Body.2"}));
  std::vector<double> reopened = StepSolidVolumes(step);
  ASSERT_EQ(reopened.size(), 2u);
  EXPECT_NEAR(reopened[0], volumes[0], 1e-6);
  EXPECT_NEAR(reopened[1], volumes[1], 1e-6);
  std::remove(step.c_str());
  std::remove(file.c_str());
}

// What the script's "sketch" line draws: a closed profile per case, on a standard plane or on a face of
// the pad, named after the sketches already there; what a sketcher refuses leaves no sketch.
TEST_F(MechPathTest, SketchesDrawnOnPlanesAndFacesAreNamedInTurn)
{
  struct Case {
    std::string support;
    std::vector<QorUISketchElement> elements;
    int curves;
    double normal[3];  // of the sketch plane; NaN: the face's own
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {"xy", {{"rect", {0, 0, 100, 50}}}, 4, {0, 0, 1}},
      {"yz", {{"circle", {5, 5, 3}}, {"point", {1, 1}}}, 1, {1, 0, 0}},
      {"zx",
       {{"line", {0, 0, 10, 0}}, {"line", {10, 0, 10, 10}}, {"arc", {10, 10, 5, 15, 0, 10}}, {"line", {0, 10, 0, 0}}},
       4,
       {0, 1, 0}},
      {bodyName + "/" + padName + "/Face.1", {{"rect", {1, 1, 3, 3}}}, 4, {nan, nan, nan}},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.support);
    std::string name;
    ASSERT_EQ(session->Sketch(c.support, c.elements, &name), "");
    EXPECT_EQ(name, "Sketch." + std::to_string(++made + 1));  // the pad's profile is "Sketch.1"
    QorPathElement* path = session->PathTo(bodyName + "/" + name);
    ASSERT_TRUE(path);
    QorISketch_var sketch(path->GetLeaf());
    path->Release();
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->IsClosed(), 1);
    EXPECT_EQ(sketch->GetDomainCount(), 1);
    QorMathPoint origin;
    QorMathDirection h, v;
    ASSERT_EQ(sketch->GetAbsoluteAxis(origin, h, v), S_OK);
    const double n[3] = {h.GetY() * v.GetZ() - h.GetZ() * v.GetY(), h.GetZ() * v.GetX() - h.GetX() * v.GetZ(),
                         h.GetX() * v.GetY() - h.GetY() * v.GetX()};
    for (int i = 0; i < 3 && !std::isnan(c.normal[0]); ++i) EXPECT_NEAR(n[i], c.normal[i], 1e-12);
    QorListValQorBaseUnknown_var curves;
    QorRawCollint orientations;
    sketch->GetContourElements(1, curves, orientations);
    EXPECT_EQ(curves.Size(), c.curves);
  }
  struct Refused {
    std::string support;
    std::vector<QorUISketchElement> elements;
  };
  for (const Refused& r : {Refused{"nowhere", {{"point", {0, 0}}}},
                           Refused{bodyName + "/" + padName + "/Edge.1", {{"point", {0, 0}}}},
                           Refused{"xy", {{"arc", {0, 0, 1, 1, 2, 2}}}}, Refused{"xy", {{"line", {0, 0, 5}}}},
                           Refused{"xy", {{"spline", {0, 0, 1, 1}}}}, Refused{"xy", {{"rect", {1, 1, 1, 5}}}}}) {
    SCOPED_TRACE(r.support);
    EXPECT_NE(session->Sketch(r.support, r.elements), "");
  }
  QorIContainer_var cont(session->GetDocument()->GetSpecContainer(), QorAdopt);
  std::unique_ptr<QorListValQorBaseUnknown_var> sketches(cont->ListMembers("QorISketch"));
  ASSERT_TRUE(sketches);
  EXPECT_EQ(sketches->Size(), 1 + made);
}

// A result put together from pieces (marked) numbers its cells by their
// identities, then by geometry: each "Face.N"/"Edge.N" of the pocket and of its body is the N-th cell in
// that order, names read back, the list follows it, and nothing is built to answer.
TEST_F(MechPathTest, AResultPutTogetherFromPiecesNumbersItsCellsByIdentity)
{
  QorIContainer_var spec(session->GetDocument()->GetSpecContainer(), QorAdopt);
  QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(spec), 2, 2, 4, 4);
  As<QorISketch_var>(s)->CloseEdition(0);
  ASSERT_EQ(As<QorIPrtProceduralView_var>(s)->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pocket = As<QorIPrtFactory_var>(spec)->CreatePocket(s, 2, 0);
  ASSERT_EQ(As<QorIPrtProceduralView_var>(pocket)->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  const std::string feature = bodyName + "/" + pocket->GetName().CastToCharPtr();
  QorBody* body = QorMfGetResultBody(pocket);
  ASSERT_TRUE(body);
  QorISpecObject_var holder = As<QorIShapeFeatureBody_var>(pocket)->GetResultOUT();
  QorBrpScope* scope = QorMfFindScopeOf(holder);
  ASSERT_TRUE(scope);

  const auto cellAt = [&](const std::string& iPath) -> QorCell* {
    std::string err;
    QorPathElement* path = session->PathTo(iPath, &err);
    if (!path) return nullptr;
    QorIBRepAccess_var access(path->GetLeaf());
    path->Release();
    QorListPtrQorCell cells;
    if (access) access->GetCells(cells);
    return cells.Size() == 1 ? cells[1] : nullptr;
  };
  // Unmarked: the result's own order.
  QorListPtrQorCell own;
  body->GetAllCells(own, 2);
  EXPECT_EQ(cellAt(feature + "/Face.3"), own[3]);

  QorMfMarkOrderedByIdentity(holder);
  int moved = 0;
  for (int dim : {2, 1}) {
    QorListPtrQorCell all;
    body->GetAllCells(all, dim);
    std::vector<QorCell*> byName;
    for (int n = 1; n <= all.Size(); ++n) {
      const std::string name = (dim == 2 ? "Face." : "Edge.") + std::to_string(n);
      SCOPED_TRACE(name);
      QorCell* cell = cellAt(feature + "/" + name);
      ASSERT_TRUE(cell);
      QorCell* inBody = cellAt(bodyName + "/" + name);
      ASSERT_TRUE(inBody);
      EXPECT_EQ(QorMfCompareSignatures(QorMfSignatureOf(inBody), QorMfSignatureOf(cell), QorMfSignatureSize(body)), 0);
      EXPECT_EQ(QorUICellName(pocket, cell), name);
      moved += cell != all[n];
      if (!byName.empty()) {
        EXPECT_LE(scope->IdentitiesOf(byName.back()), scope->IdentitiesOf(cell));
      }
      byName.push_back(cell);
    }
    std::sort(byName.begin(), byName.end());
    EXPECT_EQ(std::unique(byName.begin(), byName.end()), byName.end());  // one position each
    EXPECT_FALSE(cellAt(feature + "/" + (dim == 2 ? "Face." : "Edge.") + std::to_string(all.Size() + 1)));
  }
  EXPECT_GT(moved, 0);  // the identities' order is not the body's here
  std::vector<QorUICell> list;
  ASSERT_EQ(As<QorIUICells_var>(pocket)->ListCells(list), S_OK);
  for (const QorUICell& c : list) {
    SCOPED_TRACE(c.name);
    QorCell* cell = cellAt(feature + "/" + c.name);
    ASSERT_TRUE(cell);
    auto* face = dynamic_cast<QorFace*>(cell);
    auto* edge = dynamic_cast<QorEdge*>(cell);
    EXPECT_NEAR(c.size, face ? face->GetArea() : edge ? edge->GetLength() : -1, 1e-9);
  }
}

// A marked result whose cells the scope does not name (the pad's, its faces reversed): every cell is listed
// all the same, each under a name that picks it and reads back.
TEST_F(MechPathTest, AMarkedResultWithoutIdentitiesStillNamesEveryCell)
{
  QorISpecObject_var holder = As<QorIShapeFeatureBody_var>(pad)->GetResultOUT();
  QorBody* real =
      QorOcct::MakeBody(QorMfGetGeoFactory(part), QorPrtTestReversedFaces(QorOcct::BodyShape(QorMfGetResultBody(pad))));
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(real));
  QorMfSetResultBodies(holder, bodies);
  QorMfMarkOrderedByIdentity(holder);
  ASSERT_EQ(QorMfGetResultBody(pad), real);
  const std::string feature = bodyName + "/" + padName;
  std::vector<QorUICell> list;
  ASSERT_EQ(session->Cells(feature, list), "");
  ASSERT_EQ(list.size(), 6u + 12u);
  std::vector<QorCell*> named;
  for (const QorUICell& c : list) {
    SCOPED_TRACE(c.name);
    QorPathElement* path = session->PathTo(feature + "/" + c.name);
    ASSERT_TRUE(path);
    QorIBRepAccess_var access(path->GetLeaf());
    path->Release();
    QorListPtrQorCell cells;
    if (access) access->GetCells(cells);
    ASSERT_EQ(cells.Size(), 1);
    EXPECT_TRUE(real->Contains(cells[1]));
    EXPECT_EQ(QorUICellName(pad, cells[1]), c.name);
    named.push_back(cells[1]);
  }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(std::unique(named.begin(), named.end()), named.end());
}

// A result holding an edge the modeller cannot measure (no curve of any kind): the list is refused with the
// modeller's failure, the process goes on.
TEST_F(MechPathTest, ACellTheModellerCannotMeasureRefusesTheListWithItsFailure)
{
  BRep_Builder builder;
  TopoDS_Edge bare;
  builder.MakeEdge(bare);
  builder.Add(bare, BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex().Oriented(TopAbs_FORWARD));
  builder.Add(bare, BRepBuilderAPI_MakeVertex(gp_Pnt(1, 0, 0)).Vertex().Oriented(TopAbs_REVERSED));
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  builder.Add(compound, bare);
  QorBody* broken = QorOcct::MakeBody(QorMfGetGeoFactory(part), compound);
  ASSERT_TRUE(broken);
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(broken));
  QorMfSetResultBodies(As<QorIShapeFeatureBody_var>(pad)->GetResultOUT(), bodies);
  std::vector<QorUICell> list;
  const std::string refused = session->Cells(bodyName + "/" + padName, list);
  EXPECT_NE(refused.find("the modeller failed: Standard_"), std::string::npos) << refused;
  EXPECT_TRUE(list.empty());
}
