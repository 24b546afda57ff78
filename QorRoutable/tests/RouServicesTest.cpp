// Unit conversion, colouring of product instances and the legacy plant-product services, on small
// documents of the platform's modeler: products are features of a test type whose product,
// position and graphic-property interfaces are served by a test extension; a legacy plant model is a
// "model" document whose root container holds an AEC root container.
#include "QorRouLgvAECServices.h"
#include "QorRouServices.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

// ------------------------------------------------------------------------------------------------
// Fixture state, keyed by the object behind the interfaces.
namespace {
// Entries appear on first access through operator[], so a product no test has touched reads as
// having no linked document, not placed and never coloured. The linked handle keeps the document's
// object referenced until TearDown clears the map.
struct ProductState {
  QorBaseUnknown_var linked;                   // QorILinkableObject of the linked document
  bool placed = false;                         // GetPosition answers S_OK
  QorMathTransformation position;
  std::vector<std::array<int, 4>> colors;      // SetColor calls
};
// The keys are raw pointers and hold no reference. An entry left over from one test could match a
// later object allocated at the same address, which is why TearDown empties both maps.
std::map<QorBaseUnknown*, ProductState> gProducts;
std::map<QorBaseUnknown*, QorBaseUnknown_var> gAECContainers;  // AEC root container -> AEC container

// Two handles on one object may hold different interface pointers. Going through GetImpl gives one
// key for them, so what a test stores through a QorIProduct handle is found again by the extension
// methods, which start from their own GetImpl(). Null maps to null.
QorBaseUnknown* Key(QorBaseUnknown* o) { return o ? o->GetImpl() : nullptr; }
}  // namespace

// Products: features of type "RouTestProduct".
class RouTestProductExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(RouTestProductExt)
public:
  // Returns the product itself when it is a reference, or the product it was instantiated from
  // when it is an instance. The pointer comes from QueryInterface and stays null if the chosen
  // object does not answer QorIProduct; its reference passes to the caller.
  QorIProduct* GetReferenceProduct()
  {
    QorISpecObject_var self(GetImpl());
    QorISpecObject* reference = self ? self->GetReference() : nullptr;
    QorISpecObject_var held(reference);
    // The handle above holds its own reference, so the one returned by GetReference is given back
    // here. Doing it before the handle exists could leave held pointing to a destroyed object.
    if (reference) reference->Release();
    // A product from NewProduct has the start-up as its reference and so counts as a reference
    // itself. For an instance from NewInstance, held is the product it was made from, which is not
    // a start-up, and that one is returned.
    QorBaseUnknown* product = !held || held->IsStartUp() ? GetImpl() : held.Ptr();
    void* out = nullptr;
    product->QueryInterface(IID_QorIProduct, &out);
    return static_cast<QorIProduct*>(out);
  }
  HRESULT GetLinkedDocument(QorILinkableObject_var& oDocument, void*)
  {
    // With nothing linked the handle ends up empty and the call fails. This is how a product
    // without a document is simulated.
    oDocument = gProducts[Key(GetImpl())].linked;
    return oDocument ? S_OK : E_FAIL;
  }
  HRESULT GetPosition(QorMathTransformation& oPosition, const QorIMovable_var&, int&, int)
  {
    ProductState& s = gProducts[Key(GetImpl())];
    // Fails before oPosition is written, so the caller's transformation keeps its value when the
    // product is not placed.
    if (!s.placed) return E_FAIL;
    oPosition = s.position;
    return S_OK;
  }
  HRESULT SetColor(int r, int g, int b, int a)
  {
    // Every call is appended rather than overwriting a last colour, so the tests can check how
    // often a product was coloured as well as with what.
    gProducts[Key(GetImpl())].colors.push_back({r, g, b, a});
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(RouTestProductExt, QorExtensionAdapter, QorKindDataExtension, "RouTestProduct", "QorRoutableTests")
QOR_TIE(QorIProduct, RouTestProductExt)
QOR_TIE(QorIMovable, RouTestProductExt)
QOR_TIE(QorIAsmGraphicProperties, RouTestProductExt)

// The AEC root container: a member container of type "RouTestAECRoot" of a model document.
class RouTestAECRootExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(RouTestAECRootExt)
public:
  // A root container with no registered AEC container yields an empty handle, because operator[]
  // inserts one.
  QorIAECContainer_var GetAECContainer() { return QorIAECContainer_var(gAECContainers[Key(GetImpl())]); }
};
QOR_IMPLEMENT_CLASS(RouTestAECRootExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECRoot", "QorRoutableTests")
QOR_TIE(QorIAECRootContainer, RouTestAECRootExt)

// Legacy plant objects keeping their data; their interfaces are served by the extensions below.
class RouTestAECObject : public QorImplementationAdapter {
public:
  // The late type name decides which of the extensions below answer for the object: the same C++
  // class serves as container, element, connectable or connector.
  explicit RouTestAECObject(const char* lateType) : QorImplementationAdapter(lateType) {}
  std::vector<QorBaseUnknown_var> members;    // AEC container: its connectables
  std::vector<QorBaseUnknown_var> connectors;  // connectable: its connectors
  std::vector<QorBaseUnknown_var> connected;   // connectable: the connectables connected to it
  double position[3] = {0, 0, 0}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0};  // connector location
};
// Gives null for anything but a RouTestAECObject, and the extension methods dereference the result
// at once. Their extensions must therefore only be attached to late types created through this
// class.
static RouTestAECObject* Data(QorBaseUnknown* o) { return dynamic_cast<RouTestAECObject*>(o); }

class RouTestAECContainerExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(RouTestAECContainerExt)
public:
  // The QorIContainer operations the services use; the others answer nothing.
  QorUnicodeString GetContainerType() { return QorUnicodeString("RouTestAECContainer"); }
  // Keeps the members that answer the interface, in the order they were stored. Each returned
  // pointer carries the reference taken by QueryInterface, and the array is allocated with new[];
  // both are left to the caller. When nothing matches, the count is 0 and the array null, still
  // with S_OK. Asked for the connectable interface, the five members in
  // FreeEndConnectorsOfTheElements give e1, n, e3 and e2.
  HRESULT ListMembersHere(const char* iInterface, int& oCount, QorBaseUnknown**& oMembers)
  {
    std::vector<QorBaseUnknown*> found;
    for (auto& m : Data(GetImpl())->members) {
      void* out = nullptr;
      if (SUCCEEDED(m->QueryInterface(iInterface, &out))) found.push_back(static_cast<QorBaseUnknown*>(out));
    }
    oCount = static_cast<int>(found.size());
    oMembers = found.empty() ? nullptr : new QorBaseUnknown*[found.size()];
    for (size_t i = 0; i < found.size(); ++i) oMembers[i] = found[i];
    return S_OK;
  }
  QorListValQorBaseUnknown_var* ListMembers(const char*) { return nullptr; }
  QorISpecObject* FindMemberByTag(unsigned int) { return nullptr; }
  QorISpecObject* FindMemberByName(const QorUnicodeString&) { return nullptr; }
  QorDocument* GetDocument() { return nullptr; }
};
QOR_IMPLEMENT_CLASS(RouTestAECContainerExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECContainer",
                    "QorRoutableTests")
QOR_TIE(QorIContainer, RouTestAECContainerExt)
QOR_TIE(QorIAECContainer, RouTestAECContainerExt)

class RouTestAECConnectableExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(RouTestAECConnectableExt)
public:
  // A connectable without connectors answers null instead of an empty list, so the services have
  // to cope with both null and filled lists. A filled list is new on each call and not kept here,
  // so the caller must delete it.
  QorListValQorIAECConnector_var* ListConnectors()
  {
    auto& c = Data(GetImpl())->connectors;
    if (c.empty()) return nullptr;
    auto* list = new QorListValQorIAECConnector_var;
    for (auto& o : c) list->Append(QorIAECConnector_var(o));
    return list;
  }
  // Connections are stored in one direction only. A test that wants two objects connected has to
  // enter each in the other's connected vector, as is done for e1 and e2. Null and ownership
  // follow ListConnectors.
  QorListValQorIAECConnectable_var* ListConnectedConnectables()
  {
    auto& c = Data(GetImpl())->connected;
    if (c.empty()) return nullptr;
    auto* list = new QorListValQorIAECConnectable_var;
    for (auto& o : c) list->Append(QorIAECConnectable_var(o));
    return list;
  }
};
QOR_IMPLEMENT_CLASS(RouTestAECConnectableExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECConnectable",
                    "QorRoutableTests")
QOR_TIE(QorIAECConnectable, RouTestAECConnectableExt)

class RouTestAECElementExt : public QorExtensionAdapter {
  // Adds no behaviour: its purpose is that the object answers QorIAECElement. That answer is all
  // that separates an element from a plain connectable, whose connectors the services leave out.
  QOR_DECLARE_CLASS(RouTestAECElementExt)
};
QOR_IMPLEMENT_CLASS(RouTestAECElementExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECElement",
                    "QorRoutableTests")
QOR_TIE(QorIAECElement, RouTestAECElementExt)

class RouTestAECConnectorExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(RouTestAECConnectorExt)
};
QOR_IMPLEMENT_CLASS(RouTestAECConnectorExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECConnector",
                    "QorRoutableTests")
QOR_TIE(QorIAECConnector, RouTestAECConnectorExt)

class RouTestAECLocationExt : public QorExtensionAdapter {
  // Attached to RouTestAECLocated only, a late type declared over RouTestAECConnector. A located
  // object is thus a connector with a location, while a plain RouTestAECConnector has none and
  // serves the case of a missing location.
  QOR_DECLARE_CLASS(RouTestAECLocationExt)
public:
  HRESULT GetPosition(double oPosition[3])
  {
    for (int i = 0; i < 3; ++i) oPosition[i] = Data(GetImpl())->position[i];
    return S_OK;
  }
  // The vectors are handed out as stored, neither normalised nor checked, so that a test can feed
  // null, parallel or non-unit directions to the services.
  HRESULT GetDirections(double oFirst[3], double oSecond[3])
  {
    for (int i = 0; i < 3; ++i) oFirst[i] = Data(GetImpl())->first[i], oSecond[i] = Data(GetImpl())->second[i];
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(RouTestAECLocationExt, QorExtensionAdapter, QorKindDataExtension, "RouTestAECLocated",
                    "QorRoutableTests")
QOR_TIE(QorIAECLocation, RouTestAECLocationExt)

static int gRouTestTypes = (QorDeclareLateType("RouTestAECElement", "RouTestAECConnectable"),
                            QorDeclareLateType("RouTestAECLocated", "RouTestAECConnector"), 1);

// ------------------------------------------------------------------------------------------------
namespace {
// A product document with a product type, and helpers making products, models and connectors.
class RouServicesTest : public ::testing::Test {
protected:
  // A fatal assertion here skips the test body, but TearDown still runs, so TearDown has to cope
  // with a document that was never made.
  void SetUp() override
  {
    _doc = QorDocumentServices::New("QorProduct");
    ASSERT_NE(_doc, nullptr);
    QorIContainer* spec = _doc->GetSpecContainer();
    _spec = QorIContainer_var(spec);
    if (spec) spec->Release();
    // Every product of the tests is instantiated from this start-up. Its type name is the one
    // RouTestProductExt is registered for, which is what gives the products their interfaces.
    QorISpecObject* startUp = CreateStartUp(QorUnicodeString("RouTestProduct"), QorUnicodeString("RouTestProduct"),
                                            "QorISpecObject", _spec, QorUnicodeString(""), QorISpecObject_var());
    _startUp = QorISpecObject_var(startUp);
    if (startUp) startUp->Release();
    ASSERT_TRUE(_startUp);
  }
  // The maps and handles refer to objects inside the documents, so they are emptied first and the
  // documents are closed afterwards.
  void TearDown() override
  {
    gProducts.clear();
    gAECContainers.clear();
    _startUp.Release();
    _spec.Release();
    for (QorDocument* d : _models) QorDocumentServices::Close(d);
    if (_doc) QorDocumentServices::Close(_doc);
  }

  // A reference product.
  QorIProduct_var NewProduct()
  {
    QorISpecObject* f = _startUp->Instanciate(QorUnicodeString(""), _spec, 0);
    QorIProduct_var product(f);
    if (f) f->Release();
    return product;
  }
  // An instance of a reference product.
  QorIProduct_var NewInstance(const QorIProduct_var& reference)
  {
    QorISpecObject* f = QorSpecInstantiateReference(QorISpecObject_var(reference), _spec, QorUnicodeString(""));
    QorIProduct_var instance(f);
    if (f) f->Release();
    return instance;
  }
  // A document of that type; with an AEC container, a legacy plant model holding it.
  QorBaseUnknown_var NewLinkedDocument(const char* type, RouTestAECObject* aecContainer)
  {
    QorDocument* d = QorDocumentServices::New(type);
    // Registered at once, so that TearDown closes the document whatever happens in the rest of the
    // function.
    _models.push_back(d);
    QorIContainer* root = d->GetRootContainer();
    QorBaseUnknown_var rootHandle(root);
    if (root) root->Release();
    if (aecContainer) {
      QorIFactoryOfContainers_var factory(rootHandle);
      QorBaseUnknown* rc = factory ? factory->CreateContainer("RouTestAECRoot", "QorIContainer", nullptr) : nullptr;
      // A non-fatal check, because the ASSERT macros return without a value and cannot be used in
      // a function that returns a handle. The test below guards the use of rc instead.
      EXPECT_NE(rc, nullptr);
      if (rc) {
        // The map's handle keeps the AEC container alive for the rest of the test, even if the
        // caller drops its own.
        gAECContainers[Key(rc)] = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(aecContainer));
        rc->Release();
      }
    }
    // Converting to QorILinkableObject first means that a root container lacking this interface
    // gives an empty handle, which GetLinkedDocument then reports as E_FAIL.
    return QorBaseUnknown_var(QorILinkableObject_var(rootHandle));
  }

  QorDocument* _doc = nullptr;
  QorIContainer_var _spec;
  QorISpecObject_var _startUp;
  std::vector<QorDocument*> _models;
};

// A new legacy object with its creator's reference handed to the handle.
QorBaseUnknown_var Make(const char* lateType)
{
  RouTestAECObject* o = new RouTestAECObject(lateType);
  QorBaseUnknown_var h(static_cast<QorBaseUnknown*>(o));
  o->Release();
  return h;
}
QorBaseUnknown_var Connector(double x, double y, double z)
{
  QorBaseUnknown_var c = Make("RouTestAECLocated");
  Data(c)->position[0] = x, Data(c)->position[1] = y, Data(c)->position[2] = z;
  return c;
}
}  // namespace

// EXPECT_EQ compares the doubles exactly. A change in how the factor of 1000 is applied that
// alters only the last bit of a result would fail here, for example if 0.025 no longer came back
// as exactly 25.
TEST(Units, ModelToMKSAndBack)
{
  struct Case { double model, mks; };
  const Case cases[] = {{1500, 1.5}, {25, 0.025}, {0, 0}, {-2000, -2}, {1, 0.001}};
  for (const Case& c : cases) {
    EXPECT_EQ(ModelToMKS(c.model), c.mks) << c.model;
    EXPECT_EQ(MKSToModel(c.mks), c.model) << c.mks;
  }
  EXPECT_EQ(MKSToModel(ModelToMKS(1500)), 1500.0);
}

TEST_F(RouServicesTest, SetAllColorColoursEveryInstanceOfTheReference)
{
  QorIProduct_var reference = NewProduct();
  QorIProduct_var first = NewInstance(reference), second = NewInstance(reference);
  ASSERT_TRUE(reference && first && second);
  // The call is made on one instance, yet both must be coloured, so the service has to go up to
  // the reference and down to its instances. Components are truncated, not rounded: 127.9 becomes
  // 127 and 0.5 becomes 0. The fourth value arrives as -1.
  QorRouServices::SetAllColor(first, 127.9, 0.5, 255);
  const std::array<int, 4> expected = {127, 0, 255, -1};
  ASSERT_EQ(gProducts[Key(first)].colors.size(), 1u);
  EXPECT_EQ(gProducts[Key(first)].colors[0], expected);
  ASSERT_EQ(gProducts[Key(second)].colors.size(), 1u);
  EXPECT_EQ(gProducts[Key(second)].colors[0], expected);
  EXPECT_TRUE(gProducts[Key(reference)].colors.empty());  // the reference is not one of its instances
  // Components the conversion cannot take are clamped, NaN gives 0.
  QorRouServices::SetAllColor(reference, std::numeric_limits<double>::quiet_NaN(), 1e20, -1e20);
  // 1e20 is above INT_MAX and -1e20 below INT_MIN. Converting such values or NaN straight to int
  // is undefined in C++, so the service must limit them first.
  const std::array<int, 4> clamped = {0, INT_MAX, INT_MIN, -1};
  // The last entry is read because this instance already holds the colour of the first call.
  EXPECT_EQ(gProducts[Key(second)].colors.back(), clamped);
  // No instance, or no product: nothing.
  QorIProduct_var lonely = NewProduct();
  QorRouServices::SetAllColor(lonely, 1, 2, 3);
  EXPECT_TRUE(gProducts[Key(lonely)].colors.empty());
  // There is nothing to compare afterwards; the test passes when the call returns normally with an
  // empty handle.
  QorRouServices::SetAllColor(QorIProduct_var(), 1, 2, 3);
}

TEST_F(RouServicesTest, LegacyProductsAreRecognisedByTheirRootContainer)
{
  RouTestAECObject* aec = new RouTestAECObject("RouTestAECContainer");
  QorBaseUnknown_var aecHandle(static_cast<QorBaseUnknown*>(aec));
  aec->Release();
  QorIProduct_var legacy = NewProduct(), part = NewProduct(), bare = NewProduct();
  gProducts[Key(legacy)].linked = NewLinkedDocument("model", aec);
  gProducts[Key(part)].linked = NewLinkedDocument("QorPart", nullptr);
  // Copied into a string so that the former setting can be put back after SetActivation has
  // changed it.
  std::string trace = QorTrace::GetActivation();
  QorTrace::SetActivation("RoutableIntf2:2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(QorRouLgvAECServices::IsLgvAECProduct(legacy), S_OK);
  std::string printed = testing::internal::GetCapturedStderr();
  // Restored before the checks, so that a failing one cannot leave the trace switched on for later
  // tests.
  QorTrace::SetActivation(trace.c_str());
  EXPECT_NE(printed.find("RoutableItf2 Trace IsLgvAECProduct #AECRootContainer=1"), std::string::npos) << printed;
  // The part has a linked document, but no AEC root container in it; the bare product has no
  // linked document at all. Both must give the same E_FAIL.
  EXPECT_EQ(QorRouLgvAECServices::IsLgvAECProduct(part), E_FAIL);
  EXPECT_EQ(QorRouLgvAECServices::IsLgvAECProduct(bare), E_FAIL);
  EXPECT_EQ(QorRouLgvAECServices::IsLgvAECProduct(QorIProduct_var()), E_FAIL);
  // A legacy model without connectables: S_OK and an empty list.
  QorListValQorIAECConnector_var list;
  // The list starts with one entry, so a size of 0 afterwards shows that the service empties it
  // rather than merely adding nothing.
  list.Append(QorIAECConnector_var(Connector(0, 0, 0)));
  EXPECT_EQ(QorRouLgvAECServices::ListLgvAECConnectors(legacy, list), S_OK);
  EXPECT_EQ(list.Size(), 0);
}

TEST_F(RouServicesTest, FreeEndConnectorsOfTheElements)
{
  // E1 (c1, c2) and E2 (c3, c4, c5) are connected; c3 lies 0.00005 from c2 in every coordinate, c5
  // 0.0002 from c1 in x. N is a connectable that is not an element; E3 has no connector.
  QorBaseUnknown_var c1 = Connector(0, 0, 0), c2 = Connector(100, 0, 0);
  // c2 and c3 count as the same point and drop out together, whereas 0.0002 is too far for c1 and
  // c5 to match. The two cases bracket the tolerance between 0.00005 and 0.0002.
  QorBaseUnknown_var c3 = Connector(100.00005, 0.00005, -0.00005), c4 = Connector(200, 0, 0);
  QorBaseUnknown_var c5 = Connector(0.0002, 0, 0), c6 = Connector(500, 0, 0);
  QorBaseUnknown_var e1 = Make("RouTestAECElement"), e2 = Make("RouTestAECElement");
  QorBaseUnknown_var n = Make("RouTestAECConnectable"), e3 = Make("RouTestAECElement");
  Data(e1)->connectors = {c1, c2};
  Data(e2)->connectors = {c3, c4, c5};
  Data(n)->connectors = {c6};
  Data(e1)->connected = {e2};
  Data(e2)->connected = {e1};
  QorBaseUnknown_var aec = Make("RouTestAECContainer");
  // The order matters for the expected list: e1 comes before e2, hence c1, then c4 and c5. The c6
  // of n is absent because n is no element, and the loose connector is no connectable.
  Data(aec)->members = {e1, n, e3, e2, Connector(7, 7, 7)};
  QorIProduct_var legacy = NewProduct();
  gProducts[Key(legacy)].linked = NewLinkedDocument("model", Data(aec));
  QorListValQorIAECConnector_var list;
  ASSERT_EQ(QorRouLgvAECServices::ListLgvAECConnectors(legacy, list), S_OK);
  ASSERT_EQ(list.Size(), 3);
  // The platform's lists count from 1.
  EXPECT_TRUE(list[1] == QorBaseUnknown_var(c1));
  EXPECT_TRUE(list[2] == QorBaseUnknown_var(c4));
  EXPECT_TRUE(list[3] == QorBaseUnknown_var(c5));
  // Not a legacy product: E_FAIL and an empty list.
  QorIProduct_var other = NewProduct();
  // The list still holds the three connectors of the previous call, so the size check below proves
  // that it is emptied on failure too.
  EXPECT_EQ(QorRouLgvAECServices::ListLgvAECConnectors(other, list), E_FAIL);
  EXPECT_EQ(list.Size(), 0);
}

TEST_F(RouServicesTest, ConnectorLocationsInTheAxisFrame)
{
  QorBaseUnknown_var aec = Make("RouTestAECContainer");
  QorIProduct_var legacy = NewProduct(), other = NewProduct(), unplaced = NewProduct();
  gProducts[Key(legacy)].linked = NewLinkedDocument("model", Data(aec));
  gProducts[Key(unplaced)].linked = NewLinkedDocument("model", Data(aec));
  // Rotation by 90 degrees about z, then a move by (10, 0, 0).
  gProducts[Key(legacy)].placed = true;
  // The right-hand factor acts first: the point (1, 0, 0) turns to (0, 1, 0) and then moves to
  // (10, 1, 0). Directions are only turned, not moved.
  gProducts[Key(legacy)].position = QorMathTransformation(QorMathVector(10, 0, 0)) *
                                    QorMathTransformation(QorMathLine(QorMathPoint(), QorMathK), 90.0);
  QorBaseUnknown_var located = Connector(1, 0, 0);
  Data(located)->first[0] = 2;  // (2, 0, 0): not unit
  Data(located)->second[0] = 0, Data(located)->second[1] = 0, Data(located)->second[2] = 3;
  QorIAECConnector_var connector(located);
  // The start values differ from every expected result, so an output that was never written would
  // be noticed.
  QorMathPoint p(-1, -1, -1);
  QorMathDirection align(QorMathK), up(QorMathK);
  const QorIMovable_var axis;
  EXPECT_EQ(QorRouLgvAECServices::GetPosition(axis, legacy, connector, p), S_OK);
  EXPECT_LE(p.DistanceTo(QorMathPoint(10, 1, 0)), 1e-12);
  // (2, 0, 0) turns to (0, 2, 0) and is normalised to (0, 1, 0).
  EXPECT_EQ(QorRouLgvAECServices::GetAlign(axis, legacy, connector, align), S_OK);
  EXPECT_LE((align.GetVector() - QorMathVector(0, 1, 0)).Norm(), 1e-12);
  // Up matches the cross product of the first and second directions, not the second itself: (0, 1,
  // 0) x (0, 0, 1) = (1, 0, 0) once both are turned and made unit.
  EXPECT_EQ(QorRouLgvAECServices::GetUp(axis, legacy, connector, up), S_OK);
  EXPECT_LE((up.GetVector() - QorMathVector(1, 0, 0)).Norm(), 1e-12);
  // Not legacy, or not placed: E_FAIL, outputs untouched.
  QorMathPoint q(-1, -1, -1);
  EXPECT_EQ(QorRouLgvAECServices::GetPosition(axis, other, connector, q), E_FAIL);
  EXPECT_EQ(QorRouLgvAECServices::GetPosition(axis, unplaced, connector, q), E_FAIL);
  EXPECT_EQ(q, QorMathPoint(-1, -1, -1));
  // A connector without a location: the result of the legacy test, output untouched.
  QorIAECConnector_var bare(Make("RouTestAECConnector"));
  EXPECT_EQ(QorRouLgvAECServices::GetPosition(axis, legacy, bare, q), S_OK);
  EXPECT_EQ(q, QorMathPoint(-1, -1, -1));
  // Degenerate locations: a null first direction, parallel directions.
  Data(located)->first[0] = 0;
  QorMathDirection kept(QorMathK);
  EXPECT_EQ(QorRouLgvAECServices::GetAlign(axis, legacy, connector, kept), E_FAIL);
  // (0, 0, 1) and (0, 0, 3) have a null cross product, so no up direction exists although both
  // vectors are valid.
  Data(located)->first[2] = 1;  // (0, 0, 1), parallel to the second
  EXPECT_EQ(QorRouLgvAECServices::GetUp(axis, legacy, connector, kept), E_FAIL);
  EXPECT_EQ(kept, QorMathK);
}
