// Positions of a result's cells: their own order, or by identity for a result put together from pieces.
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

namespace {
struct Position {
  QorCell* cell = nullptr;
  const std::vector<std::string>* ids = nullptr;
  QorMfSignature signature;
  int own = 0;  // the body's order, for cells alike in everything else
};

// The tag n of an identity keyed "T<n>||" (a cell no journal records: ranked, "T<n>||#<m>", or, a cut's tool edge,
// by the faces it lies between, "T<n>||(...)#<m>"); 0 for any other.
unsigned int UnrecordedTag(const std::string& iId)
{
  const size_t bars = iId.find("||");
  if (bars < 2 || bars == std::string::npos || iId[0] != 'T' || bars + 2 >= iId.size()) return 0;
  if (iId[bars + 2] != '#' && iId[bars + 2] != '(') return 0;
  for (size_t i = 1; i < bars; ++i)
    if (!std::isdigit(static_cast<unsigned char>(iId[i]))) return 0;
  return static_cast<unsigned int>(std::strtoul(iId.c_str() + 1, nullptr, 10));
}

// The identities the versions of format 2.0 gave the cells a cut's build keyed "T<n>||": each "T<n>||#<R>", R its
// rank by geometric signature among those cells of the cut's result (they ranked the edges a cut keeps of its tool
// so, not by their faces), by the identity this version gives it. Empty for a feature that keys no edge by its faces
// (it ranks those cells as 2.0 did) or has no result.
std::map<std::string, std::string> Spelled20(unsigned int iTag, const QorISpecObject_var& iContext)
{
  std::map<std::string, std::string> spelled;
  QorISpecObject_var feature(QorMfFindSpecObject(iTag, static_cast<QorBaseUnknown*>(iContext)), QorAdopt);
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(feature));
  QorBody* body = element ? element->GetBody() : nullptr;
  QorBrpScope* scope = element ? element->GetScope() : nullptr;
  if (!body || !scope) return spelled;
  std::vector<QorCell*> group;
  std::vector<QorMfSignature> signatures;
  for (int dimension : {2, 1}) {
    QorListPtrQorCell cells;
    body->GetAllCells(cells, dimension);
    for (int i = 1; i <= cells.Size(); ++i) {
      const std::vector<std::string>& ids = scope->IdentitiesOf(cells[i]);
      if (ids.size() != 1 || UnrecordedTag(ids.front()) != iTag) continue;
      group.push_back(cells[i]);
      signatures.push_back(QorMfSignatureOf(cells[i]));
    }
  }
  // A feature that is no cut keys its cells so as 2.0 did.
  const std::string cut = "T" + std::to_string(iTag) + "||(";
  if (std::none_of(group.begin(), group.end(),
                   [&](QorCell* c) { return scope->IdentitiesOf(c).front().compare(0, cut.size(), cut) == 0; }))
    return spelled;
  const std::vector<size_t> order = QorMfSignatureOrder(signatures, QorMfSignatureSize(body));
  for (size_t rank = 0; rank < order.size(); ++rank)
    spelled[scope->IdentitiesOf(group[order[rank]]).front()] = "T" + std::to_string(iTag) + "||#" + std::to_string(rank);
  return spelled;
}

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
  // A part of format 2.0 numbers a cut's tool edges by the identities 2.0 gave them.
  std::vector<std::vector<std::string>> respelled;
  if (scope && QorMfNumbersCellsAsFormat20(iElement)) {
    std::map<unsigned int, std::map<std::string, std::string>> byTag;
    respelled.reserve(cells.size());
    for (Position& c : cells) {
      bool any = false;
      std::vector<std::string> ids = *c.ids;
      for (std::string& id : ids) {
        const unsigned int tag = UnrecordedTag(id);
        if (!tag) continue;
        auto known = byTag.find(tag);
        if (known == byTag.end()) known = byTag.emplace(tag, Spelled20(tag, iElement)).first;
        if (auto found = known->second.find(id); found != known->second.end()) id = found->second, any = true;
      }
      if (!any) continue;
      std::sort(ids.begin(), ids.end());
      respelled.push_back(std::move(ids));
      c.ids = &respelled.back();
    }
  }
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
