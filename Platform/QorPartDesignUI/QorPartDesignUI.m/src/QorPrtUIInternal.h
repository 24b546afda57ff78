#pragma once
// Helpers shared by the part-design commands.
#include "QorMechanicalModeler/QorPartDesignFeature.h"

class QorError;
class QorCommand;
class QorNotification;
class QorStateCommand;

namespace QorPrtUI {
// A user default of part design (setting repository "PartDesign"), else the fallback.
double DefaultValue(const char* iName, double iFallback);
// The part-design feature factory of the container holding a feature (empty when none).
QorIPrtFactory_var FactoryOf(const QorISpecObject_var& iFeature);
// Shows an error through the command's error display and releases it.
void ShowError(QorCommand* iCommand, QorError* iError);
// Whether the command's sub-command ended by a cancel.
bool EndedCancelled(QorStateCommand* iCommand);
// A cancel of the user (not an interruption) undoes the command's changes.
void UndoOnUserCancel(QorStateCommand* iCommand, QorNotification* iNotification);
}  // namespace QorPrtUI
