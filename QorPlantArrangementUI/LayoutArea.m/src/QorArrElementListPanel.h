#pragma once
// A dialog with one list "List" showing the names of specification objects (line i shows item i): the
// owning command lists objects, selects some and reads back the selected objects.
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QOR_VISIBLE_FOR_TESTS QorArrElementListPanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorArrElementListPanel)
public:
  QorArrElementListPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName, int iMultiple, int iSelectAllWhenListed,
                         int iStyle);
  ~QorArrElementListPanel() override;
  QorString GetResourceFilename(int iIndex) override;
  void SetListItems(const QorListValQorISpecObject_var& iItems);
  void GetListItems(QorListValQorISpecObject_var& oItems) const { oItems = _items; }
  void GetSelectedItems(QorListValQorISpecObject_var& oItems) const;
  void SetSelectedItems(const QorListValQorISpecObject_var& iItems);
  void ToggleItem(const QorISpecObject_var& iObject);
  QorDlgSelectorList* GetList() const { return _list; }

private:
  QorListValQorISpecObject_var _items;
  QorDlgSelectorList* _list = nullptr;
  int _selectAll = 0;
};
