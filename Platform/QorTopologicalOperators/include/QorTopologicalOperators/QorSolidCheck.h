#pragma once
// Whether a body's solids are valid solids as the kernel's checker sees them, at a cost of a few milliseconds on
// a part of some hundred faces: each solid's shells closed (every edge bounded twice, a seam once by its face)
// and oriented alike (every edge used once forward and once reversed), and the solid's shells neither inverted
// nor nested wrongly. The faces' own geometry (their wires in their surfaces, the curves against the surfaces) is
// not checked. A body without solids is valid; a kernel failure while checking makes the body invalid.
#pragma GCC visibility push(default)
class QorBody;

bool QorTopSolidsValid(QorBody* iBody);
#pragma GCC visibility pop
