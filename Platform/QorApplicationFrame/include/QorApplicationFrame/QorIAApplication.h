#pragma once
// Automation face of the application, answered by the frame (QorApplicationFrame::GetFrame()).
//   get_Documents: the documents collection of the session (one reference).
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

class QorIADocuments;
#define QorIAApplication_OPS(X) X(HRESULT, get_Documents, (QorIADocuments*& oDocuments), (oDocuments), )
QOR_DECLARE_INTERFACE(QorIAApplication, QorIABase, QorIAApplication_OPS)
#pragma GCC visibility pop
