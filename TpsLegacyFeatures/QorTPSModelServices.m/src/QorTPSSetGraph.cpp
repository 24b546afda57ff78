// Tree navigation of tolerancing sets.
#include "TpsLegacyFeatures/QorTPSSetGraph.h"

#include "Kernbase/QorDictionary.h"
#include "QorTPSInterfaces/QorITPSDatumSystem.h"
#include "QorTPSInterfaces/QorITPSDatumTarget.h"
#include "QorTPSInterfaces/QorITPSList.h"
#include "QorTPSInterfaces/QorITPSPurify.h"
#include "QorTPSInterfaces/QorITPSSet.h"

// Lists the components of a tolerancing set as its tree children, leaving out datum targets and
// datum systems. GetChildren reaches the set by querying the implementation object, and the class
// holds no data of its own here, so copying and destruction are defaulted.
QorTPSSetGraph::QorTPSSetGraph() = default;
QorTPSSetGraph::QorTPSSetGraph(const QorTPSSetGraph& other) = default;
QorTPSSetGraph& QorTPSSetGraph::operator=(const QorTPSSetGraph& other) = default;
QorTPSSetGraph::~QorTPSSetGraph() = default;

QorListValQorUnicodeString* QorTPSSetGraph::GetIdentificators()
{
  auto* list = new QorListValQorUnicodeString;
  list->Append(QorUnicodeString("toto"));
  return list;
}

QorListValQorBaseUnknown_var* QorTPSSetGraph::GetChildren()
{
  auto* children = new QorListValQorBaseUnknown_var;
  QorBaseUnknown* object = GetImpl();
  void* out = nullptr;
  // An object that is no set gets an empty list, so callers receive a list on every path.
  if (!object || FAILED(object->QueryInterface(IID_QorITPSSet, &out)) || !out) return children;
  auto* set = static_cast<QorITPSSet*>(static_cast<QorBaseUnknown*>(out));
  QorITPSList* components = nullptr;
  if (SUCCEEDED(set->GetComponents(&components)) && components) {
    int count = 0;
    components->Count(&count);
    for (int i = 0; i < count; ++i) {
      QorBaseUnknown* item = nullptr;
      components->Item(i, &item);
      if (!item) continue;
      void* skip = nullptr;
      bool shown = true;
      for (const IID* iid : {&IID_QorITPSDatumTarget, &IID_QorITPSDatumSystem}) {
        // A successful query adds a reference that has to be given back even though only the
        // answer matters. Once one interface matches, shown is false and the second is not
        // queried.
        if (shown && SUCCEEDED(item->QueryInterface(*iid, &skip)) && skip) {
          shown = false;
          static_cast<QorBaseUnknown*>(skip)->Release();
        }
      }
      QorBaseUnknown* impl = item->GetImpl();
      // The handle must take its reference before item is released below.
      if (shown) children->Append(QorBaseUnknown_var(impl ? impl : item));
      item->Release();
    }
    components->Release();
  }
  set->Release();
  return children;
}
