#pragma once
// Moving between reference and instance sub-objects of routable products (exported by RoutableModel).
//   FindClass: the startup of that type in the container; empty when none.
//   GetRefSubObject: the sub-object instantiated directly from its type (the reference's own); empty for a
//     feature without startup or whose reference chain never reaches it.
//   IsRefSubObject: 1 when the feature is its own reference sub-object.
//   GetInstSubObject: the instance of iReference whose father is iFather; iReference itself when there is
//     none; with an empty father, the last instance.
//   FindSubObject: the first element of the feature's reference chain whose father is iFather; empty when none.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

QorISpecObject_var FindClass(const char* iTypeName, const QorIContainer_var& iContainer);
QorISpecObject_var GetRefSubObject(const QorISpecObject_var& iFeature);
int IsRefSubObject(const QorISpecObject_var& iFeature);
QorISpecObject_var GetInstSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iReference);
QorISpecObject_var FindSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iFeature);
#pragma GCC visibility pop
