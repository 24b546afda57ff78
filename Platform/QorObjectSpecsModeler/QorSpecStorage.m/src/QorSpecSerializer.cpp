// The document format: records of containers, objects, values and early records (see
// docs/document-format.md). Reading checks every length, index, kind and reference.
#include "QorSpecStorage.h"

#include "Kernbase/QorCrc32.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorICreateInstance.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace QorSpm {

// ---------------------------------------------------------------------------------------------
namespace {
// CheckFrame compares these eight bytes before anything else, so a file shorter than eight bytes
// or with other first bytes is reported as not being a document, while one that starts right and
// then stops is reported as truncated.
const char kMagic[8] = {'\x89', 'Q', 'O', 'R', 'D', 'O', 'C', '\n'};
// The sum of what FrameFile writes ahead of the body: 8 signature bytes, 2 + 2 for the version, 4
// for the flags, 8 for the body size, 4 for the body checksum, 4 for the record count, 4 zero
// bytes and 4 for the header checksum, 40 in all. BodyCrc and CheckFrame find the body by it, so a
// change to the header must change it too.
const size_t kHeaderSize = 40;

// These numbers are written into files as the first byte of each reference, so an existing value
// cannot be given another meaning without making files already written unreadable. ReadRef refuses
// a byte outside this list.
enum ObjRefForm : uint8_t { RefNull = 0, RefLocal = 1, RefForeign = 2, RefCatalog = 3, RefExternal = 4 };

// ---------------------------------------------------------------------------------------------
// Writing.
class Saver {
public:
  // The container numbers are positions in the document's own list, and references use the same
  // numbers, so that list must not change while a Saver is at work. The scope set makes the
  // membership test in Ref quick, as it runs for each reference written.
  explicit Saver(SaveScope& s) : _s(s)
  {
    for (size_t i = 0; i < s.doc->containers.size(); ++i) _cidx[s.doc->containers[i]] = uint32_t(i);
    // An empty object list means the whole document. The members are put into the caller's own
    // SaveScope, which therefore comes back filled.
    if (s.objects.empty()) {
      for (QorSpecContainer* c : s.doc->containers)
        for (auto& m : c->members) s.objects.push_back(m.second);
    }
    for (Obj* o : s.objects) _scope.insert(o);
  }

  uint32_t Str(const QorUnicodeString& t) { return Str(t.ToUtf8()); }
  // Returns the position of a text in the string table, adding it on first sight: "A", "B", "A"
  // give 0, 1, 0. Since any record may add a text while it is built, the table can be written only
  // after the last of them.
  uint32_t Str(const std::string& t)
  {
    auto it = _sidx.find(t);
    if (it != _sidx.end()) return it->second;
    uint32_t i = uint32_t(_strings.size());
    _strings.push_back(t);
    _sidx.emplace(t, i);
    return i;
  }

  // Being listed is not enough: a listed object that is no longer attached gets no record of its
  // own, so a local reference to it would point at nothing when read.
  bool InScope(Obj* o) const { return o && _scope.count(o) && o->Data()->attached; }

  // Writes the first form that suits the object, and the order of the tests matters: an object
  // saved along with the others is local even if another form would fit. An object that suits no
  // form becomes a null reference rather than an error. `owned` marks a component, which may only
  // be local, catalogued or null.
  void Ref(ByteWriter& w, Obj* o, bool owned = false)
  {
    if (!o || o->Data()->disposed) {
      w.U8(RefNull);
      return;
    }
    QorSpecData* d = o->Data();
    QorSpecContainer* c = d->container;
    if (InScope(o)) {
      w.U8(RefLocal);
      w.Var(_cidx.at(c));
      w.Var(d->tag);
      return;
    }
    // A startup of a catalogue belonging to one of this document's containers is written by
    // catalogue name and startup name, not by tag. The reader looks it up by these names in the
    // catalogue, which is not itself part of the saved body.
    if (d->attached && c && c->IsCatalog() && d->role == Role::StartUp && c->Owner() && _cidx.count(c->Owner())) {
      w.U8(RefCatalog);
      w.Var(_cidx.at(c->Owner()));
      w.Var(Str(c->CatalogName()));
      w.Var(Str(d->name));
      return;
    }
    // An owned object outside the scope is not written as kept or foreign: ReadValue refuses a
    // component that lies in another document.
    if (owned || !d->attached) {
      w.U8(RefNull);
      return;
    }
    // Under this policy the reference is a position in the caller's list of kept objects. An
    // object already there is used again, so with two entries a new object gets 2, and a second
    // reference to it gets 2 as well. The number means something only together with that same
    // list.
    if (_s.policy == SaveScope::Keep && _s.externals) {
      w.U8(RefExternal);
      size_t i = 0;
      for (; i < _s.externals->size(); ++i)
        if ((*_s.externals)[i].Get() == o) break;
      if (i == _s.externals->size()) _s.externals->emplace_back(o);
      w.Var(i);
      return;
    }
    QorDocData* od = DocOf(o);
    // Objects of other documents are addressed by storage name, container index and tag. The name
    // also goes once into the pointed list, which becomes the record of documents that this one
    // points to.
    if (_s.policy == SaveScope::Foreign && od && od != _s.doc && c && !c->IsCatalog()) {
      QorUnicodeString name = od->self->GetStorageName();
      if (std::find(_s.pointed.begin(), _s.pointed.end(), name) == _s.pointed.end()) _s.pointed.push_back(name);
      w.U8(RefForeign);
      w.Var(Str(name));
      w.Var(uint32_t(std::max(0, c->IndexInDocument())));
      w.Var(d->tag);
      return;
    }
    w.U8(RefNull);
  }

  // Whether a reference would be written as something other than null.
  bool Writable(Obj* o, bool owned)
  {
    // Runs Ref itself into a scratch buffer and looks at the form byte, so this answer cannot
    // drift from what Ref will really write. Texts and pointed names added on the way stay in
    // their lists.
    ByteWriter probe;
    auto* saved = _s.externals;
    size_t before = saved ? saved->size() : 0;
    Ref(probe, o, owned);
    // The probe may have added the object to the kept list. It is taken off again, so that an
    // object only asked about leaves no entry there.
    if (saved && saved->size() > before) saved->resize(before);
    return probe.Buffer()[0] != char(RefNull);
  }

  // Writes a type byte and then the content. `kind` is the attribute's kind, or the element kind
  // for a list, and matters only for telling owned objects from plain links.
  void ValueOut(ByteWriter& w, const Value& v, int kind)
  {
    switch (v.type) {
      case Value::None: w.U8(Value::None); break;
      case Value::Int: w.U8(Value::Int); w.SVar(v.i); break;
      case Value::Dbl: w.U8(Value::Dbl); w.F64(v.d); break;
      case Value::Bool: w.U8(Value::Bool); w.U8(v.i ? 1 : 0); break;
      case Value::Oct: w.U8(Value::Oct); w.U8(uint8_t(v.i)); break;
      case Value::Str: w.U8(Value::Str); w.Str(QorUnicodeString(v.Str16()).ToUtf8()); break;
      case Value::Object:
      case Value::External: {
        bool owned = kind == tk_component;
        // An object that cannot be referred to is written as an unset value, not as an object
        // value with a null reference. Either way the attribute keeps its place, which the reader
        // needs because values carry no names.
        if (!Writable(v.ObjPtr(), owned)) {
          w.U8(Value::None);
          break;
        }
        w.U8(v.type);
        Ref(w, v.ObjPtr(), owned);
        break;
      }
      case Value::BlobV: {
        const Blob* b = v.BlobPtr();
        w.U8(Value::BlobV);
        w.Str(b->type);
        w.Var(b->bytes.size());
        w.Bytes(b->bytes.data(), b->bytes.size());
        break;
      }
      case Value::UnresolvedV: {
        auto u = v.UnresolvedLink();
        // An unresolved link is only an address in another document, and only the Foreign policy
        // writes such addresses. Under the other policies the link is lost and the value becomes
        // unset.
        if (_s.policy != SaveScope::Foreign) {
          w.U8(Value::None);
          break;
        }
        const QorUnicodeString& document = NameOf(u->document);
        // The document is listed as pointed to again although it is not loaded. Without this, a
        // save made while it was missing would drop it from the list and the next load would not
        // look for it.
        if (std::find(_s.pointed.begin(), _s.pointed.end(), document) == _s.pointed.end())
          _s.pointed.push_back(document);
        w.U8(Value::UnresolvedV);
        w.Var(Str(document));
        w.Var(u->container);
        w.Var(u->tag);
        break;
      }
    }
  }

  // Each record is a tag, the length of its payload and the payload. The length lets the reader
  // cut the body into records before it looks into any of them.
  void Record(RecordTag tag, ByteWriter& payload)
  {
    _body.U8(tag);
    _body.Var(payload.Size());
    _body.Bytes(payload.Buffer().data(), payload.Size());
    ++_records;
  }

  // Builds the container, object, value and closing records first, and only then puts the document
  // and string records in front of them, as the string table is complete only at that point. The
  // order of the steps below decides what the later lists contain.
  std::string Run(uint32_t& records)
  {
    // Containers.
    for (size_t i = 0; i < _s.doc->containers.size(); ++i) {
      QorSpecContainer* c = _s.doc->containers[i];
      ByteWriter w;
      w.Var(i);
      // The container's type is what identifies it on reading: a document with two containers of
      // one type is refused.
      w.Var(Str(std::string(c->GetLateType())));
      w.Var(c->nextTag);
      w.Var(c->catalogs.size());
      for (auto& cat : c->catalogs) w.Var(Str(cat.first));
      Record(RecContainer, w);
    }
    // Objects, then their values.
    for (Obj* o : _s.objects) {
      // The same test guards all three loops, so a values or early record is never written for an
      // object that has no object record.
      if (!InScope(o)) continue;
      ByteWriter w;
      ObjectOut(w, o);
      Record(RecObject, w);
    }
    for (Obj* o : _s.objects) {
      // Startups describe their attributes in the object record but have no values record.
      if (!InScope(o) || IsStartUp(o)) continue;
      ByteWriter w;
      ValuesOut(w, o);
      Record(RecValues, w);
    }
    for (Obj* o : _s.objects) {
      if (!InScope(o)) continue;
      auto* e = dynamic_cast<QorEarlySpecAttr*>(o);
      // An early object without data gets no early record. When read back it exists with its
      // attributes, but no data is created for it by ReadEarly.
      if (!e || !e->GetData()) continue;
      ByteWriter w;
      EarlyOut(w, e);
      Record(RecEarly, w);
    }
    // The roots are gathered before their number is written, because roots that are not
    // specification objects are passed over. One that Ref cannot express still counts and is
    // written as null, which ReadRoots then skips.
    if (_s.roots) {
      ByteWriter w;
      std::vector<Obj*> roots;
      for (auto& r : _s.doc->roots)
        if (Obj* o = AsObj(r.Ptr())) roots.push_back(o);
      w.Var(roots.size());
      for (Obj* o : roots) Ref(w, o);
      Record(RecRoots, w);
    }
    // This must come after the objects, values, early records and roots, since writing any of
    // those can add a document to the pointed list. The names are stored as plain text, not as
    // string indexes, so the reader can use them before it has read the string table.
    if (_s.policy == SaveScope::Foreign) {
      ByteWriter w;
      w.Var(_s.pointed.size());
      for (auto& p : _s.pointed) w.Str(p.ToUtf8());
      Record(RecPointed, w);
    }
    // The end record has no payload. The reader requires it, so a body cut off between two records
    // is still noticed.
    ByteWriter end;
    Record(RecEnd, end);

    // Header records first: the document, then the strings every later record refers to.
    ByteWriter out;
    {
      ByteWriter w;
      w.Str(_s.doc->type.ToUtf8());
      w.Str(_s.doc->name.ToUtf8());
      out.U8(RecDocument);
      out.Var(w.Size());
      out.Bytes(w.Buffer().data(), w.Size());
    }
    {
      ByteWriter w;
      w.Var(_strings.size());
      for (auto& s : _strings) w.Str(s);
      out.U8(RecStrings);
      out.Var(w.Size());
      out.Bytes(w.Buffer().data(), w.Size());
    }
    out.Bytes(_body.Buffer().data(), _body.Size());
    // The document and string records are written without Record and so are not in its count. For
    // one container, one startup, no roots record and the Foreign policy, the body holds
    // container, object, pointed and end: 4, and 6 with the two header records.
    records = _records + 2;
    return std::move(out.Buffer());
  }

private:
  // Writes where the object lives, its role and name, then a part that depends on the role, then
  // the description of its attributes without their values. ReadObject reads the same fields in
  // the same order with no names to guide it, so the two must change together.
  void ObjectOut(ByteWriter& w, Obj* o)
  {
    QorSpecData* d = o->Data();
    w.Var(_cidx.at(d->container));
    w.Var(d->tag);
    w.U8(uint8_t(d->role));
    w.Var(Str(d->name));
    if (d->role == Role::StartUp) {
      // Names are interned numbers in memory. They are turned into text here and interned again by
      // the reader, so the numbers themselves do not reach the file.
      w.Var(Str(NameOf(d->def->type)));
      w.Var(Str(NameOf(d->def->parentType)));
      Ref(w, d->def->parent.Get());
      w.U8(d->def->ready ? 1 : 0);
      w.Var(d->def->qualityOverrides.size());
      for (auto& ov : d->def->qualityOverrides) {
        w.Var(Str(NameOf(ov.first)));
        w.U8(ov.second);
      }
    } else if (d->role == Role::Feature) {
      Ref(w, d->startup.Get());
      // While a reference lies in a document that is not loaded, the object refers to its startup
      // and keeps the real address aside. That address is written back here; otherwise a save made
      // without the other document would turn the instance into a plain feature.
      if (d->reference.Get() == d->startup.Get() && d->unresolvedReference && _s.policy == SaveScope::Foreign) {
        const Unresolved& u = *d->unresolvedReference;
        const QorUnicodeString& document = NameOf(u.document);
        if (std::find(_s.pointed.begin(), _s.pointed.end(), document) == _s.pointed.end()) _s.pointed.push_back(document);
        w.U8(RefForeign);
        w.Var(Str(document));
        w.Var(u.container);
        w.Var(u.tag);
      } else if (d->reference.Get() == d->startup.Get()) {
        // A reference equal to the startup is the ordinary case and is written as null.
        // ResolveHeaders puts the startup back for a null.
        w.U8(RefNull);
      } else {
        Ref(w, d->reference.Get());
      }
      w.SVar(d->childMode);
    } else {
      auto* e = dynamic_cast<QorEarlySpecAttr*>(o);
      // The class name is what NewEarly needs to make the object again when reading; the type name
      // is then handed to its Init.
      w.Var(Str(std::string(o->GetMetaObject()->IsA())));
      w.Var(Str(e ? e->GetTypeName() : QorUnicodeString()));
      w.SVar(d->childMode);
    }
    // Each attribute has seven fields of at least one byte each, which is why the reader passes 7
    // to Count for them.
    w.Var(d->slots.size());
    for (auto& s : d->slots) {
      w.Var(Str(NameOf(s.name)));
      w.U8(s.kind);
      w.U8(s.elem);
      w.U8(s.quality);
      w.U8(s.bits);
      w.SVar(s.flag);
      w.SVar(s.behaviour);
    }
  }

  // Writes the values in attribute order, without names: the position alone ties a value to its
  // attribute. The number of attributes is repeated so that ReadValues can compare it with the
  // object record.
  void ValuesOut(ByteWriter& w, Obj* o)
  {
    QorSpecData* d = o->Data();
    w.Var(_cidx.at(d->container));
    w.Var(d->tag);
    w.Var(d->slots.size());
    for (auto& s : d->slots) {
      // A link is kept only if its source can be written and still has the attribute, because the
      // reader refuses a link to an attribute missing from its own document. The value is written
      // as well, with or without the link.
      if (s.linkObj && Writable(s.linkObj.Get(), false) && s.linkObj->Data()->FindSlot(s.linkName)) {
        w.U8(1);
        Ref(w, s.linkObj.Get());
        w.Var(Str(NameOf(s.linkName)));
      } else {
        w.U8(0);
      }
      if (s.IsList()) {
        size_t n = s.list ? s.list->size() : 0;
        // Elements that cannot be written are left out of the list.
        std::vector<const Value*> keep;
        // The number of elements comes before them, so those to leave out must be known first. A
        // list of three with one object that cannot be written is stored with a count of 2, and
        // the later elements move up.
        for (size_t i = 0; i < n; ++i) {
          const Value& v = (*s.list)[i];
          if ((v.type == Value::Object || v.type == Value::External) && !Writable(v.ObjPtr(), s.elem == tk_component))
            continue;
          if (v.type == Value::UnresolvedV && _s.policy != SaveScope::Foreign) continue;
          keep.push_back(&v);
        }
        w.Var(keep.size());
        for (const Value* v : keep) ValueOut(w, *v, s.elem);
      } else {
        ValueOut(w, s.value, s.kind);
      }
    }
  }

  // Asks the record for each of its eight possible lists and writes those it has. A pointer left
  // null means no such list, which is different from an empty one: the empty list is written with
  // count 0 and comes back as an empty list.
  void EarlyOut(ByteWriter& w, QorEarlySpecAttr* e)
  {
    QorSpecData* d = e->Data();
    QorEarlyData* r = e->GetData();
    w.Var(_cidx.at(d->container));
    w.Var(d->tag);
    w.Var(Str(r->GetName()));
    w.U8(uint8_t(r->GetFlag()));
    int* ia = nullptr; int ic = 0;
    double* da = nullptr; int dc = 0;
    QorListValQorUnicodeString* sl = nullptr;
    unsigned char* oa = nullptr; int oc = 0;
    unsigned char* ba = nullptr; int bc = 0;
    QorListPtr<QorBaseUnknown>* el = nullptr;
    QorListValQorISpecObject_var* spl = nullptr;
    QorListValQorISpecObject_var* cl = nullptr;
    r->GetIntegerListRef(ia, ic);
    r->GetDoubleListRef(da, dc);
    r->GetStringListRef(sl);
    r->GetOctetListRef(oa, oc);
    r->GetBooleanListRef(ba, bc);
    r->GetExternalListRef(el);
    r->GetSpecObjectListRef(spl);
    r->GetComponentListRef(cl);
    // One bit for each list, in the order the lists are written below. A record with integers and
    // strings gives 1 + 4 = 5, and the reader then expects exactly these two lists.
    uint8_t present = uint8_t((ia ? 1 : 0) | (da ? 2 : 0) | (sl ? 4 : 0) | (oa ? 8 : 0) | (ba ? 16 : 0) |
                              (el ? 32 : 0) | (spl ? 64 : 0) | (cl ? 128 : 0));
    w.U8(present);
    if (ia) { w.Var(uint32_t(std::max(ic, 0))); for (int i = 0; i < ic; ++i) w.SVar(ia[i]); }
    if (da) { w.Var(uint32_t(std::max(dc, 0))); for (int i = 0; i < dc; ++i) w.F64(da[i]); }
    if (sl) { w.Var(uint32_t(sl->Size())); for (auto& s : *sl) w.Str(s.ToUtf8()); }
    if (oa) { w.Var(uint32_t(std::max(oc, 0))); if (oc > 0) w.Bytes(oa, size_t(oc)); }
    if (ba) { w.Var(uint32_t(std::max(bc, 0))); if (bc > 0) w.Bytes(ba, size_t(bc)); }
    // Entries in the three object lists that cannot be expressed are written as null and not left
    // out, so the others keep their positions.
    if (el) { w.Var(uint32_t(el->Size())); for (QorBaseUnknown* x : *el) Ref(w, AsObj(x)); }
    if (spl) { w.Var(uint32_t(spl->Size())); for (auto& x : *spl) Ref(w, AsObj(x)); }
    if (cl) { w.Var(uint32_t(cl->Size())); for (auto& x : *cl) Ref(w, AsObj(x)); }
  }

  // This is the caller's object and is changed by writing: its object list may be filled and its
  // pointed and kept lists may grow.
  SaveScope& _s;
  std::unordered_map<QorSpecContainer*, uint32_t> _cidx;
  std::unordered_set<Obj*> _scope;
  // The table in index order; the map below finds a text's index. Both change only in Str, which
  // keeps them in step.
  std::vector<std::string> _strings;
  std::unordered_map<std::string, uint32_t> _sidx;
  ByteWriter _body;
  uint32_t _records = 0;
};
}  // namespace

// `records` receives the count that FrameFile expects with this body. A Saver serves for one body
// only, since its tables and counter are not reset.
std::string WriteBody(SaveScope& scope, uint32_t& records)
{
  Saver s(scope);
  return s.Run(records);
}

// Puts the header in front of the body. The fields must follow the order in which CheckFrame reads
// them.
std::string FrameFile(const std::string& body, uint32_t records, FormatVersion version)
{
  ByteWriter h;
  h.Bytes(kMagic, 8);
  h.U16(version.major);
  h.U16(version.minor);
  // The flags. CheckFrame refuses a file in which they are not 0.
  h.U32(0);
  h.U64(body.size());
  h.U32(QorCrc32(body.data(), body.size()));
  h.U32(records);
  h.U32(0);
  // The last field covers the 36 bytes before it, so it has to be computed after all the others,
  // the body's checksum included.
  h.U32(QorCrc32(h.Buffer().data(), h.Size()));
  std::string out = std::move(h.Buffer());
  out += body;
  return out;
}

// Covers everything after the header, whatever size the header states. CheckFrame uses the result
// only after finding that the stated size is exactly that remainder. For a file shorter than a
// header it gives 0, which is not used because such a file is refused earlier.
uint32_t BodyCrc(const std::string& file)
{
  return file.size() < kHeaderSize ? 0 : QorCrc32(file.data() + kHeaderSize, file.size() - kHeaderSize);
}

// Checks a file from the outside in and returns its version with the place of the body. Each test
// relies on those before it, and each kind of failure has its own message. `bodyCrc`, when given,
// is a checksum already computed by BodyCrc over the same bytes and saves going over the body a
// second time.
FormatVersion CheckFrame(const std::string& file, const QorUnicodeString& path, size_t& bodyOffset,
                         size_t& bodySize, const uint32_t* bodyCrc)
{
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < 8 || std::memcmp(p, kMagic, 8) != 0) QOR_SPEC_RAISE_INPUT("SpmFileNotDocument", path);
  if (file.size() < kHeaderSize) QOR_SPEC_RAISE_INPUT("SpmFileTruncated", path);
  ByteReader r(p + 8, kHeaderSize - 8);
  uint16_t major = r.U16();
  uint16_t minor = r.U16();
  uint32_t flags = r.U32();
  uint64_t size = r.U64();
  uint32_t crc = r.U32();
  (void)r.U32();
  (void)r.U32();
  uint32_t headerCrc = r.U32();
  // The header's own checksum comes before any of its fields is used, so a flipped bit in the
  // version is reported as corruption and not as a file from a newer program.
  if (QorCrc32(p, kHeaderSize - 4) != headerCrc) QOR_SPEC_RAISE_INPUT("SpmFileCorrupted", path);
  // Every version up to this one's is read; a newer one (a minor version too: it may give a field another
  // meaning) is refused, naming it. The readers of major version 1 refuse any other major version.
  const bool newer = major > kFormatMajor || (major == kFormatMajor && minor > kFormatMinor);
  // Any flag that is set is refused and shown with the version: version 9.1 with flags 4 would be
  // named "9.1 (flags 4)".
  if (major < kFormerMajor || newer || flags != 0) {
    std::string version = std::to_string(major) + "." + std::to_string(minor);
    if (flags != 0) version += " (flags " + std::to_string(flags) + ")";
    QOR_SPEC_RAISE_INPUT("SpmFileVersion", path, QorUnicodeString(version),
                         QorUnicodeString(std::to_string(kFormatMajor) + "." + std::to_string(kFormatMinor)));
  }
  // The subtraction cannot wrap, as the file was found above to hold at least a full header. With
  // 100 bytes in the file, a stated size of 61 is truncated, 59 leaves bytes behind and 60 passes.
  if (size > file.size() - kHeaderSize) QOR_SPEC_RAISE_INPUT("SpmFileTruncated", path);
  if (size < file.size() - kHeaderSize)
    QOR_SPEC_RAISE_INPUT("SpmFileDamaged", path, QorUnicodeString("bytes follow the document"));
  // The body runs to the end of the file here.
  if ((bodyCrc ? *bodyCrc : QorCrc32(p + kHeaderSize, size_t(size))) != crc) QOR_SPEC_RAISE_INPUT("SpmFileCorrupted", path);
  bodyOffset = kHeaderSize;
  bodySize = size_t(size);
  return {major, minor};
}

// ---------------------------------------------------------------------------------------------
// Reading.
namespace {
// One record as cut out of the body. `data` is a pointer and not a copy, so the bytes given to Run
// must live as long as the Loader reads from them.
struct Rec {
  uint8_t tag;
  const uint8_t* data;
  size_t size;
};

// A reference as read, not yet looked up: the object it names may come later in the file, so the
// lookup has to wait until all object records have been read.
struct PendingRef {
  uint8_t form = RefNull;
  uint32_t a = 0, b = 0, c = 0;  // local: (container, tag); foreign: (doc string, container, tag);
                                 // catalogue: (owner, catalogue string, name string); external: (index)
};

// An attribute of an OBJECT record that a repair leaves out of its object: its position in the record and
// its kinds (its value is still read, and checked, from the VALUES record).
struct DroppedSlot {
  // The position counts all attributes of the record, those left out included. It is not an index
  // into the slots the object ends up with.
  uint32_t at = 0;
  uint8_t kind = 0, elem = 0;
};

struct ObjInfo {
  Obj* obj = nullptr;
  uint32_t container = 0;
  uint32_t tag = 0;
  PendingRef startup, reference, parent;
  bool mapped = false;  // paste: an existing startup of the destination stands for it
  // ReadValues compares against this number and not the object's slot count. An object recorded
  // with 5 attributes of which 1 is left out has 4 slots, but its values record still holds 5.
  uint32_t recordSlots = 0;            // attributes of its OBJECT record
  std::vector<DroppedSlot> dropped;    // those of them left out, in record order
};

// Whether following `next` from one of `starts` comes back to a node of the same walk. Each node is
// walked once (a mark tells whether a walk through it ended), so a chain of any length costs its length.
template <class N, class Next>
bool FormsCycle(const std::vector<N*>& starts, Next next)
{
  // OnWalk marks nodes of the walk in progress, Ends those of walks that finished. For A, B, C
  // leading back to A, the walk meets A while it is still OnWalk and the answer is true. If
  // instead A leads to B and B to nothing, a later start D that leads to B stops there at once,
  // since B is marked Ends.
  enum : uint8_t { OnWalk = 1, Ends = 2 };
  std::unordered_map<N*, uint8_t> mark;
  std::vector<N*> walk;
  for (N* start : starts) {
    walk.clear();
    for (N* n = start; n; n = next(n)) {
      auto [it, fresh] = mark.try_emplace(n, OnWalk);
      if (!fresh) {
        if (it->second == OnWalk) return true;
        break;
      }
      walk.push_back(n);
    }
    for (N* n : walk) mark[n] = Ends;
  }
  return false;
}

// Rebuilds the objects of one body in passes: cut it into records, create the objects, join them,
// give them values, then check the whole and place it. Problems are thrown as Damaged or Unknown
// from wherever they are found. Nothing is undone here: ReadBody does that from the list of
// objects made, so a Loader that threw must not be used again.
class Loader {
public:
  explicit Loader(LoadTarget& t) : _t(t) {}

  // Works through the records by kind, not in file order, so a reference may point forward within
  // the file. The only orders required of the file itself are the two header records first,
  // containers by index and the end record last.
  void Run(const uint8_t* data, size_t size)
  {
    ByteReader body(data, size);
    while (!body.AtEnd()) {
      uint8_t tag = body.U8();
      uint64_t len = body.Var();
      // The length is compared while still 64 bits wide and before the bytes are taken, so a huge
      // value is refused instead of being cut down by the conversion to size_t.
      if (len > body.Remaining()) throw Damaged{"a record runs past the end of the file"};
      if (tag < RecDocument || tag > RecEnd) throw Unknown{"record type " + std::to_string(tag)};
      _recs.push_back({tag, body.Take(size_t(len)), size_t(len)});
      // Stops at the first end record; anything after it is then caught by the AtEnd test below.
      if (tag == RecEnd) break;
    }
    if (_recs.empty() || _recs.back().tag != RecEnd) throw Damaged{"the end record is missing"};
    if (!body.AtEnd()) throw Damaged{"bytes follow the end record"};
    // Three is the smallest possible body: document, strings and end.
    if (_recs.size() < 3 || _recs[0].tag != RecDocument || _recs[1].tag != RecStrings)
      throw Damaged{"the document and string records do not come first"};
    for (size_t i = 2; i < _recs.size(); ++i)
      if (_recs[i].tag == RecDocument || _recs[i].tag == RecStrings) throw Damaged{"a header record is repeated"};

    // The pointed documents first: a document load reads their files meanwhile.
    for (auto& r : _recs)
      if (r.tag == RecPointed) ReadPointed(r);
    if (_t.pointedKnown && !_pointed.empty()) _t.pointedKnown(_pointed);
    ReadDocument(_recs[0]);
    ReadStrings(_recs[1]);
    // Containers must all exist before the objects, which name them by index.
    for (auto& r : _recs)
      if (r.tag == RecContainer) ReadContainer(r);
    for (auto& r : _recs)
      if (r.tag == RecObject) ReadObject(r);
    // Parents, startups and references can be looked up only now that all the objects have been
    // made.
    ResolveHeaders();
    for (auto& r : _recs)
      if (r.tag == RecValues) ReadValues(r);
    for (auto& r : _recs)
      if (r.tag == RecEarly) ReadEarly(r);
    for (auto& r : _recs)
      if (r.tag == RecRoots) ReadRoots(r);
    Finish();
  }

  // Thrown for a code this reader does not know, such as a new record or value type, as opposed to
  // Damaged for content that contradicts itself. ReadBody gives the two different messages.
  struct Unknown {
    std::string what;
  };

  // Objects made so far (released when the load fails).
  std::vector<Obj*> made;

private:
  // A document of a former writer: the duplicates its undo and redo left are repaired.
  bool Repairing() const { return _t.mode == LoadTarget::Document && _t.formatMajor == kFormerMajor; }

  // All access to the string table goes through here, so an index past its end raises Damaged.
  // Some callers use it only for that check and ignore the text.
  const std::string& S(uint32_t i) const
  {
    if (i >= _strings.size()) throw Damaged{"a text index is out of range"};
    return _strings[i];
  }
  QorUnicodeString U(uint32_t i) const { return QorUnicodeString(S(i)); }
  // A storage name (string index) of a document pointed to: the document of the session of that
  // name, if any (none is loaded while reading), and the name interned.
  struct Pointed {
    QorDocument* doc = nullptr;
    uint32_t name = 0;
  };
  const Pointed& PointedNamed(uint32_t i)
  {
    // The answer is kept for each string index, so the session is searched once for a document
    // even if thousands of links point to it. A document that was not found is remembered too.
    auto it = _docs.find(i);
    if (it == _docs.end()) {
      QorUnicodeString name = U(i);
      it = _docs.emplace(i, Pointed{QorSession::GetPtrSession()->FindDocument(name), NameId(name)}).first;
    }
    return it->second;
  }
  QorDocument* DocumentNamed(uint32_t i) { return PointedNamed(i).doc; }

  // Bytes left over mean that the writer and this reader disagree about the record's layout, even
  // if all fields read so far looked right.
  void End(ByteReader& r, const char* what)
  {
    if (!r.AtEnd()) throw Damaged{std::string("a ") + what + " record is longer than its content"};
  }

  void ReadDocument(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    _docType = r.Str();
    _docName = r.Str();
    End(r, "document");
  }

  void ReadStrings(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t n = r.Count(1);
    _strings.reserve(n);
    for (uint32_t i = 0; i < n; ++i) _strings.push_back(r.Str());
    End(r, "string");
  }

  void ReadContainer(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t idx = r.Var32();
    // The index must equal the number of containers read so far: 0, then 1, then 2. The position
    // in _containers is then the number that references use.
    if (idx != _containers.size()) throw Damaged{"containers are out of order"};
    std::string type = S(r.Var32());
    uint32_t nextTag = r.Var32();
    uint32_t ncat = r.Count(1);
    std::vector<QorUnicodeString> cats;
    for (uint32_t i = 0; i < ncat; ++i) cats.push_back(U(r.Var32()));
    End(r, "container");
    if (type.empty() || type == "QorRootCont" || type == "QorCatalogCont") throw Damaged{"a container has a bad type"};
    QorSpecContainer* c = nullptr;
    if (_t.mode == LoadTarget::Document) {
      for (QorSpecContainer* x : _t.doc->containers)
        if (type == x->GetLateType()) throw Damaged{"two containers have the same type"};
      c = NewContainer(_t.doc, type.c_str());
      // A next tag of 0 is raised to 1, because tag 0 is refused for objects. Finish raises it
      // further if an object has a higher tag.
      c->nextTag = std::max<uint32_t>(nextTag, 1);
      for (auto& cat : cats) {
        if (!OpenCatalogIn(c, cat))
          QOR_SPEC_RAISE_INPUT("SpmLoadCatalog", _t.path, cat);
      }
    } else if (_t.mode == LoadTarget::Paste) {
      // In a paste, all the recorded containers stand for the one destination. A catalogue that
      // cannot be opened is no error here; if an object needs one of its startups, Resolve also
      // looks in the destination and raises if that fails.
      c = _t.destination;
      for (auto& cat : cats) OpenCatalogIn(c, cat);
    } else {
      // The destination is the catalogue itself, and the other catalogues it names belong to its
      // owner, so they are opened there. Its own name is skipped, or the catalogue being read
      // would be opened again.
      c = _t.destination;
      QorSpecContainer* owner = c->Owner();
      for (auto& cat : cats)
        if (owner && !(cat == c->CatalogName()) && !OpenCatalogIn(owner, cat))
          QOR_SPEC_RAISE_INPUT("SpmLoadCatalog", _t.path, cat);
    }
    _containers.push_back(c);
  }

  // Only reads the reference and checks its text indexes. Whether a container or an object of that
  // number exists is checked later by Resolve.
  PendingRef ReadRef(ByteReader& r)
  {
    PendingRef p;
    p.form = r.U8();
    switch (p.form) {
      case RefNull: break;
      case RefLocal: p.a = r.Var32(); p.b = r.Var32(); break;
      case RefForeign: p.a = r.Var32(); S(p.a); p.b = r.Var32(); p.c = r.Var32(); break;
      case RefCatalog: p.a = r.Var32(); p.b = r.Var32(); p.c = r.Var32(); S(p.b); S(p.c); break;
      // The number is a position in a list of kept objects that exists only in memory, so it has
      // no meaning in a file.
      case RefExternal:
        if (_t.mode != LoadTarget::Paste) throw Damaged{"a reference form is not allowed in a document"};
        p.a = r.Var32();
        break;
      default: throw Damaged{"a reference has an unknown form"};
    }
    return p;
  }

  // The container takes the upper 32 bits and the tag the lower: container 1, tag 5 gives
  // 4294967301. Tags are unique only within a container, so both are needed.
  static uint64_t Key(uint32_t c, uint32_t t) { return (uint64_t(c) << 32) | t; }

  // The object a reference designates; null for a null reference; raises for a dangling one.
  Obj* Resolve(const PendingRef& p, bool* unresolved = nullptr, Unresolved* u = nullptr)
  {
    // A broken local reference means a damaged file and raises, while a foreign one that cannot be
    // found is normal and gives null. Callers that must keep the address of such a link pass
    // `unresolved` and `u`; with neither, the link is simply missing.
    switch (p.form) {
      case RefNull: return nullptr;
      case RefLocal: {
        auto it = _objects.find(Key(p.a, p.b));
        if (it == _objects.end()) throw Damaged{"a reference designates no object"};
        return it->second.obj;
      }
      case RefCatalog: {
        if (p.a >= _containers.size()) throw Damaged{"a reference designates no container"};
        QorSpecContainer* owner = _containers[p.a];
        // When a catalogue is read, container 0 is the catalogue itself, whereas catalogues hang
        // on its owner. Those it names were opened by ReadContainer, so none is opened here.
        if (_t.mode == LoadTarget::Catalogue) owner = owner->Owner();
        QorUnicodeString cat = U(p.b);
        if (owner && _t.mode != LoadTarget::Catalogue) OpenCatalogIn(owner, cat);
        Obj* s = nullptr;
        if (owner)
          for (auto& c : owner->catalogs)
            if (c.first == cat) {
              auto it = c.second->startups.find(U(p.c).ToU16String());
              if (it != c.second->startups.end()) s = it->second;
            }
        // A pasted object whose catalogue lacks the startup, or could not be opened, may still use
        // one of that name known to the destination.
        if (!s && _t.mode == LoadTarget::Paste && owner) s = FindStartUpIn(owner, NameId(U(p.c)), 0);
        if (!s) QOR_SPEC_RAISE_INPUT("SpmLoadStartUp", _t.path, U(p.c), cat);
        return s;
      }
      case RefForeign: {
        QorDocument* other = DocumentNamed(p.a);
        Obj* o = nullptr;
        if (other && p.b < other->Data()->containers.size()) o = other->Data()->containers[p.b]->members.Find(p.c);
        // Three cases end here: the document is not in the session, it has no container of that
        // index, or the container has no object of that tag. They are treated alike, and the
        // address is kept so that the link can be resolved later or written back.
        if (!o) {
          if (unresolved) *unresolved = true;
          if (u) {
            u->document = PointedNamed(p.a).name;
            u->container = p.b;
            u->tag = p.c;
          }
        }
        return o;
      }
      case RefExternal: {
        if (!_t.externals || p.a >= _t.externals->size()) throw Damaged{"a kept reference is out of range"};
        Obj* kept = (*_t.externals)[p.a].Get();
        return kept && kept->Data()->attached ? kept : nullptr;  // deleted since the copy: none
      }
    }
    return nullptr;
  }

  // Reads and checks the whole record before any object is made, so a bad field leaves nothing
  // behind. References stay as PendingRef until ResolveHeaders, and the object's values come with
  // a later record.
  void ReadObject(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t cidx = r.Var32();
    if (cidx >= _containers.size()) throw Damaged{"an object designates no container"};
    uint32_t tag = r.Var32();
    if (!tag) throw Damaged{"an object has tag 0"};
    uint8_t roleCode = r.U8();
    if (roleCode > uint8_t(Role::Early)) throw Unknown{"object role " + std::to_string(roleCode)};
    Role role = Role(roleCode);
    QorUnicodeString name = U(r.Var32());
    ObjInfo info;
    info.container = cidx;
    info.tag = tag;
    if (_objects.count(Key(cidx, tag))) throw Damaged{"two objects have the same tag"};
    if (_t.mode == LoadTarget::Catalogue && role != Role::StartUp) throw Damaged{"a catalogue holds an object that is not a startup"};
    Obj* o = nullptr;
    uint32_t type = 0, parentType = 0;
    bool ready = false;
    std::vector<std::pair<uint32_t, uint8_t>> overrides;
    QorUnicodeString className, typeName;
    int childMode = 0;
    if (role == Role::StartUp) {
      QorUnicodeString t = U(r.Var32());
      QorUnicodeString pt = U(r.Var32());
      if (t.IsEmpty() || name.IsEmpty()) throw Damaged{"a startup has no name or type"};
      type = NameId(t);
      // 0 stands for no parent type. ResolveHeaders compares this with the parent's real type when
      // there is a parent.
      parentType = pt.IsEmpty() ? 0 : NameId(pt);
      info.parent = ReadRef(r);
      uint8_t rd = r.U8();
      if (rd > 1) throw Damaged{"a flag is out of range"};
      ready = rd == 1;
      uint32_t n = r.Count(2);
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t an = NameId(U(r.Var32()));
        uint8_t q = r.U8();
        if (q > 2) throw Damaged{"a quality is out of range"};
        overrides.emplace_back(an, q);
      }
    } else if (role == Role::Feature) {
      info.startup = ReadRef(r);
      info.reference = ReadRef(r);
      if (info.startup.form == RefNull) throw Damaged{"a feature has no startup"};
      childMode = int(r.SVar());
    } else {
      className = U(r.Var32());
      typeName = U(r.Var32());
      childMode = int(r.SVar());
    }
    uint32_t nslots = r.Count(7);
    std::vector<Slot> slots;
    slots.reserve(nslots);
    std::unordered_set<uint32_t> seen;
    info.recordSlots = nslots;
    for (uint32_t i = 0; i < nslots; ++i) {
      Slot s;
      QorUnicodeString sn = U(r.Var32());
      if (sn.IsEmpty()) throw Damaged{"an attribute has no name"};
      s.name = NameId(sn);
      // A former writer wrote twice an attribute that a redo added again beside the one the rebuild after
      // the undo had added: the object read and wrote the first only (attributes are found by name, first
      // one first), so the later copy is left out.
      const bool repeated = !seen.insert(s.name).second;
      if (repeated && !Repairing()) throw Damaged{"an object has two attributes of one name"};
      s.kind = r.U8();
      s.elem = r.U8();
      s.quality = r.U8();
      s.bits = r.U8();
      s.flag = int32_t(r.SVar());
      s.behaviour = int32_t(r.SVar());
      // For a list the kind says only that it is one, and `elem` gives the kind of its elements.
      // For any other attribute the two must be equal.
      if (s.kind == tk_list) {
        if (!ValidKind(s.elem)) throw Unknown{"attribute kind " + std::to_string(s.elem)};
      } else if (!ValidKind(s.kind) || s.elem != s.kind) {
        throw Unknown{"attribute kind " + std::to_string(s.kind)};
      }
      if (s.quality > 2) throw Damaged{"a quality is out of range"};
      if (s.bits & ~uint8_t(SlotHidden)) throw Unknown{"attribute flags " + std::to_string(s.bits)};
      // The fields of the copy have been read already, so the record stays in step; only the slot
      // is left out. For attributes A, B, A the third is noted with position 2 and the object
      // keeps the slots A and B.
      if (repeated) {
        info.dropped.push_back({i, s.kind, s.elem});
        _t.droppedAttributes.push_back(sn.ToUtf8() + " of " + name.ToUtf8());
        continue;
      }
      slots.push_back(std::move(s));
    }
    End(r, "object");

    if (role == Role::StartUp && _t.mode == LoadTarget::Paste) {
      // A startup of the destination with that name stands for it.
      QorSpecContainer* dest = _t.destination;
      // The existing startup is entered under the pasted one's key, so references to it resolve to
      // the existing object. It goes neither into _order nor into `made`: it is already placed,
      // and a failed paste must not dispose of it.
      if (Obj* existing = FindStartUpIn(dest, NameId(name), type)) {
        info.obj = existing;
        info.mapped = true;
        _objects[Key(cidx, tag)] = info;
        return;
      }
      // No startup of the same name and type was found, so this one has the same name with another
      // type and cannot be added beside it.
      if (dest->startups.count(name.ToU16String())) throw Damaged{"a pasted startup conflicts with another"};
    }

    if (role == Role::Early) {
      o = NewEarly(className.ToUtf8());
      if (!o) QOR_SPEC_RAISE_INPUT("SpmLoadEarlyClass", _t.path, className);
      auto* e = static_cast<QorEarlySpecAttr*>(o);
      e->Init(typeName, nullptr, nullptr);
    } else {
      o = NewObject(role);
    }
    // Noted at once, before the steps that may still fail, so that ReadBody can release the object
    // whatever happens next.
    made.push_back(o);
    QorSpecData* d = o->Data();
    SetContainer(o, _containers[cidx]);
    d->tag = tag;
    d->name = name;
    d->childMode = childMode;
    d->slots = std::move(slots);
    d->IndexChanged();
    if (role == Role::StartUp) {
      d->def->type = type;
      d->def->parentType = parentType;
      d->def->ready = ready;
      d->def->qualityOverrides = std::move(overrides);
    }
    info.obj = o;
    // Lookups go through the map, while _order keeps the order of the file for every later pass.
    // Placing the objects in that order makes the result independent of how the map happens to
    // arrange them.
    _objects[Key(cidx, tag)] = info;
    _order.push_back(Key(cidx, tag));
  }

  // Joins the created objects to their parents, startups and references and checks that roles and
  // types agree. It runs before any values are read, because ReadValue asks whether an owned
  // object is a startup.
  void ResolveHeaders()
  {
    for (uint64_t k : _order) {
      ObjInfo& info = _objects[k];
      Obj* o = info.obj;
      QorSpecData* d = o->Data();
      if (d->role == Role::StartUp) {
        Obj* parent = Resolve(info.parent);
        if (parent && !IsStartUp(parent)) throw Damaged{"a startup's parent is not a startup"};
        d->def->parent = parent;
        if (parent && parent->Data()->def->type != d->def->parentType) throw Damaged{"a startup's parent type differs"};
      } else if (d->role == Role::Feature) {
        Obj* su = Resolve(info.startup);
        if (!su || !IsStartUp(su)) throw Damaged{"a feature's startup is not a startup"};
        d->startup = su;
        bool unresolved = false;
        Unresolved u;
        // ObjectOut writes null when the reference is the startup itself, so null is turned back
        // into the startup here.
        Obj* ref = info.reference.form == RefNull ? su : Resolve(info.reference, &unresolved, &u);
        if (unresolved) {
          // The reference lies in a document that is not loaded: kept to be written back.
          d->unresolvedReference = std::make_unique<Unresolved>(u);
          ref = su;
          _t.unresolved = true;
          // Only a loaded document keeps a list of links to resolve later. It is what lets the
          // object find its reference when the other document is opened.
          if (_t.mode == LoadTarget::Document) NotePending(o, u);
        }
        if (!ref) throw Damaged{"a feature's reference is missing"};
        // An instance must refer to a feature of its own type; a startup is accepted as a
        // reference only if it is the object's own.
        if (ref != su && (IsStartUp(ref) || TypeOf(ref) != TypeOf(su))) throw Damaged{"a feature's reference has another type"};
        d->reference = ref;
        o->SetLateType(NameOf(su->Data()->def->type).CastToCharPtr());
      }
    }
    // Startup chains end.
    std::vector<Obj*> startups;
    for (uint64_t k : _order)
      if (IsStartUp(_objects[k].obj)) startups.push_back(_objects[k].obj);
    if (FormsCycle(startups, [](Obj* s) { return s->Data()->def->parent.Get(); }))
      throw Damaged{"startups derive from one another in a cycle"};
    // Types are declared only after the chains are known to end, so a file whose startups form a
    // cycle declares none of them.
    for (uint64_t k : _order) {
      Obj* o = _objects[k].obj;
      if (IsStartUp(o)) DeclareStartupType(o);
    }
  }

  // `owns`: an owned object the value holds gets `owner` as father (not for a value that is dropped).
  Value ReadValue(ByteReader& r, const Slot& s, int kind, Obj* owner, bool owns = true)
  {
    // The value is first read by the type in the file and then checked against the kind of the
    // attribute. An unset value, or an object reference that comes to null, returns early and fits
    // any kind.
    uint8_t t = r.U8();
    Value v;
    switch (t) {
      case Value::None: return v;
      case Value::Int: v = Value::MakeInt(r.SVar()); break;
      case Value::Dbl: v = Value::MakeDbl(r.F64()); break;
      case Value::Bool: {
        uint8_t b = r.U8();
        if (b > 1) throw Damaged{"a boolean is out of range"};
        v = Value::MakeBool(b != 0);
        break;
      }
      case Value::Oct: v = Value::MakeOct(r.U8()); break;
      case Value::Str: v = Value::MakeStr(QorUnicodeString(r.Str())); break;
      case Value::Object:
      case Value::External: {
        PendingRef p = ReadRef(r);
        Unresolved u;
        bool unresolved = false;
        Obj* target = Resolve(p, &unresolved, &u);
        if (unresolved) {
          _t.unresolved = true;
          // A component belongs to one object of the same document, so an owned value that cannot
          // be found is damage and not a link to resolve later.
          if (kind == tk_component) throw Damaged{"an owned object lies in another document"};
          v = Value::MakeUnresolved(u);
          break;
        }
        if (!target) return v;
        v = t == Value::Object ? Value::MakeObj(target) : Value::MakeExt(target);
        break;
      }
      case Value::BlobV: {
        std::string type = r.Str();
        uint64_t n = r.Var();
        // Checked before the bytes are taken, as the length comes from the file and may exceed
        // what its record holds.
        if (n > r.Remaining()) throw Damaged{"a binary value runs past its record"};
        const uint8_t* b = r.Take(size_t(n));
        std::string why;
        if (!CheckBinaryValue(type, b, size_t(n), why)) throw Damaged{why};
        v = Value::MakeBlob(std::move(type), std::vector<unsigned char>(b, b + n));
        break;
      }
      case Value::UnresolvedV: {
        Unresolved u;
        uint32_t document = r.Var32();
        S(document);
        u.container = r.Var32();
        u.tag = r.Var32();
        // Outside a document load the link cannot be kept and becomes unset. The return comes
        // after all the fields are read, so the next value starts at the right byte.
        if (_t.mode != LoadTarget::Document) return v;
        // Try again now: the pointed document may have been loaded since.
        const Pointed& pointed = PointedNamed(document);
        u.document = pointed.name;
        QorDocument* other = pointed.doc;
        Obj* target = nullptr;
        if (other && u.container < other->Data()->containers.size())
          target = other->Data()->containers[u.container]->members.Find(u.tag);
        if (target) {
          v = kind == tk_external ? Value::MakeExt(target) : Value::MakeObj(target);
        } else {
          _t.unresolved = true;
          v = Value::MakeUnresolved(u);
        }
        break;
      }
      default: throw Unknown{"value type " + std::to_string(t)};
    }
    // The value must fit the attribute's kind.
    Value::Type want = ValueTypeOfKind(kind);
    // Plain and external object links may stand for one another, and the lines after the test
    // change the value to the type the attribute expects. An unresolved link fits only these two
    // kinds.
    bool fits = v.type == want || (v.type == Value::UnresolvedV && (kind == tk_external || kind == tk_specobject)) ||
                (kind == tk_external && v.type == Value::Object) || (kind == tk_specobject && v.type == Value::External);
    if (!fits) throw Damaged{"a value does not fit its attribute's kind"};
    if (kind == tk_external && v.type == Value::Object) v.type = Value::External;
    if (kind == tk_specobject && v.type == Value::External) v.type = Value::Object;
    if (kind == tk_component && v.type == Value::Object) {
      Obj* child = v.ObjPtr();
      if (child == owner || IsStartUp(child)) throw Damaged{"an object owns itself or a startup"};
      // A value about to be dropped must not claim its object. Otherwise an attribute written
      // twice with the same child would make the kept copy and the dropped one both fathers, and
      // the next test would refuse the file.
      if (!owns) return v;
      // The set holds every object that already has a father in this load, so a second claim fails
      // here, whichever object makes it.
      if (!_owned.insert(child).second) throw Damaged{"an object has two fathers"};
      child->Data()->father = owner;
      child->Data()->fatherAttr = s.name;
    }
    return v;
  }

  // Fills the slots that ReadObject made, going by position alone. Links are only collected here
  // and are checked and set in Finish, after a repair may have removed some of the objects they
  // join.
  void ReadValues(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t cidx = r.Var32();
    uint32_t tag = r.Var32();
    auto it = _objects.find(Key(cidx, tag));
    if (it == _objects.end()) throw Damaged{"values designate no object"};
    // A startup replaced by one of the destination must not have its values overwritten, and no
    // object may receive values twice.
    if (it->second.mapped || !_valued.insert(it->second.obj).second) throw Damaged{"an object's values are repeated"};
    Obj* o = it->second.obj;
    QorSpecData* d = o->Data();
    const std::vector<DroppedSlot>& dropped = it->second.dropped;
    uint32_t n = r.Count(2);
    if (n != it->second.recordSlots) throw Damaged{"values do not match the object's attributes"};
    // `kept` runs over the object's slots and `next` over the attributes left out. For A, B, A
    // with position 2 left out, values 0 and 1 go to slots 0 and 1, and value 2 goes to the
    // temporary slot.
    size_t kept = 0, next = 0;
    for (uint32_t i = 0; i < n; ++i) {
      // An attribute left out: its value is read as the others are, then dropped.
      std::optional<Slot> left;
      const bool keep = next == dropped.size() || dropped[next].at != i;
      if (!keep) {
        left.emplace();
        left->kind = dropped[next].kind;
        left->elem = dropped[next].elem;
        ++next;
      }
      Slot& s = keep ? d->slots[kept++] : *left;
      uint8_t hasLink = r.U8();
      if (hasLink > 1) throw Damaged{"a flag is out of range"};
      if (hasLink) {
        PendingRef p = ReadRef(r);
        uint32_t ln = NameId(U(r.Var32()));
        Obj* src = Resolve(p);
        // A source that resolves to null, such as one in a document that is not loaded, leaves the
        // attribute without the link but with its recorded value.
        if (src && keep) _links.push_back({o, s.name, src, ln});
      }
      if (s.IsList()) {
        uint32_t m = r.Count(1);
        s.list = std::make_unique<std::vector<Value>>();
        s.list->reserve(m);
        for (uint32_t k = 0; k < m; ++k) {
          Value v = ReadValue(r, s, s.elem, o, keep);
          // Unset elements are not added, so the list can end up shorter than the recorded count.
          if (v.IsSet()) s.list->push_back(std::move(v));
        }
      } else {
        s.value = ReadValue(r, s, s.kind, o, keep);
      }
    }
    End(r, "values");
  }

  // Creates the data record by its name, hands it to the object and then reads the lists in the
  // order in which EarlyOut wrote them. The bit numbers here must match those there.
  void ReadEarly(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t cidx = r.Var32();
    uint32_t tag = r.Var32();
    auto it = _objects.find(Key(cidx, tag));
    if (it == _objects.end()) throw Damaged{"an early record designates no object"};
    auto* e = dynamic_cast<QorEarlySpecAttr*>(it->second.obj);
    if (!e || it->second.mapped) throw Damaged{"an early record designates an object that is not early"};
    if (!_early.insert(e).second) throw Damaged{"an early record is repeated"};
    QorUnicodeString recName = U(r.Var32());
    uint8_t flag = r.U8();
    QorEarlyData* data = QorCreateEarlyData(recName);
    if (!data) QOR_SPEC_RAISE_INPUT("SpmLoadEarlyRecord", _t.path, recName);
    e->SetData(data);
    data->SetFlag(flag);
    uint8_t present = r.U8();
    if (present & 1) {
      uint32_t n = r.Count(1);
      // An array is allocated even for a count of 0, so the record gets a non-null pointer and the
      // list counts as present when the document is written again.
      int* a = new int[n ? n : 1];
      for (uint32_t i = 0; i < n; ++i) a[i] = int(r.SVar());
      Replace(data, a, int(n), &QorEarlyData::GetIntegerListRef, &QorEarlyData::SetIntegerListRef);
    }
    if (present & 2) {
      uint32_t n = r.Count(8);
      double* a = new double[n ? n : 1];
      for (uint32_t i = 0; i < n; ++i) a[i] = r.F64();
      Replace(data, a, int(n), &QorEarlyData::GetDoubleListRef, &QorEarlyData::SetDoubleListRef);
    }
    if (present & 4) {
      uint32_t n = r.Count(1);
      auto* l = new QorListValQorUnicodeString;
      for (uint32_t i = 0; i < n; ++i) l->Append(QorUnicodeString(r.Str()));
      QorListValQorUnicodeString* old = nullptr;
      data->GetStringListRef(old);
      data->SetStringListRef(l);
      delete old;
    }
    if (present & 8) {
      uint32_t n = r.Count(1);
      auto* a = new unsigned char[n ? n : 1];
      if (n) std::memcpy(a, r.Take(n), n);
      Replace(data, a, int(n), &QorEarlyData::GetOctetListRef, &QorEarlyData::SetOctetListRef);
    }
    if (present & 16) {
      uint32_t n = r.Count(1);
      auto* a = new unsigned char[n ? n : 1];
      if (n) std::memcpy(a, r.Take(n), n);
      Replace(data, a, int(n), &QorEarlyData::GetBooleanListRef, &QorEarlyData::SetBooleanListRef);
    }
    if (present & 32) {
      uint32_t n = r.Count(1);
      auto* l = new QorListPtr<QorBaseUnknown>;
      for (uint32_t i = 0; i < n; ++i) {
        Obj* t = Resolve(ReadRef(r));
        // This list holds bare pointers, so each entry needs a reference of its own. For the same
        // reason the entries of the list it replaces are released one by one below.
        if (t) t->AddRef();
        l->Append(t);
      }
      QorListPtr<QorBaseUnknown>* old = nullptr;
      data->GetExternalListRef(old);
      data->SetExternalListRef(l);
      if (old) {
        for (QorBaseUnknown* x : *old)
          if (x) x->Release();
        delete old;
      }
    }
    // The two lists have the same type and layout: bit 64 is the list of specification objects,
    // bit 128 the list of components.
    for (int which = 0; which < 2; ++which) {
      if (!(present & (which ? 128 : 64))) continue;
      uint32_t n = r.Count(1);
      auto* l = new QorListValQorISpecObject_var;
      for (uint32_t i = 0; i < n; ++i) {
        Obj* t = Resolve(ReadRef(r));
        QorISpecObject* s = SpecItf(t);
        l->Append(QorISpecObject_var(s));
        // The list entry holds its own reference by now, so the one obtained from SpecItf is given
        // back.
        if (s) s->Release();
      }
      QorListValQorISpecObject_var* old = nullptr;
      if (which) {
        data->GetComponentListRef(old);
        data->SetComponentListRef(l);
      } else {
        data->GetSpecObjectListRef(old);
        data->SetSpecObjectListRef(l);
      }
      delete old;
    }
    End(r, "early");
  }

  template <class T, class G, class S>
  static void Replace(QorEarlyData* data, T* a, int n, G get, S set)
  {
    // The old array is fetched before the new one is set and deleted after, so the record does not
    // point to freed memory at any moment.
    T* old = nullptr;
    int oldCount = 0;
    (data->*get)(old, oldCount);
    (data->*set)(a, n);
    delete[] old;
  }

  void ReadRoots(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t n = r.Count(1);
    for (uint32_t i = 0; i < n; ++i) {
      Obj* o = Resolve(ReadRef(r));
      // The references are resolved, and so checked, in every mode, but only a document has roots
      // to keep.
      if (o && _t.mode == LoadTarget::Document) _roots.push_back(o);
    }
    End(r, "roots");
  }

  void ReadPointed(const Rec& rec)
  {
    ByteReader r(rec.data, rec.size);
    uint32_t n = r.Count(1);
    // The names stand in the record itself and not in the string table, which is still unread when
    // Run calls this.
    for (uint32_t i = 0; i < n; ++i) _pointed.push_back(QorUnicodeString(r.Str()));
    End(r, "pointed documents");
  }

  // The objects an early record holds: external objects, specification objects and components.
  template <class F>
  static void EachEarlyRef(Obj* o, F&& f)
  {
    // Calls `f` with each object and with a function that empties that entry. DropRepeatedNames
    // uses it once to follow the objects and once to let some go. An object that is not early, or
    // has no data, gives no calls.
    auto* e = dynamic_cast<QorEarlySpecAttr*>(o);
    QorEarlyData* data = e ? e->GetData() : nullptr;
    if (!data) return;
    QorListPtr<QorBaseUnknown>* el = nullptr;
    QorListValQorISpecObject_var* spl = nullptr;
    QorListValQorISpecObject_var* cl = nullptr;
    data->GetExternalListRef(el);
    data->GetSpecObjectListRef(spl);
    data->GetComponentListRef(cl);
    if (el)
      for (int i = 1; i <= el->Size(); ++i) f(AsObj((*el)[i]), [el, i] {
          // The bare pointer's reference has to be released by hand; in the two lists below the
          // assignment of an empty variable does it.
          if ((*el)[i]) (*el)[i]->Release();
          (*el)[i] = nullptr;
        });
    for (QorListValQorISpecObject_var* l : {spl, cl})
      if (l)
        for (int i = 1; i <= l->Size(); ++i) f(AsObj((*l)[i]), [l, i] { (*l)[i] = QorISpecObject_var(); });
  }

  // A former writer wrote two features (or early objects) of one name in a container when a redo attached
  // again an object that the rebuild after the undo had made anew under that name: the document went on with
  // one of them, and the other stayed behind with nothing leading to it. Of each such group, the object
  // reached from the document's roots is kept (the first of the file when none is: nothing uses any of
  // them), the others are dropped, and what objects nothing reaches held of them is let go. A group of which
  // two objects are reached, or of startups, is not repaired.
  void DropRepeatedNames()
  {
    // Groups are formed for each container and name, so the same name in two containers is no
    // conflict.
    std::map<std::pair<QorSpecContainer*, std::u16string>, std::vector<Obj*>> byName;
    bool repeated = false;
    for (uint64_t k : _order) {
      Obj* o = _objects[k].obj;
      QorSpecData* d = o->Data();
      // Startups of one name are not repaired; Finish refuses them later.
      if (d->role == Role::StartUp) continue;
      auto& group = byName[{d->container, d->name.ToU16String()}];
      group.push_back(o);
      repeated |= group.size() > 1;
    }
    // The usual case ends here, before the more costly walk through the document.
    if (!repeated) return;

    // What the roots reach, within this document.
    std::unordered_set<QorSpecContainer*> mine(_containers.begin(), _containers.end());
    std::unordered_multimap<Obj*, Obj*> linked;
    // The links are not yet set on the slots, so the walk takes them from the collected list.
    for (auto& l : _links) linked.emplace(l.owner, l.src);
    std::unordered_set<Obj*> reached;
    std::vector<Obj*> walk;
    auto visit = [&](Obj* x) {
      // Objects of catalogues and of other documents are not entered. The set also stops the walk
      // from going round for ever where objects refer to each other.
      if (x && mine.count(x->Data()->container) && reached.insert(x).second) walk.push_back(x);
    };
    for (Obj* r : _roots) visit(r);
    while (!walk.empty()) {
      Obj* o = walk.back();
      walk.pop_back();
      QorSpecData* d = o->Data();
      // From each object the walk follows its startup, reference, parent, values, link sources and
      // early lists. It does not go up to the father, so an object that owns something used is not
      // thereby reached.
      visit(d->startup.Get());
      visit(d->reference.Get());
      if (d->def) visit(d->def->parent.Get());
      for (auto& s : d->slots) {
        visit(s.value.ObjPtr());
        if (s.list)
          for (auto& v : *s.list) visit(v.ObjPtr());
      }
      auto links = linked.equal_range(o);
      for (auto it = links.first; it != links.second; ++it) visit(it->second);
      EachEarlyRef(o, [&](Obj* x, auto&&) { visit(x); });
    }

    std::unordered_set<Obj*> drop;
    for (auto& [key, group] : byName) {
      if (group.size() < 2) continue;
      Obj* keep = nullptr;
      for (Obj* o : group) {
        if (!reached.count(o)) continue;
        // With two of them in use neither can be dropped without changing the document, so loading
        // fails. With objects 1 and 2 of one name and only 2 reached, 2 is kept although it comes
        // later in the file.
        if (keep) throw Damaged{"two objects of a container have the same name"};
        keep = o;
      }
      if (!keep) keep = group.front();
      for (Obj* o : group)
        if (o != keep) {
          drop.insert(o);
          _t.droppedObjects.push_back(QorUnicodeString(key.second).ToUtf8());
        }
    }
    auto gone = [&](Obj* x) { return x && drop.count(x); };
    // Only objects nothing reaches hold dropped ones.
    for (uint64_t k : _order) {
      Obj* o = _objects[k].obj;
      if (gone(o)) continue;
      QorSpecData* d = o->Data();
      // An object left without its reference falls back to its startup, the same state as a
      // feature that has no separate reference.
      if (gone(d->reference.Get())) d->reference = d->startup.Get();
      for (auto& s : d->slots) {
        if (gone(s.value.ObjPtr())) s.value = Value();
        if (s.list) {
          auto held = [&](const Value& v) { return gone(v.ObjPtr()); };
          s.list->erase(std::remove_if(s.list->begin(), s.list->end(), held), s.list->end());
        }
      }
      EachEarlyRef(o, [&](Obj* x, auto&& clear) {
        if (gone(x)) clear();
      });
    }
    // A link goes if either of its ends does, since Finish would otherwise look for slots in an
    // object already released.
    auto joins = [&](const LinkFix& l) { return gone(l.owner) || gone(l.src); };
    _links.erase(std::remove_if(_links.begin(), _links.end(), joins), _links.end());
    // The objects the dropped ones owned have no father (nothing reaches them either).
    for (Obj* o : drop)
      for (auto& s : o->Data()->slots) {
        if (s.ValueKind() != tk_component) continue;
        auto orphan = [&](const Value& v) {
          Obj* child = v.ObjPtr();
          // Only children that really name this object as their father are freed; a child taken by
          // another object stays as it is.
          if (!child || child->Data()->father != o) return;
          child->Data()->father = nullptr;
          child->Data()->fatherAttr = 0;
          _owned.erase(child);
        };
        orphan(s.value);
        if (s.list)
          for (auto& v : *s.list) orphan(v);
      }
    std::vector<uint64_t> order;
    for (uint64_t k : _order) {
      Obj* o = _objects[k].obj;
      if (!gone(o)) {
        order.push_back(k);
        continue;
      }
      // The dropped object must leave each table that later steps walk or look into, because it is
      // released below.
      _objects.erase(k);
      _owned.erase(o);
      _valued.erase(o);
      if (auto* e = dynamic_cast<QorEarlySpecAttr*>(o)) _early.erase(e);
    }
    _order.swap(order);
    // Taken out of `made` first: ReadBody releases everything in that list, and these objects are
    // released here already.
    made.erase(std::remove_if(made.begin(), made.end(), gone), made.end());
    for (Obj* o : drop) {
      SetContainer(o, nullptr);
      Dispose(o);
      o->Release();
    }
  }

  // The last checks, which need the whole document, followed by the placing of the objects. The
  // repair has to come first, as otherwise the test for equal names would refuse the very files it
  // can mend.
  void Finish()
  {
    if (Repairing()) DropRepeatedNames();
    // Links: the source attribute exists with the same kinds; no cycle.
    for (auto& l : _links) {
      Slot* s = GetSlot(l.owner, l.name);
      Slot* src = GetSlot(l.src, l.srcName);
      // A source in another document may have lost the attribute since this file was saved. The
      // link is then left unset and the value kept, whereas within the document itself it is
      // damage.
      if (!src) {
        if (_t.mode == LoadTarget::Document && l.src->Data()->container && DocOf(l.src) != _t.doc) continue;
        throw Damaged{"a link designates no attribute"};
      }
      if (src->kind != s->kind || src->elem != s->elem) throw Damaged{"a link joins attributes of different kinds"};
      s->linkObj = l.src;
      s->linkName = l.srcName;
    }
    // Each linked attribute is a node here, and its link leads to the next. The pointers stay good
    // because no slots are added or removed after this point.
    std::vector<Slot*> linked;
    for (auto& l : _links) linked.push_back(GetSlot(l.owner, l.name));
    if (FormsCycle(linked, [](Slot* s) { return s->linkObj ? GetSlot(s->linkObj.Get(), s->linkName) : nullptr; }))
      throw Damaged{"links form a cycle"};
    // Fathers end.
    if (FormsCycle(std::vector<Obj*>(_owned.begin(), _owned.end()), [](Obj* o) { return o->Data()->father; }))
      throw Damaged{"objects own one another in a cycle"};
    // Place the objects.
    if (_t.mode == LoadTarget::Paste) {
      for (uint64_t k : _order) {
        ObjInfo& info = _objects[k];
        Obj* o = info.obj;
        QorSpecData* d = o->Data();
        QorUnicodeString name = d->name;
        // The objects carry the destination as container since ReadObject; that is undone first so
        // that AttachNew can place them as new ones. The name is copied beforehand to be passed
        // on.
        SetContainer(o, nullptr);
        if (d->role == Role::StartUp && _t.destination->startups.count(name.ToU16String())) throw Damaged{"startup"};
        AttachNew(o, _t.destination, name);
        if (IsStartUp(o)) DeclareStartupType(o);
        if (d->reference && d->reference.Get() != d->startup.Get()) d->reference->Data()->instances.push_back(o);
        _t.created.push_back(o);
        // Added in step with `created`: entry i tells from which recorded container and tag object
        // i came.
        _t.sources.emplace_back(info.container, info.tag);
      }
    } else {
      for (uint64_t k : _order) {
        Obj* o = _objects[k].obj;
        QorSpecData* d = o->Data();
        QorSpecContainer* c = d->container;
        // Startups and other objects have separate name tables, so a startup and a feature may
        // share a name.
        auto& names = d->role == Role::StartUp ? c->startups : c->byName;
        if (names.count(d->name.ToU16String())) throw Damaged{"two objects of a container have the same name"};
        // Keeps the next tag above every tag in use: with a next tag of 4 and an object of tag 7,
        // it becomes 8. Otherwise a new object could later receive a tag already taken.
        if (c->nextTag <= d->tag) c->nextTag = d->tag + 1;
        Reattach(o);
        if (d->reference && d->reference.Get() != d->startup.Get()) d->reference->Data()->instances.push_back(o);
      }
      if (_t.mode == LoadTarget::Document) {
        // The roots, type, name and pointed documents are set after the last object has been
        // placed, so a file refused by one of the checks above leaves them untouched.
        for (Obj* o : _roots) _t.doc->roots.Append(QorBaseUnknown_var(o));
        _t.doc->type = QorUnicodeString(_docType);
        _t.doc->name = QorUnicodeString(_docName);
        _t.doc->pointed = _pointed;
      }
    }
  }

  // A link waiting for Finish. Attributes are held by name and not by pointer, so the entry does
  // not depend on where the slots lie in memory.
  struct LinkFix {
    Obj* owner;
    uint32_t name;
    Obj* src;
    uint32_t srcName;
  };

  LoadTarget& _t;
  std::vector<Rec> _recs;
  std::string _docType, _docName;
  std::vector<std::string> _strings;
  std::vector<QorSpecContainer*> _containers;
  // Every object that can be referred to, including destination startups that stand for pasted
  // ones; _order has only the objects made by this load.
  std::unordered_map<uint64_t, ObjInfo> _objects;
  std::vector<uint64_t> _order;
  std::unordered_set<Obj*> _owned;
  std::unordered_set<Obj*> _valued;
  std::unordered_set<QorEarlySpecAttr*> _early;
  std::vector<LinkFix> _links;
  std::vector<Obj*> _roots;
  std::vector<QorUnicodeString> _pointed;
  std::unordered_map<uint32_t, Pointed> _docs;
};
}  // namespace

// Runs a Loader over the body and makes the outcome all or nothing for the objects: they are
// either all placed or all taken away again. Damaged and Unknown become input errors that name the
// file.
void ReadBody(const uint8_t* data, size_t size, LoadTarget& target)
{
  // A paste is recorded (it can be undone); loading a document or a catalogue is not.
  std::optional<NoRecord> quiet;
  if (target.mode != LoadTarget::Paste) quiet.emplace();
  Loader loader(target);
  // Works in two rounds, because the objects refer to one another: all are detached and disposed
  // of first, and only then released, so none is freed while another still has to let go of it.
  auto cleanup = [&] {
    // Objects made by a failed load are released; nothing of them stays in a container.
    for (Obj* o : loader.made) {
      QorSpecData* d = o->Data();
      // A failure in Finish can come when some objects are already attached and others are not, so
      // each is asked.
      if (d->attached) DetachRaw(o);
      SetContainer(o, nullptr);
      Dispose(o);
    }
    for (Obj* o : loader.made) o->Release();
    loader.made.clear();
  };
  try {
    loader.Run(data, size);
  } catch (Damaged& d) {
    cleanup();
    QOR_SPEC_RAISE_INPUT("SpmFileDamaged", target.path, QorUnicodeString(d.what));
  } catch (Loader::Unknown& u) {
    cleanup();
    QOR_SPEC_RAISE_INPUT("SpmFileUnknownField", target.path, QorUnicodeString(u.what));
  } catch (...) {
    // Errors raised directly, such as a missing catalogue or early class, need the same cleanup
    // and then go on to the caller unchanged.
    cleanup();
    throw;
  }
  // The containers keep their own references.
  for (Obj* o : loader.made) o->Release();
}

}  // namespace QorSpm
