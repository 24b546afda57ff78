// Storage of bodies: tags, domains, attributes (known, bound on load, unknown), tables of bodies sharing
// their cells, and STEP export.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include "QorTestSupport.h"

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

using Bytes = std::vector<unsigned char>;

// A stored body: 20 bytes of header, then the kernel shape's size and bytes, then the side table.
const std::size_t kShapeAt = 24;
std::size_t ShapeSize(const Bytes& b)
{
  std::int32_t n;
  std::memcpy(&n, &b[20], 4);
  return static_cast<std::size_t>(n);
}
// Position of a text in the kernel shape of a stored body.
std::size_t Find(const Bytes& b, const std::string& text)
{
  auto it = std::search(b.begin() + kShapeAt, b.begin() + static_cast<long>(kShapeAt + ShapeSize(b)), text.begin(), text.end());
  return static_cast<std::size_t>(it - b.begin());
}
// The stored body with its kernel shape replaced (sizes and checksum made right).
Bytes WithShape(const Bytes& b, const std::string& shape)
{
  const auto size = [](std::size_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
  std::string side(b.begin() + static_cast<long>(kShapeAt + ShapeSize(b)), b.end());
  std::string payload = size(shape.size()) + shape + side;
  std::string all = std::string(b.begin(), b.begin() + 12) + size(payload.size()) + std::string(4, '\0') + payload;
  Bytes out(all.begin(), all.end());
  EXPECT_TRUE(QorResealBody(out));
  return out;
}
template <class T> std::string Raw(T v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

Bytes ReadFile(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What a read body is made of: volume, cells per dimension, tags of the body and its cells.
struct Summary {
  double volume;
  std::vector<int> cells;
  std::vector<unsigned long> tags;
};
Summary Summarize(QorBody* b)
{
  Summary s{b->GetVolume(), {}, {b->GetPersistentTag()}};
  for (int d = 0; d <= 3; ++d) {
    QorListPtrQorCell l;
    b->GetAllCells(l, d);
    s.cells.push_back(l.Size());
    for (QorCell* c : l) s.tags.push_back(c->GetPersistentTag());
  }
  return s;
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

  TempDir tmp;
  std::string path = tmp.File("qor_geometry_export.step");
  ASSERT_EQ(QorExportStep(bodies, path.c_str()), 1);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ISO-10303-21"), std::string::npos);
  EXPECT_NE(text.find("MANIFOLD_SOLID_BREP"), std::string::npos);
  std::remove(path.c_str());
  EXPECT_EQ(QorExportStep(bodies, "/nonexistent-folder/x.step"), 0);
}

TEST(Storage, HostileKernelShapesAreRefusedWithoutCrashOrLargeAllocation)
{
  QorGeoFactory_var f = NewFactory();
  Bytes box;
  ASSERT_EQ(QorWriteBody(QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(1, 2, 3).Shape()), box), 1);
  const std::size_t shapeEnd = kShapeAt + ShapeSize(box);
  const std::string head = "\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 0\nCurve2ds 0\n";
  const std::string empty = "Polygon3D 0\nPolygonOnTriangulations 0\n";
  auto patched = [&](std::size_t at, const std::string& with) {
    Bytes b = box;
    std::memcpy(&b[at], with.data(), with.size());
    EXPECT_TRUE(QorResealBody(b));
    return b;
  };
  std::string nested = head + "Curves 1\n";
  for (int i = 0; i < 5000; ++i) nested += '\x08' + Raw(0.0) + Raw(1.0); // trimmed curves, each of the next
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      // The root compound's last child, then the root itself, with an orientation beyond EXTERNAL.
      {"child orientation", patched(shapeEnd - 19, "\x07")},
      {"root orientation", patched(shapeEnd - 9, "\x09")},
      {"shape type", patched(Find(box, "TShapes") + 11, "\x0C")},
      {"curve count", patched(Find(box, "Curves ") + 7, "9")},
      // The first coordinate of the first 2D line ("Curve2ds 24\n", its type byte, its point).
      {"nan coordinate", patched(Find(box, "Curve2ds") + 13, Raw(std::numeric_limits<double>::quiet_NaN()))},
      {"huge coordinate", patched(Find(box, "Curve2ds") + 13, Raw(1e300))},
      // Counts the kernel would allocate for before finding the bytes missing (gigabytes each).
      {"curve poles", WithShape(box, head + "Curves 1\n\x07" + std::string(2, '\0') + Raw<std::uint16_t>(3) +
                                         Raw<std::int32_t>(0x10000000) + Raw<std::int32_t>(2) + std::string(64, '\0'))},
      {"surface poles", WithShape(box, head + "Curves 0\n" + empty + "Surfaces 1\n\x09" + std::string(4, '\0') +
                                           Raw<std::uint16_t>(3) + Raw<std::uint16_t>(3) + Raw<std::int32_t>(65536) +
                                           Raw<std::int32_t>(65536) + Raw<std::int32_t>(2) + Raw<std::int32_t>(2))},
      {"triangulation nodes", WithShape(box, head + "Curves 0\n" + empty + "Surfaces 0\nTriangulations 1\n" +
                                                 Raw<std::int32_t>(0x7FFFFFFF) + Raw<std::int32_t>(1) + std::string(10, '\0'))},
      {"location ahead", WithShape(box, "\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 1\n\x02" +
                                            Raw<std::int32_t>(5) + Raw<std::int32_t>(1) + Raw<std::int32_t>(0))},
      // Directions the kernel would normalise into values that are not numbers: the first 2D line's, the
      // first plane's second axis made its first.
      {"zero direction", patched(Find(box, "Curve2ds") + 29, std::string(16, '\0'))},
      {"parallel axes", patched(Find(box, "Surfaces") + 60, std::string(box.begin() + static_cast<long>(Find(box, "Surfaces") + 36),
                                                                     box.begin() + static_cast<long>(Find(box, "Surfaces") + 60)))},
      // A product of locations that is the identity, which the reader leaves out of its table, and the
      // root's child placed by it.
      {"identity location", [&] {
         Bytes b = ReadFile(std::string(QOR_BODY_BLOBS) + "/located_box");
         std::string shape(b.begin() + kShapeAt, b.begin() + static_cast<long>(kShapeAt + ShapeSize(b)));
         std::size_t at = shape.find("Locations 1\n") + 12 + 1 + 96;
         shape.replace(shape.find("Locations 1\n"), 12, "Locations 2\n");
         shape.insert(at, "\x02" + Raw<std::int32_t>(1) + Raw<std::int32_t>(0) + Raw<std::int32_t>(0));
         shape.replace(shape.size() - 14, 4, Raw<std::int32_t>(2));
         return WithShape(b, shape);
       }()},
      {"deep nesting", WithShape(box, nested)},
  };
  int before = f->GetNumberOfBodies();
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QorReadBody(f, c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << c.what;
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before);
}

// Real bodies, and bodies the reader took but could not store again: a cell tag at the top of the 32 bits
// (the factory's next tags were not storable), axis components whose derived values were subnormal, a seam
// with a subnormal parameter range (the wire ordering never ended).
TEST(Storage, ReadBodiesAreWrittenAndReadBackTheSame)
{
  std::vector<std::pair<std::string, Bytes>> stored;
  for (const auto& e : std::filesystem::directory_iterator(QOR_BODY_BLOBS))
    stored.emplace_back(e.path().filename().string(), ReadFile(e.path()));
  ASSERT_GE(stored.size(), 5u);
  for (const auto& [name, bytes] : stored) {
    QorGeoFactory_var f = NewFactory();
    QorBody* b = QorReadBody(f, bytes.data(), bytes.size());
    ASSERT_NE(b, nullptr) << name;
    Summary first = Summarize(b);
    Bytes again;
    ASSERT_EQ(QorWriteBody(b, again), 1) << name;
    QorGeoFactory_var g = NewFactory();
    QorBody* b2 = QorReadBody(g, again.data(), again.size());
    ASSERT_NE(b2, nullptr) << name;
    Summary second = Summarize(b2);
    EXPECT_NEAR(second.volume, first.volume, 1e-9 * std::max(1.0, std::fabs(first.volume))) << name;
    EXPECT_EQ(second.cells, first.cells) << name;
    EXPECT_EQ(second.tags, first.tags) << name;
  }
}

namespace
{
// A chain of n bodies as consecutive results are: body k holds boxes 0..k, the same kernel shapes each
// time (a boolean keeps what it does not split).
std::vector<QorBody*> Chain(QorGeoFactory* f, int n)
{
  std::vector<TopoDS_Shape> boxes;
  std::vector<QorBody*> bodies;
  BRep_Builder b;
  for (int k = 0; k < n; ++k) {
    boxes.push_back(BRepPrimAPI_MakeBox(gp_Pnt(3.0 * k, 0, 0), 2, 1, 1).Shape());
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const TopoDS_Shape& s : boxes) b.Add(c, s);
    bodies.push_back(QorOcct::MakeBody(f, c));
  }
  return bodies;
}

// Each face of the body named by its box and its position in the box, the same in every body, except the
// first face, named by the body, and the second, left unnamed in the bodies of even number.
QorCellLabels FaceLabels(QorBody* b, int iBody)
{
  QorCellLabels r;
  QorListPtrQorCell faces;
  b->GetAllCells(faces, 2);
  for (int i = 1; i <= faces.Size(); ++i) {
    if (i == 2 && iBody % 2 == 0) continue;
    r.emplace_back(faces[i], i == 1 ? std::vector<std::string>{"Body." + std::to_string(iBody)}
                                    : std::vector<std::string>{"Box." + std::to_string((i - 1) / 6), "Face." + std::to_string((i - 1) % 6)});
  }
  return r;
}

Bytes ChainTable(int n, bool iLabels)
{
  QorGeoFactory_var f = NewFactory();
  QorBodyTableWriter w;
  std::vector<QorBody*> chain = Chain(f, n);
  for (std::size_t k = 0; k < chain.size(); ++k) {
    EXPECT_EQ(w.AddBody(chain[k]), static_cast<int>(k));
    if (iLabels) w.AddLabels(chain[k], FaceLabels(chain[k], static_cast<int>(k)));
  }
  Bytes bytes;
  EXPECT_TRUE(w.Write(bytes));
  return bytes;
}
} // namespace

// Bodies sharing cells are stored with each shape once: the table grows with what the bodies hold
// together, where bodies stored one by one grow with their count times their size.
TEST(StorageTable, SharedCellsAreStoredOnce)
{
  const Bytes five = ChainTable(5, false), twenty = ChainTable(20, false);
  std::size_t oneByOne = 0;
  {
    QorGeoFactory_var f = NewFactory();
    for (QorBody* b : Chain(f, 20)) {
      Bytes one;
      ASSERT_EQ(QorWriteBody(b, one), 1);
      oneByOne += one.size();
    }
  }
  // 4 times the boxes: about 4 times the bytes (per body, a few bytes per domain).
  EXPECT_LT(twenty.size(), 5 * five.size());
  EXPECT_LT(10 * twenty.size(), oneByOne);
  // Labels that repeat from body to body cost what differs.
  const Bytes labelled5 = ChainTable(5, true), labelled20 = ChainTable(20, true);
  EXPECT_LT(labelled20.size() - twenty.size(), 5 * (labelled5.size() - five.size()));
}

TEST(StorageTable, BodiesCellsTagsAttributesAndLabelsComeBack)
{
  Bytes bytes;
  std::vector<double> volumes;
  std::vector<std::vector<unsigned long>> tags;
  unsigned long carrierTag = 0;
  {
    QorGeoFactory_var f = NewFactory();
    std::vector<QorBody*> chain = Chain(f, 3);
    QorListPtrQorCell faces;
    chain[0]->GetAllCells(faces, 2);
    auto* link = new LinkAttr;
    link->tag = 77;
    faces[2]->PutAttribute(link);
    carrierTag = faces[2]->GetPersistentTag();
    auto* mark = new MarkAttr;
    mark->feature = 1234;
    chain[2]->GetDomain(1)->PutAttribute(mark);
    QorBodyTableWriter w;
    for (QorBody* b : chain) {
      w.AddBody(b);
      volumes.push_back(b->GetVolume());
      tags.push_back(Summarize(b).tags);
    }
    EXPECT_EQ(w.AddLabels(chain[2], FaceLabels(chain[2], 2)), 0);
    EXPECT_EQ(w.AddLabels(chain[1], FaceLabels(chain[1], 1)), 1);
    EXPECT_EQ(w.AddBody(chain[1]), 1);
    ASSERT_TRUE(w.Write(bytes));
  }
  std::string reason;
  EXPECT_TRUE(QorBodyTable::Check(bytes.data(), bytes.size(), &reason)) << reason;
  std::unique_ptr<QorBodyTable> t = QorBodyTable::Read(bytes.data(), bytes.size(), &reason);
  ASSERT_TRUE(t) << reason;
  ASSERT_EQ(t->GetBodyCount(), 3);
  ASSERT_EQ(t->GetLabelSetCount(), 2);
  QorGeoFactory_var g = NewFactory();
  std::vector<QorBody*> made;
  for (int i = 0; i < 3; ++i) {
    made.push_back(t->MakeBody(g, i));
    ASSERT_NE(made.back(), nullptr);
    EXPECT_NEAR(made.back()->GetVolume(), volumes[static_cast<std::size_t>(i)], 1e-9);
    EXPECT_EQ(made.back()->Check(), 0);
    EXPECT_EQ(Summarize(made.back()).tags, tags[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(t->MakeBody(g, 3), nullptr);
  // The cells the bodies shared are shared again.
  QorListPtrQorCell first, last;
  made[0]->GetAllCells(first, 2);
  made[2]->GetAllCells(last, 2);
  for (QorCell* c : first) EXPECT_TRUE(made[2]->Contains(c));
  auto* link = static_cast<LinkAttr*>(g->FindGeometryFromTag(carrierTag)->GetAttribute(LinkAttr::Def()->GetAttrId()));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->tag, 77);
  auto* mark = static_cast<MarkAttr*>(made[2]->GetDomain(1)->GetAttribute(MarkAttr::Def()->GetAttrId()));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->feature, 1234);
  // Each set gives its own labels, on the body it names.
  for (int set : {0, 1}) {
    QorBody* b = made[static_cast<std::size_t>(2 - set)];
    EXPECT_EQ(t->GetLabelBody(set), 2 - set);
    QorCellLabels got, want = FaceLabels(b, 2 - set);
    ASSERT_TRUE(t->GetLabels(set, b, got));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << set;
  }
}

// A damaged or cut table is refused, by the check as by the reader, with a reason; never read in part.
TEST(StorageTable, DamagedTablesAreRefusedWithTheirReason)
{
  const Bytes good = ChainTable(3, true);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  // The payload changed, sealed again (deflated, checksum made right).
  const auto payload = [](const std::function<void(Bytes&)>& iChange) {
    return [iChange](Bytes& b) {
      Bytes raw;
      ASSERT_TRUE(QorBodyTablePayload(b, raw));
      iChange(raw);
      b = QorSealBodyTable(raw);
    };
  };
  const std::vector<Case> cases = {
      {"magic", [](Bytes& b) { b[1] = 'X'; }, "not a table"},
      {"version", [](Bytes& b) { b[8] = 2; }, "version"},
      {"stored byte", [](Bytes& b) { b[b.size() / 2] ^= 0x5A; }, "checksum"},
      {"cut", [](Bytes& b) { b.resize(b.size() - 1); }, "truncated"},
      {"header only", [](Bytes& b) { b.resize(32); }, "truncated"},
      {"half a header", [](Bytes& b) { b.resize(20); }, "truncated"},
      {"trailing byte", [](Bytes& b) { b.push_back(0); }, "follow"},
      {"inflated size", [](Bytes& b) { b[24] ^= 1; }, "content is damaged"},
      {"count past the end", payload([](Bytes& r) { r[0] = 0xFF, r[1] = 0xFF, r[2] = 0x7F; }), "exceeds"},
      {"payload cut", payload([](Bytes& r) { r.resize(r.size() - 3); }), "truncated"},
      {"byte after the payload", payload([](Bytes& r) { r.push_back(0); }), "follow"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    std::string checked, read;
    EXPECT_FALSE(QorBodyTable::Check(b.data(), b.size(), &checked)) << c.what;
    EXPECT_EQ(QorBodyTable::Read(b.data(), b.size(), &read), nullptr) << c.what;
    EXPECT_NE(checked.find(c.reason), std::string::npos) << c.what << ": " << checked;
    EXPECT_EQ(checked, read) << c.what;
  }
  // Every cut is refused.
  for (std::size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(QorBodyTable::Check(good.data(), n)) << n;
}
