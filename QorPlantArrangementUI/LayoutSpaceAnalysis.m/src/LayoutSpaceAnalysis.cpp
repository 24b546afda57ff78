// The inclusion check: each child of the selected product is compared with its parent by the collision
// library; the pairs that are not properly inside are listed in the results window.
#include "LayoutSpaceAnalysis.h"
#include "LayoutSpaceAnalysisTraces.h"

#include "Dlgpanel/QorDlgNotifications.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Plantitf/QorIArrMarkers.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouRectangle.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorViewer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Compares implementation objects, because two interface pointers on one object need not be equal.
// A null on either side gives false, so two nulls are not the same.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

// An object without QorIAlias gives an empty string, which then appears as is in the results rows.
QorUnicodeString Alias(QorBaseUnknown* iObject)
{
  QorIAlias_var alias(iObject);
  return alias ? alias->GetAlias() : QorUnicodeString();
}

// The representations of a displayed product: an arrangement object's, else its own one.
std::vector<QorRep*> RepsOf(const QorIProduct_var& iProduct)
{
  // An object with QorIArrObjectVisu returns from that branch even when it yields nothing;
  // QorI3DGeoVisu is not tried as a fallback. Null entries are dropped, so callers may dereference
  // each element.
  std::vector<QorRep*> reps;
  QorIArrObjectVisu_var arrangement(static_cast<QorBaseUnknown*>(iProduct));
  if (arrangement) {
    int count = 0;
    QorRep** array = nullptr;
    if (SUCCEEDED(arrangement->GetRepresentations(count, array)) && array)
      for (int i = 0; i < count; ++i)
        if (array[i]) reps.push_back(array[i]);
    // Frees the array alone; the representations in it are still used by the caller through reps.
    delete[] array;
    return reps;
  }
  QorI3DGeoVisu_var visu(static_cast<QorBaseUnknown*>(iProduct));
  if (QorRep* rep = visu ? visu->GiveRep() : nullptr) reps.push_back(rep);
  return reps;
}

void Redraw()
{
  if (QorViewer* viewer = QorViewer::GetCurrentViewer()) viewer->Draw();
}
}  // namespace

// ------------------------------------------------------------------------------------------------
LayoutSpaceAnalysisUtils::LayoutSpaceAnalysisUtils()
{
  // Without an editor _hso stays null, and the methods that use it test for that. The reference
  // taken here is given back in the destructor.
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  _hso = editor ? editor->GetHSO() : nullptr;
  if (_hso) _hso->AddRef();
}

LayoutSpaceAnalysisUtils::~LayoutSpaceAnalysisUtils()
{
  if (_hso) _hso->Release();
}

// Clears the whole set, including what other code put there, unlike UnHighlightTheProduct, which
// removes one path.
void LayoutSpaceAnalysisUtils::EmptyTheHSO()
{
  if (_hso) _hso->Empty();
}

// Works on two levels: the representations get their highlight mode, and the product's path joins
// the highlighted set. A null product is ignored, so callers can pass the result of a failed name
// search.
void LayoutSpaceAnalysisUtils::HighlightTheProduct(const QorIProduct_var& iProduct)
{
  if (!iProduct) return;
  for (QorRep* rep : RepsOf(iProduct)) rep->SetHighlightMode(1, 0);
  if (QorPathElement* path = GetRepPath(iProduct)) {
    if (_hso) _hso->AddElement(path);
    // GetRepPath hands over one reference, so it must be released here whether or not there was a
    // set to add to.
    path->Release();
  }
  Redraw();
}

// Mirror of HighlightTheProduct. The path is built anew from the product's current fathers, so
// RemoveElement receives an equal path and not the object that was added.
void LayoutSpaceAnalysisUtils::UnHighlightTheProduct(const QorIProduct_var& iProduct)
{
  if (!iProduct) return;
  for (QorRep* rep : RepsOf(iProduct)) rep->SetHighlightMode(0, 0);
  if (QorPathElement* path = GetRepPath(iProduct)) {
    if (_hso) _hso->RemoveElement(path);
    path->Release();
  }
  Redraw();
}

QorPathElement* LayoutSpaceAnalysisUtils::GetRepPath(const QorIProduct_var& iProduct, QorPathElement* iFatherPath)
{
  // Tests the same two interfaces that RepsOf reads. A null result is how the inclusion check
  // learns that a product cannot be compared.
  if (!iProduct || (!QorIArrObjectVisu_var(static_cast<QorBaseUnknown*>(iProduct)) &&
                    !QorI3DGeoVisu_var(static_cast<QorBaseUnknown*>(iProduct))))
    return nullptr;
  if (iFatherPath) {
    // Extends a copy, so the father's path stays unchanged and can serve for the next child too.
    auto* path = new QorPathElement(*iFatherPath);
    path->AddChildElement(iProduct);
    return path;
  }
  std::vector<QorBaseUnknown_var> chain{QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iProduct))};
  QorIProduct_var current = iProduct;
  // The limit ends the climb if the father links ever form a loop; a normal structure leaves at
  // the break.
  for (int guard = 0; guard < 10000; ++guard) {
    QorIProduct_var father(current->GetFatherProduct(), QorAdopt);
    if (!father) break;
    chain.push_back(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(father)));
    current = father;
  }
  auto* path = new QorPathElement(chain.back().Ptr());
  // The chain runs from product to root, the path from root to product. With chain {pump, unit,
  // plant} the path starts at plant (index 2), then i takes 1 and 0 and appends unit and pump. A
  // chain of one element adds nothing.
  for (size_t i = chain.size() - 1; i-- > 0;) path->AddChildElement(chain[i].Ptr());
  if (HixSpaceAnl(3).IsActive(3)) HixSpaceAnl(3).TraPrint(3, "path: " + path->GetText());
  return path;
}

// The returned list can be empty but not null when every child was filtered out. A null product
// gives null and a count of 0.
QorListValQorBaseUnknown_var* LayoutSpaceAnalysisUtils::GetKidsAndConnected(const QorIProduct_var& iProduct, int* oKept)
{
  if (oKept) *oKept = 0;
  QorListValQorBaseUnknown_var* kids = iProduct ? iProduct->ListChildren("QorIProduct") : nullptr;
  if (!kids) return nullptr;
  const int size = kids->Size();
  int kept = size;
  // Runs from the end because RemovePosition shifts the later elements down; going forward would
  // skip the element after each removed one. With 5 children of which 2 are grids, size stays 5
  // and kept ends at 3.
  for (int i = size; i >= 1; --i) {
    QorBaseUnknown* kid = (*kids)[i].Ptr();
    if (QorIArrGrid_var(kid) || QorIArrNet_var(kid) || QorIRouLinesLoop_var(kid) || QorIRouRectangle_var(kid)) {
      kids->RemovePosition(i);
      --kept;
    }
  }
  if (oKept) *oKept = kept;
  HixSpaceAnl(2).TraPrint(2, "nKids         =" + std::to_string(size));
  HixSpaceAnl(2).TraPrint(2, "numFilteredKid=" + std::to_string(kept));
  return kids;
}

// Compares by implementation object, so one product reached through different interfaces is held
// once. Duplicates inside iList1 are dropped too, since ioList2 is searched again after each
// append. The cost grows with the product of the two sizes.
void LayoutSpaceAnalysisUtils::AppendList1ToList2(const QorListValQorBaseUnknown_var* iList1,
                                                  QorListValQorBaseUnknown_var* ioList2)
{
  if (!iList1 || !ioList2) return;
  for (int i = 1; i <= iList1->Size(); ++i) {
    bool held = false;
    for (int j = 1; j <= ioList2->Size() && !held; ++j) held = Same((*iList1)[i].Ptr(), (*ioList2)[j].Ptr());
    if (!held) ioList2->Append((*iList1)[i]);
  }
}

// ------------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS_NOCREATE(QorHixInclusionResults, QorDlgDialog, QorKindClass, "QorNull", "QorPlantArrangementUI")

QorHixInclusionResults::QorHixInclusionResults(QorDialog* iParent) : QorDlgDialog(iParent, "ResultsPanel", 0x1004000)
{
  QorUnicodeString text;
  if (GetResourceValueFromKey("ResultsPanel.Title", text)) SetTitle(text);
  SetDefaultButton(0);
  _list = new QorDlgMultiList(this, "ResultsMultiList", 0);
  _list->SetColumnCount(3);
  const char* titles[] = {"ResultsParentTitle", "ResultsStatusTitle", "ResultsChildTitle"};
  const int widths[] = {8, 10, 8};
  for (int c = 0; c < 3; ++c) {
    QorUnicodeString title;
    GetResourceValueFromKey(titles[c], title);
    _list->SetColumnTitle(c, title);
    _list->SetColumnTextWidth(c, widths[c]);
  }
  _list->SetVisibleColumnCount(30);
  _list->SetVisibleLineCount(5);
  // Closing the window goes through ResultsCancel, which decides between hiding and destroying.
  // Selecting a row goes through BrightListElems.
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorHixInclusionResults::ResultsCancel, nullptr);
  AddAnalyseNotificationCB(_list, _list->GetListSelectNotification(), &QorHixInclusionResults::BrightListElems, nullptr);
  // Starts hidden; the panel shows it at the end of a check.
  SetVisibility(QorDlgHidden);
}

// The highlight is removed in the destructor's body, while _utils and its reference to the
// highlighted set still exist.
QorHixInclusionResults::~QorHixInclusionResults() { UnBrightListElems(); }

// Names the panel's resource file, so both dialogs share one set of texts; other indices give an
// empty name.
QorString QorHixInclusionResults::GetResourceFilename(int iIndex)
{
  return iIndex == 0 ? QorString("QorHixInclusionPanel") : QorString();
}

// Prepares for a new check. The new root is kept because GetProductByName must find it, and the
// root is not among the examined children.
void QorHixInclusionResults::Clear(const QorIProduct_var& iRoot)
{
  while (_list->GetRowCount() > 0) _list->DeleteRow(_list->GetRowCount() - 1);
  UnBrightListElems();
  _examined.RemoveAll();
  _root = iRoot;
}

void QorHixInclusionResults::AddRow(const QorUnicodeString& iParent, const QorUnicodeString& iStatus,
                                    const QorUnicodeString& iChild)
{
  // The row number is read once before the writes, so the three cells land in the same new row at
  // the end. Columns are 0 parent, 1 status, 2 child; BrightListElems reads 0 and 2 back.
  const int row = _list->GetRowCount();
  _list->SetColumnItem(0, row, iParent);
  _list->SetColumnItem(1, row, iStatus);
  _list->SetColumnItem(2, row, iChild);
}

// Called by the panel's destructor. A hidden window is destroyed now; a visible one only gets the
// flag, and ResultsCancel destroys it when the user closes it.
void QorHixInclusionResults::ReleaseToUser()
{
  _released = true;
  if (GetVisibility() != QorDlgShown) RequestDelayedDestruction();
}

// Before the release the panel still points to this window, so closing it must only hide it. After
// the release nobody else ends its life, hence the destruction request.
void QorHixInclusionResults::ResultsCancel(QorCommand*, QorNotification*, void*)
{
  SetVisibility(QorDlgHidden);
  UnBrightListElems();
  if (_released) RequestDelayedDestruction();
}

void QorHixInclusionResults::UnBrightListElems()
{
  // Iterates by reference so that the slots are emptied as well; a second call then finds nothing
  // to do.
  for (QorIProduct_var& p : _highlighted) {
    if (p) _utils.UnHighlightTheProduct(p);
    p = QorIProduct_var();
  }
}

// Rows hold text and no product, so a selection is mapped back by alias. The root is tried first,
// then the examined products in list order; the first match wins when aliases are equal. No match
// gives a null product.
QorIProduct_var QorHixInclusionResults::GetProductByName(const QorUnicodeString& iName) const
{
  if (_root && Alias(_root) == iName) return _root;
  for (int i = 1; i <= _examined.Size(); ++i)
    if (Alias(_examined[i].Ptr()) == iName) return QorIProduct_var(_examined[i].Ptr());
  return QorIProduct_var();
}

void QorHixInclusionResults::BrightListElems(QorCommand*, QorNotification*, void*)
{
  int row = -1;
  // Nothing selected leaves the current highlight as it is.
  if (_list->GetSelect(&row, 1) < 1 || row < 0) return;
  const QorUnicodeString parent = _list->GetColumnItem(0, row), child = _list->GetColumnItem(2, row);
  HixSpaceAnl(2).TraPrint(2, "Selected " + parent.ToUtf8() + ", " + child.ToUtf8());
  // Must come before the two slots are overwritten, otherwise the former pair would stay
  // highlighted with no record of it.
  UnBrightListElems();
  _highlighted[0] = GetProductByName(parent);
  _highlighted[1] = GetProductByName(child);
  for (QorIProduct_var& p : _highlighted) _utils.HighlightTheProduct(p);
}

// ------------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS_NOCREATE(QorHixInclusionPanel, QorDlgDialog, QorKindClass, "QorNull", "QorPlantArrangementUI")

QorString QorHixInclusionPanel::GetResourceFilename(int iIndex)
{
  return iIndex == 0 ? QorString("QorHixInclusionPanel") : QorString();
}

// Builds the controls, creates the hidden results window and presets both choices. The check
// itself waits for OK.
QorHixInclusionPanel::QorHixInclusionPanel(QorDialog* iParent, const QorBaseUnknown_var& iRoot)
    : QorDlgDialog(iParent, "InclusionCreatePanel", 0x1040C00), _root(iRoot.Ptr())
{
  HixSpaceAnl(1).TraPrint(1, "-> QorHixInclusionPanel()");
  Init4dNavOutPutVars();
  // Starts with an empty highlighted set, dropping the selection that the command has already read
  // to find the root.
  _utils.EmptyTheHSO();
  _inclusion = Resource("LabelForInclusion");
  _inclusionNoContact = Resource("LabelForInclusionNoContact");
  _oneLevel = Resource("LabelFor1Level");
  _allLevels = Resource("LabelForAllLevels");
  SetDefaultOrientation(0);
  auto* frame = new QorDlgFrame(this, "InclusionFrame", 0);
  frame->SetDefaultOrientation(0);
  new QorDlgLabel(frame, "TypeLabel", 0);
  _type = new QorDlgCombo(frame, "TypeCombo", 0x200000);
  _type->SetLine(_inclusion);
  _type->SetLine(_inclusionNoContact);
  // Sizes the combo from the longer label text: 21 characters give 22 / 2 + 2 = 13.
  _type->SetVisibleTextWidth((_inclusionNoContact.GetLengthInChar() + 1) / 2 + 2);
  new QorDlgLabel(frame, "ScopeLabel", 0);
  _scope = new QorDlgCombo(frame, "ScopeCombo", 0x200000);
  _scope->SetLine(_oneLevel);
  _scope->SetLine(_allLevels);
  SetDefaultButton(0);
  // Its parent is the panel's own parent and not the panel, so it can remain on screen after the
  // panel is deleted.
  _results = new QorHixInclusionResults(iParent);

  AddAnalyseNotificationCB(_type, _type->GetComboSelectNotification(), &QorHixInclusionPanel::GetTypeInclusion, nullptr);
  AddAnalyseNotificationCB(_scope, _scope->GetComboSelectNotification(), &QorHixInclusionPanel::GetScopeInclusion, nullptr);
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorHixInclusionPanel::CheckInclusions, nullptr);
  AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), &QorHixInclusionPanel::InclusionCancel, nullptr);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorHixInclusionPanel::InclusionCancel, nullptr);

  _type->SetSelectText(_inclusionNoContact, 0);
  _scope->SetSelectText(_allLevels, 0);
  // The check reads these members and not the combos, so they must match the preset lines in case
  // the user presses OK without touching a combo.
  _currentType = _inclusionNoContact;
  _currentScope = _allLevels;
  SetVisibility(QorDlgShown);
  HixSpaceAnl(1).TraPrint(1, "<- QorHixInclusionPanel()");
}

// Frees the last outputs, then gives up the results window; _results must not be used after
// ReleaseToUser, which may have requested its destruction.
QorHixInclusionPanel::~QorHixInclusionPanel()
{
  HixSpaceAnl(1).TraPrint(1, "<-> ~QorHixInclusionPanel()");
  Delete4dNavResults();
  // The results stay until the user closes them.
  if (_results) _results->ReleaseToUser();
}

QorUnicodeString QorHixInclusionPanel::Resource(const char* iKey) const
{
  QorUnicodeString text;
  // A missing text falls back to its key, so labels and statuses are never left empty by a failed
  // lookup.
  if (FAILED(QorMsgCatalog::GetResourceValue("QorHixInclusionPanel", iKey, text))) text = QorUnicodeString(iKey);
  return text;
}

void QorHixInclusionPanel::GetTypeInclusion(QorCommand*, QorNotification*, void*)
{
  // The choice is kept as its displayed text; the check compares it with the label strings loaded
  // in the constructor, so both must come from the same resource.
  _currentType = _type->GetLine(_type->GetSelect());
}

void QorHixInclusionPanel::GetScopeInclusion(QorCommand*, QorNotification*, void*)
{
  _currentScope = _scope->GetLine(_scope->GetSelect());
}

// Serves both the Cancel button and the window's close. Hiding the results first means that
// ReleaseToUser will later destroy them at once. The notification is passed to the father, which
// the command sets to itself.
void QorHixInclusionPanel::InclusionCancel(QorCommand*, QorNotification* iNotification, void*)
{
  _results->SetVisibility(QorDlgHidden);
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}

// Runs a complete check: old rows, model and outputs go first, then the tree is walked from the
// root. The window is shown even when no row was added, for instance with a null root.
void QorHixInclusionPanel::CheckInclusions(QorCommand*, QorNotification*, void*)
{
  HixSpaceAnl(1).TraPrint(1, "-> QorHixInclusionPanel::CheckInclusions");
  _results->Clear(_root);
  _model.reset();
  Delete4dNavResults();
  if (_currentType == _inclusion || _currentType == _inclusionNoContact) {
    _results->GetList()->SetColumnVisibility(0, 1);
    _results->GetList()->SetColumnVisibility(2, 1);
    _model = std::make_unique<QorSiInInterfereModel>();
    Do4dNavInclusion(_root);
  }
  _results->SetVisibility(QorDlgShown);
  // Tells the command that the check has run, so that its own OK action does not repeat it.
  _checked = 1;
  HixSpaceAnl(1).TraPrint(1, "<- QorHixInclusionPanel::CheckInclusions");
}

// Compares iParent with its children one pair at a time, reusing a single model. For plant > unit
// > pump, all levels test plant/unit, then unit/pump; one level stops after plant/unit. The output
// members are shared by the whole recursion, so a pair's outputs must be turned into a status
// before descending.
void QorHixInclusionPanel::Do4dNavInclusion(const QorIProduct_var& iParent, QorPathElement* iParentPath)
{
  if (!iParent || !_model) return;
  int kept = 0;
  std::unique_ptr<QorListValQorBaseUnknown_var> kids(_utils.GetKidsAndConnected(iParent, &kept));
  if (!kids) return;
  // Selects the variant passed to AddSpec: 2 when contact is not accepted as inclusion, 1
  // otherwise.
  const int kind = _currentType == _inclusionNoContact ? 2 : 1;
  for (int i = 1; i <= kids->Size(); ++i) {
    Delete4dNavResults();
    QorIProduct_var child((*kids)[i].Ptr());
    QorPathElement* parentPath = iParentPath ? iParentPath : _utils.GetRepPath(iParent);
    // Balances the Release at the end of the loop: a path from GetRepPath already brings one
    // reference, a path given by the caller needs an extra one. Without it the caller's path would
    // lose a reference per child.
    if (iParentPath) iParentPath->AddRef();
    QorPathElement* childPath = parentPath ? _utils.GetRepPath(child, parentPath) : nullptr;
    const int n1 = parentPath ? 1 : 0, n2 = childPath ? 1 : 0;
    if (HixSpaceAnl(3).IsActive(3)) std::printf("nbRepPath1= %i, nbRepPath2= %i \n", n1, n2);
    const QorUnicodeString parentName = Alias(iParent), childName = Alias(child);
    // A product without display has no path, so the pair is neither computed nor listed.
    if (n1 && n2) {
      const int spec = _model->AddSpec(&parentPath, 1, &childPath, 1, 1, kind, 0.0);
      _model->Compute();
      // The arrays received here belong to the panel until Delete4dNavResults frees them, which
      // happens before the next pair.
      _model->GetResult(spec, _count, _paths, _indices, _points, _kinds, 0, 1);
      if (HixSpaceAnl(3).IsActive(3)) {
        HixSpaceAnl(3).TraPrint(3, "!!!!!!!!!!!!! NumSpecs = " + std::to_string(_model->GetNbSpec()));
        HixSpaceAnl(3).TraPrint(3, "!!!!!!!!!!!!! Spec1Status = " + std::to_string(_model->GetStatusOfSpec(spec)));
        HixSpaceAnl(3).TraPrint(3, "!!!!!!!!!!!!! Spec1Problem = " + std::to_string(_model->ProblemExpected(spec)));
      }
      // Removes the specification once it is read, so that the next Compute does not work on
      // earlier pairs again.
      _model->RemoveSpec(spec, 1);
      const QorUnicodeString status = GetItfStatus(_count, _kinds);
      if (status != QorUnicodeString("Dont Report")) _results->AddRow(parentName, status, childName);
    }
    if (n1 && n2 && _currentScope == _allLevels) Do4dNavInclusion(child, childPath);  // else skipped with its descendants
    if (parentPath) parentPath->Release();
    if (childPath) childPath->Release();
  }
  // Runs after the recursion, so deeper products come before their parents' level in the examined
  // list. Children that had no path are included as well; the filtered kinds are not.
  LayoutSpaceAnalysisUtils::AppendList1ToList2(kids.get(), &_results->Examined());
}

// The first code other than -1 decides. Codes {-1, 1} give the clash status, {-1} alone gives
// "Dont Report" and so no row, and no codes at all give the "does not contain" status.
QorUnicodeString QorHixInclusionPanel::GetItfStatus(int iCount, const int* iKinds) const
{
  QorUnicodeString status = Resource("StatusDoesNotContain");
  for (int r = 0; r < iCount && iKinds; ++r) {
    switch (iKinds[r]) {
      case -2: status = Resource("StatusContainedBy"); break;
      // A fixed marker that the caller compares literally; it must not be translated or changed on
      // one side alone.
      case -1: status = QorUnicodeString("Dont Report"); break;
      case 1: status = Resource("StatusClash"); break;
      case 2: status = Resource("StatusContact"); break;
      case 3: status = QorUnicodeString("Clearance"); break;
      default: status = QorUnicodeString("Free"); break;
    }
    if (status != QorUnicodeString("Dont Report")) break;
  }
  return status;
}

void QorHixInclusionPanel::Init4dNavOutPutVars()
{
  _count = 0;
  _paths = nullptr;
  _indices = nullptr;
  _points = nullptr;
  _kinds = nullptr;
}

// The pointers are reset after the deletion, so repeated calls are harmless: delete[] on null does
// nothing.
void QorHixInclusionPanel::Delete4dNavResults()
{
  delete[] _paths;
  delete[] _indices;
  delete[] _points;
  delete[] _kinds;
  Init4dNavOutPutVars();
}

// ------------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorHixInclusionCmd, QorStateCommand, QorKindClass, "QorNull", "QorPlantArrangementUI")
QOR_COMMAND(QorHixInclusionCmd)

QorHixInclusionCmd::QorHixInclusionCmd() : QorStateCommand("QorHixInclusionCmd", 0, 0) {}

// Deleting the panel also releases the results window to the user, so the rows outlive the command
// if they are visible.
QorHixInclusionCmd::~QorHixInclusionCmd()
{
  delete _panel;
  delete _ok;
  delete _cancel;
}

// Takes the root from the current selection, opens the panel and builds a one-state dialog: OK and
// cancel each lead to the null state, which ends it.
void QorHixInclusionCmd::BuildGraph()
{
  HixSpaceAnl(1).TraPrint(1, "-> QorHixInclusionCmd::BuildGraph");
  QorBaseUnknown_var selected;
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorCSO* cso = editor ? editor->GetCSO() : nullptr;
  // Just the first selected element counts, by the leaf of its path. Without a selection, or with
  // a leaf that is no product, the root is null and a check yields no rows.
  if (cso && cso->GetSize() > 0 && cso->GetElement(1)) selected = QorBaseUnknown_var(cso->GetElement(1)->GetLeaf());
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  _panel = new QorHixInclusionPanel(frame ? frame->GetMainWindow() : nullptr, QorBaseUnknown_var(QorIProduct_var(selected).Ptr()));
  _panel->SetFather(this);
  _ok = new QorDialogAgent("daOK", 0, 3);
  _ok->AcceptOnNotify(_panel, _panel->GetDiaOKNotification());
  _cancel = new QorDialogAgent("daCANCEL", 0, 3);
  _cancel->AcceptOnNotify(_panel, _panel->GetDiaCANCELNotification());
  // Closing the window feeds the same agent as Cancel, so both take the CancelDialog transition.
  _cancel->AcceptOnNotify(_panel, _panel->GetWindCloseNotification());
  QorDialogState* state = GetInitialState("InclusionState0");
  state->AddDialogAgent(_ok);
  state->AddDialogAgent(_cancel);
  AddTransition(state, nullptr, IsOutputSetCondition(_ok), Action(&QorHixInclusionCmd::CheckInclusions));
  AddTransition(state, nullptr, IsOutputSetCondition(_cancel), Action(&QorHixInclusionCmd::CancelDialog));
  HixSpaceAnl(1).TraPrint(1, "<- QorHixInclusionCmd::BuildGraph");
}

int QorHixInclusionCmd::Activate(QorCommand*, QorNotification*)
{
  HixSpaceAnl(1).TraPrint(1, "<-> QorHixInclusionCmd::Activate");
  return 0;
}

int QorHixInclusionCmd::Cancel(QorCommand*, QorNotification*)
{
  HixSpaceAnl(1).TraPrint(1, "<-> QorHixInclusionCmd::Cancel");
  return 0;
}

// The panel checks on OK; when the command's agent hears the OK first, the check runs here.
bool QorHixInclusionCmd::CheckInclusions(void*)
{
  // The callback ignores its three arguments, so nulls will do. HasChecked keeps the check from
  // running twice, whichever of the panel and the agent hears OK first.
  if (_panel && !_panel->HasChecked()) _panel->CheckInclusions(nullptr, nullptr, nullptr);
  RequestDelayedDestruction();
  return true;
}

bool QorHixInclusionCmd::CancelDialog(void*)
{
  HixSpaceAnl(1).TraPrint(1, "<-> QorHixInclusionCmd::CancelDialog");
  return true;
}
