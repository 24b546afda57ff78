// The user's property dialog.
#include "QorUIDriver/QorUIProperties.h"

#include "Dlgpanel/QorDialog.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElement.h"

#include <algorithm>

namespace {
// The window name by which EditProperties recognises the dialog that its command opened.
const char* const kPropertyDialog = "QorPropertyDialog";

QorCSO* CurrentCSO()
{
  QorDiaNoEngine* engine = QorUISession::GetEngine();
  return engine ? engine->GetCSO() : nullptr;
}
}  // namespace

std::string EditProperties(QorUISession& ioSession, const std::vector<QorPathElement*>& iPaths)
{
  if (iPaths.empty()) return "nothing selected";
  QorCSO* cso = CurrentCSO();
  if (!cso) return "no selection set";
  {
    // The block ends this transaction before StartCommand, which opens one of its own. The command
    // then starts on a filled selection set.
    QorDiaTransaction t;
    cso->Empty();
    for (QorPathElement* p : iPaths)
      if (p) cso->AddElement(p, 0);
    cso->EndAddElements();
  }
  // The message count and the window list are taken before the start, so that afterwards a new
  // dialog or a new message can be told from an older one.
  int logged = QorMessageLog::Get().GetCount();
  std::vector<QorDialog*> before = QorDialog::ListWindows();
  std::string why = ioSession.StartCommand("QorPropertyEditors", "QorEditPropertiesCmd");
  if (!why.empty()) return why;
  // The dialog of this command (one opened before may still show).
  for (QorDialog* w : QorDialog::ListWindows())
    if (w->GetName() == kPropertyDialog && w->IsShown() &&
        std::find(before.begin(), before.end(), w) == before.end())
      return "";
  if (QorMessageLog::Get().GetCount() > logged) return QorMessageLog::Get().GetEntries().back().text;
  return "no property dialog";
}

std::string EditProperties(QorUISession& ioSession, const std::vector<std::string>& iChains)
{
  std::vector<QorPathElement*> paths;
  std::string why;
  // The chains are resolved before the selection set is touched, so a bad chain leaves the
  // selection as it was. The loop stops at the first failure, and the paths collected so far are
  // released below in either case.
  for (const std::string& c : iChains) {
    std::string err;
    QorPathElement* p = ioSession.PathTo(c, &err);
    if (!p) {
      why = err.empty() ? "no object " + c : err;
      break;
    }
    paths.push_back(p);
  }
  if (why.empty()) why = EditProperties(ioSession, paths);
  for (QorPathElement* p : paths) p->Release();
  return why;
}
