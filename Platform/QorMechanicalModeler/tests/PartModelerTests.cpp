// Parts, the procedural view, builds of pads, pockets and patterns, update errors, references, files.
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorPrtTestSketches.h"

#include <gtest/gtest.h>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <map>
#include <string>
#include "QorTestSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Compound.hxx>

namespace {
class PartTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::New("QorPart");
    Bind();
  }
  void TearDown() override { QorSession::GetPtrSession()->CloseAll(); }
  // A new part: a 40 x 30 x 10 pad and a pocket. The pocket's output holds the pad's vertical edge at (40, 30),
  // oCorner, named in the pad's key of unsourced cells: its one identity oId, the cells of that key oCount.
  struct PadCorner {
    QorISpecObject_var pad, pocket, out;
    QorCell* corner = nullptr;
    std::string id;
    int count = 0;
  };
  void PadAndPocket(PadCorner& o);
  // Saves the part into dir under name, closes every document and opens the saved one again.
  bool Reopen(const TempDir& dir, const char* name)
  {
    const std::string path = dir.File(name);
    QorDocumentServices::SaveAs(doc, path.c_str());
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::Open(path.c_str());
    if (!doc) return false;
    Bind();
    return true;
  }
  void Bind()
  {
    QorIContainer* c = doc->GetSpecContainer();
    cont = c;
    c->Release();
    part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
    prt = QorIPrtPart_var(static_cast<QorBaseUnknown*>(part));
    body = QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
  }
  QorISpecObject_var Sketch(double w, double h, double z = 0.0, double x0 = 0.0, double y0 = 0.0)
  {
    int l[4];
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h, z, l);
    QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
    const int l1 = l[0], l2 = l[1], l3 = l[2], l4 = l[3];
    sk->CreateConstraint(l1, 0, 0, QorSkHorizontal, 0, 0);
    sk->CreateConstraint(l3, 0, 0, QorSkHorizontal, 0, 0);
    sk->CreateConstraint(l2, 0, 0, QorSkVertical, 0, 0);
    sk->CreateConstraint(l4, 0, 0, QorSkVertical, 0, 0);
    sk->SetFixed(sk->GetStartPoint(l1), 1);
    widthCst = sk->CreateConstraint(sk->GetStartPoint(l1), sk->GetEndPoint(l1), 0, QorSkDistance, 0, 1);
    heightCst = sk->CreateConstraint(l1, l3, 0, QorSkDistance, 0, 1);
    sk->CloseEdition(0);
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
    return s;
  }
  QorIPrtFactory_var Factory() { return QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont)); }
  static void Insert(const QorISpecObject_var& f, const QorISpecObject_var& anchor = QorISpecObject_var())
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(f))->Insert(anchor), S_OK);
  }
  double Volume()
  {
    QorMfUpdatePart(part);
    QorBody* b = QorMfGetResultBody(body);
    return b ? b->GetVolume() : -1.0;
  }
  QorISpecObject_var InputOf(const QorISpecObject_var& f)
  {
    QorISpecAttribute_var in = QorMfAttr(f, "ResultIN");
    QorISpecAttribute_var src(in ? in->GetLinkedAttribute() : nullptr);
    if (src) src->Release();
    return src ? QorISpecObject_var(src->GetOwner()) : QorISpecObject_var();
  }
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part, body;
  QorIPrtPart_var prt;
  int widthCst = 0, heightCst = 0;
};

std::vector<std::string> Names(const QorISpecObject_var& body)
{
  std::vector<std::string> r;
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(body));
  for (int i = 1; i <= d->GetChildrenCount(); ++i) {
    QorBaseUnknown* c = d->GetChild(i);
    r.push_back(QorISpecObject_var(c)->GetName().ToUtf8());
    c->Release();
  }
  return r;
}
}  // namespace

TEST_F(PartTest, PadPocketAndPatternBuildRealSolidsAndFollowTheSketch)
{
  QorISpecObject_var s = Sketch(40, 30);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  EXPECT_NEAR(Volume(), 40 * 30 * 10, 1e-3);

  QorISpecObject_var s2 = Sketch(4, 5, 10, 5, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 20);
  Insert(pocket);
  EXPECT_NEAR(Volume(), 12000 - 4 * 5 * 10, 1e-3);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 3, 10, 2, 12);
  Insert(pattern);
  EXPECT_NEAR(Volume(), 12000 - 6 * 200, 1e-3);
  EXPECT_EQ(Names(body), (std::vector<std::string>{"Sketch", "Pad", "Sketch.1", "Pocket", "RectPattern"}));

  // The sketch changes: everything after it rebuilds in order.
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->SetConstraintValue(widthCst, 50.0);
  sk->Solve();
  EXPECT_NEAR(Volume(), 50 * 30 * 10 - 6 * 200, 1e-3);
}

TEST_F(PartTest, InsertionLinksThePreviousOutputAndRemovalRelinks)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var a = Factory()->CreatePad(s, 10, 0);
  Insert(a);
  EXPECT_EQ(prt->GetCurrentFeature(), a);
  EXPECT_EQ(InputOf(a), body);  // first shape feature: the body's input
  QorISpecObject_var s2 = Sketch(10, 10, 10);
  QorISpecObject_var b = Factory()->CreatePad(s2, 5, 0);
  Insert(b);
  EXPECT_EQ(InputOf(b), a);  // after the sketch: chained to the previous shape feature
  QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(body));
  EXPECT_EQ(tool->GetResultShapeFeature(), b);
  EXPECT_NEAR(Volume(), 1500, 1e-3);

  // Inserted after the first pad: between the two.
  QorISpecObject_var s3 = Sketch(2, 2, 20);
  QorISpecObject_var c = Factory()->CreatePad(s3, 3, 0);
  Insert(c, a);
  EXPECT_EQ(InputOf(c), a);
  EXPECT_EQ(InputOf(b), c);
  EXPECT_EQ(prt->GetCurrentFeature(), c);
  EXPECT_NEAR(Volume(), 1512, 1e-3);
  // Anchored on the body: first in it.
  EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(c))->Insert(a), E_FAIL);  // already placed
  // Removal relinks and the previous feature becomes current.
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(c))->Remove(), S_OK);
  EXPECT_EQ(InputOf(b), a);
  EXPECT_EQ(prt->GetCurrentFeature(), a);
  EXPECT_NEAR(Volume(), 1500, 1e-3);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(b))->Remove(), S_OK);
  EXPECT_EQ(tool->GetResultShapeFeature(), a);
  EXPECT_NEAR(Volume(), 1000, 1e-3);
}

// A body's other outputs (a tool of generated features has one per view) read the feature that was last in
// it; emptied, the body lets go of it, and its result is its input again.
TEST_F(PartTest, AnEmptiedBodyLetsGoOfTheFeatureThatWasLastInIt)
{
  QorISpecObject_var a = Factory()->CreatePad(Sketch(10, 10), 10, 0);
  Insert(a);
  QorISpecAttribute_var extra(body->AddAttribute("ResultOUT_Extra", 23, 2), QorAdopt);
  ASSERT_TRUE(extra);
  extra->Link(QorMfAttr(a, "ResultOUT"), 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(a))->Remove(), S_OK);
  EXPECT_FALSE(QorISpecAttribute_var(extra->GetLinkedAttribute(), QorAdopt));
  EXPECT_EQ(QorISpecAttribute_var(QorMfAttr(body, "ResultOUT")->GetLinkedAttribute(), QorAdopt), QorMfAttr(body, "ResultIN"));
}

TEST_F(PartTest, AFailingBuildAttachesItsErrorAndThePartKeepsItsLastResult)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  // A pocket without a profile cannot build.
  QorISpecObject_var pocket = Factory()->CreatePocket(QorISpecObject_var(), 5, 0);
  Insert(pocket);
  std::string text;
  try {
    QorMfUpdatePart(part);
  } catch (QorMfErrUpdate* e) {
    text = e->GetDiagnostic().ToUtf8();
    e->Flush();
  }
  EXPECT_EQ(text, "The profile is missing.");
  QorIUpdateError_var ue(static_cast<QorBaseUnknown*>(pocket));
  ASSERT_TRUE(ue);
  EXPECT_EQ(ue->IsInError(), 1);
  EXPECT_EQ(ue->GetUpdateError()->GetDiagnostic().ToUtf8(), "The profile is missing.");
  EXPECT_EQ(QorIUpdateError_var(static_cast<QorBaseUnknown*>(pad))->IsInError(), 0);
  EXPECT_EQ(QorIMfProcReport_var(static_cast<QorBaseUnknown*>(pocket))->IsProcReportOpen(), 0);
  // The pad's result is still there.
  EXPECT_NEAR(QorMfGetResultBody(pad)->GetVolume(), 1000, 1e-3);
  ue->UnsetUpdateError();
  EXPECT_EQ(ue->IsInError(), 0);
}

TEST_F(PartTest, ABuildThatFailsInTheKernelKeepsTheLastResult)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  // A pocket too shallow for the kernel to build: new, then after a good build of it.
  QorISpecObject_var s2 = Sketch(4, 4, 10, 3, 3);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 0, 1e-7);
  Insert(pocket);
  QorIUpdateError_var ue(static_cast<QorBaseUnknown*>(pocket));
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
  for (double good : {1000.0, 1000.0 - 16}) {
    std::string text;
    try {
      QorMfUpdatePart(part);
    } catch (QorMfErrUpdate* e) {
      text = e->GetDiagnostic().ToUtf8();
      e->Flush();
    }
    EXPECT_EQ(text, "The prism cannot be computed.");
    EXPECT_EQ(ue->IsInError(), 1);
    QorBody* b = QorMfGetResultBody(body);
    ASSERT_TRUE(b) << good;
    EXPECT_NEAR(b->GetVolume(), good, 1e-3);
    ue->UnsetUpdateError();
    prism->SetSecondLimitLength(1);
    ASSERT_NEAR(Volume(), 1000 - 16, 1e-3);
    prism->SetSecondLimitLength(1e-7);
  }
}

TEST_F(PartTest, NonFiniteLengthsAreRefusedWhereTheyAreSet)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(pad));
  QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(Factory()->CreatePrismLimit(4)));
  ASSERT_TRUE(limit);
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(prism->SetFirstLimitLength(bad), E_INVALIDARG);
    EXPECT_EQ(prism->SetSecondLimitLength(bad), E_INVALIDARG);
    EXPECT_EQ(limit->SetLength(bad), E_INVALIDARG);
    EXPECT_EQ(limit->GetLength(), 4);
    EXPECT_FALSE(Factory()->CreatePad(s, bad, 0));
    EXPECT_FALSE(Factory()->CreatePocket(s, 5, bad));
    EXPECT_FALSE(Factory()->CreatePrismLimit(bad));
    EXPECT_FALSE(Factory()->CreateRectPattern(pad, 2, bad, 1, 0));
    EXPECT_FALSE(Factory()->CreateCircPattern(pad, QorMathPoint(), QorMathDirection(0, 0, 1), 4, bad, 0));
  }
  EXPECT_EQ(prism->GetFirstLimitLength(), 10);
  EXPECT_EQ(prism->GetSecondLimitLength(), 0);
  EXPECT_NEAR(Volume(), 1000, 1e-3);
}

TEST_F(PartTest, APatternOfTooManyInstancesFailsWithItsBound)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(1, 1, 10, 1, 1), 0, 2);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 1000 - 2, 1e-3);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 1000, 0.001, 1000, 0.001);
  Insert(pattern);
  std::string text;
  auto start = std::chrono::steady_clock::now();
  try {
    QorMfUpdatePart(part);
  } catch (QorMfErrUpdate* e) {
    text = e->GetDiagnostic().ToUtf8();
    e->Flush();
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_EQ(text, "Pattern : more than " + std::to_string(QorPrtMaxPatternInstances) + " instances.");
  // The part keeps its last result.
  ASSERT_TRUE(QorMfGetResultBody(body));
  EXPECT_NEAR(QorMfGetResultBody(body)->GetVolume(), 1000 - 2, 1e-3);
}

TEST_F(PartTest, AReferencedFaceIsFoundAfterAnUpstreamChangeOrReportedLost)
{
  QorISpecObject_var s = Sketch(20, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 2000, 1e-3);
  QorListPtrQorCell top;
  ASSERT_EQ(QorBRepDecodeNamed(pad, "Top", pad, top), S_OK);
  ASSERT_EQ(top.Size(), 1);
  QorIBRepAccess_var acc = QorBRepDecode(cont, top[1], pad);
  ASSERT_TRUE(QorIRSur_var(static_cast<QorBaseUnknown*>(acc)));
  QorISpecObject_var ref = QorIFeaturize_var(static_cast<QorBaseUnknown*>(acc))->Featurize(MfPermanentBody);
  QorIMfRsur_var rs(static_cast<QorBaseUnknown*>(ref));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->IsResolvable(pad), 1);

  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->SetConstraintValue(widthCst, 30.0);
  sk->Solve();
  ASSERT_NEAR(Volume(), 3000, 1e-3);
  QorListPtrQorCell found;
  rs->GetCells(pad, found);
  ASSERT_EQ(found.Size(), 1);
  auto* face = static_cast<QorFace*>(found[1]);
  EXPECT_NEAR(face->GetArea(), 300.0, 1e-3);
  QorMathBox box;
  face->GetBoundingBox(box);
  EXPECT_NEAR(box.GetCenter().GetZ(), 10.0, 1e-3);

  // A pocket through the whole top: the face is gone.
  QorISpecObject_var s2 = Sketch(40, 20, 10, -5, -5);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 2);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 30 * 10 * 8, 1e-3);
  EXPECT_EQ(rs->IsResolvable(pocket), 0);
  QorListPtrQorCell none;
  rs->GetCells(pocket, none);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(PartTest, APartRoundTripsThroughItsFileAndRebuildsTheSameVolumes)
{
  QorISpecObject_var s = Sketch(40, 30);
  Insert(Factory()->CreatePad(s, 10, 0));
  QorISpecObject_var s2 = Sketch(4, 5, 10, 5, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 20);
  Insert(pocket);
  Insert(Factory()->CreateRectPattern(pocket, 2, 10, 1, 0));
  double before = Volume();
  ASSERT_NEAR(before, 12000 - 400, 1e-3);
  TempDir dir;
  ASSERT_TRUE(Reopen(dir, "part.QorPart"));
  EXPECT_EQ(Names(body), (std::vector<std::string>{"Sketch", "Pad", "Sketch.1", "Pocket", "RectPattern"}));
  EXPECT_NEAR(Volume(), before, 1e-3);
}

namespace {
bool UpToDate(const QorISpecObject_var& f) { return f->IsUpToDate(QorIDomain_var()) != 0; }
// Takes over the reference an operation handed out.
QorISpecObject_var Own(QorISpecObject* p)
{
  QorISpecObject_var h(p);
  if (p) p->Release();
  return h;
}
}  // namespace

TEST_F(PartTest, ALoadedPartShowsItsStoredResultsAndItsReferencesResolve)
{
  QorISpecObject_var s = Sketch(40, 30);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  QorISpecObject_var s2 = Sketch(4, 5, 10, 5, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 20);
  Insert(pocket);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 2, 10, 1, 0);
  Insert(pattern);
  ASSERT_NEAR(Volume(), 12000 - 400, 1e-3);
  // A face of the pad referenced in the final result.
  QorListPtrQorCell bottom;
  ASSERT_EQ(QorBRepDecodeNamed(pad, "Bottom", pattern, bottom), S_OK);
  ASSERT_EQ(bottom.Size(), 1);
  QorISpecObject_var ref =
      QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, bottom[1], pattern)))->Featurize(MfPermanentBody);
  ASSERT_TRUE(ref);
  unsigned int refTag = QorMfGetDiezele(ref), patTag = QorMfGetDiezele(pattern);
  TempDir dir;
  ASSERT_TRUE(Reopen(dir, "stored.QorPart"));

  // The results are there without any update, and every feature is current.
  QorBody* shown = QorMfGetResultBody(body);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->GetVolume(), 12000 - 400, 1e-3);
  QorMfGetGeoFactory(part);
  for (auto& f : {"Sketch", "Pad", "Sketch.1", "Pocket", "RectPattern"}) {
    QorISpecObject_var x = Own(cont->FindMemberByName(f));
    ASSERT_TRUE(x) << f;
    EXPECT_TRUE(UpToDate(x)) << f;
  }
  // An update builds nothing: the shown body stays the same object.
  QorMfUpdatePart(part);
  EXPECT_EQ(QorMfGetResultBody(body), shown);

  // The saved reference resolves to the same face.
  QorISpecObject_var pat = Own(QorMfFindSpecObject(patTag, cont));
  QorIMfRsur_var rs(static_cast<QorBaseUnknown*>(Own(QorMfFindSpecObject(refTag, cont))));
  ASSERT_TRUE(pat);
  ASSERT_TRUE(rs);
  QorListPtrQorCell found;
  rs->GetCells(pat, found);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_NEAR(static_cast<QorFace*>(found[1])->GetArea(), 40 * 30 - 2 * 20, 1e-3);  // two pockets go through it
  // And the loaded part still follows its sketch.
  QorISpecObject_var sk0 = Own(cont->FindMemberByName("Sketch"));
  QorISketch_var sk(static_cast<QorBaseUnknown*>(sk0));
  QorSkModel m = sk->GetModel();
  int width = 0;
  for (auto& c : m.constraints)
    if (c.kind == QorSkDistance && std::abs(c.value - 40) < 1e-6) width = c.id;
  ASSERT_NE(width, 0);
  sk->SetConstraintValue(width, 50.0);
  sk->Solve();
  EXPECT_NEAR(Volume(), 15000 - 400, 1e-3);
  found.RemoveAll();
  rs->GetCells(pat, found);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_NEAR(static_cast<QorFace*>(found[1])->GetArea(), 50 * 30 - 2 * 20, 1e-3);
}

TEST_F(PartTest, AChangeMadeAfterTheLastUpdateIsRebuiltAfterLoad)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  QorISpecObject_var s2 = Sketch(10, 10, 10);
  QorISpecObject_var pad2 = Factory()->CreatePad(s2, 5, 0);
  Insert(pad2);
  ASSERT_NEAR(Volume(), 1500, 1e-3);
  // Edited but not updated before saving: the first pad's height, the second sketch's width.
  QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->SetFirstLimitLength(20);
  QorISketch_var(static_cast<QorBaseUnknown*>(s2))->SetConstraintValue(widthCst, 20.0);
  QorISketch_var(static_cast<QorBaseUnknown*>(s2))->Solve();
  TempDir dir;
  ASSERT_TRUE(Reopen(dir, "edited.QorPart"));
  QorISpecObject_var p1 = Own(cont->FindMemberByName("Pad")), p2 = Own(cont->FindMemberByName("Pad.1"));
  ASSERT_TRUE(p1 && p2);
  QorMfGetGeoFactory(part);
  EXPECT_FALSE(UpToDate(p1));
  EXPECT_FALSE(UpToDate(p2));
  // 10x10x20 united with 20x10x5 at z 10..15 (half of it inside the first pad)
  EXPECT_NEAR(Volume(), 2000 + 1000 - 500, 1e-3);
}

// Results are written when the document is saved, from what the part holds then: an edit built and undone, then
// saved, must not store the undone edit's result as current, nor must a save change what the next update does.
TEST_F(PartTest, ResultsAreWrittenBySavingAndMatchTheValuesSaved)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorISpecObject_var out = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pad))->GetResultOUT();
  QorISpecAttribute_var stored = QorMfAttr(out, "_MfResult");
  EXPECT_FALSE(stored && stored->IsValuated());  // an update writes no bytes
  TempDir dir;
  QorDocumentServices::SaveAs(doc, dir.File("saved.QorPart").c_str());
  stored = QorMfAttr(out, "_MfResult");
  EXPECT_TRUE(stored && stored->IsValuated());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(UpToDate(pad));  // saving is no change

  QorUndoLog::Commit();
  QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->SetFirstLimitLength(30);
  ASSERT_NEAR(Volume(), 3000, 1e-3);
  QorUndoLog::Commit();
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  ASSERT_TRUE(Reopen(dir, "undone.QorPart"));
  EXPECT_NEAR(Volume(), 1000, 1e-3);
}

TEST_F(PartTest, AStoredResultThatCannotBeReadIsBuiltAgain)
{
  // Results are written when the document is saved, in a table of the part, the pad's output solid naming
  // its body's position there. Its stored result is then replaced by one that cannot be read: in the form
  // earlier files hold (a body count, then each body's size and bytes), its kernel shape given an
  // orientation out of range (the root compound's last child, the body's checksum made right); or naming a
  // position the table does not have. The document's checksums are written by the save.
  const std::vector<std::pair<const char*, std::function<void(QorISpecObject_var)>>> damages = {
      {"earlier form",
       [](QorISpecObject_var iOut) {
         std::vector<unsigned char> one;
         ASSERT_EQ(QorWriteBody(QorMfGetResultBody(iOut), one), 1);
         std::int32_t shape;
         std::memcpy(&shape, &one[20], 4);
         one[24 + static_cast<std::size_t>(shape) - 19] = 7;
         ASSERT_TRUE(QorResealBody(one));
         std::vector<unsigned char> blob{1, 0, 0, 0};
         for (int i = 0; i < 8; ++i) blob.push_back(static_cast<unsigned char>(one.size() >> (8 * i)));
         blob.insert(blob.end(), one.begin(), one.end());
         QorMfAttr(iOut, "_MfResult")->SetBlob(QorString("QorBodies"), blob.data(), blob.size());
       }},
      {"position outside the table",
       [](QorISpecObject_var iOut) {
         QorString type;
         std::vector<unsigned char> blob;
         ASSERT_EQ(QorMfAttr(iOut, "_MfResult")->GetBlob(type, blob), S_OK);
         ASSERT_STREQ(type.CastToCharPtr(), "QorBodyRefs");
         // Version, table, one body: its position.
         ASSERT_GE(blob.size(), 4u);
         ASSERT_EQ(blob[2], 1);
         blob[3] = 0x7F;
         QorMfAttr(iOut, "_MfResult")->SetBlob(type, blob.data(), blob.size());
       }},
  };
  for (auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::New("QorPart");
    Bind();
    QorISpecObject_var s = Sketch(10, 10);
    QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
    Insert(pad);
    ASSERT_NEAR(Volume(), 1000, 1e-3);
    TempDir dir;
    QorDocumentServices::SaveAs(doc, dir.File("written.QorPart").c_str());
    damage(QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pad))->GetResultOUT());
    ASSERT_TRUE(Reopen(dir, "unreadable.QorPart"));
    QorISpecObject_var p = Own(cont->FindMemberByName("Pad"));
    ASSERT_TRUE(p);
    if (std::string(what) == "earlier form") {
      // Found when the kernel reads it: the first geometry request reads the results, the pad's is refused, so
      // the pad is built again.
      QorMfGetGeoFactory(part);
      EXPECT_FALSE(UpToDate(p));
      EXPECT_NEAR(Volume(), 1000, 1e-3);
      EXPECT_TRUE(UpToDate(p));
      continue;
    }
    // Found from the table's counts: the pad is built again as the part opens, outside any step, and the
    // document's open warning names it; saved, the document opens without one.
    EXPECT_TRUE(UpToDate(p));
    EXPECT_EQ(QorUndoLog::CanUndo(), 0);
    QorInputError* warning = doc->GetOpenWarning();
    ASSERT_TRUE(warning);
    const std::string text = warning->GetNLSMessage().ToUtf8();
    warning->Flush();
    EXPECT_NE(text.find("stores results that cannot be read: Pad"), std::string::npos) << text;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NEAR(Volume(), 1000, 1e-3);
    ASSERT_TRUE(Reopen(dir, "rebuilt.QorPart"));
    EXPECT_FALSE(doc->GetOpenWarning());
    EXPECT_NEAR(Volume(), 1000, 1e-3);
  }
}

namespace {
// An attribute the body writer cannot stream: a body carrying it is refused.
class UnwritableAttr : public QorTpkStreamAttribute {
public:
  void Stream(QorTpkStream&) override { throw Standard_Failure("not streamable"); }
};
}  // namespace

TEST_F(PartTest, AResultBodyThatCannotBeStoredIsLeftOutOfTheFileAndBuiltAgainAfterLoad)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  // A pattern of one instance passes its input on: the pad's body, which can no longer be written.
  QorBody* padBody = QorMfGetResultBody(pad);
  ASSERT_TRUE(padBody);
  padBody->PutAttribute(new UnwritableAttr);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pad, 1, 10, 1, 10);
  Insert(pattern);
  QorMfUpdatePart(part);
  EXPECT_TRUE(UpToDate(pattern));
  // Saved: the document is written without those results; opened again, nothing is read as the pad's or the
  // pattern's result, and both build again.
  TempDir dir;
  ASSERT_TRUE(Reopen(dir, "unwritable.QorPart"));
  QorMfGetGeoFactory(part);
  QorISpecObject_var p = Own(cont->FindMemberByName("RectPattern"));
  ASSERT_TRUE(p);
  EXPECT_FALSE(UpToDate(p));
  EXPECT_NEAR(Volume(), 1000, 1e-3);
  EXPECT_TRUE(UpToDate(p));
}

TEST_F(PartTest, ReplacedResultsLeaveTheGeometryFactory)
{
  QorISpecObject_var s = Sketch(40, 30);
  Insert(Factory()->CreatePad(s, 10, 0));
  QorISpecObject_var s2 = Sketch(4, 5, 10, 5, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 20);
  Insert(pocket);
  Insert(Factory()->CreateRectPattern(pocket, 3, 10, 2, 12));
  ASSERT_NEAR(Volume(), 12000 - 1200, 1e-3);
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  int bodies = fac->GetNumberOfBodies();
  // sketches (2), pad, pocket and pattern results
  EXPECT_EQ(bodies, 5);
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  for (double w : {41.0, 42.0, 43.0, 44.0}) {
    sk->SetConstraintValue(widthCst, w);
    sk->Solve();
    EXPECT_NEAR(Volume(), w * 300 - 1200, 1e-3);
    EXPECT_EQ(fac->GetNumberOfBodies(), bodies);
  }
}

// A body an inactive feature passes through stays in the factory while that feature holds it, also
// after the feature was deleted and brought back, or the part saved and loaded.
TEST_F(PartTest, ABodyPassedThroughStaysInTheFactoryWhileAFeatureHoldsIt)
{
  QorISpecObject_var s = Sketch(10, 10);
  const int width = widthCst;
  Insert(Factory()->CreatePad(s, 10, 0));
  QorISpecObject_var top = Factory()->CreatePad(Sketch(4, 4, 10), 5, 0);
  Insert(top);
  QorIMechanicalProperties_var(static_cast<QorBaseUnknown*>(top))->InActivate();
  // Built: the inactive pad passes the pad's body on.
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  double w = 10;
  auto widen = [&] {
    QorISketch_var sk(static_cast<QorBaseUnknown*>(Own(cont->FindMemberByName("Sketch"))));
    sk->SetConstraintValue(width, ++w);
    sk->Solve();
  };
  auto check = [&](const char* when) {
    QorISpecObject_var pad = Own(cont->FindMemberByName("Pad"));
    QorISpecObject_var passing = Own(cont->FindMemberByName("Pad.1"));
    ASSERT_TRUE(pad && passing) << when;
    QorGeoFactory* fac = QorMfGetGeoFactory(part);
    QorBody* passed = QorMfGetResultBody(passing);
    ASSERT_TRUE(passed) << when;
    ASSERT_EQ(passed, QorMfGetResultBody(pad)) << when;
    const int bodies = fac->GetNumberOfBodies();
    const double volume = passed->GetVolume();
    // The pad alone rebuilds: the inactive pad still holds its former body.
    widen();
    pad->Update(QorIDomain_var());
    EXPECT_EQ(fac->GetNumberOfBodies(), bodies + 1) << when;
    EXPECT_NEAR(passed->GetVolume(), volume, 1e-3) << when;
    // Once the inactive pad takes the new body, the former one leaves.
    EXPECT_NEAR(Volume(), w * 100, 1e-3) << when;
    EXPECT_EQ(fac->GetNumberOfBodies(), bodies) << when;
  };
  check("built");

  QorUndoLog::Begin();
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(top)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  QorUndoLog::End();
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  widen();
  ASSERT_NEAR(Volume(), w * 100, 1e-3);
  check("deleted and brought back");

  top = QorISpecObject_var();
  TempDir dir;
  ASSERT_TRUE(Reopen(dir, "passing.QorPart"));
  // The loaded results are copies: a rebuild shares the body again.
  widen();
  ASSERT_NEAR(Volume(), w * 100, 1e-3);
  check("loaded");
}

// A holder's side result stands beside its result: no reader of the result sees it, a new result of the holder
// leaves it, it stays in the factory while held and leaves it once replaced, a report reading the holder names its
// cells from its scope (a report storing into the holder it reads names all it stores), and it is written and read
// back with the results, the holder's feature not built again.
TEST_F(PartTest, ASideResultIsKeptBesideTheResultNamedSavedAndReadBack)
{
  QorISpecObject_var s = Sketch(40, 30);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 10, 5, 5), 1, 20);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  const QorISpecObject_var holder = QorMfHeld(QorMfAttr(pocket, "ResultOUT"));
  ASSERT_TRUE(holder);
  // The side result: a copy of the pad's body, one of its faces named "side".
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(QorWriteBody(QorMfGetResultBody(pad), bytes));
  QorBody_var side(QorReadBody(fac, bytes.data(), bytes.size()));
  ASSERT_TRUE(side);
  QorListPtrQorCell faces;
  side->GetAllCells(faces, 2);
  ASSERT_GT(faces.Size(), 0);
  QorCell* named = faces[1];
  auto* scope = new QorBrpScope();
  scope->Set(named, {"side"});
  QorListValQorBaseUnknown_var kept;
  kept.Append(QorBaseUnknown_var(side.Ptr()));
  QorMfSetSideResult(holder, kept, scope);
  scope->Release();
  const auto check = [&](const char* iWhen, const QorISpecObject_var& iHolder, double iVolume, double iSide = 12000) {
    SCOPED_TRACE(iWhen);
    const QorListValQorBaseUnknown_var result = QorMfGetResultBodies(iHolder), aside = QorMfGetSideResultBodies(iHolder);
    ASSERT_EQ(result.Size(), 1);
    ASSERT_EQ(aside.Size(), 1);
    auto* body = dynamic_cast<QorBody*>(aside[1].Ptr());
    ASSERT_TRUE(body);
    EXPECT_NE(static_cast<QorBaseUnknown*>(body), result[1].Ptr());
    EXPECT_NEAR(dynamic_cast<QorBody*>(result[1].Ptr())->GetVolume(), iVolume, 1e-3);
    EXPECT_NEAR(body->GetVolume(), iSide, 1e-3);
    EXPECT_TRUE(QorMfGetGeoFactory(part)->Owns(body));
    QorBrpScope* sideScope = QorMfFindSideScopeOf(iHolder);
    ASSERT_TRUE(sideScope);
    EXPECT_NE(sideScope, QorMfFindScopeOf(iHolder));
    QorListPtrQorCell cells;
    body->GetAllCells(cells, 2);
    int sides = 0;
    for (QorCell* c : cells) sides += sideScope->GetIdentities(c) == std::vector<std::string>{"side"};
    EXPECT_EQ(sides, 1);
    // A report reading the holder names the side result's cells as its scope does.
    QorListValQorISpecObject_var inputs;
    inputs.Append(iHolder);
    QorTpkJournalList journal;
    QorBrpScope* made = QorMfMakeScope(pocket, body, &journal, inputs);
    ASSERT_TRUE(made);
    for (QorCell* c : cells)
      if (!sideScope->GetIdentities(c).empty()) {
        EXPECT_EQ(made->GetIdentities(c), sideScope->GetIdentities(c));
      }
    made->Release();
  };
  check("set", holder, 11800);
  // The pocket built again (the pad wider): its new result leaves the side result as it was.
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->SetConstraintValue(widthCst, 50);
  sk->Solve();
  ASSERT_NEAR(Volume(), 15000 - 200, 1e-3);
  check("built again", holder, 14800);
  side = QorBody_var();

  TempDir dir;
  const unsigned int pocketTag = QorMfGetDiezele(pocket);
  pocket = QorISpecObject_var();
  ASSERT_TRUE(Reopen(dir, "side.QorPart"));
  pocket = Own(QorMfFindSpecObject(pocketTag, cont));
  ASSERT_TRUE(pocket);
  const QorISpecObject_var loaded = QorMfHeld(QorMfAttr(pocket, "ResultOUT"));
  check("read back", loaded, 14800);
  QorMfGetGeoFactory(part);
  EXPECT_TRUE(UpToDate(pocket));
  // Dropped, its body leaves the factory.
  const QorBody_var read(dynamic_cast<QorBody*>(QorMfGetSideResultBodies(loaded)[1].Ptr()));
  QorMfSetSideResult(loaded, QorListValQorBaseUnknown_var(), nullptr);
  EXPECT_EQ(QorMfGetSideResultBodies(loaded).Size(), 0);
  EXPECT_FALSE(QorMfFindSideScopeOf(loaded));
  EXPECT_FALSE(QorMfGetGeoFactory(part)->Owns(read.Ptr()));
  EXPECT_EQ(QorMfGetResultBodies(loaded).Size(), 1);

  // The holder's result moved aside stays in the factory when the next build replaces it.
  auto* moved = new QorBrpScope();
  QorListPtrQorCell movedFaces;
  QorMfGetResultBody(loaded)->GetAllCells(movedFaces, 2);
  moved->Set(movedFaces[1], {"side"});
  QorMfSetSideResult(loaded, QorMfGetResultBodies(loaded), moved);
  moved->Release();
  QorISketch_var loadedSketch(static_cast<QorBaseUnknown*>(Own(cont->FindMemberByName("Sketch"))));
  ASSERT_TRUE(loadedSketch);
  loadedSketch->SetConstraintValue(widthCst, 60);
  loadedSketch->Solve();
  ASSERT_NEAR(Volume(), 18000 - 200, 1e-3);
  check("moved aside and built again", loaded, 17800, 14800);

  // A report that reads the holder and stores a new body into it names every face of that body: the holder
  // stands for its side result only, not for the body it now holds under the scope of the one it held.
  {
    QorIMfProcReport_var rep(static_cast<QorBaseUnknown*>(pocket));
    ASSERT_TRUE(rep);
    std::vector<unsigned char> copy;
    ASSERT_TRUE(QorWriteBody(QorMfGetResultBody(loaded), copy));
    QorBody* stored = QorReadBody(QorMfGetGeoFactory(part), copy.data(), copy.size());
    ASSERT_TRUE(stored);
    QorListValQorISpecObject_var inputs;
    inputs.Append(loaded);
    QorListValQorUnicodeString keys;
    keys.Append(MfKeyNone());
    rep->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
    ASSERT_EQ(rep->StoreProcReport(stored, 0, 2, loaded), S_OK);
    rep->EndProcReport();
    ASSERT_EQ(QorMfGetResultBody(loaded), stored);
    QorBrpScope* named = QorMfFindScopeOf(loaded);
    ASSERT_TRUE(named);
    QorListPtrQorCell storedFaces;
    stored->GetAllCells(storedFaces, 2);
    ASSERT_GT(storedFaces.Size(), 0);
    int unnamed = 0;
    for (QorCell* c : storedFaces) unnamed += named->GetIdentities(c).empty() ? 1 : 0;
    EXPECT_EQ(unnamed, 0);
  }
}

// A report reading a holder whose side result lists many bodies asks the holder's scopes once: a side result naming
// one body 40,000 times is named in a moment (each body asking for the side scope, which copies the whole list,
// took seconds), the cell named as the scope names it.
TEST_F(PartTest, AReportReadingALargeSideResultTakesLinearTime)
{
  QorISpecObject_var pad = Factory()->CreatePad(Sketch(40, 30), 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 12000, 1e-3);
  const QorISpecObject_var holder = QorMfHeld(QorMfAttr(pad, "ResultOUT"));
  ASSERT_TRUE(holder);
  QorBody* body = QorMfGetResultBody(pad);
  ASSERT_TRUE(body);
  QorListPtrQorCell faces;
  body->GetAllCells(faces, 2);
  ASSERT_GT(faces.Size(), 0);
  auto* scope = new QorBrpScope();
  scope->Set(faces[1], {"side"});
  QorListValQorBaseUnknown_var many;
  for (int i = 0; i < 40000; ++i) many.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(body)));
  QorMfSetSideResult(holder, many, scope);
  scope->Release();
  QorListValQorISpecObject_var inputs;
  inputs.Append(holder);
  QorTpkJournalList journal;
  const auto start = std::chrono::steady_clock::now();
  QorBrpScope* made = QorMfMakeScope(pad, body, &journal, inputs);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetIdentities(faces[1]), std::vector<std::string>{"side"});
  made->Release();
  EXPECT_LT(seconds, 1.0);
  QorMfSetSideResult(holder, QorListValQorBaseUnknown_var(), nullptr);
}

// Builds are not logged: a user undo or redo builds the part again, so its results are those of the values it
// brings back, without an update of the caller's.
TEST_F(PartTest, UndoAndRedoOfAnEditBuildThePartOfTheValuesTheyBringBack)
{
  QorISpecObject_var pad = Factory()->CreatePad(Sketch(10, 10), 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorUndoLog::Commit();
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  const int bodies = fac->GetNumberOfBodies();
  auto result = [&] {
    QorBody* b = QorMfGetResultBody(body);
    return b ? b->GetVolume() : -1.0;
  };
  // The edit as a command makes it: the value, then the part updated.
  QorUndoLog::Begin();
  ASSERT_EQ(QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->SetFirstLimitLength(25), S_OK);
  QorMfUpdatePart(part);
  QorUndoLog::End();
  ASSERT_NEAR(result(), 2500, 1e-3);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(QorUndoLog::Undo(), 1);
    EXPECT_NEAR(QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->GetFirstLimitLength(), 10, 1e-12);
    EXPECT_EQ(pad->IsUpToDate(QorIDomain_var()), 1);
    EXPECT_NEAR(result(), 1000, 1e-3);
    ASSERT_EQ(QorUndoLog::Redo(), 1);
    EXPECT_NEAR(QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->GetFirstLimitLength(), 25, 1e-12);
    EXPECT_EQ(pad->IsUpToDate(QorIDomain_var()), 1);
    EXPECT_NEAR(result(), 2500, 1e-3);
    EXPECT_EQ(fac->GetNumberOfBodies(), bodies);
  }
  // The rebuilds themselves are no step: the edit is undone once, then only the part's creation is left.
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_NEAR(result(), 1000, 1e-3);
  EXPECT_EQ(QorUndoLog::CanRedo(), 1);
}

TEST_F(PartTest, AReportStoresWhereItIsToldAndAnAbandonedOneChangesNothing)
{
  QorISpecObject_var s = Sketch(10, 10);
  QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
  Insert(pad);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorISpecObject_var target = Factory()->CreatePad(s, 5, 0);  // not inserted
  QorIPrtToolShape_var tool(static_cast<QorBaseUnknown*>(pad));
  QorIMfProcReport_var rep(static_cast<QorBaseUnknown*>(pad));
  ASSERT_TRUE(rep);
  QorListValQorISpecObject_var inputs;
  inputs.Append(s);
  QorListValQorUnicodeString keys;
  keys.Append(MfKeyExtrudedFrom());
  auto solid = [&] { return QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pad))->GetResultOUT(); };
  struct Row {
    int newShape, destination;
    bool targetAtStore, targetAtOpening;
    int where;  // 0 the feature itself, 1 its output solid, 2 the target
  } rows[] = {{1, 0, false, false, 0}, {0, 1, false, false, 1}, {1, 2, true, false, 2}, {0, 2, false, true, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.newShape * 10 + r.destination);
    QorBody* b = tool->MakeToolBody();
    rep->CreateProcReport(inputs, keys, r.destination, r.targetAtOpening ? target : QorISpecObject_var());
    ASSERT_EQ(rep->StoreProcReport(b, r.newShape, r.destination, r.targetAtStore ? target : QorISpecObject_var()), S_OK);
    EXPECT_EQ(rep->IsProcReportOpen(), 0);
    QorISpecObject_var dest = r.where == 0 ? pad : r.where == 1 ? solid() : target;
    QorListValQorBaseUnknown_var got = QorMfGetResultBodies(dest);
    ASSERT_EQ(got.Size(), 1);
    EXPECT_EQ(got[1].Ptr(), static_cast<QorBaseUnknown*>(b));
    // The stored result is named: its top face descends from the profile's extrusion.
    QorBrpScope* scope = QorMfFindScopeOf(dest);
    ASSERT_TRUE(scope);
    EXPECT_EQ(QorMfFindFeature(scope, cont), pad);
  }

  // Three open sub-reports route by target and mode; the last opened stays current.
  rep->CreateProcReport(inputs, keys, 1, QorISpecObject_var());
  QorTpkJournalList* jA = rep->GetProcJournal();
  rep->CreateProcReport(inputs, keys, 2, target);
  QorTpkJournalList* jB = rep->GetProcJournal();
  rep->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
  QorTpkJournalList* jC = rep->GetProcJournal();
  EXPECT_TRUE(jA != jB && jB != jC);
  ASSERT_EQ(rep->StoreProcReport(tool->MakeToolBody(), 1, 2, target), S_OK);
  EXPECT_EQ(rep->GetProcJournal(), jC);
  ASSERT_EQ(rep->StoreProcReport(tool->MakeToolBody(), 1, 0), S_OK);
  EXPECT_EQ(rep->GetProcJournal(), jA);
  ASSERT_EQ(rep->StoreProcReport(tool->MakeToolBody(), 1, 1), S_OK);
  EXPECT_EQ(rep->IsProcReportOpen(), 0);

  // Abandoned: every destination keeps what it held.
  QorBody* before = QorMfGetResultBody(solid());
  QorBody* own = QorMfGetResultBody(pad);
  rep->CreateProcReport(inputs, keys, 1, QorISpecObject_var());
  QorBody* unused = tool->MakeToolBody();
  rep->AbandonProcReport();
  EXPECT_EQ(rep->IsProcReportOpen(), 0);
  EXPECT_EQ(rep->GetProcJournal(), nullptr);
  EXPECT_EQ(rep->StoreProcReport(unused, 1, 1), E_FAIL);
  EXPECT_EQ(QorMfGetResultBody(solid()), before);
  EXPECT_EQ(QorMfGetResultBody(pad), own);
  QorMfGetGeoFactory(part)->Remove(unused);
}

TEST_F(PartTest, APadOfAProfileWithAHoleLeavesTheHoleOpen)
{
  QorISpecObject_var s = Sketch(20, 10);
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  sk->CreateLine(8, 3, 12, 3);
  sk->CreateLine(12, 3, 12, 7);
  sk->CreateLine(12, 7, 8, 7);
  sk->CreateLine(8, 7, 8, 3);
  sk->CloseEdition(0);
  QorISpecObject_var pad = Factory()->CreatePad(s, 5, 0);
  Insert(pad);
  EXPECT_NEAR(Volume(), (200 - 16) * 5, 1e-3);
}

namespace {
// Every face, then every edge, of a feature's result by position ("Face.N", "Edge.N"), with its centre and
// the identities its scope gives it; the features' tags replaced by their order of first appearance.
std::string NamesListing(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var out = QorMfHeld(QorMfAttr(iFeature, "ResultOUT"));
  QorBody* result = QorMfGetResultBody(out);
  QorBrpScope* scope = QorMfFindScopeOf(out);
  if (!result || !scope) return "no result";
  std::map<std::string, std::string> tags;
  std::string listing;
  for (int dimension : {2, 1}) {
    QorListPtrQorCell cells;
    result->GetAllCells(cells, dimension);
    for (int k = 1; k <= cells.Size(); ++k) {
      QorMathBox box;
      cells[k]->GetBoundingBox(box);
      const QorMathPoint c = box.GetCenter();
      char line[128];
      std::snprintf(line, sizeof line, "%s.%d (%.2f %.2f %.2f)", dimension == 2 ? "Face" : "Edge", k,
                    c.GetX() + 0.0, c.GetY() + 0.0, c.GetZ() + 0.0);
      listing += line;
      for (const std::string& id : scope->GetIdentities(cells[k])) {
        std::string named;
        for (size_t i = 0; i < id.size();) {
          if (id[i] == 'T' && i + 1 < id.size() && std::isdigit(static_cast<unsigned char>(id[i + 1]))) {
            size_t j = i + 1;
            while (j < id.size() && std::isdigit(static_cast<unsigned char>(id[j]))) ++j;
            const std::string tag = id.substr(i, j - i);
            if (!tags.count(tag)) tags[tag] = "F" + std::to_string(tags.size() + 1);
            named += tags[tag];
            i = j;
          } else {
            named += id[i++];
          }
        }
        listing += " " + named;
      }
      listing += "\n";
    }
  }
  return listing;
}

std::string ReadText(const std::string& iPath)
{
  std::FILE* f = std::fopen(iPath.c_str(), "rb");
  if (!f) return "missing " + iPath;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}
}  // namespace

// The faces and edges of patterns' results keep their positions and names (those that parts saved with them
// and scripts' picks rely on): a grid of through pockets, a circle of blind pockets turned with their
// instances, a grid of pads standing on the part.
TEST_F(PartTest, PatternResultsKeepTheirFaceAndEdgeNames)
{
  struct Case {
    const char* name;
    std::function<QorISpecObject_var()> make;
  } cases[] = {
      {"rect-through-pockets",
       [this] {
         Insert(Factory()->CreatePad(Sketch(40, 30), 10, 0));
         QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 10, 3, 4), 1, 20);
         Insert(pocket);
         return Factory()->CreateRectPattern(pocket, 3, 10, 2, 12);
       }},
      {"circular-blind-pockets",
       [this] {
         Insert(Factory()->CreatePad(Sketch(40, 40, 0, -20, -20), 5, 0));
         QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 3, 5, 10, -2), 0, 2);
         Insert(pocket);
         return Factory()->CreateCircPattern(pocket, QorMathPoint(0, 0, 0), QorMathDirection(0, 0, 1), 5, 0, 1);
       }},
      {"rect-pads",
       [this] {
         Insert(Factory()->CreatePad(Sketch(40, 30), 10, 0));
         QorISpecObject_var pad = Factory()->CreatePad(Sketch(4, 5, 10, 3, 4), 3, 0);
         Insert(pad);
         return Factory()->CreateRectPattern(pad, 2, 10, 2, 12);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    QorISpecObject_var pattern = c.make();
    Insert(pattern);
    ASSERT_GT(Volume(), 0);
    EXPECT_EQ(NamesListing(pattern), ReadText(std::string(QOR_MM_TEST_DATA_DIR "/pattern-names-") + c.name + ".txt"));
  }
}

// An edit of a pattern undone and redone gives back the faces, edges and names of each state.
TEST_F(PartTest, UndoAndRedoOfAPatternEditGiveBackItsFacesAndNames)
{
  Insert(Factory()->CreatePad(Sketch(100, 60), 10, 0));
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 10, 3, 4), 1, 20);
  Insert(pocket);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 5, 10, 3, 12);
  Insert(pattern);
  ASSERT_NEAR(Volume(), 60000 - 15 * 200, 1e-3);
  QorUndoLog::Commit();
  const std::string before = NamesListing(pattern);
  QorUndoLog::Begin();
  QorMfAttr(pattern, "Nb1")->SetInteger(8, 0);
  QorMfUpdatePart(part);
  QorUndoLog::End();
  ASSERT_NEAR(QorMfGetResultBody(body)->GetVolume(), 60000 - 24 * 200, 1e-3);
  const std::string after = NamesListing(pattern);
  ASSERT_NE(before, after);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(QorUndoLog::Undo(), 1);
    EXPECT_EQ(NamesListing(pattern), before);
    ASSERT_EQ(QorUndoLog::Redo(), 1);
    EXPECT_EQ(NamesListing(pattern), after);
  }
}

// ---------------------------------------------------------------------------------------------
// Names of created cells: ranked among the cells of their key by geometry, not by position.
namespace {
// The faces and edges of a holder's result, each with its signature and identities.
struct NamedCell {
  QorMfSignature sig;
  std::vector<std::string> ids;
};
std::vector<NamedCell> NamedCells(const QorISpecObject_var& iHolder)
{
  std::vector<NamedCell> r;
  QorBody* b = QorMfGetResultBody(iHolder);
  QorBrpScope* scope = QorMfFindScopeOf(iHolder);
  if (!b || !scope) return r;
  for (int dim : {2, 1}) {
    QorListPtrQorCell cells;
    b->GetAllCells(cells, dim);
    for (int k = 1; k <= cells.Size(); ++k) r.push_back({QorMfSignatureOf(cells[k]), scope->GetIdentities(cells[k])});
  }
  return r;
}

// The cell of iCells that is geometrically iSig (the nearest of equal signatures); -1 when none.
int SameCell(const std::vector<NamedCell>& iCells, const QorMfSignature& iSig, double iSize)
{
  int best = -1;
  double d = 0.0;
  for (size_t i = 0; i < iCells.size(); ++i) {
    if (QorMfCompareSignatures(iCells[i].sig, iSig, iSize) != 0) continue;
    const QorMathPoint a = iCells[i].sig.centre, b = iSig.centre;
    const double e = std::hypot(a.GetX() - b.GetX(), std::hypot(a.GetY() - b.GetY(), a.GetZ() - b.GetZ()));
    if (best >= 0 && e >= d) continue;
    best = int(i);
    d = e;
  }
  return best;
}

// A prism of the closed polyline (x, y) on the plane z, iHeight high: its pad (not inserted) and tool body.
std::pair<QorISpecObject_var, QorBody*> Prism(const QorIContainer_var& iCont, std::vector<std::pair<double, double>> iPoints,
                                              double iZ, double iHeight)
{
  QorISketchFactory_var f(static_cast<QorBaseUnknown*>(iCont));
  QorISpecObject_var s = f->CreateSketch(QorMathPoint(0, 0, iZ), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  for (size_t i = 0; i < iPoints.size(); ++i) {
    const auto& a = iPoints[i];
    const auto& b = iPoints[(i + 1) % iPoints.size()];
    sk->CreateLine(a.first, a.second, b.first, b.second);
  }
  sk->CloseEdition(0);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(iCont))->CreatePad(s, iHeight, 0);
  return {pad, QorIPrtToolShape_var(static_cast<QorBaseUnknown*>(pad))->MakeToolBody()};
}
}  // namespace

// Three pieces fused in one multi-argument boolean, named by a report of a fourth feature: whatever piece
// comes first and in whatever order the others follow, every face and edge of the result gets the same
// identities. A U-shaped piece's top meets a bar's front in two edges of one key; the cells of an unnamed
// piece share one key, and so do the edges where it meets a named face.
TEST_F(PartTest, PiecesFusedInAnyOrderGiveTheSameIdentities)
{
  auto u = Prism(cont, {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 5}, {10, 5}, {10, 20}, {0, 20}}, 0, 10);
  auto bar = Prism(cont, {{-5, 10}, {35, 10}, {35, 14}, {-5, 14}}, 5, 10);
  auto block = Prism(cont, {{12, -5}, {18, -5}, {18, 3}, {12, 3}}, 2, 6);
  std::vector<std::pair<QorISpecObject_var, QorBody*>> pieces{u, bar, block};
  // The first two pieces' faces and edges named by the piece and their position in it; the block is no
  // feature's named result: its cells are named by the fusing feature as cells without sources.
  for (size_t p = 0; p < pieces.size(); ++p) {
    ASSERT_TRUE(pieces[p].second);
    if (p == 2) continue;
    QorISpecObject_var holder = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pieces[p].first))->GetResultOUT();
    if (!holder) holder = pieces[p].first;
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(pieces[p].second));
    QorMfSetResultBodies(holder, bodies);
    std::vector<std::pair<QorCell*, std::string>> names;
    for (int dim : {2, 1}) {
      QorListPtrQorCell cells;
      pieces[p].second->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k)
        names.push_back({cells[k], "P" + std::to_string(p) + (dim == 2 ? ".F" : ".E") + std::to_string(k)});
    }
    QorMfNameCells(holder, pieces[p].second, names);
  }
  QorISpecObject_var fuser = Factory()->CreatePad(Sketch(1, 1), 1, 0);
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(fuser));
  ASSERT_TRUE(report);
  QorGeoFactory* factory = QorMfGetGeoFactory(part);
  auto fuse = [&](std::vector<int> iOrder) {
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    std::vector<QorBody*> others;
    for (int i : iOrder) {
      inputs.Append(pieces[size_t(i)].first);
      keys.Append(MfKeyNone());
      if (i != iOrder.front()) others.push_back(pieces[size_t(i)].second);
    }
    report->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
    QorDynCreateMultiBoolean op(factory, QorBooleanUnion, pieces[size_t(iOrder.front())].second, others,
                                report->GetProcJournal());
    EXPECT_EQ(op.Run(), 0);
    EXPECT_EQ(report->StoreProcReport(op.GetResult(), 1, 0), S_OK);
    return NamedCells(fuser);
  };
  const std::vector<NamedCell> first = fuse({0, 1, 2});
  ASSERT_GT(first.size(), 0u);
  const double size = QorMfSignatureSize(QorMfGetResultBody(fuser));
  bool ranked = false;  // a key of two cells or more was met
  for (const NamedCell& c : first)
    for (const std::string& id : c.ids) ranked = ranked || id.find("#1") != std::string::npos;
  EXPECT_TRUE(ranked);
  for (std::vector<int> order : {std::vector<int>{2, 1, 0}, {1, 2, 0}, {0, 2, 1}}) {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    const std::vector<NamedCell> again = fuse(order);
    ASSERT_EQ(again.size(), first.size());
    for (const NamedCell& c : again) {
      const int same = SameCell(first, c.sig, size);
      ASSERT_GE(same, 0);
      EXPECT_EQ(c.ids, first[size_t(same)].ids);
    }
  }
}

// Signatures kept from one naming to the next: a result named again gets the identities a fresh naming gives
// it, and so does a result made after the cells named before were dropped, whose cells may take their places
// in memory with other shapes: ranked by their own geometry, not by what was measured there before.
TEST_F(PartTest, KeptSignaturesNameAsFreshOnes)
{
  const QorISpecObject_var namer = Factory()->CreatePad(Sketch(1, 1), 1, 0);
  QorGeoFactory* factory = QorMfGetGeoFactory(part);
  ASSERT_TRUE(factory);
  // Three boxes side by side, their heights rising (or falling) from left to right: every face and edge is of
  // the one key of cells without sources, ranked by measure and centre.
  auto boxes = [&](bool iRising) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (int i = 0; i < 3; ++i)
      b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 0, 0), 10.0, 10.0, iRising ? 5.0 + i : 7.0 - i).Shape());
    return QorOcct::MakeBody(factory, c);
  };
  // The identities of the body's faces and edges, in the body's order.
  auto names = [&](QorBody* iBody) {
    QorTpkJournalList journal;
    QorBrpScope* scope = QorMfMakeScope(namer, iBody, &journal, QorListValQorISpecObject_var());
    std::vector<std::vector<std::string>> r;
    if (!scope) return r;
    for (int dim : {2, 1}) {
      QorListPtrQorCell cells;
      iBody->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) r.push_back(scope->GetIdentities(cells[k]));
    }
    scope->Release();
    return r;
  };
  QorBody* rising = boxes(true);
  const auto risingNames = names(rising);
  ASSERT_EQ(risingNames.size(), 3u * (6 + 12));
  QorBody* falling = boxes(false);
  const auto fallingNames = names(falling);
  factory->Remove(falling);
  ASSERT_NE(fallingNames, risingNames);

  const QorMfSignaturesKept kept;
  EXPECT_EQ(names(rising), risingNames);
  EXPECT_EQ(names(rising), risingNames);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    factory->Remove(rising);
    falling = boxes(false);
    EXPECT_EQ(names(falling), fallingNames);
    factory->Remove(falling);
    rising = boxes(true);
    EXPECT_EQ(names(rising), risingNames);
  }
  factory->Remove(rising);
}

// Cells ranked by geometry keep their ranks when their lengths come out a hair apart (far below the tolerance of a
// signature), whichever side of a step of the tolerance's grid the lengths fall: two bars side by side, their edges
// along x of one length, ranked by where they lie when exact; each bar a little longer or shorter by turns, as a
// rebuild of the same part may make them, the names stay those of the exact bars.
TEST_F(PartTest, LengthsAHairApartKeepTheRanksOfTheExactCells)
{
  const QorISpecObject_var namer = Factory()->CreatePad(Sketch(1, 1), 1, 0);
  QorGeoFactory* factory = QorMfGetGeoFactory(part);
  ASSERT_TRUE(factory);
  auto bars = [&](double iNear, double iFar) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), iNear, 2.0, 2.0).Shape());
    b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(0, -30, 0), iFar, 2.0, 2.0).Shape());
    return QorOcct::MakeBody(factory, c);
  };
  // Each face's and edge's identities by where it lies.
  auto names = [&](QorBody* iBody) {
    QorTpkJournalList journal;
    QorBrpScope* scope = QorMfMakeScope(namer, iBody, &journal, QorListValQorISpecObject_var());
    std::map<std::vector<long>, std::vector<std::string>> r;
    if (!scope) return r;
    for (int dim : {2, 1}) {
      QorListPtrQorCell cells;
      iBody->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        const QorMathPoint c = QorMfSignatureOf(cells[k]).centre;
        r[{dim, std::lround(c.GetX() * 100), std::lround(c.GetY() * 100), std::lround(c.GetZ() * 100)}] =
            scope->GetIdentities(cells[k]);
      }
    }
    scope->Release();
    return r;
  };
  QorBody* exact = bars(89.0, 89.0);
  const auto exactNames = names(exact);
  const double tol = 1e-7 * QorMfSignatureSize(exact);
  factory->Remove(exact);
  ASSERT_EQ(exactNames.size(), 2u * (6 + 12));
  // A step of the grid the lengths were rounded to, and a length a quarter of the tolerance each side of it.
  const double step = (std::floor(89.0 / tol) + 0.5) * tol, below = step - tol / 4, above = step + tol / 4;
  const struct {
    double near, far;
  } cases[] = {{below, above}, {above, below}, {89.0, above}, {below, 89.0}, {89.0 + tol * 0.45, 89.0 - tol * 0.45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(12) << c.near << " " << c.far);
    QorBody* noisy = bars(c.near, c.far);
    EXPECT_EQ(names(noisy), exactNames);
    factory->Remove(noisy);
  }
}

namespace {
// A stored scope's or reference's text with the ordinals of the key "T<tag>||" numbered backwards, as
// a part saved when the ordinals followed the result's order may hold them.
std::string Renumbered(const std::string& iText, unsigned int iTag, int iCount)
{
  const std::string key = "T" + std::to_string(iTag) + "||#";
  std::string r;
  size_t at = 0;
  for (size_t k; (k = iText.find(key, at)) != std::string::npos;) {
    size_t end = k + key.size();
    while (end < iText.size() && std::isdigit(static_cast<unsigned char>(iText[end]))) ++end;
    const int n = std::atoi(iText.c_str() + k + key.size());
    r += iText.substr(at, k - at) + key + std::to_string(iCount - 1 - n);
    at = end;
  }
  return r + iText.substr(at);
}
// A stored result rewritten in the form documents of the former rule held it: its bodies whole
// ("QorBodies": a count, then each body's byte count and bytes), its scope as text, one line per named cell.
void WriteFormerForm(const QorISpecObject_var& iHolder)
{
  QorISpecAttribute_var result = QorMfAttr(iHolder, "_MfResult");
  if (!result || !result->IsValuated()) return;
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iHolder);
  std::vector<unsigned char> bytes(4, 0);
  uint32_t n = 0;
  QorBody* first = nullptr;
  for (auto& b : bodies)
    if (auto* body = dynamic_cast<QorBody*>(b.Ptr())) {
      std::vector<unsigned char> one;
      ASSERT_EQ(QorWriteBody(body, one), 1);
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(uint64_t(one.size()) >> (8 * i)));
      bytes.insert(bytes.end(), one.begin(), one.end());
      first = first ? first : body;
      ++n;
    }
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = static_cast<unsigned char>(n >> (8 * i));
  result->SetBlob(QorString("QorBodies"), bytes.data(), bytes.size());
  QorBrpScope* scope = QorMfFindScopeOf(iHolder);
  if (!first || !scope) return;
  std::string text;
  for (int dim : {2, 1, 0}) {
    QorListPtrQorCell cells;
    first->GetAllCells(cells, dim);
    for (int k = 1; k <= cells.Size(); ++k) {
      const std::vector<std::string> ids = scope->GetIdentities(cells[k]);
      if (ids.empty()) continue;
      text += std::to_string(dim) + ' ' + std::to_string(k);
      for (const std::string& id : ids) text += '\t' + id;
      text += '\n';
    }
  }
  QorMfEnsureAttr(iHolder, "_MfScope", tk_string)->SetString(QorUnicodeString(text.c_str()), 0);
}

// Every object of a container written in the former form, without the naming rule's mark; iAlso then
// The last of the edges whose box is centred over (iX, iY); null when none is.
QorCell* EdgeCentredAt(const QorListPtrQorCell& iEdges, double iX, double iY)
{
  QorCell* found = nullptr;
  for (int k = 1; k <= iEdges.Size(); ++k) {
    QorMathBox b;
    iEdges[k]->GetBoundingBox(b);
    if (std::abs(b.GetCenter().GetX() - iX) < 1e-6 && std::abs(b.GetCenter().GetY() - iY) < 1e-6) found = iEdges[k];
  }
  return found;
}

// changes what else a case needs of each.
template <class F>
void WriteAllInTheFormerForm(const QorIContainer_var& iContainer, F&& iAlso, int iRule = 0)
{
  QorListValQorBaseUnknown_var* members = iContainer->ListMembers("QorISpecObject");
  for (auto& m : *members) {
    QorISpecObject_var f(m.Ptr());
    WriteFormerForm(f);
    iAlso(f);
    if (QorISpecAttribute_var a = QorMfAttr(f, "_MfNaming"))
      if (a->IsValuated()) iRule ? a->SetInteger(iRule, 0) : a->Unset();
  }
  delete members;
}
// WriteAllInTheFormerForm with the ordinals of the pad's key of unsourced cells (iPadTag, iCount cells) backwards in
// the stored scopes and the references' identities.
void WriteRenumberedInTheFormerForm(const QorIContainer_var& iContainer, unsigned int iPadTag, int iCount, int iRule)
{
  WriteAllInTheFormerForm(iContainer, [&](const QorISpecObject_var& f) {
    for (const char* n : {"_MfScope", "_Ids"})
      if (QorISpecAttribute_var a = QorMfAttr(f, n))
        if (a->IsValuated()) a->SetString(Renumbered(a->GetString(0).ToUtf8(), iPadTag, iCount).c_str(), 0);
  }, iRule);
}

void PartTest::PadAndPocket(PadCorner& o)
{
  QorSession::GetPtrSession()->CloseAll();
  doc = QorDocumentServices::New("QorPart");
  Bind();
  o.pad = Factory()->CreatePad(Sketch(40, 30), 10, 0);
  Insert(o.pad);
  o.pocket = Factory()->CreatePocket(Sketch(4, 5, 10, 5, 5), 1, 20);
  Insert(o.pocket);
  ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
  o.out = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(o.pocket))->GetResultOUT();
  QorBody* result = QorMfGetResultBody(o.out);
  ASSERT_TRUE(result);
  QorListPtrQorCell edges;
  result->GetAllCells(edges, 1);
  o.corner = EdgeCentredAt(edges, 40, 30);
  ASSERT_TRUE(o.corner);
  const std::string key = "T" + std::to_string(QorMfGetDiezele(o.pad)) + "||#";
  const std::vector<std::string> ids = QorMfFindScopeOf(o.out)->GetIdentities(o.corner);
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_EQ(ids[0].rfind(key, 0), 0u);
  o.id = ids[0];
  o.count = 0;
  for (auto& [cell, named] : QorMfFindScopeOf(o.out)->Nodes())
    for (const std::string& id : *named) o.count += id.rfind(key, 0) == 0 && id.find('(') == std::string::npos;
  ASSERT_GE(o.count, 4);
}
}  // namespace

// A part whose stored names were spelled by a former rule (no rule mark, rule 3, or rule 4 with a reference to a
// ranked edge; the ordinals of a key in
// another order than geometry gives) is built again as it opens, outside any user step, and its reference
// to an edge of that key is mapped onto the same edge before anything else runs; saved and opened again, the
// part is current and still resolves.
TEST_F(PartTest, AReferenceOfAPartSavedUnderTheFormerNamesResolvesToTheSameEdgeAsItOpens)
{
  for (const int formerRule : {0, 3, 4}) {
    SCOPED_TRACE(formerRule);
    PadCorner made;
    ASSERT_NO_FATAL_FAILURE(PadAndPocket(made));
    QorISpecObject_var pad = made.pad, pocket = made.pocket;
    const std::vector<std::string> ids{made.id};
    const int count = made.count;
    QorCell* corner = made.corner;
    QorISpecObject_var ref =
        QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, corner, pocket)))->Featurize(MfPermanentBody);
    ASSERT_TRUE(ref);
    const unsigned int refTag = QorMfGetDiezele(ref), pocketTag = QorMfGetDiezele(pocket), padTag = QorMfGetDiezele(pad);
    TempDir dir;
    ASSERT_TRUE(Reopen(dir, "current.QorPart"));

    // What the former rule could have stored: results in the former form, the ordinals of that key
    // backwards, and no rule mark.
    WriteRenumberedInTheFormerForm(cont, padTag, count, formerRule);
    QorUndoLog::Clear();
    ASSERT_TRUE(Reopen(dir, "former.QorPart"));
    // Built and mapped as it opened: nothing recorded, the document unmodified.
    EXPECT_EQ(QorUndoLog::CanUndo(), 0);
    EXPECT_EQ(QorUndoLog::GetEntryCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    auto resolved = [&](const char* iWhen) {
      SCOPED_TRACE(iWhen);
      QorISpecObject_var p = Own(QorMfFindSpecObject(pocketTag, cont));
      QorIMfRedge_var re(static_cast<QorBaseUnknown*>(Own(QorMfFindSpecObject(refTag, cont))));
      EXPECT_TRUE(p && re);
      if (!p || !re) return;
      QorListPtrQorCell found;
      QorRawCollint orientations;
      re->GetCells(p, found, orientations);
      ASSERT_EQ(found.Size(), 1);
      QorMathBox b;
      found[1]->GetBoundingBox(b);
      EXPECT_NEAR(b.GetCenter().GetX(), 40, 1e-6);
      EXPECT_NEAR(b.GetCenter().GetY(), 30, 1e-6);
      EXPECT_NEAR(b.GetCenter().GetZ(), 5, 1e-6);
    };
    QorISpecObject_var padNow = Own(QorMfFindSpecObject(padTag, cont));
    ASSERT_TRUE(padNow);
    EXPECT_TRUE(UpToDate(padNow));  // built again as it opened
    QorISpecObject_var refNow = Own(QorMfFindSpecObject(refTag, cont));
    EXPECT_EQ(QorMfAttr(refNow, "_Ids")->GetString(0).ToUtf8(), ids[0] + "\n");  // the new spelling
    resolved("opened");
    ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
    resolved("first update");

    ASSERT_TRUE(Reopen(dir, "mapped.QorPart"));
    QorMfGetGeoFactory(part);
    padNow = Own(QorMfFindSpecObject(padTag, cont));
    EXPECT_TRUE(padNow && UpToDate(padNow));  // current: nothing to map any more
    resolved("saved again");
  }
}

// The rule before the current one spelled otherwise only edges ranked in a key of unsourced cells: a part saved
// under it whose references name no such edge (a face here) opens with its results as stored, where a part of an
// earlier rule is built again and spelled anew.
TEST_F(PartTest, APartSavedUnderTheRuleBeforeOpensAsStoredWhenNoReferenceNamesARankedEdge)
{
  for (const int formerRule : {3, 4}) {
    SCOPED_TRACE(formerRule);
    PadCorner made;
    ASSERT_NO_FATAL_FAILURE(PadAndPocket(made));
    const unsigned int pocketTag = QorMfGetDiezele(made.pocket), padTag = QorMfGetDiezele(made.pad);
    const int count = made.count;
    const std::vector<std::string> ids{made.id};
    QorListPtrQorCell cells;
    QorMfGetResultBody(made.out)->GetAllCells(cells, 2);
    QorCell* bottom = nullptr;
    for (int k = 1; k <= cells.Size(); ++k) {
      QorMathBox b;
      cells[k]->GetBoundingBox(b);
      if (std::abs(b.GetCenter().GetZ()) < 1e-6) bottom = cells[k];
    }
    ASSERT_TRUE(bottom);
    QorIFeaturize_var face(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, bottom, made.pocket)));
    ASSERT_TRUE(face && face->Featurize(MfPermanentBody));
    TempDir dir;
    ASSERT_TRUE(Reopen(dir, "current.QorPart"));
    WriteRenumberedInTheFormerForm(cont, padTag, count, formerRule);
    ASSERT_TRUE(Reopen(dir, "former.QorPart"));
    ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
    QorISpecObject_var p = Own(QorMfFindSpecObject(pocketTag, cont));
    ASSERT_TRUE(p);
    QorISpecObject_var o = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(p))->GetResultOUT();
    ASSERT_TRUE(QorMfGetResultBody(o));
    QorListPtrQorCell edges;
    QorMfGetResultBody(o)->GetAllCells(edges, 1);
    QorCell* edge = EdgeCentredAt(edges, 40, 30);
    ASSERT_TRUE(edge);
    const std::vector<std::string> now = QorMfFindScopeOf(o)->GetIdentities(edge);
    ASSERT_EQ(now.size(), 1u);
    // As stored (the ordinals backwards), or spelled anew by the build run as it opened.
    EXPECT_EQ(now[0], formerRule == 4 ? Renumbered(ids[0], padTag, count) : ids[0]);
    EXPECT_NE(Renumbered(ids[0], padTag, count), ids[0]);
  }
}

// A part saved under the rule before the current one, none of whose references names a ranked edge, opens with its
// results as stored: a cut's edges ranked among the cells no journal records. An edge of the cut picked then (its
// name that rank), on the cut's result or on a later cut's, stays on that edge once the cuts are built again, its
// faces naming it now (the pockets' builds named as a cutting feature's are, QorMfCutNaming): after an edit above it
// that moves the edge, its undo and redo, and saved and opened again, where it is stored as the cut names it now. A
// vertex of that edge picked so is named alike by both rules: its reference resolves as one picked on the cuts'
// current result would, is never lost, and is stored so.
TEST_F(PartTest, AnEdgePickedOnACutOfAPartOpenedUnderTheRuleBeforeFollowsTheCutsNextBuilds)
{
  struct Pick {
    const char* what;
    int dim;
    bool onALaterCut;
  };
  for (const Pick& pick : {Pick{"an edge of the cut's result", 1, false}, Pick{"an edge of a later cut's result", 1, true},
                           Pick{"a vertex of the cut's result", 0, false},
                           Pick{"a vertex of a later cut's result", 0, true}}) {
    SCOPED_TRACE(pick.what);
    PadCorner made;
    ASSERT_NO_FATAL_FAILURE(PadAndPocket(made));  // named without the cut naming: as the rule before named it
    QorISpecObject_var later = Factory()->CreatePocket(Sketch(4, 5, 10, 25, 5), 1, 20);
    Insert(later);
    ASSERT_NEAR(Volume(), 12000 - 400, 1e-3);
    const unsigned int pocketTag = QorMfGetDiezele(made.pocket), laterTag = QorMfGetDiezele(later),
                       padTag = QorMfGetDiezele(made.pad);
    made = PadCorner();
    later = QorISpecObject_var();
    TempDir dir;
    ASSERT_TRUE(Reopen(dir, "current.QorPart"));
    WriteAllInTheFormerForm(cont, [](const QorISpecObject_var&) {}, 4);
    ASSERT_TRUE(Reopen(dir, "ranked.QorPart"));
    QorUndoLog::Clear();
    QorISpecObject_var pocket = Own(QorMfFindSpecObject(pocketTag, cont)), pad = Own(QorMfFindSpecObject(padTag, cont));
    later = Own(QorMfFindSpecObject(laterTag, cont));
    ASSERT_TRUE(pocket && pad && later);
    QorISpecObject_var element = pick.onALaterCut ? later : pocket;
    auto volume = [&] {
      const QorMfCutNaming cut(pocket), laterCut(later);
      return Volume();
    };
    auto out = [&] { return QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(element))->GetResultOUT(); };
    auto named = [&](QorCell* iCell) { return QorMfFindScopeOf(out())->GetIdentities(iCell); };
    // The first pocket's vertical edge at (5, 5), through the pad's height; or its top vertex.
    auto cell = [&](double iHeight) -> QorCell* {
      QorBody* result = QorMfGetResultBody(out());
      QorListPtrQorCell edges;
      if (result) result->GetAllCells(edges, 1);
      QorCell* edge = EdgeCentredAt(edges, 5, 5);
      QorListPtrQorCell ends;
      if (edge && pick.dim == 0) QorMfAdjacentCells(edge, result, 0, ends);
      for (int k = 1; k <= ends.Size(); ++k) {
        QorMathBox b;
        ends[k]->GetBoundingBox(b);
        if (std::abs(b.GetCenter().GetZ() - iHeight) < 1e-6) return ends[k];
      }
      return pick.dim == 1 ? edge : nullptr;
    };
    ASSERT_NEAR(volume(), 12000 - 400, 1e-3);
    EXPECT_EQ(out()->IsUpToDate(QorIDomain_var()), 1);
    QorCell* picked = cell(10);
    ASSERT_TRUE(picked);
    const std::vector<std::string> stored = named(picked);
    const std::string rank = "T" + std::to_string(pocketTag) + "||#";
    if (pick.dim == 1) {
      ASSERT_EQ(stored.size(), 1u);
      ASSERT_EQ(stored[0].rfind(rank, 0), 0u);  // as stored
    }
    QorISpecObject_var ref =
        QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, picked, element)))->Featurize(MfPermanentBody);
    ASSERT_TRUE(ref);
    const unsigned int refTag = QorMfGetDiezele(ref), elementTag = QorMfGetDiezele(element);
    QorUndoLog::Commit();

    // Resolved to the cell at that height, as a reference picked on the result as it stands is: a cell its result
    // names by nothing resolves to nothing.
    auto resolves = [&](const char* iWhen, double iHeight) {
      SCOPED_TRACE(iWhen);
      QorCell* now = cell(iHeight);
      ASSERT_TRUE(now);
      QorListPtrQorCell found;
      QorRawCollint orientations;
      if (pick.dim == 1) QorIMfRedge_var(static_cast<QorBaseUnknown*>(ref))->GetCells(element, found, orientations);
      else QorIMfBRep_var(static_cast<QorBaseUnknown*>(ref))->GetCells(element, found);
      if (named(now).empty()) {
        EXPECT_EQ(found.Size(), 0);
      } else {
        ASSERT_EQ(found.Size(), 1);
        EXPECT_EQ(found[1], now);
      }
      std::string what;
      EXPECT_FALSE(QorMfIsLostReference(ref, QorISpecObject_var(), &what)) << what;
    };
    resolves("opened", 10);
    // The pad 11 high: the pockets (from 11 down) are built again, the edge 11 long.
    QorUndoLog::Begin();
    ASSERT_EQ(QorIPrism_var(static_cast<QorBaseUnknown*>(pad))->SetFirstLimitLength(11), S_OK);
    ASSERT_NEAR(volume(), 13200 - 440, 1e-3);
    QorUndoLog::End();
    ASSERT_TRUE(cell(11));
    if (pick.dim == 1) {
      ASSERT_EQ(named(cell(11)).size(), 1u);
      EXPECT_EQ(named(cell(11))[0].rfind(rank, 0), std::string::npos);  // by its faces
    } else {
      EXPECT_EQ(named(cell(11)), stored);  // named alike
    }
    resolves("built again", 11);
    {
      const QorMfCutNaming cut(pocket), laterCut(later);
      ASSERT_EQ(QorUndoLog::Undo(), 1);
    }
    ASSERT_NEAR(volume(), 12000 - 400, 1e-3);
    resolves("undone", 10);
    {
      const QorMfCutNaming cut(pocket), laterCut(later);
      ASSERT_EQ(QorUndoLog::Redo(), 1);
    }
    ASSERT_NEAR(volume(), 13200 - 440, 1e-3);
    resolves("redone", 11);
    pocket = pad = later = element = ref = QorISpecObject_var();
    ASSERT_TRUE(Reopen(dir, "picked.QorPart"));
    element = Own(QorMfFindSpecObject(elementTag, cont));
    ref = Own(QorMfFindSpecObject(refTag, cont));
    ASSERT_TRUE(element && ref);
    resolves("saved and opened again", 11);
    std::string spelled;  // as the cut names it now
    for (const std::string& id : named(cell(11))) spelled += id + "\n";
    EXPECT_EQ(QorMfAttr(ref, "_Ids")->GetString(0).ToUtf8(), spelled);
  }
}

// A part saved under the former names whose pad was changed after the build it stored, built again as it opens:
// the reference to the pad's corner edge (in a key of several cells), held by the pocket. Made 10 wider, the
// corner moved: no rebuilt edge has that edge's geometry, and the reference resolves to nothing, never to the edge
// that now carries its former spelling, the pocket in error naming it. Made 10 taller, the rebuilt edge holds the
// stored one: the reference resolves to it. Both as the part opens and once saved and opened again, the reference
// asked for before anything else reads the part's geometry.
TEST_F(PartTest, AReferenceOfAPartSavedUnderTheFormerNamesGoesToTheEdgeOfItsGeometryOrIsLostAndItsFeatureInError)
{
  struct Change {
    const char* what;
    double width, height;  // the pad's, 40 x 30 x 10 when built
    double removed;        // by the pocket: 4 x 5 from 1 above its sketch at z 10 down to the edge's end at z 0
    bool lost;
    double centreX, centreZ;  // the edge it resolves to
  };
  for (const Change& change : {Change{"wider", 50, 10, 200, true, 0, 0}, Change{"taller", 40, 20, 220, false, 40, 10}}) {
    SCOPED_TRACE(change.what);
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::New("QorPart");
    Bind();
    QorISpecObject_var padSketch = Sketch(40, 30);
    const int padWidth = widthCst;
    QorISpecObject_var pad = Factory()->CreatePad(padSketch, 10, 0);
    Insert(pad);
    QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 10, 5, 5), 1, 20);
    Insert(pocket);
    ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
    QorISpecObject_var padOut = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pad))->GetResultOUT();
    QorListPtrQorCell edges;
    QorMfGetResultBody(padOut)->GetAllCells(edges, 1);
    QorCell* corner = EdgeCentredAt(edges, 40, 30);
    ASSERT_TRUE(corner);
    const std::vector<std::string> ids = QorMfFindScopeOf(padOut)->GetIdentities(corner);
    ASSERT_EQ(ids.size(), 1u);
    const std::string key = ids[0].substr(0, ids[0].rfind('#'));
    int count = 0;  // edges of that key
    for (int k = 1; k <= edges.Size(); ++k)
      for (const std::string& id : QorMfFindScopeOf(padOut)->GetIdentities(edges[k])) count += id.rfind(key + "#", 0) == 0;
    ASSERT_GE(count, 2);
    QorISpecObject_var ref =
        QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, corner, pad)))->Featurize(MfPermanentBody);
    ASSERT_TRUE(ref);
    QorIPrismLimit_var holder(
        static_cast<QorBaseUnknown*>(QorIPrism_var(static_cast<QorBaseUnknown*>(pocket))->GetSecondLimit()));
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->SetLimitingElement(ref), S_OK);
    ASSERT_NEAR(Volume(), 12000 - 200, 1e-3);
    const unsigned int refTag = QorMfGetDiezele(ref), pocketTag = QorMfGetDiezele(pocket), padTag = QorMfGetDiezele(pad);
    TempDir dir;
    ASSERT_TRUE(Reopen(dir, "current.QorPart"));

    // The former form, and the pad changed since the result it stores.
    WriteAllInTheFormerForm(cont, [](const QorISpecObject_var&) {});
    QorIPrism_var padNow(static_cast<QorBaseUnknown*>(Own(QorMfFindSpecObject(padTag, cont))));
    ASSERT_TRUE(padNow);
    QorISketch_var(static_cast<QorBaseUnknown*>(padNow->GetSketch()))->SetConstraintValue(padWidth, change.width);
    ASSERT_EQ(padNow->SetFirstLimitLength(change.height), S_OK);
    ASSERT_TRUE(Reopen(dir, "former.QorPart"));

    auto expect = [&](const char* iWhen) {
      SCOPED_TRACE(iWhen);
      QorISpecObject_var p = Own(QorMfFindSpecObject(padTag, cont));
      QorISpecObject_var r = Own(QorMfFindSpecObject(refTag, cont));
      QorISpecObject_var user = Own(QorMfFindSpecObject(pocketTag, cont));
      ASSERT_TRUE(p && r && user);
      QorListPtrQorCell found;
      QorRawCollint orientations;
      QorIMfRedge_var(static_cast<QorBaseUnknown*>(r))->GetCells(p, found, orientations);
      QorMfErrUpdate* error = QorSpecGetUpdateError(static_cast<QorBaseUnknown*>(user));
      if (!change.lost) {
        ASSERT_EQ(found.Size(), 1);
        QorMathBox b;
        found[1]->GetBoundingBox(b);
        EXPECT_NEAR(b.GetCenter().GetX(), change.centreX, 1e-6);
        EXPECT_NEAR(b.GetCenter().GetY(), 30, 1e-6);
        EXPECT_NEAR(b.GetCenter().GetZ(), change.centreZ, 1e-6);
        EXPECT_FALSE(error);
        return;
      }
      EXPECT_EQ(found.Size(), 0);
      EXPECT_EQ(QorIMfRedge_var(static_cast<QorBaseUnknown*>(r))->IsResolvable(p), 0);
      ASSERT_TRUE(error);
      const std::string text = error->GetDiagnostic().ToUtf8();
      const std::string named =
          user->GetName().ToUtf8() + " references an edge of " + p->GetName().ToUtf8() + " (" + ids[0] + ")";
      EXPECT_EQ(text.rfind(named, 0), 0u) << text;
    };
    expect("opened");
    EXPECT_NEAR(QorMfGetResultBody(body)->GetVolume(), change.width * 30 * change.height - change.removed, 1e-3);
    ASSERT_TRUE(Reopen(dir, "saved.QorPart"));
    expect("saved and opened again");
  }
}
