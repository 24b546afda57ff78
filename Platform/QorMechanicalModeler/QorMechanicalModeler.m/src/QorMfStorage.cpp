// Results kept with the document.
//
// The results built since the last save are written, when the document is saved, into one table of bodies
// (QorBodyTableWriter: each shape, surface and cell once) kept by the part in its binary attribute
// "_MfShapes" (type "QorBodyTables", the tables still referenced and the new one); each feature's binary
// attribute "_MfResult" (type "QorBodyRefs") then names the table, its bodies' positions in it and the set
// of cell labels holding its naming scope. Results not built again keep their bytes: a save re-encodes
// nothing it wrote before. Documents written before the tables keep per feature the whole bodies
// ("QorBodies": a 32-bit count, then per body a 64-bit byte count and the bytes of QorWriteBody) and the
// scope as text ("_MfScope": one line per named cell: dimension, position among the body's cells of that
// dimension, then the identities); they are still read. A build only drops the former ones, so that an
// update writes no bytes and the undo log keeps none. The layout is in docs/document-format.md.
// A naming scope is stored with the rule that spelled it ("_MfNaming": 5, the cells of one key ranked by
// geometry, the merged views of sheet-metal features named from their pieces, the edges a cut keeps of its tool
// named by the faces they lie between). A scope of an earlier rule, or stored without the mark (the cells of one key
// numbered in the result's order), was spelled by a former rule. A part holding one is built again whole as it
// opens (an opened hook, outside any user step), and each holder's stored body and scope are read at once and kept
// until its build names its new result: the B-rep references to that holder are then mapped once from the stored
// cells onto the rebuilt ones (QorMfNaming.cpp), or marked lost and their features put in error. A holder made when
// read stores no cells: its references follow those its build stored for its other holders (its pieces).
// A part whose results a former rule stored is built again so too, the rule before the current one included, when a
// library's builds make some of them otherwise now (QorMfAddBuiltOtherwiseCheck); its open warning then says so.
// A part of the rule before the current one opened as stored (RanksEdges false) keeps its holders' stored cells
// while it is open, so that an edge picked then under a rank follows its holder's builds (RankedEdgesStore), and is
// saved as the current rule spells it.
//
// A feature in error when the document is saved keeps its error's message ("_MfError") and loses its
// signature: loaded, it is in error again with that message, and the next update builds it again.
//
// A result made when read (QorMfStoreResultWhenRead) keeps no bytes: its holder keeps the mark "_MfWhenRead",
// and its bodies and scope are made by the feature owning it (QorIMfResultOnRead) when first read, in the
// session that built it as in one that loaded it.
//
// Each mechanical feature also keeps, once updated, the signature of what its build read ("_MfSig":
// its own values, those of the non-mechanical objects it holds, and a digest of the values of the
// objects without a signature of their own it depends on: parameters, formulas). When a loaded part
// first needs its geometry, the stored results are read back into the part's factory, scopes are
// rebuilt, and every feature whose signature still matches and whose inputs are themselves current is
// marked up to date, with the objects its digest covers, so the part shows its results without
// rebuilding; anything else rebuilds at the next update.
#include "QorMfInternal.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfStoredBuilds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <sstream>

// A holder's side result (QorMfSetSideResult), among its implementation values: neither a body nor a scope, so
// that the readers of the holder's result and scope pass it by. While it lives it counts the bodies it holds
// (QorMf::HeldAside), so that a result replaced elsewhere takes none of them out of the factory.
class QorMfSideResult : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfSideResult)
public:
  QorMfSideResult(const QorListValQorBaseUnknown_var& iBodies, QorBrpScope* iScope);
  ~QorMfSideResult() override;
  QorMfSideResult(const QorMfSideResult&) = delete;
  QorMfSideResult& operator=(const QorMfSideResult&) = delete;

  const QorListValQorBaseUnknown_var bodies;
  const QorBaseUnknown_var scope;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorMfSideResult, QorBaseUnknown, QorKindClass, "QorNull", "QorMechanicalModeler")

namespace QorMf {
namespace {
std::unordered_map<const QorBaseUnknown*, int>& SideCounts()
{
  static auto* counts = new std::unordered_map<const QorBaseUnknown*, int>;
  return *counts;
}

// How many side results live: none, a holder that stores none has none (the readers ask every input).
int gLiveSides = 0;

// The side result among a holder's implementation values (without asking for them to be made).
QorMfSideResult* SideOf(const QorListValQorBaseUnknown_var& iValues)
{
  for (auto& o : iValues)
    if (auto* side = dynamic_cast<QorMfSideResult*>(o.Ptr())) return side;
  return nullptr;
}
}  // namespace

bool HeldAside(const QorBaseUnknown* iBody) { return SideCounts().count(iBody) > 0; }

void DropUnheldBodies(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies)
{
  if (!iHolder || iBodies.Size() == 0) return;
  QorIContainer_var c(iHolder->GetFeatContainer(), QorAdopt);
  QorListValQorBaseUnknown_var gone;
  for (auto& b : iBodies)
    if (!HeldAside(b.Ptr()) && (!c || QorSpecListImplementationHolders(c, b.Ptr()).Size() == 0)) gone.Append(b);
  DropBodies(gone, QorListValQorBaseUnknown_var());
}

void DropSideResult(const QorISpecObject_var& iHolder)
{
  std::unique_ptr<QorListValQorBaseUnknown_var> all(iHolder ? iHolder->GetImplementationValue("") : nullptr);
  const QorMfSideResult* side = all ? SideOf(*all) : nullptr;
  if (!side) return;
  const QorListValQorBaseUnknown_var old = side->bodies;
  QorListValQorBaseUnknown_var nv;
  for (auto& o : *all)
    if (o.Ptr() != side) nv.Append(o);
  all.reset();
  iHolder->SetImplementationValue(nv);
  DropUnheldBodies(iHolder, old);
}
}  // namespace QorMf

QorMfSideResult::QorMfSideResult(const QorListValQorBaseUnknown_var& iBodies, QorBrpScope* iScope)
    : bodies(iBodies), scope(iScope)
{
  ++QorMf::gLiveSides;
  for (auto& b : bodies) ++QorMf::SideCounts()[b.Ptr()];
}

QorMfSideResult::~QorMfSideResult()
{
  --QorMf::gLiveSides;
  for (auto& b : bodies) {
    auto it = QorMf::SideCounts().find(b.Ptr());
    if (it != QorMf::SideCounts().end() && --it->second <= 0) QorMf::SideCounts().erase(it);
  }
}

namespace QorMf {

namespace {
// The rule the stored scopes are spelled by ("_MfNaming"); a scope without it is of the former rule.
constexpr int kNamingRule = 5;
// The rule before spelled otherwise only the edges a cut keeps of its tool, which it ranked as cells no journal
// records ("T<feature>||#N"): a part saved under it whose edge and vertex references name no such cell is spelled
// as the current rule spells it, and opens with its results as stored.
constexpr int kRankedEdgesRule = 4;

// Whether a stored rule spells names as the current one for a part whose references name ranked edges or not
// (RanksEdges).
bool CurrentRule(int iRule, bool iRankedEdges)
{
  return iRule >= kNamingRule || (iRule == kRankedEdgesRule && !iRankedEdges);
}

// Whether an identity holds a rank key "T<n>||#<m>".
bool HoldsRankKey(const std::string& iId)
{
  for (size_t at = iId.find("||#"); at != std::string::npos; at = iId.find("||#", at + 1)) {
    size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(iId[from - 1]))) --from;
    if (from < at && from > 0 && iId[from - 1] == 'T' && at + 3 < iId.size() &&
        std::isdigit(static_cast<unsigned char>(iId[at + 3])))
      return true;
  }
  return false;
}

std::vector<bool (*)(const QorISpecObject_var&)>& BuiltOtherwiseChecks()
{
  static auto* checks = new std::vector<bool (*)(const QorISpecObject_var&)>;
  return *checks;
}

// The features whose results, stored under a former rule among the container's objects, a library's builds make
// otherwise now (QorMfAddBuiltOtherwiseCheck), by name; none when no library says so.
std::vector<std::string> BuiltOtherwise(const QorIContainer_var& iContainer)
{
  std::vector<std::string> features;
  if (BuiltOtherwiseChecks().empty()) return features;
  std::unique_ptr<QorListValQorBaseUnknown_var> members(iContainer ? iContainer->ListMembers("QorISpecObject")
                                                                   : nullptr);
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var f((*members)[i].Ptr());
    if (!f || f->IsStartUp()) continue;
    QorISpecAttribute_var result = QorMfAttr(f, "_MfResult"), rule = QorMfAttr(f, "_MfNaming");
    if (!result || !result->IsValuated() || (rule && rule->IsValuated() && rule->GetInteger(0) >= kNamingRule))
      continue;
    for (auto check : BuiltOtherwiseChecks())
      if (check(f)) {
        const QorISpecObject_var shown = QorMfShownFeature(f);
        const std::string name = (shown ? shown : f)->GetName().ToUtf8();
        if (std::find(features.begin(), features.end(), name) == features.end()) features.push_back(name);
        break;
      }
  }
  return features;
}

// Whether an edge or vertex reference among the container's objects names a cell by a rank key.
bool RanksEdges(const QorIContainer_var& iContainer)
{
  QorListValQorBaseUnknown_var* members = iContainer ? iContainer->ListMembers("QorISpecObject") : nullptr;
  if (!members) return false;
  bool ranked = false;
  for (int i = 1; !ranked && i <= members->Size(); ++i) {
    QorISpecObject_var f((*members)[i].Ptr());
    if (!f || f->IsStartUp() || !(f->IsSubTypeOf("MfBRepEdge") || f->IsSubTypeOf("MfBRepVertex"))) continue;
    for (const std::string& id : StoredIds(f)) ranked = ranked || HoldsRankKey(id);
  }
  delete members;
  return ranked;
}

// Whether a result stored under the rule before the current one is read as of a former rule: when a reference names
// a ranked edge, or when this version's builds make some of the part's results otherwise (BuiltOtherwise).
bool RanksEdgesOrBuiltOtherwise(const QorIContainer_var& iContainer)
{
  return RanksEdges(iContainer) || !BuiltOtherwise(iContainer).empty();
}

bool IsInternalName(const std::string& n)
{
  return n.rfind("_Mf", 0) == 0 || n == "ResultOUT" || n == "_FtrList" || n == "_CurrentFeature" || n == "_UsedBy";
}

void PutU64(std::vector<unsigned char>& b, uint64_t v)
{
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
uint64_t GetU64(const unsigned char* p)
{
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

void ValueText(std::ostream& os, const QorISpecAttribute_var& a, int kind, int pos, int depth);

// Values of an object's own attributes (internal ones left out), held objects by tag; the values of
// held non-mechanical objects (parameters) are included one level deep.
void ObjectText(std::ostream& os, const QorISpecObject_var& o, int depth)
{
  QorListValQorISpecAttribute_var* attrs = o->ListAttributes();
  if (!attrs) return;
  for (auto& a : *attrs) {
    std::string n = a->GetName().ToUtf8();
    if (IsInternalName(n)) continue;
    int kind = a->GetKind();
    os << n << ':' << kind << ':' << a->GetQuality();
    if (QorISpecAttribute_var src = QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt)) {
      QorISpecObject_var owner = Spec(src->GetOwner());
      os << "@L" << QorMfGetDiezele(owner) << '.' << src->GetName().ToUtf8();
      os << ';';
      continue;
    }
    if (!a->IsValuated()) {
      os << "=;";
      continue;
    }
    if (kind == tk_list) {
      int ek = a->GetElementKind();
      if (ek == tk_double) {
        QorListValdouble* v = a->GetListDouble();
        os << "=[";
        if (v)
          for (double x : *v) os << x << ',';
        delete v;
        os << ']';
      } else {
        int n2 = a->Size();
        os << "=[";
        for (int i = 1; i <= n2; ++i) ValueText(os, a, ek, i, depth), os << ',';
        os << ']';
      }
    } else {
      os << '=';
      ValueText(os, a, kind, 0, depth);
    }
    os << ';';
  }
  delete attrs;
}

void ValueText(std::ostream& os, const QorISpecAttribute_var& a, int kind, int pos, int depth)
{
  os.precision(17);
  switch (kind) {
    case tk_octet: os << a->GetOctet(pos); break;
    case tk_string: os << '"' << a->GetString(pos).ToUtf8() << '"'; break;
    case tk_double: os << a->GetDouble(pos); break;
    case tk_boolean: os << a->GetBoolean(pos); break;
    case tk_integer: os << a->GetInteger(pos); break;
    case tk_blob: {
      QorString t;
      std::vector<unsigned char> bytes;
      a->GetBlob(t, bytes);
      os << "blob" << bytes.size();
      break;
    }
    case tk_specobject:
    case tk_component: {
      QorISpecObject_var h = Spec(a->GetSpecObject(pos));
      if (!h) break;
      os << '#' << QorMfGetDiezele(h);
      if (depth == 0 && !h->IsSubTypeOf("GeometricalElement3D") && !h->IsSubTypeOf("MechanicalPart")) {
        os << '{';
        ObjectText(os, h, depth + 1);
        os << '}';
      }
      break;
    }
    default: break;
  }
}

// An object the update engine counts among a feature's dependencies and that keeps no signature of its
// own (a parameter, a formula, a sheet-metal part's settings): it is current when the feature that reads
// it is, its values being part of that feature's signature.
bool IsPassive(const QorISpecObject_var& d)
{
  if (!d || QorMfAttr(d, "_MfSig") || d->IsSubTypeOf(MfSolidGeom()) || d->IsSubTypeOf("MechanicalTool") ||
      d->IsSubTypeOf("WsmTool"))
    return false;
  QorISpecAttribute_var error = QorMfAttr(d, "_MfError");
  return !error || !error->IsValuated();
}

// The passive objects a feature depends on, through other passive ones, each once, what one depends on
// before it; oSigned: the objects with a build of their own that those passive objects depend on.
void PassiveDependencies(const QorISpecObject_var& f, std::vector<QorISpecObject_var>& oPassive,
                         std::vector<QorISpecObject_var>& oSigned)
{
  std::set<QorBaseUnknown*> seen{static_cast<QorBaseUnknown*>(f)};
  std::function<void(const QorISpecObject_var&, bool)> visit = [&](const QorISpecObject_var& o, bool own) {
    for (auto& d : QorSpecListDependencies(static_cast<QorBaseUnknown*>(o))) {
      if (!d || !seen.insert(static_cast<QorBaseUnknown*>(d)).second) continue;
      if (!IsPassive(d)) {
        if (!own) oSigned.push_back(d);
        continue;
      }
      visit(d, false);
      oPassive.push_back(d);
    }
  };
  visit(f, true);
}

// What a feature's build read: its own values, those of the non-mechanical objects it holds, then, when
// it depends on passive objects, a 64-bit digest of their values (a feature reading none keeps the
// signature it had before passive objects were counted).
std::string Signature(const QorISpecObject_var& f)
{
  std::ostringstream os;
  os << f->GetType().ToUtf8() << '|';
  ObjectText(os, f, 0);
  std::vector<QorISpecObject_var> passive, signedDeps;
  PassiveDependencies(f, passive, signedDeps);
  if (passive.empty()) return os.str();
  std::ostringstream deps;
  for (auto& d : passive) {
    deps << '#' << QorMfGetDiezele(d) << ':' << d->GetType().ToUtf8() << '{';
    ObjectText(deps, d, 0);
    deps << '}';
  }
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : deps.str()) h = (h ^ c) * 1099511628211ull;
  os << "|deps|" << std::hex << h;
  return os.str();
}

// The objects a feature's build reads, as the update engine counts them (never its fathers: a component
// linked to its feature's values does not wait for the feature).
std::vector<QorISpecObject_var> Inputs(const QorISpecObject_var& f)
{
  std::vector<QorISpecObject_var> r;
  for (auto& d : QorSpecListDependencies(static_cast<QorBaseUnknown*>(f)))
    if (d) r.push_back(d);
  return r;
}
}  // namespace

void WriteKeepingState(const QorISpecObject_var& iObject, const std::function<void()>& iWrite, bool iKnownCurrent)
{
  if (!iObject) return;
  int was = iKnownCurrent ? 1 : iObject->IsUpToDate(QorIDomain_var());
  iWrite();
  if (was) iObject->SetUpToDate(1);
}

namespace {
// The feature whose build sets a holder's result: a result solid's owner, else the holder itself.
QorISpecObject_var BuilderOf(const QorISpecObject_var& iHolder)
{
  return iHolder->IsSubTypeOf(MfSolidGeom()) ? Spec(iHolder->GetFather()) : iHolder;
}

// What builds stored since the document was last saved, by holder: written when it is saved.
struct Unwritten {
  QorISpecObject_var holder;
  bool hasResult = false;
  QorListValQorBaseUnknown_var bodies;
  QorBody_var named;                 // the body the scope names
  QorBaseUnknown_var scope;          // its QorBrpScope, null when the result is not named yet
  bool hasSide = false;              // the side result was set (none: dropped)
  QorListValQorBaseUnknown_var sideBodies;
  QorBaseUnknown_var sideScope;
};
std::unordered_map<QorBaseUnknown*, Unwritten>& Pending()
{
  static auto* pending = new std::unordered_map<QorBaseUnknown*, Unwritten>;
  return *pending;
}

Unwritten& PendingOf(const QorISpecObject_var& iHolder)
{
  Unwritten& u = Pending()[static_cast<QorBaseUnknown*>(iHolder)];
  u.holder = iHolder;
  return u;
}

// The stored result and scope named a former build: they go, and what reads the holder builds again (as a
// write of the new ones would make it).
void Forget(const QorISpecObject_var& iHolder, std::initializer_list<const char*> iNames)
{
  WriteKeepingState(iHolder, [&] {
    for (const char* n : iNames)
      if (QorISpecAttribute_var a = QorMfAttr(iHolder, n))
        if (a->IsValuated()) a->Unset();
    iHolder->SetUpToDate(0);
  });
}
}  // namespace

void StoreResult(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies)
{
  if (!iHolder) return;
  // A new result numbers its cells in its own order until whoever stored it marks it otherwise ("_MfCellOrder").
  Forget(iHolder, {"_MfResult", "_MfScope", "_MfNaming", "_MfCellOrder", "_MfWhenRead"});
  Unwritten& u = PendingOf(iHolder);
  u.hasResult = true;
  u.bodies = iBodies;
  u.named = QorBody_var();
  u.scope = QorBaseUnknown_var();
}

void StoreScopeText(const QorISpecObject_var& iHolder, QorBody* iBody, QorBrpScope* iScope)
{
  if (!iHolder) return;
  Forget(iHolder, {"_MfScope", "_MfNaming"});
  Unwritten& u = PendingOf(iHolder);
  u.named = QorBody_var(iBody);
  u.scope = QorBaseUnknown_var(iScope);
}

namespace {
// The bytes of a holder's result bodies ("QorBodies"); false when one of them cannot be written.
bool ResultBytes(const QorListValQorBaseUnknown_var& iBodies, std::vector<unsigned char>& oBytes)
{
  uint32_t n = 0;
  std::vector<unsigned char> payload;
  for (auto& b : iBodies)
    if (auto* body = dynamic_cast<QorBody*>(b.Ptr())) {
      std::vector<unsigned char> one;
      if (!QorWriteBody(body, one)) return false;
      PutU64(payload, one.size());
      payload.insert(payload.end(), one.begin(), one.end());
      ++n;
    }
  oBytes.clear();
  for (int i = 0; i < 4; ++i) oBytes.push_back(static_cast<unsigned char>(n >> (8 * i)));
  oBytes.insert(oBytes.end(), payload.begin(), payload.end());
  return true;
}

// One line per named cell of the body: dimension, position among the body's cells of that dimension,
// then the identities.
std::string ScopeText(QorBody* iBody, QorBrpScope* iScope)
{
  std::ostringstream os;
  if (iBody && iScope)
    for (int dim : {2, 1, 0}) {
      QorListPtrQorCell cells;
      iBody->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        auto ids = iScope->GetIdentities(cells[k]);
        if (ids.empty()) continue;
        os << dim << ' ' << k;
        for (auto& id : ids) os << '\t' << id;
        os << '\n';
      }
    }
  return os.str();
}

// Calls iDo on each specification object of a document's container.
void ForEachSpecObject(QorDocument* iDocument, const std::function<void(QorBaseUnknown*)>& iDo)
{
  QorIContainer_var c(iDocument ? iDocument->GetSpecContainer() : nullptr, QorAdopt);
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  if (!members) return;
  for (auto& m : *members) iDo(m.Ptr());
  delete members;
}

// The holders of a document's objects among those with unwritten results.
std::vector<QorBaseUnknown*> PendingIn(QorDocument* iDocument)
{
  std::vector<QorBaseUnknown*> r;
  if (Pending().empty()) return r;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    if (Pending().count(m)) r.push_back(m);
  });
  return r;
}

// The stored forms of results.
const char kBodiesType[] = "QorBodies";       // whole bodies per feature (earlier documents)
const char kRefsType[] = "QorBodyRefs";       // positions in a table of the part
const char kTablesType[] = "QorBodyTables";   // the part's tables
const char kSideResult[] = "_MfSideResult";   // a holder's side result: "QorBodyRefs", its scope the label set
const unsigned char kRefsVersion = 1, kTablesVersion = 1;

// How the builds treat each holder's side result (QorMfSetSideResultsGiven).
QorMfSideResultUse (*gSideResultUse)(const QorISpecObject_var&) = nullptr;

// Whether the builds give a holder a side result at each build.
bool GivenSide(const QorISpecObject_var& iHolder)
{
  return gSideResultUse && gSideResultUse(iHolder) == QorMfSideResultUse::given;
}

void PutVar(std::vector<unsigned char>& b, uint64_t v)
{
  while (v >= 0x80) {
    b.push_back(static_cast<unsigned char>(v | 0x80));
    v >>= 7;
  }
  b.push_back(static_cast<unsigned char>(v));
}
// false past the end or on a number longer than 64 bits.
bool GetVar(const std::vector<unsigned char>& b, size_t& at, uint64_t& v)
{
  v = 0;
  for (int shift = 0; shift < 64 && at < b.size(); shift += 7) {
    unsigned char c = b[at++];
    v |= uint64_t(c & 0x7F) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

// What a "QorBodyRefs" value says: the table, the bodies' positions, the labels' set (-1: none).
struct Refs {
  uint64_t table = 0;
  std::vector<int> bodies;
  int set = -1;
};
std::vector<unsigned char> RefsBytes(const Refs& r)
{
  std::vector<unsigned char> b{kRefsVersion};
  PutVar(b, r.table);
  PutVar(b, r.bodies.size());
  for (int p : r.bodies) PutVar(b, uint64_t(p));
  PutVar(b, uint64_t(r.set + 1));
  return b;
}
bool ParseRefs(const std::vector<unsigned char>& b, Refs& r)
{
  size_t at = 1;
  uint64_t n = 0, v = 0;
  if (b.empty() || b[0] != kRefsVersion || !GetVar(b, at, r.table) || !GetVar(b, at, n) || n > b.size()) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (!GetVar(b, at, v) || v > 0x7FFFFFFF) return false;
    r.bodies.push_back(int(v));
  }
  if (!GetVar(b, at, v) || v > 0x7FFFFFFF) return false;
  r.set = int(v) - 1;
  return at == b.size();
}

// The tables of a "QorBodyTables" value: id -> (offset, length) in its bytes; false when malformed.
bool ParseTables(const std::vector<unsigned char>& b, std::map<uint64_t, std::pair<size_t, size_t>>& oTables,
                 std::string* oReason = nullptr)
{
  auto fail = [&](const char* why) {
    if (oReason) *oReason = why;
    return false;
  };
  size_t at = 1;
  uint64_t n = 0;
  if (b.empty() || b[0] != kTablesVersion) return fail("the format version of the part's tables is unknown");
  if (!GetVar(b, at, n) || n > b.size()) return fail("the part's tables are truncated");
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t id = 0, len = 0;
    if (!GetVar(b, at, id) || !GetVar(b, at, len) || len > b.size() - at) return fail("the part's tables are truncated");
    if (!oTables.emplace(id, std::make_pair(at, size_t(len))).second) return fail("a table of the part is stored twice");
    at += size_t(len);
  }
  if (at != b.size()) return fail("bytes follow the part's tables");
  return true;
}

// The part of a document, which keeps the tables of its results.
QorISpecObject_var TableHome(QorDocument* iDocument)
{
  QorListValQorBaseUnknown_var roots = iDocument ? iDocument->GetRoots() : QorListValQorBaseUnknown_var();
  if (roots.Size() < 1) return {};
  QorISpecObject_var p(roots[1].Ptr());
  return p && p->IsSubTypeOf("MechanicalPart") ? p : QorISpecObject_var();
}

bool BlobOf(const QorISpecAttribute_var& a, std::string& oType, std::vector<unsigned char>& oBytes)
{
  QorString type;
  if (!a || !a->IsValuated() || a->GetKind() != tk_blob || FAILED(a->GetBlob(type, oBytes))) return false;
  oType = type.CastToCharPtr() ? type.CastToCharPtr() : "";
  return true;
}

// The labels of a scope's named cells (the scope's own lists, kept until the table is written).
QorCellLabelRefs ScopeLabels(QorBrpScope* iScope)
{
  QorCellLabelRefs r;
  if (iScope)
    for (auto& [cell, ids] : iScope->Nodes())
      if (ids && !ids->empty()) r.emplace_back(cell, ids.get());
  return r;
}

void SpellRanksAsNow(QorDocument* iDocument);

// Writes the results built since the document was last saved. A result whose feature is not up to date is
// written as its last result, and the feature is built again after loading (its signature goes: the values it
// has now may be those an undo gave back, not those of that build). A result that cannot be written is left
// out and built again after loading. A feature in error keeps, at most, the result of its last good build:
// its signature goes too, so that it is built again after loading and fails again, its error listed as
// before the save.
// Stores on a holder the mark that it keeps no side result: no body and no label set of no table.
void StoreNoSide(const QorISpecObject_var& iHolder)
{
  const std::vector<unsigned char> bytes = RefsBytes(Refs());
  if (QorISpecAttribute_var a = QorMfEnsureAttr(iHolder, kSideResult, tk_blob))
    a->SetBlob(QorString(kRefsType), bytes.data(), bytes.size());
}

void WriteResults(QorDocument* iDocument)
{
  SpellRanksAsNow(iDocument);
  ForEachSpecObject(iDocument, [](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    if (!f) return;
    if (QorMfErrUpdate* error = QorSpecGetUpdateError(m)) {
      if (QorISpecAttribute_var a = QorMfEnsureAttr(f, "_MfError", tk_string)) a->SetString(error->GetNLSMessage(), 0);
      if (QorISpecAttribute_var sig = QorMfAttr(f, "_MfSig"))
        if (sig->IsValuated()) sig->Unset();
    } else if (QorISpecAttribute_var a = QorMfAttr(f, "_MfError")) {
      if (a->IsValuated()) a->Unset();
    }
  });
  const std::vector<QorBaseUnknown*> pending = PendingIn(iDocument);
  // The new results in one table of the part (each as whole bodies when the document has no part or the
  // table cannot be written).
  QorISpecObject_var home = TableHome(iDocument);
  std::map<uint64_t, std::pair<size_t, size_t>> tables;
  std::vector<unsigned char> tablesBytes;
  std::string tablesType;
  QorISpecAttribute_var tablesAttr = home ? QorMfAttr(home, "_MfShapes") : QorISpecAttribute_var();
  if (home && BlobOf(tablesAttr, tablesType, tablesBytes) && (tablesType != kTablesType || !ParseTables(tablesBytes, tables)))
    tables.clear(), tablesBytes.clear();
  const uint64_t newId = tables.empty() ? 1 : tables.rbegin()->first + 1;
  std::vector<unsigned char> table;
  std::map<QorBaseUnknown*, Refs> refs, sideRefs;
  if (home) {
    QorBodyTableWriter writer;
    for (QorBaseUnknown* key : pending) {
      const Unwritten& u = Pending()[key];
      if (u.hasSide && u.sideBodies.Size() > 0) {
        // The side result's bodies and the second label set of the holder, naming them.
        Refs& r = sideRefs[key];
        r.table = newId;
        for (auto& b : u.sideBodies)
          if (auto* body = dynamic_cast<QorBody*>(b.Ptr())) r.bodies.push_back(writer.AddBody(body));
        if (auto* scope = dynamic_cast<QorBrpScope*>(u.sideScope.Ptr()); scope && !r.bodies.empty())
          r.set = writer.AddLabels(dynamic_cast<QorBody*>(u.sideBodies[1].Ptr()), ScopeLabels(scope));
      }
      if (!u.hasResult) continue;
      Refs& r = refs[key];
      r.table = newId;
      for (auto& b : u.bodies)
        if (auto* body = dynamic_cast<QorBody*>(b.Ptr())) r.bodies.push_back(writer.AddBody(body));
      // A scope naming no body is kept empty, on the first body, as its text was.
      if (u.scope && u.named)
        r.set = writer.AddLabels(u.named.Ptr(), ScopeLabels(dynamic_cast<QorBrpScope*>(u.scope.Ptr())));
      else if (u.scope && !r.bodies.empty())
        r.set = writer.AddLabels(dynamic_cast<QorBody*>(u.bodies[1].Ptr()), QorCellLabelRefs());
    }
    if ((refs.empty() && sideRefs.empty()) || !writer.Write(table)) refs.clear(), sideRefs.clear(), table.clear();
  }
  for (QorBaseUnknown* key : pending) {
    Unwritten u = std::move(Pending()[key]);
    Pending().erase(key);
    const QorISpecObject_var& h = u.holder;
    bool written = true, tabled = false;
    if (u.hasResult) {
      std::vector<unsigned char> bytes;
      auto r = refs.find(key);
      tabled = r != refs.end();
      if (tabled) bytes = RefsBytes(r->second);
      else written = ResultBytes(u.bodies, bytes);
      if (written)
        if (QorISpecAttribute_var a = QorMfEnsureAttr(h, "_MfResult", tk_blob))
          a->SetBlob(QorString(tabled ? kRefsType : kBodiesType), bytes.data(), bytes.size());
    }
    if (tabled) {
      // The scope went into the table.
      auto* scope = dynamic_cast<QorBrpScope*>(u.scope.Ptr());
      if (QorISpecAttribute_var t = QorMfEnsureAttr(h, "_MfScopeTag", tk_integer))
        t->SetInteger(int(scope ? scope->GetCreatingTag() : 0), 0);
      if (u.scope)
        if (QorISpecAttribute_var r = QorMfEnsureAttr(h, "_MfNaming", tk_integer)) r->SetInteger(kNamingRule, 0);
    } else if (written && u.scope) {
      auto* scope = dynamic_cast<QorBrpScope*>(u.scope.Ptr());
      if (QorISpecAttribute_var a = QorMfEnsureAttr(h, "_MfScope", tk_string))
        a->SetString(QorUnicodeString(ScopeText(u.named.Ptr(), scope).c_str()), 0);
      if (QorISpecAttribute_var t = QorMfEnsureAttr(h, "_MfScopeTag", tk_integer))
        t->SetInteger(int(scope ? scope->GetCreatingTag() : 0), 0);
      if (QorISpecAttribute_var r = QorMfEnsureAttr(h, "_MfNaming", tk_integer)) r->SetInteger(kNamingRule, 0);
    }
    if (u.hasSide && u.sideBodies.Size() > 0) {
      // Only in the part's tables: a side result that cannot be written there is built again after loading.
      auto r = sideRefs.find(key);
      if (r != sideRefs.end()) {
        const std::vector<unsigned char> bytes = RefsBytes(r->second);
        if (QorISpecAttribute_var a = QorMfEnsureAttr(h, kSideResult, tk_blob))
          a->SetBlob(QorString(kRefsType), bytes.data(), bytes.size());
      } else {
        written = false;
      }
    } else if (u.hasSide && home) {
      StoreNoSide(h);
    }
    QorISpecObject_var builder = BuilderOf(h);
    if (builder && (!written || !builder->IsUpToDate(QorIDomain_var())))
      if (QorISpecAttribute_var sig = QorMfAttr(builder, "_MfSig"))
        if (sig->IsValuated()) sig->Unset();
  }
  if (!home) return;
  // A holder given side results that was read from a file whose holders kept none, and not built since, keeps its
  // pieces in its views: saved with the mark of none, which says so in this format.
  if (gSideResultUse && QorSpecReadFromFormatBefore(iDocument, 2, 1)) {
    const std::set<QorBaseUnknown*> built(pending.begin(), pending.end());
    ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
      QorISpecObject_var f(m);
      if (!f || f->IsStartUp() || built.count(m)) return;
      const QorISpecAttribute_var result = QorMfAttr(f, "_MfResult"), side = QorMfAttr(f, kSideResult);
      if (!result || !result->IsValuated() || (side && side->IsValuated()) || !GivenSide(f)) return;
      StoreNoSide(f);
    });
  }
  // The part keeps the tables its results still name (their bytes as they were) and the new one.
  std::set<uint64_t> named;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    for (const char* n : {"_MfResult", kSideResult}) {
      std::string type;
      std::vector<unsigned char> bytes;
      Refs r;
      if (f && BlobOf(QorMfAttr(f, n), type, bytes) && type == kRefsType && ParseRefs(bytes, r)) named.insert(r.table);
    }
  });
  bool same = table.empty();
  for (auto& [id, span] : tables) same = same && named.count(id);
  if (same) return;
  std::vector<unsigned char> out{kTablesVersion};
  size_t kept = 0;
  for (auto& [id, span] : tables) kept += named.count(id);
  PutVar(out, kept + (table.empty() ? 0 : 1));
  for (auto& [id, span] : tables)
    if (named.count(id)) {
      PutVar(out, id);
      PutVar(out, span.second);
      out.insert(out.end(), tablesBytes.begin() + long(span.first), tablesBytes.begin() + long(span.first + span.second));
    }
  if (!table.empty()) {
    PutVar(out, newId);
    PutVar(out, table.size());
    out.insert(out.end(), table.begin(), table.end());
  }
  if (QorISpecAttribute_var a = QorMfEnsureAttr(home, "_MfShapes", tk_blob)) a->SetBlob(QorString(kTablesType), out.data(), out.size());
}

// A value of the part's tables is sound: read with the document, so that a damaged table refuses the file.
bool CheckTables(const unsigned char* iBytes, size_t iCount, std::string& oReason)
{
  std::vector<unsigned char> bytes(iBytes, iBytes + iCount);
  std::map<uint64_t, std::pair<size_t, size_t>> tables;
  if (!ParseTables(bytes, tables, &oReason)) return false;
  for (auto& [id, span] : tables)
    if (!QorBodyTable::Check(bytes.data() + span.first, span.second, &oReason)) {
      oReason = "a table of the part's results is damaged: " + oReason;
      return false;
    }
  return true;
}

// A loaded document's features that were in error when it was saved are in error again, with the message
// they had; their signature was dropped, so that the next update builds them again.
void PutBackErrors(QorDocument* iDocument)
{
  ForEachSpecObject(iDocument, [](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    QorISpecAttribute_var a = f ? QorMfAttr(f, "_MfError") : QorISpecAttribute_var();
    if (!a || !a->IsValuated() || a->GetKind() != tk_string) return;
    auto* error = new QorMfErrUpdate();
    error->SetDiagnostic(1, a->GetString(0));
    error->AddSickFeature(f);
    QorSpecSetUpdateError(m, error);
    error->Flush();
  });
}

// The stored bodies and scopes of loaded holders whose scope the former rule spelled, until each holder's
// result is named again.
struct Legacy {
  QorISpecObject_var holder;
  QorBody_var body;
  QorBaseUnknown_var scope;
};
std::unordered_map<QorBaseUnknown*, Legacy>& Legacies()
{
  static auto* legacies = new std::unordered_map<QorBaseUnknown*, Legacy>;
  return *legacies;
}

// What is wrong with a "QorBodyRefs" value, the counts of bodies and label sets of each table of the part given by
// iCounts (false: no such table); empty when it names bodies and a label set its table holds, each body once.
std::string RefsFault(const std::vector<unsigned char>& iBytes,
                      const std::function<bool(uint64_t iTable, int& oBodies, int& oSets)>& iCounts)
{
  Refs r;
  if (!ParseRefs(iBytes, r)) return "its bytes are cut or malformed";
  if (r.bodies.empty() && r.set < 0) return {};  // the mark of no side result
  int bodies = 0, sets = 0;
  if (!iCounts(r.table, bodies, sets))
    return "it names table " + std::to_string(r.table) + ", which the part does not hold";
  std::set<int> named;
  for (int p : r.bodies) {
    if (p < 0 || p >= bodies) return "it names body " + std::to_string(p) + " of a table of " + std::to_string(bodies);
    if (!named.insert(p).second) return "it names body " + std::to_string(p) + " more than once";
  }
  if (r.set >= sets) return "it names label set " + std::to_string(r.set) + " of a table of " + std::to_string(sets);
  return {};
}


// Whether a holder's stored side result is the mark that it keeps none.
bool StoresNoSide(const QorISpecObject_var& iHolder)
{
  std::string type;
  std::vector<unsigned char> bytes;
  Refs r;
  return BlobOf(QorMfAttr(iHolder, kSideResult), type, bytes) && type == kRefsType && ParseRefs(bytes, r) &&
         r.bodies.empty() && r.set < 0;
}

// Whether a holder stores a side result, other than the mark of none, that no build gives it (a file changed outside
// the system): never read, and its feature built again as the part opens.
bool StoresStraySide(const QorISpecObject_var& iHolder)
{
  if (!gSideResultUse) return false;
  const QorISpecAttribute_var side = QorMfAttr(iHolder, kSideResult);
  return side && side->IsValuated() && !StoresNoSide(iHolder) && gSideResultUse(iHolder) == QorMfSideResultUse::none;
}

// What could not be read of an opened part's stored results, by part: per feature built again, the text naming it.
std::unordered_map<QorBaseUnknown*, std::vector<std::pair<QorISpecObject_var, std::string>>>& Unreadable()
{
  static auto* unreadable =
      new std::unordered_map<QorBaseUnknown*, std::vector<std::pair<QorISpecObject_var, std::string>>>;
  return *unreadable;
}

// While an opened part of former names is built again: the stored bodies and scopes taken so far, by the feature
// whose build set them (FormerCellsOfItsBuild).
struct FormerCells {
  bool opening = false;
  std::unordered_map<QorBaseUnknown*, std::vector<Legacy>> byBuilder;
};
FormerCells& Taken()
{
  static auto* taken = new FormerCells;
  return *taken;
}

// A part opened as stored under the ranked-edges rule keeps the stored body and scope of each holder that names a
// cell by a rank, and the result first made of each holder made when read, while it is open: a reference picked
// under a rank a later build of the current rule spells otherwise is resolved through them (RankedEdgesStore).
std::unordered_map<QorBaseUnknown*, Legacy>& RankedStores()
{
  static auto* stores = new std::unordered_map<QorBaseUnknown*, Legacy>;
  return *stores;
}
// The holders made when read of such a part whose first result is to be kept so.
std::set<QorBaseUnknown*>& RankedWhenMade()
{
  static auto* holders = new std::set<QorBaseUnknown*>;
  return *holders;
}

// Whether a scope names a cell by a rank key.
bool NamesARank(QorBrpScope* iScope)
{
  if (!iScope) return false;
  for (auto& [cell, ids] : iScope->Nodes())
    for (const std::string& id : *ids)
      if (HoldsRankKey(id)) return true;
  return false;
}

void KeepRankedStore(const QorISpecObject_var& iHolder, QorBody* iBody, QorBrpScope* iScope)
{
  if (iHolder && iBody && NamesARank(iScope))
    RankedStores()[static_cast<QorBaseUnknown*>(iHolder)] =
        Legacy{iHolder, QorBody_var(iBody), QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iScope))};
}

// The edge references picked under a rank of a part opened as stored under the ranked-edges rule whose holder was
// built again since (RankedEdgesStore): each is written as the current rule spells its cell, as the saved results
// are spelled. No user's change: nothing records it.
void SpellRanksAsNow(QorDocument* iDocument)
{
  if (RankedStores().empty()) return;
  std::vector<std::pair<QorISpecObject_var, std::vector<std::string>>> due;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    std::vector<std::string> ids;
    if (f && !f->IsStartUp() && f->IsSubTypeOf("MfBRepEdge") && RanksSpelledAsNow(f, ids)) due.emplace_back(f, ids);
  });
  QorUndoLog::Unrecorded unrecorded;
  for (auto& [f, ids] : due) {
    std::string text;
    for (const std::string& id : ids) text += id + "\n";
    WriteKeepingState(f, [&] {
      if (QorISpecAttribute_var a = QorMfAttr(f, "_Ids")) a->SetString(QorUnicodeString(text.c_str()), 0);
    });
  }
}

// A closed document's unwritten results are dropped, and those of objects no longer in any document.
void DropResults(QorDocument* iDocument)
{
  for (QorBaseUnknown* key : PendingIn(iDocument)) Pending().erase(key);
  for (auto it = Pending().begin(); it != Pending().end();)
    if (!QorIContainer_var(it->second.holder->GetFeatContainer(), QorAdopt)) it = Pending().erase(it);
    else ++it;
  if (!RankedStores().empty() || !RankedWhenMade().empty())
    ForEachSpecObject(iDocument, [](QorBaseUnknown* m) {
      RankedStores().erase(m);
      RankedWhenMade().erase(m);
    });
  if (Legacies().empty()) return;
  ForEachSpecObject(iDocument, [](QorBaseUnknown* m) {
    Legacies().erase(m);
    Taken().byBuilder.erase(m);
  });
  for (auto it = Legacies().begin(); it != Legacies().end();)
    if (!QorIContainer_var(it->second.holder->GetFeatContainer(), QorAdopt)) it = Legacies().erase(it);
    else ++it;
}

// Whether a loaded object stores a naming scope a former rule spelled (as RestoreOne finds it, read from its
// attributes only).
bool StoresFormerNames(const QorISpecObject_var& f, bool iRankedEdges)
{
  QorISpecAttribute_var result = QorMfAttr(f, "_MfResult");
  if (!result || !result->IsValuated()) return false;
  QorISpecAttribute_var rule = QorMfAttr(f, "_MfNaming");
  if (rule && rule->IsValuated() && CurrentRule(rule->GetInteger(0), iRankedEdges)) return false;
  if (QorISpecAttribute_var text = QorMfAttr(f, "_MfScope"); text && text->IsValuated()) return true;
  std::string type;
  std::vector<unsigned char> bytes;
  Refs r;
  return BlobOf(result, type, bytes) && type == kRefsType && ParseRefs(bytes, r) && r.set >= 0;
}


// The objects a spec object holds through its attributes, of any quality.
std::vector<QorISpecObject_var> Held(const QorISpecObject_var& f)
{
  std::vector<QorISpecObject_var> r;
  std::unique_ptr<QorListValQorISpecAttribute_var> attributes(f->ListAttributes());
  for (int i = 1; attributes && i <= attributes->Size(); ++i) {
    const QorISpecAttribute_var& a = (*attributes)[i];
    const int kind = a ? a->GetKind() : 0, element = kind == tk_list ? a->GetElementKind() : kind;
    if (element != tk_specobject && element != tk_component) continue;
    for (int k = 1, n = kind == tk_list ? a->Size() : 1; k <= n; ++k)
      if (QorISpecObject_var held{a->GetSpecObject(kind == tk_list ? k : 0), QorAdopt}) r.push_back(held);
  }
  return r;
}

bool IsBRepReference(const QorISpecObject_var& f)
{
  return f->IsSubTypeOf("MfBRepFace") || f->IsSubTypeOf("MfBRepEdge") || f->IsSubTypeOf("MfBRepVertex");
}

// A B-rep reference of an opened part that names no cell of the result it resolves in (a part saved by another
// build, or changed outside the system) is marked lost, as the mapping of former names marks those it cannot
// carry over: it resolves to nothing from then on. Nothing is built: the results read are those stored.
void MarkLostReferences(QorDocument* iDocument)
{
  std::vector<QorISpecObject_var> references;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    if (f && !f->IsStartUp() && IsBRepReference(f)) references.push_back(f);
  });
  if (references.empty()) return;
  QorUndoLog::Unrecorded unrecorded;
  for (const QorISpecObject_var& f : references) {
    std::string what;
    try {
      QorISpecAttribute_var marked = QorMfAttr(f, "_MfLost");
      if ((marked && marked->IsValuated()) || !QorMfIsLostReference(f, QorISpecObject_var(), &what)) continue;
    } catch (QorError* e) {
      e->Flush();  // a result that cannot be read: its feature reports it when read
      continue;
    }
    WriteKeepingState(f, [&] {
      if (QorISpecAttribute_var lost = QorMfEnsureAttr(f, "_MfLost", tk_string))
        lost->SetString(QorUnicodeString(what.c_str()), 0);
    });
  }
}

// Each feature reading a reference marked lost ("_MfLost": it resolves to nothing) is in error, naming what the
// reference named: the feature holding it (through any attribute, or by an object aggregated under it), and each
// feature reading a sketch drawn on it. iFormer: the part was saved under the former names.
void ReportLostReferences(QorDocument* iDocument, bool iFormer)
{
  std::map<QorBaseUnknown*, std::string> lost;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    QorISpecAttribute_var a = f && !f->IsStartUp() ? QorMfAttr(f, "_MfLost") : QorISpecAttribute_var();
    if (a && a->IsValuated()) lost[m->GetImpl()] = a->GetString(0).ToUtf8();
  });
  if (lost.empty()) return;
  std::map<QorBaseUnknown*, std::pair<QorISpecObject_var, std::string>> users;
  auto use = [&](const QorISpecObject_var& iUser, const std::string& iWhat) {
    const QorISpecObject_var user = QorMfShownFeature(iUser);
    auto& [feature, text] = users[user->GetImpl()];
    feature = user;
    if (text.find(iWhat) == std::string::npos) text += (text.empty() ? "" : ", ") + iWhat;
  };
  // Sketches drawn on a lost face, with what they lost: the features reading them lose it too.
  std::map<QorBaseUnknown*, std::string> sketches;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    if (!f || f->IsStartUp()) return;
    for (const QorISpecObject_var& in : Held(f)) {
      auto it = lost.find(in->GetImpl());
      if (it == lost.end()) continue;
      use(f, it->second);
      if (f->IsSubTypeOf("PRTSketch")) sketches[f->GetImpl()] = it->second;
    }
  });
  if (!sketches.empty())
    ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
      QorISpecObject_var f(m);
      if (!f || f->IsStartUp()) return;
      for (const QorISpecObject_var& in : Inputs(f))
        if (auto it = sketches.find(in->GetImpl()); it != sketches.end()) use(f, it->second);
    });
  for (auto& [key, user] : users) {
    const std::string name = user.first->GetName().ToUtf8();
    // Named as its build names them, so that the error a build raises again is the same.
    if (std::string read; QorMfReadsLostReference(user.first, &read)) user.second = read;
    const std::string text =
        iFormer ? name + " references " + user.second +
                      ", which the part saved by an earlier version holds but the part as built now does not: "
                      "edit " + name + " and pick it again."
                : QorMfLostReferenceDiagnostic(user.first, user.second);
    auto* error = new QorMfErrUpdate();
    error->SetDiagnostic(1, QorUnicodeString(text.c_str()));
    error->AddSickFeature(user.first);
    QorSpecSetUpdateError(key, error);
    error->Flush();
  }
}

// A part opened with names a former rule spelled is built again whole as it opens, outside any user step (the
// opened hooks record nothing), so that its references are mapped onto the new names before the user's first
// step: an undo then brings back mapped references, never the former spellings, which the rebuilt cells may
// carry otherwise. Any opened part's references that name no cell are marked lost. A feature whose build fails,
// or that reads a reference whose cell the part does not have, is in error as the part opens.
void MapFormerNamesWhenOpened(QorDocument* iDocument)
{
  const QorISpecObject_var part = TableHome(iDocument);
  if (!part) return;
  bool former = false;
  const QorIContainer_var container(iDocument->GetSpecContainer(), QorAdopt);
  const std::vector<std::string> otherwise = BuiltOtherwise(container);
  const bool ranked = !otherwise.empty() || RanksEdges(container);
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    if (former) return;
    QorISpecObject_var f(m);
    former = f && !f->IsStartUp() && StoresFormerNames(f, ranked);
  });
  if (former) {
    QorUndoLog::Unrecorded unrecorded;
    // The results made when read that references name keep no stored cells: each is made, once its build is
    // current, with the cells the build stored taken aside for its references (FormerCellsOfItsBuild).
    std::vector<QorBaseUnknown*> madeWhenRead;
    ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
      QorISpecObject_var f(m);
      if (!f || f->IsStartUp() || !IsBRepReference(f)) return;
      QorISpecObject_var holder = QorMfHeld(QorMfAttr(f, "Element"));
      if (holder && IsShape(holder))
        if (QorISpecObject_var out = ResultOut(holder, false)) holder = out;
      if (!holder || !QorMfIsMadeWhenRead(holder) || Legacies().count(static_cast<QorBaseUnknown*>(holder))) return;
      Legacies()[static_cast<QorBaseUnknown*>(holder)] = Legacy{holder, QorBody_var(), QorBaseUnknown_var()};
      madeWhenRead.push_back(static_cast<QorBaseUnknown*>(holder));
    });
    Taken().opening = true;
    struct Opened {
      std::vector<QorBaseUnknown*>& made;
      ~Opened()
      {
        Taken() = FormerCells();
        for (QorBaseUnknown* h : made)
          if (auto it = Legacies().find(h); it != Legacies().end() && !it->second.body) Legacies().erase(it);
      }
    } opened{madeWhenRead};
    try {
      QorMfUpdatePart(part);
    } catch (QorError* e) {
      e->Flush();  // the error stays on its feature
    } catch (...) {
    }
    try {
      MakeLegacyWhenRead();
    } catch (QorError* e) {
      e->Flush();
    } catch (...) {
    }
  }
  MarkLostReferences(iDocument);
  ReportLostReferences(iDocument, former);
  if (former && !otherwise.empty()) {
    std::string names;
    for (const std::string& n : otherwise) names += (names.empty() ? "" : ", ") + n;
    QorSpecSetOpenWarning(iDocument, "MfPartBuiltAgain", "QorMechanicalModeler",
                          {iDocument->GetName(), QorUnicodeString(names.c_str())});
  }
}

// Whether a holder given a side result that stores neither one nor the mark of none was changed outside the system:
// so in a file of format 2.1 on, whose holders always store one or the other, and in an earlier file when another
// holder stores one (iAnyStored). In an earlier file whose holders store none, the part was saved before they were
// kept, and keeps its pieces in its views.
bool SideResultsKept(QorDocument* iDocument, bool iAnyStored)
{
  return iAnyStored || (iDocument && !QorSpecReadFromFormatBefore(iDocument, 2, 1));
}

// Whether some stored result of an opened part cannot be read, as RestoreResults finds it, read from the attributes
// and the tables' counts only (no kernel shape is read).
bool AnyUnreadable(QorDocument* iDocument, const QorISpecObject_var& iPart)
{
  std::string type;
  std::vector<unsigned char> tablesBytes, bytes;
  std::map<uint64_t, std::pair<size_t, size_t>> spans;
  if (!BlobOf(QorMfAttr(iPart, "_MfShapes"), type, tablesBytes) || type != kTablesType ||
      !ParseTables(tablesBytes, spans))
    spans.clear();
  std::map<uint64_t, std::pair<int, int>> counts;
  const auto countsOf = [&](uint64_t iTable, int& oBodies, int& oSets) {
    auto known = counts.find(iTable);
    if (known == counts.end()) {
      auto span = spans.find(iTable);
      std::pair<int, int> c(-1, -1);
      if (span != spans.end() &&
          !QorBodyTable::Counts(tablesBytes.data() + span->second.first, span->second.second, c.first, c.second))
        c = {-1, -1};
      known = counts.emplace(iTable, c).first;
    }
    oBodies = known->second.first, oSets = known->second.second;
    return oBodies >= 0;
  };
  std::vector<QorISpecObject_var> holders;
  bool keepsSides = false, stray = false;
  ForEachSpecObject(iDocument, [&](QorBaseUnknown* m) {
    QorISpecObject_var f(m);
    if (!f || f->IsStartUp()) return;
    const QorISpecAttribute_var result = QorMfAttr(f, "_MfResult"), side = QorMfAttr(f, kSideResult);
    if (result && result->IsValuated()) holders.push_back(f);
    keepsSides = keepsSides || (side && side->IsValuated());
    stray = stray || StoresStraySide(f);
  });
  if (stray) return true;
  keepsSides = SideResultsKept(iDocument, keepsSides);
  for (const QorISpecObject_var& f : holders) {
    for (const char* name : {"_MfResult", kSideResult})
      if (BlobOf(QorMfAttr(f, name), type, bytes) && type == kRefsType && !RefsFault(bytes, countsOf).empty())
        return true;
    const QorISpecAttribute_var side = QorMfAttr(f, kSideResult);
    if (keepsSides && !(side && side->IsValuated()) && GivenSide(f)) return true;
  }
  return false;
}

// An opened part whose stored results cannot all be read (a reference outside its table, bytes cut, a side result
// naming a body twice: a file damaged, or written otherwise) builds the features concerned again as it opens,
// outside any user step, so that no read shows another part and the next save writes what they build; the document
// opens modified, its open warning naming each. A feature whose build fails is in error as the part opens.
void BuildUnreadableWhenOpened(QorDocument* iDocument)
{
  const QorISpecObject_var part = TableHome(iDocument);
  if (!part) return;
  // Found already when a part of former names was built again as it opened (its stored results read then).
  auto it = Unreadable().find(part->GetImpl());
  if (it == Unreadable().end()) {
    if (!AnyUnreadable(iDocument, part)) return;
    QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));  // the stored results read, each checked
    it = Unreadable().find(part->GetImpl());
    if (it == Unreadable().end()) return;
  }
  const auto unreadable = std::move(it->second);
  Unreadable().erase(it);
  {
    QorUndoLog::Unrecorded unrecorded;
    // A side result no build gives its holder goes: the holder's builds put none back.
    ForEachSpecObject(iDocument, [](QorBaseUnknown* m) {
      QorISpecObject_var f(m);
      if (!f || f->IsStartUp() || !StoresStraySide(f)) return;
      WriteKeepingState(f, [&] { QorMfAttr(f, kSideResult)->Unset(); });
    });
    try {
      QorMfUpdatePart(part);
    } catch (QorError* e) {
      e->Flush();  // the error stays on its feature
    } catch (...) {
    }
  }
  for (const auto& [feature, what] : unreadable)
    QorSpecNoteBuiltAgainWhenOpened(iDocument, QorUnicodeString(what.c_str()));
}

// A closed document's parts leave the list of unread results.
void ForgetUnreadable(QorDocument* iDocument)
{
  if (Unreadable().empty()) return;
  if (const QorISpecObject_var part = TableHome(iDocument)) Unreadable().erase(part->GetImpl());
}

const bool kWritesResultsOnSave =
    (QorDocumentServices::AddSavingHook(&WriteResults), QorDocumentServices::AddClosingHook(&DropResults),
     QorDocumentServices::AddClosingHook(&ForgetUnreadable), QorDocumentServices::AddLoadedHook(&PutBackErrors),
     QorDocumentServices::AddOpenedHook(&MapFormerNamesWhenOpened),
     QorDocumentServices::AddOpenedHook(&BuildUnreadableWhenOpened), QorSpecAddBinaryCheck(kTablesType, &CheckTables),
     true);
}  // namespace

bool HasLegacyScope(const QorISpecObject_var& iHolder)
{
  return iHolder && !Legacies().empty() && Legacies().count(static_cast<QorBaseUnknown*>(iHolder)) > 0;
}

void MakeLegacyWhenRead()
{
  if (Legacies().empty()) return;
  std::vector<QorISpecObject_var> due;
  for (auto& [key, legacy] : Legacies())
    if (QorMfIsMadeWhenRead(legacy.holder))
      if (const QorISpecObject_var builder = BuilderOf(legacy.holder); builder && builder->IsUpToDate(QorIDomain_var()))
        due.push_back(legacy.holder);
  for (const QorISpecObject_var& holder : due) QorMfGetResultBodies(holder);
}

bool TakeLegacyScope(const QorISpecObject_var& iHolder, QorBody_var& oBody, QorBaseUnknown_var& oScope)
{
  if (!iHolder || Legacies().empty()) return false;
  auto it = Legacies().find(static_cast<QorBaseUnknown*>(iHolder));
  if (it == Legacies().end()) return false;
  oBody = it->second.body;
  oScope = it->second.scope;
  if (Taken().opening && oBody.Ptr() && oScope.Ptr())
    if (const QorISpecObject_var builder = BuilderOf(it->second.holder))
      Taken().byBuilder[static_cast<QorBaseUnknown*>(builder)].push_back(it->second);
  Legacies().erase(it);
  return oBody.Ptr() && oScope.Ptr();
}

bool RankedEdgesStore(const QorISpecObject_var& iHolder, QorBody_var& oBody, QorBaseUnknown_var& oScope)
{
  if (!iHolder || RankedStores().empty()) return false;
  auto it = RankedStores().find(static_cast<QorBaseUnknown*>(iHolder));
  if (it == RankedStores().end()) return false;
  oBody = it->second.body;
  oScope = it->second.scope;
  return oBody.Ptr() && oScope.Ptr();
}

std::vector<std::pair<QorBody_var, QorBaseUnknown_var>> FormerCellsOfItsBuild(const QorISpecObject_var& iHolder)
{
  std::vector<std::pair<QorBody_var, QorBaseUnknown_var>> r;
  const QorISpecObject_var builder = iHolder && Taken().opening ? BuilderOf(iHolder) : QorISpecObject_var();
  auto it = builder ? Taken().byBuilder.find(static_cast<QorBaseUnknown*>(builder)) : Taken().byBuilder.end();
  if (it == Taken().byBuilder.end()) return r;
  for (const Legacy& l : it->second)
    if (l.holder != iHolder) r.push_back({l.body, l.scope});
  return r;
}

bool RecordSignature(const QorISpecObject_var& iFeature, bool iKnownCurrent)
{
  if (!iFeature || (!iKnownCurrent && !iFeature->IsUpToDate(QorIDomain_var()))) return false;
  std::string sig = Signature(iFeature);
  QorISpecAttribute_var a = QorMfAttr(iFeature, "_MfSig");
  if (a && a->IsValuated() && a->GetString(0).ToUtf8() == sig) return true;
  WriteKeepingState(
      iFeature,
      [&] {
        QorISpecAttribute_var s = QorMfEnsureAttr(iFeature, "_MfSig", tk_string);
        if (s) s->SetString(QorUnicodeString(sig.c_str()), 0);
      },
      iKnownCurrent);
  return true;
}

namespace {
// The bodies of a "QorBodies" value; false, the bodies read dropped, when one cannot be read.
bool ReadWholeBodies(const std::vector<unsigned char>& bytes, QorGeoFactory* fac, QorListValQorBaseUnknown_var& oBodies)
{
  if (bytes.size() < 4) return false;
  uint32_t n = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
  size_t at = 4;
  bool whole = true;
  for (uint32_t i = 0; i < n && whole; ++i) {
    whole = bytes.size() - at >= 8;
    if (!whole) break;
    uint64_t len = GetU64(&bytes[at]);
    at += 8;
    whole = len <= bytes.size() - at;
    QorBody* b = whole ? QorReadBody(fac, &bytes[at], size_t(len)) : nullptr;
    at += whole ? size_t(len) : 0;
    if (b) oBodies.Append(QorBaseUnknown_var(b));
    else whole = false;
  }
  if (!whole) {
    for (auto& b : oBodies) fac->Remove(b.Ptr(), 0);
    oBodies = QorListValQorBaseUnknown_var();
    return false;
  }
  return true;
}

// The part's tables while its results are read back: each decoded on first need, each body made once (the
// features holding the same body share it, as they did when it was written).
struct TableReader {
  QorGeoFactory* factory = nullptr;
  std::vector<unsigned char> bytes;
  std::map<uint64_t, std::pair<size_t, size_t>> spans;
  std::map<uint64_t, std::unique_ptr<QorBodyTable>> tables;
  std::map<std::pair<uint64_t, int>, QorBody_var> made;

  void Start(const QorISpecObject_var& iPart, QorGeoFactory* iFactory)
  {
    factory = iFactory;
    std::string type;
    if (!BlobOf(QorMfAttr(iPart, "_MfShapes"), type, bytes) || type != kTablesType || !ParseTables(bytes, spans))
      spans.clear();
  }
  QorBodyTable* Table(uint64_t iId)
  {
    auto it = tables.find(iId);
    if (it != tables.end()) return it->second.get();
    auto span = spans.find(iId);
    std::unique_ptr<QorBodyTable> t;
    if (span != spans.end()) t = QorBodyTable::Read(bytes.data() + span->second.first, span->second.second);
    return (tables[iId] = std::move(t)).get();
  }
  QorBody* Body(uint64_t iId, QorBodyTable* iTable, int iPosition)
  {
    QorBody_var& b = made[{iId, iPosition}];
    // A body another feature's new result replaced has left the factory: made again.
    if (!b || !factory->Owns(b.Ptr())) {
      b = QorBody_var();
      QorBody* n = iTable->MakeBody(factory, iPosition);
      if (n) b = QorBody_var(n);
    }
    return b.Ptr();
  }
};

// What is wrong with a "QorBodyRefs" value read against the part's tables; empty when it names bodies and a label
// set its table holds, each body once.
std::string RefsFault(const std::vector<unsigned char>& iBytes, TableReader& ioTables)
{
  return RefsFault(iBytes, [&](uint64_t iTable, int& oBodies, int& oSets) {
    QorBodyTable* t = ioTables.Table(iTable);
    if (t) oBodies = t->GetBodyCount(), oSets = t->GetLabelSetCount();
    return t != nullptr;
  });
}

// The bodies and scope of a result stored in a table; false when they cannot be read.
bool ReadRefs(const std::vector<unsigned char>& iBytes, TableReader& ioTables, QorListValQorBaseUnknown_var& oBodies,
              QorBrpScope*& oScope)
{
  if (!RefsFault(iBytes, ioTables).empty()) return false;
  Refs r;
  ParseRefs(iBytes, r);
  if (r.bodies.empty() && r.set < 0) return true;
  QorBodyTable* t = ioTables.Table(r.table);
  for (int p : r.bodies) {
    QorBody* b = ioTables.Body(r.table, t, p);
    if (!b) return false;
    oBodies.Append(QorBaseUnknown_var(b));
  }
  if (r.set >= 0) {
    QorBody* named = ioTables.Body(r.table, t, t->GetLabelBody(r.set));
    QorCellLabels labels;
    if (!named || !t->GetLabels(r.set, named, labels)) return false;
    oScope = new QorBrpScope();
    for (auto& [cell, ids] : labels) oScope->Set(cell, std::move(ids));
  }
  return true;
}
}  // namespace

// A holder's implementation values but its result bodies and naming scope.
static QorListValQorBaseUnknown_var ValuesButResult(const QorISpecObject_var& iHolder)
{
  QorListValQorBaseUnknown_var* all = iHolder->GetImplementationValue("");
  QorListValQorBaseUnknown_var nv;
  for (auto& o : *all)
    if (!dynamic_cast<QorBody*>(o.Ptr()) && !dynamic_cast<QorBrpScope*>(o.Ptr())) nv.Append(o);
  delete all;
  return nv;
}

// The rule a feature's stored scope is marked with; 0 when unmarked.
static int StoredRule(const QorISpecObject_var& f)
{
  QorISpecAttribute_var rule = QorMfAttr(f, "_MfNaming");
  return rule && rule->IsValuated() ? rule->GetInteger(0) : 0;
}

// Whether the feature's stored scope is spelled by the current rule (iRankedEdges: RanksEdges of its part).
static bool Marked(const QorISpecObject_var& f, bool iRankedEdges)
{
  QorISpecAttribute_var rule = QorMfAttr(f, "_MfNaming");
  return rule && rule->IsValuated() && CurrentRule(rule->GetInteger(0), iRankedEdges);
}

// Puts the stored result back on the feature; false when some of it cannot be read (the feature is then
// built again). oLegacy: its scope was spelled by the former rule.
static bool RestoreOne(const QorISpecObject_var& f, QorGeoFactory* fac, TableReader& ioTables, bool iRankedEdges,
                       bool& oLegacy)
{
  QorISpecAttribute_var a = QorMfAttr(f, "_MfResult");
  std::string type;
  std::vector<unsigned char> bytes;
  if (!BlobOf(a, type, bytes)) return false;
  QorListValQorBaseUnknown_var bodies;
  QorBrpScope* scope = nullptr;
  if (type == kRefsType) {
    if (!ReadRefs(bytes, ioTables, bodies, scope)) {
      if (scope) scope->Release();
      return false;
    }
  } else if (type != kBodiesType || !ReadWholeBodies(bytes, fac, bodies)) {
    return false;
  }
  // The side result, from the same tables; a holder stored before it keeps none.
  QorMfSideResult* side = nullptr;
  {
    std::string sideType;
    std::vector<unsigned char> sideBytes;
    if (!StoresStraySide(f) && BlobOf(QorMfAttr(f, kSideResult), sideType, sideBytes)) {
      QorListValQorBaseUnknown_var sideBodies;
      QorBrpScope* sideScope = nullptr;
      if (sideType != kRefsType || !ReadRefs(sideBytes, ioTables, sideBodies, sideScope)) {
        if (sideScope) sideScope->Release();
        if (scope) scope->Release();
        return false;
      }
      if (sideScope)
        if (QorISpecAttribute_var t = QorMfAttr(f, "_MfScopeTag"))
          if (t->IsValuated()) sideScope->SetCreatingTag(static_cast<unsigned int>(t->GetInteger(0)));
      if (sideBodies.Size() > 0) side = new QorMfSideResult(sideBodies, sideScope);
      if (sideScope) sideScope->Release();
    }
  }
  QorListValQorBaseUnknown_var nv;
  for (auto& o : ValuesButResult(f))
    if (!side || !dynamic_cast<QorMfSideResult*>(o.Ptr())) nv.Append(o);
  if (side) {
    nv.Append(QorBaseUnknown_var(side));
    side->Release();
  }
  for (auto& b : bodies) nv.Append(b);
  // The scope of the first body: from the text when one was written after the result, else from the table.
  QorISpecAttribute_var st = QorMfAttr(f, "_MfScope");
  QorBody* first = bodies.Size() ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
  if (first && st && st->IsValuated()) {
    if (scope) scope->Release();
    scope = new QorBrpScope();
    std::map<int, QorListPtrQorCell> cells;
    for (int dim : {2, 1, 0}) first->GetAllCells(cells[dim], dim);
    std::istringstream in(st->GetString(0).ToUtf8());
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string head;
      std::getline(ls, head, '\t');
      int dim = -1, k = 0;
      std::istringstream(head) >> dim >> k;
      if (!cells.count(dim) || k < 1 || k > cells[dim].Size()) continue;
      std::vector<std::string> ids;
      std::string id;
      while (std::getline(ls, id, '\t'))
        if (!id.empty()) ids.push_back(id);
      scope->Set(cells[dim][k], ids);
    }
  }
  if (scope) {
    if (QorISpecAttribute_var t = QorMfAttr(f, "_MfScopeTag"))
      if (t->IsValuated()) scope->SetCreatingTag(static_cast<unsigned int>(t->GetInteger(0)));
    nv.Append(QorBaseUnknown_var(scope));
    oLegacy = !Marked(f, iRankedEdges);
    if (oLegacy) Legacies()[static_cast<QorBaseUnknown*>(f)] = Legacy{f, QorBody_var(first), QorBaseUnknown_var(scope)};
    else if (StoredRule(f) == kRankedEdgesRule) KeepRankedStore(f, first, scope);
    scope->Release();
  }
  f->SetImplementationValue(nv);
  return true;
}

namespace {
// Results stored in tables are made when something first reads them (the part's tables decoded once, at
// the first need of its geometry); a result its feature builds again first is never made.
struct OnDemand {
  QorISpecObject_var holder;
  QorGeoFactory* factory;
  std::shared_ptr<TableReader> tables;
  bool rankedEdges;
};
std::unordered_map<QorBaseUnknown*, OnDemand>& OnDemandResults()
{
  static auto* results = new std::unordered_map<QorBaseUnknown*, OnDemand>;
  return *results;
}

// Marked "_MfWhenRead". A mark of 0 is written by nothing but a change made outside the system: on a holder that
// stores no result, which nothing else makes, the result is made when read all the same.
bool MarkedWhenRead(const QorISpecObject_var& iHolder)
{
  QorISpecAttribute_var a = QorMfAttr(iHolder, "_MfWhenRead");
  if (!a || !a->IsValuated()) return false;
  if (a->GetInteger(0) != 0) return true;
  QorISpecAttribute_var stored = QorMfAttr(iHolder, "_MfResult");
  return !stored || !stored->IsValuated();
}

// The holders whose result is being made, each with whether it is to be kept once made
// (QorMfKeepResultMadeWhenRead asked while it was made).
std::map<QorBaseUnknown*, bool>& Making()
{
  static auto* making = new std::map<QorBaseUnknown*, bool>;
  return *making;
}

// The bodies and scope of a result made when read, from the feature owning its holder; the holder's other
// implementation values stay. Nothing is recorded or stamped: only implementation values are set. The making
// may build the feature again (what an update left to build); outside a command, what that build records opens
// no user step but completes the last one (QorUndoLog::Read), so that a read splits no undo. A build that stores
// the holder's result to be made when read once more stores the result just made (so that reading the holder
// does not make it again, and again without end when the build never leaves its feature current); a build that
// stores a result of its own for it leaves that result; a build that fails and keeps the holder's result as it is
// shown keeps the result just made. A holder read while it is made answers what it holds.
void MakeWhenRead(const QorISpecObject_var& iHolder)
{
  const QorISpecObject_var builder = BuilderOf(iHolder);
  QorIMfResultOnRead_var maker(static_cast<QorBaseUnknown*>(builder));
  if (!maker) return;
  QorBaseUnknown* const key = static_cast<QorBaseUnknown*>(iHolder);
  if (!Making().emplace(key, false).second) return;
  bool keep = false;
  {
    QorUndoLog::Read read;
    struct Done {
      QorBaseUnknown* key;
      bool& keep;
      ~Done()
      {
        keep = Making()[key];
        Making().erase(key);
      }
    } done{key, keep};
    QorListValQorBaseUnknown_var bodies;
    QorBrpScope* scope = nullptr;
    HRESULT made = E_FAIL;
    try {
      made = maker->MakeResult(iHolder, bodies, scope);
    } catch (QorError* e) {
      e->Flush();  // the holder holds no result, as when its build failed
      made = E_FAIL;
    } catch (...) {
      made = E_FAIL;  // whatever the kernel raised: likewise
    }
    if (SUCCEEDED(made) && !MarkedWhenRead(iHolder)) {
      // A build stored a result of its own for the holder: what was made goes.
      for (auto& b : bodies)
        if (auto* body = dynamic_cast<QorBody*>(b.Ptr()))
          if (QorGeoFactory* factory = body->GetGeoFactory()) factory->Remove(body);
      made = E_FAIL;
    }
    if (FAILED(made)) {
      if (scope) scope->Release();
      return;
    }
    QorSpecSetImplementationOnDemand(key, false);
    QorListValQorBaseUnknown_var nv = ValuesButResult(iHolder);
    for (auto& b : bodies) nv.Append(b);
    if (scope) nv.Append(QorBaseUnknown_var(scope));
    iHolder->SetImplementationValue(nv);
    if (RankedWhenMade().erase(key) && scope)
      KeepRankedStore(iHolder, bodies.Size() ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr, scope);
    if (scope) {
      MapLegacyScope(iHolder, bodies.Size() ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr, scope);
      scope->Release();
    }
  }
  if (keep) QorMfKeepResultMadeWhenRead(iHolder);
}
}  // namespace

void PrepareWhenRead(const QorISpecObject_var& iHolder)
{
  if (!iHolder || !MarkedWhenRead(iHolder)) return;
  if (QorIMfResultOnRead_var maker{static_cast<QorBaseUnknown*>(BuilderOf(iHolder))}) maker->PrepareResult(iHolder);
}

namespace {

void ProvideResult(QorBaseUnknown* iHolder)
{
  QorISpecObject_var h(iHolder);
  auto it = OnDemandResults().find(static_cast<QorBaseUnknown*>(h));
  if (it == OnDemandResults().end()) {
    if (h && MarkedWhenRead(h)) MakeWhenRead(h);
    return;
  }
  OnDemand d = std::move(it->second);
  OnDemandResults().erase(it);
  bool former = false;  // results read on demand are of the current rule
  RestoreOne(d.holder, d.factory, *d.tables, d.rankedEdges, former);
}

// A closed document's results not read yet are forgotten.
void ForgetOnDemand(QorDocument* iDocument)
{
  if (OnDemandResults().empty()) return;
  ForEachSpecObject(iDocument, [](QorBaseUnknown* m) { OnDemandResults().erase(m); });
}

// What is kept for an object that leaves the model for good goes with it: its unwritten result (an undone build's
// bodies), its stored scope of a former rule, its result not read yet.
void ForgetDisposed(QorBaseUnknown* iObject)
{
  if (Pending().empty() && Legacies().empty() && OnDemandResults().empty() && RankedStores().empty() &&
      RankedWhenMade().empty())
    return;
  QorISpecObject_var holder(iObject);
  if (!holder) return;
  QorBaseUnknown* key = static_cast<QorBaseUnknown*>(holder);
  Pending().erase(key);
  Legacies().erase(key);
  OnDemandResults().erase(key);
  RankedStores().erase(key);
  RankedWhenMade().erase(key);
}

const bool kProvidesResults = (QorSpecSetImplementationProvider(&ProvideResult),
                               QorDocumentServices::AddClosingHook(&ForgetOnDemand),
                               QorSpecAddDisposalHook(&ForgetDisposed), true);

// A result stored in a table that can be made: its table reads and its positions lie in it. oFault: what is wrong
// with the result or the side result when it cannot.
bool CanMake(const QorISpecObject_var& f, TableReader& ioTables, std::string* oFault = nullptr)
{
  std::string type;
  std::vector<unsigned char> bytes;
  for (const char* name : {"_MfResult", kSideResult}) {
    const bool side = name == kSideResult;
    if (!BlobOf(QorMfAttr(f, name), type, bytes)) {
      if (side) break;
      return false;
    }
    std::string fault = type == kRefsType ? RefsFault(bytes, ioTables) : std::string("its type is ") + type;
    if (fault.empty()) continue;
    if (oFault)
      *oFault =
          std::string(side ? "the side result" : "the result") + " stored by " + f->GetName().ToUtf8() + ": " + fault;
    return false;
  }
  return true;
}
}  // namespace

void RestoreResults(const QorISpecObject_var& iPart, QorGeoFactory* iFactory)
{
  QorIContainer_var c = QorIContainer_var(iPart->GetFeatContainer(), QorAdopt);
  if (!c || !iFactory) return;
  QorListValQorBaseUnknown_var* members = c->ListMembers("QorISpecObject");
  if (!members) return;
  std::vector<QorISpecObject_var> feats;
  for (auto& m : *members)
    if (QorISpecObject_var f{m.Ptr()})
      if (!f->IsStartUp()) feats.push_back(f);
  delete members;
  bool any = false, legacy = false;
  std::set<QorBaseUnknown*> unread;  // features whose stored result cannot be read
  // Saved by a version that keeps side results (SideResultsKept): a holder given one that stores neither was changed
  // outside the system. A part saved before keeps its pieces in its views.
  const bool keepsSides =
      gSideResultUse && SideResultsKept(c->GetDocument(), std::any_of(feats.begin(), feats.end(), [](const QorISpecObject_var& f) {
                                          const QorISpecAttribute_var side = QorMfAttr(f, kSideResult);
                                          return side && side->IsValuated();
                                        }));
  auto tables = std::make_shared<TableReader>();
  tables->Start(iPart, iFactory);
  const bool ranked = RanksEdgesOrBuiltOtherwise(c);
  // Opened as stored under the ranked-edges rule: the results first made when read are kept as the stored ones.
  const bool rankedRule = !ranked && std::any_of(feats.begin(), feats.end(), [](const QorISpecObject_var& f) {
    return StoredRule(f) == kRankedEdgesRule;
  });
  // A feature built again as the part opens (BuildUnreadableWhenOpened), what was wrong told.
  const auto builtAgain = [&](const QorISpecObject_var& f, const std::string& iFault) {
    QorISpecObject_var builder = BuilderOf(f);
    if (!builder) builder = f;
    unread.insert(static_cast<QorBaseUnknown*>(builder));
    const QorISpecObject_var shown = QorMfShownFeature(builder);
    Unreadable()[iPart->GetImpl()].emplace_back(builder,
                                                (shown ? shown->GetName().ToUtf8() + ", " : std::string()) + iFault);
  };
  for (auto& f : feats) {
    // A side result where its builds keep none: never read.
    const bool stray = StoresStraySide(f);
    if (stray) {
      builtAgain(f, "the side result stored by " + f->GetName().ToUtf8() + ": its builds keep none");
      any = true;
    }
    if (MarkedWhenRead(f)) {
      if (rankedRule) RankedWhenMade().insert(static_cast<QorBaseUnknown*>(f));
      QorSpecSetImplementationOnDemand(static_cast<QorBaseUnknown*>(f), true);
      any = true;
      // A feature that cannot make it (a document changed outside the system) builds it again.
      QorISpecObject_var builder = BuilderOf(f);
      if (!QorIMfResultOnRead_var(static_cast<QorBaseUnknown*>(builder)))
        unread.insert(static_cast<QorBaseUnknown*>(builder ? builder : f));
      continue;
    }
    if (QorISpecAttribute_var a = QorMfAttr(f, "_MfResult"))
      if (a->IsValuated()) {
        bool former = false, unreadable = false;
        std::string fault;
        const auto buildAgain = [&] {
          if (fault.empty()) CanMake(f, *tables, &fault);
          if (fault.empty()) fault = "the result stored by " + f->GetName().ToUtf8() + " cannot be read";
          builtAgain(f, fault);
        };
        if (Marked(f, ranked) && !stray && CanMake(f, *tables, &fault)) {
          OnDemandResults()[static_cast<QorBaseUnknown*>(f)] = OnDemand{f, iFactory, tables, ranked};
          QorSpecSetImplementationOnDemand(static_cast<QorBaseUnknown*>(f), true);
        } else if (!RestoreOne(f, iFactory, *tables, ranked, former)) {
          if (!stray) buildAgain();
          unreadable = true;
        }
        // A holder given a side result at each build that stores neither one nor the mark of none, in a part whose
        // other holders store theirs: its result is not of the form its build gives. Read as stored all the same.
        const QorISpecAttribute_var sideStored = QorMfAttr(f, kSideResult);
        if (!unreadable && keepsSides && !(sideStored && sideStored->IsValuated()) && GivenSide(f)) {
          fault = "the result stored by " + f->GetName().ToUtf8() + " keeps no side result beside it";
          buildAgain();
        }
        legacy = legacy || former;
        any = true;
      }
  }
  if (!any) return;
  // Names of the former rule: the whole part is built again, its references mapped as it goes.
  if (legacy) return;

  // Which features are current: signature unchanged and every input current.
  std::map<QorBaseUnknown*, int> state;  // 0 visiting, 1 current, 2 not
  std::vector<QorISpecObject_var> order;
  std::function<bool(const QorISpecObject_var&)> current = [&](const QorISpecObject_var& f) -> bool {
    QorBaseUnknown* key = static_cast<QorBaseUnknown*>(f);
    auto it = state.find(key);
    if (it != state.end()) return it->second == 1;
    state[key] = 0;
    bool ok = true;
    if (unread.count(key)) {
      ok = false;  // built again
    } else if (f->IsSubTypeOf(MfSolidGeom())) {
      // A result solid is current with the feature that owns it.
      QorISpecObject_var owner = Spec(f->GetFather());
      ok = owner && current(owner);
    } else if (QorISpecAttribute_var sig = QorMfAttr(f, "_MfSig")) {
      ok = sig->IsValuated() && sig->GetString(0).ToUtf8() == Signature(f);
      for (auto& in : Inputs(f))
        if (ok && !IsPassive(in) && (in->IsSubTypeOf("GeometricalElement3D") || QorMfAttr(in, "_MfSig")))
          ok = current(in);
      // The passive objects it read hold the values its signature recorded: current with it, once what
      // they read themselves is.
      std::vector<QorISpecObject_var> passive, signedDeps;
      if (ok) PassiveDependencies(f, passive, signedDeps);
      for (auto& in : signedDeps)
        if (ok) ok = current(in);
      for (auto& d : passive)
        if (ok) ok = !unread.count(static_cast<QorBaseUnknown*>(d));
      if (ok)
        for (auto& d : passive)
          if (state.emplace(static_cast<QorBaseUnknown*>(d), 1).second) order.push_back(d);
    } else {
      // A body has no build of its own: current with its inputs. Any other feature without a
      // signature was never updated.
      ok = f->IsSubTypeOf("MechanicalTool") || f->IsSubTypeOf("WsmTool");
      for (auto& in : Inputs(f))
        if (ok && !IsPassive(in) && (in->IsSubTypeOf("GeometricalElement3D") || QorMfAttr(in, "_MfSig")))
          ok = current(in);
    }
    state[key] = ok ? 1 : 2;
    if (ok) order.push_back(f);
    return ok;
  };
  for (auto& f : feats)
    if (f->IsSubTypeOf("GeometricalElement3D") && !IsPassive(f)) current(f);
  // Inputs first, so that each feature is marked after what it reads.
  for (auto& f : order) f->SetUpToDate(1);
}

}  // namespace QorMf

using namespace QorMf;

bool QorMfAddBuiltOtherwiseCheck(bool (*iCheck)(const QorISpecObject_var& iHolder))
{
  auto& checks = BuiltOtherwiseChecks();
  if (iCheck && std::find(checks.begin(), checks.end(), iCheck) == checks.end()) checks.push_back(iCheck);
  return true;
}

void QorMfWriteKeepingSignature(const QorISpecObject_var& iFeature, const std::function<void()>& iWrite)
{
  if (!iFeature || !iWrite) return;
  QorISpecAttribute_var sig = QorMfAttr(iFeature, "_MfSig");
  const bool matched = sig && sig->IsValuated() && sig->GetString(0).ToUtf8() == Signature(iFeature);
  iWrite();
  if (matched) sig->SetString(QorUnicodeString(Signature(iFeature).c_str()), 0);
}

void QorMfStoreResultWhenRead(const QorISpecObject_var& iHolder)
{
  if (!iHolder) return;
  QorMfSetResultBodies(iHolder, QorListValQorBaseUnknown_var());
  // The former scope goes with the bodies.
  iHolder->SetImplementationValue(ValuesButResult(iHolder));
  PendingOf(iHolder).hasResult = false;  // no bytes: the mark says how to make it
  WriteKeepingState(iHolder, [&] {
    if (QorISpecAttribute_var a = QorMfEnsureAttr(iHolder, "_MfWhenRead", tk_integer)) a->SetInteger(1, 0);
  });
  QorMfMarkOrderedByIdentity(iHolder);
  QorSpecSetImplementationOnDemand(static_cast<QorBaseUnknown*>(iHolder), true);
  // A holder of a part saved under the former names is made once its build is current (MakeLegacyWhenRead),
  // which maps its references.
}

bool QorMfIsMadeWhenRead(const QorISpecObject_var& iHolder) { return iHolder && MarkedWhenRead(iHolder); }

void QorMfKeepResultMadeWhenRead(const QorISpecObject_var& iHolder)
{
  if (!QorMfIsMadeWhenRead(iHolder)) return;
  // Being made (a build its making runs fails): kept once made.
  if (auto making = Making().find(static_cast<QorBaseUnknown*>(iHolder)); making != Making().end()) {
    making->second = true;
    return;
  }
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iHolder);
  QorBrpScope* scope = QorMfFindScopeOf(iHolder);
  QorBody* first = bodies.Size() ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
  QorSpecSetImplementationOnDemand(static_cast<QorBaseUnknown*>(iHolder), false);
  StoreResult(iHolder, bodies);
  if (first && scope) StoreScopeText(iHolder, first, scope);
  if (first) QorMfMarkOrderedByIdentity(iHolder);
}

bool QorMfHasResult(const QorISpecObject_var& iHolder)
{
  return iHolder && (MarkedWhenRead(iHolder) || QorMfGetResultBodies(iHolder).Size() > 0);
}

void QorMfSetSideResult(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies,
                        QorBrpScope* iScope)
{
  if (!iHolder) return;
  QorListValQorBaseUnknown_var* all = iHolder->GetImplementationValue("");
  QorListValQorBaseUnknown_var nv, old;
  if (all)
    for (auto& o : *all) {
      if (auto* side = dynamic_cast<QorMfSideResult*>(o.Ptr())) old = side->bodies;
      else nv.Append(o);
    }
  delete all;
  if (old.Size() == 0 && iBodies.Size() == 0) {
    // Nothing held before nor now: the holder is saved with the mark that it keeps none, unless it has it.
    if (StoresNoSide(iHolder)) return;
    if (QorISpecAttribute_var stored = QorMfAttr(iHolder, kSideResult); stored && stored->IsValuated())
      Forget(iHolder, {kSideResult});
    Unwritten& u = PendingOf(iHolder);
    u.hasSide = true;
    u.sideBodies = QorListValQorBaseUnknown_var();
    u.sideScope = QorBaseUnknown_var();
    return;
  }
  if (iBodies.Size() > 0) {
    auto* side = new QorMfSideResult(iBodies, iScope);
    nv.Append(QorBaseUnknown_var(side));
    side->Release();
  }
  iHolder->SetImplementationValue(nv);
  Forget(iHolder, {kSideResult});
  Unwritten& u = PendingOf(iHolder);
  u.hasSide = true;
  u.sideBodies = iBodies;
  u.sideScope = QorBaseUnknown_var(iScope);
  // A replaced body leaves the factory unless something still holds it.
  DropUnheldBodies(iHolder, old);
}

QorListValQorBaseUnknown_var QorMfGetSideResultBodies(const QorISpecObject_var& iHolder)
{
  if (!iHolder) return {};
  // A loaded part reads its stored results when its geometry is first needed.
  const QorISpecAttribute_var stored = QorMfAttr(iHolder, kSideResult);
  if (stored && stored->IsValuated()) QorMfGetGeoFactory(iHolder);
  else if (gLiveSides == 0) return {};
  std::unique_ptr<QorListValQorBaseUnknown_var> all(iHolder->GetImplementationValue(""));
  const QorMfSideResult* side = all ? SideOf(*all) : nullptr;
  return side ? side->bodies : QorListValQorBaseUnknown_var();
}

QorBrpScope* QorMfFindSideScopeOf(const QorISpecObject_var& iHolder)
{
  if (!iHolder || QorMfGetSideResultBodies(iHolder).Size() == 0) return nullptr;
  std::unique_ptr<QorListValQorBaseUnknown_var> all(iHolder->GetImplementationValue(""));
  const QorMfSideResult* side = all ? SideOf(*all) : nullptr;
  return side ? dynamic_cast<QorBrpScope*>(side->scope.Ptr()) : nullptr;
}

bool QorMfSetSideResultsGiven(QorMfSideResultUse (*iUse)(const QorISpecObject_var& iHolder))
{
  gSideResultUse = iUse;
  return true;
}
