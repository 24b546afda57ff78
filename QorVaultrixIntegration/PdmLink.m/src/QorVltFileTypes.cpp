// The PDM file types of the application, the link rules between them, and the PDM's own list.
#include "QorVaultrixIntegration/QorVltFileTypes.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include <initializer_list>

using namespace QorVlt;

namespace {
// Keeps a fixed table of file types and of the links allowed between them, and answers questions
// about it by type name. TypeIndex turns a name into its position, RuleOf finds the parent's rule,
// and the link tests look for the child in one of the rule's two lists. The variants taking
// documents read the types first and apply the same tests. GetClassOfFileType and
// VaultrixGetListOfFileTypes ask the PDM's settings instead, refreshed through
// GetApplicationSettings at each call.
const QorUnicodeString kTypes[QorVltFileTypeCount] = {"Orvex Product", "Orvex Part",     "Orvex Model", "Orvex Material",
                                                      "Orvex Analysis", "Orvex Catalog", "Orvex cgr",   "Orvex Drawing"};
// The values are positions in kTypes, so both must keep the same order: Cgr is 6 and kTypes[6] is
// Orvex cgr.
enum { Product, Part, Model, Material, Analysis, Catalog, Cgr, Drawing };

// The lists do not own their elements. The arrays behind them last because kRules is initialized
// at namespace scope; a Rule built inside a function and copied out would refer to dead memory.
struct Rule {
  int parent;
  std::initializer_list<int> hierarchical;
  std::initializer_list<int> general;
};
// One row per parent, since RuleOf stops at the first match. Models, materials and cgr files have
// no row and so cannot have children.
const Rule kRules[] = {
  {Product, {Product, Part, Model, Cgr}, {}},
  {Catalog, {Catalog, Product, Part}, {}},
  {Drawing, {}, {Product, Part, Model}},
  {Part, {}, {Part, Material}},
  {Analysis, {}, {Product, Part}},
};

// The match is exact, including case. The -1 for an unknown name equals no parent and no list
// element, so callers need no separate check.
int TypeIndex(const QorUnicodeString& type)
{
  for (int i = 0; i < QorVltFileTypeCount; ++i)
    if (kTypes[i].View() == type.View()) return i;
  return -1;
}

const Rule* RuleOf(const QorUnicodeString& type)
{
  int t = TypeIndex(type);
  for (const Rule& r : kRules)
    if (r.parent == t) return &r;
  return nullptr;
}

bool Holds(std::initializer_list<int> list, int t)
{
  for (int x : list)
    if (x == t) return true;
  return false;
}
} // namespace

const QorUnicodeString* QorVltFileTypeNames() { return kTypes; }

// The answer is in out; the return value is 0 even for an unknown type, which gives false.
int IsHierarchicalParentType(const QorUnicodeString& type, bool& out)
{
  const Rule* r = RuleOf(type);
  out = r && r->hierarchical.size() > 0;
  return 0;
}

int IsGeneralLinkParentType(const QorUnicodeString& type, bool& out)
{
  const Rule* r = RuleOf(type);
  out = r && r->general.size() > 0;
  return 0;
}

int CanHaveChildrenType(const QorUnicodeString& type, bool& out)
{
  // Having a rule is enough, which holds as long as no row has both lists empty.
  out = RuleOf(type) != nullptr;
  return 0;
}

// Replaces the list's content, in rule order, but leaves it untouched when it returns E_FAIL.
long GeneralLinkChildTypes(const QorUnicodeString& type, QorListValQorUnicodeString& list)
{
  const Rule* r = RuleOf(type);
  if (!r || r->general.size() == 0) return E_FAIL;
  list.RemoveAll();
  for (int t : r->general) list.Append(kTypes[t]);
  return 0;
}

// The direction matters: product to part is allowed, part to product is not.
bool IsHierarchicalLinkType(const QorUnicodeString& parent, const QorUnicodeString& child)
{
  const Rule* r = RuleOf(parent);
  return r && Holds(r->hierarchical, TypeIndex(child));
}

bool IsGeneralLinkType(const QorUnicodeString& parent, const QorUnicodeString& child)
{
  const Rule* r = RuleOf(parent);
  return r && Holds(r->general, TypeIndex(child));
}

bool IsSavableLinkType(const QorUnicodeString& parent, const QorUnicodeString& child)
{
  return IsHierarchicalLinkType(parent, child) || IsGeneralLinkType(parent, child);
}

namespace {
// A rule on types applied to the types of two documents (the child's given when it is not loaded).
long LinkOfDocuments(bool (*rule)(const QorUnicodeString&, const QorUnicodeString&), const QorDocument* parent,
                     const QorDocument* child, const QorUnicodeString& childType, bool& out)
{
  // The given type stands when the child is not loaded; a loaded child's own type replaces it. On
  // a nonzero return out is not written.
  QorUnicodeString path, parentType, type = childType;
  long rc = QorIAServices_GetDocParam(parent, path, parentType);
  if (rc == 0 && child) rc = QorIAServices_GetDocParam(child, path, type);
  if (rc != 0) return rc;
  out = rule(parentType, type);
  return 0;
}
} // namespace

long IsHierarchicalLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType, bool& out)
{
  return LinkOfDocuments(IsHierarchicalLinkType, parent, child, childType, out);
}

long IsGeneralLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType, bool& out)
{
  return LinkOfDocuments(IsGeneralLinkType, parent, child, childType, out);
}

// The general rule is tried only after a clean no from the hierarchical one. Drawing to part gives
// false first, then true; product to drawing gives false twice.
long IsSavableLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType, bool& out)
{
  long rc = IsHierarchicalLink(parent, child, childType, out);
  if (rc != 0 || out) return rc;
  return IsGeneralLink(parent, child, childType, out);
}

// Goes from the settings to the named file type, then over its link to the class and its name. A
// type without a holder is refused even though the holder is not used further. className is
// written only on success.
long GetClassOfFileType(const QorUnicodeString& fileType, QorUnicodeString& className)
{
  if (GetApplicationSettings()) return E_FAIL;
  try {
    QorDispatchDriver types, type, holder, link, cls;
    IDispatch* p = nullptr;
    QorVltCall(QorVltApplicationSettings(), SettingsFileTypes, &p);
    types.AttachDispatch(p);
    // Cleared before each call, so that a call which sets nothing cannot hand the previous object
    // to a second holder.
    p = nullptr;
    QorVltCall(types, FileTypesByName, &p, fileType);
    type.AttachDispatch(p);
    p = nullptr;
    QorVltCall(type, FileTypeHolder, &p);
    holder.AttachDispatch(p);
    if (holder.IsEmpty()) return E_FAIL;
    p = nullptr;
    QorVltCall(type, FileTypeLink, &p);
    link.AttachDispatch(p);
    p = nullptr;
    QorVltCall(link, LinkClass, &p);
    cls.AttachDispatch(p);
    if (cls.IsEmpty()) return E_FAIL;
    QorUnicodeString name;
    QorVltCall(cls, ClassName, &name);
    className = name;
    return 0;
  } catch (const QorOleException& e) {
    // Traced directly rather than through QorVltCallFailed, so this lookup failure does not become
    // the message of a running user operation.
    QorVltTrace((std::string("GetClassOfFileType: ") + e.what()).c_str());
    return E_FAIL;
  }
}

// Appends to the list without emptying it first, and names found before an exception stay in it.
int VaultrixGetListOfFileTypes(QorListValQorUnicodeString& list)
{
  int16_t rc = GetApplicationSettings();
  if (rc) return rc;
  try {
    QorDispatchDriver types;
    IDispatch* p = nullptr;
    QorVltCall(QorVltApplicationSettings(), SettingsFileTypes, &p);
    types.AttachDispatch(p);
    if (types.IsEmpty()) return 1;
    int32_t count = 0;
    QorVltCall(types, FileTypesCount, &count);
    for (int32_t i = 0; i < count; ++i) {
      QorDispatchDriver item, holder;
      p = nullptr;
      QorVltCall(types, FileTypesItem, &p, i);
      item.AttachDispatch(p);
      if (item.IsEmpty()) continue;
      p = nullptr;
      QorVltCall(item, FileTypeHolder, &p);
      holder.AttachDispatch(p);
      // The name is read from the holder, so an entry without one is passed over.
      if (holder.IsEmpty()) continue;
      QorUnicodeString name;
      QorVltCall(holder, FileTypeHolderName, &name);
      list.Append(name);
    }
    return 0;
  } catch (const QorOleException& e) {
    QorVltTrace((std::string("VaultrixGetListOfFileTypes: ") + e.what()).c_str());
    return 1;
  }
}
