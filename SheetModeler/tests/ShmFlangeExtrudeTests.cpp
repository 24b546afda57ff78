// The flange and extrude-face operators on real geometry.
#include "ShmGeoFixture.h"

#include "QorShmErrors.h"
#include "QorShmExtrudeFaceOperator.h"
#include "QorShmTechnoFlangeOperator.h"
#include "QorShmTopoTools.h"
#include "QorShmTopologicalTools.h"

#include "QorIFlange.h"
#include "QorIShmMapListTransfo.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPrtTestSketches.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "Kernbase/QorImplementationAdapter.h"

#include "QorIFlangeTie.h"

#include <cmath>
#include <map>
#include <string>

// The sheet the tests build on: its result and naming scope are the test's.
static QorBody* gSheetBody = nullptr;
static QorBrpScope* gSheetScope = nullptr;
static int gFlangeSide = 0;

class QorShmTestSheetResult : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestSheetResult)
public:
  QorBody* GetBody() { return gSheetBody; }
  QorListValQorBaseUnknown_var GetBodies()
  {
    QorListValQorBaseUnknown_var l;
    if (gSheetBody) l.Append(QorBaseUnknown_var(gSheetBody));
    return l;
  }
  QorBrpScope* GetScope() { return gSheetScope; }
  HRESULT SetResult(const QorListValQorBaseUnknown_var&) { return E_NOTIMPL; }
};
QOR_IMPLEMENT_CLASS(QorShmTestSheetResult, QorExtensionAdapter, QorKindCodeExtension, "ShmTestSheetResult",
                    "SheetOperatorsTests")
QOR_TIE(QorIGeometricalElement, QorShmTestSheetResult)

// A flange recording the thickness side written into it.
class QorShmTestFlange : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestFlange)
public:
  int GetShePart(QorISpecObject_var&) { return 0; }
  int GetThickness(double&) { return 0; }
  int GetReferenceDirection(QorMathDirection&) { return 0; }
  int GetGuideWire(QorGeoFactory*, QorBody_var&) { return 0; }
  int GetListGuideCurve(QorListValQorISpecObject_var&) { return 0; }
  int GetProfileBody(QorBody_var&) { return 0; }
  int GetSketchProfile(QorISpecObject_var&) { return 0; }
  int GetProfileSketch(QorISpecObject_var&) { return 0; }
  int GetOrientThickFlange(int& oOrientation)
  {
    oOrientation = gFlangeSide;
    return 1;
  }
  int GetSweepDirectionAt(QorMathVector&, double&) { return 0; }
  int CheckGuideCurves() { return 0; }
  int CheckProfile() { return 0; }
  int IsValidGuideElement(const QorIBRepAccess_var&) { return 0; }
  int SetListGuideCurve(const QorListValQorISpecObject_var&) { return 0; }
  int AddGuideCurve(const QorISpecObject_var&) { return 0; }
  int RemoveGuideCurve(const QorISpecObject_var&) { return 0; }
  int SetSketchProfile(const QorISpecObject_var&) { return 0; }
  int SetOrientThickFlange(int iOrientation)
  {
    gFlangeSide = iOrientation;
    return 1;
  }
  int SetSweepDirection(QorMathDirection, const double*) { return 0; }
  int GetGuideEdges(int, QorListValQorISpecObject_var&) { return 0; }
  int GetListTransfo(QorIShmMapListTransfo_var&) { return 0; }
  int GetSweepDirection(double&) { return 0; }
  int GetSweepDirectionAndKFactor(QorMathDirection&, double&) { return 0; }
  int GetGuideEdges(QorListValQorISpecObject_var&) { return 0; }
};
QOR_IMPLEMENT_CLASS(QorShmTestFlange, QorExtensionAdapter, QorKindCodeExtension, "ShmTestFlange", "SheetOperatorsTests")
QOR_TIE(QorIFlange, QorShmTestFlange)

// A prism limit up to a plane (type 3) whose plane is the test's.
static QorMathPlane gLimitPlane;
class QorShmTestPrismLimit : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestPrismLimit)
public:
  HRESULT SetType(int) { return E_NOTIMPL; }
  int GetType() { return 3; }
  HRESULT SetLength(double) { return E_NOTIMPL; }
  double GetLength() { return 0.0; }
  HRESULT SetLimitingElement(const QorISpecObject_var&) { return E_NOTIMPL; }
  QorISpecObject_var GetLimitingElement() { return QorISpecObject_var(); }
  int GetPropagationType() { return 0; }
  HRESULT SetPropagationType(int) { return E_NOTIMPL; }
  HRESULT GetGeometry(QorMathPlane& oPlane)
  {
    oPlane = gLimitPlane;
    return S_OK;
  }
  HRESULT GetCells(QorListPtr<QorCell>&) { return S_OK; }
  QorBody* GetBody() { return nullptr; }
};
QOR_IMPLEMENT_CLASS(QorShmTestPrismLimit, QorExtensionAdapter, QorKindCodeExtension, "ShmTestPrismLimit",
                    "SheetOperatorsTests")
QOR_TIE(QorIPrismLimit, QorShmTestPrismLimit)

// Edge references designating the cells the test gives them, by the reference's name.
static std::map<std::string, std::vector<QorCell*>> gDesignated;
class QorShmTestEdgeRef : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmTestEdgeRef)
public:
  QorBody* GetBody() { return nullptr; }
  QorISpecObject_var GetGeometricalElement() { return QorISpecObject_var(); }
  HRESULT GetCells(const QorISpecObject_var&, QorListPtr<QorCell>& oCells)
  {
    for (QorCell* c : Designated()) oCells.Append(c);
    return S_OK;
  }
  HRESULT GetAdjacentSurfaces(const QorISpecObject_var&, QorListValQorBaseUnknown_var&) { return E_NOTIMPL; }
  HRESULT GetCells(const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells, QorRawCollint& oOrientations)
  {
    GetCells(iElement, oCells);
    for (size_t i = 0; i < Designated().size(); ++i) oOrientations.Append(1);
    return S_OK;
  }
  int IsSame(const QorBaseUnknown_var&) { return 0; }
  int IsResolvable(const QorISpecObject_var&) { return Designated().empty() ? 0 : 1; }

private:
  const std::vector<QorCell*>& Designated() { return gDesignated[QorISpecObject_var(GetImpl())->GetName().ToUtf8()]; }
};
QOR_IMPLEMENT_CLASS(QorShmTestEdgeRef, QorExtensionAdapter, QorKindCodeExtension, "ShmTestEdgeRef", "SheetOperatorsTests")
QOR_TIE(QorIMfBRep, QorShmTestEdgeRef)
QOR_TIE(QorIMfRedge, QorShmTestEdgeRef)

namespace
{
class ShmFlange : public ShmGeoTest {
protected:
  void SetUp() override
  {
    ShmGeoTest::SetUp();
    QorSession::GetPtrSession()->CloseAll();
    QorDocument* doc = QorDocumentServices::New("QorPart");
    cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
    sheet = Instance("ShmTestSheetResult");
    flange = QorIFlange_var(static_cast<QorBaseUnknown*>(Instance("ShmTestFlange")));
    // The 50 x 20 x 2 pad; its bottom and top faces named from the sheet's bottom and top, the others sides.
    pad = Box(0, 0, 0, 50, 20, 2);
    scope = new QorBrpScope;
    for (QorCell* c : Cells(pad, 2)) {
      const QorMathBox b = c->GetBoundingBox();
      const bool skin = b.GetDz() < 1e-9;
      scope->Set(c, {skin ? (b.GetLow().GetZ() < 1e-9 ? "T1|1|" : "T1|2|") : "T1|0|"});
    }
    gSheetBody = pad;
    gSheetScope = scope;
    gFlangeSide = 0;
  }
  void TearDown() override
  {
    gSheetBody = nullptr;
    gSheetScope = nullptr;
    scope->Release();
    QorSession::GetPtrSession()->CloseAll();
  }
  QorISpecObject_var Instance(const char* iType)
  {
    QorISpecObject_var su(CreateStartUp(iType, iType, "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
    return QorISpecObject_var(su->Instanciate("", cont, 0), QorAdopt);
  }
  // The pad's edge between the given face planes, as a guide wire of one or more domains.
  QorEdge* PadEdge(double y, double z)
  {
    for (QorCell* c : Cells(pad, 1)) {
      const QorMathBox b = c->GetBoundingBox();
      if (b.GetDx() > 1.0 && std::abs(b.GetLow().GetY() - y) < 1e-9 && std::abs(b.GetLow().GetZ() - z) < 1e-9)
        return static_cast<QorEdge*>(c);
    }
    return nullptr;
  }
  QorBody_var Guide(const std::vector<QorEdge*>& iDomains)
  {
    QorBody_var g = f->CreateBody();
    for (QorEdge* e : iDomains) {
      QorWire* w = g->CreateWire();
      w->AddCell(e, 1);
      g->AddDomain(w);
    }
    g->Complete();
    return g;
  }
  QorIContainer_var cont;
  QorISpecObject_var sheet;
  QorIFlange_var flange;
  QorBody_var pad;
  QorBrpScope* scope = nullptr;
};

TEST_F(ShmFlange, FlangeOnTheTopEdgeOfAPad)
{
  // A 20 mm profile leaving the top edge at y = 20 in the plane of the pad's top face, across the edge;
  // then the same profile drawn the other way round, which meets the guide by its end.
  QorEdge* top = PadEdge(20, 2);
  ASSERT_NE(top, nullptr);
  QorBody_var guide = Guide({top});
  struct Case {
    const char* what;
    std::vector<QorMathPoint> profile;
  } cases[] = {{"profile from the edge", {{0, 20, 2}, {0, 40, 2}}}, {"profile towards the edge", {{0, 40, 2}, {0, 20, 2}}}};
  std::vector<int> sides;
  for (const Case& c : cases) {
    QorBody_var profile = Wire(c.profile, false);
    QorTpkJournalList j;
    const int before = f->GetNumberOfBodies();
    QorBody_var solid;
    QorMathDirection sweep;
    {
      QorShmTechnoFlangeOperator op(f, guide, profile, 2.0, flange, pad, sheet, &j);
      ASSERT_EQ(op.Run(), 1) << c.what;
      solid = op.GetResult();
      sweep = op.GetSweepDir();
    }
    ASSERT_TRUE(solid) << c.what;
    EXPECT_NEAR(solid->GetVolume(), 2000.0, 1e-6) << c.what;
    EXPECT_EQ(solid->Check(), 0) << c.what;
    // On the matter side: the sheet continues the pad's thickness.
    const QorMathBox box = solid->GetBoundingBox();
    EXPECT_NEAR(box.GetLow().GetZ(), 0.0, 1e-6) << c.what;
    EXPECT_NEAR(box.GetHigh().GetZ(), 2.0, 1e-6) << c.what;
    EXPECT_NEAR(box.GetLow().GetY(), 20.0, 1e-6) << c.what;
    EXPECT_NEAR(box.GetHigh().GetY(), 40.0, 1e-6) << c.what;
    // Its ends on the pad's side faces x = 0 and x = 50, and its face along the guide on the side face y = 20.
    EXPECT_NEAR(box.GetLow().GetX(), 0.0, 1e-6) << c.what;
    EXPECT_NEAR(box.GetHigh().GetX(), 50.0, 1e-6) << c.what;
    int onSide = 0;
    for (QorCell* face : Cells(solid, 2)) {
      const QorMathBox b = face->GetBoundingBox();
      if (b.GetDy() < 1e-9 && std::abs(b.GetLow().GetY() - 20.0) < 1e-9) ++onSide;
    }
    EXPECT_EQ(onSide, 1) << c.what;
    // The sweep direction is the swept plane's normal.
    EXPECT_NEAR(std::abs(sweep.GetZ()), 1.0, 1e-9) << c.what;
    sides.push_back(gFlangeSide);
    // Only the flange is left; the faces the thickening made carry an information number.
    EXPECT_EQ(f->GetNumberOfBodies(), before + 1) << c.what;
    for (QorCell* face : Cells(solid, 2)) {
      auto made = Items(&j, [face](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && it->GetConstructedObject() == face; });
      ASSERT_EQ(made.size(), 1u) << c.what;
      EXPECT_GE(InfoOf(made[0]), 0) << c.what;
    }
  }
  // The side written into the flange: +1 or -1, opposite for the two ends.
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_TRUE(sides[0] == 1 || sides[0] == -1);
  EXPECT_EQ(sides[1], -sides[0]);
}

TEST_F(ShmFlange, FlangeFailuresRaiseTheUpdateError)
{
  struct Case {
    const char* what;
    std::function<QorBody_var()> guide;
    std::vector<QorMathPoint> profile;
    const char* diagnostic;
  } cases[] = {
      {"a guide of two domains", [&] { return Guide({PadEdge(20, 2), PadEdge(0, 2)}); }, {{0, 20, 2}, {0, 20, 22}},
       "Error in the Build of the Folded Shape of Flange (courbe guide)."},
      {"a profile away from the guide", [&] { return Guide({PadEdge(20, 2)}); }, {{0, 30, 2}, {0, 30, 22}},
       "Error in the Build of the Folded Shape of Flange (GetSurfaceReference)."},
  };
  for (const Case& c : cases) {
    QorBody_var profile = Wire(c.profile, false);
    QorShmTechnoFlangeOperator op(f, c.guide(), profile, 2.0, flange, pad, sheet, nullptr);
    std::string diagnostic;
    try {
      op.Run();
    } catch (QorMfErrUpdate* e) {
      diagnostic = e->GetDiagnostic().ToUtf8();
      e->Flush();
    }
    EXPECT_EQ(diagnostic, c.diagnostic) << c.what;
  }
}

using ShmExtrude = ShmGeoTest;

TEST_F(ShmExtrude, StripExtrudedAlongTheWall)
{
  struct Case {
    const char* what;
    int type;
    double yLow, yHigh;
  } cases[] = {{"type 1: centred", 1, -1.0, 1.0}, {"type 2: one side", 2, 0.0, 2.0}, {"type 3: the other side", 3, -2.0, 0.0}};
  for (const Case& c : cases) {
    QorBody_var edgeBody = Wire({{0, 0, 0}, {40, 0, 0}}, false);
    QorEdge_var edge(Cells(edgeBody, 1)[1]);
    QorTpkJournalList j;
    QorShmExtrudeFaceOperator op(f, edge, 1, c.type, QorMathDirection(0, 0, 1), 2.0, 30.0, 0.0, &j);
    EXPECT_EQ(op.Run(), 0) << c.what;
    QorBody_var light = op.GetResultLight();
    ASSERT_TRUE(light) << c.what;
    EXPECT_NEAR(light->GetVolume(), 2400.0, 1e-6) << c.what;
    const QorMathBox box = light->GetBoundingBox();
    EXPECT_NEAR(box.GetLow().GetY(), c.yLow, 1e-9) << c.what;
    EXPECT_NEAR(box.GetHigh().GetY(), c.yHigh, 1e-9) << c.what;
    EXPECT_NEAR(box.GetHigh().GetZ(), 30.0, 1e-9) << c.what;
    QorMathDirection t;
    op.GetThicknessDirection(t);
    EXPECT_NEAR(t.GetY(), c.type == 3 ? -1.0 : 1.0, 1e-12) << c.what;
    // The result: one face of 1200 mm2 on a skin of the strip, through the edge for types 2 and 3.
    QorBody_var face = op.GetResult();
    ASSERT_TRUE(face) << c.what;
    ASSERT_EQ(face->GetNumberOfCells(2), 1) << c.what;
    EXPECT_NEAR(face->GetArea(), 1200.0, 1e-6) << c.what;
    const double y = face->GetBoundingBox().GetLow().GetY();
    EXPECT_TRUE(std::abs(y - c.yLow) < 1e-9 || std::abs(y - c.yHigh) < 1e-9) << c.what;
    if (c.type != 1) {
      EXPECT_NEAR(y, 0.0, 1e-9) << c.what;
    }
    // The caps of the wall prism carry 1 (start) and 2 (end).
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && InfoOf(it) == 1; }).size() > 0,
              true)
        << c.what;
  }
  // No journal: nothing reported, the same geometry.
  QorBody_var edgeBody = Wire({{0, 0, 0}, {40, 0, 0}}, false);
  QorShmExtrudeFaceOperator op(f, QorEdge_var(Cells(edgeBody, 1)[1]), 1, 2, QorMathDirection(0, 0, 1), 2.0, 30.0, 0.0,
                               nullptr);
  op.Run();
  ASSERT_TRUE(op.GetResult());
  EXPECT_NEAR(op.GetResult()->GetArea(), 1200.0, 1e-6);
}
TEST_F(ShmFlange, ExtrudedWallUpToAPlane)
{
  // The start limit: the plane z = 25 instead of the length 30. The wall's cap on it is numbered 1, and so
  // are the edges of its first loop.
  gLimitPlane = QorMathPlane(QorMathPoint(0, 0, 25), QorMathVector(0, 0, 1));
  QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(Instance("ShmTestPrismLimit")));
  ASSERT_TRUE(limit);
  QorBody_var edgeBody = Wire({{0, 0, 0}, {40, 0, 0}}, false);
  QorTpkJournalList j;
  QorShmExtrudeFaceOperator op(f, QorEdge_var(Cells(edgeBody, 1)[1]), 1, 2, limit, QorIPrismLimit_var(),
                               QorMathDirection(0, 0, 1), 2.0, 30.0, 0.0, &j);
  EXPECT_EQ(op.Run(), 0);
  QorBody_var light = op.GetResultLight();
  ASSERT_TRUE(light);
  EXPECT_NEAR(light->GetVolume(), 2000.0, 1e-6);
  ASSERT_TRUE(op.GetResult());
  EXPECT_NEAR(op.GetResult()->GetArea(), 1000.0, 1e-6);
  QorCell* cap = nullptr;
  for (QorCell* c : Cells(light, 2))
    if (c->GetBoundingBox().GetDz() < 1e-9 && c->GetBoundingBox().GetLow().GetZ() > 24.0) cap = c;
  ASSERT_NE(cap, nullptr);
  auto made = Items(&j, [cap](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && it->GetConstructedObject() == cap; });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(InfoOf(made[0]), 1);
  QorListPtrQorCell capEdges;
  QorShmTopoTools::ExtractCell(QorCell_var(cap), capEdges, 1);
  for (QorCell* e : capEdges) {
    auto edgeMade = Items(&j, [e](QorTpkJournalItem* it) { return it->GetType() == QorTpkCreation && it->GetConstructedObject() == e && InfoOf(it) == 1; });
    EXPECT_EQ(edgeMade.size(), 1u);
  }
}
TEST_F(ShmFlange, EdgesOfTheSheetFromReferencesAndFaces)
{
  QorEdge* top = PadEdge(20, 2);
  ASSERT_NE(top, nullptr);
  QorEdge* vertical = nullptr;
  for (QorCell* c : Cells(pad, 1))
    if (c->GetBoundingBox().GetDz() > 1.0) vertical = static_cast<QorEdge*>(c);
  ASSERT_NE(vertical, nullptr);
  QorISpecObject_var su(CreateStartUp("ShmTestEdgeRef", "ShmTestEdgeRef", "QorISpecObject", cont, "", QorISpecObject_var()),
                        QorAdopt);
  QorISpecObject_var r1(su->Instanciate("RefTop", cont, 0), QorAdopt), r2(su->Instanciate("RefNone", cont, 0), QorAdopt);
  gDesignated[r1->GetName().ToUtf8()] = {top};
  gDesignated[r2->GetName().ToUtf8()] = {};
  // References resolved into edges; one designating nothing: 0, what came before stays.
  QorListValQorISpecObject_var refs;
  refs.Append(r1);
  QorListPtrQorCell edges;
  EXPECT_EQ(QorShmTopoTools::CreateAListOfEdgesFromListSpecObjects(refs, sheet, edges), 1);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges[1], top);
  refs.Append(r2);
  refs.Append(r1);
  QorListPtrQorCell partial;
  EXPECT_EQ(QorShmTopoTools::CreateAListOfEdgesFromListSpecObjects(refs, sheet, partial), 0);
  EXPECT_EQ(partial.Size(), 1);
  QorListPtrQorCell found;
  QorRawCollint orientations;
  EXPECT_EQ(QorShmTopologicalTools::GetEdges(r1, sheet, found, orientations), 1);
  EXPECT_EQ(found.Size(), 1);
  QorListPtrQorCell none;
  EXPECT_EQ(QorShmTopologicalTools::GetEdges(r2, sheet, none, orientations), 0);

  // The top edge's top face, its stable orientation; an edge between two side faces has none.
  QorFace_var face;
  EXPECT_EQ(QorShmTopoTools::GetFaceSupportedTheEdge(QorEdge_var(top), pad, sheet, face), 1);
  EXPECT_NEAR(face->GetBoundingBox().GetLow().GetZ(), 2.0, 1e-9);
  short o = 0;
  EXPECT_EQ(QorShmTopoTools::GetStabilisedOrientationOfEdge(QorEdge_var(top), pad, sheet, o), 1);
  EXPECT_TRUE(o == 1 || o == -1);
  EXPECT_EQ(QorShmTopoTools::GetStabilisedOrientationOfEdge(QorEdge_var(vertical), pad, sheet, o), 0);
  // Climbing from the top edge through its top face to the volume.
  short climbed = 0;
  EXPECT_EQ(QorShmTopologicalTools::GetOrientation(pad, sheet, QorCell_var(top), climbed), 1);
  EXPECT_TRUE(climbed == 1 || climbed == -1);
  QorListPtrQorCell around;
  top->GetBoundedCells(pad, around);
  ASSERT_EQ(around.Size(), 2);
  EXPECT_EQ(QorShmTopologicalTools::KeepTopBottom(sheet, around), 1);
  ASSERT_EQ(around.Size(), 1);
  EXPECT_EQ(around[1], face.Ptr());

  // At the middle of the top edge: away from the matter of the side face (+y) and of the top face (+z).
  double origin[3], d1[3], d2[3];
  EXPECT_EQ(QorShmTopoTools::CreatePerpendicularPlaneFromEdge(f, QorEdge_var(top), pad, sheet, origin, d1, d2), 1);
  EXPECT_NEAR(origin[0], 25.0, 1e-9);
  EXPECT_NEAR(origin[1], 20.0, 1e-9);
  EXPECT_NEAR(origin[2], 2.0, 1e-9);
  EXPECT_NEAR(d1[1], 1.0, 1e-9);
  EXPECT_NEAR(d2[2], 1.0, 1e-9);
}
TEST_F(ShmFlange, SketchFromAPlanarFaceOfAPad)
{
  // A 40 x 30 pad 10 high, and a round pad beside it.
  QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 40, 30);
  ASSERT_TRUE(s);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var()), S_OK);
  QorIPrtFactory_var parts(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var pad = parts->CreatePad(s, 10, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var round = sketches->CreateSketch(QorMathPoint(100, 0, 0), QorMathDirection(1, 0, 0),
                                                    QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var rk(static_cast<QorBaseUnknown*>(round));
  rk->OpenEdition();
  rk->CreateCircle(0, 0, 5);
  rk->CloseEdition(0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(round))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pin = parts->CreatePad(round, 10, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pin))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(QorMfGetPart(static_cast<QorBaseUnknown*>(cont)));
  QorBody_var body(QorMfGetResultBody(pin));
  ASSERT_TRUE(body);
  ASSERT_NEAR(body->GetVolume(), 40 * 30 * 10 + 10 * M_PI * 25, 1e-3);
  QorFace *top = nullptr, *cylinder = nullptr;
  for (QorCell* c : Cells(body, 2)) {
    QorFace* face = static_cast<QorFace*>(c);
    const QorMathBox b = c->GetBoundingBox();
    if (b.GetDz() < 1e-9 && b.GetLow().GetZ() > 9.0 && b.GetHigh().GetX() < 41.0) top = face;
    if (dynamic_cast<QorCylinder*>(face->GetSurface())) cylinder = face;
  }
  ASSERT_NE(top, nullptr);
  ASSERT_NE(cylinder, nullptr);

  // The top face: a sketch on its plane with the four edges projected once each.
  short o = 0;
  QorListValQorISpecObject_var edges;
  QorISpecObject_var sketch;
  EXPECT_EQ(QorShmTopoTools::createSketchFromFace(cont, QorFace_var(top), body, pin, o, edges, sketch), S_OK);
  EXPECT_TRUE(o == 1 || o == -1);
  EXPECT_EQ(edges.Size(), 4);
  QorISketch_var made(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(made);
  QorMathPoint origin;
  QorMathDirection h, v;
  made->GetAbsoluteAxis(origin, h, v);
  EXPECT_NEAR(origin.GetZ(), 10.0, 1e-9);
  QorListValQorBaseUnknown_var lines;
  made->GetGeometry("QorI2DLine", lines);
  EXPECT_EQ(lines.Size(), 4);
  // The feature supporting an edge of the top face: the father's father of the feature that made the face.
  QorEdge* rim = nullptr;
  for (QorCell* e : Cells(body, 1))
    if (top->GetLoop(1)->Contains(e)) rim = static_cast<QorEdge*>(e);
  ASSERT_NE(rim, nullptr);
  // The pad's top face is named from the top of the sheet in the part's result.
  QorShFaceType type = QorShUnknownFace;
  EXPECT_EQ(QorShmTopoTools::IsATopBottomFace(QorFace_var(top), pin, type), 1);
  EXPECT_EQ(type, QorShTopBottomFace);
  QorISpecObject_var support;
  EXPECT_EQ(QorShmTopologicalTools::GetSupport(cont, QorCell_var(rim), body, pin, support), 1);
  QorISpecObject_var father(pad->GetFather(), QorAdopt);
  ASSERT_TRUE(father);
  QorISpecObject_var grandFather(father->GetFather(), QorAdopt);
  EXPECT_EQ(support.Ptr(), grandFather.Ptr());
  // A feature given on entry ends the search with 0.
  EXPECT_EQ(QorShmTopologicalTools::GetSupport(cont, QorCell_var(rim), body, pin, support), 0);
  // A cylindrical face: E_FAIL and no sketch.
  QorListValQorISpecObject_var none;
  QorISpecObject_var noSketch;
  EXPECT_EQ(QorShmTopoTools::createSketchFromFace(cont, QorFace_var(cylinder), body, pin, o, none, noSketch), E_FAIL);
  EXPECT_FALSE(noSketch);
}
} // namespace
