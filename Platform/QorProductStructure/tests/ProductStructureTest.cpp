// Product structure: references and instances across documents, positions, navigation, common ancestors,
// instance names, notifications, product attributes and persistence.
#include "Automation/QorOleTypes.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorIAProduct.h"
#include "QorProductStructure/QorIAProducts.h"
#include "QorProductStructure/QorIConnection.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorProductStructure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// QorAdopt makes the handle take over the reference the call returns; a handle built without it
// takes one of its own.
QorIProduct_var Root(QorDocument* d) { return QorIProduct_var(PrdGiveDocRootProduct(d), QorAdopt); }

// A new reference product named iName in the product container of d, of a type deriving "ASMPRODUCT".
QorIProduct_var NewReference(QorDocument* d, const char* iName, const char* iType = "ASMPRODUCT")
{
  QorIContainer_var c = QorIContainer_var(d->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var base = QorISpecObject_var(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", c), QorAdopt);
  QorISpecObject_var su = base;
  // Another type gets its own start-up derived from base, so its products are still ASMPRODUCT
  // products and can be made by the same factory.
  if (std::string(iType) != "ASMPRODUCT")
    su = QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", c, "ASMPRODUCT", base), QorAdopt);
  QorIAsmPiecesFactory_var f(static_cast<QorBaseUnknown*>(c));
  QorIProduct* made = nullptr;
  // Failure gives an empty handle, which callers have to check before using the product.
  if (!f || f->CreateReference(iName, su, 1, made) != S_OK) return QorIProduct_var();
  return QorIProduct_var(made, QorAdopt);
}

// The father may be a reference or an instance; through an instance the component lands under the
// instance's reference. The handle is empty when AddProduct refuses.
QorIProduct_var Add(const QorIProduct_var& father, const QorIProduct_var& ref)
{
  return QorIProduct_var(father->AddProduct(ref, QorIContainer_var()), QorAdopt);
}

bool Same(QorBaseUnknown* a, QorBaseUnknown* b)
{
  // Handles to different interfaces of one object need not hold equal pointers, so the
  // implementations are compared. Two nulls count as the same, which lets a test expect "no
  // product"; a single null does not match.
  return (!a && !b) || (a && b && a->GetImpl() == b->GetImpl());
}

// p must be a product: the interface is used without a check.
std::string Name(const QorIProduct_var& p)
{
  QorUnicodeString n;
  QorIPrdProperties_var(static_cast<QorBaseUnknown*>(p))->GetInstanceName(n);
  return n.ToUtf8();
}

QorMathTransformation Translation(double x, double y, double z) { return QorMathTransformation(QorMathVector(x, y, z)); }

void ExpectNear(const QorMathTransformation& a, const QorMathTransformation& b)
{
  double ca[12], cb[12];
  a.GetCoef(ca);
  b.GetCoef(cb);
  // The tolerance absorbs rounding from the trigonometry and from the products and inverses of
  // transformations; exact equality would fail on a 90 degree turn.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(ca[i], cb[i], 1e-9) << "coefficient " << i;
}

// Position in the frame of the root, composed over the fathers. A reference answers with the
// position of its first instance.
QorMathTransformation Abs(const QorIProduct_var& p)
{
  QorMathTransformation t;
  QorIMovable_var(static_cast<QorBaseUnknown*>(p))->GetAbsPosition(t);
  return t;
}

class ProductStructure : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Documents and undo steps left in the session by an earlier test are dropped, so each test
    // starts from an empty session.
    Reset();
    // The process id keeps test processes running side by side out of each other's files.
    dir = (std::filesystem::temp_directory_path() / ("qorprd-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override
  {
    // Documents are closed before the directory with their files is removed.
    Reset();
    std::filesystem::remove_all(dir);
  }
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    // Cleared a second time so that nothing logged during closing stays behind.
    QorUndoLog::Clear();
  }
  // R0 > A (RA at (100,0,0)) > B (RB, 90 degrees about Z then (0,50,0)); R0 > C (RC). RA and RB lie in
  // a second document.
  void Build()
  {
    doc = QorDocumentServices::New("QorProduct");
    parts = QorDocumentServices::New("QorProduct");
    R0 = Root(doc);
    RA = NewReference(parts, "RA");
    RB = NewReference(parts, "RB");
    RC = NewReference(doc, "RC");
    ASSERT_TRUE(R0 && RA && RB && RC);
    A = Add(R0, RA);
    // B is added to the reference RA, not to A, so it lives in parts and shows under every
    // instance of RA.
    B = Add(RA, RB);
    C = Add(R0, RC);
    ASSERT_TRUE(A && B && C);
    // An empty handle as second argument means the frame of the father.
    QorIMovable_var(static_cast<QorBaseUnknown*>(A))->SetPosition(Translation(100, 0, 0), QorIMovable_var(), nullptr, 1);
    // In the product below the turn acts first, then the shift: (1,0,0) becomes (0,1,0), then
    // (0,51,0), and A's offset brings it to (100,51,0) in the root.
    QorMathTransformation rot(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), 90.0);
    QorIMovable_var(static_cast<QorBaseUnknown*>(B))
        ->SetPosition(Translation(0, 50, 0) * rot, QorIMovable_var(), nullptr, 1);
    QorIMovable_var(static_cast<QorBaseUnknown*>(C))->SetPosition(Translation(0, 0, 20), QorIMovable_var(), nullptr, 1);
  }
  std::string dir;
  QorDocument *doc = nullptr, *parts = nullptr;
  QorIProduct_var R0, RA, RB, RC, A, B, C;
};

// Product attributes through the automation face.
QorIAProduct_var Attributes(QorBaseUnknown* p) { return p ? QorIAProduct_var(p) : QorIAProduct_var(); }

// The member pointer lets one helper read any of the text attributes. The caller owns the BSTR, so
// it is freed once its text has been copied out.
std::string Text(const QorIAProduct_var& p, HRESULT (QorIAProduct::*get)(BSTR&))
{
  BSTR b = nullptr;
  EXPECT_EQ((static_cast<QorIAProduct*>(p)->*get)(b), S_OK);
  std::string out = QorBstrToString(b).ToUtf8();
  SysFreeString(b);
  return out;
}

void Put(const QorIAProduct_var& p, HRESULT (QorIAProduct::*put)(const BSTR&), const char* text)
{
  BSTR b = QorSysAllocString(QorUnicodeString(text));
  EXPECT_EQ((static_cast<QorIAProduct*>(p)->*put)(b), S_OK);
  // The string is freed right after the call, so the product has to keep a copy of the text and
  // not the BSTR.
  SysFreeString(b);
}

long Source(const QorIAProduct_var& p)
{
  // Starts at -1 so that a getter that writes nothing is not taken for source 0.
  long s = -1;
  EXPECT_EQ(p->get_Source(s), S_OK);
  return s;
}
}  // namespace

TEST_F(ProductStructure, PositionsLookupsAndCommonAncestors)
{
  Build();
  // B's origin sits at (100,50,0) and its X axis runs along Y.
  QorMathTransformation absB = Abs(B);
  QorMathPoint o = absB * QorMathPoint(0, 0, 0), x = absB * QorMathPoint(1, 0, 0);
  EXPECT_NEAR(o.GetX(), 100, 1e-9);
  EXPECT_NEAR(o.GetY(), 50, 1e-9);
  EXPECT_NEAR(x.GetX(), 100, 1e-9);
  EXPECT_NEAR(x.GetY(), 51, 1e-9);
  ExpectNear(Abs(RB), absB);  // a reference stands for its first instance
  ExpectNear(Abs(R0), QorMathTransformation());

  int ctx = 0;
  QorMathTransformation bc;
  QorIMovable_var mb(static_cast<QorBaseUnknown*>(B)), mc(static_cast<QorBaseUnknown*>(C));
  // Passing mc asks for B's position as seen from C instead of from its father.
  ASSERT_EQ(mb->GetPosition(bc, mc, ctx, 1), S_OK);
  // C sits at (0,0,20), so B's origin (100,50,0) reads (100,50,-20) in C's frame.
  ExpectNear(bc, Abs(C).Inverse() * absB);
  // A shift combined with a turn does not commute with other shifts, so a wrong order of
  // multiplication shows up in the checks below.
  QorMathTransformation t = Translation(5, 6, 7) * QorMathTransformation(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)), 30.0);
  ASSERT_EQ(mb->SetPosition(t, mc, nullptr, 1), S_OK);
  ASSERT_EQ(mb->GetPosition(bc, mc, ctx, 1), S_OK);
  ExpectNear(bc, t);
  // Applied in C's frame, then undone in C's frame.
  ASSERT_EQ(mb->ApplyTransformation(Translation(1, 2, 3), mc, nullptr, 1), S_OK);
  mb->GetPosition(bc, mc, ctx, 1);
  // The new transformation is multiplied on the left, so its shift runs along C's axes. On the
  // right it would first be turned by the 30 degrees of t.
  ExpectNear(bc, Translation(1, 2, 3) * t);
  mb->ApplyTransformation(Translation(-1, -2, -3), mc, nullptr, 1);
  mb->GetPosition(bc, mc, ctx, 1);
  ExpectNear(bc, t);
  // A reference has no position of its own.
  EXPECT_EQ(QorIMovable_var(static_cast<QorBaseUnknown*>(RA))->SetPosition(t, QorIMovable_var(), nullptr, 1), E_FAIL);
  EXPECT_EQ(QorIMovable_var(static_cast<QorBaseUnknown*>(RA))->ApplyTransformation(t, QorIMovable_var(), nullptr, 1),
            E_FAIL);

  // Reference tests, fathers, lookups.
  EXPECT_EQ(RA->IsReference(), 0);
  EXPECT_LT(A->IsReference(), 0);
  EXPECT_TRUE(Same(QorIProduct_var(B->GetReferenceProduct(), QorAdopt), RB));
  EXPECT_TRUE(Same(QorIProduct_var(RA->GetReferenceProduct(), QorAdopt), RA));
  // B's father is the reference RA that holds it, not the instance A it is seen under. RA, a
  // reference itself, answers with the father of its instance, R0.
  EXPECT_TRUE(Same(QorIProduct_var(B->GetFatherProduct(), QorAdopt), RA));
  EXPECT_TRUE(Same(QorIProduct_var(RA->GetFatherProduct(), QorAdopt), R0));
  EXPECT_FALSE(QorIProduct_var(R0->GetFatherProduct(), QorAdopt));
  EXPECT_TRUE(Same(QorIProduct_var(B->FindInstance(R0), QorAdopt), B));
  // A reference is looked up through its instances below the given product: RB is found as B
  // although R0 reaches it only through A and a second document.
  EXPECT_TRUE(Same(QorIProduct_var(RB->FindInstance(R0), QorAdopt), B));
  EXPECT_TRUE(Same(QorIProduct_var(RA->FindInstance(R0), QorAdopt), A));
  // RC is used under R0 but not under RA, so the search gives null.
  EXPECT_FALSE(QorIProduct_var(RC->FindInstance(RA), QorAdopt));

  QorDocument* other = QorDocumentServices::New("QorProduct");
  QorIProduct_var stranger = Root(other);
  struct Case {
    QorIProduct_var a, b, expected;
  } cases[] = {{B, C, R0}, {B, A, A}, {B, B, B}, {A, C, R0}, {B, stranger, QorIProduct_var()}};
  for (auto& k : cases) {
    QorIProduct_var got = QorIProduct_var(PrdFindCommonAncestor(k.a, k.b), QorAdopt);
    EXPECT_TRUE(Same(got, k.expected)) << Name(k.a) << " / " << Name(k.b);
  }

  // Children by interface, null when none; navigation lists products.
  QorListValQorBaseUnknown_var* kids = R0->ListChildren("QorIProduct");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->Size(), 2);
  EXPECT_TRUE(Same((*kids)[1].Ptr(), A));
  EXPECT_TRUE(Same((*kids)[2].Ptr(), C));
  delete kids;
  // No children gives a null pointer, not an empty list, so callers must check before asking for
  // the size.
  EXPECT_EQ(RB->ListChildren("QorIProduct"), nullptr);
  QorListValQorBaseUnknown_var* nav = QorIAsmNavigateStruct_var(static_cast<QorBaseUnknown*>(A))->ListChildren();
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->Size(), 1);
  delete nav;
  QorILinkableObject_var linked;
  // An instance links to the document of its reference: B shows RB, which lies in parts.
  ASSERT_EQ(B->GetLinkedDocument(linked, nullptr), S_OK);
  EXPECT_EQ(linked->GetDocument(), parts);
  EXPECT_FALSE(QorIProductInSession_var(static_cast<QorBaseUnknown*>(B))->GetGraphicRepresentation());
}

TEST_F(ProductStructure, SharedReferencesRemovalAndCycles)
{
  Build();
  // A second instance of RA: B shows under both.
  QorIProduct_var A2 = Add(R0, RA);
  ASSERT_TRUE(A2);
  QorIProduct_var extra = Add(A2, RC);  // added through one instance, listed under the other
  ASSERT_TRUE(extra);
  QorListValQorBaseUnknown_var* kids = A->ListChildren("QorIProduct");
  ASSERT_TRUE(kids);
  // A lists B and the component just added through A2, because both instances show the children of
  // RA.
  EXPECT_EQ(kids->Size(), 2);
  delete kids;
  QorListValQorISpecObject_var* all = QorProdListAllInstances(QorISpecObject_var(static_cast<QorBaseUnknown*>(RA)));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Size(), 2);
  delete all;

  // Cycles are refused: a reference under itself or under what it contains.
  struct Case {
    QorIProduct_var father, ref;
  } refused[] = {{A, RA}, {B, RA}, {extra, R0}, {RA, R0}, {R0, A}};
  for (auto& k : refused) EXPECT_FALSE(QorIProduct_var(k.father->AddProduct(k.ref, QorIContainer_var()), QorAdopt));
  // The refused calls must leave nothing behind: RA still holds just B and extra.
  kids = RA->ListChildren(nullptr);
  ASSERT_TRUE(kids);
  EXPECT_EQ(kids->Size(), 2);
  delete kids;

  // Removing one instance of RA leaves the other and the reference.
  int removedOnRoot = 0;
  auto* listener = new QorEventSubscriber;
  // The listener sits on the father, which is where the removal of a child is announced.
  QorNotificationDispatcher* d = QorIModelEvents_var(static_cast<QorBaseUnknown*>(R0))->GetDispatcher();
  QorAddCallback(listener, d, d->GetConnexion(),
                 [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   if (dynamic_cast<QorPrdProductRemovedNotification*>(n)) ++removedOnRoot;
                 },
                 nullptr);
  EXPECT_EQ(R0->RemoveProduct(A2), S_OK);
  EXPECT_EQ(removedOnRoot, 1);
  // A2 is still held by its handle but no longer belongs to R0, so a second removal fails.
  EXPECT_EQ(R0->RemoveProduct(A2), E_FAIL);
  EXPECT_EQ(R0->RemoveProduct(B), E_FAIL);  // not its child
  kids = R0->ListChildren("QorIProduct");
  ASSERT_TRUE(kids);
  EXPECT_EQ(kids->Size(), 2);
  delete kids;
  // RB is still reached from R0, now through A alone.
  EXPECT_TRUE(Same(QorIProduct_var(RB->FindInstance(R0), QorAdopt), B));
  EXPECT_TRUE(Same(QorIProduct_var(A->GetReferenceProduct(), QorAdopt), RA));
  // The callbacks are removed before the listener is released and before the counter they write to
  // goes out of scope.
  QorRemoveSubscriberCallbacks(listener, nullptr);
  listener->Release();
}

TEST_F(ProductStructure, AMoveNotifiesTheMovedInstanceOnly)
{
  Build();
  int moved[2] = {0, 0};
  QorIProduct_var watched[2] = {A, B};
  auto* listener = new QorEventSubscriber;
  for (int i = 0; i < 2; ++i) {
    QorNotificationDispatcher* d = QorIModelEvents_var(static_cast<QorBaseUnknown*>(watched[i]))->GetDispatcher();
    // Each callback gets the address of its own counter by value; capturing i by reference would
    // leave both with a variable that is gone after the loop.
    int* count = &moved[i];
    QorAddCallback(listener, d, d->GetConnexion(),
                   [count](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                     if (dynamic_cast<QorPrdMovedNotification*>(n)) ++*count;
                   },
                   nullptr);
  }
  QorIMovable_var(static_cast<QorBaseUnknown*>(B))->SetPosition(Translation(1, 0, 0), QorIMovable_var(), nullptr, 1);
  // B moves inside A, yet A hears nothing: a move is not passed up to the father.
  EXPECT_EQ(moved[0], 0);
  EXPECT_EQ(moved[1], 1);
  // A relative move is announced just like a new position, once per call.
  QorIMovable_var(static_cast<QorBaseUnknown*>(B))->ApplyTransformation(Translation(1, 0, 0), QorIMovable_var(), nullptr, 1);
  EXPECT_EQ(moved[1], 2);
  QorRemoveSubscriberCallbacks(listener, nullptr);
  listener->Release();
}

TEST_F(ProductStructure, InstanceNamesTakeTheSmallestFreeNumber)
{
  doc = QorDocumentServices::New("QorProduct");
  R0 = Root(doc);
  QorIProduct_var S = NewReference(doc, "RoutableSegmentsString", "RoutableSegmentsString");
  ASSERT_TRUE(S);
  // The three are initialised from left to right, so the numbers follow the order i1, i2, i3.
  QorIProduct_var i1 = Add(R0, S), i2 = Add(R0, S), i3 = Add(R0, S);
  EXPECT_EQ(Name(i1), "RoutableSegmentsString.1");
  EXPECT_EQ(Name(i2), "RoutableSegmentsString.2");
  EXPECT_EQ(Name(i3), "RoutableSegmentsString.3");
  // An instance reports the type of its reference.
  EXPECT_EQ(QorISpecObject_var(static_cast<QorBaseUnknown*>(i3))->GetType().ToUtf8(), "RoutableSegmentsString");
  ASSERT_EQ(R0->RemoveProduct(i2), S_OK);
  // Removing i2 freed number 2. The next instance takes it instead of going on with 4, although 3
  // is in use.
  EXPECT_EQ(Name(Add(R0, S)), "RoutableSegmentsString.2");
  // Renaming does not enforce uniqueness.
  EXPECT_EQ(QorIPrdProperties_var(static_cast<QorBaseUnknown*>(i3))->SetInstanceName("RoutableSegmentsString.1"), S_OK);
  EXPECT_EQ(Name(i3), "RoutableSegmentsString.1");
  // A product's alias is its instance name, both ways; an empty alias changes nothing.
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(i1));
  ASSERT_TRUE(!!alias);
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "RoutableSegmentsString.1");
  alias->SetAlias("Left run");
  EXPECT_EQ(Name(i1), "Left run");
  alias->SetAlias("");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Left run");
  // On a reference the alias is the name given to CreateReference, without a number.
  EXPECT_EQ(QorIAlias_var(static_cast<QorBaseUnknown*>(S))->GetAlias().ToUtf8(), "RoutableSegmentsString");
  // A new root replaces the former one, which stays in the container.
  QorIProduct_var R1 = NewReference(doc, "Other");
  ASSERT_EQ(PrdReplaceRoot(doc, R1), S_OK);
  EXPECT_TRUE(Same(Root(doc), R1));
  // Only a reference can become the root; i1 is an instance, so the call fails.
  EXPECT_EQ(PrdReplaceRoot(doc, i1), E_FAIL);
}

TEST_F(ProductStructure, StructureSavesAndLoadsAcrossDocuments)
{
  Build();
  std::string partsPath = dir + "/Parts.QorProduct", docPath = dir + "/Top.QorProduct";
  QorUnicodeString message;
  // parts is saved first, so it already has its path when doc, whose instance A points into it, is
  // written.
  ASSERT_EQ(QorDocumentServices::SaveAs(parts, QorUnicodeString(partsPath.c_str()), &message), S_OK) << message.ToUtf8();
  ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(docPath.c_str()), &message), S_OK) << message.ToUtf8();
  // Taken before the handles are emptied, to compare with the position after loading.
  QorMathTransformation absB = Abs(B);
  // No handle may keep referring to objects of the documents that Reset closes.
  R0 = RA = RB = RC = A = B = C = QorIProduct_var();
  Reset();

  QorDocument* top = nullptr;
  // Only the top file is opened by name; the parts file has to be reached through the link stored
  // with A.
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(docPath.c_str()), top, &message), S_OK) << message.ToUtf8();
  QorIProduct_var root = Root(top);
  ASSERT_TRUE(root);
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIProduct");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->Size(), 2);
  // These handles take references of their own, so the list can be deleted at once.
  QorIProduct_var a((*kids)[1].Ptr()), c((*kids)[2].Ptr());
  delete kids;
  EXPECT_EQ(Name(a), "RA.1");
  EXPECT_EQ(Name(c), "RC.1");
  kids = a->ListChildren("QorIProduct");
  ASSERT_TRUE(kids);
  QorIProduct_var b((*kids)[1].Ptr());
  delete kids;
  // B's position combines A's, stored in the top file, with B's own, stored in the parts file, so
  // both must have come back.
  ExpectNear(Abs(b), absB);
  QorILinkableObject_var linked;
  ASSERT_EQ(b->GetLinkedDocument(linked, nullptr), S_OK);
  EXPECT_EQ(linked->GetDocument()->GetStorageName().ToUtf8(), partsPath);
  EXPECT_TRUE(Same(QorIProduct_var(PrdFindCommonAncestor(b, c), QorAdopt), root));
}

TEST_F(ProductStructure, AttributesDefaultThenAreSharedByInstancesAndKeptInTheFile)
{
  QorDocument* part = QorDocumentServices::New("QorProduct");
  QorDocument* top = QorDocumentServices::New("QorProduct");
  QorIProduct_var ref = Root(part);
  QorIAProduct_var a = Attributes(ref);
  ASSERT_TRUE(a);
  // Unset: the part number is the product's name, the rest empty, the source unknown.
  BSTR name = nullptr;
  ASSERT_EQ(a->get_Name(name), S_OK);
  // The part number is compared with what get_Name gives, so the test does not depend on how a new
  // product is named.
  EXPECT_EQ(Text(a, &QorIAProduct::get_PartNumber), QorBstrToString(name).ToUtf8());
  SysFreeString(name);
  EXPECT_EQ(Text(a, &QorIAProduct::get_Definition), "");
  EXPECT_EQ(Text(a, &QorIAProduct::get_Nomenclature), "");
  EXPECT_EQ(Text(a, &QorIAProduct::get_DescriptionRef), "");
  EXPECT_EQ(Source(a), 0);

  Put(a, &QorIAProduct::put_PartNumber, "PN-4711");
  Put(a, &QorIAProduct::put_Definition, "Bracket, left");
  Put(a, &QorIAProduct::put_Nomenclature, "BRKT");
  // The two escaped bytes are an accented e in UTF-8, which checks that text outside ASCII
  // survives the BSTR and the file. The escape ends at the p because p is not a hexadecimal digit.
  Put(a, &QorIAProduct::put_DescriptionRef, "Bracket \xc3\xa9paisseur 4");
  ASSERT_EQ(a->put_Source(2), S_OK);

  // An instance answers its reference's attributes; writing through it changes the reference.
  QorIProduct_var instance(Root(top)->AddProduct(ref, QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(instance);
  QorIAProduct_var ai = Attributes(instance);
  ASSERT_TRUE(ai);
  EXPECT_EQ(Text(ai, &QorIAProduct::get_PartNumber), "PN-4711");
  EXPECT_EQ(Source(ai), 2);
  Put(ai, &QorIAProduct::put_Nomenclature, "BRKT-L");
  // Read through the reference, the value written through the instance is there: there is one set
  // of attributes.
  EXPECT_EQ(Text(a, &QorIAProduct::get_Nomenclature), "BRKT-L");

  std::string partPath = dir + "/Bracket.QorProduct", topPath = dir + "/Top.QorProduct";
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(part, QorUnicodeString(partPath.c_str()), &message), S_OK) << message.ToUtf8();
  ASSERT_EQ(QorDocumentServices::SaveAs(top, QorUnicodeString(topPath.c_str()), &message), S_OK) << message.ToUtf8();
  ref = instance = QorIProduct_var();
  a = ai = QorIAProduct_var();
  Reset();

  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(partPath.c_str()), loaded, &message), S_OK) << message.ToUtf8();
  // The part is opened without the assembly, so its own file must hold the attributes, including
  // the BRKT-L written through the instance.
  QorIAProduct_var back = Attributes(Root(loaded));
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(back, &QorIAProduct::get_PartNumber), "PN-4711");
  EXPECT_EQ(Text(back, &QorIAProduct::get_Definition), "Bracket, left");
  EXPECT_EQ(Text(back, &QorIAProduct::get_Nomenclature), "BRKT-L");
  EXPECT_EQ(Text(back, &QorIAProduct::get_DescriptionRef), "Bracket \xc3\xa9paisseur 4");
  EXPECT_EQ(Source(back), 2);
  // Through the instance of the reopened assembly as well.
  Reset();
  QorDocument* topLoaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(topPath.c_str()), topLoaded, &message), S_OK) << message.ToUtf8();
  QorListValQorBaseUnknown_var* kids = Root(topLoaded)->ListChildren("QorIProduct");
  ASSERT_TRUE(kids && kids->Size() == 1);
  QorIAProduct_var viaInstance = Attributes((*kids)[1].Ptr());
  delete kids;
  ASSERT_TRUE(viaInstance);
  EXPECT_EQ(Text(viaInstance, &QorIAProduct::get_PartNumber), "PN-4711");
  EXPECT_EQ(Source(viaInstance), 2);
}

// Files become components of the reference product; a missing file or another document type is reported
// and the other files are added all the same.
TEST_F(ProductStructure, ComponentsAddedFromFilesAreTheRootsOfTheFilesDocuments)
{
  QorUnicodeString message, paths[3];
  const char* numbers[] = {"W-1", "AX-2"};
  for (int i = 0; i < 2; ++i) {
    QorDocument* d = QorDocumentServices::New("QorProduct");
    // Each file carries its own part number, by which its component is recognised later.
    Put(Attributes(Root(d)), &QorIAProduct::put_PartNumber, numbers[i]);
    paths[i] = QorUnicodeString((dir + "/C" + std::to_string(i) + ".QorProduct").c_str());
    ASSERT_EQ(QorDocumentServices::SaveAs(d, paths[i], &message), S_OK) << message.ToUtf8();
  }
  paths[2] = QorUnicodeString((dir + "/Missing.QorProduct").c_str());
  // Closing the documents makes AddComponentsFromFiles load the files from disk.
  Reset();

  QorDocument* top = QorDocumentServices::New("QorProduct");
  QorIAProducts_var products(static_cast<QorBaseUnknown*>(Root(top)));
  ASSERT_TRUE(products);
  VARIANT files = BuildSafeArrayVariant(paths, 3);
  BSTR type = QorSysAllocString(QorUnicodeString("QorProduct"));
  // The missing third file makes the whole call report E_FAIL, while the count below shows that
  // the first two were added.
  EXPECT_EQ(products->AddComponentsFromFiles(files, type), E_FAIL);
  long count = 0;
  ASSERT_EQ(products->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  QorListValQorBaseUnknown_var* kids = Root(top)->ListChildren("QorIProduct");
  ASSERT_TRUE(kids && kids->Size() == 2);
  for (int i = 1; i <= 2; ++i) {
    // Components follow the order of the paths. The list counts from 1 and the array from 0, so
    // component 1 belongs to paths[0] with W-1.
    EXPECT_EQ(Text(Attributes((*kids)[i].Ptr()), &QorIAProduct::get_PartNumber), numbers[i - 1]);
    QorIProduct_var child((*kids)[i].Ptr());
    QorIProduct_var ref(child->GetReferenceProduct(), QorAdopt);
    // The component's reference is the root product of the open document itself, not a copy of it.
    EXPECT_TRUE(Same(ref, Root(QorSession::GetPtrSession()->FindDocument(paths[i - 1]))));
  }

  // Through an instance: the component goes under its reference, once per call.
  QorIAProducts_var viaInstance(static_cast<QorBaseUnknown*>((*kids)[1].Ptr()));
  delete kids;
  ASSERT_TRUE(viaInstance);
  VARIANT one = BuildSafeArrayVariant(&paths[1], 1);
  EXPECT_EQ(viaInstance->AddComponentsFromFiles(one, type), S_OK);
  ASSERT_EQ(viaInstance->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  // Seen from the other side: the root of the first file's document now has the component itself.
  QorListValQorBaseUnknown_var* under = Root(QorSession::GetPtrSession()->FindDocument(paths[0]))->ListChildren("QorIProduct");
  EXPECT_TRUE(under && under->Size() == 1);
  delete under;

  // Another document type, or a variant holding no array: nothing added.
  BSTR partType = QorSysAllocString(QorUnicodeString("QorPart"));
  EXPECT_EQ(products->AddComponentsFromFiles(one, partType), E_FAIL);
  // A variant holding a single path as text is not accepted in place of an array and gives
  // E_INVALIDARG, unlike a file that cannot be used, which gives E_FAIL.
  VARIANT text = BuildVariant(paths[0]);
  EXPECT_EQ(products->AddComponentsFromFiles(text, type), E_INVALIDARG);
  ASSERT_EQ(products->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  SysFreeString(partType);
  SysFreeString(type);
  // VariantClear also frees the text or array a variant holds.
  VariantClear(&text);
  VariantClear(&one);
  VariantClear(&files);
}

namespace {
// Returns the container's start-up of this type and creates one only if none is found, so repeated
// calls do not pile up start-ups.
QorISpecObject_var StartUp(const QorIContainer_var& c, const char* iType)
{
  QorISpecObject_var su(FindStartUp("QorISpecObject", iType, iType, c), QorAdopt);
  if (!su) su = QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", c, "", QorISpecObject_var()), QorAdopt);
  return su;
}

QorIConnector_var NewConnector(const QorIProduct_var& p, const QorISpecObject_var& su)
{
  return QorIConnector_var(p->CreateConnector(nullptr, su), QorAdopt);
}

// The features of a new list of linked objects, in order; the list is deleted.
std::vector<QorBaseUnknown*> Impls(QorListValQorBaseUnknown_var* l)
{
  std::vector<QorBaseUnknown*> out;
  // A null list gives an empty vector. The pointers hold no reference, so they serve for
  // comparison only while the objects are kept alive elsewhere.
  for (int i = 1; l && i <= l->Size(); ++i) out.push_back((*l)[i]->GetImpl());
  delete l;
  return out;
}
}  // namespace

// A connection's connectors are the connectors it holds, then those holding it, each once; a connector
// lists the connections it is linked with either way.
TEST_F(ProductStructure, ConnectorsAndConnectionsListEachOtherWhicheverWayTheyAreLinked)
{
  Build();
  QorIContainer_var c = QorIContainer_var(doc->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var connectorType = StartUp(c, "QorConnector"), connectionType = StartUp(c, "QorConnection");
  ASSERT_TRUE(connectorType && connectionType);
  // Added to the start-up before it is instantiated, so that the connection made from it below has
  // the attribute too.
  QorISpecAttribute_var(connectionType->AddAttribute("Ends", tk_list, tk_specobject, 0), QorAdopt);
  QorIConnector_var held = NewConnector(RC, connectorType), holding = NewConnector(R0, connectorType),
                    lonely = NewConnector(RC, connectorType);
  ASSERT_TRUE(held && holding && lonely);
  QorISpecObject_var cnx(connectionType->Instanciate("Cnx", c, 0), QorAdopt);
  ASSERT_TRUE(cnx);
  QorIConnection_var connection(static_cast<QorBaseUnknown*>(cnx));
  ASSERT_TRUE(connection);
  EXPECT_TRUE(Impls(connection->ListConnectors()).empty());

  QorISpecAttribute_var ends(cnx->GetAttribute("Ends"), QorAdopt);
  ASSERT_TRUE(ends);
  ends->SetSpecObject(held, 0, 0, 0);
  ends->SetSpecObject(held, 0, 0, 0);  // held twice, listed once
  // The opposite direction: here the connector has the attribute and points to the connection.
  QorISpecObject_var holder(static_cast<QorBaseUnknown*>(holding));
  QorISpecAttribute_var link(holder->AddAttribute("Net", tk_specobject, 1), QorAdopt);
  ASSERT_TRUE(link);
  link->SetSpecObject(cnx, 0, 0, 0);

  // The order counts: held comes from the connection's own list, holding is found through its link
  // to the connection.
  EXPECT_EQ(Impls(connection->ListConnectors()),
            (std::vector<QorBaseUnknown*>{held->GetImpl(), holding->GetImpl()}));
  // Each connector lists the connection once, whichever side holds the link, and even though held
  // is linked twice.
  for (QorIConnector_var* k : {&held, &holding})
    EXPECT_EQ(Impls((*k)->ListConnections()), std::vector<QorBaseUnknown*>{cnx->GetImpl()});
  QorListValQorBaseUnknown_var* none = lonely->ListConnections();
  // A connector without connections gives an empty list and not null, unlike ListChildren on a
  // product; the caller still deletes it.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Size(), 0);
  delete none;
  // The connector leads back to the product on which CreateConnector was called.
  QorISpecObject_var owner(held->GetConnectable(), QorAdopt);
  EXPECT_TRUE(Same(owner, RC));
}
