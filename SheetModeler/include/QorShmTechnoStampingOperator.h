#pragma once
// The folded result of a stamp: from the punch tool body, the part body before the stamp and a few numbers,
// the stamped body (GetBooleanResult: the input minus the punch, united with the formed sheet and filleted at
// the rim when the fillets can be built), the formed sheet (GetResult: the punch's skin made a sheet of the
// thickness, open at the opened faces, trimmed to the stamp's footprint) and the scar (GetScar: the faces of
// the input the punch presses on). Journals: the operator journal tells the formed sheet's history, the
// boolean journal the stamped body's, the creation journal (optional) the scar's edges and faces.
// Failures are update errors (QorMfErrUpdate) thrown to the caller, except the fillets, which are dropped.
#pragma GCC visibility push(default)
#include "QorShmTechnoPunchOperators.h"

#include "QorIRelief.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorTopologicalOperators/QorTopOperator.h"

class QorThick;

class QorShmTechnoStampingOperator : public QorDynOperator {
public:
  // The relief is accepted and not used.
  QorShmTechnoStampingOperator(QorGeoFactory_var& iFactory, QorShfPunchType& iType, QorBody_var& iPunch,
                               QorBody_var& iInput, QorISpecObject_var& iInputFeature, QorMathDirection& iDirection,
                               double iThickness, double iHeight, QorListPtrQorCell& iOpenedFaces,
                               QorTpkJournalList* iJournal, QorTpkJournalList* iBooleanJournal,
                               QorTpkJournalList* iCreationJournal, QorIRelief_var& iRelief, double iRimRadius);
  QorShmTechnoStampingOperator(const QorShmTechnoStampingOperator&) = default;
  QorShmTechnoStampingOperator& operator=(const QorShmTechnoStampingOperator&) = default;
  ~QorShmTechnoStampingOperator() override;

  // Chooses the user-defined run: a die body (may be empty), the stamping surface cutting the punch, and
  // faces of the punch along which the sheet is cut through. Called after the constructor, before Run.
  void Set(QorBody_var& iDie, QorSurface_var& iSurface, QorListPtrQorCell& iCuttingFaces);
  // 1 on success (the user-defined run when Set was called, else the standard run).
  int Run() override;
  // 1 with the scar, 0 (and an empty handle) before a run that made it.
  int GetScar(QorBody_var& oScar);

  // 1 when the stamping surface's normal at its middle points along the stamping direction, else -1.
  int GetOrientationOfStampingSurface();
  // The first planar face of the input within the 0.9 cosine of the stamping direction (either sense).
  QorFace_var GetStampFace();
  // The union of the prisms over the faces (each with its orientation) along the direction, from
  // 0.4237 x base to the end offset. An empty list leaves the body as it was. Answers 1.
  int CreateBoundingBody(QorGeoFactory_var& iFactory, QorListPtrQorFace iFaces, QorRawCollint iOrientations,
                         QorMathDirection& iDirection, double iBase, double iEndOffset, QorBody_var& oBody,
                         QorTpkJournalList* iJournal);
  // Modifications and merges of the source become creations in the target; deletions and kept objects
  // are dropped. Answers the product of the lines' results.
  int FilterJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget);
  // Each cell replaced by its last images in the journal that are faces (cells without one drop out).
  void UpdateCells(QorListPtrQorCell& ioCells, QorTpkJournalList& iJournal);
  // Every face, then every edge, of the body created from the stamp face.
  void ReportFaceCreation(QorBody_var& iBody, QorTpkJournalList* iJournal);
  // Each edge of the faces shared with a face of the body outside the list, created from the two faces.
  void ReportFreeEdges(QorListPtrQorCell& iFaces, QorBody_var& iBody, QorTpkJournalList* iJournal);

private:
  int RunNotUserDefined();
  int RunUserDefined();
  // Steps shared by the runs.
  void Thicken(QorBody* iPunch);
  void FormShell(QorBody* iSkinSource);
  // The covered region and scar under the tool; the formed sheet (or iTrimmed) trimmed to the footprint.
  void Cover(QorBody* iTool, QorBody* iTrimmed = nullptr);
  // The die's room: the skin of the stamping surface moved by the thickness, kept where the die opens,
  // swept from 2 t behind it up to the die.
  void DiePrism();
  void Scar(QorListPtrQorCell& oFaces, QorRawCollint& oOrientations);
  void Finish(QorBody* iPunch, const QorListPtrQorCell& iCreated, QorListPtrQorCell& ioK0, QorListPtrQorCell& ioK1,
              QorListPtrQorCell& ioK2);
  void Fillets(const QorListPtrQorCell& iK0, const QorListPtrQorCell& iK1, const QorListPtrQorCell& iK2);
  void RemoveBody(QorBody_var& ioBody);
  int FilterJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget);

  QorShfPunchType _type;
  QorBody_var _punch, _input;
  QorISpecObject_var _inputFeature;
  QorMathDirection _direction;
  double _thickness, _height;
  QorListPtrQorCell _opened;
  double _rimRadius;
  QorBody_var _thickPunch, _work, _bounding, _scar;
  QorBody_var _stamped; // the boolean result while the run works on it
  QorTpkJournalList* _creationJournal;
  bool _dieGiven = false, _splitWanted = false, _userDefined = false;
  QorBody_var _die;
  QorSurface_var _surface;
  QorListPtrQorCell _cutting;
  QorBody_var _splitPunch, _diePrism, _diePrismMinusPunch, _cuttingTool;
};
#pragma GCC visibility pop
