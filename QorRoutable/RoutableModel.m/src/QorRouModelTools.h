#pragma once
// Small helpers shared by the sources of the routable model: trace channels, attribute access on
// reference features, early-data records and the features pointing to a feature.
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <vector>

namespace QorRouTools {
QorTrace& Trace(int iChannel);  // "RoutableModel1" .. "RoutableModel3"

inline bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
inline QorISpecObject_var Spec(QorBaseUnknown* o) { return o ? QorISpecObject_var(o) : QorISpecObject_var(); }

QorISpecAttribute_var Attr(const QorISpecObject_var& iFeature, const char* iName);
// The attribute, added as iKind (a feature reference, quality 1, by default) when missing.
QorISpecAttribute_var EnsureAttr(const QorISpecObject_var& iFeature, const char* iName, int iKind = tk_specobject);
// The feature held by a single-valued reference attribute.
QorISpecObject_var Link(const QorISpecObject_var& iFeature, const char* iName);

// Early-data record iName ("SegmentDataIN" ...) of a reference feature; with iCreate, made when missing.
QorIEarlySpec_var Record(const QorISpecObject_var& iFeature, const char* iName, bool iCreate);

// The features whose attributes point to iFeature, in the platform's order.
std::vector<QorISpecObject_var> Pointing(const QorISpecObject_var& iFeature);

// The reference product of the product holding a routable feature (itself for a product).
QorISpecObject_var ReferenceProduct(QorBaseUnknown* iProduct);
}  // namespace QorRouTools
