// Storage of bodies (kernel binary shape + side table of domains, tags and attributes) and STEP export.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorCrc32.h"
#include "Kernbase/QorStream.h"
#include "Kernbase/QorUnicodeString.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <zlib.h>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <new>
#include <sstream>
#include <unordered_map>

// Declared by the topology sources.
TopoDS_Shape QorBuildDomainShape(QorDomain* iDomain);
void QorEnsureBounds(const QorCell* iCell);

namespace
{
const char kMagic[8] = {'Q', 'O', 'R', 'B', 'O', 'D', 'Y', '1'};
const char kFactoryMagic[8] = {'Q', 'O', 'R', 'G', 'E', 'O', 'F', '1'};
// The readers accept exactly this value, so a change to the layout of a body or factory record
// needs a new number.
const long kVersion = 1;
// Highest stored tag taken back: the factory's next tags must stay within the 32 bits a body stores.
const unsigned long kLastRestoredTag = 0x3FFFFFFFUL;

// Gives an object a stored tag unless another live object of the factory has it.
void RestoreTag(QorGeometry* g, long tag)
{
  if (!g || tag <= 0 || static_cast<unsigned long>(tag) > kLastRestoredTag) return;
  QorGeoFactory* f = g->GetContainer();
  if (!f) return;
  QorGeoFactoryData* fd = f->GetFactoryData();
  QorGeometryData* gd = g->GetGeometryData();
  unsigned long t = static_cast<unsigned long>(tag);
  if (gd->tag == t) return;
  auto it = fd->byTag.find(t);
  if (it != fd->byTag.end()) return; // taken: the object keeps its new tag
  // The old entry goes before the new one is made, so the object is not registered under two tags.
  fd->byTag.erase(gd->tag);
  gd->tag = t;
  fd->byTag[t] = g;
  // The counter must stay beyond a restored tag, or a later object would get the same one. With
  // nextTag 10, restoring 25 moves it to 26, while restoring 5 leaves it at 10.
  if (fd->nextTag <= t) fd->nextTag = t + 1;
}

// A read cell's tags put back: its own, its geometry's (an edge's curve and 3D curve, a face's surface, a
// vertex's point) and its bounding domains'.
void RestoreCellTags(QorCell* c, long tag, long geomTag, long geom3dTag, const std::vector<long>& boundTags)
{
  RestoreTag(c, tag);
  // A geometry tag of 0 means that no geometry had been handed out for the cell when it was
  // written, so none is asked for here.
  if (geomTag) {
    QorGeometry* g = nullptr;
    if (auto* e = dynamic_cast<QorEdge*>(c)) {
      QorEdgeCurve* ec = e->GetCurve();
      g = ec;
      if (ec && geom3dTag) RestoreTag(ec->GetCurve3D(), geom3dTag);
    } else if (auto* f = dynamic_cast<QorFace*>(c)) {
      g = f->GetSurface();
    } else if (auto* v = dynamic_cast<QorVertex*>(c)) {
      g = v->GetPoint();
    }
    RestoreTag(g, geomTag);
  }
  if (!boundTags.empty()) {
    QorEnsureBounds(c);
    auto& b = c->GetCellData()->bounds;
    // Tags are paired with bounding domains by position. If the two lists differ in length, the
    // surplus on either side is ignored.
    for (std::size_t k = 0; k < boundTags.size() && k < b.size(); ++k) RestoreTag(b[k], boundTags[k]);
  }
}

// Names where an attribute hangs, in numbers a reader can resolve without pointers. Positions of
// domains and bounding domains count from 1; fields a kind does not use are 0.
struct Owner {
  long kind; // 0 body, 1 body domain, 2 cell, 3 bounding domain of a cell
  long ref;  // domain position / cell shape index
  long ref2; // bounding domain position
  QorGeometry* object;
};

// Writes that remember a failure (a value beyond 32 bits), so that a body is never stored half written.
struct Out {
  QorMemoryStream s;
  bool ok = true;
  // After the first failure the short circuit skips further writes, so callers can write a whole
  // record and test ok once at the end.
  void Long(long v) { ok = ok && s.WriteLong(v) == S_OK; }
  void Bytes(const void* p, std::size_t n) { ok = ok && s.WriteBytes(p, n) == S_OK; }
  void String(const QorUnicodeString& t) { ok = ok && s.WriteString(t) == S_OK; }
};

// The count has to precede the records, so the owners are walked twice. Both passes must apply the
// same filter, persistent and streamable, or the count would not match what follows.
void WriteAttributes(Out& s, const std::vector<Owner>& owners)
{
  long count = 0;
  for (const Owner& o : owners) {
    QorListPtrQorTpkAttribute attrs;
    o.object->GetListAttribute(attrs);
    for (QorTpkAttribute* a : attrs)
      if (a->IsPersistent() && dynamic_cast<QorTpkStreamAttribute*>(a)) ++count;
  }
  s.Long(count);
  for (const Owner& o : owners) {
    QorListPtrQorTpkAttribute attrs;
    o.object->GetListAttribute(attrs);
    for (QorTpkAttribute* a : attrs) {
      auto* sa = dynamic_cast<QorTpkStreamAttribute*>(a);
      if (!a->IsPersistent() || !sa) continue;
      const QorTpkAttrId* id = sa->GetTpkAttrId();
      QorTpkStream bytes;
      sa->Stream(bytes);
      s.Long(o.kind);
      s.Long(o.ref);
      s.Long(o.ref2);
      s.String(QorUnicodeString(id && id->domainName ? id->domainName : ""));
      s.String(QorUnicodeString(id && id->className ? id->className : ""));
      // The size goes before the bytes, so that a reader can step over or keep an attribute whose
      // class it does not know.
      s.Long(static_cast<long>(bytes.GetSize()));
      if (bytes.GetSize()) s.Bytes(bytes.GetBuffer(), bytes.GetSize());
    }
  }
}

bool ReadLong(QorMemoryStream& s, long& v) { return s.ReadLong(v) == S_OK; }
} // namespace

namespace {
// The compound a body is stored as: one child per domain (an empty compound for an empty one).
TopoDS_Compound BodyCompound(QorBody* iBody)
{
  BRep_Builder b;
  TopoDS_Compound comp;
  b.MakeCompound(comp);
  int nd = iBody->GetNumberOfDomains();
  for (int i = 1; i <= nd; ++i) {
    TopoDS_Shape ds = QorBuildDomainShape(iBody->GetDomain(i));
    // An empty compound stands in for a null shape, so that child i of the compound remains domain
    // i; the reader pairs them by position and refuses a body whose counts differ.
    if (ds.IsNull()) {
      TopoDS_Compound empty;
      b.MakeCompound(empty);
      ds = empty;
    }
    b.Add(comp, ds);
  }
  return comp;
}
}  // namespace

// Appends one record to oBytes and returns 1, or returns 0 with oBytes unchanged, because the
// header and payload are inserted only after everything has been written to separate streams.
int QorWriteBody(QorBody* iBody, std::vector<unsigned char>& oBytes)
{
  if (!iBody) return 0;
  try {
    iBody->Complete();
    // One compound child per domain, so that reading finds each domain's shape again.
    const TopoDS_Compound comp = BodyCompound(iBody);
    std::ostringstream shapeBytes(std::ios::binary);
    // The two false flags leave triangulations and their normals out of the stored shape; only
    // exact geometry and topology are kept.
    BinTools::Write(comp, shapeBytes, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    std::string sb = shapeBytes.str();

    // Shapes are referred to by their position in this map. The reader maps the compound it reads
    // back in the same traversal, so the numbers agree without being stored.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(comp, map);

    Out out; // the payload, after the header
    out.Long(static_cast<long>(sb.size()));
    out.Bytes(sb.data(), sb.size());
    out.Long(static_cast<long>(iBody->GetPersistentTag()));
    std::vector<Owner> owners{{0, 0, 0, iBody}};
    const int nd = iBody->GetNumberOfDomains();
    out.Long(nd);
    for (int i = 1; i <= nd; ++i) {
      QorDomain* d = iBody->GetDomain(i);
      int dim, k1, k2;
      d->GetDefinition(dim, k1, k2);
      out.Long(static_cast<long>(d->GetPersistentTag()));
      out.Long(dim);
      out.Long(k1);
      out.Long(k2);
      out.Long(d->GetNumberOfCells());
      for (int j = 1; j <= d->GetNumberOfCells(); ++j) {
        short o = 1;
        QorCell* c = d->GetCell(j, &o);
        out.Long(map.FindIndex(QorOcct::CellShape(c)));
        out.Long(o);
      }
      owners.push_back({1, i, 0, d});
    }
    // Cells: tags, orientation of the cell's own shape, geometry handed out and bounding domains made.
    std::vector<QorCell*> cells;
    // Cells are recorded by rising dimension, vertices first, and the reader makes them in the
    // order of the records.
    for (int dim = 0; dim <= 3; ++dim) {
      QorListPtrQorCell l;
      iBody->GetAllCells(l, dim);
      for (QorCell* c : l) cells.push_back(c);
    }
    out.Long(static_cast<long>(cells.size()));
    for (QorCell* c : cells) {
      QorCellData* cd = c->GetCellData();
      long index = map.FindIndex(cd->shape);
      out.Long(index);
      // The map finds a shape whatever its orientation, so the index does not tell which way round
      // the cell's own shape was; this flag does.
      out.Long(cd->shape.Orientation() == TopAbs_REVERSED ? 1 : 0);
      out.Long(static_cast<long>(c->GetPersistentTag()));
      long geomTag = 0, geom3dTag = 0;
      // Only geometry that already exists is recorded; writing does not make any.
      if (cd->geometry) {
        geomTag = static_cast<long>(cd->geometry->GetPersistentTag());
        if (auto* ec = dynamic_cast<QorEdgeCurve*>(cd->geometry))
          if (ec->GetCurve3D()) geom3dTag = static_cast<long>(ec->GetCurve3D()->GetPersistentTag());
      }
      out.Long(geomTag);
      out.Long(geom3dTag);
      // Bounding domains that were not built yet count as none, which saves building them merely
      // to store them.
      long nb = cd->boundsBuilt ? static_cast<long>(cd->bounds.size()) : 0;
      out.Long(nb);
      for (long k = 0; k < nb; ++k) {
        out.Long(static_cast<long>(cd->bounds[k]->GetPersistentTag()));
        // The position is stored from 1, as GetBoundingDomain is later called with it.
        owners.push_back({3, index, k + 1, cd->bounds[k]});
      }
      owners.push_back({2, index, 0, c});
    }
    WriteAttributes(out, owners);
    if (!out.ok) return 0;
    const QorMemoryStream& s = out.s;
    // Header: magic, version, payload size and checksum (32-bit values), then the payload.
    QorMemoryStream h;
    h.WriteBytes(kMagic, sizeof kMagic);
    h.WriteLong(kVersion);
    if (s.GetSize() > 0x7FFFFFFFu) return 0;
    h.WriteLong(static_cast<long>(s.GetSize()));
    unsigned long crc = QorCrc32(s.GetBuffer(), s.GetSize());
    // The checksum uses all 32 bits, so it is laid out by hand, lowest byte first: 0x12345678
    // becomes 78 56 34 12. ReadBodyFrom and QorResealBody depend on this order.
    unsigned char c4[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                           static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    h.WriteBytes(c4, 4);
    oBytes.insert(oBytes.end(), h.GetBuffer(), h.GetBuffer() + h.GetSize());
    oBytes.insert(oBytes.end(), s.GetBuffer(), s.GetBuffer() + s.GetSize());
    return 1;
  } catch (Standard_Failure&) {
    return 0;
  }
}

// Works in stages: header and checksum, shape, plain records, then cells, domains and attributes.
// Records are read into local structures before cells are made, so a cut record list costs no more
// than removing the empty body.
static QorBody* ReadBodyFrom(QorGeoFactory* iFactory, QorMemoryStream& in)
{
  char magic[8];
  if (in.ReadBytes(magic, sizeof magic) != S_OK || std::memcmp(magic, kMagic, sizeof magic) != 0) return nullptr;
  long version = 0, payload = 0;
  unsigned char c4[4];
  if (!ReadLong(in, version) || version != kVersion || !ReadLong(in, payload) || payload < 0 ||
      in.ReadBytes(c4, 4) != S_OK || static_cast<std::size_t>(payload) > in.GetRemaining())
    return nullptr;
  const unsigned char* data = in.GetBuffer() + in.GetReadPosition();
  unsigned long crc = c4[0] | (static_cast<unsigned long>(c4[1]) << 8) | (static_cast<unsigned long>(c4[2]) << 16) |
                      (static_cast<unsigned long>(c4[3]) << 24);
  // The checksum is taken over the bytes in place, before any of them is interpreted.
  if (QorCrc32(data, static_cast<std::size_t>(payload)) != crc) return nullptr;
  // The outer stream is moved past the payload, while the parsing below uses a stream of exactly
  // that many bytes and so cannot run into what follows the body.
  in.SetReadPosition(in.GetReadPosition() + static_cast<std::size_t>(payload));
  QorMemoryStream s(data, static_cast<std::size_t>(payload));
  long shapeSize = 0;
  if (!ReadLong(s, shapeSize) || shapeSize < 0 || static_cast<std::size_t>(shapeSize) > s.GetRemaining()) return nullptr;
  std::string sb(static_cast<std::size_t>(shapeSize), '\0');
  if (shapeSize && s.ReadBytes(sb.data(), sb.size()) != S_OK) return nullptr;
  // The kernel's reader trusts the bytes: they are walked first, and what it builds is checked before use.
  if (!QorScanShapeBytes(sb.data(), sb.size())) return nullptr;
  TopoDS_Shape comp;
  try {
    std::istringstream in(sb, std::ios::binary);
    BinTools::Read(comp, in);
  } catch (Standard_Failure&) {
    // A failure of the kernel's reader, and below it a refused allocation caused by an absurd
    // count in the data, both make the body unreadable instead of leaving through the caller.
    return nullptr;
  } catch (std::bad_alloc&) {
    return nullptr;
  }
  if (comp.IsNull() || comp.ShapeType() != TopAbs_COMPOUND || !QorSoundShape(comp)) return nullptr;
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(comp, map);
  std::vector<TopoDS_Shape> children;
  for (TopoDS_Iterator it(comp); it.More(); it.Next()) children.push_back(it.Value());

  long bodyTag = 0, nd = 0;
  // The compound must have one child per domain record, since children[i] is later given to the
  // i-th domain without another test.
  if (!ReadLong(s, bodyTag) || !ReadLong(s, nd) || nd < 0 || nd != static_cast<long>(children.size())) return nullptr;

  QorBody_var body = iFactory->CreateBody();
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  // Finds or makes the cell of a shape index; an index outside 1 to Extent gives an empty result.
  // A cell the factory already has for the shape is shared, with its orientation left as it is.
  auto cellAt = [&](long index, long reversed) -> QorCell_var {
    if (index < 1 || index > map.Extent()) return QorCell_var();
    const TopoDS_Shape& sh = map(static_cast<int>(index));
    QorCell* existing = QorOcct::FindCell(iFactory, sh);
    if (existing) return QorCell_var(existing);
    QorCell_var c = QorOcct::Cell(iFactory, sh);
    if (c && reversed) {
      QorCellData* cd = c->GetCellData();
      // The factory's table is keyed by the shape, so the entry is taken out before the shape is
      // reversed and bound again afterwards, which keeps key and cell in step.
      fd->cells.UnBind(cd->shape);
      cd->shape = cd->shape.Reversed();
      fd->cells.Bind(cd->shape, c.Ptr());
    }
    return c;
  };

  // Cells come after domains in the buffer: read the domain records first, make them afterwards.
  struct DomRec {
    long tag, dim, k1, k2;
    std::vector<std::pair<long, long>> uses;
  };
  std::vector<DomRec> doms(static_cast<std::size_t>(nd));
  bool ok = true;
  for (auto& d : doms) {
    long n = 0;
    // A use takes more than one byte, so a count above the bytes that remain cannot be true and is
    // refused before the loop starts. The same test guards the cell, bound and attribute counts.
    ok = ok && ReadLong(s, d.tag) && ReadLong(s, d.dim) && ReadLong(s, d.k1) && ReadLong(s, d.k2) && ReadLong(s, n) &&
         n >= 0 && static_cast<std::size_t>(n) <= s.GetRemaining();
    for (long j = 0; ok && j < n; ++j) {
      long idx = 0, o = 0;
      ok = ReadLong(s, idx) && ReadLong(s, o);
      d.uses.emplace_back(idx, o);
    }
    if (!ok) break;
  }
  struct CellRec {
    long index, reversed, tag, geomTag, geom3dTag;
    std::vector<long> boundTags;
  };
  long nc = 0;
  ok = ok && ReadLong(s, nc) && nc >= 0 && static_cast<std::size_t>(nc) <= s.GetRemaining();
  std::vector<CellRec> cellRecs;
  for (long i = 0; ok && i < nc; ++i) {
    CellRec r{};
    long nb = 0;
    ok = ReadLong(s, r.index) && ReadLong(s, r.reversed) && ReadLong(s, r.tag) && ReadLong(s, r.geomTag) &&
         ReadLong(s, r.geom3dTag) && ReadLong(s, nb) && nb >= 0 && static_cast<std::size_t>(nb) <= s.GetRemaining();
    for (long k = 0; ok && k < nb; ++k) {
      long t = 0;
      ok = ReadLong(s, t);
      r.boundTags.push_back(t);
    }
    cellRecs.push_back(r);
  }
  if (!ok) {
    // The body already exists in the factory by now, so every failure from here on has to remove
    // it.
    iFactory->Remove(body, 0);
    return nullptr;
  }
  // Cells first (their own orientation), then domains.
  std::unordered_map<long, QorCell*> byIndex;
  // Holds a reference to each cell made, because byIndex has bare pointers and the domains take
  // their own references only later.
  std::vector<QorCell_var> keep;
  for (const CellRec& r : cellRecs) {
    QorCell_var c = cellAt(r.index, r.reversed);
    if (!c) continue;
    keep.push_back(c);
    byIndex[r.index] = c.Ptr();
    RestoreCellTags(c, r.tag, r.geomTag, r.geom3dTag, r.boundTags);
  }
  for (std::size_t i = 0; i < doms.size(); ++i) {
    const DomRec& d = doms[i];
    QorDomain* dom = body->CreateDomain(static_cast<int>(d.dim), static_cast<int>(d.k1), static_cast<int>(d.k2));
    for (auto& u : d.uses) {
      QorCell* c = nullptr;
      auto it = byIndex.find(u.first);
      if (it != byIndex.end()) c = it->second;
      // A use whose shape has no usable cell record still gets its cell, made without reversal.
      QorCell_var cv = c ? QorCell_var(c) : cellAt(u.first, 0);
      if (cv) {
        // Anything other than -1 is taken as 1, so the list holds no third orientation.
        dom->GetDomainData()->uses.emplace_back(cv.Ptr(), static_cast<short>(u.second == -1 ? -1 : 1));
        // The list of uses stores a bare pointer, so the domain's reference is added by hand.
        cv->AddRef();
      }
    }
    // The domain takes the stored child as its shape and is marked as coming from the kernel, so
    // the shape and the list of uses describe the same thing.
    dom->GetDomainData()->shape = children[i];
    dom->GetDomainData()->fromKernel = true;
    body->AddDomain(dom);
    RestoreTag(dom, d.tag);
  }
  RestoreTag(body, bodyTag);
  // Attributes.
  long na = 0;
  if (!ReadLong(s, na) || na < 0 || static_cast<std::size_t>(na) > s.GetRemaining()) {
    iFactory->Remove(body, 0);
    return nullptr;
  }
  for (long i = 0; i < na; ++i) {
    long kind = 0, ref = 0, ref2 = 0, n = 0;
    QorUnicodeString domain, cls;
    std::vector<unsigned char> bytes;
    bool good = ReadLong(s, kind) && ReadLong(s, ref) && ReadLong(s, ref2) && s.ReadString(domain) == S_OK &&
                s.ReadString(cls) == S_OK && ReadLong(s, n) && n >= 0 && static_cast<std::size_t>(n) <= s.GetRemaining();
    // The buffer is sized only after the length has been checked against the remaining bytes.
    if (good) {
      bytes.resize(static_cast<std::size_t>(n));
      good = !n || s.ReadBytes(bytes.data(), bytes.size()) == S_OK;
    }
    if (!good) {
      // A cut buffer: nothing of it is kept.
      iFactory->Remove(body, 0);
      return nullptr;
    }
    QorGeometry* owner = nullptr;
    if (kind == 0) owner = body;
    else if (kind == 1) owner = body->GetDomain(static_cast<int>(ref));
    else if (kind == 2 || kind == 3) {
      auto it = byIndex.find(ref);
      if (it != byIndex.end()) owner = kind == 2 ? static_cast<QorGeometry*>(it->second) : it->second->GetBoundingDomain(static_cast<int>(ref2));
    }
    // An attribute whose owner was not found is dropped. Its bytes have been consumed already, so
    // the next record starts at the right place.
    if (!owner) continue;
    std::string dn = domain.CastToCharPtr(), cn = cls.CastToCharPtr();
    QorTpkStreamAttribute* a = nullptr;
    if (QorTpkAttributeDef* def = QorFindOrBindAttributeDef(dn.c_str(), cn.c_str())) a = def->CreateEmpty();
    // The attribute gets a stream with its own bytes only, so an UnStream that reads too much or
    // too little does not disturb the records after it.
    QorTpkStream as(bytes.data(), bytes.size());
    if (a) a->UnStream(as);
    else a = new QorTpkOpaqueAttribute(dn.c_str(), cn.c_str(), bytes.data(), bytes.size());
    owner->PutAttribute(a);
  }
  // The body's shape is the stored one: nothing to rebuild.
  QorBodyData* bd = body->GetBodyData();
  bd->shape = comp;
  // The edit count and cell stamp are taken now, after the last domain, tag and attribute, so that
  // they match the stored shape.
  bd->shapeEdits = bd->edits;
  bd->shapeCellStamp = QorCellEditStamp();
  bd->frozen = true;
  bd->completed = true;
  return body.Ptr();
}

// Recomputes the checksum of one body record whose payload was changed in place. The payload size
// in the header is taken as it stands, so the change must not alter the length.
bool QorResealBody(std::vector<unsigned char>& ioBytes)
{
  // Three 32-bit values follow the eight bytes of the magic: 8 + 12 = 20 bytes before the payload.
  const std::size_t head = sizeof kMagic + 12; // magic, version, payload size, checksum
  if (ioBytes.size() < head || std::memcmp(ioBytes.data(), kMagic, sizeof kMagic) != 0) return false;
  QorMemoryStream s(ioBytes.data() + sizeof kMagic, 8);
  long version = 0, payload = 0;
  if (!ReadLong(s, version) || !ReadLong(s, payload) || payload < 0 ||
      static_cast<std::size_t>(payload) > ioBytes.size() - head)
    return false;
  unsigned long crc = QorCrc32(ioBytes.data() + head, static_cast<std::size_t>(payload));
  // The checksum sits behind the magic, version and size, at bytes 16 to 19, lowest byte first.
  for (int i = 0; i < 4; ++i) ioBytes[sizeof kMagic + 8 + i] = static_cast<unsigned char>(crc >> (8 * i));
  return true;
}

// oUsed receives the read position whether or not a body came out; after a success it is the
// length of the whole record, 20 bytes plus the payload.
QorBody* QorReadBody(QorGeoFactory* iFactory, const void* iBytes, std::size_t iCount, std::size_t* oUsed)
{
  if (!iFactory || !iBytes) return nullptr;
  QorMemoryStream s(iBytes, iCount);
  QorBody* b = ReadBodyFrom(iFactory, s);
  if (oUsed) *oUsed = s.GetReadPosition();
  return b;
}

// Layout: magic, version, next tag, number of bodies, then each body behind its length. A body
// that fails gives 0 with the header and earlier bodies already appended, so the caller must
// discard oBytes then.
int QorWriteFactory(QorGeoFactory* iFactory, std::vector<unsigned char>& oBytes)
{
  if (!iFactory) return 0;
  QorListPtrQorBody bodies;
  iFactory->GetBodies(bodies);
  QorMemoryStream s;
  s.WriteBytes(kFactoryMagic, sizeof kFactoryMagic);
  s.WriteLong(kVersion);
  s.WriteLong(static_cast<long>(iFactory->GetFactoryData()->nextTag));
  s.WriteLong(bodies.Size());
  oBytes.insert(oBytes.end(), s.GetBuffer(), s.GetBuffer() + s.GetSize());
  for (QorBody* b : bodies) {
    // The body is built apart because its length has to be written in front of it.
    std::vector<unsigned char> one;
    if (!QorWriteBody(b, one)) return 0;
    QorMemoryStream len;
    len.WriteLong(static_cast<long>(one.size()));
    oBytes.insert(oBytes.end(), len.GetBuffer(), len.GetBuffer() + len.GetSize());
    oBytes.insert(oBytes.end(), one.begin(), one.end());
  }
  return 1;
}

// Returns the number of bodies read, or -1 when the header or a body is unusable; bodies made
// before that point remain in the factory.
int QorReadFactory(QorGeoFactory* iFactory, const void* iBytes, std::size_t iCount)
{
  if (!iFactory || !iBytes) return -1;
  QorMemoryStream s(iBytes, iCount);
  char magic[8];
  long version = 0, nextTag = 0, n = 0;
  if (s.ReadBytes(magic, sizeof magic) != S_OK || std::memcmp(magic, kFactoryMagic, sizeof magic) != 0 ||
      !ReadLong(s, version) || version != kVersion || !ReadLong(s, nextTag) || !ReadLong(s, n) || n < 0)
    return -1;
  int read = 0;
  for (long i = 0; i < n; ++i) {
    long len = 0;
    if (!ReadLong(s, len) || len < 0 || static_cast<std::size_t>(len) > s.GetRemaining()) return -1;
    std::size_t start = s.GetReadPosition();
    QorMemoryStream one(static_cast<const unsigned char*>(iBytes) + start, static_cast<std::size_t>(len));
    if (!ReadBodyFrom(iFactory, one)) return -1;
    // The next body is located from the stored length, not from how far the last one was read.
    s.SetReadPosition(start + static_cast<std::size_t>(len));
    ++read;
  }
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  // The counter is only raised, and only once the bodies are in. The upper bound is one above the
  // highest tag that can be restored, because the counter names the next free tag.
  if (nextTag > 0 && static_cast<unsigned long>(nextTag) <= kLastRestoredTag + 1 &&
      fd->nextTag < static_cast<unsigned long>(nextTag))
    fd->nextTag = static_cast<unsigned long>(nextTag);
  return read;
}

// ---------------------------------------------------------------------------------------------------
// Bodies stored together.

namespace
{
const char kTableMagic[8] = {'Q', 'O', 'R', 'B', 'T', 'A', 'B', '\n'};
const uint32_t kTableVersion = 1;
// Magic, version, stored payload size, checksum of the stored payload, size of the payload inflated.
const std::size_t kTableHead = 8 + 4 + 8 + 4 + 8;
// Deflate makes at most about 1,032 bytes of one: a larger inflated size is a damaged header.
const uint64_t kMostInflation = 1100;

struct TableOut {
  std::vector<unsigned char> b;
  // Writes seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes
  // AC 02, and values below 128 take one byte.
  void Var(uint64_t v)
  {
    while (v >= 0x80) {
      b.push_back(static_cast<unsigned char>(v | 0x80));
      v >>= 7;
    }
    b.push_back(static_cast<unsigned char>(v));
  }
  // Interleaves signs so that small negative numbers stay short: 0, -1, 1, -2 become 0, 1, 2, 3. A
  // negative number passed straight to Var would take ten bytes.
  void Svar(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void Bytes(const void* p, std::size_t n)
  {
    const auto* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
  }
  void Str(const std::string& s)
  {
    Var(s.size());
    Bytes(s.data(), s.size());
  }
  // Fixed width, lowest byte first, for the header, whose fields must lie at known offsets.
  void Fixed(uint64_t v, int n)
  {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
};

// A fault of the table's bytes, with its reason.
struct TableDamaged {
  // The reason points to a string literal, so the exception owns nothing and can be copied freely.
  const char* reason;
};

// Reads what TableOut writes and throws TableDamaged when the bytes do not fit. It borrows the
// buffer, which must outlive it, and keeps at no larger than n, so Remaining cannot wrap.
struct TableIn {
  const unsigned char* p;
  std::size_t n, at = 0;
  std::size_t Remaining() const { return n - at; }
  uint64_t Var()
  {
    uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (at >= n) throw TableDamaged{"the table is truncated"};
      unsigned char c = p[at++];
      // Nine bytes supply 63 bits, so the tenth may add a single one; a larger value would not fit
      // into 64 bits.
      if (shift == 63 && c > 1) throw TableDamaged{"a number is too large"};
      v |= static_cast<uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    throw TableDamaged{"a number is too long"};
  }
  // A count of items of at least one byte each, checked against the bytes that remain.
  std::size_t Count()
  {
    uint64_t v = Var();
    if (v > Remaining()) throw TableDamaged{"a count exceeds the table"};
    // Because the count cannot exceed the bytes left, a resize made from it is bounded by the size
    // of the table.
    return static_cast<std::size_t>(v);
  }
  // An index below a bound.
  std::size_t Index(std::size_t iBound)
  {
    uint64_t v = Var();
    if (v >= iBound) throw TableDamaged{"an index is out of range"};
    return static_cast<std::size_t>(v);
  }
  long Long32()
  {
    uint64_t v = Var();
    if (v > 0x7FFFFFFFu) throw TableDamaged{"a number is too large"};
    return static_cast<long>(v);
  }
  long Svar32()
  {
    uint64_t u = Var();
    // Undoes the interleaving of Svar: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
    int64_t v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    if (v > 0x7FFFFFFF || v < -0x7FFFFFFF) throw TableDamaged{"a number is too large"};
    return static_cast<long>(v);
  }
  // Returns a pointer into the buffer rather than a copy.
  const unsigned char* Take(std::size_t k)
  {
    if (k > Remaining()) throw TableDamaged{"the table is truncated"};
    const unsigned char* r = p + at;
    at += k;
    return r;
  }
  std::string Str()
  {
    std::size_t k = Count();
    const unsigned char* s = Take(k);
    return std::string(reinterpret_cast<const char*>(s), k);
  }
};

uint64_t Fixed(const unsigned char* p, int n)
{
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}


// The sub-shapes in the order TopExp::MapShapes gives them, each shared sub-shape walked once: the bodies of
// a table share most of theirs, so walking each body whole would cost the number of bodies times the part.
void MapShapesOnce(const TopoDS_Shape& iShape, TopTools_IndexedMapOfShape& ioMap)
{
  // Add answers the position of the shape, and a new shape gets before + 1. A position up to
  // before means that it was mapped already together with everything under it, so the descent
  // stops.
  const int before = ioMap.Extent();
  if (ioMap.Add(iShape) <= before) return;
  for (TopoDS_Iterator it(iShape); it.More(); it.Next()) MapShapesOnce(it.Value(), ioMap);
}

// Wires, shells and compounds are structure between cells: they have indices in the map but no
// cell record.
bool IsCellShape(const TopoDS_Shape& s)
{
  TopAbs_ShapeEnum t = s.ShapeType();
  return t == TopAbs_VERTEX || t == TopAbs_EDGE || t == TopAbs_FACE || t == TopAbs_SOLID;
}

} // namespace

// Records of a table, shared by its writer and reader.
namespace QorBodyTableRecords
{
// A persistent attribute's record: owner kind (0 body, 1 body domain, 2 cell, 3 bounding domain of a
// cell), owner references, its definition's names and bytes.
struct AttrRec {
  long kind = 0;
  // The body position counts from 0 and matters for kinds 0 and 1. For a body domain, ref is its
  // position from 1; for kinds 2 and 3 it is the shape index, with ref2 the bounding domain's
  // position from 1.
  std::size_t body = 0, ref = 0, ref2 = 0;
  std::string domain, cls;
  std::vector<unsigned char> bytes;
};

struct CellRec {
  std::size_t index = 0; // in the table's map of shapes
  bool reversed = false;
  long tag = 0, geomTag = 0, geom3dTag = 0;
  std::vector<long> boundTags;
};

struct DomRec {
  long tag = 0, dim = 0, k1 = 0, k2 = 0;
  std::vector<std::pair<std::size_t, short>> uses; // shape index, orientation
};

struct BodyRec {
  long tag = 0;
  std::vector<DomRec> domains;
};
} // namespace QorBodyTableRecords
using namespace QorBodyTableRecords;

namespace
{
// Attributes are gathered in memory rather than written at once, because the table puts the names
// of their definitions ahead of all the records.
void CollectAttributes(QorGeometry* iOwner, long iKind, std::size_t iBody, std::size_t iRef, std::size_t iRef2,
                       std::vector<AttrRec>& oRecs)
{
  QorListPtrQorTpkAttribute attrs;
  iOwner->GetListAttribute(attrs);
  for (QorTpkAttribute* a : attrs) {
    auto* sa = dynamic_cast<QorTpkStreamAttribute*>(a);
    if (!a->IsPersistent() || !sa) continue;
    const QorTpkAttrId* id = sa->GetTpkAttrId();
    QorTpkStream bytes;
    sa->Stream(bytes);
    AttrRec r;
    r.kind = iKind;
    r.body = iBody;
    r.ref = iRef;
    r.ref2 = iRef2;
    r.domain = id && id->domainName ? id->domainName : "";
    r.cls = id && id->className ? id->className : "";
    r.bytes.assign(bytes.GetBuffer(), bytes.GetBuffer() + bytes.GetSize());
    oRecs.push_back(std::move(r));
  }
}

void PutAttribute(QorGeometry* iOwner, const AttrRec& r)
{
  QorTpkStreamAttribute* a = nullptr;
  if (QorTpkAttributeDef* def = QorFindOrBindAttributeDef(r.domain.c_str(), r.cls.c_str())) a = def->CreateEmpty();
  QorTpkStream as(r.bytes.data(), r.bytes.size());
  // Without a definition the bytes are kept unread, so the attribute still exists under its names.
  if (a) a->UnStream(as);
  else a = new QorTpkOpaqueAttribute(r.domain.c_str(), r.cls.c_str(), r.bytes.data(), r.bytes.size());
  iOwner->PutAttribute(a);
}

} // namespace

namespace
{
// A table's header and its deflated payload; false when the payload is too large.
bool Seal(const std::vector<unsigned char>& iRaw, std::vector<unsigned char>& oBytes)
{
  // On entry to compress2 this is the room available, on return the number of bytes used, hence
  // the resize afterwards.
  uLongf stored = compressBound(static_cast<uLong>(iRaw.size()));
  std::vector<unsigned char> deflated(stored);
  if (iRaw.size() > 0xFFFFFFFFu || compress2(deflated.data(), &stored, iRaw.data(), static_cast<uLong>(iRaw.size()), 1) != Z_OK)
    return false;
  deflated.resize(stored);
  TableOut head;
  head.Bytes(kTableMagic, sizeof kTableMagic);
  head.Fixed(kTableVersion, 4);
  head.Fixed(deflated.size(), 8);
  // The checksum covers the deflated bytes, so a reader can test them before inflating anything.
  head.Fixed(QorCrc32(deflated.data(), deflated.size()), 4);
  head.Fixed(iRaw.size(), 8);
  oBytes.insert(oBytes.end(), head.b.begin(), head.b.end());
  oBytes.insert(oBytes.end(), deflated.begin(), deflated.end());
  return true;
}
} // namespace

struct QorBodyTableWriter::Impl {
  // Holds references, so the addresses used as keys in positions stay those of live bodies until
  // the writer is gone.
  std::vector<QorBody_var> bodies;
  std::unordered_map<QorBody*, int> positions;
  struct Set {
    int body;
    QorCellLabelRefs labels;
  };
  std::vector<Set> sets;
  // The label sets keep pointers into these elements. A list does not move its elements when it
  // grows, as a vector would.
  std::list<QorCellLabels> owned; // labels given by value
};

QorBodyTableWriter::QorBodyTableWriter() : _d(new Impl) {}
QorBodyTableWriter::~QorBodyTableWriter() = default;

// Positions count from 0 in the order of first addition. Adding a body again gives its earlier
// position, so it is stored once.
int QorBodyTableWriter::AddBody(QorBody* iBody)
{
  if (!iBody) return -1;
  auto it = _d->positions.find(iBody);
  if (it != _d->positions.end()) return it->second;
  int p = static_cast<int>(_d->bodies.size());
  _d->bodies.push_back(QorBody_var(iBody));
  _d->positions[iBody] = p;
  return p;
}

int QorBodyTableWriter::AddLabels(QorBody* iBody, QorCellLabels iLabels)
{
  _d->owned.push_back(std::move(iLabels));
  QorCellLabelRefs refs;
  for (auto& [cell, ids] : _d->owned.back()) refs.emplace_back(cell, &ids);
  return AddLabels(iBody, std::move(refs));
}

// The label lists are kept by pointer, so the caller must leave them alive and unchanged until
// Write has run. The body is added when it is new, and the set's position from 0 is returned.
int QorBodyTableWriter::AddLabels(QorBody* iBody, QorCellLabelRefs iLabels)
{
  int b = AddBody(iBody);
  if (b < 0) return -1;
  _d->sets.push_back({b, std::move(iLabels)});
  return static_cast<int>(_d->sets.size()) - 1;
}

// The order of the sections is the format: shapes, cells, bodies, definition names, attributes,
// strings, lists, defaults, sets. Parse reads them in the same sequence without markers, so both
// must change together. oBytes is extended only by Seal at the end.
bool QorBodyTableWriter::Write(std::vector<unsigned char>& oBytes)
{
  try {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (QorBody_var& b : _d->bodies) {
      b->Complete();
      // Each body gets a compound of its own, in order of position, so the n-th child is the n-th
      // body even when bodies share domains.
      builder.Add(all, BodyCompound(b));
    }
    std::ostringstream shapeBytes(std::ios::binary);
    BinTools::Write(all, shapeBytes, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    const std::string sb = shapeBytes.str();
    TopTools_IndexedMapOfShape map;
    // The reader numbers shapes with the same function, which is what makes the indices below
    // meaningful.
    MapShapesOnce(all, map);

    TableOut out;
    out.Var(sb.size());
    out.Bytes(sb.data(), sb.size());

    // Cells, once each, with the attributes of cells and of their bounding domains.
    std::vector<CellRec> cells;
    std::vector<AttrRec> attrs;
    // Shape indices start at 1, so the arrays indexed by them have one unused place at the front.
    std::vector<char> seen(static_cast<std::size_t>(map.Extent()) + 1, 0);
    std::vector<std::vector<std::size_t>> bodyCells(_d->bodies.size()); // shape index per cell, dims 0..3
    std::unordered_map<const QorCell*, std::size_t> cellIndex;
    for (std::size_t bi = 0; bi < _d->bodies.size(); ++bi) {
      for (int dim = 0; dim <= 3; ++dim) {
        QorListPtrQorCell l;
        _d->bodies[bi]->GetAllCells(l, dim);
        for (QorCell* c : l) {
          QorCellData* cd = c->GetCellData();
          auto known = cellIndex.find(c);
          const int index = known != cellIndex.end() ? static_cast<int>(known->second) : map.FindIndex(cd->shape);
          if (index < 1) continue;
          // Noted before the test for repeats, because a cell shared with an earlier body still
          // belongs to this one when the labels are worked out.
          bodyCells[bi].push_back(static_cast<std::size_t>(index));
          if (seen[static_cast<std::size_t>(index)]) continue;
          seen[static_cast<std::size_t>(index)] = 1;
          cellIndex.emplace(c, static_cast<std::size_t>(index));
          CellRec r;
          r.index = static_cast<std::size_t>(index);
          r.reversed = cd->shape.Orientation() == TopAbs_REVERSED;
          r.tag = static_cast<long>(c->GetPersistentTag());
          if (cd->geometry) {
            r.geomTag = static_cast<long>(cd->geometry->GetPersistentTag());
            if (auto* ec = dynamic_cast<QorEdgeCurve*>(cd->geometry))
              if (ec->GetCurve3D()) r.geom3dTag = static_cast<long>(ec->GetCurve3D()->GetPersistentTag());
          }
          std::size_t nb = cd->boundsBuilt ? cd->bounds.size() : 0;
          for (std::size_t k = 0; k < nb; ++k) {
            r.boundTags.push_back(static_cast<long>(cd->bounds[k]->GetPersistentTag()));
            CollectAttributes(cd->bounds[k], 3, 0, r.index, k + 1, attrs);
          }
          CollectAttributes(c, 2, 0, r.index, 0, attrs);
          cells.push_back(std::move(r));
        }
      }
    }
    out.Var(cells.size());
    for (const CellRec& r : cells) {
      out.Var(r.index);
      out.Var(r.reversed ? 1 : 0);
      out.Var(static_cast<uint64_t>(r.tag));
      out.Var(static_cast<uint64_t>(r.geomTag));
      out.Var(static_cast<uint64_t>(r.geom3dTag));
      out.Var(r.boundTags.size());
      for (long t : r.boundTags) out.Var(static_cast<uint64_t>(t));
    }
    // Bodies: tag and domains.
    out.Var(_d->bodies.size());
    for (std::size_t bi = 0; bi < _d->bodies.size(); ++bi) {
      QorBody* body = _d->bodies[bi];
      out.Var(static_cast<uint64_t>(body->GetPersistentTag()));
      // Collected here but written later, after the definition names.
      CollectAttributes(body, 0, bi, 0, 0, attrs);
      int nd = body->GetNumberOfDomains();
      out.Var(static_cast<uint64_t>(nd));
      for (int i = 1; i <= nd; ++i) {
        QorDomain* d = body->GetDomain(i);
        int dim, k1, k2;
        d->GetDefinition(dim, k1, k2);
        out.Var(static_cast<uint64_t>(d->GetPersistentTag()));
        out.Svar(dim);
        out.Svar(k1);
        out.Svar(k2);
        out.Var(static_cast<uint64_t>(d->GetNumberOfCells()));
        for (int j = 1; j <= d->GetNumberOfCells(); ++j) {
          short o = 1;
          QorCell* c = d->GetCell(j, &o);
          // A shape that is not in the map gives index 0, which Parse accepts for a use and
          // MakeBody passes over.
          out.Var(static_cast<uint64_t>(map.FindIndex(QorOcct::CellShape(c))));
          out.Var(o == -1 ? 1 : 0);
        }
        CollectAttributes(d, 1, bi, static_cast<std::size_t>(i), 0, attrs);
      }
    }
    // Attributes: their definitions' names once each.
    std::map<std::pair<std::string, std::string>, std::size_t> defs;
    // The size before insertion becomes the number of a new name pair; a known pair keeps its own.
    for (const AttrRec& a : attrs) defs.emplace(std::make_pair(a.domain, a.cls), defs.size());
    std::vector<const std::pair<const std::pair<std::string, std::string>, std::size_t>*> byIndex(defs.size());
    // The map runs in order of name but the numbers in order of appearance. If B is met before A,
    // B is 0 and A is 1, and this array writes B first, as the records expect.
    for (auto& d : defs) byIndex[d.second] = &d;
    out.Var(defs.size());
    for (auto* d : byIndex) {
      out.Str(d->first.first);
      out.Str(d->first.second);
    }
    out.Var(attrs.size());
    for (const AttrRec& a : attrs) {
      out.Var(static_cast<uint64_t>(a.kind));
      out.Var(a.body);
      out.Var(a.ref);
      out.Var(a.ref2);
      out.Var(defs[std::make_pair(a.domain, a.cls)]);
      out.Var(a.bytes.size());
      out.Bytes(a.bytes.data(), a.bytes.size());
    }

    // Labels: strings and lists once each; per cell the value most sets give it; per set what differs.
    const std::size_t shapes = static_cast<std::size_t>(map.Extent()) + 1;
    std::unordered_map<std::string, std::size_t> stringIds;
    // Points at the keys of stringIds, whose addresses survive the growth of that map, so each
    // string is held once.
    std::vector<const std::string*> strings;
    std::vector<std::vector<std::size_t>> lists;
    std::unordered_map<uint64_t, std::vector<std::size_t>> listsByHash;
    const auto sameList = [&](std::size_t iList, const std::vector<std::string>& iIds) {
      const std::vector<std::size_t>& l = lists[iList];
      if (l.size() != iIds.size()) return false;
      for (std::size_t k = 0; k < l.size(); ++k)
        if (*strings[l[k]] != iIds[k]) return false;
      return true;
    };
    // Returns the position of a list of strings, storing it when it is new. The hash only narrows
    // the search; sameList compares the strings themselves, so a collision cannot merge two
    // different lists.
    const auto intern = [&](const std::vector<std::string>& iIds) {
      uint64_t h = 14695981039346656037ull;
      for (const std::string& s : iIds) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        // An extra step marks the end of each string, so that {"ab", "c"} and {"a", "bc"} do not
        // feed the same bytes to the hash.
        h = (h ^ 0xFFu) * 1099511628211ull;
      }
      std::vector<std::size_t>& candidates = listsByHash[h];
      for (std::size_t c : candidates)
        if (sameList(c, iIds)) return c;
      std::vector<std::size_t> list;
      for (const std::string& s : iIds) {
        auto [it, added] = stringIds.emplace(s, strings.size());
        if (added) strings.push_back(&it->first);
        list.push_back(it->second);
      }
      lists.push_back(std::move(list));
      candidates.push_back(lists.size() - 1);
      return lists.size() - 1;
    };
    // Per cell: the labels it had last (a cell keeps its labels from one result to the next), and how many
    // sets give it each value.
    std::vector<std::pair<const std::vector<std::string>*, uint32_t>> last(shapes, {nullptr, 0});
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> counts(shapes);
    // mark holds the last set that labelled the cell, so given needs no clearing between sets: a
    // value counts only when its mark is the current set.
    std::vector<uint32_t> mark(shapes, UINT32_MAX), given(shapes, 0);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> values(_d->sets.size()); // (cell, list + 1)
    for (std::size_t si = 0; si < _d->sets.size(); ++si) {
      const Impl::Set& set = _d->sets[si];
      for (auto& [cell, ids] : set.labels) {
        // An empty label list is treated like no label at all; the reader refuses an empty list.
        if (!cell || !ids || ids->empty()) continue;
        auto known = cellIndex.find(cell);
        const std::size_t index = known != cellIndex.end() ? known->second
                                                           : static_cast<std::size_t>(map.FindIndex(cell->GetCellData()->shape));
        if (!index) continue;
        auto& [lastIds, lastValue] = last[index];
        // Values are list positions plus one, which leaves 0 free to mean no label.
        if (!lastIds || !(*lastIds == *ids)) lastValue = static_cast<uint32_t>(intern(*ids) + 1);
        lastIds = ids;
        mark[index] = static_cast<uint32_t>(si);
        given[index] = lastValue;
      }
      // Runs over the body's cells, not over the labels, so a cell left unlabelled is counted with
      // value 0. Labels for cells outside the set's body are not recorded.
      for (std::size_t index : bodyCells[static_cast<std::size_t>(set.body)]) {
        const uint32_t v = mark[index] == si ? given[index] : 0;
        values[si].emplace_back(static_cast<uint32_t>(index), v);
        auto& c = counts[index];
        auto it = std::find_if(c.begin(), c.end(), [v](const auto& e) { return e.first == v; });
        if (it == c.end()) c.emplace_back(v, 1);
        else ++it->second;
      }
    }
    std::map<std::size_t, std::size_t> defaults; // cell -> list + 1, when not 0
    for (std::size_t index = 1; index < shapes; ++index) {
      std::size_t best = 0, bestCount = 0;
      for (auto& [v, k] : counts[index])
        if (k > bestCount || (k == bestCount && v < best)) best = v, bestCount = k;
      if (best) defaults[index] = best;
    }
    out.Var(strings.size());
    for (const std::string* s : strings) out.Str(*s);
    out.Var(lists.size());
    for (const auto& l : lists) {
      out.Var(l.size());
      for (std::size_t s : l) out.Var(s);
    }
    out.Var(defaults.size());
    for (auto& [cell, v] : defaults) {
      out.Var(cell);
      out.Var(v);
    }
    out.Var(_d->sets.size());
    for (std::size_t si = 0; si < _d->sets.size(); ++si) {
      std::vector<std::pair<std::size_t, std::size_t>> differing;
      for (auto& [cell, v] : values[si]) {
        auto d = defaults.find(cell);
        // A cell is listed only where it departs from its default. The value 0 is listed too when
        // a default exists, since it must cancel that default.
        if (v != (d == defaults.end() ? 0 : d->second)) differing.emplace_back(cell, v);
      }
      std::sort(differing.begin(), differing.end());
      // Two cells of a body can lead to one shape index. Within a set they carry the same value,
      // so after sorting the repeats are neighbours and are dropped.
      differing.erase(std::unique(differing.begin(), differing.end()), differing.end());
      out.Var(static_cast<uint64_t>(_d->sets[si].body));
      out.Var(differing.size());
      for (auto& [cell, v] : differing) {
        out.Var(cell);
        out.Var(v);
      }
    }

    // Consecutive results list mostly the same sub-shapes: deflated, the repeats cost little.
    return Seal(out.b, oBytes);
  } catch (Standard_Failure&) {
    return false;
  }
}

// The parsed table, from which MakeBody and GetLabels can be called repeatedly. After a full read,
// bodies and bodyShapes run in parallel, and the remaining records refer to shapes by their index
// in map.
struct QorBodyTable::Impl {
  TopoDS_Shape all;
  TopTools_IndexedMapOfShape map;
  std::vector<TopoDS_Shape> bodyShapes;
  std::vector<CellRec> cells;
  std::unordered_map<std::size_t, std::size_t> cellAt; // shape index -> cells
  std::vector<BodyRec> bodies;
  std::vector<AttrRec> attrs;
  std::unordered_multimap<std::size_t, std::size_t> cellAttrs; // shape index -> attrs
  std::unordered_multimap<std::size_t, std::size_t> bodyAttrs; // body -> attrs
  std::vector<std::string> strings;
  std::vector<std::vector<std::size_t>> lists;
  // Values here and in differing are list positions plus one; 0 in differing means that the set
  // gives the cell no label.
  std::unordered_map<std::size_t, std::size_t> defaults;
  struct Set {
    std::size_t body;
    std::unordered_map<std::size_t, std::size_t> differing;
  };
  std::vector<Set> sets;

  // Reads the bytes; the kernel's reading of the shapes only when asked. Throws TableDamaged.
  void Parse(const unsigned char* iBytes, std::size_t iCount, bool iShapes);
};

namespace
{
// Header and checksum; the payload, inflated into oRaw.
TableIn TablePayload(const void* iBytes, std::size_t iCount, std::vector<unsigned char>& oRaw)
{
  const auto* p = static_cast<const unsigned char*>(iBytes);
  if (!p || iCount < 8 || std::memcmp(p, kTableMagic, sizeof kTableMagic) != 0)
    throw TableDamaged{"it is not a table of bodies"};
  if (iCount < kTableHead) throw TableDamaged{"the table is truncated"};
  if (Fixed(p + 8, 4) != kTableVersion) throw TableDamaged{"its format version is unknown"};
  uint64_t payload = Fixed(p + 12, 8);
  // The header's length was checked before, so the subtraction cannot wrap. The payload must fill
  // the rest exactly: too few bytes and too many are both refused.
  if (payload > iCount - kTableHead) throw TableDamaged{"the table is truncated"};
  if (payload < iCount - kTableHead) throw TableDamaged{"bytes follow the table"};
  if (QorCrc32(p + kTableHead, static_cast<std::size_t>(payload)) != Fixed(p + 20, 4))
    throw TableDamaged{"its checksum does not match its content"};
  uint64_t raw = Fixed(p + 24, 8);
  // Tested before memory is set aside: a payload of 100 bytes may claim at most 1100 * 100 + 64 =
  // 110,064 bytes.
  if (raw > kMostInflation * payload + 64 || raw > 0xFFFFFFFFu) throw TableDamaged{"its content is damaged"};
  oRaw.resize(static_cast<std::size_t>(raw));
  uLongf made = static_cast<uLongf>(raw);
  if (uncompress(oRaw.data(), &made, p + kTableHead, static_cast<uLong>(payload)) != Z_OK || made != raw)
    throw TableDamaged{"its content is damaged"};
  return TableIn{oRaw.data(), oRaw.size()};
}
} // namespace

// Without iShapes the kernel does not build the shapes, so the bound on indices is practically
// open and the comparisons with shapes are left out; counts, references between records and the
// end of the data are still checked.
void QorBodyTable::Impl::Parse(const unsigned char* iBytes, std::size_t iCount, bool iShapes)
{
  std::vector<unsigned char> raw;
  TableIn in = TablePayload(iBytes, iCount, raw);
  std::size_t shapeSize = in.Count();
  std::string sb(reinterpret_cast<const char*>(in.Take(shapeSize)), shapeSize);
  // The kernel's reader trusts the bytes: they are walked first, and what it builds is checked before use.
  if (!QorScanShapeBytes(sb.data(), sb.size())) throw TableDamaged{"its shapes are damaged"};
  std::size_t shapes = 0; // bound of the shape indices when the shapes are not read
  if (iShapes) {
    try {
      std::istringstream sin(sb, std::ios::binary);
      BinTools::Read(all, sin);
    } catch (Standard_Failure&) {
      throw TableDamaged{"its shapes are damaged"};
    } catch (std::bad_alloc&) {
      throw TableDamaged{"its shapes are damaged"};
    }
    if (all.IsNull() || all.ShapeType() != TopAbs_COMPOUND || !QorSoundShape(all)) throw TableDamaged{"its shapes are damaged"};
    MapShapesOnce(all, map);
    for (TopoDS_Iterator it(all); it.More(); it.Next()) {
      // MakeBody takes the children of each body's shape as its domains, so a body must be a
      // compound.
      if (it.Value().ShapeType() != TopAbs_COMPOUND) throw TableDamaged{"its shapes are damaged"};
      bodyShapes.push_back(it.Value());
    }
    shapes = static_cast<std::size_t>(map.Extent()) + 1;
  } else {
    shapes = static_cast<std::size_t>(-1);
  }
  std::size_t nc = in.Count();
  cells.resize(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    CellRec& r = cells[i];
    r.index = in.Index(shapes);
    if (r.index == 0) throw TableDamaged{"an index is out of range"};
    if (iShapes && !IsCellShape(map(static_cast<int>(r.index)))) throw TableDamaged{"a cell is not a vertex, edge, face or volume"};
    // One record per shape index, because MakeBody looks up a cell's tags by that index alone.
    if (!cellAt.emplace(r.index, i).second) throw TableDamaged{"a cell is stored twice"};
    r.reversed = in.Index(2) == 1;
    r.tag = in.Long32();
    r.geomTag = in.Long32();
    r.geom3dTag = in.Long32();
    std::size_t nb = in.Count();
    for (std::size_t k = 0; k < nb; ++k) r.boundTags.push_back(in.Long32());
  }
  std::size_t nbodies = in.Count();
  if (iShapes && nbodies != bodyShapes.size()) throw TableDamaged{"its bodies and shapes differ"};
  bodies.resize(nbodies);
  for (std::size_t bi = 0; bi < nbodies; ++bi) {
    BodyRec& b = bodies[bi];
    b.tag = in.Long32();
    std::size_t nd = in.Count();
    // With as many children as domain records, MakeBody can use the same position for both.
    if (iShapes && static_cast<int>(nd) != bodyShapes[bi].NbChildren()) throw TableDamaged{"a body's domains and shapes differ"};
    b.domains.resize(nd);
    for (DomRec& d : b.domains) {
      d.tag = in.Long32();
      d.dim = in.Svar32();
      d.k1 = in.Svar32();
      d.k2 = in.Svar32();
      std::size_t nu = in.Count();
      d.uses.reserve(nu);
      for (std::size_t u = 0; u < nu; ++u) {
        std::size_t index = in.Index(shapes);
        short o = in.Index(2) == 1 ? -1 : 1;
        d.uses.emplace_back(index, o);
      }
    }
  }
  std::size_t ndefs = in.Count();
  std::vector<std::pair<std::string, std::string>> defs(ndefs);
  for (auto& d : defs) {
    d.first = in.Str();
    d.second = in.Str();
  }
  std::size_t na = in.Count();
  attrs.resize(na);
  for (std::size_t i = 0; i < na; ++i) {
    AttrRec& a = attrs[i];
    a.kind = static_cast<long>(in.Index(4));
    // Attributes of cells carry body 0, which must pass even in a table without bodies; hence the
    // bound of at least 1.
    a.body = in.Index(nbodies ? nbodies : 1);
    a.ref = static_cast<std::size_t>(in.Long32());
    a.ref2 = static_cast<std::size_t>(in.Long32());
    const auto& def = defs[in.Index(ndefs)];
    a.domain = def.first;
    a.cls = def.second;
    std::size_t n = in.Count();
    const unsigned char* bytes = in.Take(n);
    a.bytes.assign(bytes, bytes + n);
    // Split by owner, so that MakeBody can fetch the attributes of one cell or one body without
    // walking the whole list.
    if (a.kind >= 2) cellAttrs.emplace(a.ref, i);
    else if (nbodies) bodyAttrs.emplace(a.body, i);
  }
  std::size_t ns = in.Count();
  strings.resize(ns);
  for (std::string& s : strings) s = in.Str();
  std::size_t nl = in.Count();
  lists.resize(nl);
  for (auto& l : lists) {
    std::size_t n = in.Count();
    if (!n) throw TableDamaged{"a label is empty"};
    for (std::size_t k = 0; k < n; ++k) l.push_back(in.Index(ns));
  }
  std::size_t ndef = in.Count();
  for (std::size_t i = 0; i < ndef; ++i) {
    std::size_t cell = in.Index(shapes);
    // One more than the number of lists, as 0 is a value as well: three lists allow 0 to 3.
    std::size_t v = in.Index(nl + 1);
    defaults[cell] = v;
  }
  std::size_t nsets = in.Count();
  sets.resize(nsets);
  for (Set& s : sets) {
    s.body = in.Index(nbodies ? nbodies : 1);
    // A label set must belong to a body, so it cannot occur in a table without any.
    if (!nbodies) throw TableDamaged{"an index is out of range"};
    std::size_t n = in.Count();
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t cell = in.Index(shapes);
      s.differing[cell] = in.Index(nl + 1);
    }
  }
  // Leftover bytes mean that the sections were not read the way they were written.
  if (in.Remaining()) throw TableDamaged{"bytes follow the table's content"};
}

QorBodyTable::QorBodyTable() : _d(new Impl) {}
QorBodyTable::~QorBodyTable() = default;

namespace {
// Runs a parse of a table; false, with the reason, when the table is damaged or too large to hold.
template <class Parse>
bool ParsedWhole(Parse&& iParse, std::string* oReason)
{
  try {
    iParse();
  } catch (TableDamaged& d) {
    if (oReason) *oReason = d.reason;
    return false;
  } catch (std::bad_alloc&) {
    if (oReason) *oReason = "the table is too large";
    return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<QorBodyTable> QorBodyTable::Read(const void* iBytes, std::size_t iCount, std::string* oReason)
{
  std::unique_ptr<QorBodyTable> t(new QorBodyTable);
  if (!ParsedWhole([&] { t->_d->Parse(static_cast<const unsigned char*>(iBytes), iCount, true); }, oReason)) return nullptr;
  return t;
}

// Parses without building shapes, so a table that passes can still be refused by Read, which also
// compares the records with the shapes.
bool QorBodyTable::Check(const void* iBytes, std::size_t iCount, std::string* oReason)
{
  Impl d;
  return ParsedWhole([&] { d.Parse(static_cast<const unsigned char*>(iBytes), iCount, false); }, oReason);
}

// The whole table is still parsed to get the two numbers; on failure both outputs keep their old
// values.
bool QorBodyTable::Counts(const void* iBytes, std::size_t iCount, int& oBodies, int& oLabelSets)
{
  Impl d;
  if (!ParsedWhole([&] { d.Parse(static_cast<const unsigned char*>(iBytes), iCount, false); }, nullptr)) return false;
  oBodies = static_cast<int>(d.bodies.size());
  oLabelSets = static_cast<int>(d.sets.size());
  return true;
}

int QorBodyTable::GetBodyCount() const { return static_cast<int>(_d->bodies.size()); }
int QorBodyTable::GetLabelSetCount() const { return static_cast<int>(_d->sets.size()); }
int QorBodyTable::GetLabelBody(int iSet) const
{
  return iSet >= 0 && iSet < GetLabelSetCount() ? static_cast<int>(_d->sets[static_cast<std::size_t>(iSet)].body) : -1;
}

// Cells are made or found first, then the body and its domains, then the body's attributes.
// Positions count from 0, and one outside the table gives null.
QorBody* QorBodyTable::MakeBody(QorGeoFactory* iFactory, int iPosition)
{
  if (!iFactory || iPosition < 0 || iPosition >= GetBodyCount()) return nullptr;
  Impl& t = *_d;
  const std::size_t bi = static_cast<std::size_t>(iPosition);
  const BodyRec& rec = t.bodies[bi];
  const TopoDS_Shape& comp = t.bodyShapes[bi];
  std::vector<TopoDS_Shape> children;
  for (TopoDS_Iterator it(comp); it.More(); it.Next()) children.push_back(it.Value());
  QorGeoFactoryData* fd = iFactory->GetFactoryData();

  // The body's cells: those of its sub-shapes that the table records. A cell another body of the factory
  // made from the same shape is shared, as it was when the bodies were written.
  std::unordered_map<std::size_t, QorCell*> byIndex;
  std::vector<QorCell_var> keep;
  // Vertices first, then edges, faces and volumes: the bounds a face makes find its edges made already.
  TopTools_IndexedMapOfShape own;
  // Maps this body alone to learn which shapes it uses; their numbers are then looked up in the
  // table's map, as the records refer to that one.
  MapShapesOnce(comp, own);
  std::vector<std::pair<int, std::size_t>> order; // (dimension, shape index)
  for (int i = 1; i <= own.Extent(); ++i) {
    const std::size_t index = static_cast<std::size_t>(t.map.FindIndex(own(i)));
    // Skips shapes without a cell record, such as wires, shells and the compounds themselves.
    if (!t.cellAt.count(index)) continue;
    TopAbs_ShapeEnum type = own(i).ShapeType();
    order.emplace_back(type == TopAbs_VERTEX ? 0 : type == TopAbs_EDGE ? 1 : type == TopAbs_FACE ? 2 : 3, index);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [dimension, index] : order) {
    auto rit = t.cellAt.find(index);
    const CellRec& r = t.cells[rit->second];
    const TopoDS_Shape& sh = t.map(static_cast<int>(index));
    // A cell that exists already keeps its tags and attributes. Leaving the loop step here
    // prevents the stored attributes from being attached a second time when several bodies share
    // the cell.
    if (QorCell* existing = QorOcct::FindCell(iFactory, sh)) {
      byIndex[index] = existing;
      continue;
    }
    QorCell_var c = QorOcct::Cell(iFactory, sh);
    if (!c) continue;
    if (r.reversed) {
      QorCellData* cd = c->GetCellData();
      fd->cells.UnBind(cd->shape);
      cd->shape = cd->shape.Reversed();
      fd->cells.Bind(cd->shape, c.Ptr());
    }
    keep.push_back(c);
    byIndex[index] = c.Ptr();
    RestoreCellTags(c, r.tag, r.geomTag, r.geom3dTag, r.boundTags);
    auto range = t.cellAttrs.equal_range(index);
    for (auto it = range.first; it != range.second; ++it) {
      const AttrRec& a = t.attrs[it->second];
      // The bounding domain is fetched after the cell's tags have been restored; if there is none
      // at that position the attribute is skipped.
      QorGeometry* owner = a.kind == 2 ? static_cast<QorGeometry*>(c.Ptr()) : c->GetBoundingDomain(static_cast<int>(a.ref2));
      if (owner) PutAttribute(owner, a);
    }
  }

  QorBody_var body = iFactory->CreateBody();
  for (std::size_t i = 0; i < rec.domains.size(); ++i) {
    const DomRec& d = rec.domains[i];
    QorDomain* dom = body->CreateDomain(static_cast<int>(d.dim), static_cast<int>(d.k1), static_cast<int>(d.k2));
    for (auto& [index, o] : d.uses) {
      auto it = byIndex.find(index);
      QorCell_var cv;
      if (it != byIndex.end()) cv = QorCell_var(it->second);
      else if (index >= 1 && index <= static_cast<std::size_t>(t.map.Extent()))
        cv = QorOcct::Cell(iFactory, t.map(static_cast<int>(index)));
      if (cv) {
        dom->GetDomainData()->uses.emplace_back(cv.Ptr(), o);
        cv->AddRef();
      }
    }
    dom->GetDomainData()->shape = children[i];
    dom->GetDomainData()->fromKernel = true;
    body->AddDomain(dom);
    RestoreTag(dom, d.tag);
  }
  RestoreTag(body, rec.tag);
  auto range = t.bodyAttrs.equal_range(bi);
  for (auto it = range.first; it != range.second; ++it) {
    const AttrRec& a = t.attrs[it->second];
    QorGeometry* owner = a.kind == 0 ? static_cast<QorGeometry*>(body.Ptr()) : body->GetDomain(static_cast<int>(a.ref));
    if (owner) PutAttribute(owner, a);
  }
  QorBodyData* bd = body->GetBodyData();
  bd->shape = comp;
  bd->shapeEdits = bd->edits;
  bd->shapeCellStamp = QorCellEditStamp();
  bd->frozen = true;
  bd->completed = true;
  return body.Ptr();
}

// iBody should be a body made from this table: its cells are recognised by their shapes, and those
// the table does not know are skipped. Only dimensions 0 to 2 are asked for, so volumes get no
// labels. True with an empty oLabels means that nothing was labelled.
bool QorBodyTable::GetLabels(int iSet, QorBody* iBody, QorCellLabels& oLabels) const
{
  oLabels.clear();
  if (!iBody || iSet < 0 || iSet >= GetLabelSetCount()) return false;
  const Impl& t = *_d;
  const Impl::Set& set = t.sets[static_cast<std::size_t>(iSet)];
  for (int dim = 0; dim <= 2; ++dim) {
    QorListPtrQorCell l;
    iBody->GetAllCells(l, dim);
    for (QorCell* c : l) {
      const std::size_t index = static_cast<std::size_t>(t.map.FindIndex(QorOcct::CellShape(c)));
      if (!index) continue;
      std::size_t v = 0;
      // The set's own entry comes first, even when it is 0; the default applies only where the set
      // says nothing.
      auto d = set.differing.find(index);
      if (d != set.differing.end()) v = d->second;
      else if (auto def = t.defaults.find(index); def != t.defaults.end()) v = def->second;
      if (!v) continue;
      std::vector<std::string> ids;
      // Takes off the one that the writer added: value 3 is lists[2].
      for (std::size_t s : t.lists[v - 1]) ids.push_back(t.strings[s]);
      oLabels.emplace_back(c, std::move(ids));
    }
  }
  return true;
}

// Checks header and checksum and inflates, but does not look into the records. oPayload is what
// QorSealBodyTable takes to build a table again with new sizes and checksum.
bool QorBodyTablePayload(const std::vector<unsigned char>& iTable, std::vector<unsigned char>& oPayload)
{
  try {
    TablePayload(iTable.data(), iTable.size(), oPayload);
  } catch (TableDamaged&) {
    return false;
  }
  return true;
}

// An empty result means that the payload could not be sealed.
std::vector<unsigned char> QorSealBodyTable(const std::vector<unsigned char>& iPayload)
{
  std::vector<unsigned char> r;
  Seal(iPayload, r);
  return r;
}

namespace {
// The kernel's messages (the translator's statistics and banners) are kept off the program's output
// while it runs.
class QuietKernel {
public:
  // The printers are copied before the list is cleared. The default messenger belongs to the whole
  // process, so messages from elsewhere are silenced too while this object lives.
  QuietKernel() : _printers(Message::DefaultMessenger()->Printers()) { Message::DefaultMessenger()->ChangePrinters().Clear(); }
  // Restoring in the destructor covers early returns and exceptions as well as the normal end.
  ~QuietKernel() { Message::DefaultMessenger()->ChangePrinters() = _printers; }
  QuietKernel(const QuietKernel&) = delete;
  QuietKernel& operator=(const QuietKernel&) = delete;

private:
  Message_SequenceOfPrinters _printers;
};
}  // namespace

int QorExportStep(const QorListPtrQorBody& iBodies, const char* iPath)
{
  if (!iPath || !*iPath) return 0;
  QuietKernel quiet;
  try {
    BRep_Builder b;
    TopoDS_Compound comp;
    b.MakeCompound(comp);
    for (QorBody* body : iBodies)
      if (body) {
        // Bodies without a shape are left out of the compound, like null entries in the list.
        TopoDS_Shape s = QorOcct::BodyShape(body);
        if (!s.IsNull()) b.Add(comp, s);
      }
    STEPControl_Writer w;
    // The writer is constructed first because that sets up the STEP parameters. They are
    // process-wide, so both values remain in force for later exports.
    Interface_Static::SetCVal("write.step.unit", "MM");
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    if (w.Transfer(comp, STEPControl_AsIs) != IFSelect_RetDone) return 0;
    return w.Write(iPath) == IFSelect_RetDone ? 1 : 0;
  } catch (Standard_Failure&) {
    return 0;
  }
}

// A null body becomes an empty list, and the result is then whatever the list version gives for
// that.
int QorExportStep(QorBody* iBody, const char* iPath)
{
  QorListPtrQorBody l;
  if (iBody) l.Append(iBody);
  return QorExportStep(l, iPath);
}

int QorDebugWriteBody(QorBody* iBody, const char* iPath)
{
  if (!iBody || !iPath) return 0;
  try {
    // Writes the kernel's text format, without tags, attributes or the other records that
    // QorWriteBody adds.
    return BRepTools::Write(QorOcct::BodyShape(iBody), iPath) ? 1 : 0;
  } catch (Standard_Failure&) {
    return 0;
  }
}
