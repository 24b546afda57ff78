// qorhost's script lines played on a headless session.
#include "QorHostRunner.h"
#include "QorUIDriver/QorUISession.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUIProperties.h"

#include "Dlgpanel/QorDialog.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include "QorDialogEngine/QorPathElement.h"
#include "QorMathematics/QorMathVector.h"
#include "WinCompat/QorWinServices.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Malformed = QorHostMalformed;

// "u,v" (or any count of numbers separated by commas).
bool ParseNumbers(const std::string& iText, size_t iCount, std::vector<double>& ioValues)
{
  // Starts with one empty piece, so the count of pieces is the count of commas plus one: "1,,3"
  // gives three pieces with an empty one in the middle, which is refused below.
  std::vector<std::string> c(1);
  for (char ch : iText) {
    if (ch == ',')
      c.emplace_back();
    else
      c.back() += ch;
  }
  // The count is tested before a piece is converted, so a wrong count leaves ioValues as it was. A
  // bad number found later does not: "1,x" has already appended 1 when it answers false.
  if (c.size() != iCount) return false;
  for (const std::string& x : c) {
    char* end = nullptr;
    double v = std::strtod(x.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything left at end makes the piece
    // no number. The empty piece needs its own test: there end stands on the terminator, just as
    // after a full read.
    if (x.empty() || !end || *end) return false;
    // Values are appended, not replaced, so a caller can gather several words in one vector, as
    // the sketch elements and expect-box do.
    ioValues.push_back(v);
  }
  return true;
}

// "x,y,z" as three numbers; false when malformed.
bool ParseTriple(const std::string& iText, double oValues[3])
{
  // Parsed into a local vector first: oValues is written only when the three numbers are good.
  std::vector<double> v;
  if (!ParseNumbers(iText, 3, v)) return false;
  for (int i = 0; i < 3; ++i) oValues[i] = v[size_t(i)];
  return true;
}

// The elements of a "sketch" line: each keyword followed by its points ("u,v") and, for a circle, its
// radius.
std::vector<QorUISketchElement> ParseSketchElements(const std::vector<std::string>& t, size_t iFirst)
{
  // How many words follow a keyword: first the points, two numbers each, then the single numbers.
  // "circle 10,20 5" is one point and one number and gives the values 10, 20, 5.
  struct Shape {
    const char* kind;
    int points;
    int numbers;
  };
  static const Shape shapes[] = {{"line", 2, 0}, {"arc", 3, 0}, {"circle", 1, 1}, {"rect", 2, 0}, {"point", 1, 0}};
  std::vector<QorUISketchElement> elements;
  for (size_t i = iFirst; i < t.size();) {
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
      if (t[i] == s.kind) shape = &s;
    if (!shape) throw Malformed{"unknown sketch element " + t[i] + " (line, arc, circle, rect, point)"};
    QorUISketchElement e{shape->kind, {}};
    ++i;
    for (int p = 0; p < shape->points + shape->numbers; ++p, ++i) {
      const bool point = p < shape->points;
      // The end of the line is tested before t[i] is read, so an element cut short is told with
      // its usage. A keyword standing where a point should be fails in ParseNumbers and gets the
      // same answer.
      if (i >= t.size() || !ParseNumbers(t[i], point ? 2 : 1, e.values))
        throw Malformed{std::string(shape->kind) + " takes " + std::to_string(shape->points) + " point(s) u,v" +
                        (shape->numbers ? " and a radius" : "")};
    }
    // strtod reads "nan" and "inf" as numbers and turns "1e999" into infinity, so they get through
    // ParseNumbers and are stopped here.
    for (double v : e.values)
      if (!std::isfinite(v)) throw Malformed{"sketch coordinates are finite numbers"};
    // The radius is the third value, after the centre's u and v. The test relies on the finite
    // check above, as a NaN would not compare as <= 0.
    if (e.kind == "circle" && e.values[2] <= 0) throw Malformed{"a circle's radius is positive"};
    elements.push_back(e);
  }
  return elements;
}

// An image side: a positive integer (the session refuses sizes beyond its maximum).
int ParseSize(const std::string& iText)
{
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would be read as an overflow below.
  errno = 0;
  long v = std::strtol(iText.c_str(), &end, 10);
  if (iText.empty() || !end || *end) throw Malformed{"render sizes are integers"};
  if (v < 1) throw Malformed{"render sizes must be positive"};
  // A size too big for an int becomes INT_MAX instead of wrapping to a small or negative one:
  // 99999999999 reaches the session as 2147483647. Both tests are needed, since a long may be as
  // narrow as an int (errno tells) or wider (the comparison tells).
  return errno == ERANGE || v > INT_MAX ? INT_MAX : int(v);
}

// "x,y,z" with 6 significant digits, noise around zero written 0.
std::string Triple(const double v[3])
{
  char buf[96];
  double c[3];
  // This also turns -0 into 0, so that the same point does not print as "-0" on one run and "0" on
  // another.
  for (int i = 0; i < 3; ++i) c[i] = std::abs(v[i]) < 1e-9 ? 0. : v[i];
  std::snprintf(buf, sizeof buf, "%.6g,%.6g,%.6g", c[0], c[1], c[2]);
  return buf;
}

// One line of "cells": name, kind, radius, area or length, point, normal or direction, faces around.
std::string CellLine(const QorUICell& c)
{
  // rfind with position 0 tests the prefix only. A name that does not start with "Face." is
  // printed as an edge, which decides the words used for size and direction below.
  const bool face = c.name.rfind("Face.", 0) == 0;
  char buf[64];
  std::string line = "  " + c.name + " " + c.kind;
  if (c.radius > 0) {
    std::snprintf(buf, sizeof buf, " radius %.6g", c.radius);
    line += buf;
  }
  std::snprintf(buf, sizeof buf, face ? " area %.6g" : " length %.6g", c.size);
  line += buf;
  line += " at " + Triple(c.point);
  if (c.hasDirection) line += (face ? " normal " : " direction ") + Triple(c.direction);
  if (!face) {
    line += " faces ";
    for (size_t i = 0; i < c.faces.size(); ++i) line += (i ? "," : "") + c.faces[i];
    // Keeps a word after "faces" when the edge bounds none, so the line has the same layout for
    // each edge.
    if (c.faces.empty()) line += "none";
  }
  return line + "\n";
}

}  // namespace

// Plays script lines on the one session it owns. Run brackets a line with checks, RunLine handles
// the expectations and read-backs, and DoAction plays the user's actions. Two kinds of trouble are
// kept apart: a line that is written wrong throws Malformed, a line that is well written but does
// not succeed prints "FAILED: " and returns 1.
class QorHostRunner::Host {
public:
  Host()
  {
    // _session is a member, so it is already built here, and its constructor has emptied the log:
    // the listener starts with the messages that come after that. It writes to std::cout, so
    // expect-refused, which redirects std::cout, holds these lines back too.
    QorMessageLog::Get().SetListener([](const QorMessageEntry& e) {
      std::cout << "  message " << e.dialog << " \"" << e.title << "\": " << e.text;
      // The key is added only when it tells more than the text does.
      if (!e.key.empty() && e.key != e.text) std::cout << " [" << e.key << "]";
      std::cout << "\n";
    });
    // qorhost is the display host: a message box is a message window the script sees.
    QorSetMessageBoxHandler([](const std::string& caption, const std::string& text) {
      // Going through the log makes a message box count like other messages: the listener prints
      // it and expect-message finds it by its text.
      QorMessageLog::Get().Append("MessageBox", caption, text, 0);
    });
  }
  ~Host()
  {
    // Both hooks are set outside this object and must be taken off with it. This body runs before
    // _session is destroyed, so messages logged while the session closes are no longer printed.
    QorSetMessageBoxHandler(nullptr);
    QorMessageLog::Get().SetListener(nullptr);
  }

  // 0 done, 1 failed.
  int Run(const std::vector<std::string>& t);

private:
  // The limits count the command word itself: "start <header>" is 2 words, so it asks for a
  // minimum and maximum of 2.
  void Need(const std::vector<std::string>& t, size_t iMin, size_t iMax, const char* iUsage)
  {
    if (t.size() < iMin || t.size() > iMax) throw Malformed{std::string("usage: ") + iUsage};
  }
  // expect-refused looks for the exact prefix "FAILED: " in what this prints and skips its 8
  // characters, so the two must change together. iDump is printed as it is and has to bring its
  // own line end.
  int Fail(const std::string& iWhy, const std::string& iDump = "")
  {
    std::cout << "FAILED: " << iWhy << "\n";
    if (!iDump.empty()) std::cout << iDump;
    return 1;
  }
  // Turns the driver's convention ("" when done, else the reason) into the runner's 0 or 1.
  int Act(const std::string& iResult)
  {
    if (!iResult.empty()) return Fail(iResult);
    return 0;
  }
  void ReportPanels();
  std::string PrimaryValue(const std::string& iDialog, const std::string& iControl, std::string* oError);
  int DoAction(const std::vector<std::string>& t, bool& oKnown);
  int RunLine(const std::vector<std::string>& t);

  // The update errors of the current document before a line, to tell those the line made.
  struct ErrorState {
    // Kept to be compared with the current document after the line; it is not followed, as the
    // line may have closed that document.
    QorDocument* document = nullptr;
    std::vector<QorUISession::UpdateError> errors;
  };
  // Has to be taken before the line runs: CheckErrors can tell a new error from an old one only by
  // this list.
  ErrorState Errors() const { return {_session.GetDocument(), _session.ListUpdateErrors()}; }
  // 0 when the features in error after the line are those it may leave so: none but those it found in
  // error (same diagnostic), else exactly iExpected (expect-error) beyond those; components in error go with
  // their feature. A line that changed the current document made none of its errors.
  int CheckErrors(const ErrorState& iBefore, const std::vector<std::string>* iExpected);
  // The error notices shown since the iFrom-th message, one line each ("  refused: <text> [<key>]"): what the
  // line's commands refused. Unless iUpdateMessages, the message an update shows for a feature it leaves in error
  // (the notice tells that feature's diagnostic) is left out: no refusal, whether the line put the feature in error
  // or the error stays; expect-refused takes it as ever.
  std::string RefusedSince(size_t iFrom, bool iUpdateMessages) const;

  QorUISession _session;
  // The keys may outlive their windows, so a key is compared with the live windows before it is
  // used.
  std::map<QorDialog*, std::string> _shown;  // last dump printed per window
  // Index in the session's messages of the first one that no expect-message has looked at yet.
  size_t _messagesChecked = 0;
};

// Prints what changed on the screen since the last report: windows that are new or whose dump
// differs, then those that are no longer shown. An action that changes no window prints nothing.
void QorHostRunner::Host::ReportPanels()
{
  std::map<QorDialog*, std::string> now;
  for (QorDialog* w : QorDialog::ListWindows()) {
    // A hidden window is left out of the new list, and that is how the second loop notices that it
    // went away.
    if (!w->IsShown() || dynamic_cast<QorDlgNotify*>(w)) continue;
    std::string dump = w->Dump();
    now[w] = dump;
    auto it = _shown.find(w);
    if (it == _shown.end() || it->second != dump) std::cout << "  panel " << w->GetName().ToStdString() << ":\n" << dump;
  }
  for (auto& s : _shown)
    if (!now.count(s.first)) {
      // A window missing from the new list may be hidden or destroyed. Its address is looked up
      // among the live windows first, because asking a destroyed one for its name would read freed
      // memory.
      bool alive = false;
      for (QorDialog* w : QorDialog::ListWindows()) alive |= w == s.first;
      if (alive) std::cout << "  panel " << s.first->GetName().ToStdString() << " hidden\n";
      else std::cout << "  panel closed\n";
    }
  // Windows that went away drop out here, so each is reported hidden or closed once.
  _shown = now;
}

// Reads the one value a user would call the control's value, as text for expect. An empty value is
// a valid answer, so failure is told by oError alone, and the caller has to test that and not the
// returned string.
std::string QorHostRunner::Host::PrimaryValue(const std::string& iDialog, const std::string& iControl, std::string* oError)
{
  QorDialog* w = QorDialog::FindWindow(iDialog.c_str());
  if (!w) {
    *oError = "no dialog " + iDialog;
    return "";
  }
  // The dialog's own name stands for the window itself, which FindChild is not asked for.
  QorDialog* c = iControl == iDialog ? w : w->FindChild(iControl.c_str());
  if (!c) {
    *oError = "no control " + iControl + " in " + iDialog;
    return "";
  }
  char buf[64];
  // Asked before the class tests, so a control that answers a spinner is read as a number whatever
  // its class is. %g keeps 6 significant digits: 12.50 reads "12.5" and 1234567 reads
  // "1.23457e+06", and a script has to write them so.
  if (QorDlgSpinner* s = c->GetSpinner()) {
    std::snprintf(buf, sizeof buf, "%g", s->GetValue());
    return buf;
  }
  if (auto* e = dynamic_cast<QorDlgEditor*>(c)) return e->GetText().CastToCharPtr();
  if (auto* b = dynamic_cast<QorDlgCheckButton*>(c)) return b->GetValueText();
  if (auto* co = dynamic_cast<QorDlgCombo*>(c)) return co->GetFieldText().CastToCharPtr();
  // Several selected lines are joined by commas in the order GetSelection gives them: "A" and "B"
  // read "A,B", and no selection reads "".
  if (auto* l = dynamic_cast<QorDlgSelectorList*>(c)) {
    std::string s;
    for (int i : l->GetSelection()) s += (s.empty() ? "" : ",") + std::string(l->GetLine(i).CastToCharPtr());
    return s;
  }
  if (dynamic_cast<QorDlgLabel*>(c) || dynamic_cast<QorDlgPushButton*>(c)) return c->GetTitle().CastToCharPtr();
  return c->GetValueText();
}

// Finds the action by its first word, checks its operands, then makes the driver call. Operands
// are parsed before the call, so a malformed line leaves the session untouched. Panels are not
// reported here: the callers do it, since expect-refused has to restore the output first.
int QorHostRunner::Host::DoAction(const std::vector<std::string>& t, bool& oKnown)
{
  oKnown = true;
  const std::string& cmd = t[0];
  if (cmd == "open") {
    Need(t, 2, 2, "open <file>|part|product");
    std::string err;
    QorFrmEditor* e = nullptr;
    // "part" and "product" are taken as document types before file names, so a file with such a
    // name needs a path, such as "./part".
    if (t[1] == "part") e = _session.NewDocument("QorPart", &err);
    else if (t[1] == "product") e = _session.NewDocument("QorProduct", &err);
    else e = _session.OpenDocument(t[1], &err);
    if (!e) return Fail(err);
    std::cout << "  document " << _session.GetDocument()->GetName().CastToCharPtr() << "\n";
    return 0;
  }
  if (cmd == "new") {
    Need(t, 2, 2, "new <document type>");
    std::string err;
    if (!_session.NewDocument(t[1].c_str(), &err)) return Fail(err);
    std::cout << "  document " << _session.GetDocument()->GetName().CastToCharPtr() << "\n";
    return 0;
  }
  if (cmd == "workbench") {
    Need(t, 2, 2, "workbench <name>");
    return Act(_session.EnterWorkbench(t[1]));
  }
  if (cmd == "start") {
    Need(t, 2, 2, "start <header>");
    return Act(_session.StartHeader(t[1]));
  }
  if (cmd == "start-class") {
    Need(t, 3, 3, "start-class <library> <class>");
    return Act(_session.StartCommand(t[1], t[2]));
  }
  if (cmd == "end-command") {
    Need(t, 2, 2, "end-command <class>");
    return Act(_session.EndCommand(t[1]));
  }
  if (cmd == "sketch") {
    Need(t, 3, 256, "sketch <xy|yz|zx|face path> <element> ...");
    std::string name;
    QorUISketchAxes axes;
    // The elements are parsed as an argument, before Sketch runs: a bad fifth element throws with
    // none of the first four drawn.
    std::string why = _session.Sketch(t[1], ParseSketchElements(t, 2), &name, &axes);
    if (!why.empty()) return Fail(why);
    // If the sketch does not answer its axes, this shows the defaults of QorUISketchAxes: origin
    // 0,0,0 with axes 1,0,0 and 0,1,0.
    std::cout << "  sketched " << name << " at " << Triple(axes.origin) << ", axes " << Triple(axes.u) << " and "
              << Triple(axes.v) << "\n";
    return 0;
  }
  if (cmd == "preselect") {
    Need(t, 2, 64, "preselect <path>...");
    return Act(_session.Preselect(std::vector<std::string>(t.begin() + 1, t.end())));
  }
  if (cmd == "pick") {
    Need(t, 2, 3, "pick <path> [@x,y,z]");
    std::string chain = t[1];
    if (t.size() == 3) {
      if (t[2].empty() || t[2][0] != '@') throw Malformed{"a pick point is written @x,y,z"};
      // The point becomes the last step of the path: "PartBody/Face.1" and "@1,2,3" are picked as
      // "PartBody/Face.1/@1,2,3".
      chain += "/" + t[2];
    }
    return Act(_session.Pick(chain));
  }
  if (cmd == "indicate") {
    Need(t, 2, 4, "indicate x,y,z [final] [modifiers]");
    double p[3];
    if (!ParseTriple(t[1], p)) throw Malformed{"a point is written x,y,z"};
    int final = 0, modifiers = 0;
    // The two options may come in either order: "4 final" and "final 4" both give modifiers 4 and
    // a final click.
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "final") final = 1;
      else modifiers = std::atoi(t[i].c_str());
    }
    return Act(_session.Indicate(p, final, modifiers));
  }
  if (cmd == "doubleclick") {
    Need(t, 1, 1, "doubleclick");
    return Act(_session.DoubleClick());
  }
  if (cmd == "edit") {
    Need(t, 2, 2, "edit <path>");
    return Act(_session.Edit(t[1]));
  }
  if (cmd == "menu") {
    Need(t, 2, 2, "menu <path>");
    std::string err;
    std::vector<std::string> items = _session.ContextMenu(t[1], &err);
    // Judged by the error and not by the list, since a menu without items is not a failure.
    if (!err.empty()) return Fail(err);
    std::cout << "  menu:";
    for (auto& i : items) std::cout << " " << i;
    std::cout << "\n";
    return 0;
  }
  if (cmd == "menu-start") {
    Need(t, 3, 3, "menu-start <path> <item>");
    return Act(_session.StartMenuItem(t[1], t[2]));
  }
  if (cmd == "click-rep") {
    Need(t, 2, 2, "click-rep <manipulator>");
    return Act(QorUIClickManipulator(_session, t[1]));
  }
  if (cmd == "drag") {
    Need(t, 3, 64, "drag <manipulator> <distance>...");
    std::vector<double> distances;
    // All distances are read before the handle moves. Each counts from where the handle started,
    // not from the one before: "5 10" ends at 10, not at 15.
    for (size_t i = 2; i < t.size(); ++i) {
      char* end = nullptr;
      double d = std::strtod(t[i].c_str(), &end);
      if (t[i].empty() || !end || *end) throw Malformed{"distances are numbers (mm)"};
      distances.push_back(d);
    }
    return Act(QorUIDragAlong(_session, t[1], distances));
  }
  if (cmd == "select-move") {
    Need(t, 3, 64, "select-move <path> <dx,dy,dz>...");
    std::vector<QorMathTransformation> moves;
    // Each word becomes one translation, and the whole list is built before the object is
    // selected, so a malformed last move does not leave the object half way.
    for (size_t i = 2; i < t.size(); ++i) {
      double d[3];
      if (!ParseTriple(t[i], d)) throw Malformed{"a move is written dx,dy,dz (mm)"};
      moves.emplace_back(QorMathVector(d[0], d[1], d[2]));
    }
    return Act(QorUISelectMove(_session, t[1], moves));
  }
  if (cmd == "properties") {
    Need(t, 2, 64, "properties <path>...");
    return Act(EditProperties(_session, std::vector<std::string>(t.begin() + 1, t.end())));
  }
  if (cmd == "push") {
    Need(t, 3, 3, "push <dialog> <control>");
    // The action is an argument of Explain, so it has run when Explain looks at the dialog: the
    // explanation describes the state that the action met or left. The calls below for the other
    // controls work the same way.
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).Push(t[2])));
  }
  if (cmd == "set") {
    Need(t, 4, 4, "set <dialog> <control> <value>");
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).Set(t[2], t[3])));
  }
  if (cmd == "text") {
    Need(t, 4, 4, "text <dialog> <control> <text>");
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).SetText(t[2], t[3])));
  }
  if (cmd == "spin") {
    Need(t, 4, 4, "spin <dialog> <control> <steps>");
    char* end = nullptr;
    long n = std::strtol(t[3].c_str(), &end, 10);
    if (!end || *end) throw Malformed{"steps must be an integer"};
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).Spin(t[2], int(n))));
  }
  if (cmd == "select") {
    Need(t, 4, 4, "select <dialog> <control> <index|line>");
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).Select(t[2], t[3])));
  }
  if (cmd == "check") {
    Need(t, 4, 4, "check <dialog> <control> on|off");
    // Tested here because the call below compares with "on" only: without this a misspelt "On"
    // would uncheck the control.
    if (t[3] != "on" && t[3] != "off") throw Malformed{"check takes on or off"};
    return Act(_session.Dialog(t[1]).Explain(t[2], _session.Dialog(t[1]).SetState(t[2], t[3] == "on")));
  }
  if (cmd == "file") {
    Need(t, 3, 3, "file <dialog> <path>");
    // A file choice names no control, so the dialog's own name is passed and Explain speaks of the
    // dialog. OK, Cancel, Close and Apply do the same.
    return Act(_session.Dialog(t[1]).Explain(t[1], _session.Dialog(t[1]).Choose(t[2])));
  }
  if (cmd == "ok" || cmd == "cancel" || cmd == "close" || cmd == "apply") {
    Need(t, 2, 2, "ok|cancel|close|apply <dialog>");
    QorUIDialog d = _session.Dialog(t[1]);
    const std::string r = cmd == "ok" ? d.OK() : cmd == "cancel" ? d.Cancel() : cmd == "close" ? d.Close() : d.Apply();
    return Act(d.Explain(t[1], r));
  }
  if (cmd == "undo" || cmd == "redo") {
    Need(t, 1, 1, "undo|redo");
    std::string changed;
    std::string r = cmd == "undo" ? _session.Undo(&changed) : _session.Redo(&changed);
    if (!r.empty()) return Fail(r);
    std::cout << "  " << (cmd == "undo" ? "undid: " : "redid: ") << (changed.empty() ? "no object changed" : changed)
              << "\n";
    return 0;
  }
  if (cmd == "view") {
    Need(t, 2, 2, "view iso|front|back|left|right|top|bottom");
    return Act(_session.SetView(t[1]));
  }
  if (cmd == "save" || cmd == "save-as") {
    if (cmd == "save") Need(t, 1, 1, "save");
    else Need(t, 2, 2, "save-as <file>");
    std::string r = cmd == "save" ? _session.Save() : _session.SaveAs(t[1]);
    if (!r.empty()) return Fail(r);
    // Read after the save, so that save-as prints the place the document has now and not the one
    // it had.
    QorDocument* d = _session.GetDocument();
    std::cout << "  saved " << d->GetName().CastToCharPtr() << " to " << d->GetStorageName().CastToCharPtr() << "\n";
    return 0;
  }
  if (cmd == "save-box") {
    Need(t, 2, 2, "save-box <file>|cancel");
    // The session takes an empty path as the user's Cancel. The word "cancel" is therefore
    // reserved, and a file of that name needs a path.
    return Act(_session.AnswerSaveBox(t[1] == "cancel" ? std::string() : t[1]));
  }
  if (cmd == "export-step") {
    Need(t, 2, 3, "export-step <file> [path]");
    // With a path one object's solid is written, without it the document's geometry, with the
    // names of the bodies listed. Both print the features in error, on success too, as those
    // features' geometry may not be what the script meant to export.
    if (t.size() == 3) {
      std::string r = _session.ExportStep(t[1], t[2]);
      if (!r.empty()) return Fail(r, _session.UpdateErrors());
      std::cout << "  exported " << t[2] << " to " << t[1] << "\n" << _session.UpdateErrors();
      return 0;
    }
    std::vector<std::string> bodies;
    std::string r = _session.ExportStep(t[1], &bodies);
    if (!r.empty()) return Fail(r, _session.UpdateErrors());
    std::cout << "  exported";
    for (size_t i = 0; i < bodies.size(); ++i) std::cout << (i ? ", " : " ") << bodies[i];
    std::cout << " to " << t[1] << "\n" << _session.UpdateErrors();
    return 0;
  }
  if (cmd == "cells") {
    Need(t, 2, 3, "cells <path> [faces|edges]");
    if (t.size() == 3 && t[2] != "faces" && t[2] != "edges") throw Malformed{"cells lists faces or edges"};
    std::vector<QorUICell> cells;
    std::string r = _session.Cells(t[1], cells);
    if (!r.empty()) return Fail(r, _session.UpdateErrors());
    for (const QorUICell& c : cells) {
      const bool face = c.name.rfind("Face.", 0) == 0;
      // With two words the first test is true and t[2] is not read. Otherwise a cell is printed
      // when both sides agree: for "edges" the right side is false, so the cells that are no faces
      // pass.
      if (t.size() == 2 || face == (t[2] == "faces")) std::cout << CellLine(c);
    }
    std::cout << _session.UpdateErrors();
    return 0;
  }
  if (cmd == "render" || cmd == "render-png") {
    Need(t, 2, 4, "render <file> [width height]");
    int w = 800, h = 600;
    // Need accepts 2 to 4 words, so a width without a height (3 words) has to be caught here.
    if (t.size() != 2) {
      if (t.size() != 4) throw Malformed{"render takes a width and a height together"};
      w = ParseSize(t[2]);
      h = ParseSize(t[3]);
    }
    std::string r = _session.RenderImage(t[1], w, h);
    // In a build without visualisation the reason is printed and the line still counts as done, so
    // that one script can run on both kinds of build.
    if (!QorUISession::CanRender()) {
      std::cout << "  " << r << "\n";
      return 0;
    }
    if (r.empty()) std::cout << "  rendered " << t[1] << (_session.GetRenderNote().empty() ? "" : " (" + _session.GetRenderNote() + ")") << "\n";
    std::cout << _session.UpdateErrors();
    return Act(r);
  }
  // No word matched. The return value 0 means nothing in this case, so callers have to test oKnown
  // before they use it.
  oKnown = false;
  return 0;
}

std::string QorHostRunner::Host::RefusedSince(size_t iFrom, bool iUpdateMessages) const
{
  const std::vector<QorMessageEntry>& messages = _session.Messages();
  // With iUpdateMessages the list stays empty, so the test below matches nothing and every error
  // notice is kept.
  const std::vector<QorUISession::UpdateError> errors =
      iUpdateMessages ? std::vector<QorUISession::UpdateError>() : _session.ListUpdateErrors();
  auto updateMessage = [&](const QorMessageEntry& m) {
    return std::any_of(errors.begin(), errors.end(), [&](const QorUISession::UpdateError& e) {
      // A notice belongs to an update when its text contains a current diagnostic, with any words
      // around it. Empty diagnostics have to be passed over: an empty string is found in every
      // text, so a single one would hide all refusals.
      return !e.diagnostic.empty() && m.text.find(e.diagnostic) != std::string::npos;
    });
  };
  std::string refused;
  for (size_t i = iFrom; i < messages.size(); ++i) {
    const QorMessageEntry& m = messages[i];
    if (!m.IsErrorNotice() || updateMessage(m)) continue;
    refused += "  refused: " + m.text + (m.key.empty() || m.key == m.text ? "" : " [" + m.key + "]") + "\n";
  }
  return refused;
}

// Compares the errors now with those before the line. iExpected is null for a plain line, where
// each new error is a failure, and holds the names for expect-error, where each name has to be in
// error and no other new error may appear.
int QorHostRunner::Host::CheckErrors(const ErrorState& iBefore, const std::vector<std::string>* iExpected)
{
  const std::vector<QorUISession::UpdateError> now = _session.ListUpdateErrors();
  auto line = [](const QorUISession::UpdateError& e) {
    return "  update error " + e.name + ": " + e.diagnostic + "\n";
  };
  // A component's error goes with its feature's.
  std::vector<const QorUISession::UpdateError*> made;
  // After a line that opens or switches documents the two lists belong to different documents and
  // cannot be compared, so made stays empty.
  if (_session.GetDocument() == iBefore.document)
    for (const QorUISession::UpdateError& e : now) {
      if (!e.within.empty()) continue;
      bool had = false;
      // Both the feature and its diagnostic have to match: a feature that was in error before and
      // now has another diagnostic counts as an error the line made.
      for (const QorUISession::UpdateError& b : iBefore.errors)
        had |= b.feature == e.feature && b.diagnostic == e.diagnostic;
      if (!had) made.push_back(&e);
    }
  std::string unexpected, names;
  for (const QorUISession::UpdateError* e : made)
    if (!iExpected || std::find(iExpected->begin(), iExpected->end(), e->name) == iExpected->end()) {
      names += (names.empty() ? "" : ", ") + e->name;
      unexpected += line(*e);
    }
  if (!iExpected) {
    if (names.empty()) return 0;
    return Fail("the line left " + names + " in error (expect-error <feature> <line> expects it)", unexpected);
  }
  std::string expected;
  for (const std::string& name : *iExpected) {
    // Searched among all present errors, not only the new ones: a feature that was already in
    // error satisfies the expectation, and so does a component given by its own name.
    auto it = std::find_if(now.begin(), now.end(), [&](const QorUISession::UpdateError& e) { return e.name == name; });
    if (it == now.end()) {
      std::string all;
      for (const QorUISession::UpdateError& e : now) all += line(e);
      return Fail(name + " is not in error after the line", all.empty() ? "  (no feature is in error)\n" : all);
    }
    // The error line starts with two spaces and substr(1) drops one of them, which gives "
    // expected update error Pad.1: ..." for a feature Pad.1.
    expected += "  expected" + line(*it).substr(1);
  }
  if (!names.empty()) return Fail("the line also left " + names + " in error", unexpected);
  // Printed only once all names were found and nothing else went wrong, so a failure does not come
  // with lines that look like a success.
  std::cout << expected;
  return 0;
}

// Plays one line and then checks what it left behind. A line can do its action and still fail
// here, because a feature went into error or a command showed an error notice. The line must have
// at least one word, as t[0] is read at once.
int QorHostRunner::Host::Run(const std::vector<std::string>& t)
{
  if (t[0] == "expect-error") {
    if (t.size() < 3) throw Malformed{"usage: expect-error <feature>[,<feature>...] <line ...>"};
    // Splits the names at commas, starting with one empty name, so "A,,B" or a trailing comma
    // leaves an empty name that is refused below.
    std::vector<std::string> features(1);
    for (char c : t[1]) {
      if (c == ',') features.emplace_back();
      else features.back() += c;
    }
    for (const std::string& f : features)
      if (f.empty()) throw Malformed{"expect-error names features separated by commas"};
    std::vector<std::string> inner(t.begin() + 2, t.end());
    // Both wrappers are refused inside: expect-error belongs to a line that is carried out, and
    // the inner line goes to RunLine, which does not know expect-error.
    if (inner[0] == "expect-error" || inner[0] == "expect-refused")
      throw Malformed{"expect-error takes a line that is to be done, not " + inner[0]};
    const ErrorState before = Errors();
    // A line that fails by itself is reported as such, and its errors are not compared.
    if (int r = RunLine(inner)) return r;
    return CheckErrors(before, &features);
  }
  const ErrorState before = Errors();
  // Remembers how many messages there are, so that only those this line adds are searched for
  // refusals.
  const size_t shown = _session.Messages().size();
  if (int r = RunLine(t)) return r;
  // Errors come before refusals: a line that puts a feature in error is told with the feature's
  // name, and RefusedSince then leaves out the notices that only repeat a diagnostic.
  if (int r = CheckErrors(before, nullptr)) return r;
  // An error notice the line showed is its commands' refusal, unless it is what expect-refused expects.
  if (t[0] == "expect-refused") return 0;
  const std::string refused = RefusedSince(shown, false);
  if (refused.empty()) return 0;
  return Fail("the line was refused (expect-refused <line> expects it)", refused + _session.Commands());
}

// Expectations and read-backs are tried first and return without ReportPanels, so panel changes
// are printed after actions only. A word that is none of them goes to DoAction, and one unknown
// there too is malformed.
int QorHostRunner::Host::RunLine(const std::vector<std::string>& t)
{
  const std::string& cmd = t[0];
  // Checks.
  if (cmd == "expect-refused") {
    if (t.size() < 2) throw Malformed{"usage: expect-refused <action ...>"};
    std::vector<std::string> action(t.begin() + 1, t.end());
    const size_t shown = _session.Messages().size();
    // The action's output is held back, since a "FAILED:" line is the wanted outcome here. When
    // the action turns out not to be refused, the held text is dropped.
    std::ostringstream silent;
    std::streambuf* old = std::cout.rdbuf(silent.rdbuf());
    bool known = false;
    int r = 0;
    try {
      r = DoAction(action, known);
    } catch (...) {
      // The stream has to be given back before the exception leaves: silent dies with this block
      // and std::cout would go on writing into its buffer.
      std::cout.rdbuf(old);
      throw;
    }
    std::cout.rdbuf(old);
    // Tested after std::cout is restored and before r is used, because an unknown action also
    // returns 0.
    if (!known) throw Malformed{"unknown action " + action[0]};
    // Refused by the driver (its reason), else by a command (the error notices it showed).
    if (r == 0) {
      // The driver did the action, but a command may still have turned it down with an error
      // notice. All notices count at first, those of updates included, so the two cases can be
      // told apart below.
      const std::string refused = RefusedSince(shown, true);
      if (refused.empty()) return Fail("the action was not refused: " + action[0]);
      // The window an update shows for a feature in error is no refusal (a line that leaves a feature in error is
      // for expect-error): it is not printed as one.
      if (RefusedSince(shown, false).empty())
        return Fail("the action was not refused: " + action[0] +
                        " (its update left a feature in error: expect-error <feature> <line> expects it)",
                    _session.UpdateErrors());
      std::cout << refused;
      ReportPanels();
      return 0;
    }
    std::string why = silent.str();
    auto p = why.find("FAILED: ");
    // Skips the 8 characters of "FAILED: " and anything printed before it, so "FAILED: no dialog
    // X" comes out as "  refused: no dialog X". A dump that followed the reason is kept.
    std::cout << "  refused: " << (p == std::string::npos ? why : why.substr(p + 8));
    ReportPanels();
    return 0;
  }
  if (cmd == "expect-message") {
    Need(t, 2, 2, "expect-message <key or text>|none");
    const auto& msgs = _session.Messages();
    std::string dump;
    bool found = false;
    // Only messages since the last check are searched, and a match has to be exact, on the key,
    // the text or one of the held entries.
    for (size_t i = _messagesChecked; i < msgs.size(); ++i) {
      found |= msgs[i].key == t[1] || msgs[i].text == t[1] ||
               std::find(msgs[i].held.begin(), msgs[i].held.end(), t[1]) != msgs[i].held.end();
      dump += "  " + msgs[i].dialog + ": " + msgs[i].text + "\n";
    }
    // A message named "none" cannot be looked for. A failed check leaves the mark where it is, so
    // the same messages can still be checked.
    if (t[1] == "none") {
      if (msgs.size() > _messagesChecked) return Fail("messages were shown", dump);
      return 0;
    }
    // The mark moves to the end, found or not, so one check uses up all the waiting messages:
    // after messages A and B, expecting B and then A fails on A.
    _messagesChecked = msgs.size();
    if (!found) return Fail("no message " + t[1], dump.empty() ? "  (no message since the last check)\n" : dump);
    return 0;
  }
  if (cmd == "expect-state") {
    Need(t, 3, 3, "expect-state <command class> <state>");
    // Several commands of one class may be running; one of them in the wanted state is enough.
    for (QorCommand* c : QorUISession::GetEngine()->ListAllRunning())
      if (auto* sc = dynamic_cast<QorStateCommand*>(c))
        if (t[1] == sc->IsA() && t[2] == sc->GetCurrentStateName()) return 0;
    return Fail("no command " + t[1] + " in state " + t[2], _session.Commands());
  }
  if (cmd == "expect-command") {
    Need(t, 2, 2, "expect-command <class>|none");
    std::string cmds = _session.Commands();
    if (t[1] == "none") return cmds == "none\n" ? 0 : Fail("commands still run", cmds);
    // A class stands first on its line, so the first two tests look at the start of the text or
    // after a line end. The space after the name keeps a class from matching a longer one that
    // begins the same way.
    if (cmds.find(t[1] + " ") == 0 || cmds.find("\n" + t[1] + " ") != std::string::npos ||
        cmds.find(t[1] + "\n") != std::string::npos)
      return 0;
    return Fail("no running command " + t[1], cmds);
  }
  if (cmd == "expect") {
    Need(t, 4, 4, "expect <dialog> <control> <value>");
    std::string err;
    std::string v = PrimaryValue(t[1], t[2], &err);
    // The error decides, not the value: a control that is found but empty gives "", which a script
    // may well expect.
    if (!err.empty()) return Fail(err, _session.Dialog(t[1]).Dump());
    if (v != t[3]) return Fail(t[1] + "." + t[2] + " is \"" + v + "\", not \"" + t[3] + "\"", _session.Dialog(t[1]).Dump());
    return 0;
  }
  if (cmd == "expect-title") {
    Need(t, 4, 4, "expect-title <dialog> <control> <title>");
    std::string v = _session.Dialog(t[1]).GetTitle(t[2]);
    if (v != t[3]) return Fail(t[1] + "." + t[2] + " is titled \"" + v + "\"", _session.Dialog(t[1]).Dump());
    return 0;
  }
  if (cmd == "expect-lines") {
    Need(t, 4, 4, "expect-lines <dialog> <control> <line|line|...>");
    QorDialog* w = QorDialog::FindWindow(t[1].c_str());
    // With no such dialog c is null, both casts give null, and the line ends in the failure below
    // without a test of its own.
    QorDialog* c = w ? w->FindChild(t[2].c_str()) : nullptr;
    std::string lines;
    if (auto* co = dynamic_cast<QorDlgCombo*>(c))
      for (int i = 0; i < co->GetLineCount(); ++i) lines += (i ? "|" : "") + std::string(co->GetLine(i).CastToCharPtr());
    else if (auto* l = dynamic_cast<QorDlgSelectorList*>(c))
      for (int i = 0; i < l->GetLineCount(); ++i) lines += (i ? "|" : "") + std::string(l->GetLine(i).CastToCharPtr());
    else
      return Fail("no list " + t[2] + " in " + t[1], _session.Dialog(t[1]).Dump());
    // The whole joined text is compared, so the number and order of the lines matter: a list of A
    // and B matches "A|B" and not "B|A".
    if (lines != t[3]) return Fail("lines are \"" + lines + "\"", _session.Dialog(t[1]).Dump());
    return 0;
  }
  if (cmd == "expect-sensitive" || cmd == "expect-visible") {
    Need(t, 4, 4, "expect-sensitive|expect-visible <dialog> <control> yes|no");
    if (t[3] != "yes" && t[3] != "no") throw Malformed{"yes or no expected"};
    QorUIDialog d = _session.Dialog(t[1]);
    int v = cmd == "expect-sensitive" ? d.IsSensitive(t[2]) : d.IsVisible(t[2]);
    // substr(7) cuts "expect-" off the command, leaving "sensitive" or "visible" for the message.
    if ((v != 0) != (t[3] == "yes")) return Fail(t[1] + "." + t[2] + " " + cmd.substr(7) + " is " + (v ? "yes" : "no"), d.Dump());
    return 0;
  }
  if (cmd == "expect-cso" || cmd == "expect-hso" || cmd == "expect-pso") {
    Need(t, 2, 2, "expect-cso|expect-hso|expect-pso empty|<path>");
    // The set is compared as the session writes it, so the script has to give the same text, with
    // "empty" for an empty set if that is how the session shows it.
    std::string set = cmd == "expect-cso" ? _session.CSO() : cmd == "expect-hso" ? _session.HSO() : _session.PSO();
    if (set != t[1]) return Fail(cmd.substr(7) + " is " + set, set + "\n");
    return 0;
  }
  if (cmd == "tree") {
    Need(t, 1, 1, "tree");
    std::cout << _session.TreeDump();
    return 0;
  }
  if (cmd == "expect-node") {
    Need(t, 5, 5, "expect-node <text> <icon> <mask>|- <mark>");
    std::string tree = _session.TreeDump();
    // Built in the layout of a TreeDump line, so a change of that layout has to be followed here.
    std::string want = t[1] + " icon=" + t[2] + " mask=" + t[3] + " mark=" + t[4];
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
      // The indentation is dropped, so the node is found at any depth. The rest has to match to
      // the end of the line.
      size_t b = line.find_first_not_of(' ');
      if (b != std::string::npos && line.substr(b) == want) return 0;
    }
    return Fail("no node " + want, tree);
  }
  if (cmd == "expect-volume") {
    Need(t, 3, 4, "expect-volume <path> <mm3> [tolerance]");
    char* end = nullptr;
    double want = std::strtod(t[2].c_str(), &end);
    if (t[2].empty() || !end || *end) throw Malformed{"the volume is a number (mm3)"};
    // An absolute tolerance in mm3, not a relative one: against 1000, a volume of 1000.0005 passes
    // and 1000.002 does not.
    double tolerance = 1e-3;
    if (t.size() == 4) {
      tolerance = std::strtod(t[3].c_str(), &end);
      if (t[3].empty() || !end || *end || tolerance < 0) throw Malformed{"the tolerance is a positive number"};
    }
    std::string err;
    QorPathElement* p = _session.PathTo(t[1], &err);
    if (!p) return Fail(err);
    QorIUIVolume_var v(p->GetLeaf());
    // PathTo gave one reference to this caller. It is released as soon as the leaf has been asked
    // for its interface, so none of the returns below has to think of it; the leaf must not be
    // read through p after this.
    p->Release();
    double got = 0;
    // v is null when the object does not answer the interface, so it is tested before the call.
    // Both cases are told alike, as having no solid.
    if (!v || FAILED(v->GetVolume(got))) return Fail(t[1] + " has no solid", _session.UpdateErrors());
    // Enough digits to compare at 1e-9 relative.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", got);
    if (std::abs(got - want) > tolerance) return Fail("the volume of " + t[1] + " is " + buf + ", not " + t[2]);
    std::cout << "  volume " << buf << "\n" << _session.UpdateErrors();
    return 0;
  }
  if (cmd == "measure") {
    Need(t, 2, 2, "measure <path>");
    std::string err;
    QorPathElement* p = _session.PathTo(t[1], &err);
    if (!p) return Fail(err);
    QorIUIVolume_var v(p->GetLeaf());
    QorIUIBox_var box(p->GetLeaf());
    p->Release();
    double volume = 0, extents[3] = {0, 0, 0};
    // Both interfaces are tested before either is called, so the line prints a volume and a box
    // together or fails as a whole.
    if (!v || !box || FAILED(v->GetVolume(volume)) || FAILED(box->GetBoxExtents(extents)))
      return Fail(t[1] + " has no solid", _session.UpdateErrors());
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.12g box %.9g %.9g %.9g", volume, extents[0], extents[1], extents[2]);
    std::cout << "  " << t[1] << " volume " << buf << "\n" << _session.UpdateErrors();
    return 0;
  }
  if (cmd == "expect-box") {
    Need(t, 5, 6, "expect-box <path> <dx> <dy> <dz> [tolerance]");
    std::vector<double> want;
    // Each word has to be exactly one number, so "10,20" is refused. The three are appended in
    // order as dx, dy, dz.
    for (size_t i = 2; i <= 4; ++i)
      if (!ParseNumbers(t[i], 1, want)) throw Malformed{"the box extents are numbers (mm)"};
    double tolerance = 1e-3;
    if (t.size() == 6) {
      char* end = nullptr;
      tolerance = std::strtod(t[5].c_str(), &end);
      if (t[5].empty() || !end || *end || tolerance < 0) throw Malformed{"the tolerance is a positive number"};
    }
    std::string err;
    QorPathElement* p = _session.PathTo(t[1], &err);
    if (!p) return Fail(err);
    QorIUIBox_var box(p->GetLeaf());
    p->Release();
    double got[3] = {0, 0, 0};
    if (!box || FAILED(box->GetBoxExtents(got))) return Fail(t[1] + " has no solid", _session.UpdateErrors());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g", got[0], got[1], got[2]);
    // Each extent is compared on its own axis: a box of 10 20 30 does not match 20 10 30.
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[size_t(i)]) > tolerance) return Fail("the box of " + t[1] + " is " + buf);
    std::cout << "  box " << buf << "\n" << _session.UpdateErrors();
    return 0;
  }
  if (cmd == "expect-saved") {
    Need(t, 2, 2, "expect-saved yes|no");
    if (t[1] != "yes" && t[1] != "no") throw Malformed{"yes or no expected"};
    QorDocument* d = _session.GetDocument();
    if (!d) return Fail("no document");
    if (d->IsSaved() != (t[1] == "yes"))
      return Fail(std::string("the document is ") + (d->IsSaved() ? "saved" : "not saved"));
    return 0;
  }
  if (cmd == "dump") {
    Need(t, 2, 2, "dump <dialog>|cso|hso|pso|iso|commands|messages|workbench|headers|tree|viewer");
    const std::string& w = t[1];
    // These words are taken before dialog names, and any other word is read as the name of a
    // dialog.
    if (w == "cso") std::cout << _session.CSO() << "\n";
    else if (w == "hso") std::cout << _session.HSO() << "\n";
    else if (w == "pso") std::cout << _session.PSO() << "\n";
    else if (w == "iso") std::cout << _session.ISO() << "\n";
    else if (w == "commands") std::cout << _session.Commands();
    else if (w == "workbench") std::cout << _session.WorkbenchDump();
    else if (w == "headers") std::cout << _session.HeadersDump();
    else if (w == "tree") std::cout << _session.TreeDump();
    else if (w == "viewer") std::cout << _session.ViewerDump();
    else if (w == "messages") {
      for (auto& m : _session.Messages()) std::cout << m.dialog << " \"" << m.title << "\": " << m.text << "\n";
    } else
      std::cout << _session.Dialog(w).Dump();
    return 0;
  }
  if (cmd == "echo") {
    for (size_t i = 1; i < t.size(); ++i) std::cout << (i > 1 ? " " : "") << t[i];
    std::cout << "\n";
    return 0;
  }
  bool known = false;
  int r = DoAction(t, known);
  if (!known) throw Malformed{"unknown command " + cmd};
  // Reported whether the action succeeded or not, since a refused action may still have opened or
  // changed a panel. The action's own result is what is returned.
  ReportPanels();
  return r;
}


// The Host is owned through a plain pointer, freed in the destructor. Creating it creates the
// session and with it the application frame.
QorHostRunner::QorHostRunner() : _host(new Host) {}
QorHostRunner::~QorHostRunner() { delete _host; }
// Expects at least one word. A malformed line leaves as a QorHostMalformed exception, not as a
// return value, so the caller has to catch it.
int QorHostRunner::Run(const std::vector<std::string>& iWords) { return _host->Run(iWords); }
