// The folded build of the punch: the tool body of its type, computed by the punch operators at the
// punch's stamping axis, with the faces that open the stamp kept on the punch.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfPunchRules.h"
#include "QorShfStampPlacement.h"

#include "QorIBend.h"
#include "QorIPunch.h"
#include "QorIShfBreakSamples.h"
#include "QorShmTechnoPunchOperators.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorPathElement.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

#include <cmath>
#include <memory>
#include <vector>

namespace P = QorShfStampPlacement;

class QorShfPunch_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfPunch_FD)
public:
  int Build() override;

private:
  // Places a stiffening rib on its bend: the stamping point moved onto the bend's outer fibre along the
  // bisector, the direction against it, the second direction along the bend axis; the rib's height.
  static void RibOnBend(const QorISpecObject_var& iBend, double iLength1, double& oHeight, QorMathPoint& ioPoint,
                        QorMathDirection& oDirection, QorMathDirection& oSecond);
  // The mechanical tool of a user punch body of another part, pasted into this punch's part.
  QorISpecObject_var ImportPunchBody(const QorISpecObject_var& iBody);
  // The body an earlier build pasted (in this session, else the part's body marked as used by this
  // punch, so a reopened document finds it), its input result replaced by a copy of the source body's
  // current result; null when there is none in the part any more.
  QorISpecObject_var RefreshImportedBody(const QorISpecObject_var& iBody, const QorISpecObject_var& iPart);
  bool InSamePart(const QorISpecObject_var& iBody);

  QorISpecObject_var _imported;
};

QOR_IMPLEMENT_CLASS(QorShfPunch_FD, QorShfFoldedBuild, QorKindDataExtension, "Punch", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfPunch_FD)

namespace {
QorMathDirection Unit(const QorMathVector& iVector)
{
  const double n = std::sqrt(iVector.Dot(iVector));
  return n > 0 ? QorMathDirection(iVector.GetX() / n, iVector.GetY() / n, iVector.GetZ() / n) : QorMathDirection(1, 0, 0);
}
}  // namespace

void QorShfPunch_FD::RibOnBend(const QorISpecObject_var& iBend, double iLength1, double& oHeight,
                               QorMathPoint& ioPoint, QorMathDirection& oDirection, QorMathDirection& oSecond)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(iBend));
  double tb = 0, theta = 0, rb = 0;
  QorMathAxis axis;
  bend->GetThickness(tb);
  bend->GetOpenAngle(theta);
  bend->GetBendAxis(axis);
  if (samples) samples->GetBendRadius(rb);
  const double a = theta * M_PI / 180.0;
  const QorMathVector x = axis.GetFirstDirection().GetVector(), y = axis.GetSecondDirection().GetVector();
  const QorMathVector z = axis.GetThirdDirection().GetVector();
  const QorMathDirection u = Unit(x * std::cos(a) + y * std::sin(a));
  const QorMathDirection w = Unit(u.GetVector() + x);
  const QorMathPoint q = axis.GetOrigin() + w.GetVector() * (rb + tb);
  ioPoint = q + z * (ioPoint - q).Dot(z);
  oDirection = QorMathDirection(-w.GetX(), -w.GetY(), -w.GetZ());
  oSecond = axis.GetThirdDirection();
  oHeight = QorShfPunchRibHeight(iLength1, rb, theta);
}

bool QorShfPunch_FD::InSamePart(const QorISpecObject_var& iBody)
{
  QorIMechanicalFeature_var self(GetImpl()), body(static_cast<QorBaseUnknown*>(iBody));
  return self && body && self->GetPart() == body->GetPart();
}

QorISpecObject_var QorShfPunch_FD::ImportPunchBody(const QorISpecObject_var& iBody)
{
  // Pasted as a result (the body's solid without its history) into this punch's part, through the
  // body's own copy service: a result extract is no specification extract, so the generic paste of a
  // container refuses it.
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(iBody));
  if (!ccp) return QorISpecObject_var();
  const QorFormat* format = nullptr;
  const QorListPtrQorFormat formats = ccp->ListExtractFormats();
  for (int i = 1; i <= formats.Size(); ++i)
    if (formats[i]->IsNamed("QorPrtResult")) format = formats[i];
  if (!format) return QorISpecObject_var();
  QorListValQorBaseUnknown_var objects;
  objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iBody)));
  QorBaseUnknown_var extract = QorSpecCopy(objects, format);
  QorIMechanicalFeature_var self(GetImpl());
  QorISpecObject_var part = self ? self->GetPart() : QorISpecObject_var();
  if (!extract || !part) return QorISpecObject_var();
  if (QorISpecObject_var refreshed = RefreshImportedBody(iBody, part)) return refreshed;
  QorPathElement path(part);
  std::unique_ptr<QorListValQorBaseUnknown_var> pasted(
      ccp->Paste(extract, static_cast<QorBaseUnknown*>(part), format, &path));
  if (!pasted) return QorISpecObject_var();
  QorISpecObject_var tool;
  int tools = 0;
  for (int i = 1; i <= pasted->Size(); ++i)
    if (QorIMechanicalTool_var t{static_cast<QorBaseUnknown*>((*pasted)[i])}) {
      tool = QorISpecObject_var(static_cast<QorBaseUnknown*>((*pasted)[i]));
      ++tools;
    }
  _imported = pasted->Size() == 1 && tools == 1 ? tool : QorISpecObject_var();
  // The pasted body remembers its punch in the document: later builds, also after a reopen, refresh it.
  if (QorIMechanicalFeature_var mark{static_cast<QorBaseUnknown*>(_imported)}) mark->SetUsedBy(Self());
  return _imported;
}

QorISpecObject_var QorShfPunch_FD::RefreshImportedBody(const QorISpecObject_var& iBody, const QorISpecObject_var& iPart)
{
  QorListValQorISpecObject_var bodies;
  if (QorIPrtPart_var prt{static_cast<QorBaseUnknown*>(iPart)}) prt->GetBodies(bodies);
  bool inPart = false;
  for (int i = 1; i <= bodies.Size(); ++i)
    if (_imported && bodies[i] == _imported) inPart = true;
  for (int i = 1; i <= bodies.Size() && !inPart; ++i)
    if (QorIMechanicalFeature_var body{static_cast<QorBaseUnknown*>(bodies[i])}; body && body->GetUsedBy() == Self()) {
      _imported = bodies[i];
      inPart = true;
    }
  const QorISpecObject_var solid = QorMfHeld(QorMfAttr(_imported, "ResultIN"));
  QorBody* source = QorMfGetResultBody(iBody);
  QorGeoFactory* factory = QorMfGetGeoFactory(iPart);
  std::vector<unsigned char> bytes;
  if (!inPart || !solid || !source || !factory || !QorWriteBody(source, bytes)) return QorISpecObject_var();
  QorBody* copy = QorReadBody(factory, bytes.data(), bytes.size());
  if (!copy) return QorISpecObject_var();
  QorListValQorBaseUnknown_var results;
  results.Append(QorBaseUnknown_var(copy));
  QorMfSetResultBodies(solid, results);
  _imported->SetUpToDate(0);
  return _imported;
}

int QorShfPunch_FD::Build()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(c.feature));
    if (!punch) (new QorMfErrNullPointerAccess("QorIPunch"))->Throw(__FILE__, __LINE__);
    int valid = 0, type = 0;
    punch->CheckParameters(valid);
    punch->GetType(type);
    QorISpecObject_var sketch, edge, bend, bodyFeature;
    punch->GetSketch(sketch);
    punch->GetEdge(edge);
    punch->GetBend(bend);
    punch->GetBody(bodyFeature);
    // Every input the type needs is there before anything is built.
    QorMathDirection edgeDirection(1, 0, 0);
    const bool known = type >= 1 && type <= 8;
    const bool needsSketch = known;
    const bool needsEdge = type == 5 || type == 8;
    if (!valid || !known || (needsSketch && !sketch) || (needsEdge && !P::LineDirection(edge, edgeDirection)) ||
        (type == 7 && !QorIBend_var(static_cast<QorBaseUnknown*>(bend))) || (type == 8 && !bodyFeature))
      QOR_SHF_UPDATE_FAIL("Build of Folded Punch : Invalid parameters.");

    const double t = P::Thickness(c.feature);
    double h = 0, l1 = 0, l2 = 0, a1 = 0, a2 = 0, r2 = 0;
    punch->GetHeight(h);
    punch->GetLength1(l1);
    punch->GetLength2(l2);
    punch->GetAngle1(a1);
    punch->GetAngle2(a2);
    punch->GetRadius2(r2);
    QorMathPoint p(0, 0, 0);
    QorMathDirection d(1, 0, 0), d2(1, 0, 0);
    punch->UpdateStampingDirection();
    punch->GetStampingAxis(p, d);
    if (type == 5 || type == 8) {
      const QorMathDirection x = Unit(edgeDirection.GetVector().Cross(d.GetVector()));
      const double a = a2 * M_PI / 180.0;
      d2 = Unit(edgeDirection.GetVector() * std::cos(a) + x.GetVector() * std::sin(a));
    }
    QorShfPunchLimitsOption limits = QorShfPunchLimitsOption(0);
    if (type == 3) {
      int option = 0;
      punch->GetLimitsOption(option);
      limits = QorShfPunchLimitsOption(option);
    }
    if (type == 7) {
      RibOnBend(bend, l1, h, p, d, d2);
      punch->SetHeight(h);
    }
    QorBody_var userBody;
    QorISpecObject_var toolResult;
    if (type == 8) {
      QorISpecObject_var tool = InSamePart(bodyFeature) ? bodyFeature : ImportPunchBody(bodyFeature);
      QorIMechanicalTool_var mechanical(static_cast<QorBaseUnknown*>(tool));
      if (!mechanical) QOR_SHF_UPDATE_FAIL("Build of Folded Punch : Feature Problem.");
      userBody = QorBody_var(P::ToolBody(tool));
      toolResult = P::ToolResult(tool);
    }
    if (type == 8)
      c.OpenReport({{sketch, MfKeyExtrudedFrom()}, {toolResult, MfKeyNone()}}, 0);
    else
      c.OpenReport({{sketch, MfKeyExtrudedFrom()}}, 0);

    QorGeoFactory_var factory(c.factory);
    QorShfPunchType kind = QorShfPunchType(type);
    QorShmTechnoPunchOperator* op = nullptr;
    switch (type) {
    case 1:
    case 2: op = Hold(new QorShmTechnoPointPunchOperator(factory, kind, t, l1, h, a1, r2, p, d, c.Journal())); break;
    case 3:
    case 4:
      op = Hold(new QorShmTechnoSurfacePunchOperator(factory, kind, t, l1, h, a1, r2, sketch, d, limits, c.Journal()));
      break;
    case 5: op = Hold(new QorShmTechnoBridgePunchOperator(factory, t, l1, l2, h, a1, r2, p, d, d2, c.Journal())); break;
    case 6: op = Hold(new QorShmTechnoLouverPunchOperator(factory, t, h, a1, a2, r2, sketch, d, c.Journal())); break;
    case 7: op = Hold(new QorShmTechnoStiffnessPunchOperator(factory, t, h, l1, a1, r2, p, d, d2, c.Journal())); break;
    default: op = Hold(new QorShmTechnoUserPunchOperator(factory, t, p, d, d2, userBody, c.Journal())); break;
    }
    if (op->Run() == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Punch : Topological Problem.");
    QorBody* result = TakeResult();
    if (!result) QOR_SHF_UPDATE_FAIL("Build of Folded Punch : Topological Problem.");
    QorListPtrQorFace opened;
    op->GetOpenedFaces(opened);
    QorMfDeleteScope(c.scopeContainer, c.feature);
    Store(c, result, 1, 0);
    // The opened faces of this build replace the former ones, none included: faces of an earlier
    // tool body would no longer resolve.
    QorListValQorISpecObject_var references;
    for (QorFace* face : opened) {
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecodeInScope(c.scopeContainer, face, c.feature)));
      references.Append(access ? access->Featurize(MfPermanentBody) : QorISpecObject_var());
    }
    punch->SetOpenedFaces(references);
  });
  QorShfBuildDone(Self());
  return 0;
}
