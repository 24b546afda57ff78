#pragma once
// One attribute of a sheet-metal feature family and where it lives among the feature and its folded
// and flat-pattern components.
//
//   kind, elementKind  platform attribute kinds (23 feature reference, 25 list, 26 aggregated object,
//                      28 integer, ...); elementKind equals kind except for a list (25), where it is
//                      the kind of the list's elements
//   *Place             0 the feature, 1 the folded component, 2 the flat-pattern component, 3 both
//                      components (folded first), 4 nowhere
//   *Quality           0 neither input nor output, 1 input, 2 output
//
// At creation the attribute of the second placement is made to reference that of the first.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

class QorShmAttrMap {
public:
  int kind;
  int elementKind;
  int firstPlace;
  QorUnicodeString firstName;
  int firstQuality;
  int secondPlace;
  QorUnicodeString secondName;
  int secondQuality;

  // Integers 0, names empty.
  QorShmAttrMap();
  QorShmAttrMap(int iKind, int iElementKind, int iFirstPlace, const QorUnicodeString& iFirstName, int iFirstQuality,
                int iSecondPlace, const QorUnicodeString& iSecondName, int iSecondQuality);
  QorShmAttrMap(const QorShmAttrMap& iOther);
  QorShmAttrMap& operator=(const QorShmAttrMap& iOther);
  ~QorShmAttrMap();

  // All eight fields equal, names compared as texts.
  bool operator==(const QorShmAttrMap& iOther) const;
  bool operator!=(const QorShmAttrMap& iOther) const;
};

// The attribute maps of a feature family (positions from 1).
extern template class QorListDetail::ListCore<QorShmAttrMap>;
extern template class QorListVal<QorShmAttrMap>;
QOR_DECLARE_LISTV(QorShmAttrMap);
#pragma GCC visibility pop
