#pragma once
// The linked-cell attribute of the attribute domain "QORSHM": put on a cell, it records another cell (the
// linked cell) by its persistent tag and is streamed with the cell's body (one long: the tag). The link is
// read back through the cell's geometry container.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkAttribute.h"

class QorShmLinkedCellAttr : public QorTpkStreamAttribute {
public:
  QorShmLinkedCellAttr();
  explicit QorShmLinkedCellAttr(const QorCell_var& iCell);
  QorShmLinkedCellAttr(const QorShmLinkedCellAttr& iOther);
  QorShmLinkedCellAttr& operator=(const QorShmLinkedCellAttr& iOther);
  ~QorShmLinkedCellAttr() override;

  // The handle refers to the cell and, when it is not empty, the tag becomes the cell's (1); 0 for an
  // empty cell, the tag then keeps its former value.
  int SetLinkedCell(const QorCell_var& iCell);
  // The linked cell, found in the container by its tag when the handle is still empty; 1 when found.
  int GetLinkedCell(const QorITpkContainer_var& iContainer, QorCell_var& oCell);
  long GetLinkedTag() const { return _tag; }

  QorTpkAttributeDef* GetAttributeDef() const override;
  const QorTpkAttrId* GetTpkAttrId() const override;
  void Stream(QorTpkStream& iStream) override;
  void UnStream(QorTpkStream& iStream) override;

  static const QorTpkAttrId _UAID;

private:
  QorCell_var _cell;
  long _tag = 0;
};

class QorShmTopoAttrTools {
public:
  // A new linked-cell attribute for the linked cell put on the cell; the result of the putting.
  static int SetLinkedCell(const QorCell_var& iCell, const QorCell_var& iLinkedCell);
  // The cell's linked cell, found through the factory; 0 without the attribute or when not found.
  static int GetLinkedCell(const QorGeoFactory_var& iFactory, const QorCell_var& iCell, QorCell_var& oLinkedCell);
  // Every cell of the dimension carrying a resolvable link, opposite its linked cell; 1 when some.
  static int GetLinkedCells(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, QorListPtrQorCell& oCells,
                            QorListPtrQorCell& oLinkedCells, short iDimension);
};
#pragma GCC visibility pop
