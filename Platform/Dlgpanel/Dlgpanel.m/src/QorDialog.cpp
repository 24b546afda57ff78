// Dialog objects: tree, visibility, sensitivity, titles, resources, grid and read-back.
#include "Dlgpanel/QorDialog.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgNotifications.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorMsgCatalog.h"

#include <algorithm>
#include <cstdio>
#include <set>

QOR_IMPLEMENT_CLASS_NOCREATE(QorDialog, QorCommand, QorKindClass, "QorNull", "Dlgpanel")

#define QOR_DLG_NOTIFICATION_IMPL(C, Base)                                     \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, Base, QorKindClass, "QorNull", "Dlgpanel") \
  C::~C() = default;

QOR_DLG_NOTIFICATION_IMPL(QorDlgNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorDiaOKNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorDiaCANCELNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorDiaAPPLYNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorWindCloseNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorPushBActivateNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorChkBModifyNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorRadBModifyNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorEditModifyNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorComboSelectNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorListSelectNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorIconBoxSelectNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorTabSelectNotification, QorNotification)
QOR_DLG_NOTIFICATION_IMPL(QorSpinnerModifyNotification, QorNotification)

namespace {
std::vector<QorDialog*>& AllDialogs()
{
  static auto* l = new std::vector<QorDialog*>;
  return *l;
}
unsigned long gSerial = 0;
}  // namespace

QorDialog::QorDialog(QorDialog* iParent, const QorString& iName, int iStyle)
    : QorCommand(iName, QorCommandModeUndefined), _parent(iParent), _style(iStyle), _serial(++gSerial)
{
  if (_parent) _parent->_children.push_back(this);
  AllDialogs().push_back(this);
}

QorDialog::~QorDialog()
{
  // Children still alive go with their parent.
  while (!_children.empty()) {
    QorDialog* c = _children.back();
    _children.pop_back();
    c->_parent = nullptr;
    c->Release();
  }
  if (_parent) {
    auto& v = _parent->_children;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  auto& all = AllDialogs();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  for (QorNotification* n : _owned) n->Release();
}

QorNotification* QorDialog::MakeNotification(QorNotification* iNotification)
{
  _owned.push_back(iNotification);
  return iNotification;
}

QorString QorDialog::GetResourceFilename(int) { return QorString(); }

void QorDialog::RequestStatusChange(int iMessage)
{
  if (iMessage != 1) return;
  ++_statusRequests;
  SetVisibility(QorDlgShown);
}

QorDialog* QorDialog::GetWindow() const
{
  for (const QorDialog* d = this; d; d = d->_parent)
    if (d->IsWindow()) return const_cast<QorDialog*>(d);
  return nullptr;
}

QorDialog* QorDialog::FindChild(const char* iName) const
{
  if (!iName) return nullptr;
  for (QorDialog* c : _children) {
    if (c->GetName() == iName) return c;
    if (QorDialog* d = c->FindChild(iName)) return d;
  }
  return nullptr;
}

void QorDialog::SetVisibility(int iVisibility) { _visibility = iVisibility; }

// A window is shown (or sensitive) on its own: the walk stops at the control's window.
int QorDialog::IsShown() const
{
  for (const QorDialog* d = this; d; d = d->_parent) {
    if (d->_visibility == QorDlgHidden) return 0;
    if (d->IsWindow()) break;
  }
  return 1;
}

void QorDialog::SetSensitivity(int iSensitivity) { _sensitivity = iSensitivity; }

int QorDialog::IsSensitive() const
{
  for (const QorDialog* d = this; d; d = d->_parent) {
    if (d->_sensitivity == QorDlgInsensitive) return 0;
    if (d->IsWindow()) break;
  }
  return 1;
}

void QorDialog::SetTitle(const QorUnicodeString& iTitle)
{
  _title = iTitle;
  _titleSet = true;
}

QorUnicodeString QorDialog::GetTitle()
{
  if (_titleSet) return _title;
  return LookupResourceTitle();
}

void QorDialog::SetIconName(const QorString& iNormal, const QorString& iPressed, const QorString& iFocused,
                            const QorString& iInsensitive)
{
  _icons[0] = iNormal;
  _icons[1] = iPressed;
  _icons[2] = iFocused;
  _icons[3] = iInsensitive;
}

int QorDialog::GetResourceValueFromKey(const char* iKey, QorUnicodeString& oText, int)
{
  if (!iKey) return 0;
  auto lookIn = [&](QorDialog* d) -> int {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
      QorString file = d->GetResourceFilename(i);
      if (file.IsEmpty() || !seen.insert(file.ToStdString()).second) break;
      QorUnicodeString v;
      if (SUCCEEDED(QorMsgCatalog::GetResourceValue(file.CastToCharPtr(), iKey, v))) {
        oText = v;
        return 1;
      }
    }
    return 0;
  };
  if (lookIn(this)) return 1;
  QorDialog* w = GetWindow();
  if (w && w != this) return lookIn(w);
  return 0;
}

QorUnicodeString QorDialog::LookupResourceTitle()
{
  QorUnicodeString text;
  QorDialog* w = GetWindow();
  if (w == this || !w) {
    if (GetResourceValueFromKey("Title", text)) return text;
    return QorUnicodeString();
  }
  // Dotted names from the window's first child down to the control. A frame between them with
  // resources of its own (a page built from its description) is asked first, with the names below it.
  std::string dotted;
  for (QorDialog* d = this; d && d != w; d = d->_parent) {
    if (d != this) {
      QorString own = d->GetResourceFilename(0);
      if (!own.IsEmpty()) {
        QorUnicodeString v;
        if (SUCCEEDED(QorMsgCatalog::GetResourceValue(own.CastToCharPtr(), (dotted + ".Title").c_str(), v))) return v;
        std::string key = GetName().ToStdString() + ".Title";
        if (SUCCEEDED(QorMsgCatalog::GetResourceValue(own.CastToCharPtr(), key.c_str(), v))) return v;
      }
    }
    dotted = d->GetName().ToStdString() + (dotted.empty() ? "" : "." + dotted);
  }
  if (w->GetResourceValueFromKey((dotted + ".Title").c_str(), text)) return text;
  if (w->GetResourceValueFromKey((GetName().ToStdString() + ".Title").c_str(), text)) return text;
  return QorUnicodeString();
}

void QorDialog::SetGridConstraints(int iRow, int iColumn, int iRowSpan, int iColumnSpan, int iJustification)
{
  _grid = {iRow, iColumn, iRowSpan, iColumnSpan, iJustification, true};
}

namespace {
void SetMember(std::vector<int>& ioSet, int iValue, int iMember)
{
  auto it = std::find(ioSet.begin(), ioSet.end(), iValue);
  if (iMember && it == ioSet.end()) ioSet.push_back(iValue);
  if (!iMember && it != ioSet.end()) ioSet.erase(it);
}
}  // namespace

void QorDialog::SetGridRowResizable(int iRow, int iResizable) { SetMember(_resizableRows, iRow, iResizable); }

void QorDialog::SetGridColumnResizable(int iColumn, int iResizable)
{
  SetMember(_resizableColumns, iColumn, iResizable);
}

std::string QorDialog::CheckUserInput() const
{
  for (const QorDialog* d = this; d; d = d->_parent) {
    if (d->_visibility == QorDlgHidden) return d == this ? "hidden" : "in a hidden dialog";
    if (d->_sensitivity == QorDlgInsensitive) return d == this ? "insensitive" : "in an insensitive dialog";
    if (d->IsWindow()) break;
  }
  return "";
}

std::string QorDialog::Dump()
{
  std::string text;
  DumpInto(text, 0);
  return text;
}

void QorDialog::DumpInto(std::string& oText, int iDepth)
{
  std::string line(size_t(2 * iDepth), ' ');
  line += GetKindName();
  line += " ";
  line += GetName().ToStdString();
  line += " \"";
  line += GetTitle().CastToCharPtr();
  line += "\"";
  std::string v = GetValueText();
  if (!v.empty()) line += " " + v;
  if (_sensitivity == QorDlgInsensitive) line += " insensitive";
  if (_sensitivity == QorDlgUndetermined) line += " undetermined";
  if (_visibility == QorDlgHidden) line += " hidden";
  if (_grid.set) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " grid(%d,%d,%d,%d,%d)", _grid.row, _grid.column, _grid.rowSpan, _grid.columnSpan,
                  _grid.justification);
    line += buf;
  }
  auto list = [](const char* tag, const std::vector<int>& v) {
    std::string s;
    if (v.empty()) return s;
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    s = std::string(" ") + tag + "(";
    for (size_t i = 0; i < sorted.size(); ++i) s += (i ? "," : "") + std::to_string(sorted[i]);
    return s + ")";
  };
  line += list("rows", _resizableRows);
  line += list("columns", _resizableColumns);
  oText += line;
  oText += "\n";
  for (QorDialog* c : std::vector<QorDialog*>(_children)) c->DumpInto(oText, iDepth + 1);
}

QorDialog* QorDialog::FindWindow(const char* iName)
{
  if (!iName) return nullptr;
  auto& all = AllDialogs();
  QorDialog* best = nullptr;
  for (QorDialog* d : all)
    if (d->IsWindow() && d->GetName() == iName && (!best || d->_serial > best->_serial)) best = d;
  return best;
}

std::vector<QorDialog*> QorDialog::ListWindows()
{
  std::vector<QorDialog*> l;
  for (QorDialog* d : AllDialogs())
    if (d->IsWindow()) l.push_back(d);
  return l;
}
