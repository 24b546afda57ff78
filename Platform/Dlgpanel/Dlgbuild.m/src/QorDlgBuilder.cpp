// The dialog builder.
#include "Dlgpanel/QorDlgBuilder.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Kernbase/QorFiles.h"
#include "Kernbase/QorFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {
// A decimal or hexadecimal number that fits 32 bits (style bits may use the sign bit).
bool ParseInt(const std::string& t, int& v)
{
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long r = std::strtoll(t.c_str(), &end, 0);
  if (!end || *end || errno == ERANGE) return false;
  if (r < INT32_MIN || r > 0xFFFFFFFFLL) return false;
  v = int(static_cast<uint32_t>(r));
  return true;
}
}  // namespace

int QorDlgBuilder::Build(QorDialog* iParent, const char* iName)
{
  _error.clear();
  if (!iName || !*iName) {
    _error = "no description name";
    return 0;
  }
  // The name is a plain file name: no folder may be named through it.
  std::string name = iName;
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    _error = "bad description name " + name;
    return 0;
  }
  for (const std::string& folder : QorMessageFolders()) {
    std::string text;
    if (QorReadWholeFile(folder + "/" + name + ".dlg", text) != 0) continue;
    if (BuildFromText(iParent, text)) return 1;
    _error = name + ".dlg " + _error;
    return 0;
  }
  _error = "no description " + name + ".dlg";
  return 0;
}

int QorDlgBuilder::BuildFromText(QorDialog* iParent, const std::string& iText)
{
  _error.clear();
  // Controls of an earlier build may be gone with their parent.
  _controls.clear();
  return QorForEachLine(iText, [&](std::string_view line, int number) {
    line = line.substr(0, line.find('#'));
    std::istringstream in{std::string(line)};
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    if (t.empty()) return true;
    auto fail = [&](const std::string& why) {
      _error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (t.size() != 4 && t.size() != 9) return fail("4 or 9 fields expected");
    int style = 0;
    if (!ParseInt(t[3], style)) return fail("bad style " + t[3]);
    QorDialog* parent = iParent;
    if (t[2] != "-") {
      auto it = _controls.find(t[2]);
      if (it == _controls.end()) return fail("unknown parent " + t[2]);
      parent = it->second;
    }
    if (_controls.count(t[1])) return fail("control " + t[1] + " made twice");
    const std::string& kind = t[0];
    QorString n(t[1]);
    QorDialog* c = nullptr;
    if (kind == "frame") c = new QorDlgFrame(parent, n, style);
    else if (kind == "label") c = new QorDlgLabel(parent, n, style);
    else if (kind == "editor") c = new QorDlgEditor(parent, n, style);
    else if (kind == "combo") c = new QorDlgCombo(parent, n, style);
    else if (kind == "list") c = new QorDlgSelectorList(parent, n, style);
    else if (kind == "multilist") c = new QorDlgMultiList(parent, n, style);
    else if (kind == "push") c = new QorDlgPushButton(parent, n, style);
    else if (kind == "check") c = new QorDlgCheckButton(parent, n, style);
    else return fail("unknown kind " + kind);
    _controls[t[1]] = c;
    if (t.size() == 9) {
      int g[5];
      for (int i = 0; i < 5; ++i)
        if (!ParseInt(t[size_t(4 + i)], g[i])) return fail("bad grid value " + t[size_t(4 + i)]);
      c->SetGridConstraints(g[0], g[1], g[2], g[3], g[4]);
    }
    return true;
  }) ? 1 : 0;
}

QorDialog* QorDlgBuilder::GetControl(const char* iName) const
{
  if (!iName) return nullptr;
  auto it = _controls.find(iName);
  return it == _controls.end() ? nullptr : it->second;
}
