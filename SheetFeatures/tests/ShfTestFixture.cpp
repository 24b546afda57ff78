/*
 * Gives each test a fresh part document and the helpers it needs to build features, read stored
 * values and compare bodies. SetUp and SaveAndReopen both end in Bind, which fills the handles
 * that the other members work through, so a feature handle taken before SaveAndReopen belongs to a
 * closed document and has to be looked up again. Lookups answer an empty handle or a marker value
 * when something is absent, while the Expect functions record the test failures themselves.
 * Platform errors are thrown as pointers; RaisedKey and Update turn them into text and flush them.
 */
#include "ShfTestFixture.h"

#include "QorShmMapTools.h"
#include "QorShmTraces.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

#include "Kernbase/QorError.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <memory>

std::string RaisedKey(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorError* error) {
    // The key is copied into a string first, so nothing is read from the error once it has been
    // flushed.
    std::string key = error->GetMsgId();
    error->Flush();
    // An error without a key still gives text, because "" has to keep meaning that nothing was
    // raised.
    return key.empty() ? "error" : key;
  }
  return "";
}

void ShfPartTest::SetUp()
{
  // The session is shared by the tests of the process, so documents still open are closed before
  // the new one is made.
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::New("QorPart"));
}

void ShfPartTest::TearDown() { QorSession::GetPtrSession()->CloseAll(); }

void ShfPartTest::Bind(QorDocument* iDocument)
{
  doc = iDocument;
  // The container comes first: both factories below are interfaces asked of it.
  cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
  // Platform lists count from 1, so this is the first root.
  part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
  factory = QorIShfFactory_var(static_cast<QorBaseUnknown*>(cont));
  startUps = QorIShfStartUpFactory_var(static_cast<QorBaseUnknown*>(cont));
}

QorISpecObject_var ShfPartTest::SaveAndReopen(const std::string& iPath, const char* iType,
                                              const std::function<void(const std::string&)>& iChange)
{
  QorDocumentServices::SaveAs(doc, iPath.c_str());
  // The document is closed before iChange runs, so the file is changed while nothing has it open.
  // From here until Bind the members still refer to the closed document.
  QorSession::GetPtrSession()->CloseAll();
  if (iChange) iChange(iPath);
  Bind(QorDocumentServices::Open(iPath.c_str()));
  QorISpecObject_var found;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    // The loop runs on after a match, so a later feature of the type replaces an earlier one;
    // startups in the same list are passed over.
    if (m && !m->IsStartUp() && m->GetType().ToUtf8() == iType) found = m;
  }
  delete members;
  return found;
}

QorISpecObject_var ShfPartTest::MakeShePart()
{
  QorISpecObject_var shePart;
  // EXPECT and not ASSERT, as gtest's ASSERT macros return without a value and need a void
  // function.
  EXPECT_EQ(factory->CreateShePart(part, shePart), 1);
  return shePart;
}

ShfOwnedBodies::~ShfOwnedBodies()
{
  // A later body can share cells of an earlier one, as DomainBody's result does, so it goes first.
  // Each body is removed through its own factory; a test must not also remove a body it has given
  // to Keep.
  for (auto b = bodies.rbegin(); b != bodies.rend(); ++b) (*b)->GetGeoFactory()->Remove(*b);
}

QorISpecObject_var ShfPartTest::FeatureNamed(const char* iType, const QorUnicodeString& iName)
{
  QorISpecObject_var found;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var m{(*members)[i]})
      if (!m->IsStartUp() && m->GetType().ToUtf8() == iType && m->GetName() == iName) found = m;
  delete members;
  return found;
}

QorISpecObject_var ShfPartTest::Held(const QorISpecObject_var& iFeature, const char* iName)
{
  return QorShmHeld(QorShmAttr(iFeature, iName));
}

QorIRweParm_var ShfPartTest::Parm(const QorISpecObject_var& iFeature, const char* iName)
{
  return QorIRweParm_var(static_cast<QorBaseUnknown*>(Held(iFeature, iName)));
}

double ShfPartTest::Stored(const QorISpecObject_var& iFeature, const char* iName)
{
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(Held(iFeature, iName)));
  // A missing parameter gives a value far from real ones, so a comparison fails where 0 might have
  // passed unnoticed.
  return stored ? stored->GetStoredValue() : -1e300;
}

std::vector<std::string> ShfPartTest::AttributesAmong(const QorISpecObject_var& iStartUp,
                                                      const std::vector<std::string>& iNames)
{
  std::vector<std::string> names;
  QorListValQorISpecAttribute_var* attributes = iStartUp->ListAttributes();
  for (int i = 1; attributes && i <= attributes->Size(); ++i) {
    std::string name = (*attributes)[i]->GetName().ToUtf8();
    // A name given twice in iNames is also answered twice.
    for (const std::string& n : iNames)
      if (n == name) names.push_back(name);
  }
  delete attributes;
  return names;
}

QorISpecObject_var ShfPartTest::StartUp(const char* iName)
{
  return QorISpecObject_var(FindStartUp("QorISpecObject", iName, iName, cont), QorAdopt);
}

int ShfPartTest::MemberCount()
{
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  int count = members ? members->Size() : 0;
  delete members;
  return count;
}

QorISpecObject_var ShfPartTest::DrawSketch(const QorMathPoint& iOrigin, const QorMathDirection& iH,
                                           const QorMathDirection& iV, const std::function<void(QorISketch*)>& iDraw)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var sketch = sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  // The raw pointer is good only during the call, while the sketch is open for edition; iDraw must
  // not keep it.
  iDraw(static_cast<QorISketch*>(edit.operator->()));
  edit->CloseEdition(0);
  sketch->Update(QorIDomain_var());
  return sketch;
}

std::string ShfPartTest::Update()
{
  // Handlers are tried in order, so the update error stands before the general QorError. Both
  // answer non-empty text even when the error carries none, which leaves "" for a successful
  // update.
  try {
    QorMfUpdatePart(part);
  } catch (QorMfErrUpdate* e) {
    std::string text = e->GetDiagnostic().ToUtf8();
    e->Flush();
    return text.empty() ? "update error" : text;
  } catch (QorError* e) {
    std::string key = e->GetMsgId();
    e->Flush();
    return "other error " + key;
  }
  return "";
}

std::string ShfPartTest::ErrorOf(const QorISpecObject_var& iFeature)
{
  QorIUpdateError_var e(static_cast<QorBaseUnknown*>(iFeature));
  if (!e || !e->IsInError()) return "";
  // A feature in error without an error object answers "error", so it is not mistaken for a sound
  // one.
  return e->GetUpdateError() ? e->GetUpdateError()->GetDiagnostic().ToUtf8() : "error";
}

int ShfPartTest::BodyCount()
{
  QorListPtrQorBody bodies;
  // This counts what the geometry factory holds, not features: a body that a test makes there
  // counts until it is removed.
  QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part))->GetBodies(bodies);
  return bodies.Size();
}

QorISpecObject_var ShfPartTest::Component(const QorISpecObject_var& iFeature, int iView)
{
  QorISpecObject_var component;
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iFeature));
  if (feature) feature->GetComponent(iView, component);
  return component;
}

QorISpecObject_var ShfPartTest::ResultOut(const QorISpecObject_var& iComponent, int iView)
{
  QorISpecObject_var out;
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(iComponent));
  // An empty component gives an empty result, so ResultOut(Component(f, 1), view) can be nested
  // and checked once at the end.
  if (component) component->GetResultOUT(iView, out);
  return out;
}

QorIFlangeSketchGenerator_var ShfPartTest::SquareFlange(int iKind, const QorISpecObject_var& iGuide,
                                                        QorISpecObject_var& oFlange)
{
  QorISpecObject_var generator;
  EXPECT_EQ(factory->CreateFlangeSketchGenerator(part, iKind, generator), 1);
  QorIFlangeSketchGenerator_var data(static_cast<QorBaseUnknown*>(generator));
  // On this early return oFlange is left as the caller passed it.
  if (!data) return data;
  // The generator gets its values before CreateFlange takes it as input.
  data->SetSketchGeneratorType(iKind);
  data->SetSketchGeneratorRadius(1.0);
  data->SetSketchGeneratorLength(4.0);
  data->SetSketchGeneratorAngle(90.0);
  EXPECT_EQ(factory->CreateFlange(part, generator, iGuide, oFlange), 1);
  return data;
}

QorISpecObject_var ShfPartTest::PiecesReplacedBy(const QorISpecObject_var& iFeature, QorBody* iBody)
{
  const QorISpecObject_var holder = ResultOut(Component(iFeature, 0), QorShmViewFolded);
  // The unmerged folded view belongs to component 1, the flat-pattern one, although it shows
  // folded pieces.
  const QorISpecObject_var pieces = ResultOut(Component(iFeature, 1), QorShmViewUnmergedFolded);
  // These conditions are tested before the pieces are touched, so a null answer means the feature
  // was left unchanged.
  if (!holder || !QorMfIsMadeWhenRead(holder) || !pieces) return QorISpecObject_var();
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(iBody));
  QorMfSetResultBodies(pieces, bodies);
  return holder;
}

void ShfPartTest::StoredUnderTheRuleBefore(const QorIContainer_var& iContainer)
{
  std::unique_ptr<QorListValQorBaseUnknown_var> members(iContainer->ListMembers("QorISpecObject"));
  // Startups get an empty attribute handle here and are skipped; an object whose rule has no value
  // yet is left alone too.
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var f{(*members)[i].Ptr()})
      if (QorISpecAttribute_var rule = f->IsStartUp() ? QorISpecAttribute_var() : QorMfAttr(f, "_MfNaming"))
        if (rule->IsValuated()) rule->SetInteger(4, 0);
}

int ShfPartTest::TransformationCount(const QorIShmMapListTransfo_var& iList)
{
  QorISpecObject_var object(static_cast<QorBaseUnknown*>(iList));
  QorISpecAttribute_var transfos(object ? object->GetAttribute("_listTransfo") : nullptr, QorAdopt);
  // -1 tells a missing list from an empty one, which answers 0.
  return transfos ? transfos->Size() : -1;
}

QorBody* ShfPartTest::DomainBody(QorBody* iSource, int iPosition)
{
  // The new body lives in the source's factory, so the pointer outlasts this handle; the caller
  // has it removed, for instance through ShfOwnedBodies. Positions count from 1.
  QorBody_var body(iSource->GetGeoFactory()->CreateBody());
  QorShmMapTools::AddDomain(QorBody_var(iSource), iPosition, body, QorISpecObject_var(), nullptr);
  return body.Ptr();
}

ShfPartTest::Assembled ShfPartTest::Assemble(QorBody* iPieces)
{
  Assembled a;
  if (!iPieces) return a;
  // The fuse gets one body as its only operand; the pieces to join are the domains inside it.
  QorDynCreateAssembly op(iPieces->GetGeoFactory(), {iPieces});
  QorBody* r = op.Run() == 0 ? op.GetResult() : nullptr;
  if (!r) return a;
  // The figures are read before the result is removed from the factory, so the caller has nothing
  // to free.
  a = {r->GetVolume(), r->GetNumberOfCells(3), r->GetNumberOfCells(2), r->GetNumberOfCells(1), op.WasGlued()};
  r->GetGeoFactory()->Remove(r);
  return a;
}

void ShfPartTest::ExpectPiecesAssembleTo(QorBody* iPieces, QorBody* iMerged)
{
  ASSERT_TRUE(iPieces && iMerged);
  for (int i = 1; i <= iPieces->GetNumberOfDomains(); ++i) {
    int dimension = 0, kind1 = 3, kind2 = 3;
    iPieces->GetDomain(i)->GetDefinition(dimension, kind1, kind2);
    EXPECT_EQ(dimension, 3) << "piece " << i;
  }
  const Assembled a = Assemble(iPieces);
  EXPECT_EQ(a.glued, 1);
  // The tolerance is relative: a volume of 20000 may differ by 0.02. A failed fuse arrives here
  // with volume -1 and fails the check.
  EXPECT_NEAR(a.volume, iMerged->GetVolume(), 1e-6 * iMerged->GetVolume());
  EXPECT_EQ(a.solids, iMerged->GetNumberOfCells(3));
  EXPECT_EQ(a.faces, iMerged->GetNumberOfCells(2));
  EXPECT_EQ(a.edges, iMerged->GetNumberOfCells(1));
}

void ShfPartTest::ExpectNoBendAnswers(const QorISpecObject_var& iFeature)
{
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(iFeature));
  ASSERT_TRUE(requirements);
  // The outputs start as something other than the expected answer, and are set again before each
  // reuse, so a call that returns 0 without clearing its output is caught.
  QorISpecObject_var none = iFeature;
  double value = 7;
  int orientation = 7;
  EXPECT_EQ(requirements->GetWall1(none), 0);
  EXPECT_FALSE(none);
  none = iFeature;
  EXPECT_EQ(requirements->GetWall2(none), 0);
  EXPECT_FALSE(none);
  EXPECT_EQ(requirements->GetBendAngle(value), 0);
  EXPECT_EQ(value, 0.0);
  value = 7;
  EXPECT_EQ(requirements->GetBendLength(value), 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(requirements->GetFirstOrientation(orientation), 0);
  EXPECT_EQ(orientation, 0);
  orientation = 7;
  EXPECT_EQ(requirements->GetSecondOrientation(orientation), 0);
  EXPECT_EQ(orientation, 0);
}

QorISpecObject_var ShfRectangleSketch(const QorIContainer_var& iContainer, const QorMathPoint& iOrigin,
                                      const QorMathDirection& iH, const QorMathDirection& iV, double iWidth,
                                      double iHeight)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var sketch = sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  // Each line starts where the one before ended and the last returns to (0, 0), which closes the
  // profile. Coordinates are in the sketch plane, along iH and iV.
  edit->CreateLine(0, 0, iWidth, 0);
  edit->CreateLine(iWidth, 0, iWidth, iHeight);
  edit->CreateLine(iWidth, iHeight, 0, iHeight);
  edit->CreateLine(0, iHeight, 0, 0);
  edit->CloseEdition(0);
  sketch->Update(QorIDomain_var());
  return sketch;
}
