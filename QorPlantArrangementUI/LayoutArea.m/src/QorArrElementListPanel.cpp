#include "QorArrElementListPanel.h"

QorArrElementListPanel::QorArrElementListPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName, int iMultiple,
                                               int iSelectAllWhenListed, int iStyle)
    : QorDlgDialog(iParent, iName, iStyle), _selectAll(iSelectAllWhenListed)
{
  if (iCommand) SetFather(iCommand);
  SetDefaultOrientation(0);
  SetDefaultButton(0);
  _list = new QorDlgSelectorList(this, "List", iMultiple ? 0x40000 : 0);
  _list->SetVisibleTextWidth(16);
  _list->SetVisibleTextHeight(3);
}
QorArrElementListPanel::~QorArrElementListPanel() = default;

QorString QorArrElementListPanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorArrElementListPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

void QorArrElementListPanel::SetListItems(const QorListValQorISpecObject_var& iItems)
{
  _items = iItems;
  _list->ClearSelect();
  _list->ClearLine();
  for (int i = 1; i <= _items.Size(); ++i) {
    // A null item still gets a line, with an empty name; skipping it would shift each later line
    // against its item.
    const QorUnicodeString name = _items[i] ? _items[i]->GetName() : QorUnicodeString();
    _list->SetLine(name, -1, 64);
    if (_selectAll) _list->SetSelect(name, 0);
  }
}

void QorArrElementListPanel::GetSelectedItems(QorListValQorISpecObject_var& oItems) const
{
  oItems.RemoveAll();
  const std::vector<int> selected = _list->GetSelection();
  for (int i = 1; i <= _list->GetLineCount() && i <= _items.Size(); ++i)
    for (int s : selected)
      if (s == i - 1) {
        oItems.Append(_items[i]);
        break;
      }
}

void QorArrElementListPanel::SetSelectedItems(const QorListValQorISpecObject_var& iItems)
{
  _list->ClearSelect();
  for (int i = 1; i <= iItems.Size(); ++i)
    if (iItems[i]) _list->SetSelect(iItems[i]->GetName(), 0);
}

void QorArrElementListPanel::ToggleItem(const QorISpecObject_var& iObject)
{
  if (!iObject) return;
  const QorUnicodeString name = iObject->GetName();
  bool selected = false;
  // Whether the object is selected is judged by its name, but the line to rewrite is found by
  // implementation.
  for (int s : _list->GetSelection())
    if (s >= 0 && s < _list->GetLineCount() && _list->GetLine(s).ToUtf8() == name.ToUtf8()) selected = true;
  if (!selected) {
    _list->SetSelect(name, 0);
    return;
  }
  // A line written again loses its selection.
  for (int i = 1; i <= _items.Size(); ++i)
    if (_items[i] && _items[i]->GetImpl() == iObject->GetImpl()) _list->SetLine(i - 1, name, 128);
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrElementListPanel, QorDlgDialog, QorKindClass, "QorNull", "LayoutArea")
