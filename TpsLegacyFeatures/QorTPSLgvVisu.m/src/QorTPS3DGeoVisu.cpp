// 3D display of tolerancing sets, TTRS and tolerances of legacy models, steered by the browser's switches:
// a set shows its tolerances (each annotation laid into the plane the model's user database gives it) and
// the faces of its related surfaces in the browser's colour.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorIUnknownList.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorSettingRepository.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTPSLgvBinding.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "TpsLegacyFeatures/QorTPS3DGeoVisu.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"
#include "QorTPSVisuTools.h"

// Builds the 3D reps of legacy tolerancing objects through one display extension per kind of
// object. A set gathers the reps of its tolerances and of its related faces by asking each
// object's own QorI3DGeoVisu through RepOf. A tolerance adds the reps of its children, then lays
// each of its annotations into the plane found by QorTPSAnnotationPlane. The legacy reads address
// the current model, so both BuildRep methods make the right model current before reading.
int QorTPSVisuTol3DState = 1;
// Both switches show their part at 0 and start at 1, so the set's two bags stay empty until the
// switches are changed.
int QorTPSVisuRelatedState = 1;

using QorTPSLgv::kCurrentModel;
using QorTPSLgv::Orvex;
using namespace QorTPSVisuTools;

namespace {

QorRep* RepOf(QorBaseUnknown* iObject)
{
  QorI3DGeoVisu_var visu(iObject);
  return !!visu ? visu->GetRep() : nullptr;
}

}  // namespace

// Returns 1 with all three outputs filled, or 0 with none of them touched. The element is looked
// up in the current model, which the caller has to set beforehand.
int QorTPSAnnotationPlane(int32_t iElement, QorMathPointf& oOrigin, QorMathDirectionf& oFirst,
                          QorMathDirectionf& oSecond)
{
  int32_t model = kCurrentModel, zero = 0, handle = 0, error = 0;
  gmuppl("TXTCSPC ", &error, 8);
  gmbrjc(&model, &zero, &handle, &error);
  double p[9];
  for (int32_t j = 1; j <= 9; ++j) {
    // The index counts from 1 while p counts from 0. The two closing 8s in the call are the
    // lengths of the blank-padded names.
    int32_t code = 178, one = 1, index = j, unused = 0;
    error = 0;
    gmbrat(&model, &iElement, &code, &handle, "REQUPLF ", &one, "RTBPLF  ", &index, &unused, &p[j - 1], &error, 8, 8);
    // A plane read only in part would mix in stale values: no plane.
    if (error) return 0;
  }
  for (double v : p)
    if (!std::isfinite(v)) return 0;
  // The nine values form a 3 by 3 table read row by row: the first column is the origin, the
  // second and third are the two directions. The first direction is therefore p[1], p[4], p[7].
  double u[3] = {p[1], p[4], p[7]}, v[3] = {p[2], p[5], p[8]};
  double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]), lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Directions of no length are refused before the division below.
  if (!(lu > 1e-12) || !(lv > 1e-12)) return 0;
  for (int i = 0; i < 3; ++i) u[i] /= lu, v[i] /= lv;
  double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // For unit vectors the length of the cross product is the sine of their angle, so parallel or
  // opposite directions span no plane. (2,0,0) with (0,3,0) gives 1 and passes; (2,0,0) with
  // (-5,0,0) gives 0 and fails. A right angle is not required.
  if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) < 1e-9) return 0;
  oOrigin = QorMathPointf(float(p[0]), float(p[3]), float(p[6]));
  oFirst = QorMathDirectionf(QorMathDirection(u[0], u[1], u[2]));
  oSecond = QorMathDirectionf(QorMathDirection(v[0], v[1], v[2]));
  return 1;
}

// ---------------------------------------------------------------------------------------------------------
class QorTPS3DGeoVisuSet : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS3DGeoVisuSet)
public:
  QorTPS3DGeoVisuSet() { QorTPSPurifyProbe("QorTPS3DGeoVisuSet", 1); }
  ~QorTPS3DGeoVisuSet() override
  {
    // The administrator is kept from one BuildRep to the next and given back only here.
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(_administrator);
    QorTPSPurifyProbe("QorTPS3DGeoVisuSet", 0);
  }
  // A copy would share the administrator pointer and release it a second time.
  QorTPS3DGeoVisuSet(const QorTPS3DGeoVisuSet&) = delete;
  QorTPS3DGeoVisuSet& operator=(const QorTPS3DGeoVisuSet&) = delete;
  QorRep* BuildRep() override;

private:
  void AddRelatedSurfaces(Qor3DBagRep* ioBag);
  // Null until a BuildRep call gets past the display state test and obtains one.
  TPSLgvAdministrator* _administrator = nullptr;
};
QOR_IMPLEMENT_CLASS(QorTPS3DGeoVisuSet, QorExtIVisu, QorKindDataExtension, "Qor_*TOLERANC_TOLP", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorTPS3DGeoVisuSet, "Qor_*TOLERANC_TOLA")
QOR_TIE(QorI3DGeoVisu, QorTPS3DGeoVisuSet)

QorRep* QorTPS3DGeoVisuSet::BuildRep()
{
  // A null result means that the set has no display at all, unlike the bag with two empty sub-bags
  // returned when only the contents are switched off.
  if (QorTPSVisuState != 0) return nullptr;
  // Fetched once; after a failed attempt the next call tries again.
  if (!_administrator) _administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(GetImpl());
  if (!_administrator || !_administrator->projectValid || !QorFrmEditor::GetCurrentEditor()) return nullptr;
  auto* result = new Qor3DBagRep;
  auto* tolerances = new Qor3DBagRep;
  // The faces get a bag of their own so that the browser's colour is not set on the tolerances.
  auto* related = new Qor3DBagRep;
  if (ShowsModelContent()) {
    MakeModelCurrent(_administrator->key ? _administrator->key->object : GetImpl());
    ResetDraftingPRJ(2);
    if (QorTPSVisuTol3DState == 0) {
      for (TPSLgvToleranceLink* l = _administrator->toleranceLinks; l; l = l->next) {
        // Datum targets and datum systems are left out of the set's tolerances.
        if (!l->object || !!QorITPSDatumTarget_var(l->object) || !!QorITPSDatumSystem_var(l->object)) continue;
        if (QorRep* rep = RepOf(l->object)) {
          tolerances->AddChild(rep);
          // Reconnect disconnects before it connects, so building the set again does not pile up
          // connections to the same tolerance.
          Reconnect(GetImpl(), l->object);
        }
      }
    }
    if (QorTPSVisuRelatedState == 0) AddRelatedSurfaces(related);
    ResetDraftingPRJ(0);
  }
  result->AddChild(tolerances);
  result->AddChild(related);
  return result;
}

void QorTPS3DGeoVisuSet::AddRelatedSurfaces(Qor3DBagRep* ioBag)
{
  // Only links whose element reads without error and has category 1 contribute faces; the others
  // are passed over and the loop goes on.
  for (TPSLgvTTRSLink* l = _administrator->ttrsLinks; l; l = l->next) {
    int32_t model = kCurrentModel, element = l->element, cls = 0, category = 0, rank = 0, composition = 0;
    int32_t status = 0, error = 0;
    if ((gt3rcl(&model, &element, &cls, &category, &rank, &composition, &status, &error) & 1) || error) continue;
    if (category != 1) continue;
    QorITPSTTRSServices* services = QorTPSLgvDataAdministrator::GetTTRSServicesInstance();
    QorITTRS_var ttrs(l->object);
    QorIUnknownList* faces = nullptr;
    if (services && !!ttrs && SUCCEEDED(services->GetSurfaces(ttrs.operator->(), QorTPSGeometricElements, &faces)) &&
        faces) {
      int count = 0;
      faces->Count(&count);
      for (int i = 0; i < count; ++i) {
        IUnknown* face = nullptr;
        // Item counts from 0, unlike the lists numbered from 1 elsewhere here. The reference it
        // hands out is released below, and this early exit has none to release.
        if (FAILED(faces->Item(i, &face)) || !face) continue;
        if (QorRep* rep = RepOf(static_cast<QorBaseUnknown*>(face))) ioBag->AddChild(rep);
        face->Release();
      }
    }
    // Released outside the success branch, so a list set by a call that reported failure is let go
    // as well.
    if (faces) faces->Release();
    if (services) services->Release();
  }
  // Red is the colour when the settings repository is not available.
  unsigned int red = 255, green = 0, blue = 0;
  if (QorSettingRepository* settings = QorSettingRepository::GetRepository("QorTPSBrowser")) {
    settings->ReadSetting("color1", &red);
    settings->ReadSetting("color2", &green);
    settings->ReadSetting("color3", &blue);
  }
  ioBag->SetColorRGBA(int(red), int(green), int(blue), 255);
  ioBag->SetInheritanceMode(4);
}

// ---------------------------------------------------------------------------------------------------------
class QorTPS3DGeoVisuTTRS : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS3DGeoVisuTTRS)
public:
  QorTPS3DGeoVisuTTRS() { QorTPSPurifyProbe("QorTPS3DGeoVisuTTRS", 1); }
  ~QorTPS3DGeoVisuTTRS() override { QorTPSPurifyProbe("QorTPS3DGeoVisuTTRS", 0); }
  // A TTRS draws nothing of its own but still yields a bag; its faces are shown by the set, in
  // AddRelatedSurfaces.
  QorRep* BuildRep() override { return new Qor3DBagRep; }
};
QOR_IMPLEMENT_CLASS(QorTPS3DGeoVisuTTRS, QorBaseUnknown, QorKindDataExtension, "Qor_*TOLERANC_SING", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorTPS3DGeoVisuTTRS, "Qor_*TOLERANC_PROF")
QOR_TIE(QorI3DGeoVisu, QorTPS3DGeoVisuTTRS)

// ---------------------------------------------------------------------------------------------------------
class QorTPS3DGeoVisuTole : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS3DGeoVisuTole)
public:
  QorTPS3DGeoVisuTole() { QorTPSPurifyProbe("QorTPS3DGeoVisuTole", 1); }
  ~QorTPS3DGeoVisuTole() override { QorTPSPurifyProbe("QorTPS3DGeoVisuTole", 0); }
  QorRep* BuildRep() override;
};
QOR_IMPLEMENT_CLASS(QorTPS3DGeoVisuTole, QorExtIVisu, QorKindDataExtension, "Qor_151_1", "TpsLegacyFeatures")
QOR_TIE(QorI3DGeoVisu, QorTPS3DGeoVisuTole)

QorRep* QorTPS3DGeoVisuTole::BuildRep()
{
  auto* result = new Qor3DBagRep;
  QorImplementationOrvex* orvex = Orvex(GetImpl());
  // Without an Orvex implementation the element is 0, and the result then holds just the reps of
  // the children.
  int32_t element = orvex ? orvex->GetJele() : 0;
  MakeModelCurrent(GetImpl());
  QorINavigateModel_var navigation(GetImpl());
  if (!!navigation) {
    // The list returned by GetChildren is owned here and freed at the end of the block.
    std::unique_ptr<QorListValQorBaseUnknown_var> children(navigation->GetChildren());
    for (int i = children ? children->Size() : 0; i >= 1; --i)
      if (QorRep* rep = RepOf((*children)[i].Ptr())) result->AddChild(rep);
  }
  if (!element) return result;
  int32_t model = kCurrentModel, error = 0, annotations[11] = {}, count = 0;
  std::vector<int32_t> elements;
  // The count is clamped to the size of the array before copying: 14 would give 11 elements and a
  // negative count none.
  if (!(gt3rg2(&model, &element, annotations, &count, &error) & 1) && !error)
    elements.assign(annotations, annotations + std::min<int32_t>(std::max<int32_t>(count, 0), 11));
  // Starts at a value other than 1, so the test below passes only if the call itself has written
  // 1.
  int32_t hasAnchors = 10, pointed[2] = {}, anchors[2] = {}, anchorCount = 0, further[4] = {}, furtherCount = 0;
  error = 0;
  t3grptz(&model, &element, &hasAnchors, pointed, anchors, &anchorCount, further, &furtherCount, &error);
  if (error == 0 && hasAnchors == 1)
    elements.insert(elements.end(), further, further + std::min<int32_t>(std::max<int32_t>(furtherCount, 0), 4));
  EnsureAnnotationDrawer();
  QorModelIdentificator ident(GetImpl());
  QorITPSFilteredElement_var mark(GetImpl());
  // Only an object that carries the filter mark and answers 0 counts as filtered out; one without
  // the mark is displayed normally.
  const bool filteredOut = !!mark && mark->IsFiltered() == 0;
  for (int32_t a : elements) {
    if (!a) continue;
    QorMathPointf origin;
    QorMathDirectionf first, second;
    // An annotation without a usable plane is dropped while the others are still drawn.
    if (!QorTPSAnnotationPlane(a, origin, first, second)) continue;
    auto* annotation = new Qor2DAnnotationRep(ident, a, 1, nullptr);
    // The annotation is a flat 2D rep; this wrapper places it in space with the plane's origin and
    // two directions.
    auto* placed = new Qor2DTo3DRep(annotation, origin, first, second);
    // The mode is set on the annotations alone, so the reps of the children added above keep their
    // own.
    if (filteredOut) placed->SetShowMode(1, 0);
    result->AddChild(placed);
  }
  return result;
}
