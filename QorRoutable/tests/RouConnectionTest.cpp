// Connections between routable products: branch, end and part connections built from their masters,
// their validity, deletion and back-links, the factory of the product container, the propagation of a
// master's move, and the node builder.
#include "QorIRouBranchConnection.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnection.h"
#include "QorIRouConnector.h"
#include "QorIRouEndConnection.h"
#include "QorIRouFactory.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNetworkConnectionEventSubscriber.h"
#include "QorIRouNode.h"
#include "QorIRouPartConnection.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorProductStructure/QorIConnection.h"
#include "QorProductStructure/QorIConnector.h"
#include "Plantrevitf/QorIAECInterfaces.h"
#include "LgvFixture.h"
#include "QorRouLgvAECServices.h"
#include "RouModelFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// A legacy plant connector: a location with a position and two directions.
class RouTestAECLocation : public QorIAECLocation {
  QOR_DECLARE_CLASS(RouTestAECLocation)
public:
  // Fixed local position (10, 20, 5) with first direction z and second direction x. The expected
  // alignment further down is this position moved by the placement of the product, along the first
  // direction.
  HRESULT GetPosition(double oPosition[3]) override
  {
    oPosition[0] = 10;
    oPosition[1] = 20;
    oPosition[2] = 5;
    return S_OK;
  }
  HRESULT GetDirections(double oFirst[3], double oSecond[3]) override
  {
    oFirst[0] = oFirst[1] = 0;
    oFirst[2] = 1;
    oSecond[0] = 1;
    oSecond[1] = oSecond[2] = 0;
    return S_OK;
  }
};

// GetAttribute hands over a reference, which QorAdopt takes without counting it again. A null
// feature gives a null attribute.
QorISpecAttribute_var Attr(const QorISpecObject_var& s, const char* n)
{
  return s ? QorISpecAttribute_var(s->GetAttribute(n), QorAdopt) : QorISpecAttribute_var();
}

// Fixture for connections between a master and a slave. Master connectors usually sit on the
// string instance given by the base fixture, slaves are new strings made under root, and root is
// also the axis for all coordinates. Making a connection sets its links; the slave's geometry is
// read after Rebuild has run the connection's build.
class RouConnection : public RouModelFixture {
protected:
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // Makes a string under root through the given points: n points give n nodes and n - 1 segments.
  QorIRouSegmentsString_var Make(std::initializer_list<QorMathPoint> iPoints)
  {
    QorListValQorMathPoint points;
    for (auto& p : iPoints) points.Append(p);
    QorIRouSegmentsString_var s;
    Root()->AddSegmentsString(Axis(), "RoutableSegmentsString", points, s);
    return s;
  }
  // Last and End give the final segment and the final node of a string, the pair a connection made
  // at the string's end works on. Lists count from 1, so the last index is Size().
  static QorIRouSegment_var Last(const QorIRouSegmentsString_var& s)
  {
    QorListValQorIRouSegment_var l;
    s->ListSegments(l);
    return l[l.Size()];
  }
  static QorIRouNode_var End(const QorIRouSegmentsString_var& s)
  {
    QorListValQorIRouNode_var l;
    s->ListNodes(l);
    return l[l.Size()];
  }
  // A line connector on the string instance (the master run), given in the root's frame.
  QorBaseUnknown_var MasterLine(const QorMathLine& iLine)
  {
    QorBaseUnknown_var made;
    QorIRouConnectable_var(static_cast<QorBaseUnknown*>(instance))->AddConnector(Axis(), iLine, made);
    return made;
  }
  // Marks the connection out of date and then updates it. Without the first step the update could
  // find nothing to do and leave the slave's geometry as it was.
  static void Rebuild(QorBaseUnknown* iConnection)
  {
    QorISpecObject_var s(iConnection);
    s->SetUpToDate(0);
    s->Update(QorIDomain_var());
  }
  static QorMathLine Support(const QorIRouSegment_var& s, const QorIMovable_var& iAxis)
  {
    QorMathLine l;
    s->GetSupportLine(iAxis, l);
    return l;
  }
};
}  // namespace

TEST_F(RouConnection, ABranchHangsTheSlaveOnTheMasterLineAndFollowsItsMoves)
{
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  // The slave comes down along y at x = 50, 10 above the master line, and stops at y = 30. The two
  // lines cross in plan but do not meet until the connection is built.
  QorIRouSegmentsString_var slave = Make({QorMathPoint(50, 130, 10), QorMathPoint(50, 30, 10)});
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(End(slave)->Branch(master, branch), S_OK);
  ASSERT_TRUE(branch);
  QorIRouSegment_var s;
  branch->GetSlaveSegment(s);
  EXPECT_EQ(s->GetImpl(), Last(slave)->GetImpl());
  // The link is readable from both ends: the connection names its slave segment and the slave's
  // end node names the connection.
  QorIRouNetworkConnection_var own;
  End(slave)->GetConnection(own);
  EXPECT_EQ(own->GetImpl(), branch->GetImpl());
  unsigned char subscribed = 0;
  QorIRouNetworkConnectionEventSubscriber_var(static_cast<QorBaseUnknown*>(branch))->IsSubscribed(subscribed);
  // The branch is subscribed to its master's events as soon as it is made, before its first build.
  EXPECT_EQ(subscribed, 1);

  Rebuild(branch);
  QorMathLine l = Support(Last(slave), Axis());
  // The build lowers the slave's support line from z = 10 to z = 0, so that it meets the master at
  // (50, 0, 0) while still running along y. The orientation plane gets its origin at the same
  // point.
  EXPECT_NEAR(l.Distance(QorMathPoint(50, 0, 0)), 0, 1e-9);
  EXPECT_NEAR(std::fabs(l.GetDirection().GetY()), 1, 1e-12);
  QorMathPlane plane;
  Last(slave)->GetOrientationPlane(Axis(), plane);
  RouExpectPoint(plane.GetOrigin(), 50, 0, 0);
  EXPECT_EQ(branch->IsValid(0), S_OK);

  // The master run moves up by 7: the move propagates to the slave.
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(instance))->SetPosition(Axis(), QorMathTransformation(QorMathVector(0, 0, 7)));
  // No Rebuild stands between the move and this reading. The subscribed connection itself carries
  // the slave's line from z = 0 to z = 7.
  l = Support(Last(slave), Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(50, 0, 7)), 0, 1e-9);
}

TEST_F(RouConnection, ASegmentKnowsTheProductsItsConnectorsAreConnectedTo)
{
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  QorIRouSegmentsString_var slave = Make({QorMathPoint(50, 230, 10), QorMathPoint(50, 130, 10), QorMathPoint(50, 30, 10)});
  QorListValQorIRouSegment_var segments;
  slave->ListSegments(segments);
  ASSERT_EQ(segments.Size(), 2);
  QorListValQorBaseUnknown_var products;
  // The list is given one entry beforehand, so that finding it empty shows the call clears it
  // instead of appending.
  products.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(root)));
  EXPECT_EQ(segments[2]->GetConnectedProduct(products), S_OK);
  EXPECT_EQ(products.Size(), 0);  // not connected yet; the list is emptied

  QorIRouBranchConnection_var branch;
  ASSERT_EQ(End(slave)->Branch(master, branch), S_OK);
  // The connection lists the master line and the slave segment's connectors; the master line lists the
  // connection (its instance through its reference).
  QorIConnection_var cnx(static_cast<QorBaseUnknown*>(branch));
  ASSERT_TRUE(cnx);
  // ListConnectors and ListConnections return lists the caller has to delete.
  QorListValQorBaseUnknown_var* ends = cnx->ListConnectors();
  ASSERT_TRUE(ends);
  EXPECT_GE(ends->Size(), 2);
  delete ends;
  QorIConnector_var masterCtr(static_cast<QorBaseUnknown*>(master));
  ASSERT_TRUE(masterCtr);
  QorListValQorBaseUnknown_var* cnxs = masterCtr->ListConnections();
  ASSERT_TRUE(cnxs);
  ASSERT_EQ(cnxs->Size(), 1);
  EXPECT_EQ((*cnxs)[1]->GetImpl(), branch->GetImpl());
  delete cnxs;

  EXPECT_EQ(segments[2]->GetConnectedProduct(products), S_OK);
  ASSERT_GE(products.Size(), 1);
  // The connection holds the master's reference connector: its product is the master's reference, once
  // through the support line and once through the orientation plane.
  ASSERT_EQ(products.Size(), 2);
  for (int i = 1; i <= products.Size(); ++i) EXPECT_EQ(products[i]->GetImpl(), reference->GetImpl()) << i;
  // Segment 1 does not reach the connected end. Being in the same string as a connected segment is
  // not enough to have a connected product.
  EXPECT_EQ(segments[1]->GetConnectedProduct(products), S_OK);
  EXPECT_EQ(products.Size(), 0);
}

TEST_F(RouConnection, AParallelBranchIsMarkedThenDeletedWithItsBackLinks)
{
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  // The slave runs along x at y = 30, parallel to the master on the x axis. The lines have no
  // meeting point, so the build cannot place the slave and has to leave its line alone.
  QorIRouSegmentsString_var slave = Make({QorMathPoint(0, 30, 0), QorMathPoint(80, 30, 0)});
  QorMathLine before = Support(Last(slave), Axis());
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(End(slave)->Branch(master, branch), S_OK);
  ASSERT_TRUE(branch);
  Rebuild(branch);
  QorMathLine after = Support(Last(slave), Axis());
  RouExpectPoint(after.GetOrigin(), before.GetOrigin().GetX(), before.GetOrigin().GetY(), before.GetOrigin().GetZ());
  // The argument of IsValid decides what happens to an invalid connection: 0 reports it and keeps
  // it, 1 also deletes it. Both answer E_FAIL, so the status does not tell whether the connection
  // still exists.
  EXPECT_EQ(branch->IsValid(0), E_FAIL);  // marked, still there
  QorIRouNetworkConnection_var own;
  End(slave)->GetConnection(own);
  EXPECT_TRUE(own);
  EXPECT_EQ(branch->IsValid(1), E_FAIL);  // now deleted
  // The handle still holds the connection from the call before, so a null result shows that
  // GetConnection resets its output when there is no connection.
  End(slave)->GetConnection(own);
  EXPECT_FALSE(own);
  Last(slave)->GetConnection(own);
  EXPECT_FALSE(own);
  QorIRouLineConnector_var support;
  Last(slave)->GetSupportCtr(support);
  // Deletion also has to clear the mark on the slave's support connector, which is kept on the
  // reference sub-object. Left behind, it would point to a connection that no longer exists.
  EXPECT_FALSE(Attr(GetRefSubObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(support))), "FromNetwork"));
  QorListValQorIRouConnection_var all;
  QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
  QorIRouFactory_var(static_cast<QorBaseUnknown*>(prod))->ListConnections(all);
  EXPECT_EQ(all.Size(), 0);
}

TEST_F(RouConnection, AnEndFollowsTheMasterPointOnTheMasterLine)
{
  QorBaseUnknown_var line = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  QorBaseUnknown_var point;
  // The master point lies 5 off the master line. The slave, which arrives along y at x = 30, is
  // moved to pass through the point's projection (40, 0, 0).
  QorIRouConnectable_var(static_cast<QorBaseUnknown*>(instance))->AddConnector(Axis(), QorMathPoint(40, 5, 0), point);
  QorIRouSegmentsString_var slave = Make({QorMathPoint(30, 100, 0), QorMathPoint(30, 50, 0)});
  QorIRouEndConnection_var end;
  ASSERT_EQ(End(slave)->RouteFromNode(point, line, end), S_OK);
  ASSERT_TRUE(end);
  Rebuild(end);
  QorMathLine l = Support(Last(slave), Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(40, 0, 0)), 0, 1e-9);
  QorMathPoint mp;
  end->GetMasterPoint(Axis(), mp);
  // GetMasterPoint gives the connector's own point, not its projection on the master line.
  RouExpectPoint(mp, 40, 5, 0);
  // An interior node connects to nothing.
  QorIRouSegmentsString_var run = Make({QorMathPoint(0, 0, 50), QorMathPoint(10, 0, 50), QorMathPoint(10, 10, 50)});
  QorListValQorIRouNode_var nodes;
  run->ListNodes(nodes);
  QorIRouEndConnection_var none;
  // Refusing an interior node is not an error: the answer is S_OK and the connection stays null.
  // Callers have to test the handle as well as the status.
  EXPECT_EQ(nodes[2]->RouteFromNode(point, line, none), S_OK);
  EXPECT_FALSE(none);
}

TEST_F(RouConnection, APartAlignsTheStringEndWithItsAlignment)
{
  QorIRouConnectable_var part(static_cast<QorBaseUnknown*>(instance));
  QorBaseUnknown_var align, face;
  part->AddConnector(Axis(), QorMathLine(QorMathPoint(10, 20, 5), QorMathVector(0, 0, 1)), align);
  part->AddConnector(Axis(), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), face);
  // The last segment descends obliquely from (0, 50, 100) to (5, 50, 60). Neither its position nor
  // its direction fits the part, so the build has to change both.
  QorIRouSegmentsString_var slave = Make({QorMathPoint(0, 0, 100), QorMathPoint(0, 50, 100), QorMathPoint(5, 50, 60)});
  QorIRouPartConnection_var connection;
  ASSERT_EQ(End(slave)->ConnectToProduct(align, face, QorBaseUnknown_var(), connection), S_OK);
  ASSERT_TRUE(connection);
  QorIConnector_var a, f;
  connection->GetAlignmentCtr(a);
  connection->GetFaceCtr(f);
  EXPECT_EQ(a->GetImpl(), align->GetImpl());
  EXPECT_EQ(f->GetImpl(), face->GetImpl());
  QorMathLine alignment;
  ASSERT_EQ(connection->GetAlignment(Axis(), alignment), S_OK);
  // The origin is where the alignment line meets the face: the line passes through (10, 20, 5)
  // along z and the face is z = 0, which gives (10, 20, 0). The alignment points away from the
  // part.
  RouExpectPoint(alignment.GetOrigin(), 10, 20, 0);
  EXPECT_NEAR(alignment.GetDirection().GetZ(), 1, 1e-12);
  Rebuild(connection);
  // The last segment arrives at the part: the alignment reversed.
  QorMathLine l = Support(Last(slave), Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(10, 20, 0)), 0, 1e-9);
  EXPECT_NEAR(l.GetDirection().GetZ(), -1, 1e-12);
  EXPECT_EQ(connection->IsValid(0), S_OK);
}

TEST_F(RouConnection, TheFactoryMakesListsAndDeletesItsOwnConnections)
{
  QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
  QorIRouFactory_var factory(static_cast<QorBaseUnknown*>(prod));
  ASSERT_TRUE(factory);
  QorIRouConnection_var kept;
  ASSERT_EQ(factory->CreateConnection("RoutableEndConnection", kept), S_OK);
  // The output handle starts on the existing connection. An unknown type name must answer E_FAIL
  // and leave that handle as it was.
  QorIRouConnection_var same = kept;
  EXPECT_EQ(factory->CreateConnection("Foo", same), E_FAIL);
  EXPECT_EQ(same->GetImpl(), kept->GetImpl());
  QorListValQorIRouConnection_var l;
  factory->ListConnections(l);
  EXPECT_EQ(l.Size(), 1);
  // A connection of another document's container is not deleted here.
  QorDocument* other = QorDocumentServices::New("QorProduct");
  QorIContainer_var otherProd(other->GetContainer("QorProdCont"), QorAdopt);
  // The catalogue is opened in the new document's container before its factory is asked for a
  // connection. The interface returned is of no use here and is released at once.
  QorICatalogManager_var(static_cast<QorBaseUnknown*>(otherProd))->OpenCatalog("QorRoutable.feat", "QorIContainer")->Release();
  QorIRouFactory_var otherFactory(static_cast<QorBaseUnknown*>(otherProd));
  QorIRouConnection_var foreign;
  ASSERT_EQ(otherFactory->CreateConnection("RoutableBranchConnection", foreign), S_OK);
  EXPECT_EQ(factory->DeleteConnection(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(foreign))), E_FAIL);
  // A null connection counts as already deleted and answers S_OK, unlike the connection of another
  // container just above. Neither call touches the one kept here, which the next line deletes.
  EXPECT_EQ(factory->DeleteConnection(QorBaseUnknown_var()), S_OK);
  EXPECT_EQ(factory->DeleteConnection(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(kept))), S_OK);
  factory->ListConnections(l);
  EXPECT_EQ(l.Size(), 0);
}

TEST_F(RouConnection, TheNodeBuilderMovesOrBreaksInnerNodes)
{
  // Segment 1 lies on the x axis and node 2 starts at (100, 0, 0); each case gives segment 2
  // another support line. When the lines meet, the node moves to (60, 0, 0). When they miss each
  // other it stays and is marked broken. When they coincide every point of the line would do, so
  // it stays and is not broken.
  struct Case {
    QorMathLine second;  // support line given to segment 2
    bool moved, broken;
  } cases[] = {
      {QorMathLine(QorMathPoint(60, 0, 0), QorMathVector(0, 1, 0)), true, false},         // crossing
      {QorMathLine(QorMathPoint(60, 0, 0.0005), QorMathVector(0, 1, 0)), true, false},    // 0.0005 apart
      {QorMathLine(QorMathPoint(60, 0, 0.002), QorMathVector(0, 1, 0)), false, true},     // 0.002 apart
      {QorMathLine(QorMathPoint(0, 5, 0), QorMathVector(1, 0, 0)), false, true},          // parallel
      {QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)), false, false},         // coinciding
  };
  for (auto& c : cases) {
    QorIRouSegmentsString_var s = Make({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0), QorMathPoint(100, 100, 0)});
    QorListValQorIRouSegment_var g;
    QorListValQorIRouNode_var n;
    s->ListSegments(g);
    s->ListNodes(n);
    ASSERT_EQ(g[2]->SetSupportLine(Axis(), c.second), S_OK);
    // The build runs on the reference of node 2, while the point and the broken flag are read
    // through its instance.
    QorISpecObject_var ref = GetRefSubObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(n[2])));
    ref->SetUpToDate(0);
    ref->Update(QorIDomain_var());
    QorMathPoint p;
    n[2]->GetPoint(Axis(), p);
    unsigned char broken = 0;
    n[2]->IsBroken(broken);
    EXPECT_EQ(broken, c.broken ? 1 : 0);
    if (c.moved)
      RouExpectPoint(p, 60, 0, 0);
    else
      RouExpectPoint(p, 100, 0, 0);
  }
}

TEST_F(RouConnection, ConnectionsAndAreasSaveAndLoadAndStillFollowTheirMasters)
{
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  QorIRouSegmentsString_var slave = Make({QorMathPoint(50, 130, 10), QorMathPoint(50, 30, 10)});
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(End(slave)->Branch(master, branch), S_OK);
  Rebuild(branch);
  QorIRouRectangle_var rectangle;
  Root()->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(), 400, 250, rectangle);
  QorIRouPrism_var prism;
  Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)),
                   QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, prism, 0, nullptr);
  prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)));

  // The process id in the directory name keeps test processes running at the same time from
  // writing to each other's files.
  std::string dir = (std::filesystem::temp_directory_path() / ("qorroucnx-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Cnx.QorProduct";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
  // Every handle on the first document is dropped before Reset, so that the objects read
  // afterwards come from the file and not from the earlier session.
  master = QorBaseUnknown_var();
  slave = QorIRouSegmentsString_var();
  branch = QorIRouBranchConnection_var();
  rectangle = QorIRouRectangle_var();
  prism = QorIRouPrism_var();
  reference = root = instance = QorIProduct_var();
  Reset();
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  // Axis() reads root each time it is called, so replacing root here also moves every later
  // coordinate to the loaded document's frame.
  root = QorIProduct_var(PrdGiveDocRootProduct(loaded), QorAdopt);
  QorIContainer_var prod(loaded->GetContainer("QorProdCont"), QorAdopt);
  QorListValQorIRouConnection_var all;
  QorIRouFactory_var(static_cast<QorBaseUnknown*>(prod))->ListConnections(all);
  ASSERT_EQ(all.Size(), 1);
  QorIRouBranchConnection_var again(static_cast<QorBaseUnknown*>(all[1]));
  ASSERT_TRUE(again);
  // The loaded connection is valid before any update: its links to master and slave come back with
  // the file.
  EXPECT_EQ(again->IsValid(0), S_OK);
  QorIRouSegment_var s;
  again->GetSlaveSegment(s);
  ASSERT_TRUE(s);
  QorIProduct_var runProduct;
  again->GetMasterProduct(runProduct);
  ASSERT_TRUE(runProduct);
  QorListValQorBaseUnknown_var* prisms = root->ListChildren("QorIRouPrism");
  ASSERT_TRUE(prisms);
  double area = 0, height = 0;
  QorMathPoint centre;
  QorIRouPrism_var p((*prisms)[1].Ptr());
  delete prisms;
  p->GetAreaCenterAndSize(Axis(), centre, area);
  p->GetHeight(height);
  // The prism still finds its rectangle contour after loading: 400 x 250 = 100000.
  EXPECT_NEAR(area, 100000, 1e-6);
  EXPECT_NEAR(height, 3000, 1e-9);
  // The loaded connection's update subscribes it; a move of its master then reaches the slave.
  Rebuild(again);
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(runProduct))->SetPosition(Axis(), QorMathTransformation(QorMathVector(0, 0, 7)));
  EXPECT_NEAR(Support(s, Axis()).Distance(QorMathPoint(50, 0, 7)), 0, 1e-9);
  std::filesystem::remove_all(dir);
}

TEST_F(RouConnection, CopiesCarryNodeParametersOnlyWhenAskedAndPastedSegmentsLoseTheirConnection)
{
  QorIRouSegmentsString_var s = Make({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0), QorMathPoint(100, 100, 0)});
  QorListValQorIRouNode_var nodes;
  s->ListNodes(nodes);
  // Radius and angle are set so that the node has both parameters to offer when its copy is
  // extracted.
  nodes[2]->SetBendRadius(10.0);
  nodes[2]->SetAngle(1.0);
  QorISpecObject_var node = GetRefSubObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(nodes[2])));
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(node));
  ASSERT_TRUE(ccp);
  QorListValQorBaseUnknown_var boundary;
  ::unsetenv("ROUTABLE_CCP");
  EXPECT_EQ(ccp->BoundaryExtract(boundary, nullptr, QorFormat::BreakLink()), 0);
  EXPECT_EQ(boundary.Size(), 0);
  ::setenv("ROUTABLE_CCP", "1", 1);
  // With the variable set the format still decides: the parameters are added for BreakLink and not
  // for a null format.
  EXPECT_EQ(ccp->BoundaryExtract(boundary, nullptr, nullptr), 0);  // another format
  EXPECT_EQ(boundary.Size(), 0);
  EXPECT_EQ(ccp->BoundaryExtract(boundary, nullptr, QorFormat::BreakLink()), 0);
  // The extraction is repeated on the list it has already filled. The counts of 1 below show that
  // a parameter already present is not added again.
  ccp->BoundaryExtract(boundary, nullptr, QorFormat::BreakLink());
  QorIRweParm_var radius, angle;
  nodes[2]->GetBendRadiusParam(radius);
  nodes[2]->GetAngleParam(angle);
  int r = 0, a = 0;
  for (int i = 1; i <= boundary.Size(); ++i) {
    // Each comparison adds 1 when it holds, so r and a count how often the node's own radius and
    // angle parameters occur among whatever else the list holds.
    r += boundary[i]->GetImpl() == radius->GetImpl();
    a += boundary[i]->GetImpl() == angle->GetImpl();
  }
  EXPECT_EQ(r, 1);
  EXPECT_EQ(a, 1);
  ::unsetenv("ROUTABLE_CCP");

  // A pasted segment is tied to no connection.
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)));
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(nodes[3]->Branch(master, branch), S_OK);
  QorISpecObject_var segment = GetRefSubObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(Last(s))));
  // The attribute must exist on the reference segment before the paste, otherwise its absence
  // afterwards would show nothing.
  ASSERT_TRUE(Attr(segment, "HasNetwork"));
  QorBaseUnknown_Associations associations;
  QorListValQorBaseUnknown_var pasted;
  pasted.Append(QorBaseUnknown_var(segment->GetImpl()));
  // The list of pasted objects names the segment itself. Update then removes the whole HasNetwork
  // attribute and answers a value other than 0.
  EXPECT_NE(QorICutAndPastable_var(static_cast<QorBaseUnknown*>(segment))->Update(associations, QorFormat::BreakLink(), pasted), 0);
  EXPECT_FALSE(Attr(segment, "HasNetwork"));
}

QOR_IMPLEMENT_CLASS_NOCREATE(RouTestAECLocation, QorIAECLocation, QorKindClass, "QorNull", "QorRoutableTests")

TEST_F(RouConnection, ALegacyPlantPartConnectionBuildsFromItsConnectorsLocation)
{
  // The product stands at x = 100, so the location's local (10, 20, 5) becomes (110, 20, 5) in the
  // root's frame.
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(instance))->SetPosition(Axis(), QorMathTransformation(QorMathVector(100, 0, 0)));
  QorBaseUnknown_var location(new RouTestAECLocation, QorAdopt);
  QorIRouSegmentsString_var slave = Make({QorMathPoint(0, 0, 100), QorMathPoint(0, 50, 100), QorMathPoint(5, 50, 60)});
  QorIRouPartConnection_var connection;
  ASSERT_EQ(End(slave)->ConnectToAECProduct(instance, location, connection), S_OK);
  ASSERT_TRUE(connection);
  QorMathLine alignment;
  ASSERT_EQ(connection->GetAlignment(Axis(), alignment), S_OK);
  // The origin keeps z = 5. This connection has no face to cut the alignment with, so the
  // connector's own position serves.
  RouExpectPoint(alignment.GetOrigin(), 110, 20, 5);
  QorIConnector_var none;
  connection->GetFaceCtr(none);
  EXPECT_FALSE(none);
  EXPECT_EQ(QorIRouNetworkConnection_var(static_cast<QorBaseUnknown*>(connection))->IsValid(0), S_OK);
  Rebuild(connection);
  QorMathLine l = Support(Last(slave), Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(110, 20, 5)), 0, 1e-9);
  EXPECT_NEAR(l.GetDirection().GetZ(), -1, 1e-12);  // the last segment arrives at the part
}

// The real legacy plant: a product standing for a "model" document whose plant holds a pump with one
// connector; the connection keeps the connector across saving and loading, and a missing legacy document
// leaves the slave where it is.
TEST_F(RouConnection, ALegacyPlantPartConnectionFollowsAConnectorOfItsLegacyDocument)
{
  std::string dir = (std::filesystem::temp_directory_path() / ("qorrouaec-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string model = dir + "/plant.model", product = dir + "/Plant.QorProduct";
  {
    // The legacy model is written in a scope of its own and its session closed, so that the
    // product side reads the saved file and not data still in memory.
    LgvFixture f;
    int32_t pump = f.connectable(f.plantContainer());
    f.connector(pump, {10, 20, 5}, {0, 0, 1}, {1, 0, 0});
    ASSERT_EQ(f.save(model), 0);
    Lgv::Session::Get().CloseAll();
  }
  QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", prod), QorAdopt);
  // CreateReference returns a counted pointer. It is adopted below, which leaves plantRef
  // responsible for its release.
  QorIProduct* made = nullptr;
  ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(prod))->CreateReference("Pump", startUp, 1, made), S_OK);
  QorIProduct_var plantRef(made, QorAdopt);
  // The link makes this product stand for the legacy file. Its connectors are then listed from
  // that document, here the pump's single one.
  ASSERT_EQ(PrdSetLinkedDocument(plantRef, QorUnicodeString(model.c_str())), S_OK);
  QorIProduct_var plant(root->AddProduct(plantRef, QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(plant);
  QorIMovable_var(static_cast<QorBaseUnknown*>(plant))->SetPosition(QorMathTransformation(QorMathVector(100, 0, 0)), QorIMovable_var(), nullptr, 1);
  QorListValQorIAECConnector_var connectors;
  ASSERT_EQ(QorRouLgvAECServices::ListLgvAECConnectors(plant, connectors), S_OK);
  ASSERT_EQ(connectors.Size(), 1);

  QorIRouSegmentsString_var slave = Make({QorMathPoint(0, 0, 100), QorMathPoint(0, 50, 100), QorMathPoint(5, 50, 60)});
  QorIRouPartConnection_var connection;
  ASSERT_EQ(End(slave)->ConnectToAECProduct(plant, QorBaseUnknown_var(connectors[1]), connection), S_OK);
  ASSERT_TRUE(connection);
  Rebuild(connection);
  QorMathLine l = Support(Last(slave), Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(110, 20, 5)), 0, 1e-9);
  EXPECT_NEAR(l.GetDirection().GetZ(), -1, 1e-12);

  // Saved and loaded (the legacy document is opened again through the product): the connection finds
  // its connector and follows a move of the plant.
  auto reopen = [&]() -> QorIRouPartConnection_var {
    QorUnicodeString message;
    EXPECT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(product.c_str()), &message), S_OK) << message.ToUtf8();
    // Clears the handles the enclosing test shares with this function before the document is
    // closed. The slave is not found again afterwards, so later steps reach its segment through
    // the connection.
    slave = QorIRouSegmentsString_var();
    connection = QorIRouPartConnection_var();
    plant = plantRef = reference = root = instance = QorIProduct_var();
    prod = QorIContainer_var();
    startUp = QorISpecObject_var();
    connectors.RemoveAll();
    Reset();
    // The pointer is cleared so that a failed Open is noticed by the test below instead of leaving
    // the address of the closed document in use.
    doc = nullptr;
    EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(product.c_str()), doc, &message), S_OK) << message.ToUtf8();
    if (!doc) return QorIRouPartConnection_var();
    root = QorIProduct_var(PrdGiveDocRootProduct(doc), QorAdopt);
    QorListValQorIRouConnection_var all;
    QorIRouFactory_var(QorIContainer_var(doc->GetContainer("QorProdCont"), QorAdopt).Ptr())->ListConnections(all);
    // Exactly one connection is expected in the reopened document; with none or several the caller
    // gets a null handle.
    return all.Size() == 1 ? QorIRouPartConnection_var(static_cast<QorBaseUnknown*>(all[1])) : QorIRouPartConnection_var();
  };
  connection = reopen();
  ASSERT_TRUE(connection);
  QorIRouNetworkConnection_var network(static_cast<QorBaseUnknown*>(connection));
  EXPECT_EQ(network->IsValid(0), S_OK);
  QorIProduct_var master;
  network->GetMasterProduct(master);
  ASSERT_TRUE(master);
  // The position replaces the former one and is not added to it: with the plant at (100, 50, 0)
  // the connector (10, 20, 5) comes to (110, 70, 5).
  QorIMovable_var(static_cast<QorBaseUnknown*>(master))->SetPosition(QorMathTransformation(QorMathVector(100, 50, 0)), QorIMovable_var(), nullptr, 1);
  Rebuild(connection);
  QorIRouSegment_var segment;
  network->GetSlaveSegment(segment);
  ASSERT_TRUE(segment);
  l = Support(segment, Axis());
  EXPECT_NEAR(l.Distance(QorMathPoint(110, 70, 5)), 0, 1e-9);

  // Without its legacy document the connection is marked and the slave keeps its geometry.
  master = QorIProduct_var();
  segment = QorIRouSegment_var();
  network = QorIRouNetworkConnection_var();
  std::filesystem::remove(model);
  connection = reopen();
  ASSERT_TRUE(connection);
  network = QorIRouNetworkConnection_var(static_cast<QorBaseUnknown*>(connection));
  network->GetSlaveSegment(segment);
  ASSERT_TRUE(segment);
  QorMathLine before = Support(segment, Axis());
  QorILinkableObject_var ctr;
  network->GetMasterLineCtr(ctr);
  // The master line connector cannot be found without the legacy file, and the answer is a null
  // handle.
  EXPECT_FALSE(ctr);
  Rebuild(connection);
  EXPECT_EQ(network->IsValid(0), E_FAIL);
  QorMathLine after = Support(segment, Axis());
  RouExpectPoint(after.GetOrigin(), before.GetOrigin().GetX(), before.GetOrigin().GetY(), before.GetOrigin().GetZ());
  // The slave stays where the last successful build put it, at (110, 70, 5). An unresolved master
  // does not send it back to its first points.
  EXPECT_NEAR(after.Distance(QorMathPoint(110, 70, 5)), 0, 1e-9);
  segment = QorIRouSegment_var();
  network = QorIRouNetworkConnection_var();
  connection = QorIRouPartConnection_var();
  // The remaining handles go before the legacy session is closed, and the session is closed before
  // its files are removed.
  Lgv::Session::Get().CloseAll();
  std::filesystem::remove_all(dir);
}

// A connection belongs to the string's instance it was made on: its node and segment there carry the
// links, another instance of the same string is tied to nothing; links held on the reference sub-objects
// (as older documents hold them) are still read.
TEST_F(RouConnection, TheLinksOfAConnectionAreOnTheInstanceItWasMadeOn)
{
  QorBaseUnknown_var master = MasterLine(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)));
  QorIRouSegmentsString_var slave = Make({QorMathPoint(50, 130, 10), QorMathPoint(50, 30, 10)});
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(End(slave)->Branch(master, branch), S_OK);
  ASSERT_TRUE(branch);
  QorISpecObject_var node(static_cast<QorBaseUnknown*>(End(slave))), segment(static_cast<QorBaseUnknown*>(Last(slave)));
  QorISpecObject_var refNode = GetRefSubObject(node), refSegment = GetRefSubObject(segment);
  ASSERT_TRUE(refNode && refSegment);
  ASSERT_NE(refNode->GetImpl(), node->GetImpl()) << "the string's nodes are instances";
  // Looks at the feature the attribute refers to and not at the attribute itself, because
  // HasNetwork may be present with no link in it.
  auto held = [](const QorISpecObject_var& f) {
    QorISpecAttribute_var a = Attr(f, "HasNetwork");
    return a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
  };
  EXPECT_TRUE(held(node));
  EXPECT_TRUE(held(segment));
  EXPECT_FALSE(held(refNode));
  EXPECT_FALSE(held(refSegment));

  // Another instance of the same string is connected to nothing.
  QorIProduct_var stringRef(QorIProduct_var(static_cast<QorBaseUnknown*>(slave))->GetReferenceProduct(), QorAdopt);
  // A second instance of the same string shares its reference nodes and segments with the first. A
  // link written on the reference would therefore show up on both instances.
  QorIRouSegmentsString_var other(QorIProduct_var(root->AddProduct(stringRef, QorIContainer_var()), QorAdopt).Ptr());
  ASSERT_TRUE(other);
  QorIRouNetworkConnection_var seen;
  End(other)->GetConnection(seen);
  EXPECT_FALSE(seen);
  End(slave)->GetConnection(seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->GetImpl(), branch->GetImpl());

  // Links on the reference sub-objects only: the instance still finds its connection, the connection
  // its slaves.
  for (const QorISpecObject_var& f : {node, segment}) {
    f->RemoveAttribute(Attr(f, "HasNetwork"));
  }
  for (const QorISpecObject_var& f : {refNode, refSegment}) {
    QorISpecAttribute_var a = Attr(f, "HasNetwork");
    // The attribute is created just where the reference does not have it yet; an existing one is
    // reused and given the link.
    if (!a) a = QorISpecAttribute_var(f->AddAttribute(QorUnicodeString("HasNetwork"), tk_specobject, 1), QorAdopt);
    ASSERT_TRUE(a);
    a->SetSpecObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(branch)), 0, 0, 0);
  }
  End(slave)->GetConnection(seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->GetImpl(), branch->GetImpl());
  QorIRouNode_var slaveNode;
  // The search has to work from the connection's side too: it finds its slave node and stays valid
  // although the instance carries no link.
  branch->GetSlaveNode(slaveNode);
  EXPECT_TRUE(slaveNode);
  EXPECT_EQ(branch->IsValid(0), S_OK);
}

// An end connection onto the end of another string: its master segment and node are that string's last
// segment and end node, its master product that string.
TEST_F(RouConnection, AnEndConnectionOntoAnotherStringNamesItsMasters)
{
  QorIRouSegmentsString_var master = Make({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0)});
  QorIRouSegmentsString_var slave = Make({QorMathPoint(100, 100, 0), QorMathPoint(100, 10, 0)});
  QorIRouPointConnector_var point;
  // The masters are given as connectors, the end node's point and the last segment's support line.
  // The connection has to work back from them to the node, the segment and the string that own
  // them.
  End(master)->GetPointCtr(point);
  QorIRouLineConnector_var line;
  Last(master)->GetSupportCtr(line);
  ASSERT_TRUE(point && line);
  QorIRouEndConnection_var end;
  ASSERT_EQ(End(slave)->RouteFromNode(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(point)),
                                      QorBaseUnknown_var(static_cast<QorBaseUnknown*>(line)), end), S_OK);
  ASSERT_TRUE(end);
  QorIRouSegment_var segment;
  end->GetMasterSegment(segment);
  ASSERT_TRUE(segment);
  // No build has run: the master segment, node and product are found from the links alone.
  EXPECT_EQ(segment->GetImpl(), Last(master)->GetImpl());
  QorIRouNode_var node;
  end->GetMasterNode(node);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetImpl(), End(master)->GetImpl());
  QorIProduct_var product;
  end->GetMasterProduct(product);
  ASSERT_TRUE(product);
  // The master product is the string instance itself, not its reference and not the root it stands
  // under.
  EXPECT_EQ(product->GetImpl(), master->GetImpl());
}
