#pragma once
// A handle read from an attribute an object holds itself, kept for the next question until the object changes.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecServices.h"

// Kept until the object's change stamp moves or a link changes without its holder's stamp
// (QorSpecGetLinkEpoch); kept only when the object holds the attribute's value itself (QorSpecHoldsOwnValue),
// so that its stamp tells every change.
template <class Handle>
class QorSpecKept {
public:
  // The handle kept when the object has not changed since; else null.
  Handle Get(QorBaseUnknown* iObject) const
  {
    return _stamp && _stamp == QorSpecGetChangeStamp(iObject) && _links == QorSpecGetLinkEpoch() ? _value : Handle();
  }
  // Keeps iValue, read from the attribute iName, when the object holds that attribute's value itself.
  void Keep(QorBaseUnknown* iObject, const QorUnicodeString& iName, const Handle& iValue)
  {
    const bool own = iValue && QorSpecHoldsOwnValue(iObject, iName);
    _stamp = own ? QorSpecGetChangeStamp(iObject) : 0;
    _links = QorSpecGetLinkEpoch();
    _value = own ? iValue : Handle();
  }

private:
  unsigned long long _stamp = 0, _links = 0;
  Handle _value;
};
#pragma GCC visibility pop
