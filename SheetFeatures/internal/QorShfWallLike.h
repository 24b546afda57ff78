#pragma once
// What the wall-like features (walls, flanges, rolled walls) share: the unfolding's questions
// (QorIShmMapRequirements) for a feature that moves as one piece.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorShmGraph;

// A wall-like feature has none of a bend's walls, angle, length or orientations (each answers empty, 0);
// its top and bottom faces are those its folded component's solid names for it; it stays in place in the
// unfolding (type 1) when it is the part's reference feature and moves (2) otherwise. A derived class
// answers the axis, the thickness and its own transformation list.
class QorShfWallLikeMap : public QorExtensionAdapter {
public:
  // The sheet-metal part the feature belongs to; 1.
  int GetShePart(QorISpecObject_var& oShePart);
  int GetTransfoType(int& oType);
  int GetMapGraph(QorShmGraph* ioGraph);
  int GetTopFaces(QorListPtrQorFace& oFaces) { return Faces(true, oFaces); }
  int GetBottomFaces(QorListPtrQorFace& oFaces) { return Faces(false, oFaces); }
  int GetWall1(QorISpecObject_var& oWall);
  int GetWall2(QorISpecObject_var& oWall);
  int GetBendAngle(double& oAngle);
  int GetBendLength(double& oLength);
  int GetFirstOrientation(int& oOrientation);
  int GetSecondOrientation(int& oOrientation);
  int IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked);
  int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo);
  // Empties the list first.
  int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo);

protected:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // The sheet-metal feature the answers are about: the object itself, or the father of a component.
  virtual QorISpecObject_var SheetFeature() const;

private:
  int Faces(bool iTop, QorListPtrQorFace& oFaces);
};

#pragma GCC visibility pop
