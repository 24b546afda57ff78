// Tools of the builds: bodies of features, naming labels of faces, the dimension display.
#include "QorShfTools.h"

#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorDimensions.h"

#include <cstdlib>
#include <set>
#include <string>

namespace {
// The sheet-metal feature a component belongs to; the feature itself when it is one.
QorISpecObject_var Owning(const QorISpecObject_var& iFeature)
{
  if (!iFeature || QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))) return iFeature;
  QorISpecObject_var father = QorShmFather(iFeature);
  return father ? father : iFeature;
}

QorBrpScope* ScopeOf(const QorISpecObject_var& iElement)
{
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iElement));
  return element ? element->GetScope() : nullptr;
}

bool TopBottomLabel(const std::string& iLabel) { return !iLabel.empty() && (iLabel[0] == '1' || iLabel[0] == '2'); }

// The creating tags written in a cell's identities ("T<tag>|...").
std::set<unsigned int> CreatingTags(const QorBrpScope* iScope, const QorCell* iCell)
{
  std::set<unsigned int> tags;
  if (!iScope) return tags;
  for (const std::string& id : iScope->GetIdentities(iCell))
    if (id.size() > 1 && id[0] == 'T') tags.insert(static_cast<unsigned int>(std::strtoul(id.c_str() + 1, nullptr, 10)));
  return tags;
}
}  // namespace

int QorShfTools::GetBody(const QorISpecObject_var& iFeature, QorBody_var& oBody)
{
  oBody = QorBody_var(iFeature ? QorMfGetResultBody(iFeature) : nullptr);
  return oBody ? 1 : 0;
}

void QorShfTools::UpdateDimOf(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var owner = Owning(iFeature);
  if (!owner) return;
  QorIDimVisualization_var visualization(static_cast<QorBaseUnknown*>(owner));
  QorIDimProvider_var provider(QorIContainer_var(owner->GetFeatContainer(), QorAdopt).Ptr());
  if (visualization && provider) visualization->Register(provider);
}

int QorShfTools::IsATopBottomFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oTopBottom)
{
  oTopBottom = 0;
  QorBrpScope* scope = ScopeOf(iElement);
  if (!scope || !iFace) return 0;
  const std::vector<std::string> labels = scope->GetLabels(iFace);
  if (labels.empty()) return 0;
  for (const std::string& label : labels)
    if (TopBottomLabel(label)) oTopBottom = 1;
  return 1;
}

HRESULT QorShfTools::analyseFace(QorFace* iFace, const QorISpecObject_var& iElement, unsigned char& oNamed,
                                 unsigned char& oBySheetMetal, unsigned char& oTopBottom)
{
  oNamed = oBySheetMetal = oTopBottom = 0;
  QorBrpScope* scope = ScopeOf(iElement);
  if (!scope) return E_FAIL;
  if (!iFace) return S_OK;
  const std::vector<std::string> labels = scope->GetLabels(iFace);
  oNamed = labels.empty() ? 0 : 1;
  for (const std::string& label : labels)
    if (TopBottomLabel(label)) oTopBottom = 1;
  for (unsigned int tag : CreatingTags(scope, iFace)) {
    QorISpecObject_var maker(QorMfFindSpecObject(tag, static_cast<QorBaseUnknown*>(iElement)), QorAdopt);
    if (!maker) continue;
    if (maker->IsSubTypeOf("ShmSubRoot") || QorIShmMember_var(static_cast<QorBaseUnknown*>(maker))) oBySheetMetal = 1;
  }
  return S_OK;
}

