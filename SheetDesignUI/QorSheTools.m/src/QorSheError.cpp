// The sheet-metal input error, the preconditions of the commands and the error panel.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShmManageView.h"
#include "QorIShmPart.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"

#include <string>

// Reports why a sheet-metal command cannot run. A condition check takes the active part when it is
// constructed, and its tests either return 1 or raise an error, so callers need a try block and
// not a test for 0. QorSheError::Make finds the message key for an error number in the table
// below. A caught error goes to the panel's DisplayError, which shows its text and uses the error
// up.
static const QorErrDsc kSheErrors[] = {
    {0x20001, "SheInp1", "", ""},   {0x20002, "SheInp2", "", ""},   {0x20003, "SheInp3", "", ""},
    {0x20004, "SheInp4", "", ""},   {0x20005, "SheInp5", "", ""},   {0x20006, "SheInp6", "", ""},
    {0x20007, "SheInp7", "", ""},   {0x20008, "SheInp8", "", ""},   {0x20009, "SheInp9", "", ""},
    {0x20010, "SheInp10", "", ""},  {0x20011, "SheInp11", "", ""},  {0x20012, "SheInp12", "", ""},
    {0x20013, "SheInp13", "", ""},  {0x20014, "SheInp14", "", ""},  {0x20015, "SheInp15", "", ""},
    {0x20016, "SheInp16", "", ""},  {0x20017, "SheInp17", "", ""},  {0x20018, "SheInp18", "", ""},
    {0x20019, "SheInp19", "", ""},  {0x20023, "SheInp23", "", ""},  {0x20024, "SheInp24", "", ""},
    {0x20025, "SheInp25", "", ""},  {0x20026, "SheInp26", "", ""},  {0x20027, "SheInp27", "", ""},
    {0x20028, "SheInp28", "", ""},  {0x20029, "SheInp29", "", ""},
};

QOR_IMPLEMENT_ERROR(QorSheError, QorInputError, "SheetDesignUI", kSheErrors)

QorSheError* QorSheError::Make(unsigned int iId)
{
  // The hexadecimal digits of an id read like the decimal number in its key: SheInp10 is 0x20010,
  // not 0x2000A.
  for (const QorErrDsc& e : kSheErrors)
    if (e.id == iId) return new QorSheError(iId, e.key, "QorSheErrorMsg");
  // An id without an entry, such as 0x20020, still gives an error object, with an empty key, so
  // the caller never receives null.
  return new QorSheError(iId, "", "QorSheErrorMsg");
}

// ---------------------------------------------------------------------------------------------------

QorSheConditionCheck::QorSheConditionCheck() : _part(SheetDesignUIServices::UIActivePart()) {}

QorSheConditionCheck::~QorSheConditionCheck() = default;

// A path without part, or a part without the sheet-metal interfaces, has no sheet-metal parameters.
int QorSheConditionCheck::PartCreated() const
{
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(_part));
  if (!part || !part->GetSheetMetalParametersFeature()) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  return 1;
}

// Raises the same "not folded" error for any mismatch, whatever view was asked for, so the message
// fits only callers that require the folded view.
int QorSheConditionCheck::CurrentView(int iView) const
{
  QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(_part));
  // Starting from "not chosen" makes the comparison fail, unless that very value is asked for,
  // when the manager reports no view.
  QorShmViewKind view = QorShmViewNotChosen;
  if (!manager) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  manager->GetCurrentView(view);
  if (view != iView) QOR_SHE_RAISE(QorSheErrNotFolded);
  return 1;
}

// A part with no current tool and a tool with no last feature are both reported as an empty body.
int QorSheConditionCheck::CurrentToolNotEmpty() const
{
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(_part));
  if (!part) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(part->GetCurrentTool()));
  if (!tool || !tool->GetLastFeature()) QOR_SHE_RAISE(QorSheErrEmptyBody);
  return 1;
}

// The test is negative: it raises when the reference feature is of the given type or a subtype of
// it. It passes when there is no part, no reference feature or no type.
int QorSheConditionCheck::CheckReferenceWallType(const char* iLateType) const
{
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(_part));
  QorISpecObject_var reference = part ? part->GetReferenceFeature() : QorISpecObject_var();
  if (reference && iLateType && reference->IsSubTypeOf(iLateType)) QOR_SHE_RAISE(QorSheErrReferenceWall);
  return 1;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheErrorPanel, QorFrmNotify, QorKindClass, "QorNull", "SheetDesignUI")

QorSheErrorPanel::QorSheErrorPanel()
    : QorFrmNotify(QorApplicationFrame::GetFrame()->GetMainWindow(), "QorSheErrorPanel", 0x8100200)
{
  QorUnicodeString title;
  // The literal title is used when the message catalogue has no entry for the key.
  if (!GetResourceValueFromKey("ErrorPanel.Title", title)) title = QorUnicodeString("Error");
  SetTitle(title);
  SetVisibility(QorDlgHidden);
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorSheErrorPanel::PushOK, nullptr);
}

QorSheErrorPanel::~QorSheErrorPanel() = default;

// Consumes the error: on return the caller's pointer is null and must not be thrown again. A null
// error shows nothing.
void QorSheErrorPanel::DisplayError(QorError*& ioError)
{
  if (!ioError) return;
  ioError->PrintHistory();
  // Text and key are copied before Flush, since the error must not be read after it. The null test
  // matters because a std::string cannot be built from a null pointer.
  QorUnicodeString text = ioError->GetNLSMessage();
  const char* key = ioError->GetMsgId();
  const std::string msgKey = key ? key : "";
  ioError->Flush();
  ioError = nullptr;
  DisplayBlocked(text, GetTitle(), msgKey);
  // Hides the panel on the way out however the dialog was closed, so the next error starts from
  // the same state.
  SetVisibility(QorDlgHidden);
}

void QorSheErrorPanel::PushOK(QorCommand*, QorNotification*, void*) { SetVisibility(QorDlgHidden); }
