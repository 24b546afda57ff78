// The mark of a domain: the persistent tag of the feature that made it.
#include "QorShmMapAttribute.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

QorShmMapAttribute::QorShmMapAttribute() = default;

QorShmMapAttribute::QorShmMapAttribute(const QorISpecObject_var& iFeature)
    : _feature(iFeature), _tag(iFeature ? static_cast<long>(QorMfGetDiezele(iFeature.Ptr())) : 0)
{
}

QorShmMapAttribute::~QorShmMapAttribute() = default;

int QorShmMapAttribute::GetFeature(QorBaseUnknown* iNamingContext, QorISpecObject_var& oFeature)
{
  if (!_feature) {
    if (!iNamingContext) return 0;
    if (_tag != 0)
      _feature = QorISpecObject_var(QorMfFindSpecObject(static_cast<unsigned int>(_tag), iNamingContext), QorAdopt);
  }
  oFeature = _feature;
  return oFeature ? 1 : 0;
}

QorTpkAttributeDef* QorShmMapAttribute::GetAttributeDef() const { return Definition(); }

void QorShmMapAttribute::Stream(QorTpkStream& iStream) { QorMathStream::WriteLong(iStream, _tag); }

void QorShmMapAttribute::UnStream(QorTpkStream& iStream)
{
  _feature = QorISpecObject_var();
  QorMathStream::ReadLong(iStream, _tag);
}

QorTpkAttributeDef* QorShmMapAttribute::Definition()
{
  static const QorTpkAttrId id = {"QorShmMapAttribute", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};
  static QorTpkAttributeDef* def =
      LoadAttributeDef(id, []() -> QorTpkStreamAttribute* { return new QorShmMapAttribute; });
  return def;
}

namespace {
// The definition is loaded with the library, so stored marks are read back as marks.
const QorTpkAttributeDef* const loaded = QorShmMapAttribute::Definition();
}  // namespace
