#pragma once
// Property editors (library QorPropertyEditors).
//
// An object names the editors of its property dialog through QorIRootProperties. Each name is served
// by a factory: an extension of the editor manager (late type "QorEditorManager") reached through an
// interface deriving QorIGenericFactory, whose Support(name) answers 1 and whose Create(interface name)
// makes the editor answered as that interface. Two kinds of editors:
//   - a QorEditor: ExtractFromSelection, BuildEditor(page), SetPropertyValue(extracted); on OK
//     CommitModification(extracted), on Cancel CancelModification();
//   - an editor offering QorIEditProperties: FilterSelection, BuildPage(page), SetEditedObjects(filtered,
//     null), tab title from GetTitle; on OK CommitModification(filtered), on Cancel
//     CancelModification(filtered); CloseWindowFromEditor when the dialog goes.
// Lists of paths hold QorPathElement objects.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

#include <string>
#include <vector>

class QorDialog;
class QorGlobalUndo;
class QorSettingRepository;

// Editor names of an object's property dialog, in tab order.
#define QorIRootProperties_OPS(X) X(QorListValQorString, GetEditorNames, (), (), )
QOR_DECLARE_INTERFACE(QorIRootProperties, QorBaseUnknown, QorIRootProperties_OPS)

// A page editor of the property dialog.
#define QorIEditProperties_OPS(X)                                                                                  \
  X(void, FilterSelection, (QorListValQorBaseUnknown_var & oFiltered, const QorListValQorBaseUnknown_var& iPaths), \
    (oFiltered, iPaths), )                                                                                         \
  X(void, BuildPage, (QorDialog * iParent), (iParent), )                                                           \
  X(void, SetEditedObjects, (const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown* iReserved),              \
    (iPaths, iReserved), )                                                                                         \
  X(void, CommitModification, (const QorListValQorBaseUnknown_var& iPaths), (iPaths), )                          \
  X(void, CancelModification, (const QorListValQorBaseUnknown_var& iPaths), (iPaths), )                          \
  X(void, CloseWindowFromEditor, (), (), )                                                                         \
  X(void, GetTitle, (QorUnicodeString & oTitle), (oTitle), )                                                       \
  X(void, SetEditorSize, (int& oSize), (oSize), )                                                                  \
  X(QorGlobalUndo*, GetUndoFromEditor, (), (), )
QOR_DECLARE_INTERFACE(QorIEditProperties, QorBaseUnknown, QorIEditProperties_OPS)

// The generic value of a property: none, a text, an integer or a real.
class QorPropertyValue {
public:
  enum Kind { None, Text, Integer, Real };
  QorPropertyValue() = default;
  explicit QorPropertyValue(const QorUnicodeString& iText) : _kind(Text), _text(iText) {}
  explicit QorPropertyValue(int iValue) : _kind(Integer), _integer(iValue) {}
  explicit QorPropertyValue(double iValue) : _kind(Real), _real(iValue) {}
  Kind GetKind() const { return _kind; }
  const QorUnicodeString& GetText() const { return _text; }
  int GetInteger() const { return _integer; }
  double GetReal() const { return _real; }
  // The value written as text ("" for none).
  QorUnicodeString ToText() const;

private:
  Kind _kind = None;
  QorUnicodeString _text;
  int _integer = 0;
  double _real = 0.0;
};

// Named properties of an object: their names, read and write (E_FAIL for an unknown or read-only property).
#define QorIProperty_OPS(X)                                                                                      \
  X(QorListValQorString, ListPropertyNames, (), (), )                                                           \
  X(HRESULT, GetPropertyValue, (const QorString& iName, QorPropertyValue& oValue), (iName, oValue), )           \
  X(HRESULT, SetPropertyValue, (const QorString& iName, const QorPropertyValue& iValue), (iName, iValue), )
QOR_DECLARE_INTERFACE(QorIProperty, QorBaseUnknown, QorIProperty_OPS)

// Generic properties of an object: the base of QorIProperty and QorIRootProperties extensions. Its editor
// list is the graphic-properties page alone; its one property, "Identifier", is the object's type name and is
// read-only.
class QorProperties : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorProperties)
public:
  QorProperties();
  ~QorProperties() override;
  virtual QorListValQorString GetEditorNames();
  virtual QorListValQorString ListPropertyNames();
  virtual HRESULT GetPropertyValue(const QorString& iName, QorPropertyValue& oValue);
  virtual HRESULT SetPropertyValue(const QorString& iName, const QorPropertyValue& iValue);
};

// Base of property editors. Every operation does nothing by default, except ExtractFromSelection
// (the leaves of the paths) and GetEditorTitle (empty: the tab bears the editor name).
class QorEditor : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorEditor)
public:
  QorEditor();
  ~QorEditor() override;

  virtual void BuildEditor(QorDialog* iParent);
  virtual void CloseWindowFromEditor();
  virtual QorUnicodeString GetEditorTitle();
  virtual void SetPropertyValue(const QorListValQorBaseUnknown_var& iObjects);
  virtual void SetUserSettingsValue();
  virtual void ResetUserSettingsValue();
  virtual void CommitModification(QorSettingRepository* iRepository);
  virtual void CommitModification(const QorListValQorBaseUnknown_var& iObjects);
  virtual void CancelModification(QorSettingRepository* iRepository);
  virtual void CancelModification();
  virtual void ExtractFromSelection(QorListValQorBaseUnknown_var& oObjects, const QorListValQorBaseUnknown_var& iPaths);
  virtual int QueryAcceptDocument(QorBaseUnknown* iDocument);
  virtual void SetEditorSize(int& oSize);
  virtual QorGlobalUndo* GetUndoFromEditor();

  // The cancel a page editor receives with its paths: CancelModification(). An editor that also offers
  // QorIEditProperties and redefines one of these overloads brings the others in with a using-declaration.
  void CancelModification(const QorListValQorBaseUnknown_var&) { CancelModification(); }
};

// Base of editor factories (data extensions of "QorEditorManager").
class QorEditorFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEditorFactory)
public:
  QorEditorFactory();
  ~QorEditorFactory() override;
  // 1 for the editor names the factory serves.
  virtual unsigned char Support(const QorUnicodeString& iName);
  // A new editor answered as the interface (or class) of that name, one reference; null when the
  // editor does not offer it.
  virtual QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName);

protected:
  // iEditor queried by name (the caller's reference on iEditor is released).
  static QorBaseUnknown* Answer(QorBaseUnknown* iEditor, const QorUnicodeString& iInterfaceName);
};

// The editor manager: the object whose extensions are the editor factories.
class QorEditorManager : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorEditorManager)
public:
  QorEditorManager();
  ~QorEditorManager() override;
  // The factory interfaces of the manager's extensions (dictionary records, loaded or not).
  std::vector<std::string> ListFactoryInterfaces() const;
  // Asks the first factory supporting iEditorName for a new editor as iInterfaceName (one reference,
  // null when no factory supports the name or the editor lacks the interface). oSupported: whether a
  // factory supports the name.
  QorBaseUnknown* CreateEditor(const QorUnicodeString& iEditorName, const char* iInterfaceName,
                               int* oSupported = nullptr);
};

// The factory interface of the platform's graphic-properties page ("QorGraphicPropertiesEditor").
QOR_DECLARE_INTERFACE(QorIGraphicPropertiesEditorFactory, QorIGenericFactory, QOR_NO_OPS)
#pragma GCC visibility pop
