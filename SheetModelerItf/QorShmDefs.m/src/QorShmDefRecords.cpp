/*
 * Out-of-line code for the two record types that describe sheet-metal features, plus the shared
 * name constants and the list code for one of the records. A QorShmObjDef holds the name and type
 * of an object and of its parent; a QorShmAttrMap pairs a first and a second place, name and
 * quality under a kind. Both are plain values: copying is memberwise, and their fields have no
 * links to each other that the constructors check.
 */
#include "QorShmAttrMap.h"
#include "QorShmObjDef.h"
#include "QorShmStringDefs.h"

// Built at load in this order, destroyed at unload in reverse order.
const QorUnicodeString QorShmStringDefs::strShmRoot("ShmRoot");
const QorUnicodeString QorShmStringDefs::strShmEvolutive("ShmEvolutive");
const QorUnicodeString QorShmStringDefs::strShmSubRoot("ShmSubRoot");
const QorUnicodeString QorShmStringDefs::strShmGenerator("ShmGenerator");

// ---------------------------------------------------------------------------------------------
QorShmObjDef::QorShmObjDef() = default;

// All four parameters have the same type, so the compiler accepts them in a wrong order. The
// object's own name and type come first, then the parent's.
QorShmObjDef::QorShmObjDef(const QorUnicodeString& iName, const QorUnicodeString& iType,
                           const QorUnicodeString& iParentName, const QorUnicodeString& iParentType)
    : startUpName(iName), startUpType(iType), parentName(iParentName), parentType(iParentType)
{
}

QorShmObjDef::QorShmObjDef(const QorShmObjDef& iOther) = default;

QorShmObjDef& QorShmObjDef::operator=(const QorShmObjDef& iOther) = default;

QorShmObjDef::~QorShmObjDef() = default;

int QorShmObjDef::IsAbsent() const
{
  // One field equal to "None" is enough: name "A", type "B" and parent name "None" give 1 whatever
  // the parent type holds.
  return (startUpName == "None" || startUpType == "None" || parentName == "None" || parentType == "None") ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
QorShmAttrMap::QorShmAttrMap()
    : kind(0), elementKind(0), firstPlace(0), firstQuality(0), secondPlace(0), secondQuality(0)
{
}

// Each side is given as place, name, quality. The integers are interchangeable to the compiler, so
// a place swapped with a quality goes unnoticed.
QorShmAttrMap::QorShmAttrMap(int iKind, int iElementKind, int iFirstPlace, const QorUnicodeString& iFirstName,
                             int iFirstQuality, int iSecondPlace, const QorUnicodeString& iSecondName,
                             int iSecondQuality)
    : kind(iKind), elementKind(iElementKind), firstPlace(iFirstPlace), firstName(iFirstName),
      firstQuality(iFirstQuality), secondPlace(iSecondPlace), secondName(iSecondName), secondQuality(iSecondQuality)
{
}

QorShmAttrMap::QorShmAttrMap(const QorShmAttrMap& iOther) = default;
QorShmAttrMap& QorShmAttrMap::operator=(const QorShmAttrMap& iOther) = default;
QorShmAttrMap::~QorShmAttrMap() = default;

bool QorShmAttrMap::operator==(const QorShmAttrMap& iOther) const
{
  // All eight fields count, so two maps that differ only in secondQuality are unequal. The test
  // stops at the first difference.
  return kind == iOther.kind && elementKind == iOther.elementKind && firstPlace == iOther.firstPlace &&
         firstName == iOther.firstName && firstQuality == iOther.firstQuality && secondPlace == iOther.secondPlace &&
         secondName == iOther.secondName && secondQuality == iOther.secondQuality;
}

bool QorShmAttrMap::operator!=(const QorShmAttrMap& iOther) const { return !(*this == iOther); }

// Explicit instantiation emits a class's own members but not inherited ones, so each template is
// named separately. Both need the complete QorShmAttrMap from its header.
template class QorListDetail::ListCore<QorShmAttrMap>;
template class QorListVal<QorShmAttrMap>;
