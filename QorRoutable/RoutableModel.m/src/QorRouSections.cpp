// Sections of routable strings: round (outside diameter) and rectangular (outside width and height), their
// dimensions kept as length parameters (metres) on the section's reference feature, and the set-point grid.
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTrace.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorRouServices.h"
#include "QorRouStringTopology.h"

namespace {
// The feature holding the dimensions.
QorISpecObject_var RefSubObject(QorBaseUnknown* iSection) { return GetRefSubObject(QorISpecObject_var(iSection)); }

// Turns a direction into a plain vector so that it can be scaled by a length and added to points.
QorMathVector Vec(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

QorTrace& Trace()
{
  // A local static is built on the first call, so tracing does not depend on the order in which
  // static objects are initialised.
  static QorTrace t("QorRouSection");
  return t;
}

// Reads a dimension in millimetres: unchanged without the attribute, 1.0 when it holds no parameter.
void ReadDimension(QorBaseUnknown* iSection, const char* iAttribute, const char* iWho, double& oValue)
{
  QorISpecObject_var ref = RefSubObject(iSection);
  QorISpecAttribute_var a;
  if (ref) a = QorISpecAttribute_var(ref->GetAttribute(iAttribute), QorAdopt);
  // Covers a missing reference feature too, as a then stays empty. Callers must set oValue
  // beforehand, as GetSetPointLine does with 0.
  if (!a) return;
  QorIRweParm_var p = QorIRweParm_var(a->GetSpecObject(0), QorAdopt);
  if (!p) {
    Trace().TraPrint(2, std::string(iWho) + " - attribute exists but does not refer to a Rwe Parm object");
    oValue = 1.0;
    return;
  }
  // Parameters are kept in metres: 0.05 is returned as 50.
  oValue = MKSToModel(p->GetValue());
}

// Writes a dimension given in millimetres, making its parameter when the attribute holds none.
void WriteDimension(QorBaseUnknown* iSection, const char* iAttribute, double iValue)
{
  QorISpecObject_var ref = RefSubObject(iSection);
  QorISpecAttribute_var a;
  if (ref) a = QorISpecAttribute_var(ref->GetAttribute(iAttribute), QorAdopt);
  if (!a) return;
  QorIRweParm_var p = QorIRweParm_var(a->GetSpecObject(0), QorAdopt);
  if (p) {
    p->Valuate(ModelToMKS(iValue));
  } else {
    Trace().TraPrint(3, std::string(iAttribute) + ": new parameter");
    QorIContainer_var c = QorIContainer_var(ref->GetFeatContainer(), QorAdopt);
    QorIRweParmFactory_var f(static_cast<QorBaseUnknown*>(c));
    // The feature's own container is asked first, then the document's specification container.
    if (!f && c && c->GetDocument())
      f = QorIRweParmFactory_var(QorIContainer_var(c->GetDocument()->GetSpecContainer(), QorAdopt).Ptr());
    // Without a factory nothing is written, and the setters still return S_OK.
    if (!f) return;
    p = f->CreateLength(iAttribute, ModelToMKS(iValue));
    if (!p) return;
    a->SetSpecObject(p, 0, 0, 0);
  }
  // Reached after both changing a parameter and making one, so that the other instances follow the
  // reference feature.
  ref->SynchronizeAllInstances(nullptr, nullptr);
}

// Appends the attribute's parameter object. A missing attribute or one that holds no parameter
// adds nothing, so a list can be shorter than the number of dimensions.
void AppendParam(QorBaseUnknown* iSection, const char* iAttribute, QorListValQorBaseUnknown_var& ioList)
{
  QorISpecObject_var ref = RefSubObject(iSection);
  QorISpecAttribute_var a;
  if (ref) a = QorISpecAttribute_var(ref->GetAttribute(iAttribute), QorAdopt);
  if (!a) return;
  QorISpecObject_var p = QorISpecObject_var(a->GetSpecObject(0), QorAdopt);
  if (!QorIRweParm_var(static_cast<QorBaseUnknown*>(p))) {
    Trace().TraPrint(2, std::string("ListParams - attribute ") + iAttribute + " exists but does not refer to a Rwe Parm object");
    return;
  }
  ioList.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(p)));
}
}  // namespace

// Supplies GetSetPointLine to both kinds of section, which bring their own type, parameter list
// and dimensions. The type and list methods here just trace; the type output is left untouched and
// the list is emptied.
class QorRouSection : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouSection)
public:
  HRESULT GetSectionType(int&)
  {
    Trace().TraPrint(1, "<-> QorRouSection::GetSectionType - Should be overridden");
    return S_OK;
  }
  HRESULT ListParams(QorListValQorBaseUnknown_var& oParameters)
  {
    oParameters.RemoveAll();
    Trace().TraPrint(1, "<-> QorRouSection::ListParams - Should be overridden");
    return S_OK;
  }
  // The line through set point iIndex of the section placed with set point iSetPoint on iLine.
  HRESULT GetSetPointLine(const QorMathLine& iLine, const QorMathPlane& iPlane, const int& iSetPoint, double iX,
                          double iY, double iAngle, const int& iIndex, const QorIMovable_var&, QorMathLine& oLine)
  {
    QorBaseUnknown* self = GetImpl();
    double width = 0, height = 0;
    // The kind is found by querying interfaces, not by GetSectionType, so this one method serves
    // both derived classes.
    QorIRouRectSection_var rect(self);
    QorIRouRoundSection_var round(self);
    if (rect) {
      rect->GetWidth(width);
      rect->GetHeight(height);
    } else if (round) {
      round->GetDiameter(width);
      // A round section is handled as the square around it, with the diameter as both width and
      // height.
      height = width;
    } else {
      Trace().TraPrint(1, "QorRouSection::GetSetPointLine - not a section");
      return S_OK;
    }
    // Half the width and half the height become vectors across the line, turned about it by the
    // negative angle. Later steps combine these two only.
    QorMathTransformation turn(iLine, -iAngle);
    QorMathVector w = turn * (Vec(iPlane.GetSecondDirection()) * (width * 0.5));
    QorMathVector h = turn * (Vec(iPlane.GetNormal()) * (height * 0.5));
    auto at = [&](int i, double& c, double& r) {
      bool inGrid = i >= 0 && i <= 8;
      // Indices 0 to 8 run row by row through a 3 by 3 grid: 0 is (1, 1), 4 is the centre (0, 0)
      // and 7 is (0, -1). Anything outside the range counts as the centre.
      c = inGrid ? 1 - i % 3 : 0;
      r = inGrid ? 1 - i / 3 : 0;
    };
    double cs, rs, ci, ri;
    at(iSetPoint, cs, rs);
    at(iIndex, ci, ri);
    // The centre is placed so that set point iSetPoint falls on the line, then iIndex is measured
    // from it. With height 20, no angle or offset, set point 7 and index 1, the centre lies 10
    // along the normal and the result 20.
    QorMathPoint centre = iLine.GetOrigin() - w * cs - h * rs;
    QorMathPoint q = centre + w * ci + h * ri;
    // The offset follows the plane's own directions and is not turned by iAngle.
    q = q + Vec(iPlane.GetSecondDirection()) * iX + Vec(iPlane.GetNormal()) * iY;
    oLine = QorMathLine(q, iLine.GetDirection());
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouSection, QorBaseUnknown, QorKindDataExtension, "RoutableSection", "QorRoutable")
QOR_TIE(QorIRouSection, QorRouSection)

class QorRouRoundSection : public QorRouSection {
  QOR_DECLARE_CLASS(QorRouRoundSection)
public:
  HRESULT GetSectionType(int& oType)
  {
    // Round is type 2, rectangular type 1.
    oType = 2;
    return S_OK;
  }
  HRESULT ListParams(QorListValQorBaseUnknown_var& oParameters)
  {
    oParameters.RemoveAll();
    AppendParam(GetImpl(), "QorRouOutsideDiameter", oParameters);
    return S_OK;
  }
  HRESULT GetDiameter(double& oDiameter)
  {
    // oDiameter keeps the caller's value when the attribute is missing, and S_OK is returned all
    // the same.
    ReadDimension(GetImpl(), "QorRouOutsideDiameter", "QorRouRoundSection::GetDiameter", oDiameter);
    return S_OK;
  }
  HRESULT SetDiameter(double iDiameter)
  {
    WriteDimension(GetImpl(), "QorRouOutsideDiameter", iDiameter);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouRoundSection, QorBaseUnknown, QorKindDataExtension, "RoutableRoundSection", "QorRoutable")
QOR_TIE(QorIRouSection, QorRouRoundSection)
QOR_TIE(QorIRouRoundSection, QorRouRoundSection)

class QorRouRectSection : public QorRouSection {
  QOR_DECLARE_CLASS(QorRouRectSection)
public:
  HRESULT GetSectionType(int& oType)
  {
    oType = 1;
    return S_OK;
  }
  HRESULT ListParams(QorListValQorBaseUnknown_var& oParameters)
  {
    oParameters.RemoveAll();
    // Width comes before height, but if the width has no parameter the height is the first entry;
    // callers should not rely on the index alone.
    AppendParam(GetImpl(), "QorRouOutsideWidth", oParameters);
    AppendParam(GetImpl(), "QorRouOutsideHeight", oParameters);
    return S_OK;
  }
  HRESULT GetWidth(double& oWidth)
  {
    ReadDimension(GetImpl(), "QorRouOutsideWidth", "QorRouRectSection::GetWidth", oWidth);
    return S_OK;
  }
  HRESULT SetWidth(double iWidth)
  {
    WriteDimension(GetImpl(), "QorRouOutsideWidth", iWidth);
    return S_OK;
  }
  HRESULT GetHeight(double& oHeight)
  {
    ReadDimension(GetImpl(), "QorRouOutsideHeight", "QorRouRectSection::GetHeight", oHeight);
    return S_OK;
  }
  HRESULT SetHeight(double iHeight)
  {
    WriteDimension(GetImpl(), "QorRouOutsideHeight", iHeight);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouRectSection, QorBaseUnknown, QorKindDataExtension, "RoutableRectSection", "QorRoutable")
QOR_TIE(QorIRouSection, QorRouRectSection)
QOR_TIE(QorIRouRectSection, QorRouRectSection)
