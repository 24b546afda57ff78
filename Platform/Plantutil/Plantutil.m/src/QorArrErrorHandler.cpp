// Messages of the arrangement commands, through the message log of the session's blocking windows.
#include "Plantutil/QorArrErrorHandler.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorDialogEngine/QorMessageLog.h"

#include <string>

namespace {
// Turns message keys and caught errors into message log entries. Both entry points map their level
// here: level 1 becomes the error notice style, and other levels pass through as the style itself.
int StyleOf(int iLevel) { return iLevel == 1 ? QorMessageErrorNotice : iLevel; }
}  // namespace

void QorArrErrorHandler::DisplayErrMsg(int iLevel, const char* iKey, const char* iCatalogue)
{
  // Null arguments become empty strings, since a std::string cannot be built from null.
  const std::string key = iKey ? iKey : "", catalogue = iCatalogue ? iCatalogue : "";
  std::string text = QorMsgCatalog::BuildMessage(catalogue.c_str(), key.c_str(), nullptr, 0, QorUnicodeString(key.c_str())).ToUtf8();
  QorMessageLog::Get().Append("QorArrErrorHandler", catalogue, catalogue + ":" + key + ": " + text, StyleOf(iLevel), key);
}

void QorArrErrorHandler::DisplayError(int iLevel, const QorError* iError)
{
  if (!iError) return;
  QorMessageLog::Get().AppendError("QorArrErrorHandler", "Error", iError, StyleOf(iLevel));
}
