// Connectors of routable products: made on the reference, read and written through instances in any
// axis, kinds offered by their geometry, re-linked from their tag, kept across save and load.
#include "QorIRouConnectable.h"
#include "QorIRouLineConnector.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouConnectorGeometry.h"
#include "QorRouStringTopology.h"
#include "RouModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// Compares the implementation objects behind the two handles, so different interfaces of one
// object count as the same. A null on either side gives false, even when both are null.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

void ExpectPoint(const QorMathPoint& p, double x, double y, double z) { RouExpectPoint(p, x, y, z, 1e-9); }

// The string instance A placed at (100, 0, 0) under the root R0.
class RouConnector : public RouModelFixture {
protected:
  // The base set-up has to come first because the next statement uses its instance. The offset of
  // 100 along x makes the root's axes and the product's own frame give different coordinates, so a
  // mixed-up frame shows in the tests. A failed assertion here keeps the test body from running.
  void SetUp() override
  {
    RouModelFixture::SetUp();
    ASSERT_EQ(QorIMovable_var(static_cast<QorBaseUnknown*>(instance))
                  ->SetPosition(QorMathTransformation(QorMathVector(100, 0, 0)), QorIMovable_var(), nullptr, 1),
              S_OK);
  }
  // The root serves as the axis for coordinates. Passing a null movable to a connector call
  // instead means the product's own frame.
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  QorIRouConnectable_var Connectable(const QorIProduct_var& p) const
  {
    return QorIRouConnectable_var(static_cast<QorBaseUnknown*>(p));
  }
};
}  // namespace

TEST_F(RouConnector, APointOnAnInstanceLivesOnTheReferenceAndReadsBackInEveryAxis)
{
  QorBaseUnknown_var made;
  // The point is given in the root's axes. The instance sits at x = 100, so in the product's frame
  // the same point is (10 - 100, 20, 30) = (-90, 20, 30), the value expected further down.
  ASSERT_EQ(Connectable(instance)->AddConnector(Axis(), QorMathPoint(10, 20, 30), made), S_OK);
  QorIRouPointConnector_var point(made.Ptr());
  ASSERT_TRUE(point);
  QorISpecObject_var ctr(made.Ptr());
  QorISpecObject_var father(ctr->GetFather(), QorAdopt);
  EXPECT_TRUE(Same(father, instance));  // the instance's own connector
  EXPECT_EQ(IsRefSubObject(ctr), 0);
  {
    // Making the connector synchronised the reference product: the instance keeps its own position.
    QorMathTransformation t;
    // The instance hangs directly under the root, so its position relative to the root, relative
    // to nothing and absolute must agree. Applying the transformation to the origin yields its
    // translation.
    int cx = 0;
    QorIMovable_var(static_cast<QorBaseUnknown*>(father))->GetPosition(t, Axis(), cx, 1);
    ExpectPoint(t * QorMathPoint(), 100, 0, 0);
    QorIMovable_var(static_cast<QorBaseUnknown*>(instance))->GetPosition(t, Axis(), cx, 1);
    ExpectPoint(t * QorMathPoint(), 100, 0, 0);
    QorIMovable_var(static_cast<QorBaseUnknown*>(instance))->GetPosition(t, QorIMovable_var(), cx, 1);
    ExpectPoint(t * QorMathPoint(), 100, 0, 0);
    QorIMovable_var(static_cast<QorBaseUnknown*>(instance))->GetAbsPosition(t);
    ExpectPoint(t * QorMathPoint(), 100, 0, 0);
  }

  QorMathPoint p;
  ASSERT_EQ(point->GetPoint(Axis(), p), S_OK);
  ExpectPoint(p, 10, 20, 30);
  ASSERT_EQ(point->GetPoint(QorIMovable_var(), p), S_OK);  // the product's own frame
  ExpectPoint(p, -90, 20, 30);

  // The reference holds it, in the product's frame, and lists it.
  QorListValQorIRouConnector_var onRef;
  // The list is indexed from 1. The connector was added through the instance, yet it must appear
  // exactly once on the reference.
  Connectable(reference)->ListConnectors(IID_QorIRouConnector, onRef);
  ASSERT_EQ(onRef.Size(), 1);
  QorIRouPointConnector_var refPoint(static_cast<QorBaseUnknown*>(onRef[1]));
  ASSERT_TRUE(refPoint);
  EXPECT_TRUE(Same(GetRefSubObject(ctr), refPoint));
  ASSERT_EQ(refPoint->GetPoint(QorIMovable_var(), p), S_OK);
  ExpectPoint(p, -90, 20, 30);

  // Lost link: found again from the tag.
  QorIConnector_var(static_cast<QorBaseUnknown*>(refPoint))->SetDefiningElement(nullptr);
  // The read goes through the instance while the reference connector has no defining element. It
  // must give the old coordinates and also restore the link, which the check of GetDefiningElement
  // below confirms.
  ASSERT_EQ(point->GetPoint(Axis(), p), S_OK);
  ExpectPoint(p, 10, 20, 30);
  EXPECT_TRUE(QorBaseUnknown_var(QorIConnector_var(static_cast<QorBaseUnknown*>(refPoint))->GetDefiningElement(), QorAdopt));

  // Moving it through the instance.
  ASSERT_EQ(point->SetPoint(Axis(), QorMathPoint(110, 0, 0)), S_OK);
  // x = 110 in the root's axes is 110 - 100 = 10 in the product's frame, so the change made
  // through the instance has reached the reference connector.
  ASSERT_EQ(refPoint->GetPoint(QorIMovable_var(), p), S_OK);
  ExpectPoint(p, 10, 0, 0);
  // Setters of points and lines work through instances only; planes anywhere.
  EXPECT_EQ(refPoint->SetPoint(QorIMovable_var(), QorMathPoint(1, 1, 1)), E_FAIL);
  // The refused setter must leave the stored point as it was, so the value is read again after the
  // failure.
  ASSERT_EQ(refPoint->GetPoint(QorIMovable_var(), p), S_OK);
  ExpectPoint(p, 10, 0, 0);
}

TEST_F(RouConnector, KindsFollowTheGeometryAndListsKeepTheirOrder)
{
  // One connector of each kind, added in the order point, line, plane. The index checks after the
  // swap depend on this order.
  QorBaseUnknown_var a, b, c;
  ASSERT_EQ(Connectable(instance)->AddConnector(QorIMovable_var(), QorMathPoint(1, 2, 3), a), S_OK);
  ASSERT_EQ(Connectable(instance)->AddConnector(QorIMovable_var(), QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 5)), b),
            S_OK);
  ASSERT_EQ(Connectable(instance)->AddConnector(QorIMovable_var(), QorMathPlane(QorMathPoint(0, 0, 7), QorMathVector(0, 0, 1)), c),
            S_OK);
  EXPECT_TRUE(QorIRouPointConnector_var(a.Ptr()));
  EXPECT_FALSE(QorIRouLineConnector_var(a.Ptr()));
  EXPECT_FALSE(QorIRouPlaneConnector_var(b.Ptr()));
  EXPECT_TRUE(QorIRouLineConnector_var(b.Ptr()));
  EXPECT_FALSE(QorIRouLineConnector_var(c.Ptr()));
  // The precondition answers for its own interface and returns 0 for a different one, whatever
  // geometry the connector has.
  EXPECT_EQ(QorRouLineConnectorPreCond(c.Ptr(), IID_QorIRouPlaneConnector), 0);  // another interface
  EXPECT_EQ(QorRouPlaneConnectorPreCond(c.Ptr(), IID_QorIRouPlaneConnector), 1);

  QorListValQorIRouConnector_var lines;
  lines.Append(QorIRouConnector_var(a.Ptr()));  // appended to, not emptied
  Connectable(instance)->ListConnectors(IID_QorIRouLineConnector, lines);
  // The point placed in the list beforehand stays at index 1, and the single matching line follows
  // at index 2.
  ASSERT_EQ(lines.Size(), 2);
  EXPECT_TRUE(Same(lines[2], b));

  // A line set on a reference connector is refused; a plane is accepted.
  QorIRouLineConnector_var refLine(GetRefSubObject(QorISpecObject_var(b.Ptr())).Ptr());
  ASSERT_TRUE(refLine);
  EXPECT_EQ(refLine->SetLine(QorIMovable_var(), QorMathLine(QorMathPoint(), QorMathVector(1, 0, 0))), E_FAIL);
  QorIRouPlaneConnector_var refPlane(GetRefSubObject(QorISpecObject_var(c.Ptr())).Ptr());
  // The plane moves from height 7 to 9 in the product's frame. Read through the instance in the
  // root's axes, its origin must then be (100, 0, 9).
  EXPECT_EQ(refPlane->SetPlane(QorIMovable_var(), QorMathPlane(QorMathPoint(0, 0, 9), QorMathVector(0, 0, 1))), S_OK);
  QorMathPlane plane;
  ASSERT_EQ(QorIRouPlaneConnector_var(c.Ptr())->GetPlane(Axis(), plane), S_OK);
  ExpectPoint(plane.GetOrigin(), 100, 0, 9);
  // A point that is not finite is no geometry: nothing is stored.
  QorBaseUnknown_var bad;
  // Besides the error code, the output handle must stay empty and the reference must still list
  // the three earlier connectors.
  EXPECT_EQ(Connectable(instance)->AddConnector(QorIMovable_var(), QorMathPoint(std::nan(""), 0, 0), bad), E_FAIL);
  EXPECT_FALSE(bad);
  QorListValQorIRouConnector_var all;
  Connectable(reference)->ListConnectors(IID_QorIRouConnector, all);
  EXPECT_EQ(all.Size(), 3);  // the failed one was removed

  // Swapping on the instance swaps on the reference.
  ASSERT_EQ(Connectable(instance)->SwapConnectors(QorIRouConnector_var(a.Ptr()), QorIRouConnector_var(c.Ptr())), S_OK);
  // ListConnectors appends, so the list has to be emptied before it is reused; otherwise the three
  // old entries would be counted again.
  all.RemoveAll();
  Connectable(reference)->ListConnectors(IID_QorIRouConnector, all);
  ASSERT_EQ(all.Size(), 3);
  // Swapping the first and third connectors turns point, line, plane into plane, line, point.
  EXPECT_TRUE(QorIRouPlaneConnector_var(static_cast<QorBaseUnknown*>(all[1])));
  EXPECT_TRUE(QorIRouPointConnector_var(static_cast<QorBaseUnknown*>(all[3])));
  // A null partner makes the swap fail.
  EXPECT_EQ(Connectable(instance)->SwapConnectors(QorIRouConnector_var(a.Ptr()), QorIRouConnector_var()), E_FAIL);

  // Deleting removes the reference connector.
  EXPECT_EQ(QorIRouConnector_var(b.Ptr())->Delete(), S_OK);
  all.RemoveAll();
  Connectable(reference)->ListConnectors(IID_QorIRouConnector, all);
  EXPECT_EQ(all.Size(), 2);
}

TEST_F(RouConnector, ConnectorsSaveAndLoad)
{
  QorBaseUnknown_var made;
  // The direction (0, 3, 4) has length 5, so the loaded line is expected to carry the unit
  // direction (0, 0.6, 0.8).
  ASSERT_EQ(Connectable(instance)->AddConnector(Axis(), QorMathLine(QorMathPoint(10, 20, 30), QorMathVector(0, 3, 4)), made), S_OK);
  // The process id in the directory name keeps test processes running at the same time from
  // sharing a file.
  std::string dir = (std::filesystem::temp_directory_path() / ("qorrouctr-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Ctr.QorProduct";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
  // The handles to the first document are dropped before Reset, and root and instance are then
  // filled again from the loaded document. The checks below therefore can't pass on objects left
  // in memory.
  made = QorBaseUnknown_var();
  reference = root = instance = QorIProduct_var();
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  root = QorIProduct_var(PrdGiveDocRootProduct(loaded), QorAdopt);
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIProduct");
  ASSERT_TRUE(kids && kids->Size() == 1);
  // The child is copied into its own handle before the list is deleted. The caller owns the list
  // returned by ListChildren.
  instance = QorIProduct_var((*kids)[1].Ptr());
  delete kids;
  QorListValQorIRouConnector_var lines;
  Connectable(instance)->ListConnectors(IID_QorIRouLineConnector, lines);
  ASSERT_EQ(lines.Size(), 1);
  QorMathLine l;
  ASSERT_EQ(QorIRouLineConnector_var(static_cast<QorBaseUnknown*>(lines[1]))->GetLine(Axis(), l), S_OK);
  // Getting the original root coordinates back needs both the stored line and the instance's
  // offset of 100 to survive the round trip.
  ExpectPoint(l.GetOrigin(), 10, 20, 30);
  EXPECT_NEAR(l.GetDirection().GetY(), 0.6, 1e-12);
  EXPECT_NEAR(l.GetDirection().GetZ(), 0.8, 1e-12);
  std::filesystem::remove_all(dir);
}
