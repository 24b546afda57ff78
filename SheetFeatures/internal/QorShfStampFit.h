#pragma once
// Why a stamp, or an instance of a pattern of stamps, cannot be pressed where it stands, in terms the user
// can act on: its form reaching past the edge of the sheet (asked before it is pressed), or its punch meeting
// the form of a stamp pressed before it (asked when the stamping fails; the stamping operator's own diagnostic
// stays where no such cause is found).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <string>
#include <vector>

class QorError;

// Where a stamp's form goes at a place: the box of its punch moved there, grown by the sheet's thickness (the
// formed sheet wraps the punch), the box of the form the stamping makes beyond the sheet's far face, moved there
// (the grown box where the kernel cannot make that form), the place (the punch's centre on the stamping axis's
// plane, moved) and the stamping direction. Not known without a punch body or a thickness.
struct QorShfStampRegion {
  QorMathBox box;
  QorMathBox form;
  QorMathPoint at;
  QorMathDirection direction;
  bool known = false;
  bool onTheSheet = false;  // the punch's kind makes a form that must lie on the sheet
};
QorShfStampRegion QorShfStampRegionAt(const QorISpecObject_var& iStamp,
                                      const QorMathTransformation& iMove = QorMathTransformation());
// The regions at each of the moves, the stamp's form made once.
std::vector<QorShfStampRegion> QorShfStampRegionsAt(const QorISpecObject_var& iStamp,
                                                    const std::vector<QorMathTransformation>& iMoves);

// How a region's form lies on the sheet iSheet, across the stamping direction: 0 on it, 1 partly past its edge,
// 2 wholly off it (the form's box and the sheet's compared; 0 where the stamping direction runs along no axis,
// or for a punch whose form may pass the sheet: a user's body, a rib).
int QorShfRegionOffSheet(const QorShfStampRegion& iRegion, QorBody* iSheet);

// The nearest stamp or pattern of stamps before iFeature (the feature excluded) whose form meets the region;
// empty when none does.
QorISpecObject_var QorShfFormMet(const QorISpecObject_var& iFeature, const QorShfStampRegion& iRegion);

// Whether a failure of the stamping may be told by what keeps the stamp from its place: not an error the update
// engine acts on.
bool QorShfStampFaultToTell(QorError* iError);

// The place as the messages give it: "x, y, z" in mm.
std::string QorShfPlaceText(const QorMathPoint& iPoint);
#pragma GCC visibility pop
