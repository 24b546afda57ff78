#pragma once
// Static tools of SheetOperators over topological bodies, domains, cells and journals, and over the faces,
// edges and profiles of sheet-metal results.
//
// Topology as the tools see it: a body holds ordered domains (from 1), a domain ordered uses of cells
// (from 1) with an orientation each; cell dimensions 0 vertex, 1 edge, 2 face, 3 volume; orientation codes
// 1, -1 and 2 (unknown or not found). Results are 1 (success) or 0 unless stated. Lists given as outputs
// are appended to. The tools raise nothing and write no trace.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorBrpScope;

// Class of a face of a sheet-metal result.
enum QorShFaceType { QorShTopBottomFace = 0, QorShSideFace = 1, QorShUnknownFace = 2 };

class QorShmTopoTools {
public:
  QorShmTopoTools() = default;
  QorShmTopoTools(const QorShmTopoTools&) = default;
  QorShmTopoTools& operator=(const QorShmTopoTools&) = default;
  virtual ~QorShmTopoTools() = default;

  // Direction of a journal search: back to the first origins, or forward to the last images.
  enum QorExtractSens { QorExtractFirsts = 0, QorExtractLasts = 1 };

  // Orientation of the cell's only use in the body: 1 with that orientation; 1 with 2 when the body does
  // not use it; 0 when it is used twice or more (the orientation of the first use met).
  static int GetOrientation(const QorCell_var& iCell, const QorBody_var& iBody, short& oOrientation);
  // The cell, when the source uses it, into a new domain of the target with that orientation.
  static int AddCell(const QorCell_var& iCell, const QorBody_var& iSource, const QorBody_var& iTarget);

  // Journals.
  static int InactiveTpkJournal(QorTpkJournalList* iJournal);
  // Every item of the source (nested journals entered) reported again, flat, in the target.
  static int CopyTpkJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget);
  static int CopyTpkJournal(QorTpkJournal* iElement, QorTpkJournalList* iTarget);
  static int FindFromTpkJournal(const QorListPtrQorCell& iCells, QorTpkJournalList* iJournal,
                                QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest, QorExtractSens iSens);
  static int FindFromTpkJournal(const QorListPtrQorGeometry& iObjects, QorTpkJournalList* iJournal,
                                QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest, QorExtractSens iSens);
  static int FindFromTpkJournal(const QorGeometry_var& iObject, QorTpkJournalList* iJournal,
                                QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest, QorExtractSens iSens);
  // Each edge of the faces reported created from the face that neighbours it in the other body.
  static int RecordEdgesFromFaces(const QorBody_var& iFaces, const QorBody_var& iOther, QorTpkJournalList* iJournal);
  static int RecordEdgesFromFaces(const QorCell_var& iFace, const QorBody_var& iOther, QorTpkJournalList* iJournal);
  // The second list of every item of a flat journal.
  static int RetrieveNewGeometries(QorTpkJournalList* iJournal, QorListPtrQorGeometry& oGeometries);

  // Copies (cells are shared, never duplicated).
  static int Copy(const QorDomain_var& iDomain, const QorBody_var& iBody, QorDomain_var& oDomain);
  static int Copy(const QorDomain_var& iDomain, const QorBody_var& iBody);
  // A new body of the source's factory when the target is empty.
  static int CopyBody(const QorBody_var& iSource, QorBody_var& ioTarget);

  // Cells of one dimension, once per use.
  static int ExtractCell(const QorBody_var& iBody, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(QorBody* iBody, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(const QorListPtrQorGeometry& iObjects, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(const QorListPtrQorCell& iCells, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(const QorGeometry_var& iObject, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(const QorCell_var& iCell, QorListPtrQorCell& oCells, short iDimension);
  static int ExtractCell(const QorDomain_var& iDomain, QorListPtrQorCell& oCells, short iDimension);
  // Domains of one dimension copied into the target (found through the bounding domains of higher ones).
  static int ExtractDomain(const QorBody_var& iSource, const QorBody_var& iTarget, short iDimension);
  static int ExtractDomain(const QorDomain_var& iDomain, const QorBody_var& iTarget, short iDimension);

  // Removes every use of the cell in all the body's domains (searched through the bounding domains);
  // 1 when a use was removed, 0 otherwise.
  static int RemoveCell(const QorCell_var& iCell, const QorBody_var& iBody);
  static int RemoveCell(const QorCell_var& iCell, const QorDomain_var& iDomain);

  // 1 when the body holds exactly one domain and it is a valid (connected, closed) wire.
  static unsigned char WireBodyIsValid(const QorBody_var& iBody);
  static unsigned char WireIsValid(const QorWire_var& iWire);
  // The bounding domains of the cells that the cell bounds in the body, or every domain of the body
  // when it bounds none. Answers 0.
  static long getBoundedDomains(const QorCell_var& iCell, const QorBody_var& iBody, QorListPtrQorDomain& oDomains);
  // The edge curves of the body's wires, each with one more reference (the caller releases them), with
  // the product of the edge's orientations on its curve and in its wire.
  static int GetCurves(const QorBody_var& iWireBody, QorListPtrQorCurve& oCurves, QorRawCollint& oOrientations);
  static int GetFacesSupportedTheEdge(const QorEdge_var& iEdge, const QorBody_var& iBody, QorListPtrQorCell& oFaces);
  // The first volume of the body that the face bounds; 0 when none.
  static int GetVoluneOfTheFaceSupportedTheEdge(const QorFace_var& iFace, const QorBody_var& iBody,
                                                QorVolume_var& oVolume);
  // The same search, answering 1 in both cases.
  static int GetVoluneFromFace(const QorFace_var& iFace, const QorBody_var& iBody, QorVolume_var& oVolume);

  // Sheet-metal results. A face is a top or bottom face when one of its grandfathers in the feature's
  // naming scope is labelled from the sheet's bottom or top ('1' or '2'), a side face when it has
  // grandfathers and none is, unknown otherwise. 0 when the feature has no scope. A face of the pieces the
  // feature's result keeps beside it (its side result) is read in the side result's scope.
  static int IsATopBottomFace(const QorFace_var& iFace, const QorISpecObject_var& iFeature, QorShFaceType& oType);
  // The same on a naming scope given directly.
  static int IsATopBottomFace(const QorFace_var& iFace, const QorBrpScope* iScope, QorShFaceType& oType);
  // The first top or bottom face that the edge bounds in the body.
  static int GetFaceSupportedTheEdge(const QorEdge_var& iEdge, const QorBody_var& iBody,
                                     const QorISpecObject_var& iFeature, QorFace_var& oFace);
  // The edges that each boundary reference designates in the feature's result; 0 at the first reference
  // designating nothing (what was appended before stays).
  static int CreateAListOfEdgesFromListSpecObjects(const QorListValQorISpecObject_var& iReferences,
                                                   QorISpecObject_var iFeature, QorListPtrQorCell& oCells);
  // A wire body of the edges the references designate in the feature's folded input result, each with its
  // stable orientation (first form) or with the given orientations (second form); 0 when no edge resolved
  // or an orientation cannot be found.
  static int CreateAWireFromList(const QorGeoFactory_var& iFactory, const QorISpecObject_var& iFeature,
                                 const QorListValQorISpecObject_var& iReferences, QorBody_var& oBody);
  static int CreateAWireFromList(const QorGeoFactory_var& iFactory, const QorISpecObject_var& iFeature,
                                 const QorListValQorISpecObject_var& iReferences, QorRawCollint iOrientations,
                                 QorBody_var& oBody);
  // Orientation of the edge in its top or bottom face times that face's orientation in its volume.
  static int GetStabilisedOrientationOfEdge(const QorEdge_var& iEdge, QorBody_var iBody, QorISpecObject_var iFeature,
                                            short& oOrientation);
  // The first edge of the guide's first domain closer to the point than the resolution, with its
  // orientation in the domain.
  static int FindCommonEdgeGuideWithOriginProfile(QorGeoFactory* iFactory, const QorBody_var& iGuide,
                                                  const QorMathPoint& iPoint, QorEdge_var& oEdge, short& oOrientation);
  // The guide edge that the profile's start point (end -1) or else its end point (end 1) lies on.
  static int GetProfileOrientation(QorGeoFactory* iFactory, const QorBody_var& iGuide, const QorBody_var& iProfile,
                                   QorEdge_var& oEdge, short& oOrientation, short& oEnd);
  // The middle point of the edge, the direction away from the matter of its side face (first) and of
  // its top or bottom face (second). Answers 1.
  static int CreatePerpendicularPlaneFromEdge(const QorGeoFactory_var& iFactory, const QorEdge_var& iEdge,
                                              const QorBody_var& iBody, const QorISpecObject_var& iFeature,
                                              double oOrigin[3], double oFirst[3], double oSecond[3]);
  // Unit direction away from the matter of the face's volume at the projection of the point. Answers 1.
  static int GetVectorInverseMatter(const QorFace_var& iFace, const QorMathPoint& iPoint, const QorBody_var& iBody,
                                    QorMathDirection& oDirection);

  // A sketch on the plane of a planar face, holding the projection of each distinct edge of its loops (the
  // edges featurized for the feature, listed in oEdges); the face's orientation on its surface in
  // oOrientation. S_OK; E_FAIL without a sketch factory in the container or for a face on another surface
  // (the sketch then empty).
  static long createSketchFromFace(const QorIContainer_var& iContainer, const QorFace_var& iFace, const QorBody_var& iBody,
                                   const QorISpecObject_var& iFeature, short& oOrientation,
                                   QorListValQorISpecObject_var& oEdges, QorISpecObject_var& oSketch);

protected:
  static int GetOrientation(const QorCell_var& iCell, const QorDomain_var& iDomain, short& oOrientation);
  static int CopyTpkJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget);
  static int ReadTpkJournalLine(QorTpkJournalItem* iItem, int& oType, QorListPtrQorGeometry& oFirst,
                                QorListPtrQorGeometry& oSecond, QorTpkJournalInfo* iInfo);
};
#pragma GCC visibility pop
