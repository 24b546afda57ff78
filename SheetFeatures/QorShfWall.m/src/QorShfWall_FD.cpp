// The folded build of the wall: the prism of the sheet thickness over the wall's profile (the shape step), the
// folded part its pieces put together when read.
#include "QorShfWallBuilds.h"

#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorShmMapTools.h"
#include "QorShmTechnoWallOperators.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorSketcherInterfaces/QorSketcher.h"

QOR_IMPLEMENT_CLASS(QorShfWall_FD, QorShfFoldedBuild, QorKindDataExtension, "Wall_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfWall_FD)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// The prism a wall's build made, kept with the part's geometry for its next build: what the prism read and
// the piece stored. The piece does not read the part before the wall, so a build asked for by a change before
// the wall alone takes it again as it stands, its cells and names those the later builds read.
struct KeptPrism : QorGeoFactory::Kept {
  QorBody_var profile, piece;
  QorSurface_var plane;
  double thickness = 0.0;
  short orientation = 0;
};

bool PieceStandsAsMade(QorShfBuildContext& c, const QorBody_var& iProfile, const QorSurface_var& iPlane,
                       double iThickness, short iOrientation)
{
  const auto* kept = dynamic_cast<KeptPrism*>(c.factory->GetKept(c.feature.Ptr()));
  if (!kept || kept->profile.Ptr() != iProfile.Ptr() || kept->plane.Ptr() != iPlane.Ptr() ||
      kept->thickness != iThickness || kept->orientation != iOrientation)
    return false;
  QorBody_var stored;
  QorShfTools::GetBody(c.feature, stored);
  return stored && stored.Ptr() == kept->piece.Ptr() && QorMfFindScopeOf(c.feature.Ptr());
}
}  // namespace

QorShfWall_FD::QorShfWall_FD() = default;
QorShfWall_FD::~QorShfWall_FD() = default;

int QorShfWall_FD::BuildShape()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(c.feature));
    if (!prism) (new QorMfErrNullPointerAccess("QorIShfPrism"))->Throw(__FILE__, __LINE__);
    short orientation = 2;
    double thickness = 0.0;
    prism->GetThickness(thickness);
    QorBody_var profile;
    QorSurface_var plane;
    QorISpecObject_var input;
    QorUnicodeString key = MfKeyNone();
    if (prism->HasSketch()) {
      QorISpecObject_var sketchFeature;
      prism->GetSketch(sketchFeature);
      if (!QorShfTools::GetBody(sketchFeature, profile))
        QOR_SHF_UPDATE_FAIL("BuildShape of Wall Folded : No Topological Spec.");
      QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
      QorPlane* support = sketch ? sketch->GetPlane() : nullptr;
      if (!support) QOR_SHF_UPDATE_FAIL("BuildShape of Wall Folded : No Sketch Plane.");
      plane = QorSurface_var(support);
      double direction[3] = {1, 0, 0};
      prism->GetDirection(direction);
      const QorMathPlane math = support->GetMathPlane();
      const QorMathDirection n = math.GetNormal();
      const double dot = direction[0] * n.GetX() + direction[1] * n.GetY() + direction[2] * n.GetZ();
      if (dot > 0.0) orientation = 1;
      else if (dot < 0.0) orientation = -1;
      else QOR_SHF_UPDATE_FAIL("BuildShape of Generated Wall Folded : Orientation Unknown.");
      input = sketchFeature;
      key = MfKeyExtrudedFrom();
    } else {
      input = QorShfGetObject(c.feature, Keys().RShapeFD);
      if (!QorShfTools::GetBody(input, profile))
        QOR_SHF_UPDATE_FAIL("BuildShape of Generated Wall Folded : No Topological Spec.");
      QorISpecAttribute_var attribute = QorShmAttr(c.feature, Keys().Orientation);
      if (attribute && attribute->IsValuated()) orientation = static_cast<short>(attribute->GetInteger(0));
      if (orientation != 1 && orientation != -1)
        QOR_SHF_UPDATE_FAIL("BuildShape of Generated Wall Folded : Orientation Unknown.");
    }

    const bool keep = prism->HasSketch();
    if (keep && PieceStandsAsMade(c, profile, plane, thickness, orientation)) return;
    c.OpenReport({{input, key}}, 0);
    QorGeoFactory_var factory(c.factory);
    auto* op = Hold(new QorShmTechnoPrismOperator(factory, profile, thickness, plane, orientation, c.Journal()));
    const char* const failure = "BuildShape of Wall Folded : Topological Problem.";
    if (op->Run() == 0) QOR_SHF_UPDATE_FAIL(failure);
    StorePiece(c, failure, {{profile, 0}});
    CleanOperator();
    if (!keep) return;
    auto kept = std::make_unique<KeptPrism>();
    kept->profile = profile;
    kept->plane = plane;
    kept->thickness = thickness;
    kept->orientation = orientation;
    QorShfTools::GetBody(c.feature, kept->piece);
    c.factory->SetKept(c.feature.Ptr(), std::move(kept));
  });
  return 0;
}

HRESULT QorShfWallPartBefore(const QorISpecObject_var& iFoldedBuild, QorISpecObject_var& oPrevious, bool* oOwnInput)
{
  oPrevious = QorISpecObject_var();
  if (oOwnInput) *oOwnInput = false;
  QorISpecObject_var father = QorShmFather(iFoldedBuild);
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(father));
  if (!mechanical) return E_FAIL;
  QorIShmComponent_var own(static_cast<QorBaseUnknown*>(iFoldedBuild));
  QorISpecObject_var chained;
  if (own) own->GetResultIN(QorShmViewFolded, chained);
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(father));
  QorISpecObject_var generator = sheetMetal ? sheetMetal->GetGeneratorFeature() : QorISpecObject_var();
  if (!generator) {
    oPrevious = chained;
    if (oOwnInput) *oOwnInput = true;
    return S_OK;
  }
  // A generated wall after another in its generator's tool builds on that one's result.
  QorBody_var chainedBody;
  if (chained) QorShfTools::GetBody(chained, chainedBody);
  if (chainedBody) {
    oPrevious = chained;
    return S_OK;
  }
  QorIShmFeature_var automatic(static_cast<QorBaseUnknown*>(generator));
  QorISpecObject_var folded;
  if (automatic) automatic->GetComponent(QorShmViewFolded, folded);
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(folded));
  if (!component) return E_FAIL;
  component->GetResultIN(QorShmViewFolded, oPrevious);
  return S_OK;
}

HRESULT QorShfWall_FD::GetPreviousShape(QorISpecObject_var& oPrevious, int& oFlag)
{
  bool own = false;
  const HRESULT found = QorShfWallPartBefore(QorISpecObject_var(GetImpl()), oPrevious, &own);
  oFlag = own ? 1 : 0;
  return found;
}

QorShfWallLikeBuild::Joining QorShfWall_FD::HowItJoins() const
{
  Joining joining;
  // Before the first piece, a solid that other features made enters the unmerged view as a piece of its own
  // (QorShfWall_FP::UnmergedPartBefore): the wall joins it there too.
  const QorISpecObject_var self(const_cast<QorShfWall_FD*>(this)->GetImpl());
  QorISpecObject_var before;
  joining.outputWhenRead =
      JoinsAmongPieces() || (SUCCEEDED(QorShfWallPartBefore(self, before)) && before && QorMfHasResult(before));
  return joining;
}

void QorShfWall_FD::PartBefore(QorISpecObject_var& oShape, QorBody_var& oBody)
{
  int unused = 0;
  if (SUCCEEDED(GetPreviousShape(oShape, unused)) && oShape) QorShfTools::GetBody(oShape, oBody);
}

