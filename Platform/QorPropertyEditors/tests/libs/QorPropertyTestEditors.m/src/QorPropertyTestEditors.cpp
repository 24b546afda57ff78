// Objects and editors of the property-dialog tests.
#include "QorPropertyTestEditors.h"

#include "Dlgpanel/QorDlgBuilder.h"
#include "Dlgpanel/QorDlgControls.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorDialogEngine/QorPathElement.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Supplies the objects and the two page editors that the property dialog is tested with. The
// properties of "PropTestTarget" name the editors; a factory extending the editor manager
// recognises a name and creates its editor, which fills a page from the selection. The value
// editor also writes its text back on commit, while the info page only displays it. Objects,
// editors and tests meet in QorIPropTestValue and in one shared call log, whose entries and order
// the tests compare word for word.
QOR_IMPLEMENT_INTERFACE(QorIPropTestValue, QorBaseUnknown, "{9502C03C-E355-4BA4-A5C6-E7C3A8E46877}",
                        "QorPropertyTestEditors")

std::vector<std::string>& PropTestLog()
{
  // Built at the first call, so it is ready whenever an editor or a test first asks for it, and
  // shared by all callers.
  static std::vector<std::string> log;
  return log;
}

namespace {
void Log(const std::string& iLine) { PropTestLog().push_back(iLine); }

std::string TextOf(QorBaseUnknown* iObject)
{
  // An object without the interface gives an empty text and no failure.
  QorIPropTestValue_var v(iObject);
  return v ? v->GetText().ToStdString() : std::string();
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Objects.

class PropTestProperties : public QorProperties {
  QOR_DECLARE_CLASS(PropTestProperties)
public:
  // The inherited names stay in front, which puts the graphic page first. The order here is also
  // the order of the pages and of the editors' log entries. Neither factory below supports the
  // last name, so it gets no page.
  QorListValQorString GetEditorNames() override
  {
    QorListValQorString names = QorProperties::GetEditorNames();
    names.Append(QorString("PropTestValueEditor"));
    names.Append(QorString("PropTestInfoPage"));
    names.Append(QorString("PropTestNoSuchEditor"));
    return names;
  }
  QorString GetText() { return _text; }
  void SetText(const QorString& iText) { _text = iText; }
  int GetShowState() { return _show; }
  // Stores any number unchecked and always succeeds; the tests use 0 for hidden and 1 for shown.
  HRESULT SetShowState(int iState)
  {
    _show = iState;
    return S_OK;
  }
  int GetCheckMode() { return _check; }
  HRESULT SetCheckMode(int iMode)
  {
    _check = iMode;
    return S_OK;
  }

private:
  QorString _text = "initial";
  int _show = 1, _check = 0;
};
// One class answers for the three interfaces tied below, so the text and the show state live in
// the same extension.
QOR_IMPLEMENT_CLASS(PropTestProperties, QorProperties, QorKindDataExtension, "PropTestTarget", "QorPropertyTestEditors")
QOR_TIE(QorIRootProperties, PropTestProperties)
QOR_TIE(QorIPropTestValue, PropTestProperties)
QOR_TIE(QorIGraphicProperties, PropTestProperties)

class PropTestLineic : public QorExtILineicGraphicProperties {
  QOR_DECLARE_CLASS(PropTestLineic)
};
// A second extension of the same late type. It adds nothing of its own: colour, line type,
// thickness and show mode come from the base class.
QOR_IMPLEMENT_CLASS(PropTestLineic, QorExtILineicGraphicProperties, QorKindDataExtension, "PropTestTarget",
                    "QorPropertyTestEditors")
QOR_TIE(QorILineicGraphicProperties, PropTestLineic)

class PropTestPlainProperties : public QorProperties {
  QOR_DECLARE_CLASS(PropTestPlainProperties)
};
// Only QorIRootProperties is tied to this class, so it offers neither a text nor graphic
// properties.
QOR_IMPLEMENT_CLASS(PropTestPlainProperties, QorProperties, QorKindDataExtension, "PropTestPlain",
                    "QorPropertyTestEditors")
QOR_TIE(QorIRootProperties, PropTestPlainProperties)

// ---------------------------------------------------------------------------------------------------
// A QorEditor over the text value.

class PropTestValueEditor : public QorEditor {
  QOR_DECLARE_CLASS(PropTestValueEditor)
public:
  // The base class turns the paths into their leaves, and only leaves with a text value are passed
  // on. A separate list takes the leaves so that unfiltered ones do not land in oObjects. The
  // lists count from 1.
  void ExtractFromSelection(QorListValQorBaseUnknown_var& oObjects, const QorListValQorBaseUnknown_var& iPaths) override
  {
    QorListValQorBaseUnknown_var leaves;
    QorEditor::ExtractFromSelection(leaves, iPaths);
    for (int i = 1; i <= leaves.Size(); ++i)
      if (QorIPropTestValue_var(leaves[i].Ptr())) oObjects.Append(leaves[i]);
    Log("value Extract " + std::to_string(oObjects.Size()));
  }
  void BuildEditor(QorDialog* iParent) override
  {
    Log("value Build");
    QorDlgBuilder b;
    if (!b.Build(iParent, "PropTestValuePage")) Log("value BuildFailed " + b.GetError());
    // The cast gives null when the control is missing or of another kind, so the methods below
    // test _editor before using it.
    _editor = dynamic_cast<QorDlgEditor*>(b.GetControl("_ValueEditor"));
  }
  QorUnicodeString GetEditorTitle() override { return "Value"; }
  void SetPropertyValue(const QorListValQorBaseUnknown_var& iObjects) override
  {
    Log("value Set");
    // With several objects the text of the first one is shown; an empty list leaves the control as
    // it is.
    if (_editor && iObjects.Size()) _editor->SetText(QorUnicodeString(TextOf(iObjects[1].Ptr())));
  }
  // Writes the one text to every object that has the interface, whether or not the user changed
  // it. It must run before CloseWindowFromEditor, while the control is still known.
  void CommitModification(const QorListValQorBaseUnknown_var& iObjects) override
  {
    Log("value Commit");
    std::string text = _editor ? _editor->GetText().CastToCharPtr() : "";
    for (int i = 1; i <= iObjects.Size(); ++i)
      if (QorIPropTestValue_var v = iObjects[i].Ptr()) v->SetText(QorString(text.c_str()));
  }
  using QorEditor::CommitModification;
  void CancelModification() override { Log("value Cancel"); }
  using QorEditor::CancelModification;
  void CloseWindowFromEditor() override
  {
    Log("value Close");
    // The control goes with its window, so the pointer must not outlive it.
    _editor = nullptr;
  }

private:
  QorDlgEditor* _editor = nullptr;
};
QOR_IMPLEMENT_CLASS(PropTestValueEditor, QorEditor, QorKindClass, "QorNull", "QorPropertyTestEditors")

// ---------------------------------------------------------------------------------------------------
// A page editor (QorIEditProperties) showing the text.

class PropTestInfoPage : public QorEditor {
  QOR_DECLARE_CLASS(PropTestInfoPage)
public:
  // Reached through the QorIEditProperties tie and not as an override. It passes on the paths
  // themselves, not their leaves, because SetEditedObjects expects path elements.
  void FilterSelection(QorListValQorBaseUnknown_var& oFiltered, const QorListValQorBaseUnknown_var& iPaths)
  {
    for (int i = 1; i <= iPaths.Size(); ++i) {
      auto* p = dynamic_cast<QorPathElement*>(iPaths[i].Ptr());
      if (p && QorIPropTestValue_var(p->GetLeaf())) oFiltered.Append(iPaths[i]);
    }
    Log("info Filter " + std::to_string(oFiltered.Size()));
  }
  void BuildPage(QorDialog* iParent)
  {
    Log("info BuildPage");
    // The controls are made directly in code, where the value editor reads its page from a
    // description.
    auto* frame = new QorDlgFrame(iParent, "_InfoFrame", 0xC0000);
    _info = new QorDlgEditor(frame, "_InfoEditor", 0x4000000);
  }
  void SetEditedObjects(const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown* iReserved)
  {
    // A non-null second argument would add " reserved" to the entry. The test expects "info
    // SetEdited 1", so it also checks that null is passed.
    Log(std::string("info SetEdited ") + std::to_string(iPaths.Size()) + (iReserved ? " reserved" : ""));
    // The first path decides the text. With an empty list p is null and the control is left alone.
    auto* p = iPaths.Size() ? dynamic_cast<QorPathElement*>(iPaths[1].Ptr()) : nullptr;
    if (_info && p) _info->SetText(QorUnicodeString(TextOf(p->GetLeaf())));
  }
  void CommitModification(const QorListValQorBaseUnknown_var&) override { Log("info Commit"); }
  void CancelModification(const QorListValQorBaseUnknown_var&) { Log("info Cancel"); }
  void CloseWindowFromEditor() override
  {
    Log("info Close");
    _info = nullptr;
  }
  void GetTitle(QorUnicodeString& oTitle) { oTitle = "Info"; }

private:
  QorDlgEditor* _info = nullptr;
};
QOR_IMPLEMENT_CLASS(PropTestInfoPage, QorEditor, QorKindClass, "QorNull", "QorPropertyTestEditors")
QOR_TIE(QorIEditProperties, PropTestInfoPage)

// ---------------------------------------------------------------------------------------------------
// Factories, one per editor, extending the editor manager.

QOR_DECLARE_INTERFACE(QorIPropTestValueEditorFactory, QorIGenericFactory, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorIPropTestValueEditorFactory, QorIGenericFactory, "{4B0757D3-F61D-41D6-B53F-63E26097D642}",
                        "QorPropertyTestEditors")
QOR_DECLARE_INTERFACE(QorIPropTestInfoPageFactory, QorIGenericFactory, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorIPropTestInfoPageFactory, QorIGenericFactory, "{E0C4A22E-A0AA-475B-9E9E-8C1A2975B00D}",
                        "QorPropertyTestEditors")

class PropTestValueEditorFactory : public QorEditorFactory {
  QOR_DECLARE_CLASS(PropTestValueEditorFactory)
public:
  // Only the exact name is accepted; 0 declines any other.
  unsigned char Support(const QorUnicodeString& iName) override { return iName == "PropTestValueEditor" ? 1 : 0; }
  // The test sees two calls for this editor: first for QorIEditProperties, which
  // PropTestValueEditor is not tied to, then for QorEditor. Each call makes a new editor and
  // leaves it to Answer.
  QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName) override
  {
    Log(std::string("value Create ") + iInterfaceName.CastToCharPtr());
    return Answer(new PropTestValueEditor, iInterfaceName);
  }
};
QOR_IMPLEMENT_CLASS(PropTestValueEditorFactory, QorEditorFactory, QorKindDataExtension, "QorEditorManager",
                    "QorPropertyTestEditors")
QOR_TIE_PLAIN(QorIPropTestValueEditorFactory, PropTestValueEditorFactory)

class PropTestInfoPageFactory : public QorEditorFactory {
  QOR_DECLARE_CLASS(PropTestInfoPageFactory)
public:
  unsigned char Support(const QorUnicodeString& iName) override { return iName == "PropTestInfoPage" ? 1 : 0; }
  QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName) override
  {
    Log(std::string("info Create ") + iInterfaceName.CastToCharPtr());
    // PropTestInfoPage is tied to QorIEditProperties, so the first request is enough and the log
    // holds a single Create for it.
    return Answer(new PropTestInfoPage, iInterfaceName);
  }
};
QOR_IMPLEMENT_CLASS(PropTestInfoPageFactory, QorEditorFactory, QorKindDataExtension, "QorEditorManager",
                    "QorPropertyTestEditors")
QOR_TIE_PLAIN(QorIPropTestInfoPageFactory, PropTestInfoPageFactory)
