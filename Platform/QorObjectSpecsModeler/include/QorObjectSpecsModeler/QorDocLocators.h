#pragma once
// Document locators: when a document that another points to cannot be found at its recorded path, the
// locators registered in the dictionary (classes answering QorIADocLocator) are asked in turn for a
// descriptor of the document elsewhere.
//   QorIADocDescriptor: a document in an environment. GetDocument: the session's document (E_FAIL when the
//     described document is not open); GetEnvironment: the environment (one reference); GetIdentifier: the
//     identifier within it (the file path in the "File" environment).
//   QorIADocLink: the pointing and the pointed descriptors of a link (one reference each).
//   QorIADocLocator: RetrieveDocDescriptor answers S_OK with a descriptor (one reference) of the pointed
//     document, E_FAIL when it does not know where it is.
//   QorDocEnvironment: GetName ("File"); GetDescriptor: the descriptor of an identifier, E_FAIL when the file
//     environment has no file there.
//   QorDocEnvManager::GetEnvironment: the environment of that name (one reference), null for unknown names.
//   QorDocLocatePointed: asks every registered locator about the link from `iPointing` to `iRecorded`; S_OK
//     with the path of the first descriptor found in the file environment.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "Kernbase/QorUnicodeString.h"

class QorDocument;
class QorDocEnvironment;
class QorIADocDescriptor;
class QorIADocLink;

#define QorIADocDescriptor_OPS(X)                                                              \
  X(HRESULT, GetDocument, (QorDocument * &oDocument), (oDocument), )                           \
  X(HRESULT, GetEnvironment, (QorDocEnvironment * &oEnvironment), (oEnvironment), )            \
  X(HRESULT, GetIdentifier, (QorUnicodeString & oIdentifier), (oIdentifier), )
QOR_DECLARE_INTERFACE(QorIADocDescriptor, QorBaseUnknown, QorIADocDescriptor_OPS)

#define QorIADocLink_OPS(X)                                                                    \
  X(HRESULT, GetPointingDescriptor, (QorIADocDescriptor * &oDescriptor), (oDescriptor), )      \
  X(HRESULT, GetPointedDescriptor, (QorIADocDescriptor * &oDescriptor), (oDescriptor), )
QOR_DECLARE_INTERFACE(QorIADocLink, QorBaseUnknown, QorIADocLink_OPS)

#define QorIADocLocator_OPS(X)                                                                 \
  X(HRESULT, RetrieveDocDescriptor, (QorIADocLink * iLink, QorIADocDescriptor * &oDescriptor), \
    (iLink, oDescriptor), )
QOR_DECLARE_INTERFACE(QorIADocLocator, QorIABase, QorIADocLocator_OPS)

class QorDocEnvironment : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDocEnvironment)
public:
  explicit QorDocEnvironment(const char* iName = "File") : _name(iName) {}
  const char* GetName() const { return _name; }
  HRESULT GetDescriptor(const BSTR& iIdentifier, QorIADocDescriptor*& oDescriptor);

private:
  const char* _name;
};

class QorDocEnvManager {
public:
  static QorDocEnvironment* GetEnvironment(const char* iName);
};

// A descriptor in an environment (the document found in the session by its identifier) and a link between
// two descriptors; one reference each.
QorIADocDescriptor* QorDocNewDescriptor(QorDocEnvironment* iEnvironment, const QorUnicodeString& iIdentifier);
QorIADocLink* QorDocNewLink(QorIADocDescriptor* iPointing, QorIADocDescriptor* iPointed);

HRESULT QorDocLocatePointed(QorDocument* iPointing, const QorUnicodeString& iRecorded, QorUnicodeString& oPath);
#pragma GCC visibility pop
