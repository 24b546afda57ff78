// Clash irrelevance of runs: the products at the other end of a run's connections and the parts placed on
// it, with the reasons of the catalogue; the connections are searched before the placements.
#include "Kernbase/QorMsgCatalog.h"
#include "Plantrevitf/QorIAECInterfaces.h"
#include "QorArrProductServices/QorArrPartCtrUtilities.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNode.h"
#include "QorIRouPartConnection.h"
#include "QorIRouPointConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIntCollision/QorIClashIrrelevant.h"
#include "QorTestSupport.h"
#include "RouModelFixture.h"

#include <optional>

namespace {
// Links runs to each other and to a product by connections and placements, then asks each run
// whether a clash with a given object is irrelevant and compares the answer and its reason text.
// The fixture lays out parallel runs and fetches their end nodes and last segments, to which the
// test attaches the links. Ask puts the question through the run's own interface, and Message
// reads the expected reason from the same catalogue. The location class supplies the fixed
// position that the connection to the legacy product needs. The links must all exist before the
// table is asked, since its cases share one model.
class ClashTestLocation : public QorIAECLocation {
  QOR_DECLARE_CLASS(ClashTestLocation)
public:
  // The location sits at the origin.
  HRESULT GetPosition(double oPosition[3]) override
  {
    oPosition[0] = oPosition[1] = oPosition[2] = 0;
    return S_OK;
  }
  // The first direction is (0,0,1) and the second (1,0,0): two unit vectors at a right angle,
  // which give a proper orientation.
  HRESULT GetDirections(double oFirst[3], double oSecond[3]) override
  {
    oFirst[0] = oFirst[1] = oSecond[1] = oSecond[2] = 0;
    oFirst[2] = oSecond[0] = 1;
    return S_OK;
  }
};
}  // namespace
QOR_IMPLEMENT_CLASS_NOCREATE(ClashTestLocation, QorIAECLocation, QorKindClass, "QorNull", "QorPlantArrangementUITests")

namespace {
class ClashIrrelevance : public RouModelFixture {
protected:
  // Root and Axis are two interfaces of the same root object, so whatever is added through them is
  // placed relative to the root product.
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // Three points in a straight line along X, at 0, 100 and 200. The runs of the test differ only
  // in y and are at least 50 apart, so what relates them is the links made by the test and not a
  // shared point.
  QorIRouSegmentsString_var Run(double y)
  {
    QorListValQorMathPoint points;
    for (double x : {0.0, 100.0, 200.0}) points.Append(QorMathPoint(x, y, 0));
    QorIRouSegmentsString_var s;
    Root()->AddSegmentsString(Axis(), "RoutableSegmentsString", points, s);
    return s;
  }
  // These lists count from 1, so the element at Size() is the last one. The list must not be
  // empty.
  template <class L>
  static auto Last(const L& l) { return l[l.Size()]; }
  static QorIRouNode_var EndNode(const QorIRouSegmentsString_var& s)
  {
    QorListValQorIRouNode_var l;
    s->ListNodes(l);
    return Last(l);
  }
  static QorIRouSegment_var LastSegment(const QorIRouSegmentsString_var& s)
  {
    QorListValQorIRouSegment_var l;
    s->ListSegments(l);
    return Last(l);
  }
  // Gives the product on the master side of a connection, so the test need not assume which object
  // that is.
  static QorBaseUnknown_var Master(QorBaseUnknown* iConnection)
  {
    QorIProduct_var p;
    QorIRouNetworkConnection_var(iConnection)->GetMasterProduct(p);
    return QorBaseUnknown_var(static_cast<QorBaseUnknown*>(p));
  }
  // An answer of -1 means that the run does not offer the interface at all, which keeps this apart
  // from a plain 0. The reason starts with a text of its own, so the single space expected with a
  // 0 shows that the rule rewrites it in that case too.
  static std::pair<int, std::string> Ask(const QorIRouSegmentsString_var& iRun, const QorBaseUnknown_var& iOther)
  {
    QorIClashIrrelevant_var rule(static_cast<QorBaseUnknown*>(iRun));
    if (!rule) return {-1, "no rule"};
    QorUnicodeString reason("unchanged");
    int answer = rule->IsClashIrrelevant(iOther, reason);
    return {answer, reason.ToUtf8()};
  }
  // The last argument is the text used when the key is not found, so a missing message reads "?".
  static std::string Message(const char* iKey)
  {
    return QorMsgCatalog::BuildMessage("QorERouSegmentsStringClashIrrelevant", iKey, nullptr, 0, QorUnicodeString("?")).ToUtf8();
  }
};
}  // namespace

TEST_F(ClashIrrelevance, ConnectionsThenPlacementsTellWhyAClashIsExpected)
{
  // The first three get one kind of link each, while partRun gets both a connection and a
  // placement.
  QorIRouSegmentsString_var master = Run(0), endRun = Run(50), branchRun = Run(100), partRun = Run(150);
  // An end connection onto the master run's end, a branch on its line, a connection to a legacy plant part.
  QorIRouPointConnector_var point;
  // The end connection needs two things from the master run: the point of its last node and the
  // support line of its last segment, along which the other run is attached.
  EndNode(master)->GetPointCtr(point);
  QorIRouLineConnector_var line;
  LastSegment(master)->GetSupportCtr(line);
  QorIRouEndConnection_var end;
  // The routing starts from endRun, which makes it the slave and the other run the master; the
  // table asks the question from both sides.
  ASSERT_EQ(EndNode(endRun)->RouteFromNode(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(point)),
                                          QorBaseUnknown_var(static_cast<QorBaseUnknown*>(line)), end), S_OK);
  ASSERT_TRUE(end);
  QorBaseUnknown_var along;
  // The branch goes onto a line added to the product instance at y=500, so the object on its other
  // side is fetched with Master below.
  QorIRouConnectable_var(static_cast<QorBaseUnknown*>(instance))
      ->AddConnector(Axis(), QorMathLine(QorMathPoint(0, 500, 0), QorMathVector(1, 0, 0)), along);
  QorIRouBranchConnection_var branch;
  ASSERT_EQ(EndNode(branchRun)->Branch(along, branch), S_OK);
  ASSERT_TRUE(branch);
  // The handle adopts the reference that new created; without this the object would be counted
  // once too often.
  QorBaseUnknown_var location(new ClashTestLocation, QorAdopt);
  QorIRouPartConnection_var part;
  ASSERT_EQ(EndNode(partRun)->ConnectToAECProduct(instance, location, part), S_OK);
  ASSERT_TRUE(part);
  // A part placed on the part run, and one placed on the end run.
  QorArrPartCtrUtilities::AddPlacement(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(instance)),
                                       QorBaseUnknown_var(static_cast<QorBaseUnknown*>(LastSegment(partRun))));
  QorIRouSegmentsString_var placed = Run(200);
  QorArrPartCtrUtilities::AddPlacement(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(placed)),
                                       QorBaseUnknown_var(static_cast<QorBaseUnknown*>(LastSegment(endRun))));

  // Answer 1 goes with a message from the catalogue, answer 0 with a single space. The run
  // "placed" lies on endRun only, so branchRun gets 0 for it.
  struct Case {
    const char* what;
    QorIRouSegmentsString_var run;
    QorBaseUnknown_var other;
    int answer;
    std::string reason;
  } cases[] = {
    {"end connection, from its master run", master, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(endRun)), 1,
     Message("EndConnection")},
    {"end connection, from its slave run", endRun, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(master)), 1,
     Message("EndConnection")},
    {"branch connection", branchRun, Master(branch), 1, Message("BranchConnection")},
    {"connected and placed: the connection", partRun, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(instance)), 1,
     Message("PartConnection")},
    {"part on the run", endRun, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(placed)), 1, Message("PartOnRun")},
    {"placed on another run", branchRun, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(placed)), 0, " "},
    {"neither", master, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(root)), 0, " "},
    {"no object", master, QorBaseUnknown_var(), 0, " "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.run) << c.what;
    EXPECT_EQ(Ask(c.run, c.other), std::make_pair(c.answer, c.reason)) << c.what;
  }
  // Confirms that the catalogue was really found; otherwise the expected texts above would be mere
  // fallbacks.
  EXPECT_NE(Message("EndConnection"), "?");

  // Without the catalogue the reason says so; the answer stands. Both objects are asked by the helper.
  {
    // The directory is declared before the variable that points to it, so it is destroyed after
    // it, once the path is no longer in use.
    TempDir empty;
    ScopedEnv path("QOR_MSG_PATH", empty.Path().c_str());
    // The new path takes effect only when the catalogues are read again.
    QorMsgCatalog::ReloadCatalogs();
    EXPECT_EQ(Ask(master, QorBaseUnknown_var(static_cast<QorBaseUnknown*>(endRun))), std::make_pair(1, std::string("LoadMsgCatalog failed")));
  }
  // Has to follow the end of the block, where the former path is back; the messages compared below
  // need the real catalogue.
  QorMsgCatalog::ReloadCatalogs();
  QorUnicodeString reason;
  // Here the branch's master comes first and the run second, the reverse of Ask, and the branch
  // must still be recognised. An empty object is passed if the connection has no implementation.
  EXPECT_EQ(QorSiIsClashIrrelevant(branch->GetImpl() ? Master(branch) : QorBaseUnknown_var(),
                                   QorBaseUnknown_var(static_cast<QorBaseUnknown*>(branchRun)), reason), 1);
  EXPECT_EQ(reason.ToUtf8(), Message("BranchConnection"));
  // Takes back both placements made above, each through the object that was placed.
  QorArrPartCtrUtilities::RemovePlacements(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(instance)));
  QorArrPartCtrUtilities::RemovePlacements(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(placed)));
}
