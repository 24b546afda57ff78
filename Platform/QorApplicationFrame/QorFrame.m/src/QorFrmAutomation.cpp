// The application's automation face and its documents collection: documents of the session, opened
// through the document services and shown in a window of the frame.
#include "QorApplicationFrame/QorIAApplication.h"

#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorIADocument.h"

#include <string>

// Lets automation clients open, find and count the documents of the session. QorFrmApplication
// extends the frame and is tied to QorIAApplication; its get_Documents hands out a
// QorFrmDocuments, which keeps no list and asks the session at each call. Open goes through the
// document services and then makes sure the frame has an editor. Open and Item both end in Give,
// which turns a document into its automation interface.
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIAApplication, QorIABase, "{2F6A9C14-5E3B-4D87-A1C0-8B4E7D2F9A63}",
                                   "QorApplicationFrame")

namespace {
std::u16string FileNameOf(const QorUnicodeString& path)
{
  std::u16string s(path.View());
  // Both separators count: "a/b.part" gives "b.part", and a name without a separator is returned
  // whole.
  size_t cut = s.find_last_of(u"/\\");
  return cut == std::u16string::npos ? s : s.substr(cut + 1);
}

HRESULT Give(QorDocument* document, QorIADocument*& oDocument)
{
  void* p = nullptr;
  // The reference obtained from QueryInterface passes to the caller through oDocument.
  if (!document || FAILED(document->QueryInterface(IID_QorIADocument, &p)) || !p) return E_FAIL;
  oDocument = static_cast<QorIADocument*>(static_cast<QorBaseUnknown*>(p));
  return S_OK;
}
} // namespace

class QorFrmDocuments : public QorIADocuments {
  QOR_DECLARE_CLASS(QorFrmDocuments)
public:
  HRESULT Open(const BSTR& iPath, QorIADocument*& oDocument) override
  {
    oDocument = nullptr;
    QorDocument* document = nullptr;
    QorUnicodeString message;
    HRESULT rc = QorDocumentServices::Open(QorBstrToString(iPath), document, &message);
    // A success code without a document is turned into E_FAIL, so success means there is a
    // document to show.
    if (FAILED(rc) || !document) return FAILED(rc) ? rc : E_FAIL;
    QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
    // A document that already has an editor gets no second one, and that editor is not made
    // current.
    if (!frame->FindEditor(document)) frame->OpenEditor(document);
    return Give(document, oDocument);
  }
  HRESULT Item(const VARIANT& iIndex, QorIADocument*& oDocument) override
  {
    oDocument = nullptr;
    QorSession* session = QorSession::GetPtrSession();
    QorUnicodeString text;
    int32_t position = 0;
    if (QorVariantToText(iIndex, text)) {
      // The text is first looked up as given, then by file name alone in session order. So
      // "x/b.part" can also find an open "y/b.part", and the first match wins.
      if (QorDocument* d = session->FindDocument(text)) return Give(d, oDocument);
      std::u16string name = FileNameOf(text);
      for (int i = 1; i <= session->GetDocumentCount(); ++i)
        if (FileNameOf(session->GetDocument(i)->GetStorageName()) == name) return Give(session->GetDocument(i), oDocument);
      return E_FAIL;
    }
    if (!QorVariantToI4(iIndex, position)) return DISP_E_TYPEMISMATCH;
    // Positions start at 1: with three documents, 1 to 3 are valid, while 0 and 4 give
    // DISP_E_BADINDEX.
    if (position < 1 || position > session->GetDocumentCount()) return DISP_E_BADINDEX;
    return Give(session->GetDocument(position), oDocument);
  }
  HRESULT get_Count(long* oCount) override
  {
    if (!oCount) return E_POINTER;
    *oCount = QorSession::GetPtrSession()->GetDocumentCount();
    return S_OK;
  }
  HRESULT get_Application(QorIAApplication*& oApplication) override
  {
    oApplication = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Parent(QorIABase*& oParent) override
  {
    oParent = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Name(BSTR& oName) override
  {
    oName = QorSysAllocString(QorUnicodeString("Documents"));
    return S_OK;
  }
  HRESULT put_Name(const BSTR&) override { return E_NOTIMPL; }
  HRESULT GetItem(const BSTR&, QorIABase*& oItem) override
  {
    oItem = nullptr;
    return E_NOTIMPL;
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmDocuments, QorIADocuments, QorKindClass, "QorNull", "QorApplicationFrame")

// The frame's automation face.
class QorFrmApplication : public QorBaseObject {
  QOR_DECLARE_CLASS(QorFrmApplication)
public:
  HRESULT get_Documents(QorIADocuments*& oDocuments)
  {
    // Each call makes a new collection and leaves its reference to the caller.
    oDocuments = new QorFrmDocuments;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorFrmApplication, QorBaseObject, QorKindCodeExtension, "QorApplicationFrame", "QorApplicationFrame")
QOR_TIE(QorIAApplication, QorFrmApplication)
