// The filter command of the tolerancing browser and its dialog.
#include "TpsBrowserUI/QorTPSCmdFilter.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorTPSBrowserTools.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorVisualization/QorICamera.h"
#include "TpsBrowserUI/QorTPSViewsManager.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

// Lets the user narrow the tolerances of the document with a chain of filters, and shows how many
// pass. The dialog turns its current choice, detail and value into a filter; the command appends
// it to the shared current chain or replaces the chain with it, then dispatches an event through
// the layout's callbacks. A second shared chain holds the last state confirmed with OK, which
// Cancel compares against and restores. Picks in the editor and tolerance updates reach the
// command through callbacks, and the command passes them on to the dialog. The command owns the
// dialog's lifetime and clears the dialog's pointer back to it before hiding it.
QOR_IMPLEMENT_CLASS(QorTPSCmdFilter, QorCommand, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_COMMAND(QorTPSCmdFilter)
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSWndFilter, QorFrmDialog, QorKindClass, "QorNull", "TpsBrowserUI")

namespace {

// Resource keys below are looked up in this catalogue, and GetResourceFilename also gives it as
// the dialog's own file.
const char* const kCatalogue = "QorTPSWndFilter";
// The order must match the values of QorTPSFilterChoice: ChoiceName is called with those values,
// and BuildFilter casts a position in this table back to one. A new entry also means changing the
// limit of 8 in BuildFilter and of 7 in SelectChoice. The table holds addresses, so the key
// strings are read on use and not during static initialisation.
const QorString* const kChoiceKeys[8] = {&KeyTypeAll,   &KeyTypeNone,    &KeyTypeType, &KeyTypeSType,
                                         &KeyTypeValue, &KeyTypeDefTole, &KeyTypeFeat, &KeyTypeView};

// A resource of the dialog's file; the key itself when it is missing.
QorUnicodeString Resource(const char* iKey)
{
  QorUnicodeString value;
  if (FAILED(QorMsgCatalog::GetResourceValue(kCatalogue, iKey, value))) value = QorUnicodeString(iKey);
  return value;
}

QorUnicodeString Message(const char* iKey)
{
  return QorMsgCatalog::BuildMessage(kCatalogue, iKey, nullptr, 0, QorUnicodeString(iKey));
}

// There is no range check, so iIndex must lie between 0 and 7. The result is the displayed text,
// which is also what the combo lines are compared with.
QorUnicodeString ChoiceName(int iIndex) { return Resource(kChoiceKeys[iIndex]->CastToCharPtr()); }

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers that can't use an empty piece have to skip it themselves.
std::vector<std::string> Split(const std::string& iText)
{
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = iText.find(',', start);
    out.push_back(iText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

using QorTPSBrowserTools::LayoutCallbacks;

QorListValQorBaseUnknown_var Tolerances()
{
  QorTPSUpdateManager* manager = QorTPSUpdateManager::GetUpdateManager();
  return manager ? manager->GetTPSList() : QorListValQorBaseUnknown_var();
}

// The chain is shared static state, not a member of the command, so its filters outlive the
// dialog. It can be null, which the callers test.
QorRawCollPV* CurrentChain() { return QorTPSFilter::LISTE_DE_FILTRES_COURANT; }

// Positions run from 1 to Size(), as in the other loops over these collections.
QorTPSFilter* At(QorRawCollPV* iChain, int iPosition) { return static_cast<QorTPSFilter*>((*iChain)[iPosition]); }

// Deletes the filters of a chain and empties it.
void EmptyChain(QorRawCollPV* ioChain)
{
  // The chain owns its filters, so a pointer taken from it with At is dead after this call. The
  // collection object itself stays and can be filled again.
  if (!ioChain) return;
  for (int i = ioChain->Size(); i >= 1; --i) delete At(ioChain, i);
  ioChain->RemoveAll();
}

// The chain becomes registered copies of another one.
void CopyChain(QorRawCollPV* ioChain, QorRawCollPV* iFrom)
{
  // The target is emptied before the source is read, so the two must be different chains. A null
  // source leaves the target empty; a null target makes the call do nothing.
  EmptyChain(ioChain);
  if (!ioChain || !iFrom) return;
  for (int i = 1; i <= iFrom->Size(); ++i) ioChain->Append(new QorTPSFilter(At(iFrom, i)));
}

bool SameChains(QorRawCollPV* iA, QorRawCollPV* iB)
{
  // A null chain counts as an empty one. Order matters: filters A, B differ from B, A, because the
  // comparison goes position by position on the filters' values and not on their pointers.
  int a = iA ? iA->Size() : 0, b = iB ? iB->Size() : 0;
  if (a != b) return false;
  for (int i = 1; i <= a; ++i)
    if (!(*At(iA, i) == *At(iB, i))) return false;
  return true;
}

void TellChainChanged()
{
  if (QorApplicationFrame::Exists()) QorApplicationFrame::GetFrame()->SetBusyCursor();
  // Without a current layout there is no callback manager, and the change is not announced.
  if (QorCallbackManager* callbacks = LayoutCallbacks())
    callbacks->DispatchCallbacks(QorTPSFilterModifEvent::ClassName(), new QorTPSFilterModifEvent, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
QorTPSCmdFilter::QorTPSCmdFilter() : QorTPSBrowserCommand(QorString("QorTPSCmdFilter"))
{
  // A declined command stops here with no dialog and no callbacks, which is why the other methods
  // and the destructor test _dialog.
  if (IsDeclined()) return;
  QorDialog* main = QorApplicationFrame::Exists() ? QorApplicationFrame::GetFrame()->GetMainWindow() : nullptr;
  _dialog = new QorTPSWndFilter(main);
  _dialog->SetVisibility(QorDlgShown);
  _dialog->SetCommand(this);
  _subscriber = new QorEventSubscriber;
  // The selection set is remembered with its callback, because the destructor must unsubscribe
  // from this same set and not from that of whichever editor is current by then.
  if (QorFrmEditor* editor = GetRecordedEditor(); editor && editor->GetCSO()) {
    _cso = editor->GetCSO();
    _selection = QorAddCallback(_subscriber, _cso, "QorCSOChangeNotification",
                                [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { OnPick(); },
                                nullptr);
  }
  if (QorCallbackManager* callbacks = LayoutCallbacks())
    _tolUpdate = QorAddCallback(_subscriber, callbacks, QorTPSTolUpdate::ClassName(),
                                [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                                  // The type lists are rebuilt from the tolerances as they are
                                  // now, then the counts and the offered choices follow.
                                  if (!_dialog) return;
                                  _dialog->RefreshTypeLists();
                                  _dialog->RefreshResults();
                                },
                                nullptr);
}

QorTPSCmdFilter::~QorTPSCmdFilter()
{
  // A null _dialog means the constructor returned early, so there is nothing to unsubscribe.
  // Callbacks are removed first, because their handlers capture this command and would otherwise
  // run on a destroyed object.
  if (_dialog) {
    if (_selection && _cso && GetRecordedEditor()) QorRemoveCallback(_cso, _selection);
    if (QorCallbackManager* callbacks = LayoutCallbacks(); callbacks && _tolUpdate) QorRemoveCallback(callbacks, _tolUpdate);
    // The dialog is destroyed later than the command, so it must lose its pointer back now. Its
    // handlers test that pointer and do nothing once it is null.
    _dialog->SetCommand(nullptr);
    _dialog->SetVisibility(QorDlgHidden);
    _dialog->RequestDelayedDestruction();
    _dialog = nullptr;
  }
  if (_subscriber) _subscriber->Release();
}

void QorTPSCmdFilter::OnPick()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorCSO* cso = editor ? editor->GetCSO() : nullptr;
  // An emptied selection leaves _features as it was, so the features of the last real pick still
  // serve the next Apply.
  if (!cso || cso->GetSize() < 1) return;
  _features.RemoveAll();
  for (int i = 1; i <= cso->GetSize(); ++i) {
    QorPathElement* path = cso->GetElement(i);
    if (!path) continue;
    // The first step after InitToLeafElement lands on the leaf itself; the next one, taken below
    // only for a QorModelSurface, reaches the element above it.
    path->InitToLeafElement();
    path->NextFatherElement();
    QorBaseUnknown* leaf = path->CurrentElement();
    if (!leaf) continue;
    QorBaseUnknown* impl = leaf->GetImpl() ? leaf->GetImpl() : leaf;
    const bool modelSurface = impl->IsAKindOf("QorModelSurface");
    if (modelSurface || impl->IsAKindOf("QorSolFsur")) {
      QorBaseUnknown* solid = modelSurface ? path->NextFatherElement() : nullptr;
      // A picked surface is replaced by its equivalent surfaces, so one pick can add several
      // features. Picks of other kinds are added as the leaf itself.
      QorListValQorBaseUnknown_var surfaces = QorTPSSurfacesServices::FsurEquivalentes(leaf, solid);
      for (int s = 1; s <= surfaces.Size(); ++s) _features.Append(surfaces[s]);
    } else {
      _features.Append(QorBaseUnknown_var(leaf));
    }
    if (_dialog) _dialog->SelectChoice(QorTPSFilterChoiceFeature);
  }
}

void QorTPSCmdFilter::Apply()
{
  QorRawCollPV* chain = CurrentChain();
  if (!_dialog || !chain) return;
  // BuildFilter returns null when no known choice is selected, and the chain then stays unchanged.
  QorTPSFilter* filter = _dialog->BuildFilter(_features);
  if (!filter) return;
  // Refining adds a condition, otherwise the new filter replaces the whole chain. With a chain A,
  // B, a new filter C gives A, B, C when refining and just C when not. Applying the same filter
  // twice changes nothing and sends no event, so pressing Apply and then OK does not add it again.
  if (_dialog->IsRefining()) {
    if (chain->Size() > 0 && *At(chain, chain->Size()) == *filter) return;
    chain->Append(filter);
  } else {
    if (chain->Size() == 1 && *At(chain, 1) == *filter) return;
    EmptyChain(chain);
    chain->Append(filter);
  }
  // The results are computed from the chain, so this has to follow the change above.
  _dialog->RefreshResults();
  TellChainChanged();
}

// Copies are stored, not the filters themselves, since each chain deletes its own. From here on
// Cancel returns to this state.
void QorTPSCmdFilter::Save() { CopyChain(QorTPSServices::_LISTEDEFILTRES, CurrentChain()); }

void QorTPSCmdFilter::Cancel()
{
  QorRawCollPV* chain = CurrentChain();
  // Undoes each Apply made since the last Save. If A was saved and B was then added by refining,
  // the chain goes back to A and the change is announced; if nothing differs, no event is sent.
  if (chain && !SameChains(chain, QorTPSServices::_LISTEDEFILTRES)) {
    CopyChain(chain, QorTPSServices::_LISTEDEFILTRES);
    TellChainChanged();
  }
  RequestDelayedDestruction();
}

// ---------------------------------------------------------------------------------------------------------
QorTPSWndFilter::QorTPSWndFilter(QorDialog* iParent) : QorFrmDialog(iParent, QorString("Filter_Wnd"))
{
  // Closing the window is handled as Cancel, so it also restores the saved chain.
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorTPSWndFilter::OnOK, nullptr);
  AddAnalyseNotificationCB(this, GetDiaAPPLYNotification(), &QorTPSWndFilter::OnApply, nullptr);
  AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), &QorTPSWndFilter::OnCancel, nullptr);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorTPSWndFilter::OnCancel, nullptr);

  const int fill = QorDlgGridLeft | QorDlgGridRight | QorDlgGridTop | QorDlgGridBottom;
  auto* global = new QorDlgFrame(this, QorString("_FrameGlobal"), 0xC0001);
  auto* definition = new QorDlgFrame(global, QorString("_FrameDefinition"));
  definition->SetGridConstraints(0, 0, 1, 1, fill);
  auto* results = new QorDlgFrame(global, QorString("_FrameResults"));
  results->SetGridConstraints(1, 0, 1, 1, fill);
  (new QorDlgLabel(definition, QorString("_LabelCurrentFilter")))->SetGridConstraints(0, 0, 1, 1, fill);
  _current = new QorDlgEditor(definition, QorString("_EditorCurrentFilter"), 0x4000000);
  _current->SetGridConstraints(0, 1, 1, 3, fill);
  (new QorDlgLabel(definition, QorString("_LabelFilterChoice")))->SetGridConstraints(1, 0, 1, 1, fill);
  _choice = new QorDlgCombo(definition, QorString("_ComboFilterChoice"));
  _choice->SetGridConstraints(1, 1, 1, 1, fill);
  _detail = new QorDlgCombo(definition, QorString("_ComboFilterDetail"));
  _detail->SetGridConstraints(1, 2, 1, 1, fill);
  _detail->SetVisibleLineCount(5);
  _detail->SetVisibleTextWidth(22);
  // The detail and the value start greyed; OnChoice enables them for the choices that use them.
  _detail->SetSensitivity(QorDlgInsensitive);
  _value = new QorDlgEditor(definition, QorString("_EditorValeur"));
  _value->SetGridConstraints(1, 3, 1, 1, fill);
  _value->SetRealValue(0.01);
  _value->SetVisibleTextWidth(6);
  _value->SetSensitivity(QorDlgInsensitive);
  _refine = new QorDlgCheckButton(definition, QorString("_CBRefine"));
  _refine->SetGridConstraints(2, 1, 1, 1, fill);
  (new QorDlgLabel(results, QorString("_LabelNombreTotal")))->SetGridConstraints(0, 0, 1, 1, fill);
  _total = new QorDlgEditor(results, QorString("_EditorNombreTotal"), 0x4000000);
  _total->SetGridConstraints(0, 1, 1, 1, fill);
  _total->SetMaxLength(3);
  _total->SetVisibleTextWidth(3);
  (new QorDlgLabel(results, QorString("_LabelNombreSelec")))->SetGridConstraints(1, 0, 1, 1, fill);
  _passing = new QorDlgEditor(results, QorString("_EditorNombre"), 0x4000000);
  _passing->SetGridConstraints(1, 1, 1, 1, fill);
  _passing->SetMaxLength(3);
  _passing->SetVisibleTextWidth(3);
  _passing->SetText(QorUnicodeString("0"));

  AddAnalyseNotificationCB(_detail, _detail->GetComboSelectNotification(), &QorTPSWndFilter::OnDetail, nullptr);
  // The type lists come first because FillDetail reads them, and uses an empty _types to tell that
  // there are no tolerances to offer.
  RefreshTypeLists();
  for (const char* op : {">", "<", "=", ">=", "<="}) _operators.Append(QorUnicodeString(op));
  RefreshResults();
  // Attached after the first RefreshResults, so that filling the combo for the first time cannot
  // run OnChoice on a dialog still being built.
  AddAnalyseNotificationCB(_choice, _choice->GetComboSelectNotification(), &QorTPSWndFilter::OnChoice, nullptr);
  RequestStatusChange(1);
}

QorTPSWndFilter::~QorTPSWndFilter() = default;

QorString QorTPSWndFilter::GetResourceFilename(int iIndex)
{
  // Index 0 is this dialog's catalogue and higher ones are shifted down for the base class: 1 asks
  // it for 0, 2 asks it for 1.
  return iIndex <= 0 ? QorString(kCatalogue) : QorFrmDialog::GetResourceFilename(iIndex - 1);
}

int QorTPSWndFilter::IsRefining() const { return _refine && _refine->GetState() == QorDlgCheckOn ? 1 : 0; }

void QorTPSWndFilter::OnOK(QorCommand*, QorNotification*, void*)
{
  if (!_command) return;
  // Apply must come before Save, or the filter just defined would be missing from the saved chain.
  // Destruction is delayed because this handler still runs inside the dialog that the command's
  // destructor disposes of.
  _command->Apply();
  _command->Save();
  _command->RequestDelayedDestruction();
}

void QorTPSWndFilter::OnApply(QorCommand*, QorNotification*, void*)
{
  if (_command) _command->Apply();
}

void QorTPSWndFilter::OnCancel(QorCommand*, QorNotification*, void*)
{
  if (_command) _command->Cancel();
}

void QorTPSWndFilter::OnChoice(QorCommand*, QorNotification*, void*)
{
  // Both fields are greyed first and then enabled as needed. Choosing the value entry enables both
  // and lists the operators; choosing a type enables the detail alone.
  _detail->SetSensitivity(QorDlgInsensitive);
  _value->SetSensitivity(QorDlgInsensitive);
  QorUnicodeString chosen = _choice->GetSelect() >= 0 ? _choice->GetLine(_choice->GetSelect()) : QorUnicodeString();
  // The choice is recognised by its displayed text, not its line number, because FillChoices can
  // leave entries out and so shift the lines.
  const bool type = chosen == ChoiceName(QorTPSFilterChoiceType), super = chosen == ChoiceName(QorTPSFilterChoiceSuperType);
  const bool value = chosen == ChoiceName(QorTPSFilterChoiceValue), view = chosen == ChoiceName(QorTPSFilterChoiceView);
  if (type || super || value || view) _detail->SetSensitivity(QorDlgSensitive);
  if (value) _value->SetSensitivity(QorDlgSensitive);
  FillDetail(type ? "type" : super ? "supertype" : value ? "value" : view ? "view" : "notavailable");
}

void QorTPSWndFilter::OnDetail(QorCommand*, QorNotification*, void*)
{
  if (_detail->GetSelect() >= 0) _detail->SetShortHelp(_detail->GetLine(_detail->GetSelect()));
}

void QorTPSWndFilter::FillDetail(const char* iKind)
{
  QorUnicodeString remembered;
  const bool hadSelection = _detail->GetLineCount() > 0 && _detail->GetSelect() >= 0;
  // The selected text is saved before the lines are cleared, so that it can be selected again
  // below if the new list still has it. Otherwise the first line is taken.
  if (hadSelection) remembered = _detail->GetLine(_detail->GetSelect());
  _detail->ClearLine();
  const std::string kind(iKind);
  auto add = [&](const QorListValQorUnicodeString& iLines) {
    for (int i = 1; i <= iLines.Size(); ++i) _detail->SetLine(iLines[i]);
  };
  if (kind == "type") add(_types);
  else if (kind == "supertype") add(_superTypes);
  else if (kind == "value" && _types.Size() > 0) add(_operators);
  else if (kind == "view") {
    if (QorTPSViewsManager* views = QorTPSViewsManager::GetViewsManager()) {
      std::unique_ptr<QorListValQorBaseUnknown_var> cameras(views->GetCameras());
      for (int i = cameras->Size(); i >= 1; --i) {
        QorICamera_var camera((*cameras)[i].Ptr());
        QorUnicodeString name;
        if (!!camera) camera->GetName(name);
        _detail->SetLine(name);
      }
    }
  } else if (kind == "notavailable") {
    _detail->SetLine(Resource("_FrameGlobal._FrameDefinition._ComboFilterDetail.NotAvailable"));
  }
  // This line is added after whatever was listed above, and is the only one for the type,
  // supertype and value kinds when there are no types.
  if (_types.Size() == 0) _detail->SetLine(Resource("NoTolerance"));
  int select = hadSelection ? _detail->Locate(remembered) : -1;
  if (_detail->GetLineCount() > 0) _detail->SetSelect(select >= 0 ? select : 0, 0);
}

void QorTPSWndFilter::RefreshTypeList(bool iSuper)
{
  QorListValQorUnicodeString& list = iSuper ? _superTypes : _types;
  // Cleared before anything can fail, so a missing service or catalogue entry leaves an empty list
  // and not a stale one.
  list.RemoveAll();
  QorListValQorUnicodeString found;
  QorListValQorBaseUnknown_var tolerances = Tolerances();
  QorITPSServices* services = nullptr;
  if (SUCCEEDED(QorCreateClassInstance(QOR_TPS_SERVICES_CLASS, IID_QorITPSServices, reinterpret_cast<void**>(&services))) &&
      services) {
    // First pass: collects the distinct type names present in the document. Their order does not
    // matter, since the catalogue decides it below.
    for (int i = tolerances.Size(); i >= 1; --i) {
      QorITPS_var tps(tolerances[i].Ptr());
      if (!tps) continue;
      QorUnicodeString name;
      HRESULT rc = iSuper ? services->GetSuperTypeName(tps.operator->(), name) : services->GetTypeName(tps.operator->(), name);
      if (SUCCEEDED(rc) && !found.Locate(name)) found.Append(name);
    }
    services->Release();
  }
  QorUnicodeString keys;
  if (FAILED(QorMsgCatalog::GetResourceValue("QorTPS", iSuper ? "QorTPS.supertype" : "QorTPS.type", keys))) return;
  std::string text = keys.ToUtf8();
  // The catalogue value may be spread over several lines; "A,\n\tB" becomes "A,B" before it is
  // split into keys.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t' || c == ' '; }),
             text.end());
  for (const std::string& key : Split(text)) {
    if (key.empty()) continue;
    QorUnicodeString name = QorMsgCatalog::BuildMessage("QorTPS", key.c_str(), nullptr, 0, QorUnicodeString(key.c_str()));
    // Second pass: keeps the catalogue's order but only the names found in the document. With keys
    // A, B, C and tolerances of types C and A, the list is A, C. A type absent from the catalogue
    // is not offered.
    if (found.Locate(name) && !list.Locate(name)) list.Append(name);
  }
}

void QorTPSWndFilter::RefreshTypeLists()
{
  RefreshTypeList(false);
  RefreshTypeList(true);
}

void QorTPSWndFilter::FillChoices()
{
  // The selection is kept by text, because the set of lines may change below and a line number
  // could then mean another choice.
  QorUnicodeString remembered = _choice->GetSelect() >= 0 ? _choice->GetLine(_choice->GetSelect()) : QorUnicodeString();
  _choice->ClearLine();
  std::vector<std::string> entries = Split(Resource("_FrameGlobal._FrameDefinition._ComboFilterChoice.Liste").ToUtf8());
  QorTPSViewsManager* views = QorTPSViewsManager::GetViewsManager();
  std::unique_ptr<QorListValQorBaseUnknown_var> cameras(views ? views->GetCameras() : nullptr);
  // The view choice is offered only when there is at least one camera, and the default tolerance
  // choice only when some tolerance has a default.
  const bool noView = !cameras || cameras->Size() == 0;
  bool noDefault = true;
  QorListValQorBaseUnknown_var tolerances = Tolerances();
  for (int i = 1; noDefault && i <= tolerances.Size(); ++i)
    if (QorITechProdSpecification_var spec(tolerances[i].Ptr()); !!spec && spec->GetDefaultTolerance().Ptr()) noDefault = false;
  const std::string view = ChoiceName(QorTPSFilterChoiceView).ToUtf8();
  const std::string defaultTole = ChoiceName(QorTPSFilterChoiceDefaultTole).ToUtf8();
  for (const std::string& entry : entries) {
    // Entries are compared with the displayed names, so the text in the catalogue's list must
    // match the choice name exactly, spaces included, for this test and for BuildFilter to
    // recognise it.
    if ((noView && entry == view) || (noDefault && entry == defaultTole)) continue;
    _choice->SetLine(QorUnicodeString(entry.c_str()));
  }
  int select = _choice->Locate(remembered);
  if (_choice->GetLineCount() > 0) _choice->SetSelect(select >= 0 ? select : 0, 0);
}

void QorTPSWndFilter::RefreshResults()
{
  FillChoices();
  QorListValQorBaseUnknown_var tolerances = Tolerances();
  QorUnicodeString text;
  QorListValQorBaseUnknown_var passing;
  QorRawCollPV* chain = CurrentChain();
  if (!chain || chain->Size() == 0) {
    text = Message("NoCurrentFilter");
  } else {
    passing = tolerances;
    for (int i = 1; i <= chain->Size(); ++i) {
      if (i > 1) text += " + ";
      text += At(chain, i)->GetAssociatedMessage();
      // Each filter works on what the previous one let through. With 10 tolerances, a first filter
      // passing 6 and a second passing 4 of those, the text joins both messages with " + " and the
      // counts read 4 and 10. With no filter the passing count reads 0.
      passing = At(chain, i)->FilterTPSList(passing);
    }
  }
  _current->SetText(text);
  _passing->SetText(QorUnicodeString::FromNum("%d", passing.Size()));
  _total->SetText(QorUnicodeString::FromNum("%d", tolerances.Size()));
}

void QorTPSWndFilter::SelectChoice(int iIndex)
{
  if (iIndex < 0 || iIndex > 7) return;
  int line = _choice->Locate(ChoiceName(iIndex));
  // A choice that FillChoices left out is not found, and the selection then stays as it is.
  if (line >= 0) _choice->SetSelect(line);
}

QorTPSFilter* QorTPSWndFilter::BuildFilter(const QorListValQorBaseUnknown_var& iFeatures)
{
  if (_choice->GetSelect() < 0) return nullptr;
  QorUnicodeString chosen = _choice->GetLine(_choice->GetSelect());
  int choice = -1;
  for (int i = 0; i < 8; ++i)
    if (chosen == ChoiceName(i)) choice = i;
  // A line whose text matches none of the eight names gives no filter.
  if (choice < 0) return nullptr;
  QorUnicodeString detail = _detail->GetSelect() >= 0 ? _detail->GetLine(_detail->GetSelect()) : QorUnicodeString();
  // The caller receives a new filter. Detail, value and features are passed whatever the choice
  // is, even from fields that are greyed.
  return new QorTPSFilter(QorTPSFilterChoice(choice), detail, _value->GetRealValue(), iFeatures);
}
