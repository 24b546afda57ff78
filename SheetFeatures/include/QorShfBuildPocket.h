#pragma once
// The other views of a negative feature (a cut-out, a pattern of cut-outs) derived from its result in the
// view it was defined in: what the feature removed there is carried through the stored transformations of
// the supports it cuts and removed from the feature's inputs in the three other views.
#pragma GCC visibility push(default)
#include "QorShmPlatformTypes.h"

class QorBody;

class QorShfBuildPocket {
public:
  virtual ~QorShfBuildPocket();
  // 1 when the three other results were built and stored; 0 when no feature holding stored
  // transformations precedes the feature (nothing stored, the other views keep their results). Raises an
  // update error when a support exists but a result the derivation needs is missing, so that no view is
  // left stale silently; errors of the mapping propagate.
  static int BuildNegativeFeature(QorISpecObject_var& ioFeature);
  // The same for a feature that cuts the pieces with its tool (iTool: the cut-out's prism, taken over) without
  // a result of its own in the definition view: the unmerged views are cut, and both merged views are made
  // when read, the pieces put together.
  static int BuildNegativeFeature(QorISpecObject_var& ioFeature, QorBody* iTool);
  // The pieces a negative feature cuts with its tool: the unmerged view of the view it is defined in, when a
  // support precedes it and that view holds pieces; null otherwise (the feature is then part design's on the part).
  static QorBody* PiecesToCut(const QorISpecObject_var& iFeature);
  // A cut-out made through the sheet goes through it whatever sets the thickness. While its depth (its one
  // limit, a length) is the sheet's thickness, the cut-out records that thickness; a depth still equal to the
  // recorded thickness when the sheet has another one takes the new thickness; a depth given another value
  // drops the record, and stays; so does a depth given before that the thickness comes to (the depth of the
  // cut-out's last build is kept with it). Called when the cut-out is made and at each of its builds.
  static void FollowTheThickness(const QorISpecObject_var& iCutOut);
};
#pragma GCC visibility pop
