#pragma once
// Tools of the mapping layer: marks of domains (which feature made a domain), copies of domains between
// bodies keeping their marks, journal duplication, faces from journals, shells from faces, the 12-number
// encoding of an axis, topology dumps and the fusion of the volumes of a body. The tools report failures
// by their results only.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include <string>

class QorShmMapTools {
public:
  QorShmMapTools() = default;
  QorShmMapTools(const QorShmMapTools&) = default;
  QorShmMapTools& operator=(const QorShmMapTools&) = default;
  virtual ~QorShmMapTools();

  // Marks.
  static int SetFeature(const QorDomain_var& iDomain, const QorISpecObject_var& iFeature);
  static int SetFeature(QorDomain* iDomain, const QorISpecObject_var& iFeature);
  static int GetFeature(const QorIContainer_var& iContainer, const QorDomain_var& iDomain, QorISpecObject_var& oFeature);
  static QorISpecObject_var GetFeature(const QorIContainer_var& iContainer, QorDomain* iDomain);
  static int GetFeature(const QorIContainer_var& iContainer, const QorBody_var& iBody, int iPosition,
                        QorISpecObject_var& oFeature);
  // The domains of the body marked with the feature, added to oBody (which the caller makes), marked
  // again when iKeepMark is set. The result of the last addition, 0 when none matched.
  static int GetBody(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature, QorBody_var iBody,
                     QorBody_var& oBody, unsigned char iKeepMark);
  // A new domain of the target holding the cells of the source's domain at that position (shared), marked
  // with the feature when one is given; with a journal, every face of its volumes is reported as kept.
  static int AddDomain(const QorBody_var& iSource, int iPosition, QorBody_var& ioTarget, QorISpecObject_var iFeature,
                       QorTpkJournalList* iJournal);
  // Every domain of the source into the target, marked with the feature or else with its own mark.
  static int AddDomains(const QorIContainer_var& iContainer, const QorBody_var& iSource, QorBody_var& ioTarget,
                        QorISpecObject_var iFeature, QorTpkJournalList* iJournal);
  // Whether two bodies hold the same cells, domain by domain and the same way round (what an operation run
  // again on them would read alike).
  static bool SameCells(QorBody* iFirst, QorBody* iSecond);
  // A new completed body of the factory holding the body's cells (shared): a kept result given again.
  static QorBody_var SharingCells(QorGeoFactory* iFactory, const QorBody_var& iBody);

  // Journals. Modes: 0 every item with its information; 1 the same without deletions; 2 modifications
  // without information; 3 creations with an information numbered by the source line.
  int DuplicateTpkJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget, int iMode, int iLine);
  int DuplicateTpkJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget, int iMode);
  int GetFacesFromTpkJournal(const QorListPtrQorFace& iFaces, QorTpkJournalList* iJournal, QorListPtrQorFace& oFaces,
                             int iRequest);
  // Reports as deleted every face of A whose last images are no face of B.
  int UnCopyBody(QorBody_var iA, QorBody_var iB, QorTpkJournalList* iJournal);
  int GetDualFace(QorFace_var iFace, QorTpkJournalList* iJournal, QorFace_var& oFace);

  // Shells: one new shell per face. Orientation 1 or -1; any other answers 0 (the shell stays empty).
  int CreateShell(QorGeoFactory* iFactory, QorFace_var iFace, int iOrientation, QorBody_var& ioBody);
  int CreateShell(QorGeoFactory* iFactory, const QorListPtrQorFace& iFaces, int iOrientation, QorBody_var& ioBody);
  int CreateShell(QorGeoFactory* iFactory, const QorListPtrQorFace& iFaces, const QorRawCollint& iOrientations,
                  QorBody_var& ioBody);
  int GetCellOrientationInACell(QorCell* iCell, QorBody* iBody, short& oOrientation);
  int GetCellOrientationInADomain(QorCell* iCell, QorBody* iBody, short& oOrientation);

  // Faces of a feature's named item in a result feature's geometry: side 1 "Bottom", -1 "Top" (another side
  // answers 0); 0 when the item names no face.
  int GetFaces(const QorISpecObject_var& iFeature, short iSide, const QorISpecObject_var& iResult,
               QorListPtrQorFace& oFaces);
  int GetFaces(const QorISpecObject_var& iFeature, const QorUnicodeString& iLabel, const QorISpecObject_var& iResult,
               QorListPtrQorFace& oFaces);

  // Axis and tag encodings.
  int ComputeBlocMat(const QorMathAxis& iAxis, QorRawColldouble& oValues);
  int ComputeBlocMat(const QorListPtrQorSurface& iSurfaces, QorRawCollint& oTags);
  int ComputeBlocMat(const QorListPtrQorFace& iFaces, QorRawCollint& oTags);
  int RestoreBlocMat(const QorRawColldouble& iValues, QorMathAxis& oAxis);
  int RestoreBlocMat(const QorRawCollint& iTags, const QorITpkContainer_var& iContainer, QorListPtrQorSurface& oSurfaces);
  int RestoreBlocMat(const QorRawCollint& iTags, const QorITpkContainer_var& iContainer, QorListPtrQorFace& oFaces);

  // Dumps on the "ShmTopoTrace" channel.
  int Dump(QorBody* iBody, long iLevel);
  int Dump(QorBody* iBody, long iLevel, const std::string& iIndent);
  int Dump(QorDomain* iDomain, long iLevel);
  int Dump(QorDomain* iDomain, long iLevel, const std::string& iIndent);
  int Dump(QorCell* iCell, long iLevel);
  int Dump(QorCell* iCell, long iLevel, const std::string& iIndent);

  // The volumes of each domain fused into one, added unmarked to oBody (made when empty).
  int Simplify(const QorIContainer_var& iContainer, QorBody_var iBody, QorBody_var& oBody, QorTpkJournalList* iJournal);
};
#pragma GCC visibility pop
