#pragma once
// Kernel-shape adapter: the surfacic representation of a shape of the geometric kernel, given through an
// opaque pointer so that callers need no kernel headers. iShape points to a TopoDS_Shape (Open CASCADE);
// it is copied before tessellation, so the caller's shape is not changed.
#pragma GCC visibility push(default)
class QorSurfacicRep;

// New representation (the caller owns it); null when the shape is null or has no face.
QorSurfacicRep* QorBuildShapeRep(const void* iShape, int iLODCount = 2);
#pragma GCC visibility pop
