// Positions of a result's cells: their own order, or by identity for a result put together from pieces.
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"

#include <algorithm>
#include <string>

namespace {
struct Position {
  QorCell* cell = nullptr;
  const std::vector<std::string>* ids = nullptr;
  QorMfSignature signature;
  int own = 0;  // the body's order, for cells alike in everything else
};

int CompareIds(const std::vector<std::string>& iA, const std::vector<std::string>& iB)
{
  if (iA.empty() != iB.empty()) return iA.empty() ? 1 : -1;  // unnamed cells last
  const auto [a, b] = std::mismatch(iA.begin(), iA.end(), iB.begin(), iB.end());
  if (a == iA.end()) return b == iB.end() ? 0 : -1;
  if (b == iB.end()) return 1;
  return a->compare(*b) < 0 ? -1 : 1;
}
}  // namespace

std::vector<QorCell*> QorMfPositionsOf(const QorISpecObject_var& iElement, QorBody* iBody, int iDimension)
{
  std::vector<QorCell*> out;
  if (!iBody) return out;
  QorListPtrQorCell all;
  iBody->GetAllCells(all, iDimension);
  out.reserve(all.Size());
  for (int i = 1; i <= all.Size(); ++i) out.push_back(all[i]);
  if (!QorMfIsOrderedByIdentity(iElement)) return out;
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iElement));
  QorBrpScope* scope = element ? element->GetScope() : nullptr;
  static const std::vector<std::string> kNone;
  std::vector<Position> cells(out.size());
  for (std::size_t i = 0; i < out.size(); ++i)
    cells[i] = {out[i], scope ? &scope->IdentitiesOf(out[i]) : &kNone, {}, int(i)};
  std::sort(cells.begin(), cells.end(), [](const Position& a, const Position& b) {
    const int c = CompareIds(*a.ids, *b.ids);
    return c ? c < 0 : a.own < b.own;
  });
  // Runs of equal identities are ordered by geometry; the signatures are made for those cells only.
  const double size = QorMfSignatureSize(iBody);
  for (std::size_t from = 0; from < cells.size();) {
    std::size_t to = from + 1;
    while (to < cells.size() && CompareIds(*cells[from].ids, *cells[to].ids) == 0) ++to;
    if (to - from > 1) {
      for (std::size_t i = from; i < to; ++i) cells[i].signature = QorMfSignatureOf(cells[i].cell);
      std::stable_sort(cells.begin() + long(from), cells.begin() + long(to), [&](const Position& a, const Position& b) {
        return QorMfCompareSignatures(a.signature, b.signature, size) < 0;
      });
    }
    from = to;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) out[i] = cells[i].cell;
  return out;
}
