// The rolled wall's builds: the folded solid (its circle or arc extruded between the two lengths and
// thickened on the side its extrusion type names, never united with what comes before), and its
// development into the unmerged folded (the rolled wall's piece alone, as the folded part), unmerged
// flattened and flattened views by the mapping.
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIExtrude.h"
#include "QorIRolledWall.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShmComponent.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorShmTechnoWallOperators.h"
#include "QorShmTransfoRewrite.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

#include <cmath>
#include <utility>
#include <memory>

class QorShfRolledWall_FD : public QorShfWallLikeBuild {
  QOR_DECLARE_CLASS(QorShfRolledWall_FD)
public:
  QorShfRolledWall_FD() = default;
  ~QorShfRolledWall_FD() override = default;
  // The rolled solid alone, stored as the build feature's result; 0, failures thrown.
  int BuildShape() override;

protected:
  // The part's solid after the rolled wall is the rolled wall alone.
  Joining HowItJoins() const override;
  void PartBefore(QorISpecObject_var&, QorBody_var&) override {}
};

QOR_IMPLEMENT_CLASS(QorShfRolledWall_FD, QorShfFoldedBuild, QorKindDataExtension, "RolledWall_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfRolledWall_FD)

class QorShfRolledWall_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfRolledWall_FP)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfRolledWall_FP, QorMfShapeFeature, QorKindDataExtension, "RolledWall_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfRolledWall_FP)

int QorShfRolledWall_FD::BuildShape()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(c.feature));
    QorIExtrude_var extrude(static_cast<QorBaseUnknown*>(QorShmFather(c.feature)));
    if (!prism || !extrude) (new QorMfErrNullPointerAccess("QorShfRolledWall_FD: no rolled wall"))->Throw(__FILE__, __LINE__);
    double t = 0.0;
    prism->GetThickness(t);
    QorISpecObject_var sketch;
    prism->GetSketch(sketch);
    if (!sketch) QOR_SHF_UPDATE_FAIL("BuildShape of RolledWall Folded : No Sketch found.");
    QorBody_var profile;
    if (!QorShfTools::GetBody(sketch, profile) || !profile)
      QOR_SHF_UPDATE_FAIL("BuildShape of RolledWall Folded : No Topological Spec.");
    // Only one circle or arc rolls: anything else would give a solid no radius describes.
    QorIShfSketch_var curves(static_cast<QorBaseUnknown*>(sketch));
    unsigned char found = 0;
    QorI2DCircle_var circle;
    if (curves) curves->FindCircle(found, circle);
    if (!found) QOR_SHF_UPDATE_FAIL("BuildShape of RolledWall Folded : The Profile Is No Arc.");
    double l1 = 0.0, l2 = 0.0, resolution = 0.0;
    int type = 0;
    extrude->GetExtrudeLength1(l1);
    extrude->GetExtrudeLength2(l2);
    extrude->GetExtrudeType(type);
    prism->GetResolution(resolution);
    if (std::fabs(l1 + l2) <= resolution) QOR_SHF_UPDATE_FAIL("BuildShape of RolledWall Folded : Zero Extent.");
    // The thickness laid towards the centre, then away from it.
    double towards = 0.0, away = 0.0;
    switch (type) {
    case 1: towards = away = t / 2; break;
    case 2: towards = t; break;
    case 3: away = t; break;
    default: QOR_SHF_UPDATE_FAIL("BuildShape of RolledWall Folded : Extrusion Type Unknown.");
    }
    double d[3] = {1, 0, 0}, n[3] = {0, 0, 0};
    prism->GetDirection(d);
    prism->GetSketchNormal(n);
    QorMathDirection direction(d[0], d[1], d[2]);
    // The operator lays its first offset along the extruded face's normal, which points away from the
    // centre when the arc (counter-clockwise in its sketch) turns counter-clockwise about the direction.
    if (d[0] * n[0] + d[1] * n[1] + d[2] * n[2] > 0) std::swap(towards, away);

    c.OpenReport({{sketch, MfKeyNone()}}, 0);
    QorGeoFactory_var factory(c.factory);
    auto* op = Hold(new QorShmTechnoRolledWallOperator(factory, profile, direction, l1, l2, towards, away, c.Journal()));
    op->Run();
    if (QorTpkJournalList* journal = c.Journal()) journal->Tass();
    StorePiece(c, "BuildShape of RolledWall Folded : Topological Problem.");
    CleanOperator();
  });
  return 0;
}

QorShfWallLikeBuild::Joining QorShfRolledWall_FD::HowItJoins() const
{
  Joining joining;
  joining.dropOutputScope = false;
  return joining;
}

int QorShfRolledWall_FP::Build()
{
  QorISpecObject_var self(GetImpl());
  QorShfFlatProtected(
      self, __FILE__,
      [&](QorShfBuildContext& c) {
        QorShfFlatRun run(c.factory);
        QorISpecObject_var rolledWall = QorShmFather(c.feature);
        QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(rolledWall));
        QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(rolledWall));
        QorIShmComponent_var component(static_cast<QorBaseUnknown*>(c.feature));
        if (!rolled || !services || !component)
          (new QorMfErrNullPointerAccess("QorShfRolledWall_FP: no rolled wall"))->Throw(__FILE__, __LINE__);
        QorISpecObject_var dual;
        component->GetDual(dual);
        QorBody_var folded = QorShfSingleBody(dual);
        QorShfFlatPiece piece(component, run, true);
        QorIShmMapListTransfo_var list;
        rolled->GetListTransfo(list);
        QorShmTransfoRewrite rewrite(list);
        // The folded part after a rolled wall is the rolled wall alone: so is its unmerged folded view. The
        // flat pattern keeps the sheets developed before it, as the flattened part does.
        // A development that makes no flat sheet is a failure, not an empty result.
        if (!services->FlatRolledWall(c.container, folded, QorBody_var(), piece.inBody[1], piece.inBody[2],
                                      piece.made[3], piece.made[0], piece.made[1], piece.made[2], piece.journal[3],
                                      piece.journal[0], piece.journal[1], piece.journal[2], list))
          QOR_SHF_UPDATE_FAIL("Build of RolledWall Flattened : Topological Problem.");
        piece.StoreViews(c, run, dual, folded, false, "QorShfRolledWall_FP: result not stored");
        QorShfBuildDone(c.feature);
      },
      true);
  return 0;
}
