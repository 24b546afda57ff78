// Prism limits, patterns, reference planes, copy/paste and deletion of mechanical features.
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "Kernbase/QorPathElement.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"

#include "QorPrtTestSketches.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include "QorTestSupport.h"

namespace {
// Turns one handle into another by way of the QorBaseUnknown pointer, so H's constructor does the
// interface lookup. The result can be empty when the object lacks the interface, which is why
// tests check it with ASSERT_TRUE where that matters.
template <class H, class S>
H As(const S& o)
{
  return H(static_cast<QorBaseUnknown*>(o));
}

// Shared by all the suites below through aliases. The helpers build features in model order: a
// sketch is made and inserted, then the feature on it is made and inserted, then Volume() updates
// the part and measures a body. Nothing is computed before that update, so a test that needs cells
// or result bodies calls Volume() first.
class PrtFixture : public ::testing::Test {
protected:
  // Closing every document first makes this callable again in the middle of a test. The first
  // prism limit test does so for each of its rows.
  void SetUp() override
  {
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::New("QorPart");
    // GetSpecContainer hands out a reference. The handle takes its own, and the Release gives back
    // the one received here.
    QorIContainer* c = doc->GetSpecContainer();
    cont = c;
    c->Release();
    part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
    prt = As<QorIPrtPart_var>(part);
    // The main tool is the body that new features go into until a test changes the current
    // feature. It is also what Volume() without an argument measures.
    body = QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
  }
  void TearDown() override { QorSession::GetPtrSession()->CloseAll(); }

  // A w x h rectangle at (x0, y0) on the plane z, inserted at the current position.
  QorISpecObject_var Sketch(double w, double h, double z = 0.0, double x0 = 0.0, double y0 = 0.0)
  {
    // The edition is closed before the sketch is inserted, so features made from it find a
    // finished profile. The sketch becomes a child of the current body in its own right, and tests
    // that count features count it too.
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h, z);
    As<QorISketch_var>(s)->CloseEdition(0);
    Insert(s);
    return s;
  }
  QorIPrtFactory_var Factory() { return As<QorIPrtFactory_var>(cont); }
  // An empty anchor leaves the place to the part's current position. ASSERT_EQ needs a function
  // returning void, and on failure it leaves just this function: the calling test goes on, with
  // the failure recorded.
  static void Insert(const QorISpecObject_var& f, const QorISpecObject_var& anchor = QorISpecObject_var())
  {
    ASSERT_EQ(As<QorIPrtProceduralView_var>(f)->Insert(anchor), S_OK);
  }
  // The sketch is inserted while the arguments of CreatePad are evaluated, so it stands before the
  // pad in the body. The pad grows in +z from its sketch plane: Pad(5, 5, 4, 10, 5, 3) fills z 10
  // to 14.
  QorISpecObject_var Pad(double w, double h, double height, double z = 0, double x0 = 0, double y0 = 0)
  {
    QorISpecObject_var p = Factory()->CreatePad(Sketch(w, h, z, x0, y0), height, 0);
    Insert(p);
    return p;
  }
  // Updates the whole part, not just b, then reads the volume of b's result. A failed update or a
  // missing result gives -1, which no expected volume comes near, so the caller's comparison fails
  // as well.
  double Volume(const QorISpecObject_var& b)
  {
    try {
      QorMfUpdatePart(part);
    } catch (QorMfErrUpdate* e) {
      ADD_FAILURE() << "update: " << e->GetDiagnostic().ToUtf8();
      e->Flush();
      return -1.0;
    } catch (QorError* e) {
      ADD_FAILURE() << "update: " << e->GetNLSMessage().ToUtf8();
      e->Flush();
      return -1.0;
    }
    // Fetched after the update on purpose, as an update can replace the result body. Tests do the
    // same and ask for bodies and cells again after each change.
    QorBody* r = QorMfGetResultBody(b);
    return r ? r->GetVolume() : -1.0;
  }
  double Volume() { return Volume(body); }
  // The two directions lie in the plane, starting from o. With x and (0, 1, 0.1) the plane rises
  // by 0.1 mm for each mm in y.
  QorISpecObject_var Plane(const QorMathPoint& o, const QorMathDirection& a, const QorMathDirection& b)
  {
    return As<QorIWsmFactory_var>(cont)->CreatePlane(o, a, b);
  }
  // A pocket of a w x h rectangle drawn on the top of a 10 mm plate, going down to a limiting element.
  QorISpecObject_var PocketUpTo(double w, double h, double x0, double y0, const QorISpecObject_var& limit, int type)
  {
    // The length of 1 is a placeholder that the limiting element replaces below. The limit is
    // complete before the pocket is inserted, so its first build already uses it.
    QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(w, h, 10, x0, y0), 1, 0);
    QorIPrism_var prism = As<QorIPrism_var>(pocket);
    // A first limit runs along +z from the sketch plane, which here would be up and away from the
    // plate. Reversed, it runs down from z = 10 into the material. Pockets made elsewhere with
    // lengths (1, 10) cut with their second limit instead, and their first one ends in the air.
    prism->ReverseDirection();
    QorIPrismLimit_var first = As<QorIPrismLimit_var>(prism->GetFirstLimit());
    EXPECT_TRUE(first);
    // Callers pass 3 with a plane and 4 with a face feature. Type 0 is the plain length.
    first->SetType(type);
    first->SetLimitingElement(limit);
    Insert(pocket);
    return pocket;
  }
  // Lists the direct children of b in model order, counted from 1. Tests rely on that order: a
  // sketch comes just before the feature that was built on it. GetChild hands out a reference,
  // given back once the list holds its own.
  QorListValQorISpecObject_var Features(const QorISpecObject_var& b)
  {
    QorListValQorISpecObject_var r;
    QorINewDescendants_var d(static_cast<QorBaseUnknown*>(b));
    for (int i = 1; i <= d->GetChildrenCount(); ++i) {
      QorBaseUnknown* c = d->GetChild(i);
      r.Append(QorISpecObject_var(c));
      c->Release();
    }
    return r;
  }
  // Answers the feature whose result f starts from, by following the link of its ResultIN
  // attribute to the attribute's owner. The handle is empty when there is no such attribute or no
  // link. This shows how the chain was relinked after a paste or a deletion, which a volume alone
  // may not reveal.
  QorISpecObject_var InputOf(const QorISpecObject_var& f)
  {
    QorISpecAttribute_var in = QorMfAttr(f, "ResultIN");
    QorISpecAttribute_var src(in ? in->GetLinkedAttribute() : nullptr);
    // GetLinkedAttribute hands out a reference. The handle src keeps the attribute alive for the
    // GetOwner call that follows.
    if (src) src->Release();
    return src ? QorISpecObject_var(src->GetOwner()) : QorISpecObject_var();
  }
  // Looks f up by name and then compares identity, since another feature could carry the same
  // name. The caller's handle keeps a deleted object reachable, so its name can still be asked
  // for.
  bool Alive(const QorISpecObject_var& f)
  {
    QorISpecObject* found = cont->FindMemberByName(f->GetName());
    bool alive = found && QorISpecObject_var(found) == f;
    if (found) found->Release();
    return alive;
  }
  // The value is set through the stored-value interface, which works in degrees: 30 tilts a
  // plane's normal by sin 30 = 0.5. Tests change the angle later through the same interface.
  QorIRweParm_var Angle(double degrees)
  {
    QorIRweParm_var p = QorKweServices::GetFactory(doc)->CreateAngle("Angle", 0.0);
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))->SetStoredValue(degrees);
    return p;
  }

  // A plain pointer that holds nothing open: after CloseAll it and the handles below belong to a
  // closed document. A test that closes and reopens must set all five members again, as the saving
  // test does.
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part, body;
  QorIPrtPart_var prt;
};

using PrismLimitTest = PrtFixture;
using PatternTest = PrtFixture;
using ReferencePlaneTest = PrtFixture;
using CopyPasteTest = PrtFixture;
}  // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(PrismLimitTest, APocketUpToAPlaneStopsAtThatPlane)
{
  struct Row {
    const char* name;
    QorMathPoint origin;
    QorMathDirection second;  // first direction is x
    // Rectangle area times depth below z = 10. The plane at z 4 leaves 10 - 4 = 6 mm, so 10 x 20 x
    // 6 = 1200 is removed.
    double removed;
  } rows[] = {
      {"parallel at z 4", QorMathPoint(0, 0, 4), QorMathDirection(0, 1, 0), 10 * 20 * 6},
      {"parallel at z 0", QorMathPoint(0, 0, 0), QorMathDirection(0, 1, 0), 10 * 20 * 10},
      // z = 5 + 0.1 (y - 15) over y in 5..25: 5 mm deep on average.
      {"inclined", QorMathPoint(0, 15, 5), QorMathDirection(0, 1, 0.1), 10 * 20 * 5},
  };
  for (const Row& r : rows) {
    // The framework has already run SetUp for the first row. Running it again gives each row a new
    // part, so no pocket of one row is left for the next. TearDown at the end of the loop matches
    // it.
    SetUp();
    SCOPED_TRACE(r.name);
    Pad(40, 30, 10);
    QorISpecObject_var plane = Plane(r.origin, QorMathDirection(1, 0, 0), r.second);
    QorISpecObject_var pocket = PocketUpTo(10, 20, 5, 5, plane, 3);
    // The plate is 40 x 30 x 10 = 12000 before the cut.
    EXPECT_NEAR(Volume(), 12000 - r.removed, 1e-3);
    EXPECT_EQ(As<QorIPrism_var>(pocket)->IsOrientationSame(), 0);
    TearDown();
  }
}

// One pocket is driven through a moved plane and then a plain length. The expected depths are 10 -
// 6 = 4, 10 - 3 = 7 and finally 2 mm, over an area of 200.
TEST_F(PrismLimitTest, ThePocketFollowsItsLimitingPlaneAndFaceAndALengthLimitStaysALength)
{
  Pad(40, 30, 10);
  QorISpecObject_var plane = Plane(QorMathPoint(0, 0, 6), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  QorISpecObject_var pocket = PocketUpTo(10, 20, 5, 5, plane, 3);
  ASSERT_NEAR(Volume(), 12000 - 800, 1e-3);
  // The plane moves: the pocket follows at the next update.
  As<QorIWsmPlane_var>(plane)->SetPlane(QorMathPlane(QorMathPoint(0, 0, 3), QorMathDirection(1, 0, 0),
                                                     QorMathDirection(0, 1, 0)));
  EXPECT_NEAR(Volume(), 12000 - 1400, 1e-3);
  // Back to a length limit.
  QorIPrismLimit_var first = As<QorIPrismLimit_var>(As<QorIPrism_var>(pocket)->GetFirstLimit());
  // Changing the type is enough to stop following the plane, although the limiting element was
  // never removed. The length is measured in the reversed direction, so 2 mm goes down from the
  // top and removes 400.
  first->SetType(0);
  first->SetLength(2);
  EXPECT_NEAR(Volume(), 12000 - 400, 1e-3);
  // The limit refuses type 2 with an error code rather than an exception.
  EXPECT_EQ(first->SetType(2), E_INVALIDARG);
}

TEST_F(PrismLimitTest, APocketUpToAFaceFeatureStopsAtThatFace)
{
  QorISpecObject_var pad = Pad(40, 30, 10);
  // This update is needed, not just a check: without it the pad has no result body in which
  // "Bottom" could be found.
  ASSERT_NEAR(Volume(), 12000, 1e-3);
  // The bottom face of the pad as a face feature.
  QorListPtrQorCell bottom;
  ASSERT_EQ(QorBRepDecodeNamed(pad, "Bottom", pad, bottom), S_OK);
  ASSERT_EQ(bottom.Size(), 1);
  // A cell belongs to one built result, so it cannot serve as a lasting input. The access names
  // the cell, and Featurize turns that name into a feature that can be set as a limiting element.
  QorISpecObject_var face =
      QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, bottom[1], pad)))->Featurize(MfPermanentBody);
  ASSERT_TRUE(face);
  QorISpecObject_var pocket = PocketUpTo(10, 20, 5, 5, face, 4);
  QorIPrismLimit_var first = As<QorIPrismLimit_var>(As<QorIPrism_var>(pocket)->GetFirstLimit());
  QorListPtrQorCell cells;
  // The pocket has been inserted but not updated yet. The limit resolves its face from the pad's
  // result on its own, without the pocket being built.
  ASSERT_EQ(first->GetCells(cells), S_OK);
  EXPECT_EQ(cells.Size(), 1);
  QorMathPlane pl;
  ASSERT_EQ(first->GetGeometry(pl), S_OK);
  // The absolute value is taken because the side to which the bottom face's normal points does not
  // matter here.
  EXPECT_NEAR(std::fabs(pl.GetNormal().GetZ()), 1.0, 1e-9);
  EXPECT_NEAR(Volume(), 12000 - 2000, 1e-3);
}

TEST_F(PrismLimitTest, AxisProfileAndDefaultsOfTheFactory)
{
  QorISpecObject_var s = Sketch(10, 10, 5);
  // A zero vector stands for no direction, so the axis has nothing to answer with until a
  // reference is set.
  QorISpecObject_var axis = Factory()->CreateAxis(QorMathPoint(1, 2, 3), QorMathVector(0, 0, 0));
  QorIPrtAxis1_var ax = As<QorIPrtAxis1_var>(axis);
  ASSERT_TRUE(ax);
  QorMathVector d;
  EXPECT_EQ(ax->GetDirection(d), E_FAIL);  // neither direction nor reference
  // A sketch used as reference gives the normal of its plane, here +z.
  ax->SetReference(s);
  ASSERT_EQ(ax->GetDirection(d), S_OK);
  EXPECT_NEAR(d.GetZ(), 1.0, 1e-12);
  ax->Reverse();
  ax->GetDirection(d);
  EXPECT_NEAR(d.GetZ(), -1.0, 1e-12);
  // This comes after Reverse and still answers +x, not -x: the earlier reversal is not applied to
  // a direction set afterwards.
  ax->SetDirection(QorMathDirection(1, 0, 0));  // explicit direction wins over the reference
  ax->GetDirection(d);
  EXPECT_NEAR(d.GetX(), 1.0, 1e-12);

  QorISpecObject_var profile = Factory()->CreateProfile();
  QorIPrtProfile_var prof = As<QorIPrtProfile_var>(profile);
  ASSERT_TRUE(prof);
  QorISpecObject_var plane = Plane(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  // The plane is added first on purpose, to show that the profile puts sketches ahead of other
  // elements. It adds no contour either: the one contour is the rectangle, with its four edges.
  prof->AddElement(plane);
  prof->AddElement(s);  // sketches first
  EXPECT_EQ(prof->GetElementCount(), 2);
  EXPECT_EQ(prof->GetElement(1), s);
  EXPECT_EQ(prof->GetContourCount(), 1);
  QorListPtrQorCell edges;
  QorRawCollint orient;
  int n = 0;
  ASSERT_EQ(prof->GetContour(1, edges, orient, n), S_OK);
  EXPECT_EQ(n, 4);
  // A pad from the profile object.
  QorISpecObject_var pad = Factory()->CreatePad(profile, 4, 0);
  Insert(pad);
  EXPECT_NEAR(Volume(), 400, 1e-3);
  // The pad was given the profile object, yet both GetSketch and the ancestry look through it and
  // answer the sketch. 10 x 10 x 4 gives the volume of 400 above.
  EXPECT_EQ(As<QorIPrism_var>(pad)->GetSketch(), s);
  QorListValQorBaseUnknown_var ancestry = As<QorIAncestry_var>(pad)->GetAncestry();
  ASSERT_EQ(ancestry.Size(), 1);
  EXPECT_EQ(QorISpecObject_var(ancestry[1].Ptr()), s);

  QorIPrismLimit_var lim = As<QorIPrismLimit_var>(Factory()->CreatePrismLimit(7.5));
  ASSERT_TRUE(lim);
  EXPECT_EQ(lim->GetType(), 0);
  EXPECT_DOUBLE_EQ(lim->GetLength(), 7.5);

  QorIShape_var shape = As<QorIShape_var>(pad);
  ASSERT_TRUE(shape);
  // A name without a stored default gives back the fallback passed in.
  EXPECT_DOUBLE_EQ(shape->GetDefaultValue("QorMfTest_NoSuchDefault", 3.25), 3.25);
}

// ---------------------------------------------------------------------------------------------
TEST_F(PatternTest, InstanceOffsetsTransformationsAndSuppressedSites)
{
  // Each pocket is 4 x 5 through a 5 mm plate, so 100 per instance. With steps of 10 in x and 12
  // in y the six holes stay apart and inside the plate, and the volume counts instances directly.
  Pad(40, 30, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 5, 5, 5), 1, 10);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 6000 - 100, 1e-3);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 3, 10, 2, 12);
  Insert(pattern);
  EXPECT_NEAR(Volume(), 6000 - 6 * 100, 1e-3);
  QorIPrtPattern_var pat = As<QorIPrtPattern_var>(pattern);
  // GetGrid hands over a new object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<QorMathGridOfVectors> grid(pat->GetGrid());
  ASSERT_EQ(grid->GetFirstDirectionCount(), 3);
  ASSERT_EQ(grid->GetSecondDirectionCount(), 2);
  // Grid positions count from 1 and the original sits at (1, 1). Position (3, 2) is therefore 2
  // steps of 10 and 1 step of 12 away, at (20, 12).
  EXPECT_NEAR(grid->GetVector(3, 2).GetX(), 20, 1e-9);
  EXPECT_NEAR(grid->GetVector(3, 2).GetY(), 12, 1e-9);
  QorMathTransformation t;
  ASSERT_EQ(pat->GetInstanceTransformation(2, 1, t), S_OK);
  // The offset of a rectangular instance is in the grid. The transformation stays the identity
  // even for an instance that is moved.
  EXPECT_TRUE(t.IsIdentity());

  // A site suppressing two instances gives their material back.
  QorISpecObject_var site = Factory()->CreateSite();
  QorIPrtSite_var st = As<QorIPrtSite_var>(site);
  // -1 is the state of an instance nobody has set, and it means built. Both 0 and 3 suppress
  // below, and setting -1 again restores the instance. Site positions count from 0, unlike the
  // grid: (2, 1) is the last one of a 3 x 2 pattern.
  EXPECT_EQ(st->GetInstanceState(1, 0), -1);
  st->SetInstanceState(1, 0, 0);
  st->SetInstanceState(2, 1, 3);
  QorMfAttr(pattern, "Site")->SetSpecObject(site, 0, 0, 0);
  EXPECT_NEAR(Volume(), 6000 - 4 * 100, 1e-3);
  st->SetInstanceState(2, 1, -1);
  EXPECT_NEAR(Volume(), 6000 - 5 * 100, 1e-3);

  // Line1 along y: the first direction follows it.
  QorISpecObject_var line = Factory()->CreateAxis(QorMathPoint(), QorMathVector(0, 1, 0));
  QorMfAttr(pattern, "Line1")->SetSpecObject(line, 0, 0, 0);
  // A grid is a snapshot, so it is fetched again after Line1 changes. It is worked out from the
  // current attributes, and no update is needed in between. Position (2, 1) moves from (10, 0) to
  // (0, 10).
  grid.reset(pat->GetGrid());
  EXPECT_NEAR(grid->GetVector(2, 1).GetY(), 10, 1e-9);
  EXPECT_NEAR(grid->GetVector(2, 1).GetX(), 0, 1e-9);
}

TEST_F(PatternTest, ACircularPatternRotatesItsInstancesAboutItsAxis)
{
  // The plate is centred on the origin so that the holes turned about the z axis stay inside it.
  // The pocket's centre is (12, 0), and each hole is 4 x 4 x 5 = 80.
  Pad(40, 40, 5, 0, -20, -20);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 5, 10, -2), 1, 10);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 8000 - 80, 1e-3);
  QorISpecObject_var pattern =
      Factory()->CreateCircPattern(pocket, QorMathPoint(0, 0, 0), QorMathDirection(0, 0, 1), 4, 0, 1);
  Insert(pattern);
  EXPECT_NEAR(Volume(), 8000 - 4 * 80, 1e-3);
  QorMathTransformation t;
  // The arguments 4, 0, 1 spread four instances over the full turn, 90 degrees apart. Unlike in a
  // rectangular pattern, the transformation carries the movement: position (0, 1) takes (12, 0) to
  // (0, 12).
  ASSERT_EQ(As<QorIPrtPattern_var>(pattern)->GetInstanceTransformation(0, 1, t), S_OK);
  QorMathPoint p = t * QorMathPoint(12, 0, 5);
  EXPECT_NEAR(p.GetX(), 0, 1e-9);
  EXPECT_NEAR(p.GetY(), 12, 1e-9);
  // A site at (0, 2) leaves three.
  QorISpecObject_var site = Factory()->CreateSite();
  // First the radial row, then the angular position, both counted from 0. This suppresses the hole
  // on the -x side, opposite the original.
  As<QorIPrtSite_var>(site)->SetInstanceState(0, 2, 0);
  QorMfAttr(pattern, "Site")->SetSpecObject(site, 0, 0, 0);
  EXPECT_NEAR(Volume(), 8000 - 3 * 80, 1e-3);
}

TEST_F(PatternTest, ACircularPatternBuildsItsRadialRows)
{
  // The outer row reaches a radius of 20 + 2 = 22. The 40 mm plate of the previous test ends at 20
  // and would cut those holes short, so this plate reaches 30.
  Pad(60, 60, 5, 0, -30, -30);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 5, 10, -2), 1, 10);  // centre (12, 0)
  Insert(pocket);
  ASSERT_NEAR(Volume(), 18000 - 80, 1e-3);
  QorISpecObject_var pattern =
      Factory()->CreateCircPattern(pocket, QorMathPoint(0, 0, 0), QorMathDirection(0, 0, 1), 4, 0, 1);
  // The factory call has no arguments for radial rows, so they are set on the attributes before
  // the pattern is first built.
  QorMfAttr(pattern, "RadialNumber")->SetInteger(2, 0);
  QorMfAttr(pattern, "RadialStep")->SetDouble(8.0, 0);
  Insert(pattern);
  // Two rows (radius 12 and 20) of four.
  EXPECT_NEAR(Volume(), 18000 - 8 * 80, 1e-3);
  std::unique_ptr<QorMathGridOfVectors> grid(As<QorIPrtPattern_var>(pattern)->GetGrid());
  // The first grid direction is radial and the second angular. The vector at (2, 1) is one radial
  // step of 8 along x from the original.
  ASSERT_EQ(grid->GetFirstDirectionCount(), 2);
  ASSERT_EQ(grid->GetSecondDirectionCount(), 4);
  EXPECT_NEAR(grid->GetVector(2, 1).GetX(), 8, 1e-9);
  EXPECT_NEAR(grid->GetVector(2, 1).GetY(), 0, 1e-9);
  // Every instance is where it belongs: the wall of its hole nearest the axis, at radius r - 2.
  auto wallAt = [&](double r, int k) {
    QorBody* result = QorMfGetResultBody(body);
    QorListPtrQorCell faces;
    if (result) result->GetAllCells(faces, 2);
    double x = (r - 2) * std::cos(k * M_PI / 2), y = (r - 2) * std::sin(k * M_PI / 2);
    for (int f = 1; f <= faces.Size(); ++f) {
      QorMathBox box;
      faces[f]->GetBoundingBox(box);
      QorMathPoint c = box.GetCenter();
      if (std::hypot(c.GetX() - x, c.GetY() - y) < 1e-3 && std::fabs(c.GetZ() - 2.5) < 1e-3) return true;
    }
    return false;
  };
  for (int k = 0; k < 4; ++k)
    for (double r : {12.0, 20.0}) EXPECT_TRUE(wallAt(r, k)) << "radius " << r << ", position " << k;
  // The radial rows follow their step; a site suppresses one instance of the outer row.
  QorMfAttr(pattern, "RadialStep")->SetDouble(6.0, 0);
  EXPECT_NEAR(Volume(), 18000 - 8 * 80, 1e-3);
  QorISpecObject_var site = Factory()->CreateSite();
  // Row 1 is the outer one and position 3 the last of its four.
  As<QorIPrtSite_var>(site)->SetInstanceState(1, 3, 0);
  QorMfAttr(pattern, "Site")->SetSpecObject(site, 0, 0, 0);
  EXPECT_NEAR(Volume(), 18000 - 7 * 80, 1e-3);
}

namespace {
// Attribute names that a startup has to declare and that each pattern made from it must carry.
// They are looked up by exact name, so a rename in the startup shows up as a test failure.
const std::vector<std::string> kRectLayout = {"Item",  "Line1", "Line2", "Sens1", "Sens2",   "Nb1",  "Nb2",  "Step1",
                                              "Step2", "Nu",    "Nv",    "i",     "j",       "AngleXY", "Site", "Shape"};
const std::vector<std::string> kCircLayout = {
    "Item",          "Direction",       "OriginPoint", "RadialNumber", "AngularNumber", "RadialStep",
    "AngularStep",   "RadialPosition",  "AngularPosition", "i",        "j",             "AxialSens",
    "AngleXY",       "InstanceRotation", "CompleteCrown", "Site",      "Shape"};
}  // namespace

// The layout is checked in three places: on the startup, on a bare instance made from it and on a
// pattern made by the factory. The patterns are neither inserted nor built, as just their
// attributes matter.
TEST_F(PatternTest, PatternStartupsDeclareTheirLayoutAndInstancesCarryIt)
{
  Pad(40, 40, 5, 0, -20, -20);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 5, 10, -2), 1, 10);
  Insert(pocket);
  struct Row {
    const char* type;
    const std::vector<std::string>* names;
    QorISpecObject_var made;
  } rows[] = {{"RectPattern", &kRectLayout, Factory()->CreateRectPattern(pocket, 2, 10, 1, 0)},
              {"CircPattern", &kCircLayout,
               Factory()->CreateCircPattern(pocket, QorMathPoint(), QorMathDirection(0, 0, 1), 3, 0, 1)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    QorISpecObject_var su(FindStartUp("QorISpecObject", r.type, r.type, cont));
    ASSERT_TRUE(su);
    su->Release();  // FindStartUp handed out a reference
    QorISpecObject_var plain(su->Instanciate("", cont, 0));
    ASSERT_TRUE(plain);
    // Instanciate hands out a reference as well, and the handle already holds its own.
    plain->Release();
    // EXPECT rather than ASSERT, so one run reports all the missing names.
    for (const std::string& n : *r.names) {
      EXPECT_TRUE(QorMfAttr(su, n.c_str())) << "startup lacks " << n;
      EXPECT_TRUE(QorMfAttr(plain, n.c_str())) << "instance lacks " << n;
      EXPECT_TRUE(QorMfAttr(r.made, n.c_str())) << "factory pattern lacks " << n;
    }
  }
}

// Removes layout attributes from two built patterns, then rebuilds them once in memory and once
// after saving and loading. The build has to manage with the absent attributes and give the same
// volume each time.
TEST_F(PatternTest, APatternSavedWithoutSomeLayoutAttributesLoadsAndBuilds)
{
  Pad(40, 40, 5, 0, -20, -20);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 5, 10, -2), 1, 10);
  Insert(pocket);
  QorISpecObject_var rect = Factory()->CreateRectPattern(pocket, 2, 5, 1, 0);
  Insert(rect);
  QorISpecObject_var circ =
      Factory()->CreateCircPattern(pocket, QorMathPoint(), QorMathDirection(0, 0, 1), 2, 0, 1);
  Insert(circ);
  // Each pattern counts the pocket as its first instance. Two patterns of two therefore give three
  // separate holes: the pocket, one copy at x 15 to 19 and one turned to the -x side.
  ASSERT_NEAR(Volume(), 8000 - 3 * 80, 1e-3);
  // As written before the startups declared them: some layout attributes missing from the instances.
  for (auto& [f, names] : {std::pair{rect, std::vector<const char*>{"Sens1", "Sens2", "Nu", "Nv", "AngleXY", "Shape", "i"}},
                           std::pair{circ, std::vector<const char*>{"RadialNumber", "RadialStep", "AxialSens",
                                                                    "InstanceRotation", "OriginPoint", "j"}}})
    for (const char* n : names) {
      QorISpecAttribute_var a = QorMfAttr(f, n);
      ASSERT_TRUE(a) << n;
      ASSERT_EQ(f->RemoveAttribute(a), S_OK) << n;
      EXPECT_FALSE(QorMfAttr(f, n)) << n;
    }
  // This changes the first limit, which points up out of the plate, so the pocket and both
  // patterns are out of date while the expected volume stays the same.
  QorIPrism_var(static_cast<QorBaseUnknown*>(pocket))->SetFirstLimitLength(2);  // forces a rebuild
  EXPECT_NEAR(Volume(), 8000 - 3 * 80, 1e-3);
  TempDir dir;
  const std::string path = dir.File("layout.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  // All handles of the fixture still refer to the closed document. They are set again below in the
  // same way as in SetUp.
  QorSession::GetPtrSession()->CloseAll();
  doc = QorDocumentServices::Open(path.c_str());
  ASSERT_TRUE(doc);
  QorIContainer* c = doc->GetSpecContainer();
  cont = c;
  c->Release();
  part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
  prt = As<QorIPrtPart_var>(part);
  body = QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
  // Found by the name the factory gave it, as no handle from before the save can be used.
  QorISpecObject_var loaded(cont->FindMemberByName("CircPattern"));
  ASSERT_TRUE(loaded);
  loaded->Release();
  // Loading does not fill in the missing attributes, so the build that follows really works
  // without them.
  EXPECT_FALSE(QorMfAttr(loaded, "RadialNumber"));
  QorISpecObject_var pocket2(cont->FindMemberByName("Pocket"));
  ASSERT_TRUE(pocket2);
  pocket2->Release();
  // Without a change the volume could come from the results stored in the file. The new length
  // again reaches into the air and leaves the expected value alone.
  QorIPrism_var(static_cast<QorBaseUnknown*>(pocket2))->SetFirstLimitLength(10);
  EXPECT_NEAR(Volume(), 8000 - 3 * 80, 1e-3);
}

// ---------------------------------------------------------------------------------------------
TEST_F(ReferencePlaneTest, AnAnglePlaneFollowsItsParameterAndSoDoesAPocketLimitedByIt)
{
  Pad(40, 30, 10);
  // The line runs along x through (0, 15, 5) and lies in the plane z = 5, which is turned about
  // it. At an angle a the normal is (0, -sin a, cos a), so 30 degrees gives -0.5 in y.
  QorISpecObject_var axis = Factory()->CreateAxis(QorMathPoint(0, 15, 5), QorMathVector(1, 0, 0));
  QorISpecObject_var face = Plane(QorMathPoint(0, 0, 5), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  QorIRweParm_var angle = Angle(30);
  QorISpecObject_var plane = As<QorIWsmFactory_var>(cont)->CreatePlaneAngle(axis, face, QorISpecObject_var(static_cast<QorBaseUnknown*>(angle)));
  ASSERT_TRUE(plane);
  QorMathPlane pl;
  ASSERT_EQ(As<QorIWsmPlane_var>(plane)->GetPlane(pl), S_OK);
  EXPECT_NEAR(pl.GetNormal().GetY(), -0.5, 1e-9);
  EXPECT_NEAR(pl.GetNormal().GetZ(), std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(pl.Distance(QorMathPoint(7, 15, 5)), 0.0, 1e-9);  // through the line

  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(angle))->SetStoredValue(60);
  // A changed parameter just marks the plane as out of date. GetPlane is read after an explicit
  // update here, whereas the pocket below gets there through the part update in Volume().
  EXPECT_EQ(plane->IsUpToDate(QorIDomain_var()), 0);
  plane->Update(QorIDomain_var());
  As<QorIWsmPlane_var>(plane)->GetPlane(pl);
  EXPECT_NEAR(pl.GetNormal().GetY(), -std::sqrt(3.0) / 2, 1e-9);

  // A 10 x 10 pocket over y 15..25 down to z = 5 + tan(a) (y - 15): 100 (5 - 5 tan a) removed.
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(angle))->SetStoredValue(0);
  PocketUpTo(10, 10, 5, 15, plane, 3);
  EXPECT_NEAR(Volume(), 12000 - 500, 1e-3);
  // The plane reaches z = 5 + 10 tan 20 = 8.64 at y = 25, still below the top at 10, so the
  // formula holds over the whole pocket. Its average depth is 5 - 5 x 0.364 = 3.18, which removes
  // about 318. At 60 degrees the plane would leave through the top.
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(angle))->SetStoredValue(20);
  EXPECT_NEAR(Volume(), 12000 - 100 * (5 - 5 * std::tan(20 * M_PI / 180)), 1e-3);
}

TEST_F(ReferencePlaneTest, DatumsAndTheBodyFeatureStartup)
{
  QorISpecObject_var pad = Pad(10, 10, 10);
  // Builds the pad, so that its top face can be decoded and its result copied.
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorListPtrQorCell top;
  ASSERT_EQ(QorBRepDecodeNamed(pad, "Top", pad, top), S_OK);
  ASSERT_EQ(top.Size(), 1);
  QorIDatumFactory_var df = As<QorIDatumFactory_var>(cont);
  // A datum made from an access to a planar face answers as a plane, here z = 10.
  QorISpecObject_var datum = df->CreateDatum(nullptr, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, top[1], pad))), 2);
  QorMathPlane pl;
  ASSERT_EQ(As<QorIWsmPlane_var>(datum)->GetPlane(pl), S_OK);
  EXPECT_NEAR(pl.Distance(QorMathPoint(3, 3, 10)), 0.0, 1e-9);
  // A datum of a whole feature is a copy of its result: later changes of the pad do not reach it.
  QorISpecObject_var copy = df->CreateDatum(nullptr, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pad)), 0);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(QorMfGetResultBody(copy));
  EXPECT_NEAR(QorMfGetResultBody(copy)->GetVolume(), 1000, 1e-3);
  // The body must double to 2000 while the copy keeps 1000. The first check proves that the change
  // took effect, without which the second would show nothing.
  As<QorIPrism_var>(pad)->SetFirstLimitLength(20);
  ASSERT_NEAR(Volume(), 2000, 1e-3);
  EXPECT_NEAR(QorMfGetResultBody(copy)->GetVolume(), 1000, 1e-3);

  QorISpecObject_var su = As<QorIMechanicalStartUpsFactory_var>(cont)->GetBodyFeatureStartUp();
  ASSERT_TRUE(su);
  // A startup is the model that instances are made from, so it must say that it is one.
  EXPECT_TRUE(su->IsStartUp());
  EXPECT_EQ(su->GetType().ToUtf8(), "MfSolidGeom");
}

// ---------------------------------------------------------------------------------------------
TEST_F(CopyPasteTest, APocketCopiedWithItsSketchIsPastedIntoAnotherBodyAndDeletedAgain)
{
  Pad(40, 30, 10);
  // The second limit of 20 goes right through the 10 mm plate, which leaves 10 x 10 x 10 = 1000
  // removed.
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(10, 10, 10, 5, 5), 1, 20);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 12000 - 1000, 1e-3);
  QorISpecObject_var other = prt->CreateBody("Body.2");
  // Sketches and features go to the current position, so the new body has to be made current
  // before its pad is created.
  As<QorIPrtManagement_var>(part)->SetCurrentFeature(other);
  QorISpecObject_var padB = Pad(20, 20, 10);
  ASSERT_NEAR(Volume(other), 4000, 1e-3);

  // The pocket holds an activity parameter: the copy gets its own.
  As<QorIMechanicalProperties_var>(pocket)->InActivate();
  As<QorIMechanicalProperties_var>(pocket)->Activate();
  QorListValQorBaseUnknown_var sel;
  // Just the pocket is selected. Its sketch is carried along by the copy, which is why two
  // features arrive in the other body.
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pocket)));
  QorBaseUnknown_var ex = QorSpecCopy(sel, nullptr);
  ASSERT_TRUE(ex);
  // The copy goes to the other body, after its pad: the path is part / body / pad.
  QorPathElement path(part);
  path.AddChildElement(other);
  path.AddChildElement(padB);
  QorICutAndPastable_var ccp = As<QorICutAndPastable_var>(pocket);
  ASSERT_TRUE(ccp);
  // The caller owns the returned list. The null format asks for the same default as the copy did.
  std::unique_ptr<QorListValQorBaseUnknown_var> pasted(ccp->Paste(ex, other, nullptr, &path));
  ASSERT_TRUE(pasted);
  QorListValQorISpecObject_var feats = Features(other);
  ASSERT_EQ(feats.Size(), 4);  // sketch, pad, pasted sketch, pasted pocket
  QorISpecObject_var newSketch = feats[3], newPocket = feats[4];
  EXPECT_TRUE(newSketch->IsSubTypeOf("PRTSketch"));
  EXPECT_TRUE(newPocket->IsSubTypeOf("Pocket"));
  EXPECT_NE(newPocket, pocket);
  // The copy must use the sketch pasted with it. If it still pointed at the source's sketch, an
  // edit there would change both bodies.
  EXPECT_EQ(As<QorIPrism_var>(newPocket)->GetProfile(), newSketch);
  EXPECT_EQ(InputOf(newPocket), padB);
  EXPECT_NEAR(Volume(other), 4000 - 1000, 1e-3);
  EXPECT_NEAR(Volume(), 11000, 1e-3);  // the source body is untouched
  // Switching off the copy must not reach the source. If the two shared one activity parameter,
  // the source pocket would go inactive too and its body would return to 12000.
  As<QorIMechanicalProperties_var>(newPocket)->InActivate();
  EXPECT_EQ(As<QorIMechanicalProperties_var>(pocket)->IsInactive(), 0);
  EXPECT_NEAR(Volume(other), 4000, 1e-3);
  EXPECT_NEAR(Volume(), 11000, 1e-3);
  As<QorIMechanicalProperties_var>(newPocket)->Activate();
  EXPECT_NEAR(Volume(other), 3000, 1e-3);

  // Pasted next to the source: into the main body, after the pocket.
  ex = QorSpecCopy(sel, nullptr);
  QorPathElement path2(part);
  path2.AddChildElement(body);
  std::unique_ptr<QorListValQorBaseUnknown_var> again(ccp->Paste(ex, body, nullptr, &path2));
  ASSERT_TRUE(again);
  QorListValQorISpecObject_var mainFeats = Features(body);
  ASSERT_EQ(mainFeats.Size(), 6);
  QorISpecObject_var pocket2 = mainFeats[6];
  // The volume cannot prove this paste, since the new hole coincides with the old one. The link to
  // the first pocket and the count of six features do.
  EXPECT_EQ(InputOf(pocket2), pocket);
  // Same place: no more material removed.
  EXPECT_NEAR(Volume(), 11000, 1e-3);

  // Deleting the pasted pocket relinks the body's result to the first pocket.
  QorListValQorBaseUnknown_var del;
  del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pocket2)));
  EXPECT_EQ(QorSpecDelete(del), S_OK);
  EXPECT_FALSE(Alive(pocket2));
  EXPECT_EQ(As<QorIMechanicalTool_var>(body)->GetResultShapeFeature(), pocket);
  EXPECT_NEAR(Volume(), 11000, 1e-3);
  // Its sketch is left; nothing uses it now, so it can go too.
  QorListValQorBaseUnknown_var del2;
  // The list was read before the deletion and its handles still hold, so position 5 is the pasted
  // sketch.
  del2.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(mainFeats[5])));
  EXPECT_EQ(QorSpecDelete(del2), S_OK);
  EXPECT_EQ(Features(body).Size(), 4);
}

TEST_F(CopyPasteTest, DeletionLeavesOutWhatOthersStillUseAndRelinksTheRest)
{
  // Three 10 x 10 pads are stacked: z 0 to 10, 10 to 15 and 15 to 20, together 2000. The middle
  // one is the one to be removed.
  QorISpecObject_var pad1 = Pad(10, 10, 10);
  QorISpecObject_var s2 = Sketch(10, 10, 10);
  QorISpecObject_var pad2 = Factory()->CreatePad(s2, 5, 0);
  Insert(pad2);
  QorISpecObject_var pad3 = Pad(10, 10, 5, 15);
  ASSERT_NEAR(Volume(), 2000, 1e-3);
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  // Counted after an update, when the results of all three pads exist.
  int bodies = fac->GetNumberOfBodies();

  // The sketch of the second pad is used by it: the user is told, and deletion leaves it out.
  int answer = -1;
  QorUnicodeString message;
  QorListValQorBaseUnknown_var one;
  one.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s2)));
  // The return value says that the question could be answered. The answer itself is in the
  // argument: 0 for no, with a message for the user, and 1 for yes.
  ASSERT_EQ(As<QorICCPable_var>(s2)->CanBeDeleted(one, answer, message), S_OK);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(message.ToUtf8(), s2->GetName().ToUtf8() + " is used by " + pad2->GetName().ToUtf8() + ".");
  // S_OK is returned even when nothing was deleted, so success has to be checked with Alive.
  EXPECT_EQ(QorSpecDelete(one), S_OK);
  EXPECT_TRUE(Alive(s2));
  // With its pad, it goes (the pad listed after it).
  QorListValQorBaseUnknown_var both;
  both.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s2)));
  both.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pad2)));
  // The answer depends on the whole selection. The sketch's user is now part of it, so nothing
  // outside would be left without its input.
  ASSERT_EQ(As<QorICCPable_var>(s2)->CanBeDeleted(both, answer, message), S_OK);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(QorSpecDelete(both), S_OK);
  EXPECT_FALSE(Alive(s2));
  EXPECT_FALSE(Alive(pad2));
  // The neighbours are relinked and the removed pad's results left the factory.
  EXPECT_EQ(InputOf(pad3), pad1);
  // Pads 1 and 3 no longer touch, as z 10 to 15 is empty. The result has two separate lumps of
  // 1000 and 500. This update also comes before the bodies are counted again.
  EXPECT_NEAR(Volume(), 1500, 1e-3);
  EXPECT_EQ(fac->GetNumberOfBodies(), bodies - 2);  // its sketch's wire and its result

  // A pocket used as a pattern's item stays while the pattern does.
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(2, 2, 10, 1, 1), 1, 3);
  Insert(pocket);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 2, 4, 1, 0);
  Insert(pattern);
  ASSERT_NEAR(Volume(), 1500 - 2 * 12, 1e-3);
  QorListValQorBaseUnknown_var lone;
  lone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pocket)));
  EXPECT_EQ(QorSpecDelete(lone), S_OK);
  EXPECT_TRUE(Alive(pocket));
  QorListValQorBaseUnknown_var pair;
  pair.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pocket)));
  pair.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pattern)));
  EXPECT_EQ(QorSpecDelete(pair), S_OK);
  EXPECT_FALSE(Alive(pocket));
  EXPECT_FALSE(Alive(pattern));
  EXPECT_NEAR(Volume(), 1500, 1e-3);
}

TEST_F(CopyPasteTest, ABodyCopiedAsItsResultIsPastedAsANewSolidBody)
{
  Pad(10, 20, 5);
  ASSERT_NEAR(Volume(), 1000, 1e-3);
  QorICutAndPastable_var ccp = As<QorICutAndPastable_var>(body);
  ASSERT_TRUE(ccp);
  // The formats offered depend on the object, so the result format is searched by name. Copy and
  // paste below must both be given this same format.
  QorListPtrQorFormat formats = ccp->ListExtractFormats();
  const QorFormat* result = nullptr;
  for (int i = 1; i <= formats.Size(); ++i)
    if (formats[i]->IsNamed("QorPrtResult")) result = formats[i];
  ASSERT_TRUE(result);
  QorListValQorBaseUnknown_var sel;
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(body)));
  QorBaseUnknown_var ex = QorSpecCopy(sel, result);
  ASSERT_TRUE(ex);
  QorPathElement path(part);
  std::unique_ptr<QorListValQorBaseUnknown_var> pasted(ccp->Paste(ex, part, result, &path));
  ASSERT_TRUE(pasted);
  ASSERT_EQ(pasted->Size(), 1);
  // What comes back is a body and not a feature in the main body. This is checked through its
  // QorIMechanicalTool interface and through the body count of 2.
  QorISpecObject_var tool((*pasted)[1].Ptr());
  ASSERT_TRUE(As<QorIMechanicalTool_var>(tool));
  QorListValQorISpecObject_var bodies;
  prt->GetBodies(bodies);
  EXPECT_EQ(bodies.Size(), 2);
  EXPECT_NEAR(Volume(tool), 1000, 1e-3);
  // A feature added to it works on the pasted result.
  As<QorIPrtManagement_var>(part)->SetCurrentFeature(tool);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(2, 2, 5, 1, 1), 1, 10);
  Insert(pocket);
  EXPECT_NEAR(Volume(tool), 1000 - 20, 1e-3);
  EXPECT_NEAR(Volume(), 1000, 1e-3);
}

// ---------------------------------------------------------------------------------------------
using NamingTest = PrtFixture;

// Follows faces of the first pad into the result of the second, in two ways: by the sketch edge
// they were swept from and by name. The last argument of a decode says in whose result the cells
// are looked for.
TEST_F(NamingTest, NamedAndExtrudedFromDecodingAndWhatAReferenceKnowsOfItsFace)
{
  QorISpecObject_var s1 = Sketch(20, 10);
  QorISpecObject_var pad1 = Factory()->CreatePad(s1, 10, 0);
  Insert(pad1);
  QorISpecObject_var pad2 = Pad(5, 5, 4, 10, 5, 3);  // on top of the first, inside its outline
  ASSERT_NEAR(Volume(), 2000 + 100, 1e-3);

  // The face swept from the 20 mm edge of the first sketch, found in the final result.
  QorBody* wires = QorMfGetResultBody(s1);
  ASSERT_TRUE(wires);
  QorListPtrQorCell edges;
  wires->GetAllCells(edges, 1);
  QorCell* longEdge = nullptr;
  for (int k = 1; k <= edges.Size(); ++k) {
    QorMathBox b;
    edges[k]->GetBoundingBox(b);
    // The rectangle has two 20 mm edges, at y 0 and y 10. The length picks those two, and the
    // centre's y keeps the one at 0.
    if (b.GetDx() > 19 && b.GetCenter().GetY() < 1) longEdge = edges[k];
  }
  ASSERT_TRUE(longEdge);
  // The edge comes from the sketch's own body and the face from the second pad's result. The
  // second pad does not touch this side, so the full 20 x 10 = 200 is found.
  QorListValQorBaseUnknown_var swept = QorBRepDecode(pad1, MfKeyExtrudedFrom(), longEdge, pad2);
  ASSERT_EQ(swept.Size(), 1);
  QorIRSur_var side(swept[1].Ptr());
  ASSERT_TRUE(side);
  QorListPtrQorCell cells;
  side->GetCells(cells);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_NEAR(static_cast<QorFace*>(cells[1])->GetArea(), 200, 1e-3);
  EXPECT_EQ(side->GetFeature(), pad1);
  // An unknown key gives an empty list, not an error.
  EXPECT_EQ(QorBRepDecode(pad1, QorUnicodeString("NoSuchKey"), longEdge, pad2).Size(), 0);

  // Named items as accesses: the first pad's top is cut by the second pad's base, still one face.
  QorListValQorBaseUnknown_var top = QorBRepDecode(pad1, QorUnicodeString("Top"), pad2);
  ASSERT_EQ(top.Size(), 1);
  ASSERT_TRUE(QorIRSur_var(top[1].Ptr()));
  QorIMfGeometryAccess_var ga = As<QorIMfGeometryAccess_var>(pad2);
  ASSERT_TRUE(ga);
  QorListPtrQorCell mine, named;
  ga->GetContributedCells(pad2, mine);
  EXPECT_EQ(mine.Size() > 0, true);
  ga->GetNamedCells("Top", pad2, named);
  ASSERT_EQ(named.Size(), 1);
  // Asked of the second pad, "Top" is its own 5 x 5 face and not the first pad's top, which bears
  // the same name.
  EXPECT_NEAR(static_cast<QorFace*>(named[1])->GetArea(), 25, 1e-3);

  // A reference to the first pad's top face: its creating feature, face, surface and orientation.
  QorISpecObject_var ref = QorIFeaturize_var(top[1].Ptr())->Featurize(MfPermanentBody);
  QorListValQorISpecObject_var creators;
  ASSERT_EQ(As<QorIMove_var>(ref)->GetFeatures(creators), S_OK);
  ASSERT_EQ(creators.Size(), 1);
  EXPECT_EQ(creators[1], pad1);
  QorIMfFsur_var fs = As<QorIMfFsur_var>(ref);
  ASSERT_TRUE(fs && fs->GetFirstFace());
  // The second pad stands on 5 x 5 of this face, so 200 - 25 is left of it.
  EXPECT_NEAR(fs->GetFirstFace()->GetArea(), 200 - 25, 1e-3);
  EXPECT_TRUE(fs->GetFirstSurface());
  QorIOrientation_var orient = As<QorIOrientation_var>(ref);
  ASSERT_TRUE(orient);
  int o = orient->GetOrientation(nullptr);
  EXPECT_TRUE(o == 1 || o == -1);

  // A temporary body holding cells of the result.
  QorGeoFactory* fac = QorMfGetGeoFactory(part);
  // The temporary body is added to the part's factory and is the caller's to remove. The count at
  // the end shows that removing it leaves nothing behind.
  int before = fac->GetNumberOfBodies();
  QorBody* tmp = QorMfTopoServices::CreateInternalBody(named);
  ASSERT_TRUE(tmp);
  EXPECT_EQ(tmp->GetNumberOfCells(2), 1);
  fac->Remove(tmp);
  EXPECT_EQ(fac->GetNumberOfBodies(), before);
}

// An item can record a tool body for its pattern to repeat in place of its own shape. The pocket
// itself keeps its 4 x 5 hole, and just the other instances use the recorded tool.
TEST_F(PatternTest, APatternRepeatsTheToolItsItemRecordedAndInOutAccessShowsTheChain)
{
  QorISpecObject_var pad = Pad(40, 30, 5);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 5, 5, 5, 5), 1, 10);
  Insert(pocket);
  // A smaller tool recorded by the item: 2 x 2 through the plate at the item's corner.
  QorISpecObject_var small = Factory()->CreatePocket(Sketch(2, 2, 5, 5, 5), 1, 10);
  QorBody* tool = As<QorIPrtToolShape_var>(small)->MakeToolBody();
  ASSERT_TRUE(tool);
  QorIPrtManageFeatBuild_var record = As<QorIPrtManageFeatBuild_var>(pocket);
  ASSERT_TRUE(record);
  record->SetBodyToPattern(tool);
  EXPECT_EQ(record->GetBodyToPattern(), tool);
  QorISpecObject_var pattern = Factory()->CreateRectPattern(pocket, 3, 10, 1, 0);
  Insert(pattern);
  // The pocket removes 100 and the two further instances 2 x 2 x 5 = 20 each. With the pocket's
  // own tool it would be 300, as at the later check.
  EXPECT_NEAR(Volume(), 6000 - 100 - 2 * 20, 1e-3);
  EXPECT_EQ(record->BuildNecessity(), 0);
  // The record is cleared before the next update, as the pattern would otherwise look for a body
  // that has left the factory. The pattern is then marked out of date by hand so that the update
  // builds it again.
  QorMfGetGeoFactory(part)->Remove(tool);
  record->SetBodyToPattern(nullptr);
  pattern->SetUpToDate(0);
  EXPECT_NEAR(Volume(), 6000 - 3 * 100, 1e-3);

  QorIShapeInOutAccess_var io = As<QorIShapeInOutAccess_var>(pattern);
  ASSERT_TRUE(io);
  QorISpecObject_var in, out;
  ASSERT_EQ(io->GetFeatureInOnCurrentContext(in), S_OK);
  EXPECT_EQ(in, QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pocket))->GetResultOUT());
  ASSERT_EQ(io->GetFeatureOutOnCurrentContext(out), S_OK);
  // This local hides the fixture's body, hence this->body below. The pattern is the last feature,
  // so its output is the result of the whole body.
  QorBody_var body;
  ASSERT_EQ(io->GetBodyOutOnCurrentContext(body), S_OK);
  EXPECT_EQ(static_cast<QorBody*>(body), QorMfGetResultBody(this->body));
}

TEST_F(NamingTest, AdjacentCellsAndDecodingIntoALaterResult)
{
  QorISpecObject_var pad1 = Pad(20, 10, 10);
  ASSERT_NEAR(Volume(), 2000, 1e-3);
  QorListPtrQorCell top;
  ASSERT_EQ(QorBRepDecodeNamed(pad1, "Top", pad1, top), S_OK);
  ASSERT_EQ(top.Size(), 1);
  QorIBRepAccess_var acc = QorBRepDecode(cont, top[1], pad1);
  // Neighbours of a rectangular top face by dimension: four side faces, four edges and four
  // vertices.
  struct Row {
    int dim, count;
  } rows[] = {{2, 4}, {1, 4}, {0, 4}};
  for (const Row& r : rows) {
    QorListPtrQorCell near;
    ASSERT_EQ(acc->GetAdjacentCells(r.dim, near), S_OK);
    EXPECT_EQ(near.Size(), r.count) << r.dim;
    for (int k = 1; k <= near.Size(); ++k) EXPECT_EQ(near[k]->GetDimension(), r.dim);
  }
  QorISpecObject_var ref = QorIFeaturize_var(acc.Ptr())->Featurize(MfPermanentBody);
  QorListValQorBaseUnknown_var sides;
  ASSERT_EQ(As<QorIMfBRep_var>(ref)->GetAdjacentSurfaces(QorISpecObject_var(), sides), S_OK);
  EXPECT_EQ(sides.Size(), 4);

  // A pocket through part of the top: the top decodes to the remaining face of the pocket's result.
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 10, 2, 2), 1, 3);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 2000 - 48, 1e-3);
  QorListValQorBaseUnknown_var later;
  // The same access, made on the pad's result, is resolved in the pocket's result. The top is
  // still one face there, now with a 4 x 4 opening: 200 - 16.
  ASSERT_EQ(acc->Decode(pocket, 2, later), S_OK);
  ASSERT_EQ(later.Size(), 1);
  QorListPtrQorCell cells;
  QorIBRepAccess_var(later[1].Ptr())->GetCells(cells);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_NEAR(static_cast<QorFace*>(cells[1])->GetArea(), 200 - 16, 1e-3);
}

// A decode method on pockets (this test program only): a pocket's cells stand for its profile.
static QorISpecObject_var gSeenInside;
// The registration below ties this to the type "Pocket" for the whole test program, so in other
// tests too an access to a face made by a pocket names the pocket's sketch. It leaves the feature
// it was called for in gSeenInside, where the test can check that it ran.
class QorMfTestPocketDecode : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfTestPocketDecode)
public:
  HRESULT DecodeFeature(QorIBRepAccess* iAccess, QorISpecObject** oFeature)
  {
    gSeenInside = iAccess->GetFeature();  // the raw feature, no recursion
    QorISpecObject_var profile = QorMfHeld(QorMfAttr(gSeenInside, "Profile"));
    if (!profile) return E_FAIL;
    *oFeature = profile;
    // The caller receives a reference of its own. The local handle drops its one on return.
    profile->AddRef();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorMfTestPocketDecode, QorExtensionAdapter, QorKindCodeExtension, "Pocket", "QorMechanicalModelerTests")
QOR_TIE(QorIDecodeMethod, QorMfTestPocketDecode)

TEST_F(NamingTest, ADecodeMethodOfTheCreatingFeaturesTypeChangesWhatAnAccessNames)
{
  QorISpecObject_var pad = Pad(20, 10, 10);
  QorISpecObject_var s2 = Sketch(4, 4, 10, 2, 2);
  QorISpecObject_var pocket = Factory()->CreatePocket(s2, 1, 3);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 2000 - 48, 1e-3);
  QorBody* result = QorMfGetResultBody(pocket);
  QorListPtrQorCell faces;
  result->GetAllCells(faces, 2);
  int fromPocket = 0, fromPad = 0;
  for (int k = 1; k <= faces.Size(); ++k) {
    // Cleared for each face, so that a value left from the previous one cannot pass for a call of
    // the decode method.
    gSeenInside = QorISpecObject_var();
    QorISpecObject_var f = QorBRepDecode(cont, faces[k], pocket)->GetFeature();
    if (f == s2) {
      ++fromPocket;
      EXPECT_EQ(gSeenInside, pocket);
    } else {
      // Faces made by the pad keep their feature and never reach the method, which is tied to
      // pockets. There are six of them, as the opened top is still one face.
      EXPECT_EQ(f, pad);
      EXPECT_FALSE(gSeenInside);
      ++fromPad;
    }
  }
  EXPECT_EQ(fromPocket, 5);  // four walls and the floor
  EXPECT_EQ(fromPad, 6);
}

// Pastes through the general driver, with no path or target body: the features go to the part's
// current position, which then moves to the last one pasted.
TEST_F(CopyPasteTest, ThePlainPasteDriverPlacesTheFeaturesAtTheCurrentPosition)
{
  Pad(40, 30, 10);
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(10, 10, 10, 5, 5), 1, 20);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 11000, 1e-3);
  QorListValQorBaseUnknown_var sel;
  sel.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(pocket)));
  QorBaseUnknown_var ex = QorSpecCopy(sel, nullptr);
  ASSERT_TRUE(ex);
  // Moved before pasting: the copy keeps the profile it was copied with.
  QorISketch_var(static_cast<QorBaseUnknown*>(As<QorIPrism_var>(pocket)->GetProfile()))
      ->SetAbsoluteAxis(QorMathPoint(20, 10, 10), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  QorListValQorBaseUnknown_var pasted;
  ASSERT_EQ(QorSpecPaste(ex, cont, nullptr, pasted), S_OK);
  QorListValQorISpecObject_var feats = Features(body);
  ASSERT_EQ(feats.Size(), 6);
  EXPECT_TRUE(feats[5]->IsSubTypeOf("PRTSketch"));
  EXPECT_TRUE(feats[6]->IsSubTypeOf("Pocket"));
  // The driver answers what it pasted.
  for (int i : {5, 6}) {
    bool listed = false;
    for (auto& p : pasted) listed = listed || QorISpecObject_var(p.Ptr()) == feats[i];
    EXPECT_TRUE(listed) << i;
  }
  EXPECT_EQ(prt->GetCurrentFeature(), feats[6]);
  // Two separate 10 x 10 holes now.
  EXPECT_NEAR(Volume(), 12000 - 2000, 1e-3);
}

// ---------------------------------------------------------------------------------------------
TEST_F(NamingTest, AnAccessAnswersTheReferenceInterfaceOfItsDimensionOnly)
{
  QorISpecObject_var pad = Pad(20, 10, 10);
  ASSERT_NEAR(Volume(), 2000, 1e-3);
  QorBody* result = QorMfGetResultBody(pad);
  ASSERT_TRUE(result);
  // Which reference interface an access must answer for a face, an edge and a vertex. A vertex
  // answers neither of the two.
  struct Row {
    int dim;
    bool rsur, redge;
  } rows[] = {{2, true, false}, {1, false, true}, {0, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dim);
    QorListPtrQorCell cells;
    result->GetAllCells(cells, r.dim);
    ASSERT_GT(cells.Size(), 0);
    QorIBRepAccess_var acc = QorBRepDecode(cont, cells[1], pad);
    ASSERT_TRUE(acc);
    for (const auto& [iid, expected] : {std::pair{&IID_QorIRSur, r.rsur}, std::pair{&IID_QorIREdge, r.redge}}) {
      void* p = reinterpret_cast<void*>(1);
      HRESULT hr = acc->QueryInterface(*iid, &p);
      EXPECT_EQ(hr == S_OK, expected);
      // A successful query adds a reference that has to be given back. After a failed one there is
      // nothing to release.
      if (hr == S_OK) static_cast<IUnknown*>(p)->Release();
      else EXPECT_EQ(hr, E_NOINTERFACE);
    }
    // The handles must agree with the direct query. A handle that accepted a wrong interface would
    // let an edge be used where a face is needed.
    EXPECT_EQ(bool(QorIRSur_var(acc.Ptr())), r.rsur);
    EXPECT_EQ(bool(QorIREdge_var(acc.Ptr())), r.redge);
    EXPECT_TRUE(QorIFeaturize_var(acc.Ptr()));
    EXPECT_TRUE(QorIBRepAccess_var(acc.Ptr()));
  }
}

TEST_F(NamingTest, AnAccessFollowsItsCellAcrossUpdatesOrReportsItselfLost)
{
  QorISpecObject_var pad = Pad(20, 10, 10);
  // A 4 x 4 pocket 3 deep from the bottom: its floor is a face the pocket made.
  QorISpecObject_var pocket = Factory()->CreatePocket(Sketch(4, 4, 0, 5, 3), 3, 0);
  Insert(pocket);
  ASSERT_NEAR(Volume(), 2000 - 48, 1e-3);
  // Finds the floor by geometry alone, at height 3 with area 16, and so gives an answer
  // independent of the access under test. It reads the current result each time, because cells
  // from before an update must not be used again.
  auto floorOf = [&]() -> QorCell* {
    QorBody* b = QorMfGetResultBody(pocket);
    QorListPtrQorCell faces;
    if (b) b->GetAllCells(faces, 2);
    for (int k = 1; k <= faces.Size(); ++k) {
      QorMathBox box;
      faces[k]->GetBoundingBox(box);
      if (std::fabs(box.GetCenter().GetZ() - 3) < 1e-6 && std::fabs(static_cast<QorFace*>(faces[k])->GetArea() - 16) < 1e-6)
        return faces[k];
    }
    return nullptr;
  };
  QorCell* floor = floorOf();
  ASSERT_TRUE(floor);
  QorIBRepAccess_var acc = QorBRepDecode(cont, floor, pocket);
  ASSERT_TRUE(acc);
  ASSERT_TRUE(acc->GetScope());
  // Identities are the names the scope gives a cell. They are kept here to show that the new cell
  // after a rebuild carries the same ones.
  const std::vector<std::string> ids = acc->GetScope()->GetIdentities(floor);
  ASSERT_FALSE(ids.empty());
  const QorISpecObject_var named = acc->GetFeature();
  ASSERT_TRUE(named);

  // Upstream change: the pad grows, the pocket's result is built again and the access follows.
  As<QorIPrism_var>(pad)->SetFirstLimitLength(12);
  ASSERT_NEAR(Volume(), 2400 - 48, 1e-3);
  QorListPtrQorCell cells;
  ASSERT_EQ(acc->GetCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  // The pointer is compared with the floor found in the new result. The earlier pointer belongs to
  // the result that was replaced.
  EXPECT_EQ(cells[1], floorOf());
  EXPECT_TRUE(QorMfGetResultBody(pocket)->Contains(cells[1]));
  EXPECT_NEAR(static_cast<QorFace*>(cells[1])->GetArea(), 16, 1e-6);
  ASSERT_TRUE(acc->GetScope());
  EXPECT_EQ(acc->GetScope()->GetIdentities(cells[1]), ids);
  QorListPtrQorCell near;
  EXPECT_EQ(acc->GetAdjacentCells(2, near), S_OK);
  EXPECT_EQ(near.Size(), 4);
  EXPECT_EQ(acc->GetFeature(), named);

  // The pad becomes thinner than the pocket: the pocket goes through and its floor is gone.
  As<QorIPrism_var>(pad)->SetFirstLimitLength(2);
  ASSERT_NEAR(Volume(), 400 - 32, 1e-3);
  // Cleared first, so that a size of 0 afterwards shows that the failing call added nothing.
  cells.RemoveAll();
  EXPECT_EQ(acc->GetCells(cells), E_FAIL);
  EXPECT_EQ(cells.Size(), 0);
  near.RemoveAll();
  EXPECT_EQ(acc->GetAdjacentCells(1, near), E_FAIL);
  EXPECT_EQ(near.Size(), 0);
  // With its cell gone the access has no scope, and no feature can be made from it. The object
  // itself stays usable and keeps the name it looks for.
  EXPECT_EQ(acc->GetScope(), nullptr);
  EXPECT_FALSE(QorIFeaturize_var(acc.Ptr())->Featurize(MfPermanentBody));
  EXPECT_TRUE(QorIRSur_var(acc.Ptr()));  // still a face access

  // Thick again: the same face by identity.
  As<QorIPrism_var>(pad)->SetFirstLimitLength(10);
  ASSERT_NEAR(Volume(), 2000 - 48, 1e-3);
  cells.RemoveAll();
  // The access held on to the identity and not to a cell, so being lost is not final: it finds the
  // floor again once an update brings it back.
  ASSERT_EQ(acc->GetCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_EQ(cells[1], floorOf());
}
