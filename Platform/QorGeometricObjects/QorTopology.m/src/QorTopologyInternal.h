#pragma once
// Caches and helpers shared by the topology sources.
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorPointerTable.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

struct QorCellWalk;

// The cells each cell bounds in a body, with its orientation in them, in the body's walk order: one index and
// one array for all (a body's table is made and dropped often).
class QorBoundedCells {
public:
  using Item = std::pair<QorCell*, short>;
  struct Range {
    const Item *first = nullptr, *last = nullptr;
    const Item* begin() const { return first; }
    const Item* end() const { return last; }
    std::size_t size() const { return std::size_t(last - first); }
    bool empty() const { return first == last; }
  };
  // The cells iCell bounds (none when the body does not use it).
  Range Of(const QorCell* iCell) const
  {
    const auto* at = _index.find(iCell);
    if (!at) return {};
    return {_items.data() + at->first, _items.data() + at->first + at->second};
  }
  // Made from the uses in order: iEach(add) calls add(cell, by, orientation) for each use, the same way each
  // time it is called.
  template <class Each>
  void Make(const Each& iEach)
  {
    constexpr std::uint32_t unplaced = ~std::uint32_t(0);
    iEach([&](const QorCell* c, QorCell*, short) {
      auto& [offset, count] = _index[c];
      offset = unplaced;
      ++count;
    });
    std::uint32_t next = 0;
    iEach([&](const QorCell* c, QorCell*, short) {
      auto& [offset, count] = _index[c];
      if (offset != unplaced) return;
      offset = next;
      next += count;
      count = 0;
    });
    _items.resize(next);
    iEach([&](const QorCell* c, QorCell* by, short o) {
      auto& [offset, count] = _index[c];
      _items[offset + count++] = {by, o};
    });
  }

private:
  QorPointerMap<QorCell, std::pair<std::uint32_t, std::uint32_t>> _index; // offset and count in _items
  std::vector<Item> _items;
};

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
  using Bounded = QorBoundedCells;
  const Bounded& GetBounded() const;
  struct Use {
    const QorCell* cell;
    QorCell* by;
    short orientation;
  };
  // The walk's records in its order: runs of the body's own records (cells walked outside a volume), and the
  // records of a volume's shared walk less those of the cells met before it.
  std::vector<Use> uses;
  struct Run {
    std::shared_ptr<const QorCellWalk> walk; // null: uses[ownBegin, ownEnd)
    QorPointerSet<QorCell> before;
    std::size_t ownBegin = 0, ownEnd = 0;
  };
  std::vector<Run> runs;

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
