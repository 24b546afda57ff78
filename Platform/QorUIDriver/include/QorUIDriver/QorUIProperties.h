#pragma once
// The user's property dialog: the objects are selected, then their properties asked for. The dialog
// ("QorPropertyDialog", one tab page per property editor) is then read and acted on through
// QorUISession::Dialog like any panel: OK commits the editors, Cancel leaves the objects as they were.
#pragma GCC visibility push(default)
#include "QorUIDriver/QorUISession.h"

#include <string>
#include <vector>

// Selects the objects (alias chains as QorUISession::PathTo reads them) and starts the properties
// command (QorEditPropertiesCmd of the library QorPropertyEditors, loaded on demand). Answers "" when
// the property dialog shows, else why not (an unknown object, nothing to show).
std::string EditProperties(QorUISession& ioSession, const std::vector<std::string>& iChains);
// The same with paths (the caller keeps its references).
std::string EditProperties(QorUISession& ioSession, const std::vector<QorPathElement*>& iPaths);
#pragma GCC visibility pop
