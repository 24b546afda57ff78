// The unfolding's questions shared by the wall-like features.
#include "QorShfWallLike.h"

#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorISheetMetalParameters.h"
#include "QorIShfSolid.h"
#include "QorIShmFeature.h"
#include "QorShmGraph.h"

// Answers the unfolding's questions for wall-like features, mostly by passing them to QorShfTools
// with the right feature. Several methods start from SheetFeature, which takes the object itself
// if it is a sheet-metal feature, else its father, else the object again, so an object below the
// feature gives the same answers as the feature. Questions about bends get an empty value and the
// return code 0, where those answered here directly return 1.
QorISpecObject_var QorShfWallLikeMap::SheetFeature() const
{
  QorISpecObject_var self = Self();
  if (QorIShmFeature_var(static_cast<QorBaseUnknown*>(self))) return self;
  QorISpecObject_var father = QorShmFather(self);
  return father ? father : self;
}

int QorShfWallLikeMap::GetShePart(QorISpecObject_var& oShePart)
{
  oShePart = QorShfTools::GetShePartService(SheetFeature());
  return 1;
}

int QorShfWallLikeMap::GetTransfoType(int& oType)
{
  const QorISpecObject_var feature = SheetFeature();
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(feature)));
  QorISpecObject_var reference;
  if (parameters) parameters->GetReferenceFeature(reference);
  // Type 1 is for the part's reference feature alone; a missing parameter set or reference gives
  // 2.
  oType = reference && reference == feature ? 1 : 2;
  return 1;
}

int QorShfWallLikeMap::GetMapGraph(QorShmGraph* ioGraph)
{
  return QorShfTools::GetMapGraph(SheetFeature(), ioGraph, QorISpecObject_var());
}

// The faces come from the folded view's solid, restricted to this feature. Without that solid the
// list is left as the caller passed it, and the return is still 1.
int QorShfWallLikeMap::Faces(bool iTop, QorListPtrQorFace& oFaces)
{
  const QorISpecObject_var feature = SheetFeature();
  QorISpecObject_var folded;
  if (QorIShmFeature_var shm{static_cast<QorBaseUnknown*>(feature)}) shm->GetComponent(QorShmViewFolded, folded);
  QorIShfSolid_var solid(static_cast<QorBaseUnknown*>(folded));
  int count = 0;
  if (solid) {
    if (iTop) solid->GetTopFaces(feature, count, oFaces);
    else solid->GetBottomFaces(feature, count, oFaces);
  }
  return 1;
}

namespace {
// Resets the output to its default, a null handle, 0 or 0.0, so that a caller ignoring the 0
// returned does not read an old value.
template <class T> int Nothing(T& oValue)
{
  oValue = T();
  return 0;
}
}  // namespace

int QorShfWallLikeMap::GetWall1(QorISpecObject_var& oWall) { return Nothing(oWall); }
int QorShfWallLikeMap::GetWall2(QorISpecObject_var& oWall) { return Nothing(oWall); }
int QorShfWallLikeMap::GetBendAngle(double& oAngle) { return Nothing(oAngle); }
int QorShfWallLikeMap::GetBendLength(double& oLength) { return Nothing(oLength); }
int QorShfWallLikeMap::GetFirstOrientation(int& oOrientation) { return Nothing(oOrientation); }
int QorShfWallLikeMap::GetSecondOrientation(int& oOrientation) { return Nothing(oOrientation); }

int QorShfWallLikeMap::IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked)
{
  return QorShfTools::IsALinkedFace(iFace, iFeature, oLinked);
}

int QorShfWallLikeMap::GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
{
  return QorShfTools::GetTransfo(SheetFeature(), iFeature, oTransfo);
}

int QorShfWallLikeMap::GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo)
{
  // Cleared first, so a list the caller already held cannot be taken for the answer.
  oListTransfo = QorIShmMapListTransfo_var();
  return QorShfTools::GetListTransfo(SheetFeature(), iFeature, oListTransfo);
}
