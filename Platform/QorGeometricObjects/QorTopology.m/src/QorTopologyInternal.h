#pragma once
// Caches and helpers shared by the topology sources.
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorPointerTable.h"

#include <unordered_map>

// What a body knows of its cells once walked: the cells of each dimension in the body's order, the
// cells each cell bounds there (with orientations), and the use of faces in its skins.
class QorBodyCache {
public:
  unsigned long edits = 0, cellStamp = 0;
  std::vector<QorCell*> cells[4];
  QorPointerSet<QorCell> all;
  std::unordered_map<const QorCell*, short> skinUse;
  // Each cell of the walk, the cells it bounds with its orientation in them, in the walk's order: made from the
  // walk's records on first need (most readers of a body list its cells only).
  using Bounded = std::unordered_map<const QorCell*, std::vector<std::pair<QorCell*, short>>>;
  const Bounded& GetBounded() const
  {
    if (!boundedMade) {
      for (const Use& u : uses) bounded[u.cell].emplace_back(u.by, u.orientation);
      boundedMade = true;
    }
    return bounded;
  }
  struct Use {
    const QorCell* cell;
    QorCell* by;
    short orientation;
  };
  std::vector<Use> uses;

private:
  mutable Bounded bounded;
  mutable bool boundedMade = false;
};

// The walk of the cells below a volume, as a body holding the volume alone walks them: made once for every
// body holding the volume, until a cell is edited by hand.
struct QorCellWalk {
  unsigned long cellStamp = 0;
  std::vector<QorCell*> cells[4];
  std::vector<QorBodyCache::Use> uses;
};

const QorBodyCache& QorGetBodyCache(const QorBody* iBody);
TopoDS_Shape QorBuildDomainShape(QorDomain* iDomain);
// An object made by hand is held by its factory until a body, domain or cell takes it: the taker has
// added its reference, the factory drops its own.
void QorTransferFromFactory(QorGeometry* iObject);
