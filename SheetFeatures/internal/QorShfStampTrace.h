#pragma once
// What a stamp leaves in the unmerged folded (2), unmerged flattened (3) and flattened (1) views: the
// outline of its scar cut into the wall's faces, and the developed hole of an extruded hole.
#pragma GCC visibility push(default)
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorShfBuild.h"

#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"

// The bodies of views 2, 3 and 1 in this order, each with the journal from its view's input. A step
// that changes a body replaces it here; the bodies belong to the run.
struct QorShfFlatViews {
  QorBody* body[3] = {nullptr, nullptr, nullptr};
  QorTpkJournalList* journal[3] = {nullptr, nullptr, nullptr};
};

// The wall whose face a sketch lies on (the sketch's support is a face reference of the wall or of one
// of its components); empty otherwise.
QorISpecObject_var QorShfWallUnderSketch(const QorISpecObject_var& iSketch);

// Cuts the outline of the scar (the outer loop of its first face) into the wall's domains of view 2;
// with the wall's stored transformation, the moved outline into the wall's domains of view 3 and into
// the whole of view 1. The faces inside the outline in views 2 and 1 are recorded as made from the
// cells of iFollowed (the stamp's formed sheet). Nothing without a scar face.
void QorShfTraceScar(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     const QorIShmMapTransfo_var& iTransfo, QorBody* iScar, QorBody* iFollowed,
                     QorShfFlatViews& ioViews);

// Cuts the developed hole of an extruded hole, a disc of radius iRadius about the stamping axis through
// the thickness, out of the three views through the flattening of negative features. Raises "Build of
// Flat Pattern Stamp : Invalid developed hole." unless the radius exceeds the geometry's resolution.
void QorShfCutDevelopedHole(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorIShmMapRequirements_var& iRequirements, double iRadius, double iThickness,
                            const QorMathPoint& iOrigin, const QorMathDirection& iDirection,
                            QorShfFlatViews& ioViews);
#pragma GCC visibility pop
