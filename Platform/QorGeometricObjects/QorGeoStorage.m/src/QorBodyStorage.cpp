// Storage of bodies (kernel binary shape + side table of domains, tags and attributes) and STEP export.
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorCrc32.h"
#include "Kernbase/QorStream.h"
#include "Kernbase/QorUnicodeString.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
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

#include <cstring>
#include <new>
#include <sstream>

// Declared by the topology sources.
TopoDS_Shape QorBuildDomainShape(QorDomain* iDomain);
void QorEnsureBounds(const QorCell* iCell);

namespace
{
const char kMagic[8] = {'Q', 'O', 'R', 'B', 'O', 'D', 'Y', '1'};
const char kFactoryMagic[8] = {'Q', 'O', 'R', 'G', 'E', 'O', 'F', '1'};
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
  fd->byTag.erase(gd->tag);
  gd->tag = t;
  fd->byTag[t] = g;
  if (fd->nextTag <= t) fd->nextTag = t + 1;
}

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
  void Long(long v) { ok = ok && s.WriteLong(v) == S_OK; }
  void Bytes(const void* p, std::size_t n) { ok = ok && s.WriteBytes(p, n) == S_OK; }
  void String(const QorUnicodeString& t) { ok = ok && s.WriteString(t) == S_OK; }
};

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
      s.Long(static_cast<long>(bytes.GetSize()));
      if (bytes.GetSize()) s.Bytes(bytes.GetBuffer(), bytes.GetSize());
    }
  }
}

bool ReadLong(QorMemoryStream& s, long& v) { return s.ReadLong(v) == S_OK; }
} // namespace

int QorWriteBody(QorBody* iBody, std::vector<unsigned char>& oBytes)
{
  if (!iBody) return 0;
  try {
    iBody->Complete();
    // One compound child per domain, so that reading finds each domain's shape again.
    BRep_Builder b;
    TopoDS_Compound comp;
    b.MakeCompound(comp);
    int nd = iBody->GetNumberOfDomains();
    for (int i = 1; i <= nd; ++i) {
      TopoDS_Shape ds = QorBuildDomainShape(iBody->GetDomain(i));
      if (ds.IsNull()) {
        TopoDS_Compound empty;
        b.MakeCompound(empty);
        ds = empty;
      }
      b.Add(comp, ds);
    }
    std::ostringstream shapeBytes(std::ios::binary);
    BinTools::Write(comp, shapeBytes, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    std::string sb = shapeBytes.str();

    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(comp, map);

    Out out; // the payload, after the header
    out.Long(static_cast<long>(sb.size()));
    out.Bytes(sb.data(), sb.size());
    out.Long(static_cast<long>(iBody->GetPersistentTag()));
    std::vector<Owner> owners{{0, 0, 0, iBody}};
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
      out.Long(cd->shape.Orientation() == TopAbs_REVERSED ? 1 : 0);
      out.Long(static_cast<long>(c->GetPersistentTag()));
      long geomTag = 0, geom3dTag = 0;
      if (cd->geometry) {
        geomTag = static_cast<long>(cd->geometry->GetPersistentTag());
        if (auto* ec = dynamic_cast<QorEdgeCurve*>(cd->geometry))
          if (ec->GetCurve3D()) geom3dTag = static_cast<long>(ec->GetCurve3D()->GetPersistentTag());
      }
      out.Long(geomTag);
      out.Long(geom3dTag);
      long nb = cd->boundsBuilt ? static_cast<long>(cd->bounds.size()) : 0;
      out.Long(nb);
      for (long k = 0; k < nb; ++k) {
        out.Long(static_cast<long>(cd->bounds[k]->GetPersistentTag()));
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
  if (QorCrc32(data, static_cast<std::size_t>(payload)) != crc) return nullptr;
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
  if (!ReadLong(s, bodyTag) || !ReadLong(s, nd) || nd < 0 || nd != static_cast<long>(children.size())) return nullptr;

  QorBody_var body = iFactory->CreateBody();
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  auto cellAt = [&](long index, long reversed) -> QorCell_var {
    if (index < 1 || index > map.Extent()) return QorCell_var();
    const TopoDS_Shape& sh = map(static_cast<int>(index));
    QorCell* existing = QorOcct::FindCell(iFactory, sh);
    if (existing) return QorCell_var(existing);
    QorCell_var c = QorOcct::Cell(iFactory, sh);
    if (c && reversed) {
      QorCellData* cd = c->GetCellData();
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
    iFactory->Remove(body, 0);
    return nullptr;
  }
  // Cells first (their own orientation), then domains.
  std::unordered_map<long, QorCell*> byIndex;
  std::vector<QorCell_var> keep;
  for (const CellRec& r : cellRecs) {
    QorCell_var c = cellAt(r.index, r.reversed);
    if (!c) continue;
    keep.push_back(c);
    byIndex[r.index] = c.Ptr();
    RestoreTag(c, r.tag);
    if (r.geomTag) {
      QorGeometry* g = nullptr;
      if (auto* e = dynamic_cast<QorEdge*>(c.Ptr())) {
        QorEdgeCurve* ec = e->GetCurve();
        g = ec;
        if (ec && r.geom3dTag) RestoreTag(ec->GetCurve3D(), r.geom3dTag);
      } else if (auto* f = dynamic_cast<QorFace*>(c.Ptr())) {
        g = f->GetSurface();
      } else if (auto* v = dynamic_cast<QorVertex*>(c.Ptr())) {
        g = v->GetPoint();
      }
      RestoreTag(g, r.geomTag);
    }
    if (!r.boundTags.empty()) {
      QorEnsureBounds(c);
      auto& b = c->GetCellData()->bounds;
      for (std::size_t k = 0; k < r.boundTags.size() && k < b.size(); ++k) RestoreTag(b[k], r.boundTags[k]);
    }
  }
  for (std::size_t i = 0; i < doms.size(); ++i) {
    const DomRec& d = doms[i];
    QorDomain* dom = body->CreateDomain(static_cast<int>(d.dim), static_cast<int>(d.k1), static_cast<int>(d.k2));
    for (auto& u : d.uses) {
      QorCell* c = nullptr;
      auto it = byIndex.find(u.first);
      if (it != byIndex.end()) c = it->second;
      QorCell_var cv = c ? QorCell_var(c) : cellAt(u.first, 0);
      if (cv) {
        dom->GetDomainData()->uses.emplace_back(cv.Ptr(), static_cast<short>(u.second == -1 ? -1 : 1));
        cv->AddRef();
      }
    }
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
    if (!owner) continue;
    std::string dn = domain.CastToCharPtr(), cn = cls.CastToCharPtr();
    QorTpkStreamAttribute* a = nullptr;
    if (QorTpkAttributeDef* def = QorFindOrBindAttributeDef(dn.c_str(), cn.c_str())) a = def->CreateEmpty();
    QorTpkStream as(bytes.data(), bytes.size());
    if (a) a->UnStream(as);
    else a = new QorTpkOpaqueAttribute(dn.c_str(), cn.c_str(), bytes.data(), bytes.size());
    owner->PutAttribute(a);
  }
  // The body's shape is the stored one: nothing to rebuild.
  QorBodyData* bd = body->GetBodyData();
  bd->shape = comp;
  bd->shapeEdits = bd->edits;
  bd->shapeCellStamp = QorCellEditStamp();
  bd->frozen = true;
  bd->completed = true;
  return body.Ptr();
}

bool QorResealBody(std::vector<unsigned char>& ioBytes)
{
  const std::size_t head = sizeof kMagic + 12; // magic, version, payload size, checksum
  if (ioBytes.size() < head || std::memcmp(ioBytes.data(), kMagic, sizeof kMagic) != 0) return false;
  QorMemoryStream s(ioBytes.data() + sizeof kMagic, 8);
  long version = 0, payload = 0;
  if (!ReadLong(s, version) || !ReadLong(s, payload) || payload < 0 ||
      static_cast<std::size_t>(payload) > ioBytes.size() - head)
    return false;
  unsigned long crc = QorCrc32(ioBytes.data() + head, static_cast<std::size_t>(payload));
  for (int i = 0; i < 4; ++i) ioBytes[sizeof kMagic + 8 + i] = static_cast<unsigned char>(crc >> (8 * i));
  return true;
}

QorBody* QorReadBody(QorGeoFactory* iFactory, const void* iBytes, std::size_t iCount, std::size_t* oUsed)
{
  if (!iFactory || !iBytes) return nullptr;
  QorMemoryStream s(iBytes, iCount);
  QorBody* b = ReadBodyFrom(iFactory, s);
  if (oUsed) *oUsed = s.GetReadPosition();
  return b;
}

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
    std::vector<unsigned char> one;
    if (!QorWriteBody(b, one)) return 0;
    QorMemoryStream len;
    len.WriteLong(static_cast<long>(one.size()));
    oBytes.insert(oBytes.end(), len.GetBuffer(), len.GetBuffer() + len.GetSize());
    oBytes.insert(oBytes.end(), one.begin(), one.end());
  }
  return 1;
}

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
    s.SetReadPosition(start + static_cast<std::size_t>(len));
    ++read;
  }
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  if (nextTag > 0 && static_cast<unsigned long>(nextTag) <= kLastRestoredTag + 1 &&
      fd->nextTag < static_cast<unsigned long>(nextTag))
    fd->nextTag = static_cast<unsigned long>(nextTag);
  return read;
}

namespace {
// The kernel's messages (the translator's statistics and banners) are kept off the program's output
// while it runs.
class QuietKernel {
public:
  QuietKernel() : _printers(Message::DefaultMessenger()->Printers()) { Message::DefaultMessenger()->ChangePrinters().Clear(); }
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
        TopoDS_Shape s = QorOcct::BodyShape(body);
        if (!s.IsNull()) b.Add(comp, s);
      }
    STEPControl_Writer w;
    Interface_Static::SetCVal("write.step.unit", "MM");
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    if (w.Transfer(comp, STEPControl_AsIs) != IFSelect_RetDone) return 0;
    return w.Write(iPath) == IFSelect_RetDone ? 1 : 0;
  } catch (Standard_Failure&) {
    return 0;
  }
}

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
    return BRepTools::Write(QorOcct::BodyShape(iBody), iPath) ? 1 : 0;
  } catch (Standard_Failure&) {
    return 0;
  }
}
