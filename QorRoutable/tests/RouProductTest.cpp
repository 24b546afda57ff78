// Routable products: typed creators, new product documents, positions and names, and the build of
// segments that keeps centre lines on their sections; a string instanced twice shares its reference's
// data and keeps it across save and load.
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouNode.h"
#include "QorIRouPointConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "RouModelFixture.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// Works on the root, reference and instance that the base fixture supplies, driving them through
// whichever interface a check needs: a handle is turned into another interface by passing its
// object on as QorBaseUnknown. Corner() is the common input, and First() fetches the segment to
// look at. Data is written on the reference or through an instance and read back on the other
// side, so each check depends on which side it writes. The last test replaces the fixture's root
// with one loaded from disk.
class RouProduct : public RouModelFixture {
protected:
  // Built anew on each call, so the fixture stores no further handle that would have to be cleared
  // before Reset().
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  // Two legs of 1000 with a right angle at (1000, 0, 0): 2000 in all, and (500, 0, 0) is the
  // middle of the first leg.
  static QorListValQorMathPoint Corner()
  {
    QorListValQorMathPoint points;
    points.Append(QorMathPoint(0, 0, 0));
    points.Append(QorMathPoint(1000, 0, 0));
    points.Append(QorMathPoint(1000, 1000, 0));
    return points;
  }
  // The list counts from 1. A string without segments gives an empty handle.
  static QorIRouSegment_var First(const QorIRouSegmentsString_var& s)
  {
    QorListValQorIRouSegment_var l;
    s->ListSegments(l);
    return l.Size() ? l[1] : QorIRouSegment_var();
  }
};
}  // namespace

TEST_F(RouProduct, TypedCreatorsMakeInitialisedChildrenOrNothing)
{
  QorIRouSegmentsString_var string;
  ASSERT_EQ(Root()->AddSegmentsString(QorIMovable_var(), "RoutableSegmentsString", Corner(), string), S_OK);
  ASSERT_TRUE(string);
  QorListValQorIRouSegment_var segments;
  QorListValQorIRouNode_var nodes;
  string->ListSegments(segments);
  string->ListNodes(nodes);
  EXPECT_EQ(segments.Size(), 2);
  EXPECT_EQ(nodes.Size(), 3);
  QorListValQorIRouConnector_var ctrs;
  QorIRouConnectable_var(static_cast<QorBaseUnknown*>(string))->ListConnectors(IID_QorIRouConnector, ctrs);
  EXPECT_EQ(ctrs.Size(), 9);
  double length = 0;
  string->GetStringLength(QorIMovable_var(), length);
  // No bend radius is set yet, so nothing is cut at the corner and the length is 1000 + 1000.
  EXPECT_NEAR(length, 2000.0, 1e-6);

  // A class name of another kind: the product made for it goes again.
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIProduct");
  // A null list counts as no children; the caller deletes the list it gets.
  int count = kids ? kids->Size() : 0;
  delete kids;
  QorIRouLinesLoop_var loop;
  // The class exists, but its product is no lines loop. Comparing the child count before and after
  // shows that no half-made product stays under the root.
  EXPECT_EQ(Root()->AddLinesLoop(QorIMovable_var(), "RoutableSegmentsString", QorMathPlane(), QorListValQorIRouLineConnector_var(),
                                 loop),
            E_FAIL);
  EXPECT_FALSE(loop);
  kids = root->ListChildren("QorIProduct");
  EXPECT_EQ(kids ? kids->Size() : 0, count);
  delete kids;
  // An unknown class name makes nothing.
  QorIRouProduct_var none;
  // S_OK comes back although nothing was made, so a caller has to test the handle and not only the
  // result.
  EXPECT_EQ(Root()->AddRoutable("NoSuchRoutable", none, 0, nullptr), S_OK);
  EXPECT_FALSE(none);
}

TEST_F(RouProduct, NewDocumentsNamesAndPositions)
{
  QorIRouProduct_var made;
  ASSERT_EQ(Root()->AddRoutable("RoutableSegmentsString", made, 1, "Duct.QorProduct"), S_OK);
  ASSERT_TRUE(made);
  QorUnicodeString name;
  ASSERT_EQ(made->GetProductInstanceName(name), S_OK);
  // The instance name is the document name without its extension, plus a number: Duct.QorProduct
  // gives Duct.1.
  EXPECT_EQ(name.ToUtf8(), "Duct.1");
  // Its reference is the root of a document of its own.
  QorIProduct_var ref(QorIProduct_var(static_cast<QorBaseUnknown*>(made))->GetReferenceProduct(), QorAdopt);
  QorIProduct_var docRoot(PrdGiveDocRootProduct(QorISpecObject_var(static_cast<QorBaseUnknown*>(ref)).Ptr()), QorAdopt);
  // GetImpl compares the objects behind the two handles.
  EXPECT_EQ(docRoot->GetImpl(), ref->GetImpl());
  EXPECT_NE(QorIContainer_var(QorISpecObject_var(static_cast<QorBaseUnknown*>(ref))->GetFeatContainer(), QorAdopt)->GetDocument(),
            doc);

  // Names are set on instances only; positions through the father's frame.
  EXPECT_EQ(QorIRouProduct_var(static_cast<QorBaseUnknown*>(reference))->SetProductInstanceName("X"), E_FAIL);
  QorIRouProduct_var child(static_cast<QorBaseUnknown*>(instance));
  ASSERT_EQ(child->SetPosition(QorIMovable_var(), QorMathTransformation(QorMathVector(0, 50, 0))), S_OK);
  // The move adds to the position already set: (0, 50, 0) and (100, 0, 0) give the origin (100,
  // 50, 0) read below.
  ASSERT_EQ(child->ApplyTransformation(QorIMovable_var(), QorMathTransformation(QorMathVector(100, 0, 0))), S_OK);
  QorMathPlane base;
  ASSERT_EQ(child->GetBasePlane(QorIMovable_var(static_cast<QorBaseUnknown*>(root)), base), S_OK);
  RouExpectPoint(base.GetOrigin(), 100, 50, 0);
}

TEST_F(RouProduct, TheBuildKeepsTheCentreLineOnTheSection)
{
  QorIRouSegmentsString_var string(static_cast<QorBaseUnknown*>(instance));
  ASSERT_EQ(string->Initialize(QorIMovable_var(), Corner()), S_OK);
  QorIRouRoundSection_var section;
  // With a diameter of 100 the section's edge is 50 from its centre, the offset expected for set
  // point 7.
  ASSERT_EQ(string->AddRoundSection(100.0, section), S_OK);
  QorIRouSegment_var segment = First(string);
  ASSERT_TRUE(segment);
  // Set point 4 is the centre: the centre line is the support line.
  segment->SetSectionSetPoint(4);
  // The segment's data belongs to the reference, so the rebuild is asked of the reference's
  // counterpart and the result is read through the instance.
  QorISpecObject_var ref = GetRefSubObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(segment)));
  // Marked out of date first, so that Update runs the build again with the new set point.
  ref->SetUpToDate(0);
  ref->Update(QorIDomain_var());
  QorMathLine centre;
  ASSERT_EQ(segment->GetCenterLine(QorIMovable_var(), centre), S_OK);
  EXPECT_NEAR(centre.Distance(QorMathPoint(500, 0, 0)), 0.0, 1e-9);
  // Set point 7: the support line lies on the section's edge, the centre 50 away from it.
  segment->SetSectionSetPoint(7);
  ref->SetUpToDate(0);
  ref->Update(QorIDomain_var());
  ASSERT_EQ(segment->GetCenterLine(QorIMovable_var(), centre), S_OK);
  EXPECT_NEAR(centre.Distance(QorMathPoint(500, 0, 0)), 50.0, 1e-9);
  // The whole offset of 50 lies along z; fabs accepts either side of the support line.
  EXPECT_NEAR(std::fabs(centre.GetOrigin().GetZ()), 50.0, 1e-9);
}

TEST_F(RouProduct, AStringInstancedTwiceSharesItsDataAcrossSaveAndLoad)
{
  QorIProduct_var second(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(second);
  QorIRouSegmentsString_var one(static_cast<QorBaseUnknown*>(instance)), two(static_cast<QorBaseUnknown*>(second));
  // Filled through the reference, then read through both instances.
  ASSERT_EQ(QorIRouSegmentsString_var(static_cast<QorBaseUnknown*>(reference))->Initialize(QorIMovable_var(), Corner()), S_OK);
  QorIRouSegment_var refSegment = First(QorIRouSegmentsString_var(static_cast<QorBaseUnknown*>(reference)));
  ASSERT_EQ(refSegment->SetSectionPosition(5.0, -2.0, 30.0), S_OK);
  for (auto& s : {one, two}) {
    double x = 0, y = 0, a = 0;
    QorIRouSegment_var seg = First(s);
    ASSERT_TRUE(seg);
    seg->GetSectionPosition(x, y, a);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(a, 30.0);
    QorListValQorIRouNode_var nodes;
    s->ListNodes(nodes);
    ASSERT_EQ(nodes.Size(), 3);
    // Checked before the save as well, so that a connector missing after the load can be put down
    // to the round trip.
    QorIRouLineConnector_var sc;
    seg->GetSupportCtr(sc);
    EXPECT_TRUE(sc) << "support ctr before";
  }
  QorListValQorIRouNode_var nodes;
  two->ListNodes(nodes);
  // Written through the second instance only; both loaded instances must show it in their length.
  ASSERT_EQ(nodes[2]->SetBendRadius(100.0), S_OK);

  // The process id keeps runs side by side out of each other's directory.
  std::string dir = (std::filesystem::temp_directory_path() / ("qorroustr-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Twice.QorProduct";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
  // The handles into the old model are let go before Reset(), so that what is read below comes
  // from the file and not from objects still held here.
  one = two = QorIRouSegmentsString_var();
  refSegment = QorIRouSegment_var();
  nodes.RemoveAll();
  second = QorIProduct_var();
  reference = root = instance = QorIProduct_var();
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  // Only root is set again; reference and instance stay empty, so the children are reached through
  // root.
  root = QorIProduct_var(PrdGiveDocRootProduct(loaded), QorAdopt);
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIRouSegmentsString");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->Size(), 2);
  for (int k = 1; k <= 2; ++k) {
    QorIRouSegmentsString_var s((*kids)[k].Ptr());
    double x = 0, y = 0, a = 0, length = 0;
    First(s)->GetSectionPosition(x, y, a);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(a, 30.0);
    {
      QorIRouLineConnector_var sc;
      First(s)->GetSupportCtr(sc);
      EXPECT_TRUE(sc) << "support ctr";
      QorMathLine l;
      // An empty handle has already been reported above; the guard keeps it from being called.
      if (sc) {
        EXPECT_EQ(sc->GetLine(QorIMovable_var(), l), S_OK);
      }
      QorListValQorIRouNode_var nn;
      s->ListNodes(nn);
      QorIRouPointConnector_var pc;
      nn[3]->GetPointCtr(pc);
      EXPECT_TRUE(pc) << "point ctr";
    }
    s->GetStringLength(QorIMovable_var(), length);
    // The radius of 100 at a right angle cuts 100 off each leg, leaving 900 + 900, and adds an arc
    // of 100 * pi / 2 = 50 * pi.
    EXPECT_NEAR(length, 1800 + 50 * M_PI, 1e-2);
    QorListValQorIRouNode_var n;
    s->ListNodes(n);
    QorMathPoint p;
    ASSERT_EQ(n[3]->GetPoint(QorIMovable_var(), p), S_OK);
    RouExpectPoint(p, 1000, 1000, 0);
  }
  delete kids;
  std::filesystem::remove_all(dir);
}
