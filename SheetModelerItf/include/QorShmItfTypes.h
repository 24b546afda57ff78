#pragma once
// Types shared by the interfaces of the sheet-metal modeler.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "QorShmPlatformTypes.h"

class QorError;

// Views of a sheet-metal part and of its features; passed as int.
typedef int QorShmViewKind;
enum : int {
  QorShmViewFolded = 0,          // folded (FD)
  QorShmViewFlat = 1,            // flattened, the flat pattern (FP)
  QorShmViewUnmergedFolded = 2,  // unmerged folded (UMFD)
  QorShmViewUnmergedFlat = 3,    // unmerged flattened (UMFP)
  QorShmViewNotChosen = 4        // while startups are made, before a choice is read
};

// Kind of a stored fold/unfold transformation; passed as int.
typedef int QorShmMapTransfoType;
enum : int {
  QorShmTransfoNone = 0,       // a feature without transformation of its own (stamp)
  QorShmTransfoReference = 1,  // the part's reference wall
  QorShmTransfoRigid = 2,      // "MapTransfoRig"
  QorShmTransfoCylindric = 3,  // "MapTransfoCyl"
  QorShmTransfoSwept = 4       // "MapTransfoSwept"
};

// The unfolding graph of a part (mapping library).
class QorShmGraph;

// Handles of this library's interfaces named before their own declaration.
class QorIShmMapListTransfo_var;
class QorIShmMapTransfo_var;
class QorIShmShapeFeatureBody_var;
#pragma GCC visibility pop
