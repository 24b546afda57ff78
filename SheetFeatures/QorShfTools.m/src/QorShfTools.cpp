// Walking back through a part's features, the part-level services of the feature family and the
// pass-through results of patterns.
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorIFlange.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorShmGraph.h"
#include "QorShmLinkedCellAttr.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmMapTools.h"
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

QorShfTools::~QorShfTools() = default;

namespace {
QorISpecObject_var Previous(const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  return mechanical ? mechanical->GetPreviousFeature() : QorISpecObject_var();
}

bool Answers(const QorISpecObject_var& iFeature, const char* iInterface)
{
  void* out = nullptr;
  if (!iFeature || FAILED(iFeature->QueryInterface(iInterface, &out)) || !out) return false;
  static_cast<QorBaseUnknown*>(out)->Release();
  return true;
}
}  // namespace

namespace {
// The features before iFeature answering iInterface, nearest first (iFeature itself when it answers; the
// features an automatic feature generated; then those before the feature that generated iFeature), each given
// to iVisit until it answers true. True when it did.
bool WalkBack(const QorISpecObject_var& iFeature, const char* iInterface,
              const std::function<bool(const QorISpecObject_var&)>& iVisit)
{
  // Steps back as Previous does, one child of the body at a time from the feature's place among them (found
  // once, not again at every step).
  QorINewDescendants_var children;
  int at = 0;
  for (QorISpecObject_var x = iFeature; x;) {
    if (Answers(x, iInterface)) {
      if (iVisit(x)) return true;
    } else {
      QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(x));
      QorListValQorISpecObject_var generated;
      if (automatic) (void)automatic->ListGeneratedFeatures(iInterface, generated);
      for (int k = 1; k <= generated.Size(); ++k)
        if (iVisit(generated[k])) return true;
    }
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(x));
    if (!mechanical) break;
    if (!children) {
      children = QorINewDescendants_var(static_cast<QorBaseUnknown*>(mechanical->GetMechanicalFather()));
      if (!children) break;
      at = children->GetChildPosition(static_cast<QorBaseUnknown*>(x));
    }
    x = QorISpecObject_var();
    while (!x && --at >= 1) {
      QorBaseUnknown* c = children->GetChild(at);
      x = QorISpecObject_var(c);
      if (c) c->Release();
    }
  }
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var generator = sheetMetal ? sheetMetal->GetGeneratorFeature() : QorISpecObject_var();
  QorISpecObject_var before = generator ? Previous(generator) : QorISpecObject_var();
  return before && WalkBack(before, iInterface, iVisit);
}
}  // namespace

int QorShfTools::GetPreviousFeaturesList(const QorISpecObject_var& iFeature, const char* iInterface,
                                         QorListValQorISpecObject_var& ioList)
{
  WalkBack(iFeature, iInterface, [&](const QorISpecObject_var& f) {
    ioList.Append(f);
    return false;
  });
  return 1;
}

QorISpecObject_var QorShfTools::GetShePartService(const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  if (!mechanical) return QorISpecObject_var();
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(mechanical->GetPart()));
  return part ? part->GetSheetMetalParametersFeature() : QorISpecObject_var();
}

QorListValQorISpecObject_var QorShfTools::GetChildFeaturesService(const QorUnicodeString& iType,
                                                                  const QorISpecObject_var& iFeature,
                                                                  const QorISpecObject_var& iOwner)
{
  QorListValQorISpecObject_var found;
  QorINewDescendants_var children(static_cast<QorBaseUnknown*>(iOwner ? iOwner : iFeature));
  QorListValQorBaseUnknown_var* list = children ? children->ListChildren("QorISpecObject") : nullptr;
  for (int i = 1; list && i <= list->Size(); ++i) {
    QorISpecObject_var child(static_cast<QorBaseUnknown*>((*list)[i]));
    if (child && child->IsSubTypeOf(iType)) found.Append(child);
  }
  delete list;
  return found;
}

QorBody_var QorShfTools::GetBody(const QorISpecObject_var& iFeature, const QorUnicodeString& iAttribute)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iAttribute);
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(QorShmHeld(a)));
  return element ? QorBody_var(element->GetBody()) : QorBody_var();
}

namespace {
QorISpecObject_var Wall(const QorIBend_var& iBend, int (QorIBend::*iGetter)(QorISpecObject_var&))
{
  QorISpecObject_var wall;
  (iBend.operator->()->*iGetter)(wall);
  return wall;
}
}  // namespace

int QorShfTools::GetMapGraph(const QorISpecObject_var& iFeature, QorShmGraph* ioGraph, const QorISpecObject_var& iRoot)
{
  if (!ioGraph || !iFeature) return 0;
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(GetShePartService(iFeature)));
  if (!parameters) return 0;
  QorISpecObject_var root = iRoot;
  if (!root) parameters->GetReferenceFeature(root);
  if (!root) return 0;
  const QorUnicodeString type = root->GetType();
  if (!(type == QorUnicodeString("Wall") || type == QorUnicodeString("RolledWall"))) return 0;
  QorListValQorISpecObject_var nearestFirst;
  QorShfTools().GetPreviousFeaturesList(iFeature, "QorIShmMapRequirements", nearestFirst);
  std::vector<QorISpecObject_var> features;
  for (int i = nearestFirst.Size(); i >= 1; --i) features.push_back(nearestFirst[i]);
  // The root leads the first root of the graph.
  const auto isRoot = [&](const QorISpecObject_var& f) { return f->IsEqual(root); };
  if (std::none_of(features.begin(), features.end(), isRoot)) features.insert(features.begin(), root);
  std::stable_partition(features.begin(), features.end(), isRoot);

  int status = 1;
  std::vector<QorShmGraphNode*> nodes;
  // Each feature's node by its object, the first where one stands twice.
  std::unordered_map<const QorBaseUnknown*, QorShmGraphNode*> byObject;
  for (const QorISpecObject_var& f : features) {
    QorShmGraphNode* node = nullptr;
    status *= ioGraph->AddNode(f, node);
    nodes.push_back(node);
    byObject.emplace(f->GetImpl(), node);
  }
  auto nodeOf = [&](const QorISpecObject_var& iWall) -> QorShmGraphNode* {
    const auto found = iWall ? byObject.find(iWall->GetImpl()) : byObject.end();
    return found == byObject.end() ? nullptr : found->second;
  };
  for (std::size_t i = 0; i < features.size(); ++i) {
    QorIBend_var bend(static_cast<QorBaseUnknown*>(features[i]));
    if (!bend) continue;
    QorShmGraphNode* first = nodeOf(Wall(bend, &QorIBend::GetWall1));
    QorShmGraphNode* second = nodeOf(Wall(bend, &QorIBend::GetWall2));
    // A wall without node leaves the bend unlinked on its side: the graph is incomplete.
    status = first ? status * ioGraph->AddLink(first, nodes[i]) : 0;
    status = second ? status * ioGraph->AddLink(nodes[i], second) : 0;
  }
  // A flange hangs softly on the features that carry its guide edges.
  for (std::size_t i = 0; i < features.size(); ++i) {
    QorIFlange_var flange(static_cast<QorBaseUnknown*>(features[i]));
    if (!flange) continue;
    QorListValQorISpecObject_var supports;
    status *= flange->GetGuideEdges(supports);
    QorListPtrQorShmGraphNode targets;
    bool all = true;
    for (int k = 1; k <= supports.Size(); ++k) {
      QorShmGraphNode* support = nodeOf(supports[k]);
      if (support) targets.Append(support);
      else all = false;
    }
    if (!all) status = 0;
    else if (targets.Size() > 0) status *= ioGraph->AddSoftLink(nodes[i], &targets);
  }
  return status;
}

int QorShfTools::GetListTransfo(const QorISpecObject_var& iFeature, const QorISpecObject_var& iLinked,
                                QorIShmMapListTransfo_var& oList)
{
  oList = QorIShmMapListTransfo_var();
  if (!iFeature || !iLinked) return 0;
  // The nearest list placing iLinked: the walk stops there.
  const bool found = WalkBack(iFeature, "QorIShmMapRequirements", [&](const QorISpecObject_var& f) {
    QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(f));
    QorIShmMapListTransfo_var list;
    if (requirements) requirements->GetListTransfo(list);
    QorIShmMapTransfo_var transfo;
    if (!list || !list->GetTransfo(iLinked, transfo) || !transfo) return false;
    oList = list;
    return true;
  });
  return found ? 1 : 0;
}

int QorShfTools::GetTransfo(const QorISpecObject_var& iFeature, const QorISpecObject_var& iLinked,
                            QorIShmMapTransfo_var& oTransfo)
{
  oTransfo = QorIShmMapTransfo_var();
  QorIShmMapListTransfo_var list;
  return GetListTransfo(iFeature, iLinked, list) && list->GetTransfo(iLinked, oTransfo) && oTransfo ? 1 : 0;
}

int QorShfTools::IsALinkedFace(QorFace* iFace, const QorISpecObject_var&, unsigned char& oLinked)
{
  oLinked = 0;
  if (!iFace) return 0;
  QorCell_var linked;
  QorShmTopoAttrTools::GetLinkedCell(QorGeoFactory_var(iFace->GetContainer()), QorCell_var(iFace), linked);
  oLinked = linked ? 1 : 0;
  return 1;
}

int QorShfTools::GetPreviousSupport(const QorISpecObject_var& iFeature, QorISpecObject_var& oSupport)
{
  oSupport = QorISpecObject_var();
  for (QorISpecObject_var x = iFeature; x && !oSupport; x = Previous(x)) {
    if (Answers(x, "QorIShmMapRequirements")) {
      oSupport = x;
      break;
    }
    QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(x));
    QorListValQorISpecObject_var generated;
    if (automatic && SUCCEEDED(automatic->ListGeneratedFeatures("QorIShmMapRequirements", generated)) &&
        generated.Size() > 0)
      oSupport = generated[generated.Size()];
  }
  return 1;
}

int QorShfTools::BuildDummyFeature(const QorISpecObject_var& iFeature)
{
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iFeature));
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(iFeature));
  if (!results || !report) return 0;
  QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  QorGeoFactory* factory = part ? part->GetGeometricContainer() : nullptr;
  if (!factory) return 0;
  const QorIContainer_var scopes = part->GetScopeContainer();
  for (const QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    QorISpecObject_var in = results->GetResultIN(view);
    QorISpecObject_var out = results->GetResultOUT(view);
    if (!out) continue;
    QorMfDeleteScope(scopes, out);
    QorBody_var copy(factory->CreateBody());
    QorBody_var source(in ? QorMfGetResultBody(in) : nullptr);
    if (source && view == QorShmViewFlat) {
      QorShmTopoTools::CopyBody(source, copy);
    } else if (source) {
      QorShmMapTools::AddDomains(container, source, copy, QorISpecObject_var(), nullptr);
      copy->Complete();
    }
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    if (in) inputs.Append(in), keys.Append(MfKeyNone());
    report->CreateProcReport(inputs, keys, 2, out);
    report->StoreProcReport(copy.Ptr(), 0, 2, out);
  }
  return 1;
}

namespace {
// The father's children in order up to the stop feature (all when it is not among them), of the late type
// or all when the type is empty; an automatic feature stands for its generated walls, then its bends.
QorListValQorISpecObject_var FeaturesUpTo(const QorUnicodeString& iType, const QorISpecObject_var& iFather,
                                          const QorISpecObject_var& iStop)
{
  QorListValQorISpecObject_var found;
  QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(iFather));
  if (!descendants) return found;
  const bool any = iType.IsEmpty();
  auto appendOnce = [&](const QorISpecObject_var& iChild) {
    for (int k = 1; k <= found.Size(); ++k)
      if (found[k] == iChild) return;
    found.Append(iChild);
  };
  for (int i = 1; i <= descendants->GetChildrenCount(); ++i) {
    QorISpecObject_var child(descendants->GetChild(i));
    if (!child) continue;
    QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(child));
    if (automatic) {
      for (const char* kind : {"Wall", "Bend"}) {
        if (!any && !(iType == kind)) continue;
        QorListValQorISpecObject_var generated;
        automatic->ListGeneratedFeatures(kind[0] == 'W' ? "QorIWall" : "QorIBend", generated);
        for (int k = 1; k <= generated.Size(); ++k) appendOnce(generated[k]);
      }
    } else if (any || child->GetType() == iType) {
      appendOnce(child);
    }
    if (iStop && child == iStop) break;
  }
  return found;
}
}  // namespace

QorListValQorISpecObject_var QorShfTools::GetFeaturesService(const QorUnicodeString& iType,
                                                             const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetPart() : QorISpecObject_var()));
  if (!part) return QorListValQorISpecObject_var();
  QorISpecObject_var body(static_cast<QorBaseUnknown*>(part->GetMainTool()));
  return FeaturesUpTo(iType, body, iFeature);
}
