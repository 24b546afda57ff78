// Identifiers of the arrangement markers.
#include "Plantitf/QorIArrMarkers.h"

// Each marker needs a GUID of its own, since an object is recognised by the marker it answers to.
QOR_IMPLEMENT_INTERFACE(QorIArrGrid, QorBaseUnknown, "{B8BCE423-324B-43B0-96D5-55FCD99DEE86}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrNet, QorBaseUnknown, "{07D1FF9F-2A67-4ED3-851A-F5CF47852B6C}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrObjectVisu, QorBaseUnknown, "{9E41E4FB-2784-495D-9137-58552E2B87C2}", "Plantitf")
