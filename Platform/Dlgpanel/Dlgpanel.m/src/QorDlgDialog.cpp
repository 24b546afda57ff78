// Windows: dialog boxes, frame dialogs, notify windows and file dialogs.
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Implements the box-style windows of the dialog tree: the base box and its frame, notify and file
// variants. Each User method first runs CheckUserInput and answers its refusal text; otherwise it
// opens a transaction, emits the matching notification and answers an empty string. The variants
// reuse the notifications made in the base constructor and start hidden, so a box must be shown
// before a user action can succeed. A notify window instead takes its answer from the message log.
QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgDialog, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgDialog::QorDlgDialog(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle)
{
  _ok = MakeNotification(new QorDiaOKNotification);
  _cancel = MakeNotification(new QorDiaCANCELNotification);
  _apply = MakeNotification(new QorDiaAPPLYNotification);
  _close = MakeNotification(new QorWindCloseNotification);
  // The base class starts dialogs as shown, so a box has to hide itself here. Overrides in derived
  // classes do not run from this constructor.
  SetVisibility(QorDlgHidden);
}

QorDlgDialog::~QorDlgDialog() = default;

std::string QorDlgDialog::GetValueText()
{
  std::string s;
  if (_okSensitivity == QorDlgInsensitive) s += "ok-insensitive";
  return s;
}

std::string QorDlgDialog::UserOK()
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  // OK has its own sensitivity, apart from that of the box: an insensitive OK blocks this action
  // but leaves Cancel, Apply and Close usable.
  if (_okSensitivity == QorDlgInsensitive) return "OK is insensitive";
  // Opened only after the checks, so a refused action starts no transaction; it stays alive until
  // the return and so spans the whole emit.
  QorDiaTransaction t;
  Emit(_ok);
  return "";
}

std::string QorDlgDialog::UserCancel()
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  QorDiaTransaction t;
  Emit(_cancel);
  return "";
}

std::string QorDlgDialog::UserApply()
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  // Tested after the input check, so a hidden box is reported as hidden even when it has no Apply
  // button.
  if (!HasApply()) return "no Apply button";
  QorDiaTransaction t;
  Emit(_apply);
  return "";
}

std::string QorDlgDialog::UserClose()
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  QorDiaTransaction t;
  Emit(_close);
  return "";
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmDialog, QorDlgDialog, QorKindClass, "QorNull", "Dlgpanel")
QorFrmDialog::QorFrmDialog(QorDialog* iParent, const QorString& iName, int iStyle) : QorDlgDialog(iParent, iName, iStyle)
{
}
QorFrmDialog::~QorFrmDialog() = default;

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgNotify, QorDlgDialog, QorKindClass, "QorNull", "Dlgpanel")
QorDlgNotify::QorDlgNotify(QorDialog* iParent, const QorString& iName, int iStyle) : QorDlgDialog(iParent, iName, iStyle)
{
}
QorDlgNotify::~QorDlgNotify() = default;

std::string QorDlgNotify::GetValueText()
{
  return _text.IsEmpty() ? std::string() : std::string("text=\"") + _text.CastToCharPtr() + "\"";
}

int QorDlgNotify::DisplayBlocked(const QorUnicodeString& iText, const QorUnicodeString& iTitle, const std::string& iKey)
{
  QorDiaTransaction t;
  _text = iText;
  SetVisibility(QorDlgShown);
  // The message is logged before an answer is taken, under the dialog's name and with the caller's
  // key.
  QorMessageLog::Get().Append(GetName().ToStdString(), iTitle.CastToCharPtr(), iText.CastToCharPtr(), GetStyle(), iKey);
  int answer = QorMessageLog::Get().TakeAnswer(1);
  // The user closes the window: OK (answer 1), else Cancel.
  Emit(answer == 1 ? GetDiaOKNotification() : GetDiaCANCELNotification());
  // The raw answer goes back to the caller: 3, for example, emits Cancel but still returns 3.
  return answer;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmNotify, QorDlgNotify, QorKindClass, "QorNull", "Dlgpanel")
QorFrmNotify::QorFrmNotify(QorDialog* iParent, const QorString& iName, int iStyle) : QorDlgNotify(iParent, iName, iStyle)
{
}
QorFrmNotify::~QorFrmNotify() = default;

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgFile, QorDlgDialog, QorKindClass, "QorNull", "Dlgpanel")
QorDlgFile::QorDlgFile(QorDialog* iParent, const QorString& iName, int iStyle) : QorDlgDialog(iParent, iName, iStyle) {}
QorDlgFile::~QorDlgFile() = default;

void QorDlgFile::SetFilterStrings(const QorUnicodeString* iTitles, const QorUnicodeString* iPatterns, int iCount)
{
  _titles.clear();
  _patterns.clear();
  for (int i = 0; i < iCount; ++i) {
    // A null array yields empty strings, which keeps both lists the same length; GetValueText
    // relies on that when it indexes them together.
    _titles.push_back(iTitles ? iTitles[i] : QorUnicodeString());
    _patterns.push_back(iPatterns ? iPatterns[i] : QorUnicodeString());
  }
}

// With titles Text and All, patterns *.txt and *, and active filter 1, the result is
// filters=[Text:*.txt,*All:*].
std::string QorDlgFile::GetValueText()
{
  std::string s = "filters=[";
  for (size_t i = 0; i < _titles.size(); ++i) {
    if (i) s += ",";
    if (int(i) == _activeFilter) s += "*";
    s += std::string(_titles[i].CastToCharPtr()) + ":" + _patterns[i].CastToCharPtr();
  }
  s += "]";
  if (!_selection.IsEmpty()) s += std::string(" selection=\"") + _selection.CastToCharPtr() + "\"";
  return s;
}

std::string QorDlgFile::UserChoose(const QorUnicodeString& iPath)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  QorDiaTransaction t;
  // Stored before the emit so that OK callbacks already read the new path; a refused choice keeps
  // the previous one.
  _selection = iPath;
  Emit(GetDiaOKNotification());
  return "";
}
