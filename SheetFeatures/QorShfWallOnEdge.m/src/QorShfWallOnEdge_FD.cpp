// The creator of a wall on edge: on its first build it draws the profile on the support edge, makes a wall
// of it (and a bend to the support wall when asked); later builds put the profile back on the edge, apply
// the values and add, keep or remove the bend.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfWallOnEdgeData.h"

#include "QorIBend.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"

class QorShfWallOnEdge_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfWallOnEdge_FD)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfWallOnEdge_FD, QorShfFoldedBuild, QorKindDataExtension, "WallOnEdgeCreator", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfWallOnEdge_FD)

namespace {
QorISpecObject_var First(const QorIShmAutoFeature_var& iFeature, const char* iInterface)
{
  QorListValQorISpecObject_var found;
  if (iFeature) iFeature->ListGeneratedFeatures(iInterface, found);
  return found.Size() > 0 ? found[1] : QorISpecObject_var();
}

// The wall's thickness along the sketch normal (MatterSide 0) or against it (1): the wall's axis is set
// from the profile as it now stands, whatever angle the axis was set at before.
void Orient(const QorIWallOnEdge_var& iData, const QorISpecObject_var& iWall)
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iWall));
  if (!prism) return;
  int side = 0;
  iData->GetMatterSide(side);
  double n[3] = {0, 0, 0};
  prism->GetSketchNormal(n);
  QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(QorShfGetObject(iWall, "Direction")));
  const QorMathVector normal(n[0], n[1], n[2]);
  if (axis && normal.Norm() > 0) {
    const QorMathVector wanted = side == 1 ? -1.0 * normal : normal;
    QorMathVector now;
    if (FAILED(axis->GetDirection(now)) || (now - wanted).Norm() > 1e-12 * now.Norm())
      axis->SetDirection(QorMathDirection(wanted.GetX(), wanted.GetY(), wanted.GetZ()));
    return;
  }
  int sign = 1;
  prism->GetOrientedNormal(sign);
  if ((sign == 1 && side == 1) || (sign == -1 && side == 0)) prism->InvertDirection();
}
}  // namespace

int QorShfWallOnEdge_FD::Build()
{
  int result = 0;
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    const QorISpecObject_var feature = QorShmFather(c.feature);
    QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(feature));
    QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(feature));
    QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(c.feature));
    if (!data || !automatic || !generator) (new QorMfErrNullPointerAccess("QorIWallOnEdge"))->Throw(__FILE__, __LINE__);
    QorListValQorISpecObject_var edges;
    data->GetListOfSpecEdge(edges);
    if (edges.Size() == 0 || !edges[1]) QOR_SHF_UPDATE_FAIL("Build of WallOnEdge : no support edge.");
    QorISpecObject_var supportWall;
    data->GetSupportWall(edges[1], supportWall);
    int userBend = 0;
    data->GetUserBend(userBend);
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(feature));
    const QorISpecObject_var part = mechanical ? mechanical->GetPart() : QorISpecObject_var();
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(c.container));

    QorISpecObject_var wall = First(automatic, QorIWall::ClassName());
    if (!wall) {
      QorISpecObject_var plane, sketch;
      // A curved, missing or foreign edge draws no profile: nothing is made of it.
      if (!data->BuildProfileSketch(plane, sketch) || !sketch)
        QOR_SHF_UPDATE_FAIL("Build of WallOnEdge : the support edge is not a straight edge of a wall.");
      if (factory) factory->CreateWall(part, sketch, wall, 1);
      if (!wall) QOR_SHF_UPDATE_FAIL("Build of WallOnEdge : the wall was not created.");
      if (plane) QorIWall_var(static_cast<QorBaseUnknown*>(wall))->SetPlane(plane);
      QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->SetSketch(sketch);
      generator->AppendToResult(wall);
      if (QorIMechanicalFeature_var used{static_cast<QorBaseUnknown*>(sketch)}) used->SetUsedBy(wall);
    } else {
      // The profile put back on the support edge as it stands now; an edge that is no longer a straight
      // edge of the part leaves the wall as it was.
      QorShfEdgeAtWall at;
      if (!QorShfWallOnEdgeEdge(edges[1], QorShfWallOnEdgeFoldedInput(feature), at) || !at.straight)
        QOR_SHF_UPDATE_FAIL("Build of WallOnEdge : the support edge is not a straight edge of a wall.");
      QorISpecObject_var vs, ve;
      data->FeaturizeEdgeVertices(edges[1], vs, ve);
      if (vs && ve) {
        QorListValQorISpecObject_var vertices;
        vertices.Append(vs);
        vertices.Append(ve);
        data->SetListVertex(vertices);
      }
      QorISpecObject_var sketchFeature;
      QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->GetSketch(sketchFeature);
      // The projection of the edge takes the current support edge as its support.
      QorListValQorBaseUnknown_var projections = QorShfWallOnEdgeProjections(sketchFeature);
      if (projections.Size() > 0) {
        QorI2DOperator_var projection(projections[1]);
        if (projection && !(projection->GetInput() == edges[1]))
          if (QorIReplace_var replace{projections[1].Ptr()})
            replace->Replace("Support", static_cast<QorBaseUnknown*>(edges[1]));
      }
      QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
      double length = 0.0, o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
      if (sketch && data->ComputeSketchAxis(length, o, x, y)) {
        const QorMathPoint origin(o[0], o[1], o[2]);
        const QorMathDirection first(x[0], x[1], x[2]), second(y[0], y[1], y[2]);
        sketch->SetAbsoluteAxis(origin, first, second);
        // The wall's plane moved with the sketch (made when the wall has none).
        QorIWall_var generated(static_cast<QorBaseUnknown*>(wall));
        QorISpecObject_var plane;
        generated->GetPlane(plane);
        if (QorIWsmPlane_var moved{static_cast<QorBaseUnknown*>(plane)}) {
          moved->SetPlane(QorMathPlane(origin, first, second));
          plane->Update(QorIDomain_var());
        } else {
          data->CreateSketchPlane(edges[1], plane, FoldedResultIN(), c.container);
          if (plane) generated->SetPlane(plane);
        }
      }
    }
    if (!data->UpdateProfileSketch()) QOR_SHF_UPDATE_FAIL("Build of WallOnEdge : the profile could not be updated.");
    Orient(data, wall);

    QorISpecObject_var bend = First(automatic, QorIBend::ClassName());
    if (userBend == 1 && !bend && supportWall && factory) {
      factory->CreateBend(part, bend, 1);
      if (bend) {
        generator->AppendToResult(bend);
        QorIBend_var joint(static_cast<QorBaseUnknown*>(bend));
        if (joint && joint->SetWall1(supportWall) && joint->SetWall2(wall)) joint->ComputeOrientations();
      }
    } else if (userBend == 0 && bend) {
      generator->RemoveFromResult(bend);
    } else if (userBend == 1 && bend) {
      // The bend's orientations follow the wall as it now stands (a reversed profile turns its normal).
      QorIBend_var joint(static_cast<QorBaseUnknown*>(bend));
      if (joint && !joint->SetWall1(supportWall)) result = 1;
      else if (joint) joint->ComputeOrientations();
    }
    // The generated features are built here, after the profile they stand on.
    wall->Update(QorIDomain_var());
    if (QorISpecObject_var made = First(automatic, QorIBend::ClassName())) made->Update(QorIDomain_var());
    if (result == 0) QorShfBuildDone(c.feature);
  });
  return result;
}
