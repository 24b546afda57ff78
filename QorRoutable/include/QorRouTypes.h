#pragma once
// Value types, enumerations, handles and lists shared by the routable interfaces.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"

// Platform handles the interfaces only carry.
class QorIRweParm_var;   // knowledge parameter
class QorIConnector_var; // platform connector

class QorIRouObject_var;
class QorIRouProduct_var;
class QorIRouFactory_var;
class QorIRouSubObject_var;
class QorIRouNode_var;
class QorIRouSegment_var;
class QorIRouString_var;
class QorIRouSegmentsString_var;
class QorIRouSection_var;
class QorIRouRoundSection_var;
class QorIRouRectSection_var;
class QorIRouConnection_var;
class QorIRouNetworkConnection_var;
class QorIRouBranchConnection_var;
class QorIRouEndConnection_var;
class QorIRouPartConnection_var;
class QorIRouNetworkConnectionEventSubscriber_var;
class QorIRouConnectable_var;
class QorIRouConnector_var;
class QorIRouLineConnector_var;
class QorIRouPointConnector_var;
class QorIRouPlaneConnector_var;
class QorIRouContour_var;
class QorIRouLinesLoop_var;
class QorIRouRectangle_var;
class QorIRouPrism_var;

// Lists of handles exported by RoutableItf (one reference per element).
QOR_DECLARE_LISTV(QorIRouConnection_var);
QOR_DECLARE_LISTV(QorIRouConnector_var);
QOR_DECLARE_LISTV(QorIRouContour_var);
QOR_DECLARE_LISTV(QorIRouLineConnector_var);
QOR_DECLARE_LISTV(QorIRouNode_var);
QOR_DECLARE_LISTV(QorIRouPrism_var);
QOR_DECLARE_LISTV(QorIRouSegment_var);

// Geometry status of a node.
enum QorRouNodeGeomStatus : int {
  QorRouGeomStatusNone = 0,                    // initial value of HasValidTurn before the check
  SuprtLinesIntAndCntrLinesInt = 1,            // support lines and centre lines intersect
  SuprtLinesColinearAndCntrLinesColinear = 2,  // support lines and centre lines are colinear
  SuprtLinesIntAndCntrLinesSkew = 3,           // support lines intersect, centre lines are skew
  SuprtLinesInt = 4,                           // support lines intersect
  SuprtLinesSkew = 5,                          // support lines 0.01 or more apart
  ExtremityNodeConnected = 6,                  // node at an end of its string
  AngleNotComputed = 7,                        // CalculateAngle computed nothing
  TurnFits = 8,                                // a turn of the node's radius fits between the segments
  TurnDoesNotFit = 9
};

// Display mode of a string (its "VisuMode" attribute; any int may be stored).
enum QorRouStringVisuMode : int {
  QorRouVisuNodePoints = 0,   // through the nodes' points, rectangular sections without height
  QorRouVisuCenterLine = 1,   // along the centre-line points, the display's own section height
  QorRouVisuRealSection = 2   // along the centre-line points, real section height (set by Initialize)
};

// Display mode of a prism: 0 flat (a slab of the display's own thickness), any other value solid.
enum QorRouPrismVisuMode : int { QorRouPrismVisuFlat = 0, QorRouPrismVisuSolid = 1 };

// Section type codes of QorIRouSection::GetSectionType.
enum QorRouSectionType : int { QorRouRectangularSectionType = 1, QorRouRoundSectionType = 2 };
#pragma GCC visibility pop
