// Property pages of tolerancing objects: a tolerance (its related surface, default-tolerance relation,
// flag-note text and limits), a related surface (identifier, class, imposed class, type, tolerances,
// description) and a tolerancing set (identifier, tolerance count, count per super type). The pages only
// show data.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Dlgpanel/QorDlgBuilder.h"
#include "Dlgpanel/QorDlgControls.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorTPSBrowserTools.h"
#include "QorTPSPropertyPages.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorViewer.h"
#include "TpsLegacyFeatures/QorTPS2DReps.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Fills three read-only dialog pages from the selected object. Each editor follows the same path:
// FilterSelection keeps the paths it can show, BuildPage creates the controls and looks them up by
// name, and SetEditedObjects empties the page, then fills it if exactly one path is given.
// BuildPage must come first, since SetEditedObjects shows nothing without the main frame. Values
// come from the interfaces of the object found on the path and from the tolerancing services. At
// the end, one factory per editor answers to the editor's class name and creates it.
QorUnicodeString Message(const char* iCatalogue, const char* iKey)
{
  return QorMsgCatalog::BuildMessage(iCatalogue, iKey, nullptr, 0, QorUnicodeString(iKey));
}

// The first object of the path, from its leaf up, that answers the interface (its implementation).
template <class Var>
QorBaseUnknown* SearchFromLeaf(QorBaseUnknown* iPath)
{
  auto* path = dynamic_cast<QorPathElement*>(iPath);
  if (!path) return nullptr;
  // The deepest match wins: in a path of three elements, element 3 is tried first and element 1
  // last. Null means that no element answers, or that iPath is not a path.
  for (int i = path->GetSize(); i >= 1; --i)
    if (Var found((*path)[i]); !!found) return (*path)[i];
  return nullptr;
}

// An object without an alias gives an empty string, which the pages show as an empty field.
QorUnicodeString AliasOf(QorBaseUnknown* iObject)
{
  QorIAlias_var alias(iObject);
  return !!alias ? alias->GetAlias() : QorUnicodeString();
}

// Identifier of a tolerance: the alias of the first related surface it applies to.
QorUnicodeString TTRSIdentifierOf(QorBaseUnknown* iTolerance)
{
  // Empty when the object is not a tolerance or has no related surface; Fill relies on this to
  // leave out nameless entries.
  QorITPS_var tps(iTolerance);
  if (!tps) return QorUnicodeString();
  QorListValQorBaseUnknown_var ttrs = QorTPSTTRSServices::GetUserTTRS(tps.operator->());
  return ttrs.Size() > 0 ? AliasOf(ttrs[1].Ptr()) : QorUnicodeString();
}

// Yields null when the named control is of another type than T, so callers must test the result or
// go through the helpers below, which accept null.
template <class T>
T* Control(const QorDlgBuilder& iBuilder, const char* iName)
{
  return dynamic_cast<T*>(iBuilder.GetControl(iName));
}

// Accepts null, so a page that lacks a control still works with the ones it has.
void Sensitive(QorDialog* iControl, bool iOn)
{
  if (iControl) iControl->SetSensitivity(iOn ? QorDlgSensitive : QorDlgInsensitive);
}

void Text(QorDlgEditor* iEditor, const QorUnicodeString& iText)
{
  if (iEditor) iEditor->SetText(iText);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
QorTPSProperties::~QorTPSProperties()
{
  // The picture must go first: ForgetPicture still needs the viewer to take the picture out of it.
  ForgetPicture();
  if (_viewer) _viewer->Release();
}

// Keeps the whole path, not the object found on it, because SetEditedObjects searches the path
// again. The result is built aside and replaces whatever oFiltered held, so both arguments may be
// the same list.
void QorTPSProperties::FilterSelection(QorListValQorBaseUnknown_var& oFiltered, const QorListValQorBaseUnknown_var& iPaths)
{
  QorListValQorBaseUnknown_var kept;
  for (int i = 1; i <= iPaths.Size(); ++i)
    if (SearchFromLeaf<QorITechProdSpecification_var>(iPaths[i].Ptr())) kept.Append(iPaths[i]);
  oFiltered = kept;
}

// Creates the page and stores its controls for Clear and Fill. Without the global frame there is
// no viewer either, and both of those methods return at once.
void QorTPSProperties::BuildPage(QorDialog* iParent)
{
  _page = new QorDlgFrame(iParent, "QorTPSTTRSPropPage", 0xC0000);
  QorDlgBuilder b;
  b.Build(_page, "QorTPSPropPage");
  _global = b.GetControl("GlobalFrame");
  _defTolFrame = b.GetControl("DefTolFrame");
  _instLab = b.GetControl("ListofInstLab");
  _instEd = Control<QorDlgEditor>(b, "ListOfInstEd");
  _refLab = b.GetControl("RefTolDefLab");
  _refEd = Control<QorDlgEditor>(b, "RefTolDefEd");
  _typeEd = Control<QorDlgEditor>(b, "DefTolTypeEd");
  _ttrsEd = Control<QorDlgEditor>(b, "TTRSidEd");
  _flagFrame = b.GetControl("FlagFrame");
  _flagEd = Control<QorDlgEditor>(b, "FlagEd");
  _dimFrame = b.GetControl("DimFrame");
  _dimList = Control<QorDlgSelectorList>(b, "DimITList");
  _dimEd = Control<QorDlgEditor>(b, "DimEd");
  // This field stays hidden; Fill writes the limits into the list _dimList instead.
  if (_dimEd) _dimEd->SetVisibility(QorDlgHidden);
  if (_global) {
    // The picture frame is attached on all four sides so that it follows the size of its grid
    // cell.
    _repFrame = new QorDlgFrame(_global, "RepFrame", 0);
    _repFrame->SetGridConstraints(1, 0, 1, 1, QorDlgGridLeft | QorDlgGridRight | QorDlgGridTop | QorDlgGridBottom);
    // If the page is built again, the earlier viewer is released before its pointer is
    // overwritten; otherwise its reference would be lost.
    if (_viewer) _viewer->Release();
    _viewer = new Qor2DViewer(_repFrame, QorString("_theViewer"), 0xC0000, 330, 100);
    _viewer->SetGraduatedBackground(0);
  }
}

// The page is cleared whatever the selection, so none or several paths leave it empty and greyed
// out instead of showing the previous object.
void QorTPSProperties::SetEditedObjects(const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown*)
{
  Clear();
  if (iPaths.Size() == 1) Fill(iPaths[1].Ptr());
}

void QorTPSProperties::CloseWindowFromEditor()
{
  // Done while the viewer is still there to let go of the picture. The viewer itself is kept until
  // the destructor or the next BuildPage.
  ForgetPicture();
  _page = nullptr;
}

void QorTPSProperties::GetTitle(QorUnicodeString& oTitle) { oTitle = Message("QorTPSPropPage", "TabPage.Title"); }

// Takes the current picture out of the viewer and destroys it. Setting _shown to null makes
// further calls harmless, which matters because Clear, CloseWindowFromEditor and the destructor
// all come here.
void QorTPSProperties::ForgetPicture()
{
  if (!_shown) return;
  // The picture leaves the viewer before it is destroyed, so that the viewer does not keep a
  // pointer to a dead object; the redraw at the end then removes it from the screen.
  if (_viewer) _viewer->RemoveRep(_shown);
  _shown->Destroy();
  _shown = nullptr;
  if (_viewer) _viewer->Draw();
}

// Brings the page back to its empty, greyed state. Fill counts on this having run: it only adds
// lines to the limits list, and it overwrites _shown without destroying an earlier picture.
void QorTPSProperties::Clear()
{
  if (!_global) return;
  Sensitive(_global, false);
  if (_dimList) _dimList->ClearLine();
  for (QorDlgEditor* e : {_instEd, _refEd, _ttrsEd, _flagEd, _dimEd, _typeEd}) Text(e, QorUnicodeString());
  ForgetPicture();
}

// Works in two stages: it first reads everything from the object into local variables, then writes
// to the controls. When no element of the path is a specification, the page stays as Clear left
// it.
void QorTPSProperties::Fill(QorBaseUnknown* iPath)
{
  QorBaseUnknown* spec = SearchFromLeaf<QorITechProdSpecification_var>(iPath);
  if (!spec || !_global) return;
  QorUnicodeString ttrs = TTRSIdentifierOf(spec);
  // 0 means no default-tolerance relation, 1 that the object has a list of linked tolerances, 2
  // that it refers to one default tolerance.
  int kind = 0;
  QorUnicodeString reference;
  std::vector<QorUnicodeString> instances;
  QorITechProdSpecification_var tps(spec);
  QorBaseUnknown_var direct = tps->GetDefaultTolerance();
  if (direct.Ptr()) {
    kind = 2;
    if (!!QorITPS_var(direct.Ptr())) reference = TTRSIdentifierOf(direct.Ptr());
  }
  QorListValQorBaseUnknown_var linked = tps->GetDefaultTolerances();
  // The list takes precedence over the single reference found above: an object with both ends with
  // kind 1, and its reference is not shown.
  if (linked.Size() > 0) {
    kind = 1;
    for (int i = 1; i <= linked.Size(); ++i)
      if (!!QorITPS_var(linked[i].Ptr()))
        if (QorUnicodeString id = TTRSIdentifierOf(linked[i].Ptr()); !id.IsEmpty()) instances.push_back(id);
  }
  QorUnicodeString flag;
  if (QorITPSFlagNote_var note(spec); !!note) {
    wchar_t* text = nullptr;
    if (SUCCEEDED(note->GetText(&text)) && text) {
      std::wstring w(text);
      flag = QorUnicodeString(std::string(w.begin(), w.end()).c_str());
    }
    // The text array is handed over by GetText and must be freed here. If it is still null,
    // delete[] does nothing.
    delete[] text;
  }
  // May be null, in which case the viewer stays empty. Otherwise the picture is kept in _shown,
  // and ForgetPicture destroys it later.
  Qor2DRep* picture = QorTPSPropertiesRep().BuildPropertyRep(QorBaseUnknown_var(spec));
  bool hasLimits = false;
  QorUnicodeString lineA, lineB;
  if (QorITPSDimensionLimits_var limits(spec); !!limits) {
    hasLimits = true;
    double first = 0, second = 0;
    if (SUCCEEDED(limits->GetLimits(&first, &second))) {
      // The second limit goes on the first line: limits read as 0.1 and -0.1 show "-0.100", then
      // "0.100".
      lineA = QorUnicodeString::FromNum("%.3f", second);
      lineB = QorUnicodeString::FromNum("%.3f", first);
    } else {
      // Without two numeric limits the page tells which kind of single limit applies. The first
      // line gets a blank so that the text still lands on the second one; a mode other than 1, 2
      // or 3 gives an empty text.
      int mode = 0;
      limits->GetLimitMode(&mode);
      lineA = QorUnicodeString(" ");
      const char* key = mode == 1 ? "SingleLimit.Maximum" : mode == 2 ? "SingleLimit.Minimum"
                        : mode == 3 ? "SingleLimit.AsInformation" : nullptr;
      lineB = key ? Message("QorTPS", key) : QorUnicodeString();
    }
  }
  Sensitive(_global, true);
  // The inner frames start greyed out, and the code below switches on those that apply to this
  // object.
  Sensitive(_defTolFrame, false);
  Sensitive(_flagFrame, false);
  Sensitive(_dimFrame, false);
  if (picture) {
    _shown = picture;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    QorTPSPropertiesRep().GetLimits(picture, &x0, &x1, &y0, &y1);
    if (_viewer) {
      _viewer->AddRep(picture);
      const double w = x1 - x0, h = y1 - y0;
      // Leaves a margin around the picture of 10% of its width at each side and 20% of its height
      // above and below: x from 0 to 100 and y from 0 to 50 are framed as -10 to 110 and -10 to
      // 60. Infinite, undefined or inverted bounds are refused, so the viewer then keeps its
      // framing.
      if (std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0)
        _viewer->ReframeOn(x0 - 0.1 * w, x1 + 0.1 * w, y0 - 0.2 * h, y1 + 0.2 * h);
    }
  }
  Text(_ttrsEd, ttrs);
  // The flag-note frame is switched on for each object shown, even one without a flag note, whose
  // text is then empty.
  Sensitive(_flagFrame, true);
  Text(_flagEd, flag);
  // True as soon as the object has the limits interface, so the single-limit text is shown here
  // too.
  if (hasLimits && _dimList) {
    Sensitive(_dimFrame, true);
    _dimList->SetLine(lineA);
    _dimList->SetLine(lineB);
  }
  // Both kinds share one frame: kind 1 uses the list of instances and greys out the reference
  // field, and kind 2 does the opposite.
  if (kind == 1) {
    Sensitive(_defTolFrame, true);
    Sensitive(_refLab, false);
    Sensitive(_refEd, false);
    // Editor lines count from 0, unlike the object lists, which count from 1.
    for (size_t i = 0; i < instances.size(); ++i)
      if (_instEd) _instEd->SetLine(int(i), instances[i]);
    Text(_typeEd, Message("QorTPSPropPage", "DefTol.Ref"));
  } else if (kind == 2) {
    Sensitive(_defTolFrame, true);
    Sensitive(_instLab, false);
    Sensitive(_instEd, false);
    Text(_refEd, reference);
    Text(_typeEd, Message("QorTPSPropPage", "DefTol.Inst"));
  }
}
QOR_IMPLEMENT_CLASS(QorTPSProperties, QorEditor, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_TIE(QorIEditProperties, QorTPSProperties)

// ---------------------------------------------------------------------------------------------------------
class QorTPSTTRSProperties : public QorEditor {
  QOR_DECLARE_CLASS(QorTPSTTRSProperties)
public:
  // Adds to oFiltered without emptying it first, so entries already there stay in front. The
  // caller must pass a list other than iPaths, since the loop reads the size of iPaths on each
  // turn.
  void FilterSelection(QorListValQorBaseUnknown_var& oFiltered, const QorListValQorBaseUnknown_var& iPaths)
  {
    for (int i = 1; i <= iPaths.Size(); ++i)
      if (SearchFromLeaf<QorITTRS_var>(iPaths[i].Ptr())) oFiltered.Append(iPaths[i]);
  }
  // The general frame found here also marks the page as built: SetEditedObjects does nothing while
  // it is null.
  void BuildPage(QorDialog* iParent)
  {
    _page = new QorDlgFrame(iParent, "QorTPSTTRSPropPage", 0xC0000);
    QorDlgBuilder b;
    b.Build(_page, "QorTPSTTRSPropPage");
    _general = b.GetControl("GeneralFrame");
    _id = Control<QorDlgEditor>(b, "TTRSIdEd");
    _class = Control<QorDlgEditor>(b, "ClassEd");
    _type = Control<QorDlgEditor>(b, "TypeEd");
    _count = Control<QorDlgEditor>(b, "NbTolEd");
    _description = Control<QorDlgEditor>(b, "DescriptionEd");
    _imposed = Control<QorDlgCombo>(b, "ImpClassComb");
  }
  // Empties and greys the page first, then fills it for a single path. A path with no named
  // element leaves it empty.
  void SetEditedObjects(const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown*)
  {
    if (!_general) return;
    Sensitive(_general, false);
    for (QorDlgEditor* e : {_id, _class, _type, _count, _description}) Text(e, QorUnicodeString());
    if (_imposed) _imposed->ClearLine();
    // Searches for an alias rather than for a related surface, so the deepest element with an
    // alias provides both the identifier and the object given to the services.
    QorBaseUnknown* named = iPaths.Size() == 1 ? SearchFromLeaf<QorIAlias_var>(iPaths[1].Ptr()) : nullptr;
    if (!named) return;
    // The services get the implementation object; the element itself is used when it has none.
    QorBaseUnknown* ttrs = named->GetImpl() ? named->GetImpl() : named;
    Sensitive(_general, true);
    Text(_id, AliasOf(named));
    Text(_count, QorUnicodeString::FromNum("%d", QorTPSTTRSServices::GetNbTole(ttrs)));
    if (_imposed) {
      QorUnicodeString yes = Message("QorTPSTTRSPropPage", "YES.Word"), no = Message("QorTPSTTRSPropPage", "NO.Word");
      const bool imposed = QorTPSTTRSServices::IsAImposedClass(ttrs) != 0;
      // The true answer is put on the first line and that line is selected: an imposed class lists
      // yes, then no, and any other lists no, then yes. The box is greyed out, so the answer can
      // only be read.
      _imposed->SetLine(imposed ? yes : no);
      _imposed->SetLine(imposed ? no : yes);
      _imposed->SetSelect(0, 0);
      Sensitive(_imposed, false);
    }
    Text(_description, QorTPSTTRSServices::GetDescription(ttrs));
    Text(_class, QorTPSTTRSServices::GetClass(ttrs));
    Text(_type, QorTPSTTRSServices::GetType(ttrs));
  }
  void CommitModification(const QorListValQorBaseUnknown_var&) override {}
  void CancelModification(const QorListValQorBaseUnknown_var&) {}
  // The editor pointers keep their old values, but the null _general stops SetEditedObjects before
  // it reaches them. A new BuildPage sets them all again.
  void CloseWindowFromEditor() override { _page = _general = nullptr; }
  void GetTitle(QorUnicodeString& oTitle) { oTitle = Message("QorTPSTTRSPropPage", "TabPage.Title"); }

private:
  // Nothing in this class deletes these controls; BuildPage sets them, and those looked up by name
  // can be null.
  QorDialog *_page = nullptr, *_general = nullptr;
  QorDlgEditor *_id = nullptr, *_class = nullptr, *_type = nullptr, *_count = nullptr, *_description = nullptr;
  QorDlgCombo* _imposed = nullptr;
};
QOR_IMPLEMENT_CLASS(QorTPSTTRSProperties, QorEditor, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_TIE(QorIEditProperties, QorTPSTTRSProperties)

// ---------------------------------------------------------------------------------------------------------
class QorTPSTolSetProperties : public QorEditor {
  QOR_DECLARE_CLASS(QorTPSTolSetProperties)
public:
  // Only the last element of the path counts here: a path that runs through a set down to one of
  // its tolerances is refused.
  void FilterSelection(QorListValQorBaseUnknown_var& oFiltered, const QorListValQorBaseUnknown_var& iPaths)
  {
    QorListValQorBaseUnknown_var kept;
    for (int i = 1; i <= iPaths.Size(); ++i) {
      auto* path = dynamic_cast<QorPathElement*>(iPaths[i].Ptr());
      if (path && !!QorITPSSet_var(path->GetLeaf())) kept.Append(iPaths[i]);
    }
    oFiltered = kept;
  }
  void BuildPage(QorDialog* iParent)
  {
    _page = new QorDlgFrame(iParent, "QorTPSTolSetPropPage", 0xC0000);
    QorDlgBuilder b;
    b.Build(_page, "QorTPSTolSetPropPage");
    _global = b.GetControl("GlobalFrame");
    _count = Control<QorDlgEditor>(b, "NbOfTolEd");
    _id = Control<QorDlgEditor>(b, "SetIdEd");
    _table = Control<QorDlgMultiList>(b, "TolList");
    // The first column holds the super type, the second the number of tolerances of that type.
    // Column numbers start at 0.
    if (_table) {
      _table->SetColumnCount(2);
      _table->SetColumnTitle(0, Message("QorTPSTolSetPropPage", "Column1.Title"));
      _table->SetColumnTitle(1, Message("QorTPSTolSetPropPage", "Column2.Title"));
      _table->SetColumnTextWidth(0, 8);
      _table->SetColumnTextWidth(1, 6);
      _table->SetVisibleColumnCount(2);
    }
  }
  // Lists the super types of the set's components with their counts. The controls are filled only
  // after all data has been gathered, so an early return leaves the page empty and greyed out.
  void SetEditedObjects(const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown*)
  {
    if (!_global) return;
    Sensitive(_global, false);
    if (_table) _table->ClearLine();
    Text(_count, QorUnicodeString());
    Text(_id, QorUnicodeString());
    QorBaseUnknown* set = iPaths.Size() == 1 ? SearchFromLeaf<QorITPSSet_var>(iPaths[1].Ptr()) : nullptr;
    if (!set) return;
    QorUnicodeString id = AliasOf(set);
    QorITPSList* components = nullptr;
    QorITPSSet_var(set)->GetComponents(&components);
    QorListValQorBaseUnknown_var items = QorTPSBrowserTools::Items(components);
    // Released only after its items have been copied out, and before the next return, so that no
    // path leaks it.
    if (components) components->Release();
    QorITPSServices* services = nullptr;
    if (FAILED(QorCreateClassInstance(QOR_TPS_SERVICES_CLASS, IID_QorITPSServices, reinterpret_cast<void**>(&services))) ||
        !services)
      return;
    int counted = 0;
    std::vector<QorUnicodeString> names;
    for (int i = 1; i <= items.Size(); ++i) {
      // Datum systems are left out of both the total and the table, so the counts in the table add
      // up to the total shown.
      if (!!QorITPSDatumSystem_var(items[i].Ptr())) continue;
      ++counted;
      QorUnicodeString name;
      // A component that is not a tolerance keeps an empty name and is still counted, in a row
      // without a name.
      if (QorITPS_var tps(items[i].Ptr()); !!tps) services->GetSuperTypeName(tps.operator->(), name);
      names.push_back(name);
    }
    services->Release();
    std::vector<std::pair<QorUnicodeString, int>> distinct;
    // Both this loop and the one filling the table run backwards, so rows follow the last
    // occurrence of each name. For A, B, A, C this loop builds C 1, A 2, B 1, and the table shows
    // B 1, A 2, C 1.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      auto found = std::find_if(distinct.begin(), distinct.end(), [&](const auto& d) { return d.first == *it; });
      if (found == distinct.end()) distinct.emplace_back(*it, 1);
      else ++found->second;
    }
    Sensitive(_global, true);
    Text(_id, id);
    Text(_count, QorUnicodeString::FromNum("%d", counted));
    if (_table)
      for (auto it = distinct.rbegin(); it != distinct.rend(); ++it) {
        // The row count is read once, before either cell is written, so that both cells go to the
        // same new row after the existing ones.
        int row = _table->GetRowCount();
        _table->SetColumnItem(0, row, it->first);
        _table->SetColumnItem(1, row, QorUnicodeString::FromNum("%d", it->second));
      }
  }
  void CommitModification(const QorListValQorBaseUnknown_var&) override {}
  void CancelModification(const QorListValQorBaseUnknown_var&) {}
  // Clearing _global keeps SetEditedObjects away from the controls of a closed page until
  // BuildPage runs again.
  void CloseWindowFromEditor() override { _page = _global = nullptr; }
  void GetTitle(QorUnicodeString& oTitle) { oTitle = Message("QorTPSTolSetPropPage", "TabPage.Title"); }

private:
  // Borrowed pointers, set by BuildPage. Any control looked up by name can be null, hence the test
  // on _table before each use.
  QorDialog *_page = nullptr, *_global = nullptr;
  QorDlgEditor *_count = nullptr, *_id = nullptr;
  QorDlgMultiList* _table = nullptr;
};
QOR_IMPLEMENT_CLASS(QorTPSTolSetProperties, QorEditor, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_TIE(QorIEditProperties, QorTPSTolSetProperties)

// ---------------------------------------------------------------------------------------------------------
// Factories of the three editors, extensions of the editor manager.
QOR_DECLARE_INTERFACE(QorITPSPropertiesFactory, QorIGenericFactory, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorITPSPropertiesFactory, QorIGenericFactory, "{872B5231-2225-0000-0280-020E5E000000}",
                        "TpsBrowserUI")
QOR_DECLARE_INTERFACE(QorITPSTTRSPropFac, QorIGenericFactory, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorITPSTTRSPropFac, QorIGenericFactory, "{DB157E22-ED95-11D2-9C71-0008C725D79E}",
                        "TpsBrowserUI")
QOR_DECLARE_INTERFACE(QorITPSTolSetPropFac, QorIGenericFactory, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorITPSTolSetPropFac, QorIGenericFactory, "{B854768F-F6FB-11D2-9C74-0008C725D79E}",
                        "TpsBrowserUI")

#define QOR_TPS_EDITOR_FACTORY(Factory, Interface, Editor)                                               \
  class Factory : public QorEditorFactory {                                                               \
    QOR_DECLARE_CLASS(Factory)                                                                            \
  public:                                                                                                 \
    unsigned char Support(const QorUnicodeString& iName) override { return iName == #Editor ? 1 : 0; }    \
    QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName) override                               \
    {                                                                                                     \
      return Answer(new Editor, iInterfaceName);                                                          \
    }                                                                                                     \
  };                                                                                                      \
  QOR_IMPLEMENT_CLASS(Factory, QorEditorFactory, QorKindDataExtension, "QorEditorManager", "TpsBrowserUI") \
  QOR_TIE_PLAIN(Interface, Factory)

QOR_TPS_EDITOR_FACTORY(QorTPSPropertiesFactory, QorITPSPropertiesFactory, QorTPSProperties)
QOR_TPS_EDITOR_FACTORY(QorTPSTTRSPropertiesFactory, QorITPSTTRSPropFac, QorTPSTTRSProperties)
QOR_TPS_EDITOR_FACTORY(QorTPSTolSetPropertiesFactory, QorITPSTolSetPropFac, QorTPSTolSetProperties)
