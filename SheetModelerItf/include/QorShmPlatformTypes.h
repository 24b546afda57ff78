#pragma once
// Platform types that the sheet-metal interfaces name, declared ahead of the platform's own headers.
//
// The interfaces take and give these types by reference, by pointer or as handles, so their names are
// enough here; the libraries that implement or call the interfaces include the platform's full headers,
// which declare the same names.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"

// Feature objects, attributes, containers and knowledge parameters.
class QorISpecObject;
class QorISpecObject_var;
class QorISpecAttribute;
class QorISpecAttribute_var;
class QorIContainer;
class QorIContainer_var;
class QorIRweParm;
class QorIRweParm_var;
class QorIDesignTable;
class QorIDesignTable_var;

using QorListValQorISpecObject_var = QorListVal<QorISpecObject_var>;
using QorListValQorISpecAttribute_var = QorListVal<QorISpecAttribute_var>;
using QorListValQorBaseUnknown_var = QorListVal<QorBaseUnknown_var>;

// Mathematics.
class QorMathPoint;
class QorMathVector;
class QorMathDirection;
class QorMathPlane;
class QorMathAxis;
class QorMathTransformation;

// Geometry, topology and topological journals.
class QorGeoFactory;
class QorGeoFactory_var;
class QorBody;
class QorBody_var;
class QorFace;
class QorFace_var;
class QorWire;
class QorWire_var;
class QorCurve;
class QorSurface;
class QorPlane;
class QorPlane_var;
class QorI2DCircle;
class QorI2DCircle_var;
class QorITpkContainer;
class QorITpkContainer_var;
class QorIBRepAccess;
class QorIBRepAccess_var;
class QorTpkJournalList;

using QorListPtrQorFace = QorListPtr<QorFace>;
using QorListPtrQorCurve = QorListPtr<QorCurve>;
using QorListPtrQorSurface = QorListPtr<QorSurface>;

// Mechanical modeler.
class QorMfErrUpdate;
#pragma GCC visibility pop
