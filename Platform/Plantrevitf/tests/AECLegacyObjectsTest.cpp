// Legacy plant objects of a "model" document: the root container of the document leads to the AEC
// container, its connectables, their connectors with their locations and the connectables connected.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LgvFixture.h"
#include "Plantrevitf/QorIAECInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorTestSupport.h"

namespace {

// Lists through the raw array call, so the reference and array ownership of ListMembersHere is
// exercised as a caller would meet it. An object without QorIContainer gives an empty vector.
std::vector<QorBaseUnknown_var> Members(QorBaseUnknown* iContainer, const char* iInterface)
{
  std::vector<QorBaseUnknown_var> out;
  QorIContainer_var c(iContainer);
  if (!c) return out;
  int count = 0;
  QorBaseUnknown** members = nullptr;
  c->ListMembersHere(iInterface, count, members);
  // Each entry arrives with a reference, which the handle adopts; after that only the array itself
  // is left to free.
  for (int i = 0; i < count; ++i) out.emplace_back(members[i], QorAdopt);
  delete[] members;
  return out;
}

// Returns position, first and second direction as nine numbers, or an empty vector if any part
// cannot be read. A partial location thus never compares equal to a full one.
std::vector<double> Location(const QorBaseUnknown_var& iConnector)
{
  QorIAECLocation_var l(iConnector);
  double p[3] = {0, 0, 0}, d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
  if (!l || l->GetPosition(p) != S_OK || l->GetDirections(d1, d2) != S_OK) return {};
  return {p[0], p[1], p[2], d1[0], d1[1], d1[2], d2[0], d2[1], d2[2]};
}

struct LegacyPlant : ::testing::Test {
  TempDir dir;
  // Element numbers in the store, filled in by Plant(); they read 0 until it has run.
  int32_t pump = 0, valve = 0, nozzle = 0, inlet = 0, outlet = 0, port = 0, broken = 0;
  // The store is a single shared session, so models left open elsewhere are closed before a test
  // begins.
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override
  {
    // The documents are closed first, while the store models behind them are still open.
    QorSession::GetPtrSession()->CloseAll();
    Lgv::Session::Get().CloseAll();
  }
  // A pump and a valve connected to each other, and a nozzle group that is no element, in one container.
  std::string Plant()
  {
    LgvFixture f;
    f.solid();
    int32_t container = f.plantContainer();
    pump = f.connectable(container);
    inlet = f.connector(pump, {10, 20, 5}, {0, 0, 1}, {1, 0, 0});
    outlet = f.connector(pump, {30, 20, 5}, {1, 0, 0}, {0, 1, 0});
    valve = f.connectable(container);
    port = f.connector(valve, {30, 20, 5}, {-1, 0, 0}, {0, 1, 0});
    // The order of creation and linking matters to the tests: pump, valve and nozzle group are
    // expected as members 1, 2 and 3 of the container.
    f.connect(pump, valve);
    nozzle = f.connectable(container, false);
    broken = f.connector(nozzle, {1, 2, 3}, {0, 0, 1}, {1, 0, 0});
    // Four reals keep the whole position and one value of the first direction, so GetPosition
    // still succeeds while GetDirections fails.
    f.model().Find(broken)->records[Lgv::PlantLocationRecord].reals.resize(4);  // a damaged location
    std::string path = dir.File("plant.model");
    EXPECT_EQ(f.save(path), 0);
    // Closing the store after the save makes the later Open read the model from the file, not from
    // what the fixture built in memory.
    Lgv::Session::Get().CloseAll();
    return path;
  }
  static QorDocument* Open(const std::string& iPath)
  {
    // Starts as null so that a caller can assert on it; the message is printed only if opening
    // fails.
    QorDocument* doc = nullptr;
    QorUnicodeString message;
    EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(iPath.c_str()), doc, &message), S_OK) << message.ToUtf8();
    return doc;
  }
  static std::vector<QorBaseUnknown_var> RootContainers(QorDocument* iDoc)
  {
    // The root container comes with a reference, which the handle adopts. A null document gives an
    // empty handle, and Members then returns an empty vector.
    QorBaseUnknown_var root(iDoc ? static_cast<QorBaseUnknown*>(iDoc->GetRootContainer()) : nullptr, QorAdopt);
    return Members(root, "QorIAECRootContainer");
  }
};

int32_t Number(const QorBaseUnknown_var& o) { return QorAECConnectorNumber(o.Ptr()); }

TEST_F(LegacyPlant, TheDocumentLeadsToConnectablesConnectorsAndLocations)
{
  QorDocument* doc = Open(Plant());
  ASSERT_TRUE(doc);
  std::vector<QorBaseUnknown_var> roots = RootContainers(doc);
  ASSERT_EQ(roots.size(), 1u);
  QorIAECContainer_var container = QorIAECRootContainer_var(roots[0])->GetAECContainer();
  ASSERT_TRUE(container);
  // The container finds its document by way of the model's master, and this must be the very
  // document that was opened.
  EXPECT_EQ(QorIContainer_var(container)->GetDocument(), doc);
  std::vector<QorBaseUnknown_var> connectables = Members(container, "QorIAECConnectable");
  ASSERT_EQ(connectables.size(), 3u);
  EXPECT_EQ(Members(container, "QorIAECElement").size(), 2u) << "the nozzle group is no element";

  // The pump: two connectors in link order, each located; the valve is connected to it.
  std::unique_ptr<QorListValQorIAECConnector_var> connectors(QorIAECConnectable_var(connectables[0])->ListConnectors());
  ASSERT_TRUE(connectors);
  ASSERT_EQ(connectors->Size(), 2);
  // The list counts from 1: entry 1 is the inlet, linked first, and entry 2 the outlet.
  EXPECT_EQ(Number(QorBaseUnknown_var((*connectors)[1])), inlet);
  EXPECT_EQ(Location(QorBaseUnknown_var((*connectors)[1])), (std::vector<double>{10, 20, 5, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(Location(QorBaseUnknown_var((*connectors)[2])), (std::vector<double>{30, 20, 5, 1, 0, 0, 0, 1, 0}));
  std::unique_ptr<QorListValQorIAECConnectable_var> connected(QorIAECConnectable_var(connectables[0])->ListConnectedConnectables());
  ASSERT_TRUE(connected);
  ASSERT_EQ(connected->Size(), 1);
  // Compares the implementations, since two interface handles on the same element need not be the
  // same pointer.
  EXPECT_EQ((*connected)[1]->GetImpl(), connectables[1]->GetImpl());

  // The nozzle group: connected to nothing (no list); its connector's damaged location reads nothing.
  QorIAECConnectable_var nozzles(connectables[2]);
  EXPECT_EQ(nozzles->ListConnectedConnectables(), nullptr);
  // Frees the pump's list before taking the new one; both lists belong to the caller.
  connectors.reset(nozzles->ListConnectors());
  ASSERT_TRUE(connectors && connectors->Size() == 1);
  double p[3] = {7, 7, 7};
  EXPECT_EQ(QorIAECLocation_var(QorBaseUnknown_var((*connectors)[1]))->GetPosition(p), S_OK);
  // The sevens are markers: any value written before the failure would replace them.
  double d1[3] = {7, 7, 7}, d2[3] = {7, 7, 7};
  EXPECT_EQ(QorIAECLocation_var(QorBaseUnknown_var((*connectors)[1]))->GetDirections(d1, d2), E_FAIL);
  EXPECT_EQ(d1[0], 7) << "nothing written on failure";
}

TEST_F(LegacyPlant, ConnectorsAreFoundAgainByTheirNumber)
{
  QorDocument* doc = Open(Plant());
  ASSERT_TRUE(doc);
  // The first root, at index 1, is the model's master, the linkable object from which the lookup
  // reaches the document.
  QorBaseUnknown* master = doc->GetRoots()[1].Ptr();
  struct Case {
    int number;
    bool found;
  } cases[] = {{inlet, true}, {port, true}, {pump, false}, {0, false}, {-3, false}, {9999, false}};
  // The pump is an existing element of another subtype, 0 and -3 are stopped before the lookup,
  // and 9999 stands for a number the model does not have. For the two connectors the number must
  // survive the way there and back.
  for (const Case& c : cases) {
    QorBaseUnknown_var connector(QorAECConnectorOfNumber(master, c.number), QorAdopt);
    EXPECT_EQ(bool(connector), c.found) << c.number;
    if (connector) {
      EXPECT_EQ(Number(connector), c.number);
    }
  }
  EXPECT_EQ(QorAECConnectorOfNumber(nullptr, inlet), nullptr);
  EXPECT_EQ(QorAECConnectorNumber(nullptr), 0);
  EXPECT_EQ(QorAECConnectorNumber(master), 0) << "the master is no connector";

  // A model without plant objects has no plant root container.
  LgvFixture plain;
  plain.solid();
  // A second file name keeps this model apart from plant.model, whose document is still open.
  std::string path = dir.File("plain.model");
  ASSERT_EQ(plain.save(path), 0);
  EXPECT_TRUE(RootContainers(Open(path)).empty());
}

}  // namespace
