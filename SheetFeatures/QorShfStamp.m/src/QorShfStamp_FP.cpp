// The flat-pattern build of the stamp: the stamped form is not unfolded; views 2, 3 and 1 get the
// outline of the scar cut into the wall's faces and, for an extruded hole, its developed hole.
#include "QorShfBuild.h"
#include "QorShfPunchRules.h"
#include "QorShfStampPlacement.h"
#include "QorShfStampTrace.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIStamp.h"
#include "QorShmMapTools.h"
#include "QorShmTechnoPunchOperators.h"
#include "QorShmTraces.h"
#include "QorShmTopoTools.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfNaming.h"

namespace P = QorShfStampPlacement;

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
    QorISpecObject_var folded;
    component->GetDual(folded);
    const QorISpecObject_var stampFeature = QorShmFather(self);
    QorIStamp_var stamp(static_cast<QorBaseUnknown*>(stampFeature));
    QorISpecObject_var support;
    QorShfTools().GetPreviousSupport(stampFeature, support);
    const QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(support));

    // Each view starts from its input's domains.
    const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
    QorISpecObject_var in[3], out[3];
    QorShfFlatViews v;
    for (int i = 0; i < 3; ++i) {
      component->GetResultIN(views[i], in[i]);
      component->GetResultOUT(views[i], out[i]);
      QorBody_var body(run.NewBody());
      if (QorBody* input = SingleBody(in[i])) {
        if (views[i] == QorShmViewFlat) QorShmTopoTools::CopyBody(QorBody_var(input), body);
        else QorShmMapTools::AddDomains(c.container, QorBody_var(input), body, QorISpecObject_var(), nullptr);
        body->Complete();
      }
      v.body[i] = body.Ptr();
      v.journal[i] = run.NewJournal();
    }
    QorISpecObject_var punchFeature, sketch;
    if (stamp) stamp->GetPunch(punchFeature);
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
    if (punch) punch->GetSketch(sketch);

    // The trace, when the punch's sketch lies on a face of a wall.
    if (const QorISpecObject_var wall = QorShfWallUnderSketch(sketch)) {
      QorISpecObject_var scarFeature;
      stamp->GetFoldedScar(scarFeature);
      QorIShmMapTransfo_var transfo;
      if (requirements) requirements->GetTransfo(wall, transfo);
      QorShfTraceScar(run, c.container, wall, transfo, SingleBody(scarFeature), SingleBody(folded), v);
    }

    // The developed hole of an extruded hole.
    int type = 0;
    if (punch) punch->GetType(type);
    if (type == QorShfExtrudedHole) {
      double height = 0.0, length1 = 0.0, angle1 = 0.0;
      punch->GetHeight(height);
      punch->GetLength1(length1);
      punch->GetAngle1(angle1);
      QorMathPoint origin(0, 0, 0);
      QorMathDirection direction(1, 0, 0);
      punch->GetStampingAxis(origin, direction);
      QorShfCutDevelopedHole(run, c.container, requirements, QorShfDevelopedHoleRadius(length1, height, angle1),
                             P::Thickness(stampFeature), origin, direction, v);
    }

    // The three results.
    for (int i = 0; i < 3; ++i) {
      if (!out[i]) continue;
      QorListValQorISpecObject_var inputs;
      QorListValQorUnicodeString keys;
      if (in[i]) inputs.Append(in[i]), keys.Append(MfKeyNone());
      if (i != 1 && folded) inputs.Append(folded), keys.Append(MfKeyNone());
      c.report->CreateProcReport(inputs, keys, 2, QorISpecObject_var());
      QorMfDeleteScope(c.scopeContainer, out[i]);
      if (QorTpkJournalList* current = c.report->GetProcJournal()) {
        current->InsertJournal(v.journal[i]);
        run.Keep(v.journal[i]);
      }
      if (FAILED(c.report->StoreProcReport(v.body[i], 0, 2, out[i])))
        QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Result not stored.");
      run.Keep(v.body[i]);
    }
  });
  return 0;
}
