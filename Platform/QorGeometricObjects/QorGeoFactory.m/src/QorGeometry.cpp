// Base of the factory's objects: tag, factory, attributes; the interfaces of the area.
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorCopies.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <algorithm>

QOR_IMPLEMENT_INTERFACE(QorITpkObject, QorBaseUnknown, "{1FF112E3-E1DD-4F62-8CEE-15DEC99FC45D}", "QorGeometricObjects")
QOR_IMPLEMENT_INTERFACE(QorITpkContainer, QorBaseUnknown, "{5B0EA133-27CA-43C1-9F7A-509257C3109A}", "QorGeometricObjects")
QOR_IMPLEMENT_INTERFACE(QorIOrientation, QorBaseUnknown, "{53415212-0758-4613-AFCC-C623AE045105}", "QorGeometricObjects")
QOR_IMPLEMENT_INTERFACE(QorIGenericNamed, QorBaseUnknown, "{26A1EB7B-4E86-4F91-AD86-2730F2A2D9DD}", "QorGeometricObjects")
QOR_IMPLEMENT_INTERFACE(QorITpkDomainBinder, QorBaseUnknown, "{2F337139-90E0-4864-9676-0CE82572AC2E}", "QorGeometricObjects")

QOR_IMPLEMENT_CLASS_NOCREATE(QorGeometry, QorITpkObject, QorKindClass, "QorNull", "QorGeometricObjects")

QorGeometry::QorGeometry() : _gd(new QorGeometryData) {}

QorGeometry::QorGeometry(QorGeoFactory* iFactory) : _gd(new QorGeometryData)
{
  if (iFactory) QorGeoFactoryAdopt(iFactory, this, 0);
}

// The order matters: the attributes are detached while the object's data still exists, then the
// tag entry is withdrawn from the factory, and the data is deleted last.
QorGeometry::~QorGeometry()
{
  // Attributes go with their object.
  std::vector<QorTpkAttribute*> attrs;
  // Swapping empties the object's list before the loop, so an attribute whose release calls back
  // into this object finds nothing to remove a second time.
  attrs.swap(_gd->attributes);
  for (QorTpkAttribute* a : attrs) {
    // The back pointer is cleared before the reference is given up, because the release may delete
    // the attribute; one that somebody else still holds is left without a pointer to a dead
    // object.
    a->PutObject(nullptr);
    a->ReleaseAttrRef();
  }
  if (QorGeoFactory* f = _gd->factory) {
    QorGeoFactoryData* fd = f->GetFactoryData();
    if (_gd->tag) {
      // The entry is erased only when it leads to this object, since the same number may be
      // registered for another one.
      auto it = fd->byTag.find(_gd->tag);
      if (it != fd->byTag.end() && it->second == this) fd->byTag.erase(it);
    }
  }
  delete _gd;
}

unsigned long QorGeometry::GetPersistentTag() const { return _gd->tag; }
QorGeoFactory* QorGeometry::GetContainer() const { return _gd->factory; }
unsigned long QorGeometry::GetUseCount() const { return GetRefCount(); }

int QorGeometry::IsATypeOf(unsigned int iType) const { return iType == QorGeometryType; }

// Keyed attributes form a list of their own, apart from the QorTpkAttribute objects. An unknown
// key gives null and leaves oValue as the caller set it, so null alone does not tell an unknown
// key from a stored null pointer.
void* QorGeometry::GetAttribute(int iKey, int& oValue) const
{
  for (const QorKeyedAttribute& k : _gd->keyed)
    if (k.key == iKey) {
      oValue = k.value;
      return k.pointer;
    }
  return nullptr;
}

QorTpkAttribute* QorGeometry::GetAttribute(const QorTpkAttrId& iId) const
{
  for (QorTpkAttribute* a : _gd->attributes) {
    const QorTpkAttrId* id = a->GetTpkAttrId();
    if (id && QorTpkSameAttrId(*id, iId)) return a;
  }
  return nullptr;
}

// An existing key is overwritten in place, which keeps one entry per key; GetAttribute and
// DeleteAttribute rely on that when they stop at the first match. The pointer is stored as given,
// and neither replacing nor deleting an entry releases what it points to.
int QorGeometry::PutAttribute(int iKey, void* iPointer, int iValue, int iReserved)
{
  for (QorKeyedAttribute& k : _gd->keyed)
    if (k.key == iKey) {
      k.pointer = iPointer;
      k.value = iValue;
      k.reserved = iReserved;
      return 1;
    }
  _gd->keyed.push_back({iKey, iPointer, iValue, iReserved});
  return 1;
}

HRESULT QorGeometry::PutAttribute(QorTpkAttribute* iAttribute)
{
  if (!iAttribute) return E_POINTER;
  // Putting the same attribute twice answers S_FALSE and takes no second reference, so the single
  // release in ReleaseAttribute or the destructor stays balanced.
  if (std::find(_gd->attributes.begin(), _gd->attributes.end(), iAttribute) != _gd->attributes.end())
    return S_FALSE;
  // The object takes over the creator's reference.
  _gd->attributes.push_back(iAttribute);
  iAttribute->PutObject(this);
  return S_OK;
}

HRESULT QorGeometry::ReleaseAttribute(QorTpkAttribute* iAttribute)
{
  auto it = std::find(_gd->attributes.begin(), _gd->attributes.end(), iAttribute);
  if (it == _gd->attributes.end()) return E_FAIL;
  // The attribute leaves the list before its reference is dropped, as that may delete it.
  _gd->attributes.erase(it);
  iAttribute->PutObject(nullptr);
  iAttribute->ReleaseAttrRef();
  return S_OK;
}

// Matches are appended to whatever oList already holds. A null iId takes the whole list; otherwise
// attributes with no id or another id are passed over.
void QorGeometry::GetListAttribute(QorListPtrQorTpkAttribute& oList, const QorTpkAttrId* iId) const
{
  for (QorTpkAttribute* a : _gd->attributes) {
    if (iId) {
      const QorTpkAttrId* id = a->GetTpkAttrId();
      if (!id || !QorTpkSameAttrId(*id, *iId)) continue;
    }
    oList.Append(a);
  }
}

// Searches for iAttribute afresh at each call: null starts at the front, and the last attribute,
// or one no longer in the list, yields null. A caller that releases attributes while walking must
// therefore fetch the next one first.
void QorGeometry::GetNextAttribute(QorTpkAttribute* iAttribute, QorTpkAttribute*& oNext) const
{
  oNext = nullptr;
  if (!iAttribute) {
    if (!_gd->attributes.empty()) oNext = _gd->attributes.front();
    return;
  }
  auto it = std::find(_gd->attributes.begin(), _gd->attributes.end(), iAttribute);
  if (it != _gd->attributes.end() && ++it != _gd->attributes.end()) oNext = *it;
}

int QorGeometry::DeleteAttribute(int iKey)
{
  for (auto it = _gd->keyed.begin(); it != _gd->keyed.end(); ++it)
    if (it->key == iKey) {
      _gd->keyed.erase(it);
      return 1;
    }
  return 0;
}

void QorGeometry::DeleteAllAttribute()
{
  _gd->keyed.clear();
  std::vector<QorTpkAttribute*> attrs;
  attrs.swap(_gd->attributes);
  for (QorTpkAttribute* a : attrs) {
    a->PutObject(nullptr);
    a->ReleaseAttrRef();
  }
}

int QorGeometry::GetAttributeCount() const { return static_cast<int>(_gd->attributes.size()); }

void QorGeometry::GetBoundingBox(QorMathBox& oBox) const { oBox.SetToEmpty(); }

QorMathBox QorGeometry::GetBoundingBox() const
{
  QorMathBox b;
  GetBoundingBox(b);
  return b;
}

int QorGeometry::ApplyTransformation(const QorMathTransformation&) { return 0; }

QorITpkObject* QorGeometry::Clone(QorCloneManager*) { return nullptr; }

void QorGeometry::GetAllLinks(QorListPtrQorGeometry&) const {}

void QorGeometry::GetLinks(QorListPtrQorGeometry& oLinks, int, QorRawCollint*) const { GetAllLinks(oLinks); }

void QorGeometry::SetExplicit() { _gd->mode = QorTpkModeExplicit; }
long QorGeometry::IsExplicit() const { return _gd->mode == QorTpkModeExplicit ? 1 : 0; }
int QorGeometry::Completed(unsigned char, const char*) { return 1; }

int QorGeometry::Move3D(QorTransfoManager* iManager)
{
  return iManager ? ApplyTransformation(iManager->GetTransformation()) : 0;
}

// An object the manager has already copied gives back that same image, so asking twice makes one
// copy. Otherwise the object is added, the run makes the copies, and a non-zero result from Run
// counts as failure.
QorGeometry* QorGeometry::CloneAndMove3D(QorTransfoManager* iManager)
{
  if (!iManager) return nullptr;
  if (QorGeometry* done = iManager->ReadImage(this)) return done;
  iManager->Add(this);
  if (iManager->Run() != 0) return nullptr;
  return iManager->ReadImage(this);
}

// This compares identity, not shape: the answer is 1 when the image the manager holds for this
// object is iOther itself.
int QorGeometry::IsDeepConfused(QorTransfoManager* iManager, const QorGeometry* iOther) const
{
  return iManager && iOther && iManager->ReadImage(const_cast<QorGeometry*>(this)) == iOther ? 1 : 0;
}

void QorGeometry::SetMode(QorTpkMode iMode) { _gd->mode = iMode; }
QorTpkMode QorGeometry::GetMode() const { return _gd->mode; }
