// Stored transformations: the startups and instances of the map factory, the transformation list, the rigid
// and cylindrical kinds applied to bodies and back, the swept kind's data, and storage in a saved part.
#include "MapTestSupport.h"
#include "QorShmMapTools.h"
#include "QorShmTransfoRewrite.h"

#include "QorGeometricObjects/QorBodyStorage.h"

#include "Kernbase/QorEnv.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {
// Largest distance from a vertex of a to the nearest vertex of b.
double VertexGap(QorBody* a, QorBody* b)
{
  // The measure is one-sided: a vertex of b that no vertex of a comes near goes unnoticed, so a
  // full comparison needs a second call with the bodies swapped. Without vertices in a the answer
  // is 0, and with vertices in a but none in b it is 1e300, which fails any tolerance.
  QorListPtrQorCell va, vb;
  a->GetAllCells(va, 0);
  b->GetAllCells(vb, 0);
  double worst = 0.0;
  for (QorCell* v : va) {
    double best = 1e300;
    for (QorCell* w : vb)
      best = std::min(best, static_cast<QorVertex*>(v)->GetMathPoint().DistanceTo(static_cast<QorVertex*>(w)->GetMathPoint()));
    worst = std::max(worst, best);
  }
  return worst;
}

QorIShmMapListTransfo_var NewList(const QorIShmMapFactory_var& f, const QorIContainer_var& c)
{
  return QorIShmMapListTransfo_var(f->CreateListTransfo(c));
}
}  // namespace

TEST_F(ShmMapTest, FactoryMakesStartUpsOnceAndInstancesOfKnownTypes)
{
  // This check has to come before the first CreateTransfo, which is what brings the startup into
  // the container. Making one rigid instance brings two startups: its own and the MapTransfo one.
  EXPECT_FALSE(StartUp("MapTransfoRig"));
  QorISpecObject_var rigid = mapFactory->CreateTransfo(cont, QorShmTransfoRigid);
  ASSERT_TRUE(rigid);
  EXPECT_TRUE(StartUp("MapTransfo"));
  EXPECT_TRUE(StartUp("MapTransfoRig"));
  EXPECT_EQ(rigid->GetType().ToUtf8(), "MapTransfoRig");
  // The count is taken after the first rigid instance, so the second one must find its startup
  // already there and add none.
  const int startUps = OwnStartUpCount();
  EXPECT_TRUE(mapFactory->CreateTransfo(cont, QorShmTransfoRigid));
  EXPECT_EQ(OwnStartUpCount(), startUps);
  QorIShmMapStartUpFactory_var startUpFactory(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var cyl = startUpFactory->CreateTransfoStartUp(QorShmTransfoCylindric);
  // Asking again for a startup that exists answers the same object, not a second one.
  EXPECT_EQ(startUpFactory->CreateTransfoStartUp(QorShmTransfoCylindric), cyl);
  std::unique_ptr<QorListValQorISpecAttribute_var> attributes(cyl->ListAttributes());
  EXPECT_EQ(attributes->Size(), 6);  // two inherited, four own, none twice
  // Types outside the known kinds give an empty handle from both factories, for an instance as
  // well as for a startup.
  for (QorShmMapTransfoType type : {0, 1, 5}) {
    EXPECT_FALSE(mapFactory->CreateTransfo(cont, type)) << type;
    EXPECT_FALSE(startUpFactory->CreateTransfoStartUp(type)) << type;
  }
}

TEST_F(ShmMapTest, SweptTransformationHasFiveDistinctSolidGeometries)
{
  // Whether the container has a solid-geometry startup decides which half of the test applies, so
  // it is looked up independently of the factory under test.
  QorISpecObject_var geom(FindStartUp("QorISpecObject", MfSolidGeom(), MfSolidGeom(), cont), QorAdopt);
  QorISpecObject_var swept = mapFactory->CreateTransfo(cont, QorShmTransfoSwept);
  if (!geom) {
    EXPECT_FALSE(swept);  // no solid-geometry startup: an empty handle, nothing raised
    return;
  }
  ASSERT_TRUE(swept);
  // Tags gathered so far. Each of the five geometries must bring a tag not yet in the list, which
  // shows that no two attributes share one object.
  std::vector<unsigned int> seen;
  for (const char* key : {"_FormGuide", "_FlatGuide", "_FormProfile", "_FormSpline", "_FlatSpline"}) {
    QorISpecObject_var sub = QorShmHeld(QorShmAttr(swept, key));
    ASSERT_TRUE(sub) << key;
    EXPECT_EQ(sub->GetType(), MfSolidGeom()) << key;
    const unsigned int tag = QorMfGetDiezele(sub.Ptr());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), tag), 0) << key;
    seen.push_back(tag);
  }
  QorIShmMapTransfoSwept_var s(swept);
  ASSERT_TRUE(s);
  QorMathVector v;
  double t = 0.0;
  EXPECT_EQ(s->SetThickDir(QorMathVector(0, 0, 1), 2.0), 1);
  EXPECT_EQ(s->GetThickDir(v, t), 1);
  EXPECT_EQ(v.GetZ(), 1.0);
  EXPECT_EQ(t, 2.0);
  QorBody_var none;
  QorBody_var form;
  // The call answers 1 even though no form spline was set, so a caller has to test the body handle
  // and not the return value to know whether there is a surface.
  EXPECT_EQ(s->GetFormSplineSurf(form), 1);
  EXPECT_FALSE(form);
}

// The geometry a swept transformation made for its bodies goes with it, whether a rebuild replaces it or the
// list is emptied: its bodies leave the part's geometry.
TEST_F(ShmMapTest, ASweptTransformationThatGoesTakesItsBodies)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  ASSERT_TRUE(list);
  QorISpecObject_var flange = ShmMapTestCreate(cont);
  // Each way pairs a label for the trace with the action that makes the transformation go. In the
  // first, the rewrite object is local to the lambda, so the rewrite has ended by the time the
  // call returns.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"replaced by a rebuild", [&] {
         QorShmTransfoRewrite rewrite(list);
         list->AddTransfoSwept(cont, flange);
       }},
      {"list emptied", [&] { list->RemoveAllTransfos(); }},
  };
  for (const auto& [way, replace] : ways) {
    SCOPED_TRACE(way);
    // On the second pass the list still holds the swept transformation left by the rebuild. The
    // one added here places the same flange and comes later, so GetTransfo answers this new one,
    // and emptying the list then removes both.
    if (list->AddTransfoSwept(cont, flange) == 0) GTEST_SKIP() << "no solid-geometry startup in this container";
    QorIShmMapTransfo_var found;
    ASSERT_EQ(list->GetTransfo(flange, found), 1);
    QorIShmMapTransfoSwept_var swept(found);
    ASSERT_TRUE(swept);
    QorBody_var guide = Box(0, 0, 0, 10, 1, 1), flat = Box(0, 0, 0, 10, 5, 1);
    ASSERT_EQ(swept->SetFormGuide(guide), 1);
    ASSERT_EQ(swept->SetFlatGuide(flat), 1);
    // The tags are noted while the transformation can still be reached. Afterwards they serve to
    // look the geometries up in the container without the test having held any of them.
    std::vector<unsigned int> tags;
    for (const char* key : {"_FormGuide", "_FlatGuide", "_FormProfile", "_FormSpline", "_FlatSpline"})
      tags.push_back(QorMfGetDiezele(QorShmHeld(QorShmAttr(QorISpecObject_var(found), key)).Ptr()));
    // Both bodies must belong to the factory beforehand, otherwise the checks after the removal
    // would pass without proving anything.
    ASSERT_TRUE(Factory()->Owns(guide.Ptr()) && Factory()->Owns(flat.Ptr()));
    // The test lets go of its own handles first, so that the list's is not outlived by a reference
    // held here when the transformation is removed.
    found = QorIShmMapTransfo_var();
    swept = QorIShmMapTransfoSwept_var();
    replace();
    EXPECT_FALSE(Factory()->Owns(guide.Ptr()));
    EXPECT_FALSE(Factory()->Owns(flat.Ptr()));
    for (unsigned int tag : tags) EXPECT_FALSE(QorISpecObject_var(QorMfFindSpecObject(tag, cont), QorAdopt)) << tag;
  }
}

TEST_F(ShmMapTest, ListAnswersTheLastTransformationOfAFeature)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  ASSERT_TRUE(list);
  QorISpecObject_var wall = ShmMapTestCreate(cont), other = ShmMapTestCreate(cont);
  QorIShmMapTransfo_var found;
  // A feature without a transformation is answered with 0 and an empty handle.
  EXPECT_EQ(list->GetTransfo(wall, found), 0);
  EXPECT_FALSE(found);
  // Nine rotation coefficients come first, then the three of the translation: this one turns
  // nothing and moves by (1, 2, 3). The second is a quarter turn about z with a move of 10 along
  // x.
  const double first[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  const double second[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 1e-20, 0};
  // The wall is added first and third with the other feature between, so the right answer for the
  // wall is the third entry, found neither by taking the first match nor by replacing in place.
  ASSERT_EQ(list->AddTransfoRig(cont, wall, first), 1);
  ASSERT_EQ(list->AddTransfoRig(cont, other, first), 1);
  ASSERT_EQ(list->AddTransfoRig(cont, wall, second), 1);
  ASSERT_EQ(list->GetTransfo(wall, found), 1);
  QorIShmMapTransfoRig_var rig(found);
  ASSERT_TRUE(rig);
  double back[12];
  rig->GetMatrix(back);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], second[i]) << i;  // 1e-20 kept as stored
  QorShmMapTransfoType type = 0;
  QorISpecObject_var linked;
  found->GetType(type);
  found->GetLinkedFeature(linked);
  EXPECT_EQ(type, QorShmTransfoRigid);
  EXPECT_EQ(linked, wall);
  // A swept transformation added later is the one answered, the older rigid one still listed.
  ASSERT_EQ(list->AddTransfoSwept(cont, wall), 1);
  list->GetTransfo(wall, found);
  found->GetType(type);
  EXPECT_EQ(type, QorShmTransfoSwept);
  EXPECT_EQ(list->RemoveAllTransfos(), 1);
  // Emptying takes the transformations of every feature, not just the wall's. The list stays
  // usable: the next addition is its only entry.
  EXPECT_EQ(list->GetTransfo(other, found), 0);
  ASSERT_EQ(list->AddTransfoRig(cont, other, first), 1);
  EXPECT_EQ(QorShmAttr(QorISpecObject_var(list), "_listTransfo")->Size(), 1);
}

// The list answers from what it read last: a transformation placing another feature, or the list edited
// directly, is seen at the next question.
TEST_F(ShmMapTest, ListAnswersFollowTheListAndItsTransformations)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  ASSERT_TRUE(list);
  QorISpecObject_var wall = ShmMapTestCreate(cont), other = ShmMapTestCreate(cont);
  const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(list->AddTransfoRig(cont, wall, m), 1);
  QorIShmMapTransfo_var found;
  ASSERT_EQ(list->GetTransfo(wall, found), 1);
  EXPECT_EQ(list->GetTransfo(other, found), 0);
  // The transformation now places the other feature.
  ASSERT_EQ(list->GetTransfo(wall, found), 1);
  // The change is made on the transformation itself and the list is not told. An answer kept from
  // the question just before would still give the wall, so the list has to notice that its entry
  // now places another feature.
  found->SetLinkedFeature(other);
  EXPECT_EQ(list->GetTransfo(wall, found), 0);
  ASSERT_EQ(list->GetTransfo(other, found), 1);
  // A second one for the wall, then taken out of the list by hand, and the list emptied.
  ASSERT_EQ(list->AddTransfoRig(cont, wall, m), 1);
  ASSERT_EQ(list->GetTransfo(wall, found), 1);
  QorISpecAttribute_var stored = QorShmAttr(QorISpecObject_var(list), "_listTransfo");
  // Positions count from 1. The entry now placing the other feature is at 1 and the wall's new one
  // at 2, so removing 2 loses the wall and leaves the other feature's answer intact.
  stored->RemovePosition(2);
  EXPECT_EQ(list->GetTransfo(wall, found), 0);
  ASSERT_EQ(list->GetTransfo(other, found), 1);
  stored->RemoveAll();
  EXPECT_EQ(list->GetTransfo(other, found), 0);
}

TEST_F(ShmMapTest, ARewriteKeepsTheTransformationsThatCameBackAndWritesOnlyFromTheFirstThatDiffers)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  ASSERT_TRUE(list);
  QorISpecObject_var wall = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), flange = ShmMapTestCreate(cont);
  QorISpecObject_var spec(list);
  // The two matrices differ in the last coefficient only, a move along z of 3 against 4, the
  // smallest kind of difference that must count as another transformation.
  const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 4};
  const QorMathAxis fd, fp(QorMathPoint(0, 0, 5), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1));
  // Reads the list afresh as handles in stored order. Comparing two such results compares object
  // identity, so an equal but newly made transformation shows up as different.
  auto elements = [&] {
    std::vector<QorISpecObject_var> r;
    QorISpecAttribute_var a = QorShmAttr(spec, "_listTransfo");
    for (int i = 1; i <= a->Size(); ++i) r.emplace_back(a->GetSpecObject(i), QorAdopt);
    return r;
  };
  // What a flat-pattern build adds: a rigid and a cylindrical transformation, or fewer.
  auto build = [&](const double* iMatrix, double iAngle, bool iBoth) {
    // The rewrite lasts until this lambda returns. Entries of the earlier build that were not
    // added again by then are dropped, so a build with iBoth false leaves the rigid one alone.
    QorShmTransfoRewrite rewrite(list);
    list->AddTransfoRig(cont, wall, iMatrix);
    if (iBoth) list->AddTransfoCyl(cont, bend, fd, fp, iAngle, 7.5);
  };
  build(m, QorPI / 2, true);
  const auto first = elements();
  ASSERT_EQ(first.size(), 2u);
  // The list's own stamp comes first, then one for each listed transformation. Equal results
  // before and after a build mean that neither the list nor its elements were written.
  auto stamps = [&] {
    std::vector<unsigned long long> r{QorSpecGetChangeStamp(spec.Ptr())};
    for (auto& e : elements()) r.push_back(QorSpecGetChangeStamp(e.Ptr()));
    return r;
  };
  const auto written = stamps();

  // The same transformations again: nothing written, the same objects listed.
  build(m, QorPI / 2, true);
  EXPECT_EQ(elements(), first);
  EXPECT_EQ(stamps(), written);

  // Another angle: the rigid one kept, the cylindrical one replaced and answered.
  build(m, QorPI / 3, true);
  auto now = elements();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], first[0]);
  EXPECT_NE(now[1], first[1]);
  QorIShmMapTransfo_var found;
  double angle = 0;
  ASSERT_EQ(list->GetTransfo(bend, found), 1);
  QorIShmMapTransfoCyl_var(found)->GetBendAngle(angle);
  EXPECT_EQ(angle, QorPI / 3);

  // Fewer transformations: the rest goes; another matrix: every one from there on is new.
  build(m, 0, false);
  // The angle of 0 passed above plays no part, since the cylindrical transformation is not added.
  // The rigid one matches again and stays the same object.
  EXPECT_EQ(elements(), std::vector<QorISpecObject_var>{first[0]});
  EXPECT_EQ(list->GetTransfo(bend, found), 0);
  build(moved, QorPI / 2, true);
  now = elements();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_NE(now[0], first[0]);
  double back[12];
  ASSERT_EQ(list->GetTransfo(wall, found), 1);
  QorIShmMapTransfoRig_var(found)->GetMatrix(back);
  EXPECT_EQ(back[11], 4.0);

  // A swept transformation is written again every time; a list emptied during a rewrite stays as written.
  auto swept = [&] {
    QorShmTransfoRewrite rewrite(list);
    list->AddTransfoSwept(cont, flange);
  };
  swept();
  const auto once = elements();
  swept();
  ASSERT_EQ(elements().size(), 1u);
  // The same flange was added both times, yet the object differs: a swept transformation is not
  // matched against the earlier one, and the list still ends with a single entry.
  EXPECT_NE(elements()[0], once[0]);
  {
    // The wall's transformation is added and then emptied away within the same rewrite. The end of
    // the rewrite must neither bring it back nor drop the flange's, which was added after the
    // emptying.
    QorShmTransfoRewrite rewrite(list);
    list->AddTransfoRig(cont, wall, m);
    list->RemoveAllTransfos();
    list->AddTransfoRig(cont, flange, m);
  }
  ASSERT_EQ(elements().size(), 1u);
  EXPECT_EQ(list->GetTransfo(flange, found), 1);
}

TEST_F(ShmMapTest, RigidTransformationRoundTrips)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  QorISpecObject_var wall = ShmMapTestCreate(cont);
  // A turn of 270 degrees about z through (1, 2, 0), then a move; zeros stored as 1e-20.
  QorMathTransformation t = QorMathTransformation(QorMathVector(3, -4, 5)) *
                            QorMathTransformation(QorMathLine(QorMathPoint(1, 2, 0), QorMathVector(0, 0, 1)), 270.0);
  // The right-hand factor acts first, so the turn precedes the move. The corner (0, 0, 0) turns
  // about (1, 2) to (-1, 3, 0) and then moves by (3, -4, 5) to (2, -1, 5).
  double c[12];
  t.GetCoef(c);
  // Coefficients that amount to zero are handed over as a tiny non-zero value, to check that
  // applying the matrix to a body copes with them.
  for (double& v : c)
    if (std::fabs(v) < 1e-12) v = 1e-20;
  ASSERT_EQ(list->AddTransfoRig(cont, wall, c), 1);
  QorIShmMapTransfo_var rig;
  list->GetTransfo(wall, rig);
  QorBody_var box = Box(0, 0, 0, 10, 20, 2);
  QorTpkJournalList journal;
  QorBody_var moved, back;
  // The view names the state the given body is in: a folded body gets the transformation, and a
  // flat one, further down, gets its inverse.
  ASSERT_EQ(rig->GetResultBody(QorShmViewFolded, box, moved, &journal, nullptr, nullptr, nullptr, nullptr), 1);
  ASSERT_TRUE(moved);
  EXPECT_EQ(journal.GetNumberOfItems(), 6);  // one modification per face
  EXPECT_NEAR(moved->GetVolume(), 400.0, 1e-6);
  // A fresh box supplies the corners, so the expected positions do not depend on what the call did
  // with its input body.
  QorBody_var expected = Box(0, 0, 0, 10, 20, 2);
  QorListPtrQorCell corners;
  expected->GetAllCells(corners, 0);
  QorBody_var image = Factory()->CreateBody();
  double worst = 0.0;
  QorListPtrQorCell mv;
  moved->GetAllCells(mv, 0);
  for (QorCell* v : corners) {
    const QorMathPoint p = t * static_cast<QorVertex*>(v)->GetMathPoint();
    double best = 1e300;
    for (QorCell* w : mv) best = std::min(best, p.DistanceTo(static_cast<QorVertex*>(w)->GetMathPoint()));
    worst = std::max(worst, best);
  }
  EXPECT_LT(worst, 1e-6);  // small coefficients applied as 0
  ASSERT_EQ(rig->GetResultBody(QorShmViewFlat, moved, back, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  // Both directions are measured because each call sees only the vertices of its first body.
  EXPECT_LT(VertexGap(box, back), 1e-6);
  EXPECT_LT(VertexGap(back, box), 1e-6);
  // An empty body makes no result: 0, the caller's build raises its error.
  QorBody_var empty = Factory()->CreateBody(), none;
  empty->Complete();
  EXPECT_EQ(rig->GetResultBody(QorShmViewFolded, empty, none, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(none);
}

TEST_F(ShmMapTest, CylindricalTransformationKeepsItsDataAndDevelopsTheBend)
{
  QorIShmMapListTransfo_var list = NewList(mapFactory, cont);
  QorISpecObject_var bend = ShmMapTestCreate(cont);
  // The length is the arc at radius 4 + 0.400515 x 2 = 4.80103 over a quarter turn, about 7.5414.
  const double L = (4.0 + 0.400515 * 2.0) * QorPI / 2;
  QorMathAxis fd(QorMathPoint(1, 2, 3), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1));
  QorMathAxis fp;
  // The transformation starts with default axes, so the values read back below can only come from
  // the setters. The length is not set again and must survive them.
  ASSERT_EQ(list->AddTransfoCyl(cont, bend, QorMathAxis(), fp, QorPI / 2, L), 1);
  QorIShmMapTransfo_var found;
  list->GetTransfo(bend, found);
  QorIShmMapTransfoCyl_var cyl(found);
  ASSERT_TRUE(cyl);
  cyl->SetFDAxis(fd);
  cyl->SetBendAngle(1.0);
  cyl->SetBendAngle(QorPI / 2);  // the second value only
  QorMathAxis got;
  double angle = 0, length = 0;
  cyl->GetFDAxis(got);
  cyl->GetBendAngle(angle);
  cyl->GetBendLength(length);
  EXPECT_EQ(got.GetOrigin().GetY(), 2.0);
  EXPECT_EQ(got.GetSecondDirection().GetY(), 1.0);
  EXPECT_EQ(angle, QorPI / 2);
  EXPECT_EQ(length, L);
  // The default axis is put back before bodies are transformed, since the one set above served
  // only the data checks.
  cyl->SetFDAxis(QorMathAxis());
  // The bend zone of R 4, t 2, width 40 develops to a box 2 x L x 40.
  QorBody_var zone = Zone(4, 6, 40, QorPI / 2), flat, back;
  ASSERT_EQ(found->GetResultBody(QorShmViewFolded, zone, flat, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  // Developing does not keep the volume. The folded zone has pi / 4 x (36 - 16) x 40, about 628.3,
  // while the flat box has 2 x 7.5414 x 40, about 603.3.
  EXPECT_NEAR(flat->GetVolume(), 2.0 * L * 40.0, 1e-6);
  EXPECT_NEAR(flat->GetBoundingBox().GetDy(), L, 1e-7);
  ASSERT_EQ(found->GetResultBody(QorShmViewFlat, flat, back, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_LT(VertexGap(zone, back), 1e-6);
  QorBody_var empty = Factory()->CreateBody(), none;
  empty->Complete();
  EXPECT_EQ(found->GetResultBody(QorShmViewFolded, empty, none, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ShmMapTest, TransformationsSurviveSaveAndReopen)
{
  QorISpecObject_var owner = ShmMapTestCreate(cont), wall = ShmMapTestCreate(cont);
  // Names are copied as plain strings because the features themselves belong to the document
  // closed below. They are the way to find the same features after reopening.
  const std::string ownerName = owner->GetName().ToUtf8(), wallName = wall->GetName().ToUtf8();
  // The list is the one held by the owner feature, so it is saved with the part and can be reached
  // again through the owner's ListTransfo attribute.
  QorIShmMapListTransfo_var list = ShmMapTestDataOf(owner).list;
  const double c[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 1e-20, -3.5};
  QorMathAxis fd(QorMathPoint(1, 2, 3), QorMathDirection(0, 1, 0), QorMathDirection(-1, 0, 0), QorMathDirection(0, 0, 1));
  QorMathAxis fp(QorMathPoint(4, 5, 6), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1));
  ASSERT_EQ(list->AddTransfoRig(cont, wall, c), 1);
  ASSERT_EQ(list->AddTransfoCyl(cont, owner, fd, fp, QorPI / 2, 7.5414), 1);
  // A marked domain in a stored result.
  QorBody_var marked = Factory()->CreateBody();
  QorShmMapTools::AddDomains(cont, QorBody_var(Box(0, 0, 0, 1, 1, 1)), marked, wall, nullptr);
  // The body travels as bytes in memory, apart from the part file, so it can be read into the
  // reopened part's factory and its mark resolved there.
  std::vector<unsigned char> bytes;
  ASSERT_EQ(QorWriteBody(marked, bytes), 1);

  TempDir dir;
  const std::string path = dir.Path() + "/Map.QorPart";
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  // From here on the fixture works on the reopened document, so cont and Factory() no longer refer
  // to the one that was saved.
  Bind(QorDocumentServices::Open(path.c_str()));
  QorISpecObject_var ownerBack(cont->FindMemberByName(ownerName.c_str()), QorAdopt);
  QorISpecObject_var wallBack(cont->FindMemberByName(wallName.c_str()), QorAdopt);
  ASSERT_TRUE(ownerBack && wallBack);
  QorIShmMapListTransfo_var listBack(QorShmHeld(QorShmAttr(ownerBack, "ListTransfo")));
  ASSERT_TRUE(listBack);
  QorIShmMapTransfo_var rigid, cyl;
  ASSERT_EQ(listBack->GetTransfo(wallBack, rigid), 1);
  ASSERT_EQ(listBack->GetTransfo(ownerBack, cyl), 1);
  double back[12];
  QorIShmMapTransfoRig_var(rigid)->GetMatrix(back);
  // Equality is exact, with no tolerance: saving must keep every coefficient as given, the 1e-20
  // included.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], c[i]) << i;
  QorIShmMapTransfoCyl_var cylBack(cyl);
  QorMathAxis fdBack, fpBack;
  double angle = 0, length = 0;
  cylBack->GetFDAxis(fdBack);
  cylBack->GetFPAxis(fpBack);
  cylBack->GetBendAngle(angle);
  cylBack->GetBendLength(length);
  double a[12], b[12];
  // Axes are compared through their twelve coefficients, which covers the origin and all three
  // directions at once.
  fd.GetCoef(a);
  fdBack.GetCoef(b);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], b[i]) << i;
  fp.GetCoef(a);
  fpBack.GetCoef(b);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(angle, QorPI / 2);
  EXPECT_EQ(length, 7.5414);
  // The mark finds its feature by tag in the reopened container.
  QorBody_var read = QorReadBody(Factory(), bytes.data(), bytes.size());
  ASSERT_TRUE(read);
  QorISpecObject_var mark;
  EXPECT_EQ(QorShmMapTools::GetFeature(cont, read, 1, mark), 1);
  // The mark must lead to the very feature found by name, not merely to some feature.
  EXPECT_EQ(mark, wallBack);
}
