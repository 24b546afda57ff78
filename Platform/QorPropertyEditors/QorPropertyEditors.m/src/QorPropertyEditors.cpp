// Property editor interfaces, the editor and factory bases, and the editor manager.
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"
#include "QorDialogEngine/QorPathElement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <map>

// Supplies the default behaviour that property editors build on and the lookup that makes them.
// QorProperties answers the editor names of an object, and the manager takes one such name, goes
// through the factories registered as its extensions and has the first that supports it create the
// editor. A factory passes its new editor through Answer, which swaps it for the requested
// interface. Failure is told by null or E_FAIL, and each pointer handed out carries a reference
// that the receiver must release.
QOR_IMPLEMENT_INTERFACE(QorIRootProperties, QorBaseUnknown, "{E27BBA44-6BB9-4319-8C4F-42C8EABA4C63}",
                        "QorPropertyEditors")
QOR_IMPLEMENT_INTERFACE(QorIEditProperties, QorBaseUnknown, "{966D1C75-9EE9-49DB-BFFE-960C08F1A099}",
                        "QorPropertyEditors")
QOR_IMPLEMENT_INTERFACE(QorIProperty, QorBaseUnknown, "{3F9C2B71-5D0E-4A8B-A6C4-91E7D2F05B38}", "QorPropertyEditors")
QOR_IMPLEMENT_INTERFACE(QorIGraphicPropertiesEditorFactory, QorIGenericFactory,
                        "{DC6CDC82-6EBB-4642-8E0F-F8B26DB9409E}", "QorPropertyEditors")

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorProperties, QorExtensionAdapter, QorKindDataExtension, "QorNull",
                             "QorPropertyEditors")
QorProperties::QorProperties() = default;
QorProperties::~QorProperties() = default;

// The name must match the one a factory's Support accepts, otherwise the object gets no page.
QorListValQorString QorProperties::GetEditorNames()
{
  QorListValQorString names;
  names.Append(QorString("QorGraphicPropertiesEditor"));
  return names;
}

// Names listed here must be handled in GetPropertyValue, which compares them exactly, case
// included.
QorListValQorString QorProperties::ListPropertyNames()
{
  QorListValQorString names;
  names.Append(QorString("Identifier"));
  return names;
}

HRESULT QorProperties::GetPropertyValue(const QorString& iName, QorPropertyValue& oValue)
{
  QorBaseUnknown* object = GetImpl();
  // On failure oValue is left untouched, so callers must check the result before reading it.
  if (!object || std::strcmp(iName.CastToCharPtr(), "Identifier") != 0) return E_FAIL;
  oValue = QorPropertyValue(QorUnicodeString(object->IsA()));
  return S_OK;
}

// Refuses every name, "Identifier" included, which makes all the properties read-only.
HRESULT QorProperties::SetPropertyValue(const QorString&, const QorPropertyValue&)
{
  return E_FAIL;
}

QorUnicodeString QorPropertyValue::ToText() const
{
  switch (_kind) {
    case Text: return _text;
    case Integer: return QorUnicodeString(std::to_string(_integer).c_str());
    case Real: {
      char text[32];
      // %g keeps six significant digits, so 0.1234567 becomes "0.123457" and 1234567 becomes
      // "1.23457e+06". The text is for display and may not read back as the same number. Even the
      // longest results, such as "-1.23457e+308", fit well within the 32 characters.
      std::snprintf(text, sizeof text, "%g", _real);
      return QorUnicodeString(text);
    }
    default: return QorUnicodeString();
  }
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorEditor, QorImplementationAdapter, QorKindClass, "QorNull", "QorPropertyEditors")
QorEditor::QorEditor() = default;
QorEditor::~QorEditor() = default;

// These empty bodies let an editor redefine only the steps it needs, while the dialog calls the
// whole sequence without asking what is supported.
void QorEditor::BuildEditor(QorDialog*) {}
void QorEditor::CloseWindowFromEditor() {}
QorUnicodeString QorEditor::GetEditorTitle() { return QorUnicodeString(); }
void QorEditor::SetPropertyValue(const QorListValQorBaseUnknown_var&) {}
void QorEditor::SetUserSettingsValue() {}
void QorEditor::ResetUserSettingsValue() {}
void QorEditor::CommitModification(QorSettingRepository*) {}
void QorEditor::CommitModification(const QorListValQorBaseUnknown_var&) {}
void QorEditor::CancelModification(QorSettingRepository*) {}
void QorEditor::CancelModification() {}
// Accepts every document unless an editor redefines it.
int QorEditor::QueryAcceptDocument(QorBaseUnknown*) { return 1; }
void QorEditor::SetEditorSize(int&) {}
QorGlobalUndo* QorEditor::GetUndoFromEditor() { return nullptr; }

void QorEditor::ExtractFromSelection(QorListValQorBaseUnknown_var& oObjects, const QorListValQorBaseUnknown_var& iPaths)
{
  for (int i = 1; i <= iPaths.Size(); ++i) {
    auto* path = dynamic_cast<QorPathElement*>(iPaths[i].Ptr());
    // An element that is not a path is taken as the object itself, while a path without a leaf is
    // dropped. Duplicates are kept: two paths to one object give it twice, and an editor that
    // minds must remove them, as the graphic one does.
    QorBaseUnknown* leaf = path ? path->GetLeaf() : iPaths[i].Ptr();
    if (leaf) oObjects.Append(QorBaseUnknown_var(leaf));
  }
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorEditorFactory, QorExtensionAdapter, QorKindDataExtension, "QorNull",
                             "QorPropertyEditors")
QorEditorFactory::QorEditorFactory() = default;
QorEditorFactory::~QorEditorFactory() = default;
// Answers 0 so that CreateEditor passes over a factory that does not redefine it, and Create is
// then not called.
unsigned char QorEditorFactory::Support(const QorUnicodeString&) { return 0; }
QorBaseUnknown* QorEditorFactory::Create(const QorUnicodeString&) { return nullptr; }

QorBaseUnknown* QorEditorFactory::Answer(QorBaseUnknown* iEditor, const QorUnicodeString& iInterfaceName)
{
  if (!iEditor) return nullptr;
  void* p = nullptr;
  // The query comes before the release, since the caller's reference may be the only one keeping
  // the editor alive. If the interface is not offered, p stays null and the release gives the
  // editor up.
  iEditor->QueryInterface(iInterfaceName.CastToCharPtr(), &p);
  iEditor->Release();
  return static_cast<QorBaseUnknown*>(p);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorEditorManager, QorImplementationAdapter, QorKindClass, "QorEditorManager",
                             "QorPropertyEditors")
QorEditorManager::QorEditorManager() : QorImplementationAdapter("QorEditorManager") {}
QorEditorManager::~QorEditorManager() = default;

namespace {
QorTrace& EditorTrace()
{
  static QorTrace t("QorPropertyEditors");
  return t;
}
}  // namespace

std::vector<std::string> QorEditorManager::ListFactoryInterfaces() const
{
  // Must be the type name the manager's constructor gives, under which the factories are declared.
  return QorListGenericFactories("QorEditorManager");
}

// The first factory that answers 1 decides: if its editor lacks the interface the answer is null
// and no other factory is tried. Where two support the same name, the order of
// ListFactoryInterfaces settles it.
QorBaseUnknown* QorEditorManager::CreateEditor(const QorUnicodeString& iEditorName, const char* iInterfaceName,
                                               int* oSupported)
{
  // Cleared before any return, so the caller can rely on it even when the interface name is null.
  if (oSupported) *oSupported = 0;
  if (!iInterfaceName) return nullptr;
  for (const std::string& f : ListFactoryInterfaces()) {
    const IID* iid = QorFindInterfaceId(f.c_str());
    if (!iid) continue;
    void* p = nullptr;
    // A factory that cannot be made is traced and passed over, so it does not keep the others from
    // being asked.
    if (FAILED(QueryInterface(*iid, &p)) || !p) {
      EditorTrace().TraPrint(1, "editor factory " + f + " could not be made");
      continue;
    }
    auto* factory = static_cast<QorIGenericFactory*>(static_cast<QorBaseUnknown*>(p));
    if (factory->Support(iEditorName) != 1) {
      factory->Release();
      continue;
    }
    // Set before Create, so a null editor with 1 here means that the interface is lacking, and
    // with 0 that the name is unknown. BuildPages uses this to choose between a second try and a
    // report.
    if (oSupported) *oSupported = 1;
    QorBaseUnknown* editor = factory->Create(QorUnicodeString(iInterfaceName));
    // The factory's reference is given back on both paths, supported or not; the editor has its
    // own.
    factory->Release();
    return editor;
  }
  return nullptr;
}
