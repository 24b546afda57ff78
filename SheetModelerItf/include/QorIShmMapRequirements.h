#pragma once
// QorIShmMapRequirements: what the unfolding needs to know of a feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order. The last 1 follow the first 15 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIShmMapRequirements_OPS(X) \
  X(int, GetTransfoType, (int& oType), (oType), ) \
  X(int, GetMapGraph, (QorShmGraph* ioGraph), (ioGraph), ) \
  X(int, GetAxis, (QorMathAxis& oAxis), (oAxis), ) \
  X(int, GetThickness, (double& oThickness), (oThickness), ) \
  X(int, GetTopFaces, (QorListPtrQorFace& oFaces), (oFaces), ) \
  X(int, GetBottomFaces, (QorListPtrQorFace& oFaces), (oFaces), ) \
  X(int, GetWall1, (QorISpecObject_var& oWall), (oWall), ) \
  X(int, GetWall2, (QorISpecObject_var& oWall), (oWall), ) \
  X(int, GetBendAngle, (double& oAngle), (oAngle), ) \
  X(int, GetBendLength, (double& oLength), (oLength), ) \
  X(int, GetFirstOrientation, (int& oOrientation), (oOrientation), ) \
  X(int, GetSecondOrientation, (int& oOrientation), (oOrientation), ) \
  X(int, IsALinkedFace, \
    (QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked), \
    (iFace, iFeature, oLinked), ) \
  X(int, GetListTransfo, (QorIShmMapListTransfo_var& oListTransfo), (oListTransfo), ) \
  X(int, GetTransfo, \
    (const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo), \
    (iFeature, oTransfo), ) \
  X(int, GetListTransfo, \
    (const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo), \
    (iFeature, oListTransfo), )

QOR_DECLARE_INTERFACE(QorIShmMapRequirements, QorBaseUnknown, QorIShmMapRequirements_OPS)
#pragma GCC visibility pop
