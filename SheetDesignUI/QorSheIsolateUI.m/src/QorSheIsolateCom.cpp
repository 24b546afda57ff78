// The isolate command of the features' contextual menus: one empty step, the part unchanged.
#include "SheetDesignUI/QorSheTools.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorDialogEngine/QorStateCommand.h"

class QorSheIsolateCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorSheIsolateCom)
public:
  QorSheIsolateCom() : QorStateCommand("QorSheIsolateCom", QorCommandModeExclusive), _error(new QorSheErrorPanel)
  {
    SetRepeatMode(0);
  }
  ~QorSheIsolateCom() override { _error->Release(); }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorSheIsolateCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
  }
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  void BuildGraph() override
  {
    QorDialogState* state = GetInitialState("ProfState");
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

private:
  QorSheErrorPanel* _error;
};
QOR_IMPLEMENT_CLASS(QorSheIsolateCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheIsolateCom)
