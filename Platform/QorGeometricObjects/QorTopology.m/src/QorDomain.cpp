// Domains: ordered uses of cells.
#include "QorTopologyInternal.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

// Keeps a domain as an ordered list of uses, each a cell with an orientation of 1 or -1 and one
// reference on the cell. Positions start at 1 for callers. The list changes through InsertCell,
// RemoveCell and RemovePosition, which refuse a frozen body and finish in QorDomainEdited, so that
// the stored shape is dropped and the body and owning cell learn of the change. Wires read their
// ends and continuity from the order and orientations, while loops and shells reach the face or
// volume they bound through the owner.
QOR_IMPLEMENT_CLASS_NOCREATE(QorDomain, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorWire, QorDomain, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorLoop, QorDomain, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorShell, QorDomain, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorLump, QorDomain, QorKindClass, "QorNull", "QorGeometricObjects")

void QorDomainEdited(QorDomain* iDomain)
{
  QorDomainData* d = iDomain->GetDomainData();
  d->fromKernel = false;
  // The stored shape was made from the former uses, so it may not survive a change to them.
  d->shape.Nullify();
  // Raising the count lets data gathered from the body under an earlier count be recognised as out
  // of date.
  if (d->body) d->body->GetBodyData()->edits++;
  if (d->owner) {
    d->owner->GetCellData()->dirty = true;
    QorCellEdited();
  }
}

QorDomain::QorDomain(QorGeoFactory* iFactory, int iDimension, int iKind1, int iKind2)
    : QorGeometry(iFactory), _dd(new QorDomainData)
{
  _dd->dimension = iDimension;
  _dd->kind1 = iKind1;
  _dd->kind2 = iKind2;
}

QorDomain::~QorDomain()
{
  // One release for each use: a cell used twice was referenced twice.
  for (auto& u : _dd->uses) u.first->Release();
  delete _dd;
}

int QorDomain::IsATypeOf(unsigned int iType) const { return iType == QorDomainType || QorGeometry::IsATypeOf(iType); }
int QorDomain::GetDimension() const { return _dd->dimension; }

void QorDomain::GetKinds(int& oKind1, int& oKind2) const
{
  oKind1 = _dd->kind1;
  oKind2 = _dd->kind2;
}

int QorDomain::GetType() const { return _dd->kind1; }

void QorDomain::GetDefinition(int& oDimension, int& oKind1, int& oKind2) const
{
  oDimension = _dd->dimension;
  oKind1 = _dd->kind1;
  oKind2 = _dd->kind2;
}

int QorDomain::GetNumberOfCells() const { return static_cast<int>(_dd->uses.size()); }

QorCell* QorDomain::GetCell(int iPosition, short* oOrientation) const
{
  // Outside 1 to the number of cells the result is null and the orientation is left unset.
  if (iPosition < 1 || iPosition > static_cast<int>(_dd->uses.size())) return nullptr;
  const auto& u = _dd->uses[iPosition - 1];
  if (oOrientation) *oOrientation = u.second;
  return u.first;
}

// A domain that is not in a body is never frozen.
static bool Frozen(const QorDomainData* d) { return d->body && d->body->IsFrozen(); }

int QorDomain::AddCell(QorCell* iCell, short iOrientation)
{
  return InsertCell(GetNumberOfCells() + 1, iCell, iOrientation);
}

// Inserts before the given position. With 3 cells, positions 1 to 4 are accepted and 4 appends.
// Returns 1 on success and 0 when refused, in which case no reference is taken.
int QorDomain::InsertCell(int iPosition, QorCell* iCell, short iOrientation)
{
  if (!iCell || Frozen(_dd)) return 0;
  if (iPosition < 1 || iPosition > GetNumberOfCells() + 1) return 0;
  // A domain made with a negative dimension takes that of its first cell, and later cells must
  // match it.
  if (_dd->dimension < 0) _dd->dimension = iCell->GetDimension();
  if (iCell->GetDimension() != _dd->dimension) return 0;
  // Every value but -1 is stored as 1, so readers can tell the two directions apart by testing for
  // 1.
  short o = iOrientation == -1 ? -1 : 1;
  // The domain's reference must come before the transfer, in which the factory drops its own;
  // otherwise the cell could be left with none.
  iCell->AddRef();
  QorTransferFromFactory(iCell);
  _dd->uses.insert(_dd->uses.begin() + (iPosition - 1), {iCell, o});
  QorDomainEdited(this);
  return 1;
}

// Removes every use of the cell and returns how many there were.
int QorDomain::RemoveCell(QorCell* iCell)
{
  if (!iCell || Frozen(_dd)) return 0;
  int n = 0;
  for (auto it = _dd->uses.begin(); it != _dd->uses.end();) {
    if (it->first == iCell) {
      // The cell may be gone after this release; from here on iCell serves only as an address to
      // compare.
      it->first->Release();
      it = _dd->uses.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  if (n) QorDomainEdited(this);
  return n;
}

int QorDomain::RemovePosition(int iPosition)
{
  if (Frozen(_dd) || iPosition < 1 || iPosition > GetNumberOfCells()) return 0;
  _dd->uses[iPosition - 1].first->Release();
  _dd->uses.erase(_dd->uses.begin() + (iPosition - 1));
  QorDomainEdited(this);
  return 1;
}

// Reports the first use only. When the cell is not found the position is 0 and the orientation is
// left untouched.
int QorDomain::GetCellPosition(const QorCell* iCell, int& oPosition, short& oOrientation) const
{
  oPosition = 0;
  for (std::size_t i = 0; i < _dd->uses.size(); ++i)
    if (_dd->uses[i].first == iCell) {
      oPosition = static_cast<int>(i + 1);
      oOrientation = _dd->uses[i].second;
      return 1;
    }
  return 0;
}

int QorDomain::Contains(const QorCell* iCell) const
{
  for (auto& u : _dd->uses)
    if (u.first == iCell) return 1;
  return 0;
}

void QorDomain::GetBoundingBox(QorMathBox& oBox) const
{
  oBox.SetToEmpty();
  for (auto& u : _dd->uses) oBox.Add(u.first->GetBoundingBox());
}

void QorDomain::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  for (auto& u : _dd->uses) oLinks.Append(u.first);
}

// ---------------------------------------------------------------------------------------------------

int QorWire::GetEndVertices(QorVertex*& oStart, QorVertex*& oEnd) const
{
  oStart = oEnd = nullptr;
  const auto& uses = _dd->uses;
  if (uses.empty()) return 0;
  QorEdge* e1 = static_cast<QorEdge*>(uses.front().first);
  QorEdge* e2 = static_cast<QorEdge*>(uses.back().first);
  // A reversed edge is entered at its end vertex: an edge from A to B used with -1 starts the wire
  // at B.
  oStart = uses.front().second == 1 ? e1->GetStartVertex() : e1->GetEndVertex();
  oEnd = uses.back().second == 1 ? e2->GetEndVertex() : e2->GetStartVertex();
  return 1;
}

int QorWire::IsConnected() const
{
  const auto& uses = _dd->uses;
  if (uses.empty()) return 0;
  // Each edge must end, in its direction of use, at the vertex where the next begins. A single
  // edge passes without a comparison, and a missing vertex counts as a break.
  for (std::size_t i = 1; i < uses.size(); ++i) {
    QorEdge* a = static_cast<QorEdge*>(uses[i - 1].first);
    QorEdge* b = static_cast<QorEdge*>(uses[i].first);
    QorVertex* aEnd = uses[i - 1].second == 1 ? a->GetEndVertex() : a->GetStartVertex();
    QorVertex* bStart = uses[i].second == 1 ? b->GetStartVertex() : b->GetEndVertex();
    if (!aEnd || !bStart || !aEnd->IsIdentical(bStart)) return 0;
  }
  return 1;
}

int QorWire::IsClosed() const
{
  QorVertex *s = nullptr, *e = nullptr;
  // Only the two ends are compared here; gaps along the way are found by IsConnected, which is why
  // IsValid asks for both.
  if (!GetEndVertices(s, e) || !s || !e) return 0;
  return s->IsIdentical(e);
}

int QorWire::IsValid() const { return IsConnected() && IsClosed() ? 1 : 0; }

QorWire* QorWire::Reverse(QorWire* iTarget) const
{
  QorWire* w = iTarget;
  if (!w) {
    w = new QorWire(GetContainer(), _dd->kind1, _dd->kind2);
    QorGeoFactoryAdopt(GetContainer(), w, 1);
  }
  // Both the order and the orientations are turned round: uses (a, 1), (b, -1) become (b, 1), (a,
  // -1). They are appended, so cells already in a given target stay in front.
  for (auto it = _dd->uses.rbegin(); it != _dd->uses.rend(); ++it)
    w->AddCell(it->first, static_cast<short>(it->second == 1 ? -1 : 1));
  return w;
}

QorFace* QorLoop::GetFace() const { return dynamic_cast<QorFace*>(_dd->owner); }

int QorLoop::IsOuter() const
{
  QorFace* f = GetFace();
  // The outer loop is by convention the face's first bounding domain; a loop without a face is not
  // outer.
  return f && f->GetBoundingDomain(1) == this ? 1 : 0;
}

QorFace* QorShell::GetFace(int iIndex, short* oOrientation) const
{
  return dynamic_cast<QorFace*>(GetCell(iIndex, oOrientation));
}

QorVolume* QorShell::GetVolume() const { return dynamic_cast<QorVolume*>(_dd->owner); }

QorVolume* QorLump::GetVolume(int iIndex) const { return dynamic_cast<QorVolume*>(GetCell(iIndex)); }
