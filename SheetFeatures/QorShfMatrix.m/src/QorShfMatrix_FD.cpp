// The folded build of the die: the user's die body placed at the stamping axis, turned about it from
// the edge's direction by the die's angle. Without sketch, edge or body the die builds nothing.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfStampPlacement.h"

#include "QorIMatrix.h"
#include "QorShmTechnoPunchOperators.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include <cmath>

namespace P = QorShfStampPlacement;

class QorShfMatrix_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfMatrix_FD)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfMatrix_FD, QorShfFoldedBuild, QorKindDataExtension, "Matrix", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfMatrix_FD)

int QorShfMatrix_FD::Build()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    QorIMatrix_var die(static_cast<QorBaseUnknown*>(c.feature));
    if (!die) (new QorMfErrNullPointerAccess("QorIMatrix"))->Throw(__FILE__, __LINE__);
    const double t = P::Thickness(c.feature);
    double angle = 0;
    die->GetAngle2(angle);
    const double a = angle * M_PI / 180.0;
    QorMathPoint p(0, 0, 0);
    QorMathDirection d(1, 0, 0), d2(1, 0, 0);
    QorISpecObject_var sketch, edge, bodyFeature;
    die->GetSketch(sketch);
    if (!sketch) return;
    die->UpdateStampingDirection();
    die->GetStampingAxis(p, d);
    die->GetEdge(edge);
    QorMathDirection e;
    if (!edge) return;
    if (!P::LineDirection(edge, e)) QOR_SHF_UPDATE_FAIL("Build of Folded Matrix : Invalid parameters.");
    const QorMathVector x = e.GetVector().Cross(d.GetVector());
    const QorMathVector turned = e.GetVector() * std::cos(a) + (x * (1.0 / std::sqrt(x.Dot(x)))) * std::sin(a);
    const double n = std::sqrt(turned.Dot(turned));
    if (!(n > 0)) QOR_SHF_UPDATE_FAIL("Build of Folded Matrix : Invalid parameters.");
    d2 = QorMathDirection(turned.GetX() / n, turned.GetY() / n, turned.GetZ() / n);
    die->GetBody(bodyFeature);
    if (!bodyFeature) return;
    // A die is one body: a tool result of none or several is an error, not an empty die.
    QorBody_var body(P::ToolBody(bodyFeature));
    if (!body) QOR_SHF_UPDATE_FAIL("Build of Folded Matrix : Cannot find the associated Body...");
    c.OpenReport({}, 0);
    QorGeoFactory_var factory(c.factory);
    auto* op = Hold(new QorShmTechnoMatrixOperator(factory, t, p, d, d2, body, c.Journal()));
    if (op->Run() == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Matrix : Topological Problem.");
    QorBody* result = TakeResult();
    if (!result) QOR_SHF_UPDATE_FAIL("Build of Folded Matrix : Topological Problem.");
    QorMfDeleteScope(c.scopeContainer, c.feature);
    Store(c, result, 1, 0);
    if (c.report) c.report->EndProcReport();
  });
  QorShfBuildDone(Self());
  return 0;
}
