#pragma once
// The folded solid of one bend between two walls, and the part's solid with that bend in place.
//
// A face-to-face fillet between the walls' faces at the outer radius (bend radius + thickness) gives, per
// pair of wall shells, the pieces of the walls it replaces and the fillet face. The pieces thickened into
// the walls are the nulls, removed from the part's solid; the fillet face thickened inwards is the bend
// solid, united with it. The fillet's ends are closed by the relief shells of the bend's first extremity.
// Journals: the left journal keeps the first wall's pieces, the right one the second's, the operator's the
// bend solid's history; the boolean journal the part's. The bend's side faces are linked (linked-cell
// attribute) to the walls' new end faces.
//
// Without the part (SetWithoutPart): the bend solid and the nulls only, the part neither cut nor united
// (no boolean body; the boolean journal gets the trimmings' reports alone). The bend's side faces are set
// on the nulls' end faces, on whose surfaces the cuts put the walls' new end faces, so that the bend solid
// and its journal are those made with the part; each side face is linked to its null's face.
//
// Process-wide state: the constructor stores the thickness and a copy of the extremity list where the
// relief callback reads them (the fillet calls it without any operator context), and the destructor
// clears them. So one bend operator exists at a time: create, run, read and delete it before the next.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorTopologicalOperators/QorTopOperator.h"

#include <vector>

class QorDynCreateFillet;
class QorDynCreateBoolean;
class QorDynFaceFaceFilletRibbon;
class QorThickenOp;

class QorShmTechnoBendOperator : public QorDynOperator {
public:
  QorShmTechnoBendOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iFirstWall, const QorBody_var& iSecondWall,
                           const QorBody_var& iInputSolid, const QorBody_var& iFirstTrimming,
                           const QorBody_var& iSecondTrimming, double iRadius, double iThickness,
                           const QorListValQorISpecObject_var& iExtremities, QorTpkJournalList* iJournal,
                           QorTpkJournalList* iLeftJournal, QorTpkJournalList* iRightJournal,
                           QorTpkJournalList* iBooleanJournal, unsigned char iGenerated = 0,
                           const QorBody_var& iGeneratedSkin = QorBody_var());
  QorShmTechnoBendOperator(const QorShmTechnoBendOperator& iOther);
  QorShmTechnoBendOperator& operator=(const QorShmTechnoBendOperator& iOther);
  // Removes the temporaries and every result not taken; clears the process-wide state.
  ~QorShmTechnoBendOperator() override;

  // 1 on success; 0 when no pair of wall shells gave a fillet (nothing reported, no result). A part that
  // could not be cut and joined to the bend zone exactly raises QorShmTopoError "ShmTopoErr1", as a failed
  // boolean of the run does (IsPartRefused; the results made are removed with the operator).
  int Run() override;
  // Whether the run leaves the part alone (before Run; off by default). Ignored by the generated run.
  void SetWithoutPart(bool iWithoutPart) { _withoutPart = iWithoutPart; }
  bool IsWithoutPart() const { return _withoutPart; }
  // Whether the last run made the bend zone but the kernel could not build the part with it: the nulls
  // cut from the part in either order removed different volumes, or a boolean failed.
  int IsPartRefused() const { return _partRefused; }
  // The values a run reads besides its bodies and journals: the radius, the thickness, the number of
  // extremities and the first one's type and relief lengths. Two runs on the same cells and journals reading
  // the same values make the same results.
  std::vector<double> ValuesRead() const;
  // The results, handed over to the caller; 1 when not empty.
  int GetShape(QorBody_var& oBody);
  int GetBooleanBody(QorBody_var& oBody);
  int GetLeftNull(QorBody_var& oBody);
  int GetRightNull(QorBody_var& oBody);

  // Relimitation of the ribbon from the first extremity's type (none: segmentation 0, relimitation 0,
  // max 0; types 0 to 2: segmentation 0, relimitation 1; 3 and 4: max option 1 and 2; 5: 0, 0, 0).
  static int SetLimitOptions(QorDynFaceFaceFilletRibbon* iRibbon, const QorListValQorISpecObject_var& iExtremities);
  // The ending-shell callback: a relief prism for extremity types 1 and 2 (axial length > 0), else a plane.
  static void CreateReliefShell(const QorMathPoint& iPoint, const QorMathVector& iFirst, const QorMathVector& iSecond,
                                unsigned char iFlag, QorBody* iSizingBody, QorBody* iTargetBody, QorShell*& oShell,
                                QorFace*& oFace, QorSurParam& oParam, QorMathVector& oVector);
  // The relief profile: back from the point by the radial length along -d1, across by the axial length
  // along d2 (a line for type 1, a half circle bulging towards -d1 otherwise), forward by the run-out.
  // Nothing for an axial length not above 0. Answers 1.
  static int CreateReliefProfile(const QorGeoFactory_var& iFactory, const int& iType, const double& iRadial,
                                 const double& iAxial, const double& iRunOut, const QorMathPoint& iPoint,
                                 const QorMathDirection& iFirst, const QorMathDirection& iSecond,
                                 QorListPtrQorCurve& oCurves);

  // The process-wide thickness and extremity list the callback reads.
  static double GetCurrentThickness();
  static const QorListValQorISpecObject_var& GetCurrentExtremities();

private:
  int RunNonGenerated();
  int RunGenerated();
  void Trim(QorBody_var& ioBody, const QorBody_var& iTool);
  // The input solid less both nulls, the right one first when asked (null when a boolean failed), and the
  // volume each cut removed; the booleans report into the journal.
  QorBody_var CutNulls(bool iRightFirst, double oRemoved[2], QorTpkJournalList* iJournal);
  // Whether the cuts in that order removed what the nulls hold: the first its null, both their union
  // (ioBoth, the union's volume, computed once when needed: -1 until then).
  bool CutsWhole(bool iRightFirst, const double iRemoved[2], double& ioBoth);
  QorBody_var Null(const QorBody_var& iFaces, const QorBody_var& iWall, QorTpkJournalList* iJournal, bool iBothLists);
  void RemoveTemporaries();

  QorBody_var _firstWall, _secondWall, _inputSolid;
  unsigned char _generated;
  QorBody_var _generatedSkin;
  double _radius, _thickness;
  QorListValQorISpecObject_var _extremities;
  QorBody_var _firstTrimming, _secondTrimming;
  QorTpkJournalList* _leftJournal;
  QorBody_var _leftNull;
  QorTpkJournalList* _rightJournal;
  QorBody_var _rightNull;
  QorDynCreateFillet* _fillet = nullptr;
  QorThickenOp* _thicken = nullptr;
  QorDynCreateBoolean* _boolean = nullptr;
  QorTpkJournalList* _workJournal = nullptr;
  QorTpkJournalList* _pairJournal = nullptr;
  QorBody_var _work, _pair, _leftFaces, _rightFaces, _filletFaces;
  unsigned char _leftNullOwned = 1, _rightNullOwned = 1, _resultOwned = 1, _booleanOwned = 1;
  int _partRefused = 0;
  bool _withoutPart = false;
};
#pragma GCC visibility pop
