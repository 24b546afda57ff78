#pragma once
// Messages of the arrangement commands: a modal message window with the catalogue's text. A headless
// session shows no window: each message is one entry of the message log (dialog "QorArrErrorHandler", key
// the message key, text "<catalogue>:<key>: <text>", the key standing for a text the catalogue lacks; at level
// 1, an error, the window is an error notice). Never blocks.
#pragma GCC visibility push(default)
class QorError;

class QorArrErrorHandler {
public:
  static void DisplayErrMsg(int iLevel, const char* iKey, const char* iCatalogue);
  // A caught error: its catalogue, key and message. The error stays the caller's.
  static void DisplayError(int iLevel, const QorError* iError);
};
#pragma GCC visibility pop
