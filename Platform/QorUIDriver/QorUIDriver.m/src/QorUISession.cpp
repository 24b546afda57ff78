// The headless user: sessions, user actions and read-back.
#include "QorUIDriver/QorUISession.h"
#include "QorUIDriver/QorUIProperties.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmSaveCommands.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include "QorVisualization/QorAsmPart3DView.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisManager.h"
#include "QorVisualization/QorVisRender.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorGeoFactory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

// Plays the user of the application from code: it opens documents, starts commands, picks objects,
// fills in dialogs and reads the outcome back as text. Object chains such as
// "PartBody/Flange.1/Edge.1" go through PathTo, which turns them into path elements that the
// picking, editing, menu and export calls then use and release. Dialog calls look their window up
// by name each time, so they hold no pointer that could outlive it. Actions that answer text give
// an empty string for success and a reason otherwise. The session keeps a reference on its
// documents, while the frame, the engines and the message log are reached through static calls and
// shared.
QOR_IMPLEMENT_INTERFACE(QorIUIPathResolution, QorBaseUnknown, "{8B4E2D71-6C3A-4F95-A2D8-1E7C9B5F3A26}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUIVolume, QorBaseUnknown, "{3D7A9C15-4E2B-4A86-B1F0-6C8E2D5A9B47}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUIResultBodies, QorBaseUnknown, "{E21275BE-0F36-48AF-84AE-F1D32528D4D1}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUIBox, QorBaseUnknown, "{6B1E0D57-93A4-4C2F-8D61-2F7C5E3A9B14}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUISolid, QorBaseUnknown, "{9E3C41A2-7B85-4D0F-A6E2-5C1B8F4D7A93}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUICells, QorBaseUnknown, "{5A1D7E83-2C94-4B6F-9E07-3D8B1F6A2C45}", "QorUIDriver")
QOR_IMPLEMENT_INTERFACE(QorIUISketching, QorBaseUnknown, "{0C84F2A9-7E35-4B1D-A6E2-5D93B8C41F70}", "QorUIDriver")

namespace {
// Empty parts are dropped: "a//b/" gives "a" and "b". PathTo relies on this when it reads the
// first character of a segment without testing its length.
std::vector<std::string> Split(const std::string& iText, char iSep)
{
  std::vector<std::string> parts;
  std::string cur;
  for (char c : iText) {
    if (c == iSep) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The whole text must be a number: for "12mm" strtod stops at the "m", so the answer is false.
// oValue is written even then (12 here), so callers must look at the answer before using it.
bool ParseDouble(const std::string& iText, double& oValue)
{
  if (iText.empty()) return false;
  char* end = nullptr;
  oValue = std::strtod(iText.c_str(), &end);
  return end && *end == 0;
}

// Decimal integers, again with nothing left over. Unlike ParseDouble, a refusal leaves oValue
// untouched.
bool ParseInt(const std::string& iText, int& oValue)
{
  if (iText.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(iText.c_str(), &end, 10);
  if (!end || *end) return false;
  oValue = int(v);
  return true;
}

// Reads "@(10,0,5)", "(10,0,5)" and "10,0,5" alike: the "@" goes first, then a matching pair of
// brackets, and three numbers must remain. When a later coordinate is refused, oPoint already
// holds the ones before it.
bool ParsePoint(const std::string& iText, double oPoint[3])
{
  std::string t = iText;
  if (!t.empty() && t[0] == '@') t = t.substr(1);
  if (!t.empty() && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  std::vector<std::string> c = Split(t, ',');
  if (c.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!ParseDouble(c[size_t(i)], oPoint[i])) return false;
  return true;
}

// Names of sub-elements in path texts, asked of the object above them.
std::string SubElementName(QorBaseUnknown* iParent, QorBaseUnknown* iChild)
{
  // A parent without the interface gives an empty name. The session's constructor installs this
  // function as the path naming hook.
  QorIUIPathResolution_var r(iParent);
  return r ? r->GetChildName(iChild).ToStdString() : std::string();
}

// The specification child of a parent by name: a member of the document whose father is the parent,
// else one lying below it, else the only member of that name.
QorBaseUnknown* FindSpecChild(QorDocument* iDoc, QorBaseUnknown* iParent, const std::string& iName)
{
  // The parent's own container (a part edited in an assembly lies in its own document), else the
  // document's.
  QorIContainer* c = nullptr;
  QorISpecObject_var parentSpec(iParent);
  if (parentSpec) c = parentSpec->GetFeatContainer();
  if (!c && iDoc) c = iDoc->GetSpecContainer();
  if (!c) return nullptr;
  QorListValQorBaseUnknown_var* members = c->ListMembers("QorISpecObject");
  // The list stays usable after its container is released, so the reference from either branch
  // above is given back at once.
  c->Release();
  // Objects are compared by their implementation, because one object can be reached through
  // several interface pointers.
  QorBaseUnknown* parent = iParent ? iParent->GetImpl() : nullptr;
  QorBaseUnknown *direct = nullptr, *below = nullptr, *any = nullptr;
  int named = 0;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var spec((*members)[i]);
    if (!spec || std::string(spec->GetName().CastToCharPtr()) != iName) continue;
    ++named;
    any = spec->GetImpl();
    // GetFather hands over a reference. The handle takes its own, after which the raw one can be
    // released.
    QorISpecObject* f = spec->GetFather();
    QorISpecObject_var father(f);
    if (f) f->Release();
    if (father && father->GetImpl() == parent) {
      // A direct child ends the search, even when a deeper namesake was noted earlier.
      direct = spec->GetImpl();
      break;
    }
    // Climbs the fathers until the parent turns up. The limit of 1000 steps ends the climb even if
    // the fathers form a loop.
    for (int guard = 0; father && guard < 1000; ++guard) {
      if (father->GetImpl() == parent) {
        if (!below) below = spec->GetImpl();
        break;
      }
      QorISpecObject* up = father->GetFather();
      father = up;
      if (up) up->Release();
    }
  }
  // A namesake elsewhere in the document counts only if it is the sole one, so an ambiguous name
  // is not guessed. With no parent, direct and below both stay null, and a top-level object is
  // found by this last rule alone.
  QorBaseUnknown* r = direct ? direct : below ? below : (named == 1 ? any : nullptr);
  // The caller's reference is taken before the list is deleted, since the list holds references of
  // its own.
  if (r) r->AddRef();
  delete members;
  return r;
}

// The child of an object that the specification tree shows under that text ("Swept Flange.1" for
// Flange.1): one reference; null when none is.
QorBaseUnknown* ChildShownAs(QorBaseUnknown* iParent, const std::string& iText)
{
  if (!iParent) return nullptr;
  QorRef<QorNavigInstance> node(new QorNavigInstance(iParent), QorAdopt);
  for (QorNavigInstance* child : node->GetChildren())
    if (child->GetObject() && iText == child->GetText().CastToCharPtr()) {
      // The reference is added before the return, because the node that holds the children is let
      // go on leaving the function.
      child->GetObject()->AddRef();
      return child->GetObject();
    }
  return nullptr;
}

// "a, b, c" (at most iMax names, then how many more).
std::string JoinNames(const std::vector<std::string>& iNames, size_t iMax = 200)
{
  // With 203 names and the default limit, the text holds 200 names followed by ", ... (3 more)".
  // An empty list reads "none", so a message never ends in nothing.
  std::string s;
  for (size_t i = 0; i < iNames.size() && i < iMax; ++i) s += (i ? ", " : "") + iNames[i];
  if (iNames.size() > iMax) s += ", ... (" + std::to_string(iNames.size() - iMax) + " more)";
  return s.empty() ? "none" : s;
}

// The names a path may take under an object, what a user picks first: the ranges of the faces and edges of
// its result, then the children the specification tree shows under it, in its order; then its other
// specification children (direct ones).
// An object that has faces and edges to pick but lists none now (a body whose last feature is being made, say):
// why, and the child, the last shown that lists some, under which a user picks one instead.
template <class Children>
std::string NoCellsHint(QorBaseUnknown* iParent, const Children& iChildren, const std::string& iWhy)
{
  const std::string parent = QorPathObjectName(iParent);
  std::string hint = "no faces or edges under " + parent + " now" + (iWhy.empty() ? "" : " (" + iWhy + ")");
  std::string under;
  // Walks the children from the last one back and stops at the first that lists some cells.
  // Children that are no specification object, lack the interface or fail to list are passed over.
  for (auto it = iChildren.rbegin(); it != iChildren.rend() && under.empty(); ++it) {
    QorISpecObject_var spec((*it)->GetObject());
    QorIUICells_var cells(spec);
    std::vector<QorUICell> list;
    std::string why;
    if (cells && SUCCEEDED(cells->TryListCells(list, why)) && !list.empty()) under = spec->GetName().ToUtf8();
  }
  if (under.empty()) return hint;
  // For a parent "PartBody" and a child "Flange.1" the advice ends in "PartBody/Flange.1/Edge.1".
  // The "Edge.1" is a fixed sample, not an edge that was looked up.
  return hint + ": pick a face or an edge under the feature whose result holds it, as " + parent + "/" + under +
         "/Edge.1";
}

// Supplies the "names there" part of PathTo's message when a segment matches nothing. It reads the
// same container as FindSpecChild, so the names offered are ones that the lookup can find.
std::string NamesUnder(QorDocument* iDoc, QorBaseUnknown* iParent)
{
  std::vector<std::string> children;
  QorIContainer* c = nullptr;
  QorISpecObject_var parentSpec(iParent);
  if (parentSpec) c = parentSpec->GetFeatContainer();
  if (!c && iDoc) c = iDoc->GetSpecContainer();
  QorBaseUnknown* parent = iParent ? iParent->GetImpl() : nullptr;
  if (c) {
    QorListValQorBaseUnknown_var* members = c->ListMembers("QorISpecObject");
    c->Release();
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorISpecObject_var spec((*members)[i]);
      if (!spec) continue;
      QorISpecObject* f = spec->GetFather();
      QorISpecObject_var father(f);
      if (f) f->Release();
      // With no parent, the children are the objects that have no father, that is the top level of
      // the document.
      const bool child = parent ? father && father->GetImpl() == parent : !father;
      std::string name = spec->GetName().CastToCharPtr();
      if (child && !name.empty()) children.push_back(name);
    }
    delete members;
  }
  std::vector<std::string> picks;
  QorIUICells_var cells(iParent);
  std::vector<QorUICell> list;
  std::string why;
  const bool listed = cells && SUCCEEDED(cells->TryListCells(list, why));
  if (listed) {
    int faces = 0, edges = 0;
    // Names starting with "Face." count as faces and the rest as edges. The ranges below are made
    // from these counts, so two faces read "Face.1 to Face.2"; this takes the names to run from 1
    // without gaps.
    for (const QorUICell& cell : list) (cell.name.rfind("Face.", 0) == 0 ? faces : edges)++;
    if (faces) picks.push_back("Face.1 to Face." + std::to_string(faces));
    if (edges) picks.push_back("Edge.1 to Edge." + std::to_string(edges));
  }
  // Without a parent there is no tree node to ask, so the specification children are the whole
  // answer.
  if (!iParent) {
    picks.insert(picks.end(), children.begin(), children.end());
    return JoinNames(picks);
  }
  QorRef<QorNavigInstance> node(new QorNavigInstance(iParent), QorAdopt);
  std::vector<std::string> shown;
  for (QorNavigInstance* child : node->GetChildren()) {
    QorISpecObject_var spec(child->GetObject());
    // The specification name goes before the displayed text, since PathTo tries specification
    // names first. The displayed text serves for nodes without a specification object, which
    // ChildShownAs can match.
    std::string name = spec ? spec->GetName().ToUtf8() : std::string(child->GetText().CastToCharPtr());
    if (!name.empty() && std::find(shown.begin(), shown.end(), name) == shown.end()) shown.push_back(name);
  }
  picks.insert(picks.end(), shown.begin(), shown.end());
  std::vector<std::string> others;
  // Children that the tree does not show can still be typed in a chain, so they follow under
  // "other names" instead of being left out.
  for (const std::string& name : children)
    if (std::find(shown.begin(), shown.end(), name) == shown.end()) others.push_back(name);
  std::string names = JoinNames(picks) + (others.empty() ? "" : "; other names: " + JoinNames(others));
  // The hint is for objects that do offer the cell interface but list nothing now; one without the
  // interface gets the names alone.
  if (cells && list.empty()) names += "; " + NoCellsHint(iParent, node->GetChildren(), why);
  return names;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Dialogs

QorDialog* QorUIDialog::Get() const { return QorDialog::FindWindow(_name.c_str()); }

std::string QorUIDialog::Dump() const
{
  QorDialog* w = Get();
  return w ? w->Dump() : "no dialog " + _name + "\n";
}

// An empty control name, or the dialog's own name, means the window itself. On failure oControl is
// null and the text says whether the dialog or the control is missing; the other dialog calls test
// that text before they use the pointer.
std::string QorUIDialog::Find(const std::string& iControl, QorDialog*& oControl) const
{
  oControl = nullptr;
  QorDialog* w = Get();
  if (!w) return "no dialog " + _name;
  oControl = (iControl.empty() || iControl == _name) ? w : w->FindChild(iControl.c_str());
  if (!oControl) return "no control " + iControl + " in " + _name;
  return "";
}

std::string QorUIDialog::Push(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  if (auto* b = dynamic_cast<QorDlgPushButton*>(c)) return b->UserPush();
  return iControl + " is no push button";
}

std::string QorUIDialog::SetText(const std::string& iControl, const std::string& iText) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  if (auto* e = dynamic_cast<QorDlgEditor*>(c)) return e->UserSetText(QorUnicodeString(iText));
  // A combo takes the same text as a choice, so one call serves both kinds of field.
  if (auto* co = dynamic_cast<QorDlgCombo*>(c)) return co->UserSelect(QorUnicodeString(iText));
  return iControl + " is no editor";
}

std::string QorUIDialog::SetValue(const std::string& iControl, double iValue) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  if (QorDlgSpinner* s = c->GetSpinner()) {
    // The value goes straight to the spinner, so the control around it is asked first whether a
    // user could type there now.
    std::string why = c->CheckUserInput();
    return why.empty() ? s->UserSetValue(iValue) : why;
  }
  if (auto* e = dynamic_cast<QorDlgEditor*>(c)) {
    char buf[64];
    // %g keeps at most six significant digits: 12.5 is typed as "12.5", and 1234.5678 as
    // "1234.57".
    std::snprintf(buf, sizeof buf, "%g", iValue);
    return e->UserSetText(QorUnicodeString(buf));
  }
  return iControl + " holds no value";
}

// Spins by steps, after the same check of the surrounding control as in SetValue.
std::string QorUIDialog::Spin(const std::string& iControl, int iSteps) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  QorDlgSpinner* s = c->GetSpinner();
  if (!s) return iControl + " is no spinner";
  std::string why = c->CheckUserInput();
  return why.empty() ? s->UserSpin(iSteps) : why;
}

std::string QorUIDialog::Select(const std::string& iControl, const std::string& iLine) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  int index = -1;
  // The line may be a text or an index, and the text wins: "2" selects a line reading "2" if there
  // is one, otherwise the line of index 2. Text that is neither still goes to UserSelect, so that
  // the control words the refusal.
  bool isIndex = ParseInt(iLine, index);
  if (auto* co = dynamic_cast<QorDlgCombo*>(c)) {
    int byText = co->Locate(QorUnicodeString(iLine));
    if (byText >= 0 || !isIndex) return co->UserSelect(QorUnicodeString(iLine));
    return co->UserSelect(index);
  }
  if (auto* l = dynamic_cast<QorDlgSelectorList*>(c)) {
    int byText = l->Locate(QorUnicodeString(iLine));
    if (byText >= 0 || !isIndex) return l->UserSelect(QorUnicodeString(iLine));
    return l->UserSelect(index);
  }
  if (auto* m = dynamic_cast<QorDlgMultiList*>(c)) {
    // Multi-column lists and icon boxes are chosen by index, so plain text is refused before the
    // control is touched.
    if (!isIndex) return "a row index is expected";
    return m->UserSelect(index);
  }
  if (auto* ib = dynamic_cast<QorDlgIconBox*>(c)) {
    if (!isIndex) return "an icon index is expected";
    return ib->UserSelect(index);
  }
  if (auto* tc = dynamic_cast<QorDlgTabContainer*>(c)) return tc->UserSelect(iLine.c_str());
  return iControl + " offers no choice";
}

std::string QorUIDialog::SetState(const std::string& iControl, int iOn) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  if (auto* b = dynamic_cast<QorDlgCheckButton*>(c)) return b->UserSetState(iOn);
  return iControl + " is no check button";
}

std::string QorUIDialog::Toggle(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  if (auto* b = dynamic_cast<QorDlgCheckButton*>(c)) return b->UserToggle();
  return iControl + " is no check button";
}

// Chooses the action by the kind of control, so a caller needs to know only the name and a value
// as text. What is no spinner, editor, check button or file box goes on to Select, whose own
// message covers controls that offer no choice.
std::string QorUIDialog::Set(const std::string& iControl, const std::string& iValue) const
{
  QorDialog* c = nullptr;
  std::string err = Find(iControl, c);
  if (!err.empty()) return err;
  double v = 0;
  // Spinners come first and demand a number, whatever class holds the spinner; SetValue looks for
  // it in the same order.
  if (c->GetSpinner()) {
    if (!ParseDouble(iValue, v)) return "a number is expected";
    return SetValue(iControl, v);
  }
  if (dynamic_cast<QorDlgEditor*>(c)) return SetText(iControl, iValue);
  if (dynamic_cast<QorDlgCheckButton*>(c)) {
    if (iValue == "on" || iValue == "1" || iValue == "true") return SetState(iControl, 1);
    if (iValue == "off" || iValue == "0" || iValue == "false") return SetState(iControl, 0);
    return "on or off is expected";
  }
  if (auto* f = dynamic_cast<QorDlgFile*>(c)) return f->UserChoose(QorUnicodeString(iValue));
  return Select(iControl, iValue);
}

std::string QorUIDialog::OK() const
{
  // A null window stays null through the cast, so a missing window and a window that is no dialog
  // of this class get the same answer.
  auto* d = dynamic_cast<QorDlgDialog*>(Get());
  return d ? d->UserOK() : "no dialog " + _name;
}

std::string QorUIDialog::Apply() const
{
  auto* d = dynamic_cast<QorDlgDialog*>(Get());
  return d ? d->UserApply() : "no dialog " + _name;
}

std::string QorUIDialog::Cancel() const
{
  auto* d = dynamic_cast<QorDlgDialog*>(Get());
  return d ? d->UserCancel() : "no dialog " + _name;
}

std::string QorUIDialog::Close() const
{
  auto* d = dynamic_cast<QorDlgDialog*>(Get());
  return d ? d->UserClose() : "no dialog " + _name;
}

std::string QorUIDialog::Choose(const std::string& iPath) const
{
  // The window itself must be a file dialog here; for a file box inside another dialog, Set makes
  // the choice.
  auto* f = dynamic_cast<QorDlgFile*>(Get());
  return f ? f->UserChoose(QorUnicodeString(iPath)) : "no file dialog " + _name;
}

namespace {
// "no command runs", else "running: <class> (state <state>), ...".
std::string Running()
{
  std::string text;
  for (QorCommand* c : QorUISession::GetEngine()->ListAllRunning()) {
    text += (text.empty() ? "running: " : ", ") + std::string(c->IsA());
    if (auto* sc = dynamic_cast<QorStateCommand*>(c))
      text += std::string(" (state ") + sc->GetCurrentStateName() + ")";
  }
  return text.empty() ? "no command runs" : text;
}

// The editors shown in a window that hold no text, each with the label before it: "_Wall2Editor ("Wall 2:")".
void EmptyEditors(QorDialog* iDialog, std::vector<std::string>& oEditors)
{
  // Walks the window depth first. A hidden child is skipped with everything below it, because a
  // user could not fill in what is not shown.
  const std::vector<QorDialog*>& children = iDialog->GetChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    QorDialog* c = children[i];
    if (c->GetVisibility() == QorDlgHidden) continue;
    if (auto* e = dynamic_cast<QorDlgEditor*>(c)) {
      if (!e->GetText().IsEmpty()) continue;
      std::string editor = c->GetName().ToStdString();
      // The label is taken from the sibling just before the editor, if that is a label; the first
      // child has none before it.
      if (i > 0 && dynamic_cast<QorDlgLabel*>(children[i - 1]))
        editor += " (\"" + std::string(children[i - 1]->GetTitle().CastToCharPtr()) + "\")";
      oEditors.push_back(editor);
    }
    EmptyEditors(c, oEditors);
  }
}
}  // namespace

// Turns the short refusal of a control into one that names the cause, using the current state of
// the dialog. Reasons it does not know, and controls it cannot find, give iWhy back unchanged.
std::string QorUIDialog::Explain(const std::string& iControl, const std::string& iWhy) const
{
  QorDialog* c = nullptr;
  if (!Find(iControl, c).empty()) return iWhy;
  const bool hidden = iWhy == "hidden" || iWhy == "in a hidden dialog";
  if (hidden || iWhy == "insensitive" || iWhy == "in an insensitive dialog") {
    const std::string what = hidden ? "hidden" : "insensitive";
    // Climbs from the control to its window and blames the first one that is itself hidden or
    // insensitive. For a control E inside a hidden frame F the answer is "E is in F, which is
    // hidden".
    for (QorDialog* d = c; d; d = d->GetParentDialog()) {
      if (hidden ? d->GetVisibility() == QorDlgHidden : d->GetSensitivity() == QorDlgInsensitive) {
        const std::string name = d->GetName().ToStdString();
        // When the window itself is the cause, the running commands are added, since their state
        // is the next thing to look at.
        if (d->IsWindow()) return "the dialog " + name + " is " + what + "; " + Running();
        if (d == c) return name + " in " + _name + " is " + what;
        return c->GetName().ToStdString() + " is in " + name + ", which is " + what;
      }
      if (d->IsWindow()) break;
    }
    // Nothing on the way up carries the state any more, so the original reason stands.
    return iWhy;
  }
  if (iWhy == "read-only") return iControl + " in " + _name + " is read-only: it shows a value, which is not typed in";
  if (iWhy == "OK is insensitive") {
    std::vector<std::string> empty;
    // The search starts at the control found above, so iControl should be empty or name the window
    // for its editors to be seen.
    EmptyEditors(c, empty);
    std::string editors;
    for (const std::string& e : empty) editors += (editors.empty() ? "" : ", ") + e;
    // An empty editor is offered as the likely cause; with none, the running commands are named
    // instead.
    if (!editors.empty()) return "OK of " + _name + " is insensitive: nothing in " + editors;
    return "OK of " + _name + " is insensitive; " + Running();
  }
  return iWhy;
}

std::string QorUIDialog::GetValue(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  // A missing control also answers an empty text, so the caller cannot tell it from a control with
  // no value; Find gives the reason.
  if (!Find(iControl, c).empty()) return "";
  if (QorDlgSpinner* s = c->GetSpinner()) return s->GetValueText();
  return c->GetValueText();
}

std::string QorUIDialog::GetTitle(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  if (!Find(iControl, c).empty()) return "";
  return c->GetTitle().CastToCharPtr();
}

int QorUIDialog::IsSensitive(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  // A missing dialog or control counts as not sensitive, and in IsVisible as not shown, which
  // makes both calls usable for waiting or checking without a separate test.
  if (!Find(iControl, c).empty()) return 0;
  return c->IsSensitive();
}

int QorUIDialog::IsVisible(const std::string& iControl) const
{
  QorDialog* c = nullptr;
  if (!Find(iControl, c).empty()) return 0;
  return c->IsShown();
}

// ---------------------------------------------------------------------------------------------------
// Session

QorUISession::QorUISession()
{
  // The log is shared through its static Get, so messages left from before are dropped and
  // Messages starts empty for this session.
  QorMessageLog::Get().Clear();
  QorSetPathNamingHook(&SubElementName);
  QorApplicationFrame::GetFrame()->GetMainWindow();
}

// The order matters: commands are emptied from the engines while editors and documents still
// exist, then the frame goes, then the documents are closed and released, and the engine services
// come last.
QorUISession::~QorUISession()
{
  {
    QorDiaTransaction t;
    if (QorApplicationFrame::Exists())
      for (QorFrmEditor* e : QorApplicationFrame::GetFrame()->GetEditors()) e->GetDialogEngine()->Empty();
    QorDiaNoEngine::GetDefault()->Empty();
  }
  QorApplicationFrame::Reset();
  // The session keeps a reference on its documents: one closed meanwhile ("FileClose") is still
  // valid here, and closing it again does nothing.
  for (QorDocument* d : _documents) {
    QorDocumentServices::Close(d);
    d->Release();
  }
  _documents.clear();
  QorDiaEngineServices::Reset();
}

QorFrmEditor* QorUISession::OpenEditor(QorDocument* iDocument)
{
  QorDiaTransaction t;
  return QorApplicationFrame::GetFrame()->OpenEditor(iDocument);
}

QorFrmEditor* QorUISession::NewDocument(const char* iType, std::string* oError)
{
  QorDocument* d = QorDocumentServices::New(iType);
  if (!d) {
    if (oError) *oError = std::string("cannot create a document of type ") + (iType ? iType : "");
    return nullptr;
  }
  // The session's own reference, released in the destructor. The document is listed before its
  // editor opens, so it is cleaned up whatever the editor does.
  d->AddRef();
  _documents.push_back(d);
  QorUndoLog::Commit();
  return OpenEditor(d);
}

QorFrmEditor* QorUISession::OpenDocument(const std::string& iPath, std::string* oError)
{
  QorDocument* d = nullptr;
  QorUnicodeString message;
  // Both the result and the pointer are tested, as either can tell of a failure. On success the
  // message may still be filled, and then leads to the warning below.
  if (FAILED(QorDocumentServices::Open(QorUnicodeString(iPath), d, &message)) || !d) {
    if (oError) *oError = std::string("cannot open ") + iPath + ": " + message.CastToCharPtr();
    return nullptr;
  }
  // A file the reader repaired as it read it: its warning is shown, in an information box (the file opened).
  if (QorInputError* warning = message.IsEmpty() ? nullptr : d->GetOpenWarning()) {
    // The log entry is made from the warning before Flush lets it go.
    QorMessageLog::Get().AppendError("OpenWarning", "Open", warning, 0x4100200, d->GetOpenWarningKeys());
    warning->Flush();
  }
  // Opening a document again can answer one already listed. It is then neither referenced nor
  // listed twice, so the destructor closes and releases it once.
  if (std::find(_documents.begin(), _documents.end(), d) == _documents.end()) {
    d->AddRef();
    _documents.push_back(d);
  }
  QorUndoLog::Commit();
  // A document that already has an editor gets that one made current instead of a second editor.
  if (QorFrmEditor* e = QorApplicationFrame::GetFrame()->FindEditor(d)) {
    SetCurrentEditor(e);
    return e;
  }
  return OpenEditor(d);
}

void QorUISession::SetCurrentEditor(QorFrmEditor* iEditor)
{
  QorDiaTransaction t;
  QorApplicationFrame::GetFrame()->SetCurrentEditor(iEditor);
}

void QorUISession::CloseEditor(QorFrmEditor* iEditor)
{
  QorDiaTransaction t;
  QorApplicationFrame::GetFrame()->CloseEditor(iEditor);
}

// Makes the part behind a product instance the active object, seen from the whole assembly. An
// empty chain goes back to the root object; on failure the former active path and transformation
// are put back.
std::string QorUISession::EditInContext(const std::string& iInstanceChain)
{
  QorFrmEditor* e = GetEditor();
  if (!e) return "no editor";
  QorDiaTransaction t;
  // Back to the root object first.
  QorPathElement root;
  QorListValQorBaseUnknown_var roots = e->GetDocument() ? e->GetDocument()->GetRoots() : QorListValQorBaseUnknown_var();
  if (roots.Size() >= 1) root.AddChildElement(roots[1]);
  // Saved before the reset below, because a chain that fails must leave the editor where it was.
  QorPathElement previous = e->GetUIActivePath();
  QorMathTransformation previousT = e->GetTransformation();
  // PathTo starts from the active object, so the editor is first set to the root. The chain
  // therefore reads from the top of the assembly, whatever was being edited before.
  e->SetUIActiveObject(&root);
  e->SetTransformation(QorMathTransformation());
  if (iInstanceChain.empty()) return "";
  std::string err;
  QorPathElement* path = PathTo(iInstanceChain, &err);
  QorIProduct_var product(path ? path->GetLeaf() : nullptr);
  QorILinkableObject_var part;
  if (path && !product) err = iInstanceChain + " is no product";
  else if (path && (FAILED(product->GetLinkedDocument(part, nullptr)) || !part))
    err = iInstanceChain + " has no part to edit";
  if (!err.empty()) {
    if (path) path->Release();
    e->SetUIActiveObject(&previous);
    e->SetTransformation(previousT);
    return err;
  }
  // The instance's absolute position: the positions along the path, each in its father's frame.
  QorMathTransformation position;
  path->InitToTopElement();
  for (QorBaseUnknown* o = path->NextChildElement(); o; o = path->NextChildElement()) {
    QorIMovable_var movable(o);
    // The top is skipped: it is the frame in which the result is expressed. Elements without a
    // position add nothing.
    if (!movable || o == path->GetTop()) continue;
    QorMathTransformation local;
    int context = 0;
    // The father's position stands on the left. An instance at x = 100 that holds a child at x =
    // 10 puts the child at x = 110; with rotations, swapping the factors would turn the offsets in
    // the wrong frame.
    if (SUCCEEDED(movable->GetPosition(local, QorIMovable_var(), context, 1))) position = position * local;
  }
  auto* site = new QorInPlace3DSite(position);
  // The site goes between the instance and the part, so the path carries the change of frame. The
  // path keeps its own reference, and the one from new is released.
  path->AddChildElement(site);
  site->Release();
  path->AddChildElement(static_cast<QorBaseUnknown*>(part));
  e->SetUIActiveObject(path);
  // The active path and this transformation belong together: the path says what is edited, the
  // transformation where it stands.
  e->SetTransformation(position);
  path->Release();
  return "";
}

QorFrmEditor* QorUISession::GetEditor() const { return QorFrmEditor::GetCurrentEditor(); }

// The current editor's engine comes first; without an editor, the engine that is current
// otherwise.
QorDiaNoEngine* QorUISession::GetEngine()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  return e ? e->GetDialogEngine() : QorDiaNoEngine::GetCurrent();
}

QorDocument* QorUISession::GetDocument() const
{
  QorFrmEditor* e = GetEditor();
  return e ? e->GetDocument() : nullptr;
}

std::string QorUISession::EnterWorkbench(const std::string& iName)
{
  {
    QorDiaTransaction t;
    if (QorApplicationFrame::GetFrame()->EnterWorkbench(QorString(iName))) return "";
  }
  std::vector<std::string> names = ListWorkbenches();
  // A refused name is looked up in the list, to tell a workbench that does not accept this
  // document from one that does not exist.
  if (std::find(names.begin(), names.end(), iName) != names.end()) {
    QorDocument* d = GetDocument();
    return "workbench " + iName + " cannot be entered from " +
           (d ? "a document of type " + std::string(d->GetDocumentType().CastToCharPtr()) : std::string("no document"));
  }
  return "no workbench " + iName + "; workbenches: " + JoinNames(names);
}

std::vector<std::string> QorUISession::ListWorkbenches()
{
  // A factory serves names it alone knows: the candidates are its interface's and its class's names
  // without "QorI"/"Qor" and "Factory" (QorISheWorkshopFactory: SheWorkshop), each asked of the factory.
  auto stem = [](std::string n) {
    // The capital after "QorI" tells an interface from a class: "QorISheWorkshopFactory" loses
    // "QorI", while "QorIconFactory" has a small letter there, loses just "Qor" and ends as
    // "Icon".
    if (n.rfind("QorI", 0) == 0 && n.size() > 4 && std::isupper(static_cast<unsigned char>(n[4]))) n = n.substr(4);
    else if (n.rfind("Qor", 0) == 0) n = n.substr(3);
    const std::string suffix = "Factory";
    // The comparison is strict, so a name that is just "Factory" is kept instead of becoming
    // empty.
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      n.resize(n.size() - suffix.size());
    return n;
  };
  std::vector<std::string> names;
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  if (!frame) return names;
  std::vector<QorDictionaryRecord> records = QorDictionaryListRecords();
  for (const std::string& f : QorListGenericFactories("QorApplicationFrame")) {
    const IID* iid = QorFindInterfaceId(f.c_str());
    void* p = nullptr;
    // A factory that the frame does not implement is passed over. A successful query gives a
    // reference, released at the end of the round.
    if (!iid || FAILED(frame->QueryInterface(*iid, &p)) || !p) continue;
    auto* factory = static_cast<QorIGenericFactory*>(static_cast<QorBaseUnknown*>(p));
    std::vector<std::string> candidates{stem(f)};
    for (const QorDictionaryRecord& r : records)
      if (r.kind == QorDictionaryRecord::Extension && r.interfaceName == f) {
        // An implementing class is tried both shortened and under its full name, since a factory
        // may answer to either.
        candidates.push_back(stem(r.name));
        candidates.push_back(r.name);
      }
    // Names that are empty or already listed are dropped before the factory is asked, so the
    // result has no duplicates.
    for (const std::string& c : candidates)
      if (!c.empty() && std::find(names.begin(), names.end(), c) == names.end() &&
          factory->Support(QorUnicodeString(c.c_str())) == 1)
        names.push_back(c);
    factory->Release();
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string QorUISession::Cells(const std::string& iChain, std::vector<QorUICell>& oCells) const
{
  // The list is emptied at the start and again on failure, so a caller never sees old cells or a
  // half-filled list next to an error.
  oCells.clear();
  std::string err;
  QorPathElement* p = PathTo(iChain, &err);
  if (!p) return err;
  QorIUICells_var cells(p->GetLeaf());
  p->Release();
  std::string why;
  if (cells && SUCCEEDED(cells->TryListCells(oCells, why))) return "";
  oCells.clear();
  return why.empty() ? iChain + " has no result with faces or edges" : "cannot list the cells of " + iChain + ": " + why;
}

std::string QorUISession::StartHeader(const std::string& iHeader)
{
  QorCommandHeader* h = QorApplicationFrame::GetFrame()->GetHeader(QorString(iHeader));
  if (!h) {
    std::vector<std::string> names;
    for (QorCommandHeader* each : QorApplicationFrame::GetFrame()->ListHeaders())
      names.push_back(each->GetName().CastToCharPtr());
    std::sort(names.begin(), names.end());
    return "no header " + iHeader + "; headers: " + JoinNames(names);
  }
  QorDiaTransaction t;
  // A header may start without giving back a command, so null alone is no failure. It is reported
  // only when the start count moved and an error text was left; otherwise the last command is
  // remembered.
  int before = h->GetStartCount();
  QorCommand* c = h->StartCommand();
  _started = c ? c : h->GetLastCommand();
  if (!c && h->GetStartCount() > before && !h->GetStartError().empty())
    return "header " + iHeader + " started nothing: " + h->GetStartError();
  return "";
}

std::string QorUISession::StartCommand(const std::string& iLibrary, const std::string& iClass)
{
  QorDiaTransaction t;
  // An empty library name is passed on as null. What is created but is no command is released
  // before the refusal.
  QorBaseUnknown* o = QorCreateObjectByName(iLibrary.empty() ? nullptr : iLibrary.c_str(), iClass.c_str());
  auto* c = dynamic_cast<QorCommand*>(o);
  if (!c) {
    if (o) o->Release();
    return "no command " + iClass + " in " + iLibrary;
  }
  // Remembered before Start, which may run the command to its end. The pointer may then be stale,
  // which GetStartedCommand allows for.
  _started = c;
  GetEngine()->Start(c);
  return "";
}

std::string QorUISession::EndCommand(const std::string& iClass)
{
  QorDiaTransaction t;
  std::vector<QorCommand*> running = GetEngine()->ListAllRunning();
  // Searched from the end, so of several commands of that class the last listed is cancelled. The
  // loop returns at once, because cancelling may make the rest of the list out of date.
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if (iClass == (*it)->IsA()) {
      GetEngine()->CancelCommand(*it);
      return "";
    }
  return "no running command " + iClass;
}

QorCommand* QorUISession::GetStartedCommand() const
{
  // _started carries no reference, so IsAlive must come before any call through it. A command that
  // has ended or was destroyed answers null.
  return QorCommand::IsAlive(_started) && _started->IsRunning() ? _started : nullptr;
}

// Resolves a chain, segment by segment, into a path the caller must release. Null means failure,
// with the reason in oError when one is given. In "PartBody/Flange.1/Edge.2/@(1,2,3)" the first
// two are specification objects, the third is resolved by Flange.1, and the last becomes a point
// on the path.
QorPathElement* QorUISession::PathTo(const std::string& iChain, std::string* oError) const
{
  QorFrmEditor* e = GetEditor();
  if (!e) {
    if (oError) *oError = "no editor";
    return nullptr;
  }
  // A copy of the active path, so the editor's own path does not grow.
  auto* path = new QorPathElement(e->GetUIActivePath());
  std::vector<std::string> segments = Split(iChain, '/');
  QorBaseUnknown* cur = path->GetLeaf();
  // The object that named the leaf, when it is a sub-element (a face, an edge).
  QorIUIPathResolution_var namedBy;
  size_t i = 0;
  // The chain may begin with the active object itself: with "Part1" active, "Part1/PartBody" and
  // "PartBody" lead to the same object.
  if (!segments.empty() && cur && QorPathObjectName(cur) == segments[0]) i = 1;
  for (; i < segments.size(); ++i) {
    const std::string& seg = segments[i];
    if (seg[0] == '@') {
      double p[3];
      if (!ParsePoint(seg, p)) {
        if (oError) *oError = "bad point " + seg;
        path->Release();
        return nullptr;
      }
      // A point given near a sub-element is picked on it.
      if (namedBy && cur) (void)namedBy->PlacePoint(cur, p);
      // The point joins the path but cur and namedBy stay, so a segment after it is still looked
      // up under the object before it.
      auto* pt = new QorGraphicElementIntersection(p[0], p[1], p[2]);
      path->AddChildElement(pt);
      pt->Release();
      continue;
    }
    // Specification children are tried first, then names that the object itself resolves, and last
    // the text shown in the tree. A name that fits more than one of these goes to the earliest.
    QorBaseUnknown* child = FindSpecChild(e->GetDocument(), cur, seg);
    // Reset for each named segment, so that namedBy belongs to the current leaf. Left over from an
    // earlier one, it would place a point on the wrong object.
    namedBy = QorIUIPathResolution_var();
    if (!child && cur) {
      QorIUIPathResolution_var r(cur);
      if (r) child = r->ResolveChild(seg.c_str());
      if (child) namedBy = r;
    }
    if (!child) child = ChildShownAs(cur, seg);
    if (!child) {
      if (oError)
        *oError = "no object " + seg + " under " + (cur ? QorPathObjectName(cur) : std::string("the top")) +
                  "; names there: " + NamesUnder(e->GetDocument(), cur);
      path->Release();
      return nullptr;
    }
    path->AddChildElement(child);
    // The lookups give one reference, and the path takes its own. cur is then read back from the
    // path and stays valid as long as the path does.
    child->Release();
    cur = path->GetLeaf();
  }
  return path;
}

QorPathElement* QorUISession::PathTo(QorBaseUnknown* iObject) const
{
  QorFrmEditor* e = GetEditor();
  // Without an editor the path starts empty and the object's fathers are added from their root
  // down.
  auto* path = e ? new QorPathElement(e->GetUIActivePath()) : new QorPathElement;
  if (!iObject) return path;
  // The object's specification fathers below the UI-active object.
  std::vector<QorBaseUnknown*> chain;
  QorBaseUnknown* top = path->GetLeaf() ? path->GetLeaf()->GetImpl() : nullptr;
  QorISpecObject_var spec(iObject);
  // Collects the object and its fathers, stopping below the active object, which the path already
  // holds. If the active object is not among the fathers, the climb goes on to the root of the
  // specification.
  for (int guard = 0; spec && guard < 1000 && spec->GetImpl() != top; ++guard) {
    chain.push_back(spec->GetImpl());
    QorISpecObject* f = spec->GetFather();
    spec = f;
    if (f) f->Release();
  }
  // An object without a specification interface has no fathers to follow and is added as it is.
  if (chain.empty()) chain.push_back(iObject);
  // The chain was collected from the object upwards; a path runs from the top down.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path->AddChildElement(*it);
  return path;
}

std::string QorUISession::Sketch(const std::string& iSupport, const std::vector<QorUISketchElement>& iElements,
                                 std::string* oName, QorUISketchAxes* oAxes)
{
  QorFrmEditor* e = GetEditor();
  if (!e) return "no editor";
  QorDiaTransaction t;
  // The object to sketch in is searched along the active path, so a part edited inside an assembly
  // is found too.
  QorBaseUnknown* found = e->GetUIActivePath().SearchObject("QorIUISketching");
  QorIUISketching_var sketching(found);
  if (found) found->Release();
  if (!sketching) return "no part to sketch in";
  QorPathElement* support = nullptr;
  // The three plane names go to DrawSketch as text with a null support; other text is resolved as
  // a chain and must name an object.
  if (iSupport != "xy" && iSupport != "yz" && iSupport != "zx") {
    std::string err;
    support = PathTo(iSupport, &err);
    if (!support) return err;
  }
  std::string name, why;
  HRESULT rc = sketching->DrawSketch(support ? support->GetLeaf() : nullptr, iSupport, iElements, name, why);
  // Released before the result is tested, so success and failure both give the path back.
  if (support) support->Release();
  if (FAILED(rc)) return why.empty() ? "the sketch was not made" : why;
  if (oName) *oName = name;
  // DrawSketch answers just a name, so the axes are read from the part's sketch of that name. If
  // none is found or its axes cannot be read, *oAxes is left as it was and the call still
  // succeeds.
  if (oAxes) {
    QorISpecObject_var part(static_cast<QorBaseUnknown*>(sketching));
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    std::unique_ptr<QorListValQorBaseUnknown_var> sketches(container ? container->ListMembers("QorISketch") : nullptr);
    for (int i = 1; sketches && i <= sketches->Size(); ++i) {
      QorISketch_var sketch((*sketches)[i].Ptr());
      QorISpecObject_var spec((*sketches)[i].Ptr());
      QorMathPoint o;
      QorMathDirection u, v;
      if (sketch && spec && spec->GetName().ToUtf8() == name && SUCCEEDED(sketch->GetAbsoluteAxis(o, u, v))) {
        *oAxes = {{o.GetX(), o.GetY(), o.GetZ()}, {u.GetX(), u.GetY(), u.GetZ()}, {v.GetX(), v.GetY(), v.GetZ()}};
        break;
      }
    }
  }
  return "";
}

std::string QorUISession::Preselect(const std::vector<std::string>& iChains)
{
  QorFrmEditor* e = GetEditor();
  if (!e) return "no editor";
  QorDiaTransaction t;
  for (const std::string& c : iChains) {
    std::string err;
    QorPathElement* p = PathTo(c, &err);
    if (!p) return err;
    // Elements are added as their chains resolve. When a later chain fails, the earlier ones stay
    // in the selection.
    e->GetCSO()->AddElement(p, 1);
    p->Release();
  }
  return "";
}

std::string QorUISession::Pick(QorPathElement* iPath)
{
  if (!iPath) return "no path";
  QorDiaTransaction t;
  GetEngine()->Pick(iPath);
  return "";
}

std::string QorUISession::Pick(const std::string& iChain)
{
  std::string err;
  QorPathElement* p = PathTo(iChain, &err);
  if (!p) return err;
  std::string r = Pick(p);
  p->Release();
  return r;
}

std::string QorUISession::Pick(const std::string& iChain, const double iPoint[3])
{
  std::string err;
  QorPathElement* p = PathTo(iChain, &err);
  if (!p) return err;
  auto* pt = new QorGraphicElementIntersection(iPoint[0], iPoint[1], iPoint[2]);
  // The point becomes the last element of the path. Unlike an "@" segment in PathTo, it is taken
  // as given and not first placed on the face or edge.
  p->AddChildElement(pt);
  pt->Release();
  std::string r = Pick(p);
  p->Release();
  return r;
}

std::string QorUISession::Indicate(const double iPoint[3], int iFinal, int iModifiers)
{
  QorDiaTransaction t;
  GetEngine()->Indicate(iPoint, iFinal, iModifiers);
  return "";
}

std::string QorUISession::DoubleClick()
{
  QorDiaTransaction t;
  GetEngine()->Emit(nullptr, new QorEditNotification(-1));
  return "";
}

std::string QorUISession::Edit(const std::string& iChain)
{
  std::string err;
  QorPathElement* p = PathTo(iChain, &err);
  if (!p) return err;
  QorDiaTransaction t;
  QorIEdit_var edit(p->GetLeaf());
  if (!edit) {
    p->Release();
    return iChain + " cannot be edited";
  }
  // The count before Activate shows whether the edit extension logged a message; if it gave no
  // command, that message becomes the answer.
  const size_t shown = Messages().size();
  QorCommand* c = edit->Activate(p);
  p->Release();
  // The extension may have told the user why not.
  if (!c && Messages().size() > shown) return iChain + " cannot be edited now: " + Messages().back().text;
  if (!c) return iChain + ": its edit extension answered no command";
  _started = c;
  GetEngine()->Start(c);
  return "";
}

std::vector<std::string> QorUISession::ContextMenu(const std::string& iChain, std::string* oError)
{
  // An unknown chain and an object with an empty menu both give an empty list; oError tells them
  // apart.
  QorPathElement* p = PathTo(iChain, oError);
  if (!p) return {};
  QorDiaTransaction t;
  std::vector<std::string> items = QorFrmContextMenu(p);
  p->Release();
  return items;
}

std::string QorUISession::StartMenuItem(const std::string& iChain, const std::string& iItem)
{
  std::string err;
  QorPathElement* p = PathTo(iChain, &err);
  if (!p) return err;
  // The platform's Properties item opens the property dialog of the object; its clipboard and
  // delete items have no headless counterpart.
  if (iItem == "Properties") {
    // Handled before the transaction below is opened, as EditProperties opens its own around the
    // selection.
    std::string why = EditProperties(*this, std::vector<QorPathElement*>{p});
    p->Release();
    return why;
  }
  QorDiaTransaction t;
  int found = 0;
  std::string refusal;
  QorCommand* c = QorFrmStartMenuItem(p, iItem.c_str(), &found, &refusal);
  p->Release();
  // The outcomes are told apart in order: the item is not in the menu, the item refused with a
  // reason, or one of the four clipboard and delete items gave no command. Another item that gives
  // no command still counts as done.
  if (!found) return "no item " + iItem + " in the menu of " + iChain;
  if (!refusal.empty()) return refusal;
  if (!c && (iItem == "Cut" || iItem == "Copy" || iItem == "Paste" || iItem == "Delete"))
    return "menu item " + iItem + " is not available in this session";
  _started = c;
  return "";
}

namespace {
// The objects below an editor's UI-active object as a user names them: each specification object of the
// document under it, with its change stamp, filed under its ancestor at the first or second level
// ("PartBody", "PartBody/Flange.1"), which stands for it.
struct ObjectState {
  QorBaseUnknown* top = nullptr;  // the first- or second-level ancestor (the object itself up there)
  // Compared between two snapshots just for being equal; its size means nothing here.
  unsigned long long stamp = 0;
};
struct TopObject {
  // Kept as text because the object may be gone from the document by the time Changes prints it.
  std::string path;
  int level = 0;
  QorBaseUnknown* parent = nullptr;  // the first-level object above a second-level one
};
struct ObjectsBelow {
  // Objects are keyed by their implementation, which is how Changes matches the snapshots before
  // and after a step.
  std::map<QorBaseUnknown*, ObjectState> objects;
  std::map<QorBaseUnknown*, TopObject> tops;
  std::vector<QorBaseUnknown*> order;  // the tops, in the document's order
};

ObjectsBelow Below(QorFrmEditor* iEditor)
{
  ObjectsBelow below;
  QorDocument* d = iEditor ? iEditor->GetDocument() : nullptr;
  QorBaseUnknown* active = iEditor ? iEditor->GetUIActivePath().GetLeaf() : nullptr;
  QorIContainer* c = d ? d->GetSpecContainer() : nullptr;
  std::unique_ptr<QorListValQorBaseUnknown_var> members(c ? c->ListMembers("QorISpecObject") : nullptr);
  if (c) c->Release();
  if (!active || !members) return below;
  active = active->GetImpl();
  for (int i = 1; i <= members->Size(); ++i) {
    QorISpecObject_var object((*members)[i].Ptr());
    if (!object) continue;
    // The chain up to the UI-active object, the object first.
    std::vector<QorISpecObject_var> chain{object};
    bool under = false;
    for (int guard = 0; !under && guard < 1000; ++guard) {
      QorISpecObject_var father(chain.back()->GetFather(), QorAdopt);
      if (!father) break;
      under = father->GetImpl() == active;
      if (!under) chain.push_back(father);
    }
    if (!under) continue;
    // For a sketch under Flange.1 under PartBody the chain is {sketch, Flange.1, PartBody}: level
    // is 2 and index 3 - 2 = 1 picks Flange.1. For PartBody alone, level is 1 and index 0 picks
    // PartBody itself.
    const size_t level = chain.size() < 2 ? chain.size() : 2;
    QorBaseUnknown* top = chain[chain.size() - level]->GetImpl();
    // A top is recorded when it or the first of its descendants is met, which sets its place in
    // the order.
    if (!below.tops.count(top)) {
      TopObject t;
      t.level = int(level);
      t.path = chain.back()->GetName().ToUtf8();
      if (level == 2) {
        t.path += "/" + chain[chain.size() - 2]->GetName().ToUtf8();
        t.parent = chain.back()->GetImpl();
      }
      below.tops[top] = t;
      below.order.push_back(top);
    }
    below.objects[object->GetImpl()] = {top, QorSpecGetChangeStamp(object->GetImpl())};
  }
  return below;
}

// "PartBody/Bend.1 (gone), PartBody/Wall.1 (changed)": the tops that went or came back, and those holding
// an object that changed, went or came; a first-level object whose children went or came is not said
// to change for that.
std::string Changes(const ObjectsBelow& iBefore, const ObjectsBelow& iAfter)
{
  std::map<QorBaseUnknown*, std::string> what;
  for (QorBaseUnknown* top : iBefore.order)
    if (!iAfter.tops.count(top)) what[top] = "gone";
  for (QorBaseUnknown* top : iAfter.order)
    if (!iBefore.tops.count(top)) what[top] = "back";
  auto changed = [&](QorBaseUnknown* iTop) {
    // "gone" and "back" were set first and are kept, as they say more than "changed".
    if (!what.count(iTop)) what[iTop] = "changed";
  };
  for (const auto& [object, state] : iAfter.objects) {
    auto it = iBefore.objects.find(object);
    // An object that is new, or whose stamp differs, marks the top it is filed under now.
    if (it == iBefore.objects.end() || it->second.stamp != state.stamp) changed(state.top);
  }
  for (const auto& [object, state] : iBefore.objects)
    if (!iAfter.objects.count(object)) changed(state.top);
  // If Bend.1 is undone, PartBody usually gets a new stamp as well. Dropping PartBody's "changed"
  // leaves "PartBody/Bend.1 (gone)", which is what the user did.
  for (const ObjectsBelow* side : {&iBefore, &iAfter})
    for (const auto& [top, t] : side->tops)
      if (t.level == 2 && what.count(top) && what[top] != "changed" && what.count(t.parent) &&
          what[t.parent] == "changed")
        what.erase(t.parent);
  std::string text;
  auto say = [&](const ObjectsBelow& iSide, QorBaseUnknown* iTop) {
    auto it = what.find(iTop);
    if (it == what.end()) return;
    text += (text.empty() ? "" : ", ") + iSide.tops.at(iTop).path + " (" + it->second + ")";
    // Erased once said, so a top present in both snapshots appears one time. The second loop is
    // left with those that came back.
    what.erase(it);
  };
  for (QorBaseUnknown* top : iBefore.order) say(iBefore, top);
  for (QorBaseUnknown* top : iAfter.order) say(iAfter, top);
  return text;
}
}  // namespace

std::string QorUISession::StepBackOrForth(int (*iStep)(), const char* iNothing, std::string* oChanged)
{
  // The first snapshot must precede the step. It is taken only on request, since Below walks
  // through the whole document.
  const ObjectsBelow before = oChanged ? Below(GetEditor()) : ObjectsBelow();
  {
    // The block ends the transaction before the second snapshot, so that the snapshot sees the
    // finished step. When there is nothing to step over, *oChanged is not written.
    QorDiaTransaction t;
    if (!iStep()) return iNothing;
  }
  if (oChanged) *oChanged = Changes(before, Below(GetEditor()));
  return "";
}

std::string QorUISession::Undo(std::string* oChanged)
{
  return StepBackOrForth(&QorUndoLog::Undo, "nothing to undo", oChanged);
}

std::string QorUISession::Redo(std::string* oChanged)
{
  return StepBackOrForth(&QorUndoLog::Redo, "nothing to redo", oChanged);
}

std::string QorUISession::Save()
{
  QorDocument* d = GetDocument();
  if (!d) return "no document";
  // Save needs a file from before; SaveAs has no such test and is the way for a new document. The
  // refusal of the save command is asked in both, before anything is written.
  if (!d->IsSaved()) return "the document was never saved: use save-as";
  if (std::string why = QorFrmSaveCommand::Refusal(d); !why.empty()) return why;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::Save(d, &message))) return message.CastToCharPtr();
  return "";
}

std::string QorUISession::SaveAs(const std::string& iPath)
{
  QorDocument* d = GetDocument();
  if (!d) return "no document";
  if (std::string why = QorFrmSaveCommand::Refusal(d); !why.empty()) return why;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::SaveAs(d, QorUnicodeString(iPath), &message))) return message.CastToCharPtr();
  return "";
}

std::string QorUISession::AnswerSaveBox(const std::string& iPath)
{
  QorFrmSaveCommand* c = QorFrmSaveCommand::GetWaiting();
  if (!c) return "no save box is waiting";
  return c->Answer(iPath);
}

std::string QorUISession::ExportStep(const std::string& iPath, const std::string& iObject)
{
  std::string err;
  QorPathElement* p = PathTo(iObject, &err);
  if (!p) return err;
  QorIUISolid_var solid(p->GetLeaf());
  p->Release();
  QorBody* body = nullptr;
  // No solid interface, a failed call and a null body all come to the same answer for the user.
  if (!solid || FAILED(solid->GetSolid(body)) || !body) return "export-step: " + iObject + " has no solid";
  QorListPtrQorBody bodies;
  bodies.Append(body);
  if (!QorExportStep(bodies, iPath.c_str())) return "export-step: cannot write " + iPath;
  return "";
}

std::string QorUISession::ExportStep(const std::string& iPath, std::vector<std::string>* oBodies)
{
  QorDocument* d = GetDocument();
  if (!d) return "no document";
  QorListPtrQorBody bodies;
  std::vector<std::string> names;
  QorListValQorBaseUnknown_var roots = d->GetRoots();
  // A part exports its result: the part's driver extension loads stored results on demand.
  QorIUIResultBodies_var part(roots.Size() ? roots[1].Ptr() : nullptr);
  std::vector<QorUIResultBody> results;
  // A part that answers its results is exported from them, even when the list is empty, which is
  // an error. If the interface is missing or the call fails, the container route below is taken.
  if (part && SUCCEEDED(part->GetResultBodies(results))) {
    if (results.empty()) return "export-step: the part has no solid";
    for (const QorUIResultBody& r : results) {
      bodies.Append(r.body);
      // Names and bodies are appended together, so the name at a place belongs to the body at the
      // same place.
      names.push_back(r.name);
    }
  } else {
    // Any other document: every body of its "TpkGeom" container, or of the factory its root holds.
    QorGeoFactory* factory = nullptr;
    if (QorIContainer* c = d->GetContainer("TpkGeom")) {
      // The factory is the implementation behind the container's interface, hence the cast through
      // GetImpl.
      factory = dynamic_cast<QorGeoFactory*>(static_cast<QorBaseUnknown*>(c)->GetImpl());
      c->Release();
    }
    QorISpecObject_var root(roots.Size() ? roots[1].Ptr() : nullptr);
    QorListValQorBaseUnknown_var* v = !factory && root ? root->GetImplementationValue("TpkGeom") : nullptr;
    // The root's values are searched only when the container gave no factory, and the first
    // factory found is used.
    for (int i = 1; v && i <= v->Size() && !factory; ++i) factory = dynamic_cast<QorGeoFactory*>((*v)[i].Ptr());
    delete v;
    if (!factory) return "export-step: the document holds no geometry";
    factory->GetBodies(bodies);
    if (bodies.Size() == 0) return "export-step: the document holds no body";
    for (int i = 1; i <= bodies.Size(); ++i) names.push_back("body." + std::to_string(i));
  }
  if (!QorExportStep(bodies, iPath.c_str())) return "export-step: cannot write " + iPath;
  // The names are handed out after the file is written, so a failed export leaves *oBodies alone.
  if (oBodies) *oBodies = names;
  return "";
}

std::string QorUISession::SetView(const std::string& iView)
{
  static const char* const views[] = {"iso", "front", "back", "left", "right", "top", "bottom"};
  for (const char* v : views)
    if (iView == v) {
      // RenderImage reads the name kept here. An unknown name is refused and the former view
      // stays.
      _view = iView;
      return "";
    }
  return "no view " + iView;
}

int QorUISession::CanRender()
{
  return 1;
}

namespace {
// The document's representations in a viewpoint: the root's tree; when the root has none, the
// document's objects that have one; when none has, the root product's picture (its instances, placed),
// built into oOwned, which the caller destroys. oAttached lists the objects attached (the root without
// reference, the others with one), also when a representation raised an error, which is passed on.
void AttachDocument(QorDocument* iDoc, Qor3DViewpoint* iVp, QorBaseUnknown*& oRoot, QorRep*& oOwned,
                    std::vector<QorBaseUnknown*>& attached)
{
  oOwned = nullptr;
  QorListValIID interfaces;
  interfaces.Append(IID_QorI3DGeoVisu);
  QorListValQorBaseUnknown_var roots = iDoc->GetRoots();
  oRoot = roots.Size() ? (QorBaseUnknown*)roots[1] : nullptr;
  if (oRoot && SUCCEEDED(QorVisManager::GetVisManager()->AttachTo(oRoot, iVp, interfaces))) attached.push_back(oRoot);
  // What counts is whether the viewpoint holds a representation, not whether the attach succeeded:
  // a root can be attached and still draw nothing.
  if (iVp->GetRepCount() == 0) {
    QorIContainer* c = iDoc->GetSpecContainer();
    QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
    if (c) c->Release();
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorI3DGeoVisu_var visu((*members)[i]);
      if (!visu) continue;
      QorBaseUnknown* o = (*members)[i];
      if (SUCCEEDED(QorVisManager::GetVisManager()->AttachTo(o, iVp, interfaces))) {
        // The reference keeps the object alive after the member list is deleted; DetachDocument
        // releases it. Each object is listed right after it is attached, so the list is right even
        // if the next one raises an error.
        o->AddRef();
        attached.push_back(o);
      }
    }
    delete members;
  }
  if (iVp->GetRepCount() == 0 && oRoot) {
    oOwned = QorAsmBuildProductRep(oRoot);
    // A product picture without children would count as something to draw and hide the later
    // fallbacks, so it is destroyed here.
    if (oOwned && oOwned->GetChildCount() > 0)
      iVp->AddRep(oOwned);
    else if (oOwned) {
      oOwned->Destroy();
      oOwned = nullptr;
    }
  }
}

// Attaches the document as AttachDocument does; an error raised by a representation is released and its
// message answered ("" when none).
std::string AttachDocumentAnswering(QorDocument* iDoc, Qor3DViewpoint* iVp, QorBaseUnknown*& oRoot,
                                    QorRep*& oOwned, std::vector<QorBaseUnknown*>& oAttached)
{
  // Cleared before the attempt, so that DetachDocument can be called with these values even if the
  // error comes early.
  oRoot = nullptr;
  oOwned = nullptr;
  try {
    AttachDocument(iDoc, iVp, oRoot, oOwned, oAttached);
  } catch (QorError* e) {
    // The text is copied before Flush lets the error go. An error with no message still answers
    // "error", since an empty answer would mean success.
    std::string why = e->GetNLSMessage().CastToCharPtr();
    e->Flush();
    return why.empty() ? "error" : why;
  }
  return "";
}

void DetachDocument(const std::vector<QorBaseUnknown*>& iAttached, QorBaseUnknown* iRoot, Qor3DViewpoint* iVp,
                    QorRep* iOwned)
{
  // The owned picture is taken out of the viewpoint before it is destroyed, so the viewpoint does
  // not keep a dead pointer.
  if (iOwned) {
    iVp->RemoveRep(iOwned);
    iOwned->Destroy();
  }
  QorListValIID interfaces;
  interfaces.Append(IID_QorI3DGeoVisu);
  for (QorBaseUnknown* o : iAttached) {
    QorVisManager::GetVisManager()->DetachFrom(o, iVp, interfaces);
    // AttachDocument took a reference on the listed objects except the root, so the root is not
    // released.
    if (o != iRoot) o->Release();
  }
}

void DumpRep(const QorRep* iRep, int iDepth, std::string& ioText)
{
  // The depth limit ends the walk on very deep trees or on one that contains itself.
  if (!iRep || iDepth > 64) return;
  const QorGraphicAttributeSet& a = iRep->GetGraphicAttributeSet();
  int red = 0, green = 0, blue = 0, alpha = 0;
  std::string rgba;
  if (a.GetColorRGBA(red, green, blue, alpha))
    rgba = " rgba=" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + "," +
           std::to_string(alpha);
  // One line per representation, indented by two spaces a level, so depth 2 starts after four
  // spaces. The opacity is printed only for a transparent one; the others show "-".
  ioText += std::string(size_t(2 * iDepth), ' ') + iRep->IsA() + " color=" + std::to_string(a.GetColorIndex()) + rgba +
            " type=" + std::to_string(a.GetType()) +
            " transparency=" + (a.IsTransparent() ? std::to_string(a.GetOpacity()) : std::string("-")) +
            " show=" + (iRep->IsHidden() ? "hidden" : "shown") + " pick=" + std::to_string(iRep->GetPickMode()) +
            " highlight=" + std::to_string(iRep->GetHighlightMode()) + "\n";
  for (int i = 1; i <= iRep->GetChildCount(); ++i) DumpRep(iRep->GetChild(i), iDepth + 1, ioText);
}
}  // namespace

std::string QorUISession::RenderImage(const std::string& iPath, int iWidth, int iHeight)
{
  QorDocument* d = GetDocument();
  // Cleared before the first test, so the note belongs to the latest call even when that call
  // fails.
  _renderNote.clear();
  if (!d) return "no document";
  if (!QorRenderSizeIsValid(iWidth, iHeight))
    return "render: " + std::to_string(iWidth) + " x " + std::to_string(iHeight) + " is no image size (1 to " +
           std::to_string(QorRenderMaxSide) + " pixels a side, " + std::to_string(QorRenderMaxPixels) +
           " pixels in all)";
  const int view = Qor3DViewpoint::StandardViewFromName(_view.c_str());
  auto* vp = new Qor3DViewpoint;
  // A name the viewpoint does not know gives a negative number, and view 0 is used instead.
  vp->SetStandardView(Qor3DViewpoint::StandardView(view < 0 ? 0 : view));
  std::string r;
  HRESULT hr = E_FAIL;
  QorBaseUnknown* root = nullptr;
  QorRep* owned = nullptr;
  std::vector<QorBaseUnknown*> attached;
  // An error while attaching skips the drawing; otherwise the attached representations are drawn,
  // or the document's preview, or a blank image. The last also succeeds, so a caller must read the
  // note to know that nothing was drawn.
  const std::string why = AttachDocumentAnswering(d, vp, root, owned, attached);
  if (!why.empty()) {
    hr = E_FAIL;
  } else if (vp->GetRepCount() > 0) {
    std::vector<QorRep*> reps;
    for (int i = 1; i <= vp->GetRepCount(); ++i) reps.push_back(vp->GetRep(i));
    QorRenderOptions options;
    options.width = iWidth;
    options.height = iHeight;
    options.viewpoint = vp;
    hr = QorRenderRepsToFile(reps.data(), int(reps.size()), options, iPath.c_str(), nullptr);
  } else if (QorPixelImage* image = QorRenderDocumentPreview(d, iWidth, iHeight)) {
    // Nothing attached: the document's preview (its own representation).
    hr = image->Write(nullptr, iPath.c_str());
    image->Release();
  } else {
    // Nothing to draw: a blank image, and a note saying so.
    auto* blank = new QorPixelImage(iWidth, iHeight);
    hr = blank->Write(nullptr, iPath.c_str());
    blank->Release();
    _renderNote = "nothing to draw: blank image";
  }
  // Detaching is done on each of these routes, also after an error, because some objects may have
  // been attached before it. It needs the viewpoint, which is therefore released after it.
  DetachDocument(attached, root, vp, owned);
  vp->Release();
  if (!why.empty()) r = "render: cannot draw the document: " + why;
  else if (FAILED(hr)) r = "render: cannot render the document to " + iPath;
  return r;
}

const std::vector<QorMessageEntry>& QorUISession::Messages() const { return QorMessageLog::Get().GetEntries(); }

std::string QorUISession::Commands() const
{
  std::string text;
  for (QorCommand* c : GetEngine()->ListAllRunning()) {
    std::string line = c->IsA();
    if (!c->GetName().IsEmpty()) line += " " + c->GetName().ToStdString();
    if (auto* sc = dynamic_cast<QorStateCommand*>(c)) {
      // A state command adds its state and the values of the listening agents that are already
      // filled, as in "QorXCmd state=Pick agent=value". Nested state commands are left out here,
      // as they have lines of their own when they run.
      line += std::string(" state=") + sc->GetCurrentStateName();
      if (QorDialogState* s = sc->GetCurrentState())
        for (QorDialogAgent* a : s->GetListeningAgents())
          if (a->IsOutputSet() && !dynamic_cast<QorStateCommand*>(a))
            line += " " + a->GetName().ToStdString() + "=" + a->GetValueText();
    }
    text += line + "\n";
  }
  return text.empty() ? "none\n" : text;
}

std::string QorUISession::CSO() const
{
  QorFrmEditor* e = GetEditor();
  return e ? e->GetCSO()->GetText() : "empty";
}
std::string QorUISession::HSO() const
{
  QorFrmEditor* e = GetEditor();
  return e ? e->GetHSO()->GetText() : "empty";
}
std::string QorUISession::PSO() const
{
  QorFrmEditor* e = GetEditor();
  return e ? e->GetPSO()->GetText() : "empty";
}
std::string QorUISession::ISO() const
{
  QorFrmEditor* e = GetEditor();
  return e ? e->GetISO()->GetText() : "empty";
}

std::string QorUISession::ViewerDump() const
{
  QorDocument* d = GetDocument();
  if (!d) return "no document\n";
  std::string text;
  // What the current window of the document's editor shows, brought up to date (highlight and
  // preselection marks included); when it shows nothing, the document's own representations.
  QorFrmWindow* window = QorFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  // A window that belongs to another editor is ignored, since it would show a different document.
  QorViewer* viewer = window && window->GetEditor() == GetEditor() ? window->GetViewer() : nullptr;
  if (viewer && viewer->GetMainViewpoint()) {
    // Draw comes first because the highlight and preselection marks are brought up to date by it.
    viewer->Draw();
    QorViewpoint* shown = viewer->GetMainViewpoint();
    for (int i = 1; i <= shown->GetRepCount(); ++i) DumpRep(shown->GetRep(i), 0, text);
    if (!text.empty()) return text;
  }
  auto* vp = new Qor3DViewpoint;
  QorBaseUnknown* root = nullptr;
  QorRep* owned = nullptr;
  std::vector<QorBaseUnknown*> attached;
  const std::string why = AttachDocumentAnswering(d, vp, root, owned, attached);
  // The error line comes first, followed by whatever was attached before the error.
  if (!why.empty()) text = "error: " + why + "\n";
  for (int i = 1; i <= vp->GetRepCount(); ++i) DumpRep(vp->GetRep(i), 0, text);
  DetachDocument(attached, root, vp, owned);
  vp->Release();
  return text.empty() ? "empty\n" : text;
}

std::vector<QorUISession::UpdateError> QorUISession::ListUpdateErrors() const
{
  QorDocument* d = GetDocument();
  QorIContainer* c = d ? d->GetSpecContainer() : nullptr;
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  if (c) c->Release();
  // Filled completely before the second loop, which needs to know of a father's error even when
  // the father comes later in the document.
  std::vector<UpdateError> errors;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorMfErrUpdate* error = QorSpecGetUpdateError((*members)[i]);
    QorISpecObject_var feature((*members)[i].Ptr());
    if (error && feature)
      errors.push_back({feature->GetImpl(), feature->GetName().ToUtf8(), error->GetNLSMessage().ToUtf8(), ""});
  }
  delete members;
  for (UpdateError& e : errors) {
    QorISpecObject_var spec(e.feature);
    QorISpecObject_var father(spec ? spec->GetFather() : nullptr, QorAdopt);
    // Climbs to the nearest father that has an error too and stops there. If Sketch.1 and its
    // father Flange.1 both fail, Sketch.1 gets within = "Flange.1" and Flange.1 keeps an empty
    // one, which marks the outermost error.
    for (int guard = 0; father && e.within.empty() && guard < 1000; ++guard) {
      for (const UpdateError& other : errors)
        if (other.feature == father->GetImpl()) e.within = other.name;
      father = QorISpecObject_var(father->GetFather(), QorAdopt);
    }
  }
  return errors;
}

std::string QorUISession::UpdateErrors() const
{
  std::string text;
  // Nested errors are written like the others; a caller who wants to tell them apart reads within
  // from ListUpdateErrors.
  for (const UpdateError& e : ListUpdateErrors()) text += "  update error " + e.name + ": " + e.diagnostic + "\n";
  return text;
}

std::string QorUISession::TreeDump() const
{
  QorDocument* d = GetDocument();
  return d ? QorFrmDumpSpecTree(d) : "no document\n";
}

std::string QorUISession::WorkbenchDump() const { return QorApplicationFrame::GetFrame()->DumpWorkbench(); }
std::string QorUISession::HeadersDump() const { return QorApplicationFrame::GetFrame()->DumpHeaders(); }
