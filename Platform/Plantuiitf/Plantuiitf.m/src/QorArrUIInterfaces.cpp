// Identifiers of the arrangement user-interface interfaces.
#include "Plantuiitf/QorIArrEdit.h"
#include "Plantuiitf/QorIArrLoopStartSymbol.h"

// Gives the arrangement edit, loop-start marker and editor-data interfaces their fixed
// identifiers, each as a child of QorBaseUnknown registered under "Plantuiitf".
QOR_IMPLEMENT_INTERFACE(QorIArrLoopStartSymbol, QorBaseUnknown, "{A3C5E7F9-2B4D-4F61-8A0C-1E3F5A7B9C2D}", "Plantuiitf")
QOR_IMPLEMENT_INTERFACE(QorIArrEditorData, QorBaseUnknown, "{B4D6F8A0-3C5E-4072-9B1D-2F406B8CAD3E}", "Plantuiitf")
QOR_IMPLEMENT_INTERFACE(QorIArrEdit, QorBaseUnknown, "{5D7F9A1B-4E6F-4183-AC2E-3A517C9DBE4F}", "Plantuiitf")
