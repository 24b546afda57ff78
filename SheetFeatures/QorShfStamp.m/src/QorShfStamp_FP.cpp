// The flat-pattern build of the stamp: the stamped form is not unfolded; views 2, 3 and 1 get the
// outline of the scar cut into the wall's faces and, for an extruded hole, its developed hole.
#include "QorShfBuild.h"
#include "QorShfStampTrace.h"

#include "QorIShmComponent.h"
#include "QorShmTraces.h"

#include "Kernbase/QorDictionary.h"

class QorShfStamp_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfStamp_FP)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfStamp_FP, QorMfShapeFeature, QorKindDataExtension, "Stamp_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfStamp_FP)

namespace {
QorBody* SingleBody(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return nullptr;
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iFeature);
  return bodies.Size() == 1 ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
}
}  // namespace

int QorShfStamp_FP::Build()
{
  const QorISpecObject_var self(GetImpl());
  QorShfFlatRun run(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(self)));
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    if (!component) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : No component.");
    QorISpecObject_var folded, in[3], out[3];
    component->GetDual(folded);
    const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
    for (int i = 0; i < 3; ++i) {
      component->GetResultIN(views[i], in[i]);
      component->GetResultOUT(views[i], out[i]);
    }
    QorShfFlatViewsPass(run, self, in, out, folded, [&](QorShfFlatViews& v) {
      QorShfStampInFlatViews(run, c.container, QorShmFather(self), {QorMathTransformation()}, SingleBody(folded), v);
    });
  });
  return 0;
}
