// The isolate command of the features' contextual menus: one empty step, the part unchanged.
#include "QorSheFeatureCom.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorDialogEngine/QorStateCommand.h"

// The command takes no input and needs no undo: it goes from its first state straight to its end.
class QorSheIsolateCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheIsolateCom)
public:
  QorSheIsolateCom() : QorSheStateCom("QorSheIsolateCom", QorCommandModeExclusive) {}
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  void BuildGraph() override
  {
    QorDialogState* state = GetInitialState("ProfState");
    // A null target ends the command. The condition is constantly true, so nothing has to be
    // picked or pressed before Isolate runs.
    AddTransition(state, nullptr, Condition([] { return true; }), Action(&QorSheIsolateCom::Isolate));
  }
  bool Isolate(void*)
  {
    try {
    } catch (QorError* e) {
      _error->DisplayError(e);
    }
    return true;
  }
};
QOR_IMPLEMENT_CLASS(QorSheIsolateCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheIsolateCom)
