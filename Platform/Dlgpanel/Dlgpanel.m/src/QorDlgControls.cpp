// Containers and controls.
#include "Dlgpanel/QorDlgControls.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
std::string Num(double v)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string Quote(const QorUnicodeString& s) { return std::string("\"") + s.CastToCharPtr() + "\""; }

std::string LineList(const std::vector<QorUnicodeString>& lines, const std::vector<int>& selected)
{
  std::string s = "lines=[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += ",";
    if (std::find(selected.begin(), selected.end(), int(i)) != selected.end()) s += "*";
    s += lines[i].CastToCharPtr();
  }
  return s + "]";
}

// The first iSize selected indices into oIndices (when given); their count.
int CopySelection(const std::vector<int>& iSelected, int* oIndices, int iSize)
{
  int n = 0;
  for (int s : iSelected) {
    if (n >= iSize) break;
    if (oIndices) oIndices[n] = s;
    ++n;
  }
  return n;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgFrame, QorDialog, QorKindClass, "QorNull", "Dlgpanel")
QorDlgFrame::QorDlgFrame(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle) {}
QorDlgFrame::~QorDlgFrame() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgLabel, QorDialog, QorKindClass, "QorNull", "Dlgpanel")
QorDlgLabel::QorDlgLabel(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle) {}
QorDlgLabel::~QorDlgLabel() = default;

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgEditor, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgEditor::QorDlgEditor(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle)
{
  _modify = MakeNotification(new QorEditModifyNotification);
}
QorDlgEditor::~QorDlgEditor() = default;

void QorDlgEditor::SetText(const QorUnicodeString& iText)
{
  _lines.clear();
  // Lines of a multi-line text.
  std::string t = iText.CastToCharPtr();
  size_t start = 0;
  for (;;) {
    size_t nl = t.find('\n', start);
    _lines.emplace_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

QorUnicodeString QorDlgEditor::GetText() const
{
  std::string t;
  for (size_t i = 0; i < _lines.size(); ++i) {
    if (i) t += "\n";
    t += _lines[i].CastToCharPtr();
  }
  return QorUnicodeString(t);
}

void QorDlgEditor::SetLine(int iLine, const QorUnicodeString& iText)
{
  if (iLine < 0) return;
  if (size_t(iLine) >= _lines.size()) _lines.resize(size_t(iLine) + 1);
  _lines[size_t(iLine)] = iText;
}

QorUnicodeString QorDlgEditor::GetLine(int iLine) const
{
  if (iLine < 0 || size_t(iLine) >= _lines.size()) return QorUnicodeString();
  return _lines[size_t(iLine)];
}

void QorDlgEditor::SetRealValue(double iValue) { SetText(QorUnicodeString(Num(iValue))); }

double QorDlgEditor::GetRealValue() const { return std::strtod(GetText().CastToCharPtr(), nullptr); }

int QorDlgEditor::IsReadOnly() const { return (_readOnly || (GetStyle() & 0x4000000)) ? 1 : 0; }

std::string QorDlgEditor::GetValueText()
{
  std::string s = "text=" + Quote(GetText());
  if (IsReadOnly()) s += " read-only";
  return s;
}

std::string QorDlgEditor::UserSetText(const QorUnicodeString& iText)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (IsReadOnly()) return "read-only";
  QorUnicodeString t = iText;
  if (_maxLength > 0 && t.GetLengthInChar() > _maxLength) t = t.SubString(0, _maxLength);
  QorDiaTransaction tr;
  SetText(t);
  if (GetSensitivity() == QorDlgUndetermined) SetSensitivity(QorDlgSensitive);
  Emit(_modify);
  return "";
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgPushButton, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgPushButton::QorDlgPushButton(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle)
{
  _activate = MakeNotification(new QorPushBActivateNotification);
}
QorDlgPushButton::~QorDlgPushButton() = default;

std::string QorDlgPushButton::UserPush()
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  QorDiaTransaction t;
  Emit(_activate);
  return "";
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgCheckButton, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgCheckButton::QorDlgCheckButton(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle)
{
  _modify = MakeNotification(new QorChkBModifyNotification);
}
QorDlgCheckButton::~QorDlgCheckButton() = default;

void QorDlgCheckButton::SetState(int iState, int iNotify)
{
  _state = iState;
  if (iNotify) {
    QorDiaTransaction t;
    Emit(ModifyNotification());
  }
}

std::string QorDlgCheckButton::GetValueText()
{
  if (_state == QorDlgCheckOn) return "on";
  if (_state == QorDlgUndetermined) return "undetermined";
  return "off";
}

std::string QorDlgCheckButton::UserSetState(int iOn)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  QorDiaTransaction t;
  if (GetSensitivity() == QorDlgUndetermined) SetSensitivity(QorDlgSensitive);
  _state = iOn ? QorDlgCheckOn : QorDlgCheckOff;
  Emit(ModifyNotification());
  return "";
}

std::string QorDlgCheckButton::UserToggle() { return UserSetState(_state != QorDlgCheckOn); }

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgRadioButton, QorDlgCheckButton, QorKindClass, "QorNull", "Dlgpanel")

QorDlgRadioButton::QorDlgRadioButton(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDlgCheckButton(iParent, iName, iStyle)
{
  _radioModify = MakeNotification(new QorRadBModifyNotification);
}
QorDlgRadioButton::~QorDlgRadioButton() = default;

// ---------------------------------------------------------------------------------------------------

void QorDlgLineList::SetLine(const QorUnicodeString& iText, int iPosition, int iFlag)
{
  if (iFlag & QorDlgLineReplace) {
    if (iPosition < 0 || size_t(iPosition) >= _lines.size()) {
      if (iPosition == int(_lines.size()) || iPosition < 0) {
        _lines.push_back(iText);
        LineInserted(int(_lines.size()) - 1);
      }
      return;
    }
    _lines[size_t(iPosition)] = iText;
    LineReplaced(iPosition);
    return;
  }
  int n = int(_lines.size());
  int index = (iPosition < 1 || iPosition > n) ? n : iPosition - 1;
  _lines.insert(_lines.begin() + index, iText);
  LineInserted(index);
}

QorUnicodeString QorDlgLineList::GetLine(int iIndex) const
{
  if (iIndex < 0 || size_t(iIndex) >= _lines.size()) return QorUnicodeString();
  return _lines[size_t(iIndex)];
}

void QorDlgLineList::ClearLine()
{
  _lines.clear();
  LinesCleared();
}

int QorDlgLineList::Locate(const QorUnicodeString& iText) const
{
  for (size_t i = 0; i < _lines.size(); ++i)
    if (_lines[i] == iText) return int(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgCombo, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgCombo::QorDlgCombo(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle)
{
  _selectN = MakeNotification(new QorComboSelectNotification);
}
QorDlgCombo::~QorDlgCombo() = default;

void QorDlgCombo::LineReplaced(int iIndex)
{
  if (_select == iIndex) _select = -1;
}

void QorDlgCombo::LineInserted(int iIndex)
{
  if (_select >= iIndex) ++_select;
}

void QorDlgCombo::SetSelect(int iIndex, int iNotify)
{
  _select = (iIndex >= 0 && iIndex < GetLineCount()) ? iIndex : -1;
  if (_select >= 0) _field = _lines[size_t(_select)];
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

void QorDlgCombo::SetSelectText(const QorUnicodeString& iText, int iNotify)
{
  int i = Locate(iText);
  if (i >= 0) SetSelect(i, iNotify);
  else {
    _select = -1;
    _field = iText;
    if (iNotify) {
      QorDiaTransaction t;
      Emit(_selectN);
    }
  }
}

QorUnicodeString QorDlgCombo::GetFieldText() const
{
  if (_select >= 0) return _lines[size_t(_select)];
  return _field;
}

std::string QorDlgCombo::GetValueText()
{
  std::string s = LineList(_lines, _select >= 0 ? std::vector<int>{_select} : std::vector<int>{});
  if ((GetStyle() & 0x200000) && _select < 0 && !_field.IsEmpty()) s += " field=" + Quote(_field);
  return s;
}

std::string QorDlgCombo::UserSelect(int iIndex)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (iIndex < 0 || iIndex >= GetLineCount()) return "no line " + std::to_string(iIndex);
  if (GetSensitivity() == QorDlgUndetermined) SetSensitivity(QorDlgSensitive);
  SetSelect(iIndex, 1);
  return "";
}

std::string QorDlgCombo::UserSelect(const QorUnicodeString& iText)
{
  int i = Locate(iText);
  if (i < 0) {
    if (!(GetStyle() & 0x200000)) return std::string("no line ") + iText.CastToCharPtr();
    std::string why = CheckUserInput();
    if (!why.empty()) return why;
    SetSelectText(iText, 1);
    return "";
  }
  return UserSelect(i);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgSelectorList, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgSelectorList::QorDlgSelectorList(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle)
{
  _selectN = MakeNotification(new QorListSelectNotification);
}
QorDlgSelectorList::~QorDlgSelectorList() = default;

void QorDlgSelectorList::LineReplaced(int iIndex)
{
  _selected.erase(std::remove(_selected.begin(), _selected.end(), iIndex), _selected.end());
}

void QorDlgSelectorList::LineInserted(int iIndex)
{
  for (int& s : _selected)
    if (s >= iIndex) ++s;
}

void QorDlgSelectorList::SetSelect(int iIndex, int iNotify)
{
  if (!IsMultiple()) _selected.clear();
  if (iIndex >= 0 && iIndex < GetLineCount() &&
      std::find(_selected.begin(), _selected.end(), iIndex) == _selected.end()) {
    _selected.push_back(iIndex);
    std::sort(_selected.begin(), _selected.end());
  }
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

void QorDlgSelectorList::SetSelect(const QorUnicodeString& iText, int iNotify) { SetSelect(Locate(iText), iNotify); }

void QorDlgSelectorList::SetSelect(const int* iIndices, int iCount, int iNotify)
{
  _selected.clear();
  for (int i = 0; iIndices && i < iCount; ++i) {
    int k = iIndices[i];
    if (k >= 0 && k < GetLineCount() && std::find(_selected.begin(), _selected.end(), k) == _selected.end())
      _selected.push_back(k);
    if (!IsMultiple() && !_selected.empty()) break;
  }
  std::sort(_selected.begin(), _selected.end());
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

void QorDlgSelectorList::SelectAll(int iNotify)
{
  _selected.clear();
  int n = IsMultiple() ? GetLineCount() : std::min(1, GetLineCount());
  for (int i = 0; i < n; ++i) _selected.push_back(i);
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

void QorDlgSelectorList::ClearSelect() { _selected.clear(); }

int QorDlgSelectorList::GetSelect(int* oIndices, int iSize) const { return CopySelection(_selected, oIndices, iSize); }

std::string QorDlgSelectorList::GetValueText() { return LineList(_lines, _selected); }

std::string QorDlgSelectorList::UserSelect(int iIndex)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (iIndex < 0 || iIndex >= GetLineCount()) return "no line " + std::to_string(iIndex);
  QorDiaTransaction t;
  if (GetSensitivity() == QorDlgUndetermined) SetSensitivity(QorDlgSensitive);
  auto it = std::find(_selected.begin(), _selected.end(), iIndex);
  if (IsMultiple() && it != _selected.end()) _selected.erase(it);
  else SetSelect(iIndex, 0);
  Emit(_selectN);
  return "";
}

std::string QorDlgSelectorList::UserSelect(const QorUnicodeString& iText)
{
  int i = Locate(iText);
  if (i < 0) return std::string("no line ") + iText.CastToCharPtr();
  return UserSelect(i);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgMultiList, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgMultiList::QorDlgMultiList(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle)
{
  _selectN = MakeNotification(new QorListSelectNotification);
}
QorDlgMultiList::~QorDlgMultiList() = default;

void QorDlgMultiList::SetColumnCount(int iCount)
{
  if (iCount < 0) iCount = 0;
  _titles.resize(size_t(iCount));
  _widths.resize(size_t(iCount), 0);
  _visible.resize(size_t(iCount), 1);
  for (auto& r : _rows) r.resize(size_t(iCount));
}

void QorDlgMultiList::SetColumnTitle(int iColumn, const QorUnicodeString& iTitle)
{
  if (iColumn < 0) return;
  if (iColumn >= GetColumnCount()) SetColumnCount(iColumn + 1);
  _titles[size_t(iColumn)] = iTitle;
}

void QorDlgMultiList::SetColumnTextWidth(int iColumn, int iWidth)
{
  if (iColumn < 0) return;
  if (iColumn >= GetColumnCount()) SetColumnCount(iColumn + 1);
  _widths[size_t(iColumn)] = iWidth;
}

void QorDlgMultiList::SetColumnItem(int iColumn, int iRow, const QorUnicodeString& iText)
{
  if (iColumn < 0 || iRow < 0 || iRow > GetRowCount()) return;
  if (iColumn >= GetColumnCount()) SetColumnCount(iColumn + 1);
  if (iRow == GetRowCount()) _rows.emplace_back(size_t(GetColumnCount()));
  _rows[size_t(iRow)][size_t(iColumn)] = iText;
}

QorUnicodeString QorDlgMultiList::GetColumnItem(int iColumn, int iRow) const
{
  if (iRow < 0 || iRow >= GetRowCount() || iColumn < 0 || iColumn >= GetColumnCount()) return QorUnicodeString();
  return _rows[size_t(iRow)][size_t(iColumn)];
}

void QorDlgMultiList::DeleteRow(int iRow)
{
  if (iRow < 0 || iRow >= GetRowCount()) return;
  _rows.erase(_rows.begin() + iRow);
  std::vector<int> sel;
  for (int s : _selected)
    if (s != iRow) sel.push_back(s > iRow ? s - 1 : s);
  _selected = sel;
}

void QorDlgMultiList::SetSelect(int iRow, int iNotify)
{
  _selected.clear();
  if (iRow >= 0 && iRow < GetRowCount()) _selected.push_back(iRow);
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

int QorDlgMultiList::GetSelect(int* oRows, int iSize) const { return CopySelection(_selected, oRows, iSize); }

void QorDlgMultiList::SetColumnVisibility(int iColumn, int iVisible)
{
  if (iColumn < 0) return;
  if (iColumn >= GetColumnCount()) SetColumnCount(iColumn + 1);
  _visible[size_t(iColumn)] = iVisible ? 1 : 0;
}

void QorDlgMultiList::ClearLine()
{
  _rows.clear();
  _selected.clear();
}

std::string QorDlgMultiList::GetValueText()
{
  std::string s = "columns=[";
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (c) s += ",";
    s += _titles[size_t(c)].CastToCharPtr();
    if (!_visible[size_t(c)]) s += "(hidden)";
  }
  s += "] rows=[";
  for (int r = 0; r < GetRowCount(); ++r) {
    if (r) s += ";";
    if (std::find(_selected.begin(), _selected.end(), r) != _selected.end()) s += "*";
    for (int c = 0; c < GetColumnCount(); ++c) {
      if (c) s += "|";
      s += _rows[size_t(r)][size_t(c)].CastToCharPtr();
    }
  }
  return s + "]";
}

std::string QorDlgMultiList::UserSelect(int iRow)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (iRow < 0 || iRow >= GetRowCount()) return "no row " + std::to_string(iRow);
  SetSelect(iRow, 1);
  return "";
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgIconBox, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgIconBox::QorDlgIconBox(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle)
{
  _selectN = MakeNotification(new QorIconBoxSelectNotification);
}
QorDlgIconBox::~QorDlgIconBox() = default;

void QorDlgIconBox::SetSelect(int iIndex, int iNotify)
{
  _select = (iIndex >= 0 && iIndex < int(GetChildren().size())) ? iIndex : -1;
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

std::string QorDlgIconBox::GetValueText() { return "select=" + std::to_string(_select); }

std::string QorDlgIconBox::UserSelect(int iIndex)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (iIndex < 0 || iIndex >= int(GetChildren().size())) return "no icon " + std::to_string(iIndex);
  SetSelect(iIndex, 1);
  return "";
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgTabContainer, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgTabContainer::QorDlgTabContainer(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle)
{
  _selectN = MakeNotification(new QorTabSelectNotification);
}
QorDlgTabContainer::~QorDlgTabContainer() = default;

void QorDlgTabContainer::SetSelectedPage(QorDlgTabPage* iPage, int iNotify)
{
  _page = iPage;
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_selectN);
  }
}

QorDlgTabPage* QorDlgTabContainer::GetSelectedPage() const
{
  for (QorDialog* c : GetChildren())
    if (c == _page) return _page;
  for (QorDialog* c : GetChildren())
    if (auto* p = dynamic_cast<QorDlgTabPage*>(c)) return p;
  return nullptr;
}

std::string QorDlgTabContainer::GetValueText()
{
  QorDlgTabPage* p = GetSelectedPage();
  return p ? "page=" + p->GetName().ToStdString() : "";
}

std::string QorDlgTabContainer::UserSelect(const char* iPageName)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  for (QorDialog* c : GetChildren())
    if (auto* p = dynamic_cast<QorDlgTabPage*>(c))
      if (p->GetName() == iPageName) {
        SetSelectedPage(p, 1);
        return "";
      }
  return std::string("no page ") + (iPageName ? iPageName : "");
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgTabPage, QorDialog, QorKindClass, "QorNull", "Dlgpanel")
QorDlgTabPage::QorDlgTabPage(QorDialog* iParent, const QorString& iName, int iStyle) : QorDialog(iParent, iName, iStyle) {}
QorDlgTabPage::~QorDlgTabPage() = default;

// ---------------------------------------------------------------------------------------------------

namespace {
// A spinner's own value.
class OwnValue : public QorDlgValueSource {
public:
  double GetValue() override { return value; }
  HRESULT SetValue(double v) override
  {
    value = v;
    return S_OK;
  }
  int GetRange(double& lo, int& loIn, double& hi, int& hiIn) override
  {
    if (!ranged) return 0;
    lo = low;
    hi = high;
    loIn = hiIn = 1;
    return 1;
  }
  double GetStep() override { return step; }
  std::string GetUnit() override { return unit; }
  double value = 0., low = 0., high = 0., step = 1.;
  bool ranged = false;
  std::string unit;
};
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgSpinner, QorDialog, QorKindClass, "QorNull", "Dlgpanel")

QorDlgSpinner::QorDlgSpinner(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorDialog(iParent, iName, iStyle), _source(new OwnValue)
{
  _modify = MakeNotification(new QorSpinnerModifyNotification);
}

QorDlgSpinner::~QorDlgSpinner() { Unsubscribe(); }

void QorDlgSpinner::SetRange(double iLow, double iHigh)
{
  if (auto* o = dynamic_cast<OwnValue*>(_source.get())) {
    o->low = iLow;
    o->high = iHigh;
    o->ranged = true;
  }
}

void QorDlgSpinner::SetStep(double iStep)
{
  if (auto* o = dynamic_cast<OwnValue*>(_source.get())) o->step = iStep;
}

void QorDlgSpinner::SetUnit(const std::string& iUnit)
{
  if (auto* o = dynamic_cast<OwnValue*>(_source.get())) o->unit = iUnit;
}

void QorDlgSpinner::SetValue(double iValue, int iNotify)
{
  if (auto* o = dynamic_cast<OwnValue*>(_source.get())) o->value = iValue;
  else _source->SetValue(iValue);
  _shown = iValue;
  if (iNotify) {
    QorDiaTransaction t;
    Emit(_modify);
  }
}

double QorDlgSpinner::GetValue() const { return _source->GetValue(); }

void QorDlgSpinner::SetSource(QorDlgValueSource* iSource)
{
  Unsubscribe();
  _source.reset(iSource ? iSource : new OwnValue);
  _shown = _source->GetValue();
  Subscribe();
}

void QorDlgSpinner::Subscribe()
{
  QorBaseUnknown* pub = _source->GetPublisher();
  const char* ev = _source->GetChangeEvent();
  if (!pub || !ev) return;
  _publisher = pub;
  _publisher->AddRef();
  _callback = QorAddCallback(
      this, _publisher, ev,
      [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
        // The value changed (a user edit, a relation, an undo): the display follows.
        _shown = _source->GetValue();
        ++_refreshes;
      },
      nullptr);
}

void QorDlgSpinner::Unsubscribe()
{
  if (_publisher) {
    QorRemoveCallback(_publisher, _callback);
    _publisher->Release();
    _publisher = nullptr;
  }
  _callback = 0;
}

std::string QorDlgSpinner::GetValueText()
{
  std::string s = "value=" + Num(_source->GetValue());
  std::string u = _source->GetUnit();
  if (!u.empty()) s += " " + u;
  double lo, hi;
  int loIn, hiIn;
  if (_source->GetRange(lo, loIn, hi, hiIn)) s += " range=" + std::string(loIn ? "[" : "]") + Num(lo) + "," + Num(hi) + (hiIn ? "]" : "[");
  if (!_source->IsEditable()) s += " read-only";
  return s;
}

std::string QorDlgSpinner::UserSetValue(double iValue)
{
  std::string why = CheckUserInput();
  if (!why.empty()) return why;
  if (!_source->IsEditable()) return "read-only";
  double lo, hi;
  int loIn, hiIn;
  if (_source->GetRange(lo, loIn, hi, hiIn)) {
    bool below = loIn ? iValue < lo : iValue <= lo;
    bool above = hiIn ? iValue > hi : iValue >= hi;
    if (below || above) return "out of range";
  }
  QorDiaTransaction t;
  if (FAILED(_source->SetValue(iValue))) return "refused";
  _shown = _source->GetValue();
  if (GetSensitivity() == QorDlgUndetermined) SetSensitivity(QorDlgSensitive);
  Emit(_modify);
  return "";
}

std::string QorDlgSpinner::UserSpin(int iSteps)
{
  double v = _source->GetValue() + iSteps * _source->GetStep();
  double lo, hi;
  int loIn, hiIn;
  if (_source->GetRange(lo, loIn, hi, hiIn)) v = std::min(std::max(v, lo), hi);
  return UserSetValue(v);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorDlgParmFrame, QorDlgFrame, QorKindClass, "QorNull", "Dlgpanel")

QorDlgParmFrame::QorDlgParmFrame(QorDialog* iParent, const QorString& iName, int iStyle, QorDlgValueSource* iSource,
                                 const QorUnicodeString& iLabel)
    : QorDlgFrame(iParent, iName, iStyle)
{
  if (!iLabel.IsEmpty()) {
    auto* label = new QorDlgLabel(this, "Label", 0);
    label->SetTitle(iLabel);
    label->SetGridConstraints(0, 0, 1, 1, QorDlgGridLeft);
  }
  _spinner = new QorDlgSpinner(this, "Spinner", 0);
  _spinner->SetSource(iSource);
  _spinner->SetGridConstraints(0, iLabel.IsEmpty() ? 0 : 1, 1, 1, 30);
}

QorDlgParmFrame::~QorDlgParmFrame() = default;
