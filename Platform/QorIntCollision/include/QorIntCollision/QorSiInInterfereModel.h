#pragma once
// Interference of solids between object paths.
//
// A path's leaf gives its solids, placed in world coordinates by the positions (QorIMovable, each in its
// father's frame) of the objects below the path's top: a QorIntSolid (a kernel shape given directly), a
// geometry body (QorBody), an object that tells its solid (QorIIntSolidSource: prisms, areas, runs), or a
// part product (its linked part's result solids). Faces or shells without a
// solid are sewn; a shape that stays open is compared through its bounding box. A path giving no solid is
// skipped (traced).
//
// One specification compares every parent path with every child path (a path met in both lists is never
// compared with itself; a pair met in both orders is compared once). Codes of a pair, with
// eps = max(0.01 mm, 1e-6 x the diagonal of the two boxes):
//   1 clash: interiors overlap by more than eps and neither contains the other;
//  -1 child inside the parent (kind 1: also with boundaries within eps);
//   2 contact: boundaries within eps and interiors disjoint (kind 2: also child inside within eps);
//  -2 parent inside the child;
//   3 clearance: disjoint, boundaries apart by at most the clearance (clearance > 0);
//   no result: farther apart.
// Pairs are pruned by a hierarchy of bounding boxes; the remaining pairs are decided by the kernel
// (boundary distance, point classification, common volume).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorPathElement.h"

#include <map>
#include <memory>
#include <vector>

// A solid given directly: a copy of the kernel shape (iShape points to a TopoDS_Shape; null: no shape).
class QorIntSolid : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorIntSolid)
public:
  explicit QorIntSolid(const void* iShape = nullptr);
  ~QorIntSolid() override;
  // The shape (a const TopoDS_Shape*), never null (an empty shape when none was given).
  const void* GetShape() const;

private:
  struct Data;
  std::unique_ptr<Data> _data;
};

class QorSiInInterfereModel {
public:
  QorSiInInterfereModel();
  ~QorSiInInterfereModel();
  QorSiInInterfereModel(const QorSiInInterfereModel&) = delete;
  QorSiInInterfereModel& operator=(const QorSiInInterfereModel&) = delete;

  // A new specification (> 0) comparing the parent paths with the child paths; iKind 1 inclusion, 2
  // inclusion without contact; iClearance >= 0 (mm). The paths are held (one reference each) until the
  // specification is removed. 0 for null or empty lists, another kind, or a clearance that is negative or
  // not a number. iReserved is unused (1).
  int AddSpec(QorPathElement** iParents, int iNbParents, QorPathElement** iChildren, int iNbChildren,
              int iReserved, int iKind, double iClearance);
  // Computes every specification not computed yet (synchronous).
  void Compute();
  // The results of a computed specification: for result r (0-based), the parent and child paths at
  // oPaths[2r], oPaths[2r+1] (not referenced), their 1-based positions in the specification's lists at
  // oIndices[2r], oIndices[2r+1], a point of the contact, overlap or nearest approach at oPoints[6r..6r+2]
  // and the same point again at oPoints[6r+3..6r+5], the code at oKinds[r]. Every array is allocated with
  // new[] (null when there is no result) and deleted by the caller with delete[]. E_FAIL for an unknown
  // specification or one not computed (count 0). iReserved0 and iReserved1 are unused (0, 1).
  HRESULT GetResult(int iSpec, int& oNbResults, QorPathElement**& oPaths, int*& oIndices, float*& oPoints,
                    int*& oKinds, int iReserved0 = 0, int iReserved1 = 1) const;
  // Forgets a specification and releases its paths; E_FAIL when unknown. iReserved is unused (1).
  HRESULT RemoveSpec(int iSpec, int iReserved = 1);
  // Specifications added and not removed.
  int GetNbSpec() const;
  // 0 not computed (or unknown), 1 computed, -1 computed but no parent or no child gave a solid.
  int GetStatusOfSpec(int iSpec) const;
  // 1 when the results of the specification hold a clash (1) or a contact (2).
  int ProblemExpected(int iSpec) const;

  struct Impl;

private:
  std::unique_ptr<Impl> _impl;
};
#pragma GCC visibility pop
