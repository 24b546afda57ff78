// The 26 routable interfaces: identifiers, dictionary parents, framework, registration at load, handles
// and lists.
#include "RouTestFixtures.h"
#include <gtest/gtest.h>
#include <set>
#include <string>

// Checks a table of interfaces against the dictionary records and the registered meta objects,
// then tries handles and handle lists on small classes that each implement one routable interface.
// The first test creates no object, so what it finds must have been registered when the program
// loaded. The other two follow reference counts, starting from the single reference that new
// gives, to show when handles and lists take and drop theirs.
QOR_IMPLEMENT_CLASS_NOCREATE(RouTestNode, QorIRouNode, QorKindClass, "QorNull", "QorRoutableTests")
QOR_IMPLEMENT_CLASS_NOCREATE(RouTestSegment, QorIRouSegment, QorKindClass, "QorNull", "QorRoutableTests")
QOR_IMPLEMENT_CLASS_NOCREATE(RouTestString, QorIRouSegmentsString, QorKindClass, "QorNull", "QorRoutableTests")

namespace {
// Holds the identifier twice, as the address of the linked constant and as text, so that the
// constant can be compared with an independent spelling. The parent is the direct one.
struct InterfaceCase {
  const char* name;
  const IID* iid;
  const char* identifier;
  const char* parent;
};
// Derives both the name string and the IID constant from one token, so they cannot disagree:
// QorIRouNode gives "QorIRouNode" and &IID_QorIRouNode. The braces are joined to the text because
// the parsed and recorded form has them.
#define ROU_CASE(I, text, parent) {#I, &IID_##I, "{" text "}", parent}
const InterfaceCase kInterfaces[] = {
    ROU_CASE(QorIRouObject, "3260E798-1B70-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouProduct, "3672E9B0-1FAB-11D3-92DC-00104B1F6BD2", "QorBaseUnknown"),
    ROU_CASE(QorIRouFactory, "90A5A406-3AEC-11D3-B510-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouSubObject, "C0076F94-1F63-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouNode, "9DD73F92-1B78-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouSegment, "A631DCEC-1B78-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouString, "D6DD9E30-1B78-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouSegmentsString, "C40FF262-1B78-11D3-B50B-006094EB6E57", "QorIRouString"),
    ROU_CASE(QorIRouSection, "609405F4-1DBA-11D3-B50B-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouRoundSection, "44575920-2045-11D3-88CE-006008AFEAC9", "QorIRouSection"),
    ROU_CASE(QorIRouRectSection, "3D3E7730-2045-11D3-88CE-006008AFEAC9", "QorIRouSection"),
    ROU_CASE(QorIRouConnection, "75829F52-3AED-11D3-B510-006094EB6E57", "QorBaseUnknown"),
    ROU_CASE(QorIRouNetworkConnection, "1179FAD0-33F7-11D3-88D3-006008AFEAC9", "QorBaseUnknown"),
    ROU_CASE(QorIRouBranchConnection, "260E76B5-366E-11D3-88D3-006008AFEAC9", "QorIRouNetworkConnection"),
    ROU_CASE(QorIRouEndConnection, "260E76B6-366E-11D3-88D3-006008AFEAC9", "QorIRouNetworkConnection"),
    ROU_CASE(QorIRouPartConnection, "260E76B2-366E-11D3-88D3-006008AFEAC9", "QorIRouNetworkConnection"),
    ROU_CASE(QorIRouNetworkConnectionEventSubscriber, "F1D6E087-7FA0-11D3-892A-0004AC963B8D", "QorBaseUnknown"),
    ROU_CASE(QorIRouConnectable, "58895307-222D-11D3-8913-0004AC963B8D", "QorBaseUnknown"),
    ROU_CASE(QorIRouConnector, "7F2EC44B-1F31-11D3-8913-0004AC963B8D", "QorBaseUnknown"),
    ROU_CASE(QorIRouLineConnector, "7F2EC44D-1F31-11D3-8913-0004AC963B8D", "QorIRouConnector"),
    ROU_CASE(QorIRouPointConnector, "7F2EC44E-1F31-11D3-8913-0004AC963B8D", "QorIRouConnector"),
    ROU_CASE(QorIRouPlaneConnector, "7F2EC450-1F31-11D3-8913-0004AC963B8D", "QorIRouConnector"),
    ROU_CASE(QorIRouContour, "48A0E270-2079-11D3-92DC-00104B1F6BD2", "QorBaseUnknown"),
    ROU_CASE(QorIRouLinesLoop, "5659EE80-2079-11D3-92DC-00104B1F6BD2", "QorIRouContour"),
    ROU_CASE(QorIRouRectangle, "50C9C3C0-2079-11D3-92DC-00104B1F6BD2", "QorIRouContour"),
    ROU_CASE(QorIRouPrism, "5D1EC520-2079-11D3-92DC-00104B1F6BD2", "QorBaseUnknown"),
};
}  // namespace

TEST(Interfaces, RegisteredAtLoadWithTheirParentsInTheRoutableFramework)
{
  // Guards the table itself: a dropped row would otherwise just be checked less.
  ASSERT_EQ(std::size(kInterfaces), 26u);
  // The dictionary's records of RoutableItf (a record names no parent for the base object).
  std::set<std::string> dormantOrLive;
  // Each interface record becomes one key of name, parent and identifier, such as
  // QorIRouRectangle<QorIRouContour>{50C9C3C0-...}, so a single lookup checks all three together.
  // Records of other kinds are skipped.
  for (const QorDictionaryRecord& r : QorDictionaryListRecords("RoutableItf"))
    if (r.kind == QorDictionaryRecord::Interface) dormantOrLive.insert(r.name + "<" + r.interfaceName + ">" + r.iid);
  for (const InterfaceCase& c : kInterfaces) {
    // Adds the interface name to any failure inside the loop, since the checks themselves do not
    // say which row they are on.
    SCOPED_TRACE(c.name);
    GUID expected;
    ASSERT_TRUE(QorGuidFromString(c.identifier, expected));
    EXPECT_EQ(*c.iid, expected);
    // Looks up by the identifier parsed from the text, not by the constant, so the registry is
    // tested independently of the header's value.
    QorMetaClass* meta = QorFindInterfaceMeta(expected);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->IsA(), c.name);
    EXPECT_EQ(meta->GetTypeOfClass(), QorKindInterface);
    ASSERT_NE(meta->GetBaseMetaObject(), nullptr);
    EXPECT_STREQ(meta->GetBaseMetaObject()->IsA(), c.parent);
    // The framework name of the meta object differs from RoutableItf, the name under which the
    // dictionary lists the records.
    EXPECT_STREQ(meta->GetFWname(), "QorRoutable");
    const IID* byName = QorFindInterfaceId(c.name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(*byName, expected);
    // A direct child of the base object has an empty parent in its record, giving a key such as
    // QorIRouNode<>{...}, while its meta object does name QorBaseUnknown.
    const std::string recordParent = std::string(c.parent) == "QorBaseUnknown" ? "" : c.parent;
    EXPECT_EQ(dormantOrLive.count(std::string(c.name) + "<" + recordParent + ">" + c.identifier), 1u);
  }
  // Every row was found above and the rows are distinct, so an equal size proves that the
  // dictionary has no further interface under that name.
  EXPECT_EQ(dormantOrLive.size(), 26u);
  EXPECT_EQ(QorIRouNode::ClassId(), IID_QorIRouNode);
  EXPECT_STREQ(QorIRouRectangle::ClassName(), "QorIRouRectangle");
}

TEST(Interfaces, HandlesQueryTheirInterfaceAndStayEmptyOtherwise)
{
  RouTestString* string = new RouTestString;
  // Without QorAdopt the handle adds a reference, bringing the count to 2 until the Release below.
  QorIRouSegmentsString_var segments(static_cast<QorBaseUnknown*>(string));
  string->Release();  // the handle holds the object now
  ASSERT_TRUE(segments);
  QorIRouString_var base(segments);  // a derived interface answers its parent
  EXPECT_TRUE(base);
  // The handles have different interface types, yet compare equal because they stand for the same
  // object.
  EXPECT_TRUE(base == segments);
  QorIRouSegment_var notASegment(segments);  // not offered: empty handle
  EXPECT_FALSE(notASegment);
  QorIRouNode_var empty;
  // Assigning from a base handle queries the interface as construction does; a string offers no
  // node, so the result is empty.
  empty = QorBaseUnknown_var(segments);
  EXPECT_FALSE(empty);
  // The failed queries and the temporary base handle must leave no reference behind.
  EXPECT_EQ(string->GetRefCount(), 2u);  // segments and base
}

TEST(Interfaces, ListsOfHandlesHoldOneReferencePerElement)
{
  RouTestNode* n1 = new RouTestNode;
  RouTestNode* n2 = new RouTestNode;
  {
    QorListValQorIRouNode_var nodes;
    // The temporary handle drops its reference at the end of the statement, leaving just the one
    // the list took.
    nodes.Append(QorIRouNode_var(n1));
    nodes.Append(QorIRouNode_var(n2));
    nodes.Append(QorIRouNode_var(n1));
    EXPECT_EQ(nodes.Size(), 3);
    // One reference from new plus two list elements; the same object may appear more than once.
    EXPECT_EQ(n1->GetRefCount(), 3u);
    // Positions count from 1, so the second element is at 2.
    EXPECT_EQ(nodes.Locate(QorIRouNode_var(n2)), 2);
    // Removes just the first match: n1, n2, n1 becomes n2, n1, and n1 is then found at 2.
    EXPECT_EQ(nodes.RemoveValue(QorIRouNode_var(n1)), 1);
    EXPECT_EQ(nodes.Locate(QorIRouNode_var(n1)), 2);
    QorListValQorIRouNode_var copy(nodes);
    EXPECT_TRUE(copy == nodes);
    // Takes n2 out of the original alone; the copy keeps both elements, so the lists stop being
    // equal.
    nodes.RemovePosition(1);
    EXPECT_FALSE(copy == nodes);
  }
  // Both lists are gone at the end of the block, and just the references from new remain.
  EXPECT_EQ(n1->GetRefCount(), 1u);
  EXPECT_EQ(n2->GetRefCount(), 1u);
  n1->Release();
  n2->Release();
}
