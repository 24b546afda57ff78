// Reference and instance sub-objects of routable products.
#include "QorRouStringTopology.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

const int kMaxChain = 10000;  // reference chains longer than this are taken as broken
}  // namespace

QorISpecObject_var FindClass(const char* iTypeName, const QorIContainer_var& iContainer)
{
  if (!iTypeName || !iContainer) return QorISpecObject_var();
  return QorISpecObject_var(FindStartUp("QorISpecObject", iTypeName, iTypeName, iContainer), QorAdopt);
}

QorISpecObject_var GetRefSubObject(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return iFeature;
  QorISpecObject_var startup = QorISpecObject_var(iFeature->GetStartUp(), QorAdopt);
  if (!startup) return QorISpecObject_var();
  QorISpecObject_var current = iFeature;
  QorISpecObject_var next = QorISpecObject_var(current->GetReference(), QorAdopt);
  for (int guard = 0; next && guard < kMaxChain; ++guard) {
    if (Same(next, startup) || next->IsStartUp()) return current;
    current = next;
    next = QorISpecObject_var(current->GetReference(), QorAdopt);
  }
  return QorISpecObject_var();
}

int IsRefSubObject(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var r = GetRefSubObject(iFeature);
  return r && Same(r, iFeature) ? 1 : 0;
}

QorISpecObject_var GetInstSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iReference)
{
  if (!iReference) return iReference;
  QorListValQorISpecObject_var* all = QorSpecListAllInstances(iReference);
  if (!all) return iReference;
  QorISpecObject_var found;
  if (!iFather) {
    found = (*all)[all->Size()];
  } else {
    for (int i = 1; i <= all->Size() && !found; ++i) {
      QorISpecObject_var f = QorISpecObject_var((*all)[i]->GetFather(), QorAdopt);
      if (Same(f, iFather)) found = (*all)[i];
    }
  }
  delete all;
  return found ? found : iReference;
}

QorISpecObject_var FindSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iFeature)
{
  QorISpecObject_var x = iFeature;
  for (int guard = 0; x && !x->IsStartUp() && guard < kMaxChain; ++guard) {
    QorISpecObject_var f = QorISpecObject_var(x->GetFather(), QorAdopt);
    if (Same(f, iFather)) return x;
    x = QorISpecObject_var(x->GetReference(), QorAdopt);
  }
  return QorISpecObject_var();
}
