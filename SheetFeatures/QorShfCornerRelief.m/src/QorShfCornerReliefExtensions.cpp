// Corner-relief extensions: copy and paste as any mechanical object, mechanical properties (activity, never
// slave geometry), the extension library and the platform's fixed answers.
#include "QorShfCornerReliefLibrary.h"

#include "Kernbase/QorICreateInstance.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <new>

// Gives the "CornerRelief" feature its copy, property and activity behaviour through extension
// classes, each bound to its interfaces by the macros after it. Copy and paste hands both boundary
// steps to the platform's default, and activity calls are passed to the mechanical properties
// found on the same object. The second half serves the library: QorShfCornerReliefExt creates a
// QorShfCornerReliefLibrary on demand, whose AddLibrary hands out an empty list, and two free
// functions answer fixed conditions, 1 and 0.
class QorEShfCornerReliefCCP : public QorMfDefaultObjectCCP {
  QOR_DECLARE_CLASS(QorEShfCornerReliefCCP)
public:
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                      const QorFormat* iFormat) override
  {
    return QorMfDefaultObjectCCP::BoundaryExtract(ioObjects, iAlreadyInBoundary, iFormat);
  }
  int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                     const QorFormat* iFormat) override
  {
    return QorMfDefaultObjectCCP::BoundaryRemove(ioBoundary, iObjects, iFormat);
  }
};
QOR_IMPLEMENT_CLASS(QorEShfCornerReliefCCP, QorMfDefaultObjectCCP, QorKindDataExtension, "CornerRelief", "SheetFeatures")
QOR_TIE(QorICutAndPastable, QorEShfCornerReliefCCP)

// A corner relief is never slave geometry.
class QorEShfCornerReliefMecProp : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShfCornerReliefMecProp)
public:
  int IsSlave() override { return 0; }
  // The null handle matches IsSlave: with no master there is nothing to name, so a caller must
  // test it before use.
  QorISpecObject_var IsSlaveTo() override { return QorISpecObject_var(); }
};
QOR_IMPLEMENT_CLASS(QorEShfCornerReliefMecProp, QorMfShapeFeature, QorKindDataExtension, "CornerRelief", "SheetFeatures")
QOR_TIE(QorIMechanicalProperties, QorEShfCornerReliefMecProp)
QOR_TIE(QorISlaveGeometry, QorEShfCornerReliefMecProp)

// Activity through the relief's mechanical properties (a class of its own: the two interfaces share
// operation names).
class QorEShfCornerReliefActivity : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfCornerReliefActivity)
public:
  virtual HRESULT Activate()
  {
    QorIMechanicalProperties_var properties(GetImpl());
    // An object without mechanical properties is left as it is and the call still answers S_OK, so
    // the result does not tell whether the state changed.
    if (properties) properties->Activate();
    return S_OK;
  }
  virtual HRESULT Deactivate()
  {
    QorIMechanicalProperties_var properties(GetImpl());
    if (properties) properties->InActivate();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorEShfCornerReliefActivity, QorExtensionAdapter, QorKindCodeExtension, "CornerRelief", "SheetFeatures")
QOR_TIE(QorIMechanicalActivity, QorEShfCornerReliefActivity)

QOR_IMPLEMENT_CLASS_NOCREATE(QorShfCornerReliefLibrary, QorBaseUnknown, QorKindClass, "QorNull", "SheetFeatures")

QorShfCornerReliefLibrary::QorShfCornerReliefLibrary() = default;
QorShfCornerReliefLibrary::~QorShfCornerReliefLibrary() = default;

// Each call allocates a new list with nothing in it and keeps no pointer to it; a failed
// allocation gives null instead of throwing.
QorListValQorBaseUnknown_var* QorShfCornerReliefLibrary::AddLibrary() { return new (std::nothrow) QorListValQorBaseUnknown_var; }

QOR_IMPLEMENT_CLASS(QorShfCornerReliefExt, QorExtensionAdapter, QorKindCodeExtension, "QorShfCornerReliefLibrary", "SheetFeatures")
QOR_TIE(QorICreateInstance, QorShfCornerReliefExt)

QorShfCornerReliefExt::QorShfCornerReliefExt() = default;
QorShfCornerReliefExt::~QorShfCornerReliefExt() = default;

HRESULT QorShfCornerReliefExt::CreateInstance(void** oInstance)
{
  if (!oInstance) return E_POINTER;
  *oInstance = new (std::nothrow) QorShfCornerReliefLibrary();
  // The nothrow form leaves null in *oInstance when memory runs out, and that null is what selects
  // E_OUTOFMEMORY here.
  return *oInstance ? S_OK : E_OUTOFMEMORY;
}

int QorShfCornerReliefPropPreCond(QorBaseUnknown*, const IID&) { return 1; }
int QorShfCornerReliefSlaveCond(QorBaseUnknown*, const IID&) { return 0; }
