#pragma once
// Containers and controls: frames, labels, editors, push, check and radio buttons, combos, selector
// and multi-column lists, icon boxes, tab containers and pages, spinners and parameter frames.
//
// Lists: insertion positions are 1-based (n inserts before the current n-th line; -1 or count + 1
// appends); reading, rewriting and selection are 0-based. Rewriting a line (0x80) deselects it.
// User actions (names starting with "User") check that a user can reach the control, change it and
// emit its notification; they answer "" when done, else why they were refused.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDialog.h"
#include "Dlgpanel/QorDlgNotifications.h"

#include <memory>
#include <string>
#include <vector>

class QorDlgFrame : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgFrame)
public:
  QorDlgFrame(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgFrame() override;
  const char* GetKindName() const override { return "Frame"; }
};

class QorDlgLabel : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgLabel)
public:
  QorDlgLabel(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgLabel() override;
  const char* GetKindName() const override { return "Label"; }
};

// Text editor; style 0x4000000 (or SetReadOnly) makes it display only.
class QorDlgEditor : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgEditor)
public:
  QorDlgEditor(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgEditor() override;
  const char* GetKindName() const override { return "Editor"; }
  std::string GetValueText() override;

  void SetText(const QorUnicodeString& iText);
  QorUnicodeString GetText() const;
  void GetText(QorUnicodeString& oText) const { oText = GetText(); }
  // Multi-line display: line i (0-based) of the text.
  void SetLine(int iLine, const QorUnicodeString& iText);
  QorUnicodeString GetLine(int iLine) const;
  int GetLineCount() const { return int(_lines.size()); }
  void SetRealValue(double iValue);
  double GetRealValue() const;
  void SetVisibleTextWidth(int iWidth) { _width = iWidth; }
  void SetVisibleTextHeight(int iHeight) { _height = iHeight; }
  void SetMaxLength(int iLength) { _maxLength = iLength; }
  int GetMaxLength() const { return _maxLength; }
  void SetReadOnly(int iReadOnly) { _readOnly = iReadOnly; }
  int IsReadOnly() const;
  QorNotification* GetEditModifyNotification() const { return _modify; }

  std::string UserSetText(const QorUnicodeString& iText);

private:
  std::vector<QorUnicodeString> _lines;
  int _width = 0, _height = 0, _maxLength = 0, _readOnly = 0;
  QorNotification* _modify;
};

class QorDlgPushButton : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgPushButton)
public:
  QorDlgPushButton(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgPushButton() override;
  const char* GetKindName() const override { return "PushButton"; }
  QorNotification* GetPushBActivateNotification() const { return _activate; }
  std::string UserPush();

private:
  QorNotification* _activate;
};

// Check button: states 0x40000 on, 0x80000 off, 32 undetermined.
class QorDlgCheckButton : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgCheckButton)
public:
  QorDlgCheckButton(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgCheckButton() override;
  const char* GetKindName() const override { return "CheckButton"; }
  std::string GetValueText() override;
  // iNotify != 0 emits the modify notification.
  void SetState(int iState, int iNotify = 1);
  int GetState() const { return _state; }
  QorNotification* GetChkBModifyNotification() const { return _modify; }
  // The user sets the state (on != 0: checked); clears an undetermined state or sensitivity.
  std::string UserSetState(int iOn);
  std::string UserToggle();

protected:
  virtual QorNotification* ModifyNotification() const { return _modify; }
  int _state = QorDlgCheckOff;
  QorNotification* _modify;
};

class QorDlgRadioButton : public QorDlgCheckButton {
  QOR_DECLARE_CLASS(QorDlgRadioButton)
public:
  QorDlgRadioButton(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgRadioButton() override;
  const char* GetKindName() const override { return "RadioButton"; }
  QorNotification* GetRadBModifyNotification() const { return _radioModify; }

protected:
  QorNotification* ModifyNotification() const override { return _radioModify; }

private:
  QorNotification* _radioModify;
};

// Lines shared by combos and selector lists.
class QorDlgLineList {
public:
  // Add (0x40) at a 1-based position or -1; replace (0x80) the 0-based line iPosition.
  void SetLine(const QorUnicodeString& iText, int iPosition, int iFlag);
  QorUnicodeString GetLine(int iIndex) const;
  int GetLineCount() const { return int(_lines.size()); }
  void ClearLine();
  // Index of a line by text, or -1.
  int Locate(const QorUnicodeString& iText) const;

protected:
  ~QorDlgLineList() = default;  // a mixin, never deleted through this base
  virtual void LineReplaced(int iIndex) {}
  virtual void LineInserted(int iIndex) {}
  virtual void LinesCleared() {}
  std::vector<QorUnicodeString> _lines;
};

// Combo (style 0x200000: drop-down with an editable field).
class QorDlgCombo : public QorDialog, public QorDlgLineList {
  QOR_DECLARE_CLASS(QorDlgCombo)
public:
  QorDlgCombo(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgCombo() override;
  const char* GetKindName() const override { return "Combo"; }
  std::string GetValueText() override;

  void SetLine(const QorUnicodeString& iText, int iPosition = -1, int iFlag = QorDlgLineAdd)
  {
    QorDlgLineList::SetLine(iText, iPosition, iFlag);
  }
  void GetLine(int iIndex, QorUnicodeString& oText) const { oText = QorDlgLineList::GetLine(iIndex); }
  QorUnicodeString GetLine(int iIndex) const { return QorDlgLineList::GetLine(iIndex); }
  // 0-based; -1 none.
  void SetSelect(int iIndex, int iNotify = 1);
  void SetSelectText(const QorUnicodeString& iText, int iNotify = 1);
  int GetSelect() const { return _select; }
  QorUnicodeString GetFieldText() const;
  void GetFieldText(QorUnicodeString& oText) const { oText = GetFieldText(); }
  void SetFieldText(const QorUnicodeString& iText) { _field = iText; }
  void ClearField() { _field = QorUnicodeString(); }
  void SetVisibleTextWidth(int iWidth) { _width = iWidth; }
  void SetVisibleLineCount(int iCount) { _visibleLines = iCount; }
  QorNotification* GetComboSelectNotification() const { return _selectN; }

  std::string UserSelect(int iIndex);
  std::string UserSelect(const QorUnicodeString& iText);

protected:
  void LineReplaced(int iIndex) override;
  void LineInserted(int iIndex) override;
  void LinesCleared() override { _select = -1; }

private:
  int _select = -1;
  QorUnicodeString _field;
  int _width = 0, _visibleLines = 0;
  QorNotification* _selectN;
};

// One-column list; style 0x40000 allows multiple selection.
class QorDlgSelectorList : public QorDialog, public QorDlgLineList {
  QOR_DECLARE_CLASS(QorDlgSelectorList)
public:
  QorDlgSelectorList(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgSelectorList() override;
  const char* GetKindName() const override { return "SelectorList"; }
  std::string GetValueText() override;

  void SetLine(const QorUnicodeString& iText, int iPosition = -1, int iFlag = QorDlgLineAdd)
  {
    QorDlgLineList::SetLine(iText, iPosition, iFlag);
  }
  void SetLine(int iPosition, const QorUnicodeString& iText, int iFlag) { QorDlgLineList::SetLine(iText, iPosition, iFlag); }
  void GetLine(int iIndex, QorUnicodeString& oText) const { oText = QorDlgLineList::GetLine(iIndex); }
  QorUnicodeString GetLine(int iIndex) const { return QorDlgLineList::GetLine(iIndex); }
  int IsMultiple() const { return (GetStyle() & 0x40000) ? 1 : 0; }
  // Selects a line (a single-selection list first clears the others).
  void SetSelect(int iIndex, int iNotify = 1);
  void SetSelect(const QorUnicodeString& iText, int iNotify = 1);
  void SetSelect(const int* iIndices, int iCount, int iNotify = 1);
  void SelectAll(int iNotify = 1);
  void ClearSelect();
  int GetSelectCount() const { return int(_selected.size()); }
  // Copies up to iSize selected indices in line order; answers the count copied.
  int GetSelect(int* oIndices, int iSize) const;
  std::vector<int> GetSelection() const { return _selected; }
  void SetVisibleTextHeight(int iHeight) { _height = iHeight; }
  void SetVisibleTextWidth(int iWidth) { _width = iWidth; }
  QorNotification* GetListSelectNotification() const { return _selectN; }

  // A user click: a single list selects the line, a multiple list toggles it.
  std::string UserSelect(int iIndex);
  std::string UserSelect(const QorUnicodeString& iText);

protected:
  void LineReplaced(int iIndex) override;
  void LineInserted(int iIndex) override;
  void LinesCleared() override { _selected.clear(); }

private:
  std::vector<int> _selected;  // sorted
  int _height = 0, _width = 0;
  QorNotification* _selectN;
};

// Multi-column list.
class QorDlgMultiList : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgMultiList)
public:
  QorDlgMultiList(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgMultiList() override;
  const char* GetKindName() const override { return "MultiList"; }
  std::string GetValueText() override;

  void SetColumnCount(int iCount);
  int GetColumnCount() const { return int(_titles.size()); }
  void SetColumnTitle(int iColumn, const QorUnicodeString& iTitle);
  void SetColumnTextWidth(int iColumn, int iWidth);
  void SetVisibleColumnCount(int iCount) { _visibleColumns = iCount; }
  void SetVisibleLineCount(int iCount) { _visibleLines = iCount; }
  // Row = row count appends a row.
  void SetColumnItem(int iColumn, int iRow, const QorUnicodeString& iText);
  QorUnicodeString GetColumnItem(int iColumn, int iRow) const;
  void GetColumnItem(int iColumn, QorUnicodeString& oText, int iRow) const { oText = GetColumnItem(iColumn, iRow); }
  int GetRowCount() const { return int(_rows.size()); }
  void DeleteRow(int iRow);
  void SetSelect(int iRow, int iNotify = 1);
  void ClearSelect() { _selected.clear(); }
  int GetSelectCount() const { return int(_selected.size()); }
  int GetSelect(int* oRows, int iSize) const;
  void SetColumnVisibility(int iColumn, int iVisible);
  void ClearLine();
  QorNotification* GetListSelectNotification() const { return _selectN; }

  std::string UserSelect(int iRow);

private:
  std::vector<QorUnicodeString> _titles;
  std::vector<int> _widths, _visible;
  std::vector<std::vector<QorUnicodeString>> _rows;
  std::vector<int> _selected;
  int _visibleColumns = 0, _visibleLines = 0;
  QorNotification* _selectN;
};

// Icon box: icon push buttons in order; the selection is the index of the chosen one.
class QorDlgIconBox : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgIconBox)
public:
  QorDlgIconBox(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgIconBox() override;
  const char* GetKindName() const override { return "IconBox"; }
  std::string GetValueText() override;
  void SetSelect(int iIndex, int iNotify = 0);
  int GetSelect() const { return _select; }
  QorNotification* GetIconBoxSelectNotification() const { return _selectN; }
  std::string UserSelect(int iIndex);

private:
  int _select = -1;
  QorNotification* _selectN;
};

class QorDlgTabPage;
class QorDlgTabContainer : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgTabContainer)
public:
  QorDlgTabContainer(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgTabContainer() override;
  const char* GetKindName() const override { return "TabContainer"; }
  std::string GetValueText() override;
  void SetSelectedPage(QorDlgTabPage* iPage, int iNotify = 0);
  QorDlgTabPage* GetSelectedPage() const;
  QorNotification* GetTabSelectNotification() const { return _selectN; }
  std::string UserSelect(const char* iPageName);

private:
  QorDlgTabPage* _page = nullptr;
  QorNotification* _selectN;
};

class QorDlgTabPage : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgTabPage)
public:
  QorDlgTabPage(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgTabPage() override;
  const char* GetKindName() const override { return "TabPage"; }
};

// Where a spinner's value comes from: its own value by default, a knowledge parameter for the
// parameter frames. Values are in display units (millimetres, degrees).
class QorDlgValueSource {
public:
  virtual ~QorDlgValueSource() = default;
  virtual double GetValue() = 0;
  // A user write; S_OK when written.
  virtual HRESULT SetValue(double iValue) = 0;
  // 1 and the bounds when the value is limited.
  virtual int GetRange(double& oLow, int& oLowIncluded, double& oHigh, int& oHighIncluded) { return 0; }
  virtual double GetStep() { return 1.0; }
  virtual std::string GetUnit() { return ""; }
  virtual int IsEditable() { return 1; }
  // The object whose change event the spinner follows, and the event's name (null when none).
  virtual QorBaseUnknown* GetPublisher() { return nullptr; }
  virtual const char* GetChangeEvent() { return nullptr; }
};

// Spinner: a value with an optional range, a step and a unit.
class QorDlgSpinner : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgSpinner)
public:
  QorDlgSpinner(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgSpinner() override;
  const char* GetKindName() const override { return "Spinner"; }
  std::string GetValueText() override;
  QorDlgSpinner* GetSpinner() override { return this; }

  // Own value (no source set).
  void SetRange(double iLow, double iHigh);
  void SetStep(double iStep);
  void SetUnit(const std::string& iUnit);
  void SetValue(double iValue, int iNotify = 0);
  double GetValue() const;
  // Takes the source over (owned); null comes back to the own value.
  void SetSource(QorDlgValueSource* iSource);
  QorDlgValueSource* GetSource() const { return _source.get(); }
  QorNotification* GetSpinnerModifyNotification() const { return _modify; }
  // How many times the displayed value was refreshed by a change event of its source.
  int GetRefreshCount() const { return _refreshes; }

  // A value typed by the user: refused outside the range (nothing written, no event).
  std::string UserSetValue(double iValue);
  // n steps up (down when negative), clamped to the range.
  std::string UserSpin(int iSteps);

private:
  void Subscribe();
  void Unsubscribe();
  std::unique_ptr<QorDlgValueSource> _source;
  QorBaseUnknown* _publisher = nullptr;  // one reference while subscribed
  QorCallback _callback = 0;
  int _refreshes = 0;
  double _shown = 0.;
  QorNotification* _modify;
};

// Frame of an in-panel parameter editor: an optional label and a spinner named "Spinner" bound to
// the parameter; a driver acting on the frame acts on its spinner.
class QorDlgParmFrame : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorDlgParmFrame)
public:
  // The source is taken over; iLabel: the label text ("" for no label).
  QorDlgParmFrame(QorDialog* iParent, const QorString& iName, int iStyle, QorDlgValueSource* iSource,
                  const QorUnicodeString& iLabel = QorUnicodeString());
  ~QorDlgParmFrame() override;
  const char* GetKindName() const override { return "ParmFrame"; }
  QorDlgSpinner* GetSpinner() override { return _spinner; }

private:
  QorDlgSpinner* _spinner = nullptr;
};
#pragma GCC visibility pop
