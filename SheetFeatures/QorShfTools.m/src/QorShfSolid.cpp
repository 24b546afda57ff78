// The faces named "Bottom" and "Top" in the results of the folded and flat-pattern builds of walls,
// stamps and bends.
#include "QorIShfSolid.h"
#include "QorShfTools.h"

#include "QorIShmComponent.h"
#include "QorIShmFeature.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <memory>

// Collects the faces that carry the names "Bottom" and "Top" in a build's result. Each query first
// finds the element holding the result body for the requested view, then resolves the names
// against that element and keeps only the faces among the cells found. The single-feature queries
// resolve the names of the extended object itself, whereas GetBottomFacesOfFeatures asks each
// feature up to a given one. Output lists are emptied on entry, so nothing from an earlier call
// remains.
class QorShfSolid : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfSolid)
public:
  virtual int GetBottomFaces(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces);
  virtual int GetTopFaces(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces);
  virtual int GetBottomFacesOfFeatures(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces);

private:
  void GetNamedFaces(const QorISpecObject_var& iFeature, const char* iName, int iView, QorListPtrQorFace& oFaces);
};
QOR_IMPLEMENT_CLASS(QorShfSolid, QorExtensionAdapter, QorKindDataExtension, "Wall_FD", "SheetFeatures")
QOR_EXTENSION_OF(QorShfSolid, "Wall_FP")
QOR_EXTENSION_OF(QorShfSolid, "Stamp_FD")
QOR_EXTENSION_OF(QorShfSolid, "Stamp_FP")
QOR_EXTENSION_OF(QorShfSolid, "Bend_FD")
QOR_EXTENSION_OF(QorShfSolid, "Bend_FP")
QOR_TIE(QorIShfSolid, QorShfSolid)

namespace {
bool HoldsBody(const QorISpecObject_var& iElement)
{
  if (!iElement) return false;
  std::unique_ptr<QorListValQorBaseUnknown_var> values(iElement->GetImplementationValue("QorBody"));
  for (int i = 1; values && i <= values->Size(); ++i)
    if (dynamic_cast<QorBody*>((*values)[i].Ptr())) return true;
  return false;
}

// The element holding the feature's result in the view: its component's output, then its input; for a
// feature without component, its shape result, then what its "MaResultIN" refers to.
QorISpecObject_var GetResultElement(const QorISpecObject_var& iFeature, int iView)
{
  QorISpecObject_var component;
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(iFeature));
  // A feature reaches its result through the component for this view; an object that is itself a
  // component is used directly.
  if (sheetMetal) sheetMetal->GetComponent(iView, component);
  else if (QorIShmComponent_var(static_cast<QorBaseUnknown*>(iFeature))) component = iFeature;
  QorISpecObject_var candidates[2];
  if (QorIShmComponent_var results{static_cast<QorBaseUnknown*>(component)}) {
    results->GetResultOUT(iView, candidates[0]);
    results->GetResultIN(iView, candidates[1]);
  } else if (iFeature) {
    QorIShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(iFeature));
    if (shape) candidates[0] = shape->GetResultOUT();
    candidates[1] = QorMfHeld(QorMfAttr(iFeature, "MaResultIN"));
  }
  // Order decides here: the output wins, and the input serves only when the output holds no body.
  // When neither does, the null returned makes GetNamedFaces add nothing and
  // GetBottomFacesOfFeatures return 0.
  for (const QorISpecObject_var& c : candidates)
    if (HoldsBody(c)) return c;
  return QorISpecObject_var();
}

void AppendFaces(const QorListPtr<QorCell>& iCells, QorListPtrQorFace& ioFaces)
{
  for (QorCell* cell : iCells)
    if (QorFace* face = dynamic_cast<QorFace*>(cell)) ioFaces.Append(face);
}
}  // namespace

void QorShfSolid::GetNamedFaces(const QorISpecObject_var& iFeature, const char* iName, int iView,
                                QorListPtrQorFace& oFaces)
{
  QorISpecObject_var element = GetResultElement(iFeature, iView);
  if (!element) return;
  QorListPtr<QorCell> cells;
  // The two objects play different parts: iFeature chose the element searched, while the name is
  // looked up for the object this extension is attached to.
  QorBRepDecodeNamed(QorISpecObject_var(GetImpl()), iName, element, cells);
  AppendFaces(cells, oFaces);
}

int QorShfSolid::GetBottomFaces(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces)
{
  oFaces.RemoveAll();
  // A missing result or name leaves the list empty and the status still 1, so callers must look at
  // the list's size.
  GetNamedFaces(iFeature, "Bottom", ioView, oFaces);
  return 1;
}

int QorShfSolid::GetTopFaces(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces)
{
  oFaces.RemoveAll();
  GetNamedFaces(iFeature, "Top", ioView, oFaces);
  return 1;
}

// The bottom and top faces that every feature up to the given one left in this build's result.
int QorShfSolid::GetBottomFacesOfFeatures(const QorISpecObject_var& iFeature, int& ioView, QorListPtrQorFace& oFaces)
{
  oFaces.RemoveAll();
  // The result searched is this object's own; iFeature only limits which features are asked.
  QorISpecObject_var element = GetResultElement(QorISpecObject_var(GetImpl()), ioView);
  if (!element) return 0;
  // An empty type selects features of every type. The list follows the order of the main body's
  // children and includes iFeature, with automatic features replaced by the walls and bends they
  // generated; if iFeature is not met, it runs to the last child.
  const QorListValQorISpecObject_var features = QorShfTools::GetFeaturesService(QorUnicodeString(), iFeature);
  for (int i = 1; i <= features.Size(); ++i) {
    QorISpecObject_var owner = features[i];
    QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(owner));
    // From here owner is the feature's component for this view; a feature that is not sheet metal
    // stands for itself.
    if (sheetMetal) sheetMetal->GetComponent(ioView, owner);
    QorIMfGeometryAccess_var access(static_cast<QorBaseUnknown*>(owner));
    if (!access) continue;
    for (const char* name : {"Bottom", "Top"}) {
      QorListPtr<QorCell> cells;
      // Every feature's names are resolved against the same element, so the faces gathered belong
      // to one result.
      access->GetNamedCells(name, element, cells);
      AppendFaces(cells, oFaces);
    }
  }
  return 1;
}
