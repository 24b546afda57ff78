/*
 * Expands one table of operations into the interface through which a wall's plane, angle, axis and
 * parameters feature are reached, with results returned through reference parameters beside an
 * int.
 */
#pragma once
// QorIWall: the planar sheet-metal wall.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIWall_OPS(X) \
  X(int, GetShePart, (QorISpecObject_var& oShePart), (oShePart), ) \
  X(int, GetAxis, (QorMathAxis& oAxis), (oAxis), ) \
  X(int, SetWallOnEdge, (), (), ) \
  X(int, IsWallOnEdge, (unsigned char& oWallOnEdge), (oWallOnEdge), ) \
  X(int, SetAngleParm, (const QorISpecObject_var& iParm), (iParm), ) \
  X(int, GetAngle, (double& oAngle), (oAngle), ) \
  X(int, GetAngleParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, SetPlane, (const QorISpecObject_var& iPlane), (iPlane), ) \
  X(int, GetPlane, (QorISpecObject_var& oPlane), (oPlane), ) \
  X(int, GetListTransfo, (QorIShmMapListTransfo_var& oListTransfo), (oListTransfo), )

// A row inserted before GetListTransfo would shift that operation from 10th to 11th place for
// callers already built.
QOR_DECLARE_INTERFACE(QorIWall, QorBaseUnknown, QorIWall_OPS)
#pragma GCC visibility pop
