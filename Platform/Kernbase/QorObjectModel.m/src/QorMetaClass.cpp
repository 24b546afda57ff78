/*
 * Describes a class by identifier, name, kind and base chain, and answers derivation queries by
 * walking that chain. Without an identifier, one is derived from the name.
 */
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorDictionary.h"
#include "QorRegistry.h"

QorMetaClass::QorMetaClass(const IID* id, const char* className, QorMetaClass* base, QorMetaClass* second, int kind)
    : _id(id ? *id : QorGuidFromName(className)), _name(className ? className : ""), _base(base), _second(second),
      _kind(kind)
{
}

int QorMetaClass::IsAKindOf(const char* name) const
{
  if (!name) return 0;
  for (const QorMetaClass* m = this; m; m = m->_base)
    if (m->_name == name) return 1;
  return 0;
}

// Entries of other kinds are passed over, not treated as the end of the chain.
int QorMetaClass::DerivesInterface(const IID& iid) const
{
  for (const QorMetaClass* m = this; m; m = m->_base) {
    if (m->_kind != QorKindInterface) continue;
    if (m->_id == iid) return 1;
  }
  return 0;
}

void QorMetaClass::SetExtensionOf(QorMetaClass* lateType)
{
  if (!lateType) return;
  for (auto& t : _lateTypes)
    if (t == lateType->IsA()) return;
  _lateTypes.emplace_back(lateType->IsA());
  // Reached only when a new name was added, so repeats don't force resolutions to be recomputed.
  QorRegistryTouch();
}
