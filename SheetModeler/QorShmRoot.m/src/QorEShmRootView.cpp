// The member marker of sheet-metal features; their shape body and mechanical behaviour.
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmResultAdapter.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"

#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Every sheet-metal feature is a member of the sheet-metal model.
class QorEShmRootView : public QorEShmFeatureView {
  QOR_DECLARE_CLASS(QorEShmRootView)
};
// The class adds no operation of its own; the tie below is what lets a query for QorIShmMember on
// a ShmRoot object succeed. QorEShmNavigateFeature depends on that query before it lists any
// sketch.
QOR_IMPLEMENT_CLASS(QorEShmRootView, QorEShmFeatureView, QorKindCodeExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIShmMember, QorEShmRootView)

// The result body of a sheet-metal feature is its folded output, else its default result.
class QorEShmShapeBody : public QorMfShapeBody {
  QOR_DECLARE_CLASS(QorEShmShapeBody)
public:
  QorISpecObject_var GetResultOUT() override;
};
QOR_IMPLEMENT_CLASS(QorEShmShapeBody, QorMfShapeBody, QorKindCodeExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIShapeFeatureBody, QorEShmShapeBody)

QorISpecObject_var QorEShmShapeBody::GetResultOUT()
{
  QorShmTraceFrame frame("QorEShmShapeBody::GetResultOUT");
  QorIShmShapeFeatureBody_var body(GetImpl());
  QorISpecObject_var result;
  // Only a folded output that already exists is asked for here, so result stays null when the
  // feature has none yet, and the default result below takes over.
  if (body) body->GetExistingResultOUT(QorShmViewFolded, result);
  // The second test on body matters because a null result also arises when the object has no shape
  // body at all; in that case null is returned and no note is traced.
  if (!result && body) {
    body->GetResult(Keys::VisuDefaultResult, result);
    for (const char* line : {" ! ", " ! ", "QorEShmShapeBody::GetResultOUT - Default Solid Created", " ! ", " ! "})
      QorShmTraceNote(line);
  }
  frame.Done();
  return result;
}

// Mechanical properties of a sheet-metal feature are the platform's; its activation acts on both
// components (a class of its own: the two interfaces share operation names).
class QorEShmShapeFeature : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShmShapeFeature)
};
QOR_IMPLEMENT_CLASS(QorEShmShapeFeature, QorMfShapeFeature, QorKindDataExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIMechanicalProperties, QorEShmShapeFeature)

class QorEShmMechanicalActivity : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmMechanicalActivity)
public:
  virtual HRESULT Activate();
  virtual HRESULT Deactivate();

private:
  // Shared by Activate and Deactivate, which differ only in the flag, so both walk the same two
  // components in the same order, folded then flat.
  void OnComponents(bool iActivate);
};
QOR_IMPLEMENT_CLASS(QorEShmMechanicalActivity, QorExtensionAdapter, QorKindCodeExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIMechanicalActivity, QorEShmMechanicalActivity)

void QorEShmMechanicalActivity::OnComponents(bool iActivate)
{
  QorIShmFeature_var feature(GetImpl());
  for (QorShmViewKind view : {QorShmViewFolded, QorShmViewFlat}) {
    QorISpecObject_var component;
    feature->GetComponent(view, component);
    // A view without a component, or a component whose precondition declines mechanical
    // properties, gives a null pointer here and is skipped. The other component is still handled.
    QorIMechanicalProperties_var properties(static_cast<QorBaseUnknown*>(component));
    if (!properties) continue;
    if (iActivate)
      properties->Activate();
    else
      properties->InActivate();
  }
}

HRESULT QorEShmMechanicalActivity::Activate()
{
  OnComponents(true);
  return 0;
}

HRESULT QorEShmMechanicalActivity::Deactivate()
{
  OnComponents(false);
  return 0;
}

// Components have the platform's mechanical properties, and never act as slave geometry.
class QorEShmSubRootMechProperties : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShmSubRootMechProperties)
};
QOR_IMPLEMENT_CLASS(QorEShmSubRootMechProperties, QorMfShapeFeature, QorKindDataExtension, "ShmSubRoot",
                    "SheetModeler")
QOR_TIE(QorIMechanicalProperties, QorEShmSubRootMechProperties)

class QorEShmSubRootSlaveGeometry : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmSubRootSlaveGeometry)
public:
  // Both operations raise instead of answering. QorShmSubRootSlaveGeometryPreCond returns 0 for
  // every object, so this adapter is declined before either of them is reached.
  virtual int IsSlave() { QOR_SHM_RAISE(); }
  virtual QorISpecObject_var IsSlaveTo() { QOR_SHM_RAISE(); }
};
QOR_IMPLEMENT_CLASS(QorEShmSubRootSlaveGeometry, QorExtensionAdapter, QorKindCodeExtension, "ShmSubRoot",
                    "SheetModeler")
QOR_TIE(QorISlaveGeometry, QorEShmSubRootSlaveGeometry)

QOR_EXPORT int QorShmFeatureMechPropPreCond(QorBaseUnknown* iObject, const IID& iIID)
{
  QorShmTraceNote("-> <- QorShmFeatureMechPropPreCond");
  // A nonzero answer means that the extension applies. Automatic features and generated features
  // are declined first, each with 0, and the platform's own test decides for the rest.
  if (QorIShmAutoFeature_var(iObject)) return 0;
  QorIShmFeature_var feature(iObject);
  if (feature && feature->IsGenerated()) return 0;
  const int answer = QorMfShapeMfPropertiesPreCond(iObject, iIID);
  if (answer) QorShmTraceNote("-> <- QorShmFeatureMechPropPreCond is True");
  return answer;
}

QOR_EXPORT int QorShmComponentMechPropPreCond(QorBaseUnknown* iObject, const IID&)
{
  // A component follows the feature that owns it: with no father the answer is 1, otherwise it is
  // 1 only if the father answers QorIMechanicalProperties. The father's query runs its own
  // precondition, so a feature declined there normally has its components declined too, and
  // OnComponents then passes over them.
  QorISpecObject_var father = QorShmFather(QorISpecObject_var(iObject));
  if (!father) return 1;
  return QorIMechanicalProperties_var(static_cast<QorBaseUnknown*>(father)) ? 1 : 0;
}

QOR_EXPORT int QorShmSubRootSlaveGeometryPreCond(QorBaseUnknown*, const IID&) { return 0; }

QOR_PRECONDITION(QorEShmShapeFeature, QorIMechanicalProperties, QorShmFeatureMechPropPreCond)
QOR_PRECONDITION(QorEShmSubRootMechProperties, QorIMechanicalProperties, QorShmComponentMechPropPreCond)
QOR_PRECONDITION(QorEShmSubRootSlaveGeometry, QorISlaveGeometry, QorShmSubRootSlaveGeometryPreCond)
