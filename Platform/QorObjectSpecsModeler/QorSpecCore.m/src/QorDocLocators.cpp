// Document environments, descriptors and links, and the search of the registered document locators.
#include "QorObjectSpecsModeler/QorDocLocators.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorSystemHelpers.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include <string>

// Describes documents by an environment and an identifier, and resolves a recorded path by asking
// locator objects found through the dictionary. A descriptor pairs an environment with an
// identifier, and a link pairs the descriptor of the pointing document with that of the pointed
// one. QorDocLocatePointed hands such a link to one locator after another until one gives a usable
// file. Objects are reference counted: a creator gets a reference to release, descriptors hold
// their environment and links hold their descriptors.
QOR_IMPLEMENT_INTERFACE(QorIADocDescriptor, QorBaseUnknown, "{5B0E7C31-2D84-4F6A-9E13-7A2C6D4B8F05}",
                        "QorObjectSpecsModeler")
QOR_IMPLEMENT_INTERFACE(QorIADocLink, QorBaseUnknown, "{C4A1E962-7F3B-4D08-B5C7-1E9D2A6F3B48}", "QorObjectSpecsModeler")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIADocLocator, QorIABase, "{8E2D5F17-B6C4-4A93-8D01-3F7B9E2C5A6D}",
                                   "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorDocEnvironment, QorBaseUnknown, QorKindClass, "QorNull", "QorObjectSpecsModeler")

namespace {
// The environment may be null: GetEnvironment then answers E_FAIL while the identifier can still
// be read. Copying is deleted because a copy would release _environment without having added a
// reference.
class QorDocDescriptorImpl : public QorIADocDescriptor {
  QOR_DECLARE_CLASS(QorDocDescriptorImpl)
public:
  QorDocDescriptorImpl(QorDocEnvironment* iEnvironment, const QorUnicodeString& iIdentifier)
      : _environment(iEnvironment), _identifier(iIdentifier)
  {
    if (_environment) _environment->AddRef();
  }
  ~QorDocDescriptorImpl() override
  {
    if (_environment) _environment->Release();
  }
  QorDocDescriptorImpl(const QorDocDescriptorImpl&) = delete;
  QorDocDescriptorImpl& operator=(const QorDocDescriptorImpl&) = delete;

  HRESULT GetDocument(QorDocument*& oDocument) override
  {
    // FindDocument compares storage names, so the identifier matches a saved document by its path
    // and an unsaved one by its name. The document goes out without an AddRef, unlike the
    // environment below.
    oDocument = QorSession::GetPtrSession()->FindDocument(_identifier);
    return oDocument ? S_OK : E_FAIL;
  }
  HRESULT GetEnvironment(QorDocEnvironment*& oEnvironment) override
  {
    oEnvironment = _environment;
    if (oEnvironment) oEnvironment->AddRef();
    return oEnvironment ? S_OK : E_FAIL;
  }
  HRESULT GetIdentifier(QorUnicodeString& oIdentifier) override
  {
    oIdentifier = _identifier;
    return S_OK;
  }

private:
  QorDocEnvironment* _environment;
  QorUnicodeString _identifier;
};

class QorDocLinkImpl : public QorIADocLink {
  QOR_DECLARE_CLASS(QorDocLinkImpl)
public:
  QorDocLinkImpl(QorIADocDescriptor* iPointing, QorIADocDescriptor* iPointed) : _pointing(iPointing), _pointed(iPointed)
  {
    if (_pointing) _pointing->AddRef();
    if (_pointed) _pointed->AddRef();
  }
  ~QorDocLinkImpl() override
  {
    if (_pointed) _pointed->Release();
    if (_pointing) _pointing->Release();
  }
  QorDocLinkImpl(const QorDocLinkImpl&) = delete;
  QorDocLinkImpl& operator=(const QorDocLinkImpl&) = delete;

  HRESULT GetPointingDescriptor(QorIADocDescriptor*& oDescriptor) override { return Give(_pointing, oDescriptor); }
  HRESULT GetPointedDescriptor(QorIADocDescriptor*& oDescriptor) override { return Give(_pointed, oDescriptor); }

private:
  // Both getters share this: the caller receives a reference of its own to release, and an end of
  // the link that is null gives E_FAIL with a null output.
  static HRESULT Give(QorIADocDescriptor* d, QorIADocDescriptor*& out)
  {
    out = d;
    if (out) out->AddRef();
    return out ? S_OK : E_FAIL;
  }
  QorIADocDescriptor* _pointing;
  QorIADocDescriptor* _pointed;
};
} // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorDocDescriptorImpl, QorIADocDescriptor, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorDocLinkImpl, QorIADocLink, QorKindClass, "QorNull", "QorObjectSpecsModeler")

HRESULT QorDocEnvironment::GetDescriptor(const BSTR& iIdentifier, QorIADocDescriptor*& oDescriptor)
{
  oDescriptor = nullptr;
  if (!iIdentifier) return E_FAIL;
  QorUnicodeString id{std::u16string(iIdentifier)};
  // The existence test applies to the File environment; under another name a descriptor is made
  // for whatever identifier comes in.
  if (std::string(_name) == "File" && !LinkExistUnicodeName(id)) return E_FAIL;
  oDescriptor = new QorDocDescriptorImpl(this, id);
  return S_OK;
}

// Each successful call makes a new environment object that the caller must release. The name is
// compared exactly, so "file" gives null.
QorDocEnvironment* QorDocEnvManager::GetEnvironment(const char* iName)
{
  if (!iName || std::string(iName) != "File") return nullptr;
  return new QorDocEnvironment("File");
}

QorIADocDescriptor* QorDocNewDescriptor(QorDocEnvironment* iEnvironment, const QorUnicodeString& iIdentifier)
{
  return new QorDocDescriptorImpl(iEnvironment, iIdentifier);
}

QorIADocLink* QorDocNewLink(QorIADocDescriptor* iPointing, QorIADocDescriptor* iPointed)
{
  return new QorDocLinkImpl(iPointing, iPointed);
}

HRESULT QorDocLocatePointed(QorDocument* iPointing, const QorUnicodeString& iRecorded, QorUnicodeString& oPath)
{
  if (!iPointing) return E_FAIL;
  QorDocEnvironment* env = QorDocEnvManager::GetEnvironment("File");
  QorIADocDescriptor* pointing = QorDocNewDescriptor(env, iPointing->GetStorageName());
  QorIADocDescriptor* pointed = QorDocNewDescriptor(env, iRecorded);
  QorIADocLink* link = QorDocNewLink(pointing, pointed);
  // The link added references to both descriptors, and they did so to env, so the creation
  // references can go now; releasing link at the end lets go of the whole chain.
  pointing->Release();
  pointed->Release();
  env->Release();
  HRESULT rc = E_FAIL;
  for (const std::string& type : QorDictionaryLateTypesServing("QorIADocLocator")) {
    QorIADocLocator* locator = nullptr;
    QorBaseUnknown* object = QorCreateLateTypedObject(type.c_str());
    if (object) object->QueryInterface(IID_QorIADocLocator, reinterpret_cast<void**>(&locator));
    // A successful QueryInterface left locator with its own reference, so the creation reference
    // is dropped here on both paths.
    if (object) object->Release();
    if (!locator) continue;
    QorIADocDescriptor* found = nullptr;
    if (locator->RetrieveDocDescriptor(link, found) == S_OK && found) {
      QorDocEnvironment* where = nullptr;
      // An answer counts when its environment is named File and its identifier can be read. If the
      // first locator answers from another environment and the second from File, oPath comes from
      // the second.
      if (found->GetEnvironment(where) == S_OK && where && std::string(where->GetName()) == "File" &&
          found->GetIdentifier(oPath) == S_OK)
        rc = S_OK;
      if (where) where->Release();
      found->Release();
    }
    locator->Release();
    if (rc == S_OK) break;
  }
  link->Release();
  return rc;
}
