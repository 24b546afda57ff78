#pragma once
// Placement shared by the punch and the die of a stamp: owned objects replaced on their attributes,
// the stamping axis held by an axis feature, the position on the support and the positioning sketch.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorBody;
class QorGeoFactory;

namespace QorShfStampPlacement {

// Deletes an object from its document through its container's copy-and-paste service.
void DeleteObject(const QorISpecObject_var& iObject);

// Stores iNew in the single attribute; the former object is deleted unless it is iNew itself. Empty
// iNew unsets the attribute. Nothing when the attribute is missing; answers whether it exists.
bool ReplaceOwned(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, const QorISpecObject_var& iNew);

// The values of a list attribute, empty ones included, in order.
void ReadList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorListValQorISpecObject_var& oList);
// Replaces the values of a list attribute: former values not in the new list are deleted from their
// document; the new ones become children of the feature. With iCreate the attribute is made when
// missing, else nothing happens then.
void ReplaceList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName,
                 const QorListValQorISpecObject_var& iList, bool iCreate);

// The axis feature held by "StampingDirection": set (direction, then origin) and read (normalised).
void SetAxis(const QorISpecObject_var& iFeature, const QorMathPoint& iOrigin, const QorMathDirection& iDirection);
bool GetAxis(const QorISpecObject_var& iFeature, QorMathPoint& oOrigin, QorMathDirection& oDirection);

// The geometry factory of the feature's part container, its resolution (1.0e-3 when none) and the
// sheet thickness of its part (0 when unread).
QorGeoFactory* Factory(const QorISpecObject_var& iFeature);
double Resolution(const QorISpecObject_var& iFeature);
double Thickness(const QorISpecObject_var& iFeature);

// The cells of the punch's body that open the stamp: the faces the user chose, else the punch's own.
QorListPtrQorCell OpenedCells(const QorISpecObject_var& iPunch);

// The unit direction of the line an edge reference (or a line) stands for; false when it is no line.
bool LineDirection(const QorISpecObject_var& iLine, QorMathDirection& oDirection);

// The feature holding a body feature's result: its last shape feature, else (a body pasted as a
// result holds no shape feature, its result is its input) the solid of its input result; null when
// the body has neither.
QorISpecObject_var ToolResult(const QorISpecObject_var& iBodyFeature);
// The only body of a body feature's tool result; null unless there is exactly one.
QorBody* ToolBody(const QorISpecObject_var& iBodyFeature);

// Projects ioPoint on the support (a face reference when iFaceReferences, else a geometric surface or
// a plane feature) and gives the support's normal there, turned by its orientation in the folded input
// of the feature's father. Platform errors of the computation are dropped: the outputs keep what was
// computed.
void SupportNormal(const QorISpecObject_var& iFeature, QorBaseUnknown* iSupport, bool iFaceReferences,
                   QorMathPoint& ioPoint, QorMathDirection& ioDirection);

// The first 2D point of the sketch; one is made at (0, 0) when iCreate and the sketch has none.
QorBaseUnknown_var FirstSketchPoint(const QorISpecObject_var& iSketch, bool iCreate);

// Moves the positioning point of the feature's sketch to iPoint; with a support, the sketch plane is
// placed through iPoint normal to the support (and the reference plane with it). Raises "PrtInt3"
// when the sketch has no 2D point, after closing its edition.
void MoveSketchToPoint(const QorISpecObject_var& iFeature, const QorMathPoint& iPoint);

}  // namespace QorShfStampPlacement
#pragma GCC visibility pop
