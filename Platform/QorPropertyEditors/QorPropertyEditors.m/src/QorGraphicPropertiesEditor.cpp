// "QorGraphicPropertiesEditor": the platform's page over the graphic properties of objects (colour, line
// type, thickness of lineic properties; show state). Built from the description
// "QorGraphicPropertiesPage". With several objects, a value they do not share shows undetermined and
// only the values the user changes are written, at OK; Cancel writes nothing.
#include "Dlgpanel/QorDlgBuilder.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorPropertyEditors/QorPropertyDialog.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"

#include <cstdlib>
#include <sstream>

namespace {
// Edits the colour, line type, thickness and show state of a list of objects through one tab page
// of four controls. The factory hands the editor to the manager; the editor picks the objects,
// makes the page, then passes the lists it is given to Fill and, at OK, to Write. Between these
// two the control callbacks set the changed flags, and Write uses only the controls whose flag is
// set. BuildEditor must come before SetPropertyValue, and once CloseWindowFromEditor has dropped
// the page pointer the other calls leave the page alone.
const int kLineTypeCount = 8;
const int kThicknessCount = 8;

// "r g b" or "r,g,b", each 0..255.
bool ParseColor(const std::string& iText, int oRgb[3])
{
  // Commas become spaces so that one word loop reads both forms: "255,0,10" and "255 0 10" give
  // the same three words, and runs of separators count as one.
  std::string t = iText;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::string w;
  int n = 0;
  while (in >> w) {
    // A fourth word is refused before the store below, which would otherwise run past oRgb[2].
    if (n == 3) return false;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    // The end pointer must reach the end of the word, so "12a" fails. A number too large for long
    // comes back as LONG_MAX or LONG_MIN and fails the range test. On failure oRgb may already
    // hold the first values, so callers must use it only when the answer is true.
    if (!end || *end || v < 0 || v > 255) return false;
    oRgb[n++] = int(v);
  }
  return n == 3;
}

// Gives the spaced form that ParseColor reads back, so a colour shown by Fill is itself a valid
// entry.
std::string ColorText(const int iRgb[3])
{
  return std::to_string(iRgb[0]) + " " + std::to_string(iRgb[1]) + " " + std::to_string(iRgb[2]);
}

QorTrace& PageTrace()
{
  static QorTrace t("QorPropertyEditors");
  return t;
}
}  // namespace

// The page: its controls come from the description; it follows the user's changes.
class QorGraphicPropertiesPage : public QorDlgFrame {
  QOR_DECLARE_CLASS(QorGraphicPropertiesPage)
public:
  explicit QorGraphicPropertiesPage(QorDialog* iParent) : QorDlgFrame(iParent, "QorGraphicPropertiesPage", 0xC0000)
  {
    QorDlgBuilder builder;
    // A failed build does not stop the constructor: the error is traced and logged, and the page
    // goes on with the controls it can find.
    if (!builder.Build(this, "QorGraphicPropertiesPage")) {
      PageTrace().TraPrint(1, builder.GetError());
      QorUnicodeString title;
      GetResourceValueFromKey("TabPage.Title", title);
      QorMessageLog::Get().Append(QOR_PROPERTY_DIALOG_NAME, title.CastToCharPtr(), builder.GetError(), 0x8100200);
    }
    // A control of another type than expected gives null from the cast. The rest of the page
    // therefore tests each pointer, and a callback is attached only to a control that was found,
    // which is why the callbacks use theirs untested.
    _color = dynamic_cast<QorDlgEditor*>(builder.GetControl("_ColorEditor"));
    _lineType = dynamic_cast<QorDlgCombo*>(builder.GetControl("_LineTypeCombo"));
    _thickness = dynamic_cast<QorDlgCombo*>(builder.GetControl("_ThicknessCombo"));
    _show = dynamic_cast<QorDlgCheckButton*>(builder.GetControl("_ShowCheck"));
    if (_color)
      AddAnalyseNotificationCB(_color, _color->GetEditModifyNotification(), &QorGraphicPropertiesPage::ColorEdited,
                               nullptr);
    if (_lineType) {
      // The lines are added in order from "1", so the line at index 0 stands for value 1. Fill
      // subtracts 1 and Write adds 1 on this ground; another order or first value must change all
      // three places.
      for (int i = 1; i <= kLineTypeCount; ++i) _lineType->SetLine(QorUnicodeString(std::to_string(i)), -1);
      AddAnalyseNotificationCB(_lineType, _lineType->GetComboSelectNotification(),
                               &QorGraphicPropertiesPage::LineTypeChosen, nullptr);
    }
    if (_thickness) {
      for (int i = 1; i <= kThicknessCount; ++i) _thickness->SetLine(QorUnicodeString(std::to_string(i)), -1);
      AddAnalyseNotificationCB(_thickness, _thickness->GetComboSelectNotification(),
                               &QorGraphicPropertiesPage::ThicknessChosen, nullptr);
    }
    if (_show)
      AddAnalyseNotificationCB(_show, _show->GetChkBModifyNotification(), &QorGraphicPropertiesPage::ShowChanged,
                               nullptr);
  }
  ~QorGraphicPropertiesPage() override = default;
  QorString GetResourceFilename(int iIndex) override
  {
    // Index 0 names this class's own resource; a higher index is passed to the base less one, so 2
    // here is 1 for QorDlgFrame.
    return iIndex <= 0 ? QorString("QorGraphicPropertiesPage") : QorDlgFrame::GetResourceFilename(iIndex - 1);
  }

  // Shows the values of the objects; a value they do not share shows undetermined.
  void Fill(const QorListValQorBaseUnknown_var& iObjects)
  {
    // A new fill forgets earlier changes, so Write will not put values chosen for a former list
    // onto this one.
    _colorChanged = _lineTypeChanged = _thicknessChanged = _showChanged = 0;
    int lineic = 0, shows = 0, rgb0[3] = {0, 0, 0}, type0 = 0, thick0 = 0, show0 = 0;
    bool sameColor = true, sameType = true, sameThick = true, sameShow = true;
    for (int i = 1; i <= iObjects.Size(); ++i) {
      QorILineicGraphicProperties_var l(iObjects[i].Ptr());
      if (l) {
        int rgb[3] = {0, 0, 0}, type = 0, thick = 0;
        l->GetColor(rgb[0], rgb[1], rgb[2]);
        l->GetLineType(type);
        l->GetThickness(thick);
        // The first lineic object gives the reference values and the later ones are compared with
        // it alone, which is enough for equality. With colours 255 0 0, 255 0 0 and 0 0 255,
        // sameColor turns false at the third and stays so.
        if (lineic++ == 0) {
          for (int k = 0; k < 3; ++k) rgb0[k] = rgb[k];
          type0 = type;
          thick0 = thick;
        } else {
          sameColor = sameColor && rgb[0] == rgb0[0] && rgb[1] == rgb0[1] && rgb[2] == rgb0[2];
          sameType = sameType && type == type0;
          sameThick = sameThick && thick == thick0;
        }
      }
      int show = ShowOf(iObjects[i].Ptr());
      // An object without a show state is left out of the comparison, so it cannot make the check
      // undetermined.
      if (show < 0) continue;
      if (shows++ == 0) show0 = show;
      else sameShow = sameShow && show == show0;
    }
    int lineicSensitivity = lineic ? QorDlgSensitive : QorDlgInsensitive;
    if (_color) {
      _color->SetText(lineic && sameColor ? QorUnicodeString(ColorText(rgb0)) : QorUnicodeString());
      _color->SetSensitivity(lineicSensitivity);
    }
    if (_lineType) {
      // A shared type 3 selects index 2. Mixed types, no lineic object, or a value outside 1 to 8
      // such as 9 give -1, no selection, and the object's own value stays unless the user picks a
      // line.
      _lineType->SetSelect(lineic && sameType && type0 >= 1 && type0 <= kLineTypeCount ? type0 - 1 : -1, 0);
      _lineType->SetSensitivity(lineicSensitivity);
    }
    if (_thickness) {
      _thickness->SetSelect(lineic && sameThick && thick0 >= 1 && thick0 <= kThicknessCount ? thick0 - 1 : -1, 0);
      _thickness->SetSensitivity(lineicSensitivity);
    }
    if (_show) {
      if (!shows) _show->SetSensitivity(QorDlgInsensitive);
      else if (!sameShow) _show->SetState(QorDlgUndetermined, 0);
      else _show->SetState(show0 ? QorDlgCheckOn : QorDlgCheckOff, 0);
    }
  }

  // Writes the values the user changed.
  void Write(const QorListValQorBaseUnknown_var& iObjects)
  {
    int rgb[3] = {0, 0, 0};
    // The text is parsed again here, so a malformed colour is not written even though its flag is
    // set.
    bool color = _colorChanged && _color && ParseColor(_color->GetText().CastToCharPtr(), rgb);
    // Index 2 gives type 3. No selection is -1 and gives 0, which the loop below takes as nothing
    // to write, like an unset flag.
    int type = _lineTypeChanged && _lineType ? _lineType->GetSelect() + 1 : 0;
    int thick = _thicknessChanged && _thickness ? _thickness->GetSelect() + 1 : 0;
    // Here -1 means leave the show state alone; it cannot be 0, since 0 is the value that hides.
    int show = _showChanged && _show && _show->GetState() != QorDlgUndetermined
                   ? (_show->GetState() == QorDlgCheckOn ? 1 : 0)
                   : -1;
    for (int i = 1; i <= iObjects.Size(); ++i) {
      QorBaseUnknown* o = iObjects[i].Ptr();
      QorILineicGraphicProperties_var l(o);
      if (l) {
        if (color) l->SetColor(rgb[0], rgb[1], rgb[2]);
        if (type > 0) l->SetLineType(type);
        if (thick > 0) l->SetThickness(thick);
        if (show >= 0) l->SetShowMode(show);
      }
      QorIGraphicProperties_var g(o);
      // An object offering both interfaces gets the same value through each, so the one ShowOf
      // reads first agrees with the other.
      if (g && show >= 0) g->SetShowState(show);
    }
  }

  // Show state of an object: its graphic properties', else its lineic show mode; -1 when it has none.
  static int ShowOf(QorBaseUnknown* iObject)
  {
    QorIGraphicProperties_var g(iObject);
    if (g) return g->GetShowState() ? 1 : 0;
    QorILineicGraphicProperties_var l(iObject);
    int mode = 0;
    // A failed read counts as having no show state, rather than as the 0 that mode starts with.
    if (l && SUCCEEDED(l->GetShowMode(mode))) return mode ? 1 : 0;
    return -1;
  }

private:
  void ColorEdited(QorCommand*, QorNotification*, void*)
  {
    // An empty field keeps the colours; a malformed one blocks OK until mended.
    int rgb[3];
    std::string text = _color->GetText().CastToCharPtr();
    bool blank = text.find_first_not_of(" \t") == std::string::npos;
    bool ok = blank || ParseColor(text, rgb);
    // Clearing the field after typing takes the flag back to 0, so the colours are kept. The flag
    // is set for malformed text too; OK is then made insensitive below, and a later valid or blank
    // text makes it sensitive again.
    _colorChanged = blank ? 0 : 1;
    // The cast gives null when the page's window is not a QorDlgDialog; the OK button is then left
    // as it is.
    if (auto* box = dynamic_cast<QorDlgDialog*>(GetWindow()))
      box->SetOKSensitivity(ok ? QorDlgSensitive : QorDlgInsensitive);
  }
  void LineTypeChosen(QorCommand*, QorNotification*, void*) { _lineTypeChanged = _lineType->GetSelect() >= 0; }
  void ThicknessChosen(QorCommand*, QorNotification*, void*) { _thicknessChanged = _thickness->GetSelect() >= 0; }
  void ShowChanged(QorCommand*, QorNotification*, void*) { _showChanged = 1; }

  QorDlgEditor* _color = nullptr;
  QorDlgCombo* _lineType = nullptr;
  QorDlgCombo* _thickness = nullptr;
  QorDlgCheckButton* _show = nullptr;
  int _colorChanged = 0, _lineTypeChanged = 0, _thicknessChanged = 0, _showChanged = 0;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorGraphicPropertiesPage, QorDlgFrame, QorKindClass, "QorNull", "QorPropertyEditors")

// ---------------------------------------------------------------------------------------------------

class QorGraphicPropertiesEditor : public QorEditor {
  QOR_DECLARE_CLASS(QorGraphicPropertiesEditor)
public:
  ~QorGraphicPropertiesEditor() override = default;
  // The selected objects offering graphic or lineic graphic properties.
  void ExtractFromSelection(QorListValQorBaseUnknown_var& oObjects, const QorListValQorBaseUnknown_var& iPaths) override
  {
    QorListValQorBaseUnknown_var leaves;
    // The base turns the paths into their leaf objects; this override only filters them.
    QorEditor::ExtractFromSelection(leaves, iPaths);
    for (int i = 1; i <= leaves.Size(); ++i) {
      QorBaseUnknown* o = leaves[i].Ptr();
      // Either interface is enough. Locate keeps an object reached by several paths from being
      // listed, and later written, more than once.
      if (QorIGraphicProperties_var(o) || QorILineicGraphicProperties_var(o))
        if (!oObjects.Locate(leaves[i])) oObjects.Append(leaves[i]);
    }
  }
  void BuildEditor(QorDialog* iParent) override
  {
    // The parent owns the page, so the editor keeps a plain pointer and does not release it.
    _page = new QorGraphicPropertiesPage(iParent);
    _page->SetGridConstraints(0, 0, 1, 1, 126);
  }
  QorUnicodeString GetEditorTitle() override
  {
    QorUnicodeString title;
    if (_page) _page->GetResourceValueFromKey("TabPage.Title", title);
    return title;
  }
  void SetPropertyValue(const QorListValQorBaseUnknown_var& iObjects) override
  {
    if (_page) _page->Fill(iObjects);
  }
  void CommitModification(const QorListValQorBaseUnknown_var& iObjects) override
  {
    // The liveness test covers a page destroyed with its parent before CloseWindowFromEditor could
    // clear the pointer.
    if (_page && QorCommand::IsAlive(_page)) _page->Write(iObjects);
  }
  using QorEditor::CommitModification;
  void CloseWindowFromEditor() override { _page = nullptr; }

private:
  QorGraphicPropertiesPage* _page = nullptr;  // belongs to its parent
};
QOR_IMPLEMENT_CLASS(QorGraphicPropertiesEditor, QorEditor, QorKindClass, "QorNull", "QorPropertyEditors")

class QorGraphicPropertiesEditorFactory : public QorEditorFactory {
  QOR_DECLARE_CLASS(QorGraphicPropertiesEditorFactory)
public:
  // The name must be the one QorProperties::GetEditorNames lists, and the answer exactly 1, the
  // only value CreateEditor accepts.
  unsigned char Support(const QorUnicodeString& iName) override { return iName == "QorGraphicPropertiesEditor" ? 1 : 0; }
  QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName) override
  {
    // Answer takes over the reference of the new editor: it is released there, and the caller owns
    // only the interface pointer returned.
    return Answer(new QorGraphicPropertiesEditor, iInterfaceName);
  }
};
// "QorEditorManager" is the type under which the manager looks for its factories; under another
// name CreateEditor would not find this one.
QOR_IMPLEMENT_CLASS(QorGraphicPropertiesEditorFactory, QorEditorFactory, QorKindDataExtension, "QorEditorManager",
                    "QorPropertyEditors")
QOR_TIE_PLAIN(QorIGraphicPropertiesEditorFactory, QorGraphicPropertiesEditorFactory)
