/*
 * Declares a build step that makes walls from an extruded profile. Build() is the entry declared
 * here, and the private helpers form two groups: one works on the edges of the profile, the other
 * on a thin solid and the faces recognised on it. The helpers pass little to each other by
 * argument; the thickness, the sketch, the bodies and the edge list are members, so they have to
 * be filled before a helper that reads them runs.
 */
#pragma once
// The folded build of the extruded wall: a generator of walls (see its source).
#include "QorShfBuild.h"

#include "QorIExtrude.h"
#include "QorIShePart.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmGenerativeFeature.h"
#include "QorShmRecognition.h"

#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathVector.h"

class QorShmFacesRecognizeOperator;
class QorShmRecognizedObject;

class QorShfExtrude_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfExtrude_FD)
public:
  QorShfExtrude_FD();
  ~QorShfExtrude_FD() override;
  // 0 when the path taken succeeded, 1 when the thin solid was not one body; failures thrown.
  int Build() override;

private:
  // One straight segment of the simplified profile, its start moved half a thickness aside when centred.
  struct Segment {
    QorMathPoint start;
    // With no end point stored, moving the start shifts the whole segment and leaves its length
    // unchanged.
    double length = 0.0;
    QorMathVector direction;
  };

  void Initialise();
  void CleanUp();
  void AddPlaceholder();

  // Profile path.
  int ProfilePath();
  bool SegmentOf(const QorShmEdgeContainer& iEdge, Segment& oSegment) const;
  void DrawRectangle(const QorISpecObject_var& iSketch, double iLength, bool iRestoreIds);
  void ApplySide(const QorISpecObject_var& iWall, int iOrientedNormal);
  int EdgeIndex(QorCell* iSource) const;
  QorListPtrQorGeometry SourceEdges(QorEdge* iEdge) const;
  void AppendConstructionEdges(const QorISpecObject_var& iHolder, const QorListPtrQorGeometry& iSources);
  int WallEdge(const QorISpecObject_var& iHolder) const;
  void RefreshConstructionEdges(const QorISpecObject_var& iHolder, int iEdge);
  // Takes the handle by reference and so can replace or clear the caller's own, whereas RemoveWall
  // receives a copy and leaves the caller's handle as it was.
  bool DroppedInError(QorISpecObject_var& ioWall);
  void NoteReferenceRemoval(const QorISpecObject_var& iWall);
  void RemoveWall(QorISpecObject_var ioWall, const QorISpecObject_var& iHolder);
  void UpdateExistingWalls();
  void Redraw(const QorISpecObject_var& iSketch, int iEdge);
  void CreateWalls(int iKind);

  // Thin-solid path.
  int ThinSolidPath();
  int ThinSolid();
  long UpdateGeneratedWalls(QorShmFacesRecognizeOperator& ioOperator);
  long CheckFaces(const QorISpecAttribute_var& iFaces, QorShmRecognizedObject& ioObject,
                  QorShmFacesRecognizeOperator& ioOperator, bool& ioFound);
  long CreateGeneratedWalls(QorShmFacesRecognizeOperator& ioOperator);

  QorIContainer_var _scopeContainer, _container;
  QorISpecObject_var _extrudeFeature;
  QorIExtrude_var _extrude;
  QorIShfPrism_var _prism;
  double _thickness = 0.0;
  QorListValQorISpecObject_var _results;
  QorIShmGenerativeFeature_var _generator;
  QorIShfFactory_var _factory;
  QorISpecObject_var _part;
  QorIShePart_var _parameters;
  bool _resetReference = false;
  QorISpecObject_var _profileSketch;
  QorBody_var _profileBody, _simplified;
  QorMathVector _direction;
  int _side = 1;
  bool _solidMode = false;
  QorBody_var _solid;
  QorGeoFactory* _geometry = nullptr;
  // A plain pointer: destroying this object does not by itself release the journal, so that takes
  // explicit code.
  QorTpkJournalList* _simplification = nullptr;
  QorListValQorShmEdgeContainer _edges;
};
