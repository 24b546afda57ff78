#pragma once
// Bodies shown as surfacic representations: each face of the body tessellated at the display accuracy
// (QorVisAccuracy.h, sized on the body's bounding radius) as one exact face with its edges, plus levels
// of detail at 4 and 16 times that sag. The body's own kernel shape is not changed.
#pragma GCC visibility push(default)
class QorBody;
class QorSurfacicRep;

// New representation (the caller owns it), null when the body has no face or when this library was built
// without the geometry framework.
QorSurfacicRep* QorBuildBodyRep(QorBody* iBody, int iLODCount = 2);
#pragma GCC visibility pop
