// Prism limits: a length, or up to a plane or to faces.
#include "QorPrtInternal.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorSurface.h"

#include <cmath>

using namespace QorMf;
using namespace prt;

// A prism limit: nothing to build; its values live in its attributes.
class QorPrtLimitBuild : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtLimitBuild)
public:
  int Build() override { return 1; }
};
QOR_IMPLEMENT_CLASS(QorPrtLimitBuild, QorMfMechanicalFeature, QorKindDataExtension, "PrtPrismLimit", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtLimitBuild)

class QorPrtLimitExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtLimitExt)
public:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  HRESULT SetType(int t)
  {
    // Type 0 is a plain length; for 3 and 4 SetUpTo in the prism code looks for geometry, cells
    // first for 4 and a plane otherwise. A refused type leaves the stored one as it was.
    if (t != 0 && t != 3 && t != 4) return E_INVALIDARG;
    SetInt(Self(), "Type", t);
    return S_OK;
  }
  int GetType() { return Int(Self(), "Type", 0); }
  HRESULT SetLength(double l)
  {
    // NaN and infinity are refused before the attribute is written; zero and negative lengths are
    // accepted.
    if (!std::isfinite(l)) return E_INVALIDARG;
    SetDbl(Self(), "Length", l);
    return S_OK;
  }
  double GetLength() { return Dbl(Self(), "Length", 0.0); }
  HRESULT SetLimitingElement(const QorISpecObject_var& e)
  {
    SetObj(Self(), "LimitingElement", e, QorAttrIn);
    return S_OK;
  }
  QorISpecObject_var GetLimitingElement() { return QorMfHeld(QorMfAttr(Self(), "LimitingElement")); }
  int GetPropagationType() { return Int(Self(), "Propagation", 0); }
  HRESULT SetPropagationType(int t)
  {
    SetInt(Self(), "Propagation", t);
    return S_OK;
  }
  HRESULT GetGeometry(QorMathPlane& oPlane) { return PlaneOf(GetLimitingElement(), oPlane) ? S_OK : E_FAIL; }
  HRESULT GetCells(QorListPtrQorCell& oCells)
  {
    QorISpecObject_var e = GetLimitingElement();
    QorIMfBRep_var b(static_cast<QorBaseUnknown*>(e));
    if (!b) return E_FAIL;
    // The element is brought up to date before its cells are read, so that they come from its
    // current geometry.
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    if (GetPropagationType() == 1 && cells.Size()) {
      // Tangent-continuous neighbours: faces of the same body sharing the surface.
      if (QorBody* body = b->GetBody()) {
        QorListPtrQorCell all;
        body->GetAllCells(all, 2);
        // The body is asked for dimension 2 and each picked cell is tested for it before the cast
        // to QorFace, so a picked edge or vertex brings in no neighbours.
        for (int k = 1; k <= all.Size(); ++k)
          for (int m = 1; m <= cells.Size(); ++m)
            if (all[k] != cells[m] && cells[m]->GetDimension() == 2 &&
                static_cast<QorFace*>(all[k])->GetSurface() == static_cast<QorFace*>(cells[m])->GetSurface()) {
              cells.Append(all[k]);
              break;
            }
      }
    }
    // The cells are appended to the caller's list, which is not cleared first; on failure the list
    // is left untouched.
    for (int k = 1; k <= cells.Size(); ++k) oCells.Append(cells[k]);
    return S_OK;
  }
  QorBody* GetBody()
  {
    // SetUpTo passes this body to the prism operator together with the cells of GetCells, so both
    // start from the same limiting element.
    QorISpecObject_var e = GetLimitingElement();
    if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) return b->GetBody();
    return e ? QorMfGetResultBody(e) : nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtLimitExt, QorExtensionAdapter, QorKindCodeExtension, "PrtPrismLimit", "QorMechanicalModeler")
QOR_TIE(QorIPrismLimit, QorPrtLimitExt)
