#pragma once
// What a stamp leaves in the unmerged folded (2), unmerged flattened (3) and flattened (1) views: the
// outline of its scar cut into the wall's faces, and the developed hole of an extruded hole.
#pragma GCC visibility push(default)
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorShfBuild.h"

#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathTransformation.h"

#include <functional>
#include <vector>

// The bodies of views 2, 3 and 1 in this order, each with the journal from its view's input. A step
// that changes a body replaces it here; the bodies belong to the run.
struct QorShfFlatViews {
  QorBody* body[3] = {nullptr, nullptr, nullptr};
  QorTpkJournalList* journal[3] = {nullptr, nullptr, nullptr};
};

// A flat-pattern pass of a feature over views 2, 3 and 1: each view starts from the domains of its input
// result in[i] (marks kept in the unmerged views), the step changes them, and each is stored as the
// output result out[i] through the feature's report, made from its input and, in views 2 and 1, iSource.
void QorShfFlatViewsPass(QorShfFlatRun& ioRun, const QorISpecObject_var& iFeature, const QorISpecObject_var iIn[3],
                         const QorISpecObject_var iOut[3], const QorISpecObject_var& iSource,
                         const std::function<void(QorShfFlatViews&)>& iStep);

// The feature whose result holds the face a sketch lies on (the father of a build component); empty
// when the sketch's support is no face reference.
QorISpecObject_var QorShfFeatureUnderSketch(const QorISpecObject_var& iSketch);
// The wall whose face a sketch lies on (the sketch's support is a face reference of the wall or of one
// of its components); empty otherwise.
QorISpecObject_var QorShfWallUnderSketch(const QorISpecObject_var& iSketch);

// Cuts the outline of the scar (the outer loop of its first face, moved by iMove) into the wall's domains
// of view 2; with the wall's stored transformation, the moved outline into the wall's domains of view 3
// and into the whole of view 1. The faces inside the outline in views 2 and 1 are recorded as made from
// the cells of iFollowed (the formed sheet). Nothing without a scar face.
void QorShfTraceScar(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     const QorIShmMapTransfo_var& iTransfo, QorBody* iScar, const QorMathTransformation& iMove,
                     QorBody* iFollowed, QorShfFlatViews& ioViews);

// Cuts the developed hole of an extruded hole, a disc of radius iRadius about the stamping axis through
// the thickness, out of the three views through the flattening of negative features. Raises "Build of
// Flat Pattern Stamp : Invalid developed hole." unless the radius exceeds the geometry's resolution.
void QorShfCutDevelopedHole(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorIShmMapRequirements_var& iRequirements, double iRadius, double iThickness,
                            const QorMathPoint& iOrigin, const QorMathDirection& iDirection,
                            QorShfFlatViews& ioViews);

// What a stamp brings to views 2, 3 and 1 at each of the places (the stamp's own place moved by each
// transformation): its trace when its punch's sketch lies on a wall's face, and the developed hole of an
// extruded hole. iFollowed is the formed sheet the inside faces come from.
void QorShfStampInFlatViews(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorISpecObject_var& iStamp, const std::vector<QorMathTransformation>& iPlaces,
                            QorBody* iFollowed, QorShfFlatViews& ioViews);
#pragma GCC visibility pop
