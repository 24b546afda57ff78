#pragma once
// Offsets of closed bodies, hollow shells and drafts.
// QorThick: every face of a closed body moved along its outward normal by the default offset, or given
// faces by their own offset (the others stay). QorDynCreateShell: the hollow solid between a closed body
// moved by offset 1 and by offset 2 (outward positive), optionally open at given faces of the body.
// QorDynCreateDraft (type 0): faces turned by an angle about their line on a neutral plane, so that they
// make that angle with a pulling direction. Journals: each input face and edge to its image (23, 24,
// 25), deleted ones (26); faces made by the offset (walls, joints) created from the input cells they
// come from (21); the result's faces not in the input are reported.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorTopologicalOperators/QorTopOperator.h"
#include <utility>
#include <vector>

class QorThick : public QorTopOperator {
public:
  QorThick(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal = nullptr);
  ~QorThick() override;
  void SetDefaultOffsetValue(double iOffset) { _default = iOffset; }
  // The face (of the body) moves by its own offset.
  void Append(QorFace* iFace, double iOffset);
  // 0 on success; non-zero with no result when the kernel cannot make the offset.
  int Run() override;

private:
  QorBody* _body;
  double _default = 0.0;
  std::vector<std::pair<QorFace*, double>> _faces; // one reference each
};

class QorDynCreateShell : public QorTopOperator {
public:
  QorDynCreateShell(QorGeoFactory* iFactory, QorBody* iBody, double iOffset1, double iOffset2,
                    QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateShell() override;
  // Faces of the body left open (the shell has no wall on them).
  void SetOpenFaces(const QorListPtrQorCell& iFaces);
  // 0 on success; non-zero with no result when the kernel cannot make the shell.
  int Run() override;

private:
  QorBody* _body;
  double _o1, _o2;
  std::vector<QorCell*> _open; // one reference each
};

class QorDynCreateDraft : public QorTopOperator {
public:
  // Draft type 0 (the only one).
  QorDynCreateDraft(QorGeoFactory* iFactory, QorBody* iBody, int iType = 0, QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateDraft() override;
  // One draft domain: the faces turned by the angle (degrees) about their intersection with the neutral
  // element (a planar face or a plane), along the pulling direction.
  void Append(const QorListPtrQorCell& iFaces, double iAngleDegrees, const QorMathDirection& iPulling,
              QorGeometry* iNeutral);
  // 0 on success; non-zero with no result when the kernel cannot draft (or a neutral is not planar).
  int Run() override;

private:
  struct Domain {
    std::vector<QorCell*> faces; // one reference each
    double angle;
    QorMathDirection pulling;
    QorGeometry* neutral; // one reference
  };
  QorBody* _body;
  std::vector<Domain> _domains;
};
#pragma GCC visibility pop
