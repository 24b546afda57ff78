#pragma once
// Copies of geometry: the smart duplicator of a body, the clone manager (deep copies into a factory,
// possibly another document's) and the transformation manager (moved copies).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include "QorMathematics/QorMathTransformation.h"

class QorCopyData;

// Copies every cell of a source body, with its geometry, into a target body (made by
// QorBody::CreateSmartDuplicator). Its journal gets one modification (23) per source cell. The image
// of a cell is answered for a source cell and for any cell whose last image (request 0) in the
// duplicator's journal is a source cell.
class QorSmartBodyDuplicator {
public:
  QorSmartBodyDuplicator(QorBody* iTarget, QorBody* iSource, QorTpkJournalList* iJournal);
  virtual ~QorSmartBodyDuplicator();
  void SetFullDuplication(int iFull) { _full = iFull; }
  // 0 on success.
  virtual int Run();
  QorCell* GetImage(QorCell* iCell) const;

private:
  QorBody* _target;
  QorBody* _source;
  QorTpkJournalList* _journal;
  int _full = 1;
  QorCopyData* _d;
};

// Deep copies (topology and geometry) into a target factory. Clone type 1; type 0 copies a body's topology
// only, its cells lying on the source's curves and surfaces (within one document: the cells of the copy are
// its own, and faces that shared a surface still do).
class QorCloneManager {
public:
  QorCloneManager(QorGeoFactory* iTarget, int iCloneType = 1);
  virtual ~QorCloneManager();
  // Objects to copy: bodies, curves, surfaces, points (iTarget: not used, kept for the callers).
  void Add(QorGeometry* iObject, QorGeometry* iTarget = nullptr);
  // A cell that a topology copy (type 0) of a body holds as it is (iBy null) or replaced by iBy, a cell of the same
  // kind on the same geometry (a copy of it, made by such a copy): the copy shares it, the cells above it are made
  // anew. Its image is itself (or iBy), and WriteReport reports nothing for a cell kept as it is. Run fails
  // when a replacement does not lie on the same geometry.
  void Keep(QorCell* iCell, QorCell* iBy = nullptr);
  // 0 on success.
  int Run();
  // The copy of an object or of a cell of a copied body (null when none).
  QorGeometry* ReadImage(QorGeometry* iObject) const;
  // One modification (23) per copied cell and object into the journal (flag 1: cells of all
  // dimensions, faces first).
  void WriteReport(QorTpkJournalList* iJournal, int iType = 23, int iFlag = 1) const;
  QorGeoFactory* GetTargetFactory() const { return _target; }

private:
  QorGeoFactory* _target;
  QorCopyData* _d;
  int _type = 1;
};

// Moved copies of bodies, curves, surfaces and points (type 0: sources untouched). A face whose support
// surface was added with a prescribed image lies on that image.
class QorTransfoManager {
public:
  QorTransfoManager(const QorMathTransformation& iTransformation, QorGeoFactory* iFactory, int iType = 0);
  virtual ~QorTransfoManager();
  void Add(QorGeometry* iObject);
  // A surface whose image is prescribed: faces on it land on iImage.
  void Add(QorSurface* iSurface, QorSurface* iImage);
  // 0 on success.
  int Run();
  QorGeometry* ReadImage(QorGeometry* iObject) const;
  const QorMathTransformation& GetTransformation() const { return _t; }

private:
  QorMathTransformation _t;
  QorGeoFactory* _factory;
  QorCopyData* _d;
};
#pragma GCC visibility pop
