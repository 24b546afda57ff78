#pragma once
// Placement records: a part placed on a routable sub-object (a segment or node of a run).
//   AddPlacement: records that iPart sits on iSubObject (once per pair); E_FAIL for a null argument.
//   RemovePlacements: forgets every record of iObject, as the part or as the sub-object.
//   ListPlacementObjects: for the part iObject, empties the three lists, then fills oProducts with the
//     products it is placed on (the products holding the sub-objects, each once), oSubObjects with the
//     sub-objects it sits on (recording order) and oConnectors with the connectors used (none are recorded
//     here). S_OK; E_FAIL for a null object.
// Objects are compared by their implementation; the records hold one reference to each object.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorHandle.h"

class QorArrPartCtrUtilities {
public:
  static HRESULT AddPlacement(const QorBaseUnknown_var& iPart, const QorBaseUnknown_var& iSubObject);
  static void RemovePlacements(const QorBaseUnknown_var& iObject);
  static HRESULT ListPlacementObjects(const QorBaseUnknown_var& iObject, QorListValQorBaseUnknown_var& oProducts,
                                      QorListValQorBaseUnknown_var& oSubObjects,
                                      QorListValQorBaseUnknown_var& oConnectors);
};
#pragma GCC visibility pop
