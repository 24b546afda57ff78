// Linked-cell attribute and its tools (the binder of the attribute domain "QORSHM" is in SheetMapping).
#include "QorShmLinkedCellAttr.h"

#include "QorGeometricObjects/QorBody.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

const QorTpkAttrId QorShmLinkedCellAttr::_UAID = {"QorShmLinkedCellAttr", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};

namespace
{
// Runs when the library is loaded and ties the identifier to a maker of empty attributes, which
// are then filled by UnStream. It must stay below _UAID, since the two are initialised in the
// order they are written.
QorTpkAttributeDef* gLinkedCellAttrDef =
    LoadAttributeDef(QorShmLinkedCellAttr::_UAID, []() -> QorTpkStreamAttribute* { return new QorShmLinkedCellAttr; });
} // namespace

QorShmLinkedCellAttr::QorShmLinkedCellAttr() = default;

QorShmLinkedCellAttr::QorShmLinkedCellAttr(const QorCell_var& iCell) { SetLinkedCell(iCell); }

QorShmLinkedCellAttr::QorShmLinkedCellAttr(const QorShmLinkedCellAttr& iOther)
    : QorTpkStreamAttribute(iOther), _cell(iOther._cell), _tag(iOther._tag)
{
}

QorShmLinkedCellAttr& QorShmLinkedCellAttr::operator=(const QorShmLinkedCellAttr& iOther)
{
  QorTpkStreamAttribute::operator=(iOther);
  _cell = iOther._cell;
  _tag = iOther._tag;
  return *this;
}

QorShmLinkedCellAttr::~QorShmLinkedCellAttr() = default;

// Keeps the cell together with its persistent tag, because the tag is the only part that Stream
// writes. Returns 0 for a null cell.
int QorShmLinkedCellAttr::SetLinkedCell(const QorCell_var& iCell)
{
  _cell = iCell;
  if (!_cell) return 0;
  _tag = static_cast<long>(_cell->GetPersistentTag());
  return 1;
}

// After a read only the tag is known, so the first call with a container looks the cell up and
// keeps it; later calls answer from _cell without the container. A tag of 0 means no link. When
// nothing is found, oCell is null, 0 is returned and the next call tries again.
int QorShmLinkedCellAttr::GetLinkedCell(const QorITpkContainer_var& iContainer, QorCell_var& oCell)
{
  if (!_cell && iContainer && _tag != 0)
    _cell = QorCell_var(static_cast<QorBaseUnknown*>(iContainer->FindObjectFromTag(static_cast<unsigned long>(_tag))));
  oCell = _cell;
  return _cell ? 1 : 0;
}

QorTpkAttributeDef* QorShmLinkedCellAttr::GetAttributeDef() const { return gLinkedCellAttrDef; }

const QorTpkAttrId* QorShmLinkedCellAttr::GetTpkAttrId() const { return &_UAID; }

void QorShmLinkedCellAttr::Stream(QorTpkStream& iStream) { QorMathStream::WriteLong(iStream, _tag); }

// Must read what Stream writes, in the same form. The cell itself is not restored here but on the
// first GetLinkedCell.
void QorShmLinkedCellAttr::UnStream(QorTpkStream& iStream) { QorMathStream::ReadLong(iStream, _tag); }

// The link goes one way: iCell receives the attribute and iLinkedCell is not changed.
int QorShmTopoAttrTools::SetLinkedCell(const QorCell_var& iCell, const QorCell_var& iLinkedCell)
{
  return SUCCEEDED(iCell->PutAttribute(new QorShmLinkedCellAttr(iLinkedCell))) ? 1 : 0;
}

int QorShmTopoAttrTools::GetLinkedCell(const QorGeoFactory_var& iFactory, const QorCell_var& iCell,
                                       QorCell_var& oLinkedCell)
{
  // Without the attribute the result is 0 and oLinkedCell keeps its former value.
  QorShmLinkedCellAttr* a = dynamic_cast<QorShmLinkedCellAttr*>(iCell->GetAttribute(QorShmLinkedCellAttr::_UAID));
  if (!a) return 0;
  return a->GetLinkedCell(QorITpkContainer_var(iFactory.Ptr()), oLinkedCell);
}

int QorShmTopoAttrTools::GetLinkedCells(const QorGeoFactory_var& iFactory, const QorBody_var& iBody,
                                        QorListPtrQorCell& oCells, QorListPtrQorCell& oLinkedCells, short iDimension)
{
  QorListPtrQorCell cells;
  iBody->GetAllCells(cells, iDimension);
  for (QorCell* c : cells) {
    QorCell_var linked;
    // Cells with no link, or with a link that cannot be resolved, are left out of both lists, so
    // that oCells[i] and oLinkedCells[i] stay a pair.
    if (GetLinkedCell(iFactory, QorCell_var(c), linked)) {
      oCells.Append(c);
      oLinkedCells.Append(linked.Ptr());
    }
  }
  return oCells.Size() > 0 && oLinkedCells.Size() > 0 ? 1 : 0;
}

