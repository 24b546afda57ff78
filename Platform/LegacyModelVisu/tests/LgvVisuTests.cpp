// Faces of legacy models drawn from their meshes.
#include <gtest/gtest.h>

#include "LegacyModel/QorLgvBinding.h"
#include "LegacyModel/QorLgvFaces.h"
#include "LgvFixture.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorSurfacicRep.h"

namespace {

TEST(LgvFaceVisu, FacesWithAMeshAreDrawn)
{
  // The session outlives a single test, so models left open by an earlier one are closed before
  // the fixture builds its own.
  Lgv::Session::Get().CloseAll();
  LgvFixture f;
  // Four corners of a 10 by 10 square, split into two triangles that share the edge between
  // vertices 1 and 2: 4 x 3 = 12 floats and 2 x 3 = 6 indices, the sizes checked below.
  int32_t meshed = f.face({0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}, {0, 1, 2, 1, 3, 2});
  int32_t bare = f.face();
  int32_t slot = f.build();
  // Bound objects find their model by slot, but the surface services' face objects find it by this
  // number.
  int32_t number = QorIAModel::FromSlot(slot)->GetQorIAMnum();
  QorBaseUnknown_var face(QorIABindInterface(meshed, "QorBaseUnknown", slot), QorAdopt);
  QorBaseUnknown_var other(QorIABindInterface(bare, "QorBaseUnknown", slot), QorAdopt);
  QorI3DGeoVisu_var visu(face);
  ASSERT_TRUE(visu);
  EXPECT_FALSE(QorI3DGeoVisu_var(other)) << "a face without mesh has no representation";
  auto* rep = dynamic_cast<QorSurfacicRep*>(visu->BuildRep());
  ASSERT_NE(rep, nullptr);
  ASSERT_EQ(rep->GetGeomFaceCount(), 1);
  EXPECT_EQ(rep->GetGeomFace(0)->GetTriangles().size(), 6u);
  EXPECT_EQ(rep->GetGeomFace(0)->GetVertexFloatCount(), 12);
  delete rep;
  // The face objects of the surface services draw the same mesh.
  auto* surface = new QorModelSurface(number, meshed);
  auto* solidFace = new QorSolFsur(number, {1, 0, 0}, meshed);
  auto* none = new QorModelSurface(number, bare);
  EXPECT_TRUE(QorI3DGeoVisu_var(surface));
  EXPECT_TRUE(QorI3DGeoVisu_var(solidFace));
  EXPECT_FALSE(QorI3DGeoVisu_var(none));
  surface->Release();
  solidFace->Release();
  none->Release();
  // Closed with its model: nothing to draw.
  Lgv::Session::Get().CloseAll();
  // The visu is still held, but BuildRep looks the model up again at each call and finds none for
  // the slot.
  EXPECT_EQ(visu->BuildRep(), nullptr);
}

TEST(LgvFaceVisu, TheMasterShowsTheMeshedFacesOfItsModel)
{
  Lgv::Session::Get().CloseAll();
  LgvFixture f;
  f.face({0, 0, 0, 10, 0, 0, 0, 10, 0}, {0, 1, 2});
  // This face has no mesh, so it fails the precondition of QorI3DGeoVisu and the master skips it:
  // three faces give two children.
  f.face();
  f.face({0, 0, 1, 10, 0, 1, 0, 10, 1}, {0, 1, 2});
  int32_t slot = f.build();
  QorBaseUnknown_var master(QorIABindInterface(1, "QorBaseUnknown", slot), QorAdopt);
  QorI3DGeoVisu_var visu(master);
  ASSERT_TRUE(visu);
  QorRep* rep = visu->BuildRep();
  ASSERT_NE(rep, nullptr);
  ASSERT_EQ(rep->GetChildCount(), 2);
  EXPECT_NE(dynamic_cast<QorSurfacicRep*>(rep->GetChild(1)), nullptr);
  rep->Destroy();
  Lgv::Session::Get().CloseAll();
}

}  // namespace
