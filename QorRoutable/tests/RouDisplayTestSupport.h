#pragma once
// Helpers of the routable display tests: accuracy settings, and measures of surfacic meshes.
#include "Kernbase/QorSettingRepository.h"
#include "QorVisualization/QorSurfacicRep.h"
#include "QorVisualization/QorVisAccuracy.h"

#include <cmath>
#include <functional>

// Sets the display accuracy for the life of the object (fixed mode with a sag, or proportional).
class RouScopedAccuracy {
public:
  RouScopedAccuracy(int iMode, double iValue)
  {
    QorSettingRepository* repo = QorSettingRepository::GetRepository(QorVisAccuracyRepository);
    repo->WriteSetting("AccuracyMode", &iMode);
    repo->WriteSetting(iMode ? "FixedAccuracy" : "ProportionalAccuracy", &iValue);
  }
  ~RouScopedAccuracy()
  {
    QorSettingRepository* repo = QorSettingRepository::GetRepository(QorVisAccuracyRepository);
    repo->RemoveSetting("AccuracyMode");
    repo->RemoveSetting("FixedAccuracy");
    repo->RemoveSetting("ProportionalAccuracy");
  }
};

// Calls iFn with the three vertices of every triangle of a face.
inline void RouForEachTriangle(const Qor3DFaceGP* iFace,
                               const std::function<void(const double*, const double*, const double*)>& iFn)
{
  const float* v = iFace->GetVertices();
  iFace->ForEachTriangle([&](int a, int b, int c) {
    double p[3][3];
    int o[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
      for (int d = 0; d < 3; ++d) p[k][d] = v[o[k] + d];
    iFn(p[0], p[1], p[2]);
  });
}

// Signed volume enclosed by the exact faces (level -1) or by one level of detail.
inline double RouMeshVolume(const QorSurfacicRep& iRep, int iLOD = -1)
{
  double volume = 0.0;
  auto add = [&](const double* a, const double* b, const double* c) {
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) /
              6.0;
  };
  if (iLOD < 0)
    for (int f = 0; f < iRep.GetGeomFaceCount(); ++f) RouForEachTriangle(iRep.GetGeomFace(f), add);
  else
    RouForEachTriangle(iRep.GetLOD(iLOD), add);
  return volume;
}

// No vertex or normal of the representation's faces is NaN or infinite.
inline bool RouMeshFinite(const QorSurfacicRep& iRep)
{
  auto finite = [](const Qor3DFaceGP* f) {
    for (int i = 0; i < f->GetVertexFloatCount(); ++i)
      if (!std::isfinite(f->GetVertices()[i])) return false;
    for (int i = 0; i < f->GetNormalFloatCount(); ++i)
      if (!std::isfinite(f->GetNormals()[i])) return false;
    return true;
  };
  for (int f = 0; f < iRep.GetGeomFaceCount(); ++f)
    if (!finite(iRep.GetGeomFace(f))) return false;
  for (int f = 0; f < iRep.GetLODCount(); ++f)
    if (!finite(iRep.GetLOD(f))) return false;
  return true;
}
