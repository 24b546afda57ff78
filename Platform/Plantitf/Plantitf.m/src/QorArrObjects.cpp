// The arrangement objects: the area (its prism operations forwarded to the routable prism of the same
// object, its display flags "ShowSize" and "ShowName" on the reference feature, 1 for a new area), the
// arrangement product (areas, nomenclature type "ArrType") and the boundary (the segments of its string).
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrBoundary.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorArrTools.h"
#include "QorIRouContour.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorMathematics/QorMathPlane.h"

#include <string>

using namespace QorArrTools;

// Keeps no state of its own: every call starts from GetImpl(), the object it extends, and looks up
// the prism or the reference feature afresh.
class QorELayoutArea : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorELayoutArea)
public:
// Turns one entry of the prism's operation list into a method of the same signature that calls the
// object's own QorIRouPrism, or returns E_FAIL when it has none. An operation added to that list
// is forwarded without a change here, as long as its result type can hold E_FAIL.
#define QOR_ARR_FORWARD(result, name, params, args, qualifiers) \
  result name params qualifiers                                  \
  {                                                              \
    QorIRouPrism_var prism(GetImpl());                           \
    return prism ? prism->name args : E_FAIL;                    \
  }
  QorIRouPrism_OPS(QOR_ARR_FORWARD)
#undef QOR_ARR_FORWARD

  HRESULT GetShowSize(unsigned char& oFlag) { return GetFlag("ShowSize", oFlag); }
  HRESULT SetShowSize(const unsigned char& iFlag) { return SetFlag("ShowSize", iFlag); }
  HRESULT GetShowName(unsigned char& oFlag) { return GetFlag("ShowName", oFlag); }
  HRESULT SetShowName(const unsigned char& iFlag) { return SetFlag("ShowName", iFlag); }
  // The namespace must be spelled out here and in the next two methods: inside the class the plain
  // name finds the method itself, whatever the using directive brings in.
  HRESULT AttachView(const QorIView_var& iView) { return QorArrTools::AttachView(GetImpl(), iView); }
  HRESULT ListViews(QorListValQorIView_var& oViews) { return QorArrTools::ListViews(GetImpl(), oViews); }
  HRESULT DetachView(const QorIView_var& iView) { return QorArrTools::DetachView(GetImpl(), iView); }

private:
  // The flag is kept on the reference, so all instances of one area share it. A missing attribute
  // gives E_FAIL and leaves oFlag untouched, because Attr adds nothing unless it is given a kind.
  HRESULT GetFlag(const char* iName, unsigned char& oFlag)
  {
    QorISpecAttribute_var a = Attr(ReferenceFeature(GetImpl()), iName);
    if (!a) return E_FAIL;
    oFlag = a->GetInteger(0) ? 1 : 0;
    return S_OK;
  }
  // Any value other than 0 is stored as 1.
  HRESULT SetFlag(const char* iName, unsigned char iFlag)
  {
    QorISpecAttribute_var a = Attr(ReferenceFeature(GetImpl()), iName);
    return a ? a->SetInteger(iFlag ? 1 : 0, 0) : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorELayoutArea, QorBaseUnknown, QorKindCodeExtension, "LayoutArea", "Plantitf")
QOR_TIE(QorILayoutArea, QorELayoutArea)

namespace {
// Refuses a null or empty name, either kind of slash, and two dots in a row anywhere.
// "Area1.QorProduct" passes, while "sub/Area1" and "../Area1" do not, and neither does the
// harmless "a..b".
bool SafeDocumentFile(const char* iFile)
{
  if (!iFile || !*iFile) return false;
  std::string f(iFile);
  return f.find('/') == std::string::npos && f.find('\\') == std::string::npos && f.find("..") == std::string::npos;
}
}  // namespace

class QorEArrProduct : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEArrProduct)
public:
  HRESULT AddArea(const QorIMovable_var& iAxis, const QorString& iLateType, const QorMathTransformation& iPosition,
                  const QorMathPlane& iBasePlane, const QorMathPlane& iTopPlane, int iSolid, QorILayoutArea_var& oArea,
                  int iNewDocument, const char* iDocumentFile)
  {
    // Emptied first, so that no failure leaves the caller holding an area from before the call.
    oArea = QorILayoutArea_var();
    // A new document is named by a plain file name: no folder, no way out of the session's folder.
    if (iNewDocument && !SafeDocumentFile(iDocumentFile)) return E_FAIL;
    QorIRouProduct_var product(GetImpl());
    // The catalogues come first, since the startup an area is made from has to exist before
    // AddPrism asks for it.
    if (!product || FAILED(QorArrOpenCatalogs(QorIProduct_var(GetImpl())))) return E_FAIL;
    QorIRouPrism_var prism;
    HRESULT rc = product->AddPrism(iAxis, iLateType, iPosition, iTopPlane, iBasePlane,
                                   iSolid ? QorRouPrismVisuSolid : QorRouPrismVisuFlat, prism, iNewDocument ? 1 : 0,
                                   iNewDocument ? iDocumentFile : nullptr);
    // This query is also the type check: a prism of a type that is not an area does not answer to
    // QorILayoutArea and leaves the handle empty.
    oArea = QorILayoutArea_var(static_cast<QorBaseUnknown*>(prism));
    if (FAILED(rc) || !oArea) {
      // A product of another type, or one that would not initialise, does not stay.
      QorIProduct_var made(static_cast<QorBaseUnknown*>(prism));
      // The father is asked of the new product itself. If AddPrism made nothing, made is empty and
      // there is nothing to remove.
      QorIProduct_var father(made ? made->GetFatherProduct() : nullptr, QorAdopt);
      if (father) father->RemoveProduct(made);
      oArea = QorILayoutArea_var();
      return E_FAIL;
    }
    oArea->SetShowSize(1);
    oArea->SetShowName(1);
    return S_OK;
  }
  // A product without a type gives an empty text and S_OK, and reading it adds no attribute.
  HRESULT GetType(QorUnicodeString& oType)
  {
    QorISpecAttribute_var a = Attr(ReferenceFeature(GetImpl()), "ArrType");
    oType = a ? a->GetString(0) : QorUnicodeString();
    return S_OK;
  }
  // The first call adds the string attribute to the reference feature. The text is stored as given
  // and is not compared with the nomenclature.
  HRESULT SetType(const QorUnicodeString& iType)
  {
    QorISpecAttribute_var a = Attr(ReferenceFeature(GetImpl()), "ArrType", tk_string);
    return a ? a->SetString(iType, 0) : E_FAIL;
  }
  // The flag is 1 when this product's direct father and the area have the same reference, compared
  // by implementation object, so any instance of that reference counts. Fathers further up are not
  // looked at. No father or no area gives 0 with S_OK.
  HRESULT IsMovedWith(const QorIProduct_var& iArea, int& oFlag)
  {
    oFlag = 0;
    QorIProduct_var self(GetImpl());
    QorIProduct_var father(self ? self->GetFatherProduct() : nullptr, QorAdopt);
    if (!father || !iArea) return S_OK;
    QorIProduct_var fatherRef(father->GetReferenceProduct(), QorAdopt);
    QorIProduct_var areaRef(iArea->GetReferenceProduct(), QorAdopt);
    oFlag = fatherRef && areaRef && fatherRef->GetImpl() == areaRef->GetImpl() ? 1 : 0;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorEArrProduct, QorBaseUnknown, QorKindCodeExtension, "ASMPRODUCT", "Plantitf")
QOR_TIE(QorIArrProduct, QorEArrProduct)

class QorEArrBoundary : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEArrBoundary)
public:
  // Without a segments string the call fails and the caller's list is left as it was.
  HRESULT ListSegments(QorListValQorIRouSegment_var& oSegments)
  {
    QorIRouSegmentsString_var string(GetImpl());
    return string ? string->ListSegments(oSegments) : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorEArrBoundary, QorBaseUnknown, QorKindCodeExtension, "ArrBoundary", "Plantitf")
QOR_TIE(QorIArrBoundary, QorEArrBoundary)

HRESULT QorArrCreateBoundary(const QorIProduct_var& iProduct, const QorIMovable_var& iAxis,
                             const QorListValQorMathPoint& iPoints, QorIArrBoundary_var& oBoundary)
{
  oBoundary = QorIArrBoundary_var();
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(iProduct));
  // One segment needs two points. The points are counted before the catalogues are opened, so too
  // short a list changes nothing in the document.
  if (!product || iPoints.Size() < 2 || FAILED(QorArrOpenCatalogs(iProduct))) return E_FAIL;
  QorIRouProduct_var child;
  // The result is judged by the child: if none was made, the string below is empty and the call
  // fails there.
  product->AddRoutable("ArrBoundary", child, 0, nullptr);
  QorIRouSegmentsString_var string(static_cast<QorBaseUnknown*>(child));
  if (!string || FAILED(string->Initialize(iAxis, iPoints))) {
    // A boundary that could not take its points is taken out again, so that a failed call leaves
    // no empty product behind.
    QorIProduct_var made(static_cast<QorBaseUnknown*>(child));
    if (made) iProduct->RemoveProduct(made);
    return E_FAIL;
  }
  oBoundary = QorIArrBoundary_var(static_cast<QorBaseUnknown*>(child));
  return oBoundary ? S_OK : E_FAIL;
}
