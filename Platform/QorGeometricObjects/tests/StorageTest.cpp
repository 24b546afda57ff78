// Storage of bodies: tags, domains, attributes (known, bound on load, unknown) and STEP export.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// A link to another cell by its tag, in the attribute domain of the sheet-metal operators.
class LinkAttr : public QorTpkStreamAttribute {
public:
  QorTpkAttributeDef* GetAttributeDef() const override { return Def(); }
  void Stream(QorTpkStream& s) override { QorMathStream::WriteLong(s, tag); }
  void UnStream(QorTpkStream& s) override { QorMathStream::ReadLong(s, tag); }
  static QorTpkAttributeDef* Def()
  {
    static const QorTpkAttrId id = {"StorageTestLinkAttr", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};
    static QorTpkAttributeDef* d = LoadAttributeDef(id, []() -> QorTpkStreamAttribute* { return new LinkAttr; });
    return d;
  }
  long tag = 0;
};

// A mark on a domain naming a feature.
class MarkAttr : public QorTpkStreamAttribute {
public:
  QorTpkAttributeDef* GetAttributeDef() const override { return Def(); }
  void Stream(QorTpkStream& s) override { QorMathStream::WriteLong(s, feature); }
  void UnStream(QorTpkStream& s) override { QorMathStream::ReadLong(s, feature); }
  static QorTpkAttributeDef* Def()
  {
    static const QorTpkAttrId id = {"StorageTestMarkAttr", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};
    static QorTpkAttributeDef* d = LoadAttributeDef(id, []() -> QorTpkStreamAttribute* { return new MarkAttr; });
    return d;
  }
  long feature = 0;
};

QorGeoFactory_var NewFactory()
{
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();
  return f;
}
} // namespace

TEST(Storage, LongsAreFourBytesLittleEndian)
{
  QorTpkStream s;
  ASSERT_EQ(QorMathStream::WriteLong(s, 57), S_OK);
  ASSERT_EQ(QorMathStream::WriteLong(s, -2), S_OK);
  ASSERT_EQ(s.GetSize(), 8u);
  const unsigned char expected[8] = {57, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(s.GetBuffer(), expected, 8), 0);
  long v = 0;
  ASSERT_EQ(QorMathStream::ReadLong(s, v), S_OK);
  EXPECT_EQ(v, 57);
  ASSERT_EQ(QorMathStream::ReadLong(s, v), S_OK);
  EXPECT_EQ(v, -2);
  EXPECT_EQ(QorMathStream::ReadLong(s, v), E_FAIL);
}

TEST(Storage, BodyWithAttributesSurvivesSaveAndLoad)
{
  std::vector<unsigned char> bytes;
  unsigned long bodyTag, domainTag, linkedTag, carrierTag, loopTag;
  double volume;
  {
    QorGeoFactory_var f = NewFactory();
    QorBody* b = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(20, 10, 5).Shape());
    QorListPtrQorCell faces;
    b->GetAllCells(faces, 2);
    QorCell* carrier = faces[1];
    QorCell* linked = faces[4];
    auto* link = new LinkAttr;
    link->tag = static_cast<long>(linked->GetPersistentTag());
    carrier->PutAttribute(link);
    auto* mark = new MarkAttr;
    mark->feature = 1234;
    b->GetDomain(1)->PutAttribute(mark);
    // An attribute of a domain nothing binds, kept as bytes.
    const unsigned char raw[5] = {1, 2, 3, 4, 5};
    linked->PutAttribute(new QorTpkOpaqueAttribute("QORNOBODY", "Mystery", raw, 5));
    bodyTag = b->GetPersistentTag();
    domainTag = b->GetDomain(1)->GetPersistentTag();
    linkedTag = linked->GetPersistentTag();
    carrierTag = carrier->GetPersistentTag();
    loopTag = carrier->GetBoundingDomain(1)->GetPersistentTag();
    volume = b->GetVolume();
    ASSERT_EQ(QorWriteBody(b, bytes), 1);
  }
  // A new document: a fresh factory.
  QorGeoFactory_var g = NewFactory();
  std::size_t used = 0;
  QorBody* b = QorReadBody(g, bytes.data(), bytes.size(), &used);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(used, bytes.size());
  EXPECT_NEAR(b->GetVolume(), volume, 1e-9);
  EXPECT_EQ(b->Check(), 0);
  EXPECT_EQ(b->GetPersistentTag(), bodyTag);
  EXPECT_EQ(b->GetDomain(1)->GetPersistentTag(), domainTag);
  EXPECT_EQ(b->GetNumberOfCells(2), 6);
  QorCell* carrier = dynamic_cast<QorCell*>(g->FindGeometryFromTag(carrierTag));
  ASSERT_NE(carrier, nullptr);
  EXPECT_TRUE(b->Contains(carrier));
  EXPECT_EQ(carrier->GetBoundingDomain(1)->GetPersistentTag(), loopTag);
  auto* link = static_cast<LinkAttr*>(carrier->GetAttribute(LinkAttr::Def()->GetAttrId()));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(static_cast<unsigned long>(link->tag), linkedTag);
  QorITpkContainer_var c(g.Ptr());
  QorCell* linked = dynamic_cast<QorCell*>(c->FindObjectFromTag(static_cast<unsigned long>(link->tag)));
  ASSERT_NE(linked, nullptr);
  EXPECT_TRUE(b->Contains(linked));
  auto* mark = static_cast<MarkAttr*>(b->GetDomain(1)->GetAttribute(MarkAttr::Def()->GetAttrId()));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->feature, 1234);
  // The unknown attribute comes back as bytes, and is written back unchanged.
  QorListPtrQorTpkAttribute attrs;
  linked->GetListAttribute(attrs);
  ASSERT_EQ(attrs.Size(), 1);
  auto* opaque = dynamic_cast<QorTpkOpaqueAttribute*>(attrs[1]);
  ASSERT_NE(opaque, nullptr);
  EXPECT_STREQ(opaque->GetDomainName(), "QORNOBODY");
  QorTpkStream s;
  opaque->Stream(s);
  ASSERT_EQ(s.GetSize(), 5u);
  EXPECT_EQ(s.GetBuffer()[4], 5);
  std::vector<unsigned char> again;
  ASSERT_EQ(QorWriteBody(b, again), 1);
  QorGeoFactory_var h = NewFactory();
  QorBody* b2 = QorReadBody(h, again.data(), again.size());
  ASSERT_NE(b2, nullptr);
  QorCell* linked2 = dynamic_cast<QorCell*>(h->FindGeometryFromTag(linkedTag));
  ASSERT_NE(linked2, nullptr);
  QorListPtrQorTpkAttribute attrs2;
  linked2->GetListAttribute(attrs2);
  ASSERT_EQ(attrs2.Size(), 1);
  // Reading into a factory where the tags are taken gives new tags, never duplicates.
  QorBody* dup = QorReadBody(g, bytes.data(), bytes.size());
  ASSERT_NE(dup, nullptr);
  EXPECT_NE(dup->GetPersistentTag(), bodyTag);
  EXPECT_EQ(g->FindGeometryFromTag(bodyTag), b);
}

TEST(Storage, DomainBinderLoadsTheAttributeLibrary)
{
  // Bytes of an attribute of the "QORGEOTEST" domain, whose library nothing has loaded yet.
  QorTpkStream pair;
  QorMathStream::WriteLong(pair, 7);
  QorMathStream::WriteLong(pair, 8);
  std::vector<unsigned char> bytes;
  {
    QorGeoFactory_var f = NewFactory();
    QorBody* b = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    b->PutAttribute(new QorTpkOpaqueAttribute("QORGEOTEST", "QorGeoTestPairAttr", pair.GetBuffer(), pair.GetSize()));
    ASSERT_EQ(QorWriteBody(b, bytes), 1);
  }
  ASSERT_EQ(QorFindAttributeDef("QORGEOTEST", "QorGeoTestPairAttr"), nullptr);
  QorGeoFactory_var g = NewFactory();
  QorBody* b = QorReadBody(g, bytes.data(), bytes.size());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(QorIsLibraryLoaded("QorGeoTestBinder"));
  QorTpkAttributeDef* def = QorFindAttributeDef("QORGEOTEST", "QorGeoTestPairAttr");
  ASSERT_NE(def, nullptr);
  QorTpkAttribute* a = b->GetAttribute(def->GetAttrId());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dynamic_cast<QorTpkOpaqueAttribute*>(a), nullptr);
  QorTpkStream out;
  static_cast<QorTpkStreamAttribute*>(a)->Stream(out);
  ASSERT_EQ(out.GetSize(), pair.GetSize());
  EXPECT_EQ(std::memcmp(out.GetBuffer(), pair.GetBuffer(), pair.GetSize()), 0);
}

TEST(Storage, MalformedBuffersAreRefused)
{
  QorGeoFactory_var f = NewFactory();
  std::vector<unsigned char> bytes;
  ASSERT_EQ(QorWriteBody(QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(1, 2, 3).Shape()), bytes), 1);
  int before = f->GetNumberOfBodies();
  for (std::size_t cut : {std::size_t(0), std::size_t(7), std::size_t(20), bytes.size() / 2, bytes.size() - 3}) {
    EXPECT_EQ(QorReadBody(f, bytes.data(), cut), nullptr) << cut;
  }
  std::vector<unsigned char> bad = bytes;
  bad[0] = 'X';
  EXPECT_EQ(QorReadBody(f, bad.data(), bad.size()), nullptr);
  // A damaged byte anywhere in the payload is caught by the checksum.
  for (std::size_t at : {std::size_t(24), bytes.size() / 3, bytes.size() - 1}) {
    std::vector<unsigned char> flipped = bytes;
    flipped[at] ^= 0x5A;
    EXPECT_EQ(QorReadBody(f, flipped.data(), flipped.size()), nullptr) << at;
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before);
}

TEST(Storage, FactoryRoundTripAndStepExport)
{
  QorGeoFactory_var f = NewFactory();
  QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  QorBody* second = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 2, 2, 2).Shape());
  std::vector<unsigned char> bytes;
  ASSERT_EQ(QorWriteFactory(f, bytes), 1);
  QorGeoFactory_var g = NewFactory();
  ASSERT_EQ(QorReadFactory(g, bytes.data(), bytes.size()), 2);
  QorListPtrQorBody bodies;
  g->GetBodies(bodies);
  ASSERT_EQ(bodies.Size(), 2);
  EXPECT_NEAR(bodies[2]->GetVolume(), 8.0, 1e-9);
  EXPECT_EQ(bodies[2]->GetPersistentTag(), second->GetPersistentTag());
  // New objects of the read factory never take a stored tag.
  EXPECT_GT(g->CreateBody()->GetPersistentTag(), f->CreateBody()->GetPersistentTag() - 1);

  std::string path = ::testing::TempDir() + "qor_geometry_export.step";
  ASSERT_EQ(QorExportStep(bodies, path.c_str()), 1);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ISO-10303-21"), std::string::npos);
  EXPECT_NE(text.find("MANIFOLD_SOLID_BREP"), std::string::npos);
  std::remove(path.c_str());
  EXPECT_EQ(QorExportStep(bodies, "/nonexistent-folder/x.step"), 0);
}
