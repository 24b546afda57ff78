// 3D representation of a legacy face from its mesh.
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LegacyModel/QorLgvFaces.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorSurfacicRep.h"

namespace {

// The element carrying the mesh of an object: a bound face, or the face of a face object.
const Lgv::Element* MeshedElement(QorBaseUnknown* object)
{
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  if (!impl) impl = object;
  Lgv::Model* model = nullptr;
  int32_t element = 0;
  if (auto* orvex = dynamic_cast<QorImplementationOrvex*>(impl)) {
    model = Lgv::Session::Get().FindModel(orvex->GetSlot());
    element = orvex->GetJele();
  } else if (auto* surface = dynamic_cast<QorModelSurface*>(impl)) {
    model = Lgv::Session::Get().FindModelByNumber(surface->GetModelNumber());
    element = surface->GetJele();
  } else if (auto* face = dynamic_cast<QorSolSurfacicElement*>(impl)) {
    model = Lgv::Session::Get().FindModelByNumber(face->GetModelNumber());
    element = face->GetJeleFace();
  }
  const Lgv::Element* e = model ? model->Find(element) : nullptr;
  return e && !e->meshVertices.empty() ? e : nullptr;
}

}  // namespace

// Only objects whose face carries a mesh answer QorI3DGeoVisu.
QOR_EXPORT int QorLgvHasMesh(QorBaseUnknown* iObject, const IID&)
{
  return MeshedElement(iObject) ? 1 : 0;
}

class QorLgvFaceVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorLgvFaceVisu)
public:
  QorRep* BuildRep() override
  {
    const Lgv::Element* e = MeshedElement(GetImpl());
    if (!e) return nullptr;
    auto* rep = new QorSurfacicRep;
    std::vector<float> vertices = e->meshVertices;
    std::vector<int> triangles(e->meshTriangles.begin(), e->meshTriangles.end());
    rep->AddGeomFace(new Qor3DFaceGP(std::move(vertices), std::vector<float>(), std::move(triangles)), nullptr);
    return rep;
  }
};
QOR_IMPLEMENT_CLASS(QorLgvFaceVisu, QorExtIVisu, QorKindDataExtension, "Qor_24_1", "LegacyModelVisu")
QOR_EXTENSION_OF(QorLgvFaceVisu, "QorModelSurface")
QOR_EXTENSION_OF(QorLgvFaceVisu, "QorSolFsur")
QOR_TIE(QorI3DGeoVisu, QorLgvFaceVisu)
QOR_PRECONDITION(QorLgvFaceVisu, QorI3DGeoVisu, QorLgvHasMesh)

// The 3D display of a legacy model, from its master: the meshed faces of its solids, then its annotation sets
// (each set shows its own content), in element order.
class QorLgvMasterVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorLgvMasterVisu)
public:
  QorRep* BuildRep() override
  {
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
    Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
    if (!model) return nullptr;
    auto* bag = new Qor3DBagRep;
    std::vector<int32_t> shown;
    for (int32_t type : {24, 1003})
      for (const auto& [n, e] : model->elements)
        if (e.type == type) shown.push_back(n);
    for (int32_t n : shown) {
      QorBaseUnknown* member = QorIABindInterface(n, IID_QorI3DGeoVisu, model->slot);
      if (!member) continue;
      if (QorRep* rep = static_cast<QorI3DGeoVisu*>(member)->GetRep()) bag->AddChild(rep);
      member->Release();
    }
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorLgvMasterVisu, QorExtIVisu, QorKindDataExtension, "Qor_1000_1", "LegacyModelVisu")
QOR_TIE(QorI3DGeoVisu, QorLgvMasterVisu)
