// The file-type management dialog.
#include "QorVaultrixIntegration/QorVltWindFileType.h"

#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSettings.h"

#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorSettingRepository.h"
#include "QorVltDiaTrace.h"

#include <string>

// Lets the user edit which PDM type belongs to each document type. The constructor fills the two
// combos with the available types and the list with the stored mapping. Accept and Remove change
// only the list, which acts as the working copy until OKCB writes it to the settings. Callbacks
// that change a selection end up in UpdateBouton, which compares the combos with the list to
// decide which button is usable. List and combo indexes start at 0, whereas the string lists start
// at 1.
QOR_IMPLEMENT_CLASS(QorVltWindFileType, QorDlgDialog, QorKindClass, "QorNull", "PdmCommands")
QOR_COMMAND(QorVltWindFileType)

namespace {
void Trace(const std::string& text) { QorVltDiaTrace(text); }

// Entry and exit lines of a callback.
struct Scope {
  std::string name;
  explicit Scope(const char* n) : name(n) { Trace("--> QorVltWindFileType::" + name + "()"); }
  // Writing the exit line from the destructor covers early returns too, such as the one in
  // SelectMultilistCB.
  ~Scope() { Trace("<-- QorVltWindFileType::" + name + "()"); }
};

// Shared by all instances and refilled by the constructor.
QorUnicodeString gColumnTitles[2];

bool Same(const QorUnicodeString& a, const QorUnicodeString& b) { return a.View() == b.View(); }
} // namespace

// The order matters: controls are created first, then filled, then connected to their callbacks.
// UpdateBouton comes after that because it reads both combos and the list and sets both buttons.
QorVltWindFileType::QorVltWindFileType()
  : QorDlgDialog(QorApplicationFrame::GetFrame()->GetMainWindow(), "File_Type_Management", 0x1400)
{
  _catalog = new QorMsgCatalog;
  // A failed load is not fatal. The null catalog makes GetMsg return E_FAIL, and the dialog still
  // opens.
  if (FAILED(_catalog->LoadMsgCatalog("QorVltWindFileType"))) {
    Trace("QorVltWindFileType::QorVltWindFileType. ERROR when loading message catalog");
    delete _catalog;
    _catalog = nullptr;
  }
  auto* frm0 = new QorDlgFrame(this, "frm0", 0xC0001);
  auto* frm1 = new QorDlgFrame(frm0, "frm1", 0x40000);
  frm1->SetGridConstraints(0, 0, 1, 1, 30);
  auto* frm2 = new QorDlgFrame(frm0, "frm2", 0xC0001);
  frm2->SetGridConstraints(0, 1, 1, 1, 6);
  _list = new QorDlgMultiList(frm1, "frmMultiList", 0);
  _list->SetColumnCount(2);
  _list->SetColumnTextWidth(0, 9);
  _list->SetColumnTextWidth(1, 13);
  _list->SetVisibleColumnCount(2);
  (new QorDlgLabel(frm2, "Label1", 0))->SetGridConstraints(0, 1, 2, 1, 2);
  _cuv = new QorDlgCombo(frm2, "CuvComboType", 0x40000);
  _cuv->SetVisibleTextWidth(18);
  _cuv->SetGridConstraints(1, 1, 2, 1, 2);
  (new QorDlgLabel(frm2, "Label2", 0))->SetGridConstraints(2, 1, 2, 1, 2);
  _vqx = new QorDlgCombo(frm2, "VQXComboType", 0x40000);
  _vqx->SetVisibleTextWidth(18);
  _vqx->ClearField();
  _vqx->SetGridConstraints(3, 1, 2, 1, 2);
  auto* label3 = new QorDlgLabel(frm2, "Label3", 0);
  label3->SetTitle("  ");
  label3->SetGridConstraints(4, 1, 1, 1, 2);
  _accept = new QorDlgPushButton(frm2, "acceptbouton", 0);
  _accept->SetGridConstraints(5, 1, 1, 1, 2);
  _remove = new QorDlgPushButton(frm2, "Removebouton", 0);
  _remove->SetGridConstraints(5, 2, 1, 1, 4);

  GetMsg("frm0.frm1.ColonneA2", gColumnTitles[1]);
  GetMsg("frm0.frm1.ColonneA1", gColumnTitles[0]);
  _list->SetColumnTitle(0, gColumnTitles[0]);
  _list->SetColumnTitle(1, gColumnTitles[1]);

  // Puts an empty line at index 0 of each combo. The callbacks rely on it: selecting index 0 means
  // that no type is chosen.
  _cuv->SetLine(QorUnicodeString());
  _vqx->SetLine(QorUnicodeString());
  QorListValQorUnicodeString documentTypes, pdmTypes;
  CuvFileType(documentTypes);
  for (int i = 1; i <= documentTypes.Size(); ++i) _cuv->SetLine(documentTypes[i]);
  VaultrixGetListOfFileTypes(pdmTypes);
  for (int i = 1; i <= pdmTypes.Size(); ++i) _vqx->SetLine(pdmTypes[i]);

  QorListValQorUnicodeString mappedDocuments, mappedPdm;
  ReadSettings(mappedDocuments, mappedPdm);
  // Stops at the shorter list, so a row is made only from a complete pair.
  for (int i = 1; i <= mappedDocuments.Size() && i <= mappedPdm.Size(); ++i) {
    // Read once before either column is filled, because setting the first item adds the row and
    // would change the count for the second.
    int row = _list->GetRowCount();
    _list->SetColumnItem(0, row, mappedDocuments[i]);
    _list->SetColumnItem(1, row, mappedPdm[i]);
  }

  _ok = AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorVltWindFileType::OKCB, nullptr);
  // Closing the window runs the same callback as OK, so it also saves the mapping.
  _close = AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorVltWindFileType::OKCB, nullptr);
  AddAnalyseNotificationCB(_accept, _accept->GetPushBActivateNotification(), &QorVltWindFileType::AcceptCB, nullptr);
  AddAnalyseNotificationCB(_remove, _remove->GetPushBActivateNotification(), &QorVltWindFileType::RemoveCB, nullptr);
  AddAnalyseNotificationCB(_list, _list->GetListSelectNotification(), &QorVltWindFileType::SelectMultilistCB, nullptr);
  AddAnalyseNotificationCB(_cuv, _cuv->GetComboSelectNotification(), &QorVltWindFileType::CuvComboCB, nullptr);
  AddAnalyseNotificationCB(_vqx, _vqx->GetComboSelectNotification(), &QorVltWindFileType::VQXComboCB, nullptr);

  UpdateBouton();
  SetVisibility(QorDlgShown);
  RequestStatusChange(1);
}

// The controls are not deleted here, their pointers are only cleared. The catalog was allocated by
// this object and is deleted, which is harmless if loading failed and left it null.
QorVltWindFileType::~QorVltWindFileType()
{
  RemoveAnalyseNotificationCB(_ok);
  RemoveAnalyseNotificationCB(_close);
  _list = nullptr;
  _cuv = _vqx = nullptr;
  _remove = _accept = nullptr;
  delete _catalog;
}

// Level 0 or below names this class's own resource file. Higher levels go to the base class with
// one level taken off, so level 1 here is level 0 there.
QorString QorVltWindFileType::GetResourceFilename(int iLevel)
{
  return iLevel <= 0 ? QorString("QorVltWindFileType") : QorDlgDialog::GetResourceFilename(iLevel - 1);
}

// An empty message counts as a failure. In that case oText has already been overwritten with the
// empty text, while a null catalog leaves it untouched.
HRESULT QorVltWindFileType::GetMsg(const char* iKey, QorUnicodeString& oText, const QorUnicodeString* iParams, int iCount)
{
  if (!_catalog) {
    Trace("QorVltWindFileType::GetMsg. ERROR when reading catalog");
    return E_FAIL;
  }
  oText = _catalog->BuildMessage(iKey, iParams, iCount);
  if (oText.IsEmpty()) {
    Trace("QorVltWindFileType::GetMsg. ERROR when reading message");
    return E_FAIL;
  }
  return S_OK;
}

void QorVltWindFileType::OKCB(QorCommand*, QorNotification*, void*)
{
  Scope s("OKCB");
  // Must come before the destruction request, since it reads the rows from _list. The destruction
  // is delayed because this callback is still running on the dialog.
  WriteSettings();
  SetVisibility(QorDlgHidden);
  RequestDelayedDestruction();
}

// Changes the PDM type of an already mapped document type, or appends a new row. With a row
// QorPart / Orvex Part, accepting QorPart with Orvex Model rewrites that row instead of adding a
// second one.
void QorVltWindFileType::AcceptCB(QorCommand*, QorNotification*, void*)
{
  Scope s("AcceptCB");
  QorUnicodeString a = _cuv->GetFieldText(), b = _vqx->GetFieldText();
  const QorUnicodeString blank(" ");
  bool found = false;
  // There is no early exit, so every row with this document type receives the new PDM type.
  for (int row = 0; row < _list->GetRowCount(); ++row)
    if (Same(_list->GetColumnItem(0, row), a) && !Same(b, blank)) {
      _list->SetColumnItem(1, row, b);
      found = true;
    }
  if (!found && !Same(a, blank) && !Same(b, blank)) {
    int row = _list->GetRowCount();
    _list->SetColumnItem(0, row, a);
    _list->SetColumnItem(1, row, b);
  }
  // Going back to the empty first lines makes UpdateBouton disable both buttons.
  _cuv->SetSelect(0, 0);
  _vqx->SetSelect(0, 0);
  UpdateBouton();
  _list->ClearSelect();
}

void QorVltWindFileType::RemoveCB(QorCommand*, QorNotification*, void*)
{
  Scope s("RemoveCB");
  int selected = -1;
  // Both the count and the index are checked, so nothing is deleted without a selected row. The
  // stored settings stay as they are until OKCB runs.
  if (_list->GetSelect(&selected, 1) > 0 && selected >= 0) _list->DeleteRow(selected);
  _cuv->SetSelect(0, 0);
  _vqx->SetSelect(0, 0);
  UpdateBouton();
}

// Copies the selected row into the combos, so that the pair can be changed or removed.
void QorVltWindFileType::SelectMultilistCB(QorCommand*, QorNotification*, void*)
{
  Scope s("SelectMultilistCB");
  int selected = -1;
  if (_list->GetSelect(&selected, 1) <= 0 || selected < 0) return UpdateBouton();
  QorUnicodeString t = _list->GetColumnItem(0, selected);
  int at = _cuv->Locate(t);
  if (at >= 0) {
    _cuv->SetLine(t, at, QorDlgLineReplace);
    _cuv->SetSelect(at, 0);
  } else {
    // A stored document type may be absent from the combo. It is then added as a new last line, so
    // that it can be selected like the others.
    _cuv->SetLine(t);
    _cuv->SetSelect(_cuv->GetLineCount() - 1, 0);
  }
  QorUnicodeString u = _list->GetColumnItem(1, selected);
  int v = _vqx->Locate(u);
  _vqx->SetSelect(v >= 0 ? v : _vqx->GetLineCount(), 0);
  UpdateBouton();
}

void QorVltWindFileType::CuvComboCB(QorCommand*, QorNotification*, void*)
{
  Scope s("CuvComboCB");
  UpdateBouton();
}

void QorVltWindFileType::VQXComboCB(QorCommand*, QorNotification*, void*)
{
  Scope s("VQXComboCB");
  UpdateBouton();
}

// Derives the button states from the combo texts and the selected row, and may move the list
// selection to the row that matches. Remove is meant for a pair already in the list, Accept for a
// new or changed one.
void QorVltWindFileType::UpdateBouton()
{
  auto selectedText = [](QorDlgCombo* c) {
    int i = c->GetSelect();
    // An index outside the lines reads as empty text. SelectMultilistCB can pass such an index,
    // the line count itself, when the PDM type is not in the combo.
    return i >= 0 && i < c->GetLineCount() ? c->GetLine(i) : QorUnicodeString();
  };
  QorUnicodeString a = selectedText(_cuv), b = selectedText(_vqx);
  auto buttons = [&](bool remove, bool accept) {
    _remove->SetSensitivity(remove ? QorDlgSensitive : QorDlgInsensitive);
    _accept->SetSensitivity(accept ? QorDlgSensitive : QorDlgInsensitive);
  };
  if (a.IsEmpty() || b.IsEmpty()) return buttons(false, false);
  int last = -1;
  // If several rows share the document type, the last one is kept.
  for (int row = 0; row < _list->GetRowCount(); ++row)
    if (Same(_list->GetColumnItem(0, row), a)) last = row;
  int selected = -1;
  if (_list->GetSelect(&selected, 1) <= 0 || selected < 0) {
    // No row is selected. A document type without a row can only be added. If the list holds
    // QorPart / Orvex Part, choosing that same pair selects its row for removal, while QorPart
    // with another PDM type enables Accept.
    if (last < 0) return buttons(false, true);
    if (Same(_list->GetColumnItem(1, last), b)) {
      _list->SetSelect(last, 1);
      return buttons(true, false);
    }
    return buttons(false, true);
  }
  if (Same(_list->GetColumnItem(0, selected), a) && Same(_list->GetColumnItem(1, selected), b)) return buttons(true, false);
  // Taken from the row that was selected before the selection is cleared. When true, only the
  // document type differs, because an identical pair has already returned above.
  bool sameType = Same(_list->GetColumnItem(1, selected), b);
  _list->ClearSelect();
  if (sameType) {
    bool any = false;
    for (int row = 0; row < _list->GetRowCount(); ++row)
      if (Same(_list->GetColumnItem(0, row), a)) {
        _list->SetSelect(row, 1);
        any = true;
      }
    // No row has this document type yet, so the pair can only be added.
    if (!any) {
      _list->ClearSelect();
      buttons(false, true);
    }
    return;
  }
  if (last < 0) return;
  if (Same(_list->GetColumnItem(1, last), b)) {
    _list->SetSelect(last, 1);
    return buttons(true, false);
  }
  buttons(false, true);
}

// Stores the rows in the numbered form that ReadSettings reads, with the count next to them.
void QorVltWindFileType::WriteSettings()
{
  Trace("--> QorVltWindFileType::WriteSettings");
  QorSettingRepository* repository = QorSettingRepository::GetRepository("Vaultrix");
  int written = 0;
  for (int row = 0; row < _list->GetRowCount(); ++row) {
    QorUnicodeString documentType = _list->GetColumnItem(0, row), pdmType = _list->GetColumnItem(1, row);
    // Rows without a PDM type are skipped without using up a number. Of three rows with the second
    // one empty, the others become indexes 0 and 1 and the count is 2.
    if (pdmType.IsEmpty()) continue;
    Trace("On ecrit les types = " + documentType.ToUtf8() + " " + pdmType.ToUtf8());
    (void)repository->WriteSetting(("CuvType" + std::to_string(written)).c_str(), &documentType, 1);
    (void)repository->WriteSetting(("VltType" + std::to_string(written)).c_str(), &pdmType, 1);
    ++written;
  }
  // The count limits what is read later: entries with higher numbers from a longer earlier mapping
  // are not erased here, but ReadSettings stops before them.
  Trace("--> On ecrit nbtype = " + std::to_string(written));
  (void)repository->WriteSetting("nbtype", &written, 1);
  (void)repository->SaveRepository();
  Trace("<-- QorVltWindFileType::WriteSettings");
}
