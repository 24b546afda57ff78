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
#include <string>
#include <unordered_map>
#include <vector>

QorShfTools::~QorShfTools() = default;

namespace {
QorISpecObject_var Previous(const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  return mechanical ? mechanical->GetPreviousFeature() : QorISpecObject_var();
}

bool Answers(QorBaseUnknown* iFeature, const char* iInterface)
{
  void* out = nullptr;
  if (!iFeature || FAILED(iFeature->QueryInterface(iInterface, &out)) || !out) return false;
  static_cast<QorBaseUnknown*>(out)->Release();
  return true;
}
}  // namespace

namespace {
// The walks back under way on this thread (a visit may walk again).
int& Walks()
{
  thread_local int walks = 0;
  return walks;
}

// A father's children as the walks back read them: what each answers is asked once while the father keeps the
// same children (its change stamp and the children themselves, compared at each walk). The interfaces walked
// answer by a feature's type alone (none has a precondition).
class ChildIndex {
public:
  // The index of iFather's children, null for an object outside the engine.
  static ChildIndex* Of(QorBaseUnknown* iFather)
  {
    thread_local std::unordered_map<const QorBaseUnknown*, ChildIndex> indices;
    thread_local std::vector<QorBaseUnknown*> now;
    if (!iFather || !QorSpecPeekChildren(iFather, now)) return nullptr;
    const QorBaseUnknown* key = iFather->GetImpl();
    // Keys are never dereferenced: a father gone leaves an entry that nothing matches but its address. They
    // are dropped, when many, by an outermost walk only (a walk within a visit keeps those in use).
    if (indices.size() >= 64 && !indices.count(key) && Walks() == 1) indices.clear();
    ChildIndex& index = indices[key];
    const unsigned long long stamp = QorSpecGetChangeStamp(iFather);
    if (index._stamp != stamp || index._children != now) {
      index._children.swap(now);
      index._stamp = stamp;
      index._answers.clear();
    }
    return &index;
  }
  // Whether the child at a position (1-based) answers iInterface.
  bool Answers(int iPosition, const char* iInterface)
  {
    auto found = std::find_if(_answers.begin(), _answers.end(), [&](const auto& a) { return a.first == iInterface; });
    if (found == _answers.end())
      found = _answers.insert(_answers.end(), {iInterface, std::vector<unsigned char>(_children.size())});
    unsigned char& known = found->second[size_t(iPosition - 1)];
    if (!known) known = ::Answers(_children[size_t(iPosition - 1)], iInterface) ? 2 : 1;
    return known == 2;
  }
  int Size() const { return int(_children.size()); }
  QorISpecObject_var Feature(int iPosition) { return QorISpecObject_var(_children[size_t(iPosition - 1)]); }

private:
  std::vector<QorBaseUnknown*> _children;
  unsigned long long _stamp = 0;
  std::vector<std::pair<std::string, std::vector<unsigned char>>> _answers; // per position: 0 not asked, 1 no, 2 yes
};

// iFeature given to iVisit when it answers iInterface, else the features it generated that answer, until iVisit
// answers true. True when it did.
bool VisitOne(const QorISpecObject_var& iFeature, bool iAnswers, bool iAutomatic, const char* iInterface,
              const std::function<bool(const QorISpecObject_var&)>& iVisit)
{
  if (iAnswers) return iVisit(iFeature);
  QorIShmAutoFeature_var automatic(iAutomatic ? static_cast<QorBaseUnknown*>(iFeature) : nullptr);
  QorListValQorISpecObject_var generated;
  if (automatic) (void)automatic->ListGeneratedFeatures(iInterface, generated);
  for (int k = 1; k <= generated.Size(); ++k)
    if (iVisit(generated[k])) return true;
  return false;
}

// The features before iFeature answering iInterface, nearest first (iFeature itself when it answers; the
// features an automatic feature generated; then those before the feature that generated iFeature), each given
// to iVisit until it answers true. True when it did.
bool WalkBack(const QorISpecObject_var& iFeature, const char* iInterface,
              const std::function<bool(const QorISpecObject_var&)>& iVisit)
{
  if (!iFeature) return false;
  struct Walking {
    Walking() { ++Walks(); }
    ~Walking() { --Walks(); }
  } walking;
  if (VisitOne(iFeature, Answers(iFeature, iInterface), true, iInterface, iVisit)) return true;
  // Steps back as Previous does, one child of the body at a time from the feature's place among them, while
  // the children are mechanical features.
  if (QorIMechanicalFeature_var mechanical{static_cast<QorBaseUnknown*>(iFeature)}) {
    QorISpecObject_var father = mechanical->GetMechanicalFather();
    QorINewDescendants_var children(static_cast<QorBaseUnknown*>(father));
    ChildIndex* index = children ? ChildIndex::Of(static_cast<QorBaseUnknown*>(father)) : nullptr;
    const int at = index ? children->GetChildPosition(static_cast<QorBaseUnknown*>(iFeature)) : 0;
    for (int p = std::min(at, index ? index->Size() + 1 : 0) - 1; p >= 1; --p) {
      if (!index->Answers(p, "QorISpecObject")) continue;
      const bool answers = index->Answers(p, iInterface),
                 automatic = !answers && index->Answers(p, "QorIShmAutoFeature");
      if ((answers || automatic) && VisitOne(index->Feature(p), answers, automatic, iInterface, iVisit)) return true;
      if (!index->Answers(p, "QorIMechanicalFeature")) break;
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

namespace {
// The root of a feature's map graph: the given one, else the part's reference wall; null when the part has no
// sheet-metal parameters or no reference wall, or the root is no wall or rolled wall.
QorISpecObject_var MapRoot(const QorISpecObject_var& iFeature, const QorISpecObject_var& iRoot)
{
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iFeature)));
  if (!parameters) return {};
  QorISpecObject_var root = iRoot;
  if (!root) parameters->GetReferenceFeature(root);
  if (!root) return {};
  const QorUnicodeString type = root->GetType();
  if (!(type == QorUnicodeString("Wall") || type == QorUnicodeString("RolledWall"))) return {};
  return root;
}
} // namespace

bool QorShfTools::IsMapRoot(const QorISpecObject_var& iFeature)
{
  const QorISpecObject_var root = iFeature ? MapRoot(iFeature, QorISpecObject_var()) : QorISpecObject_var();
  return root && root->IsEqual(iFeature);
}

int QorShfTools::GetMapGraph(const QorISpecObject_var& iFeature, QorShmGraph* ioGraph, const QorISpecObject_var& iRoot)
{
  if (!ioGraph || !iFeature) return 0;
  const QorISpecObject_var root = MapRoot(iFeature, iRoot);
  if (!root) return 0;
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
  std::vector<bool> bends(features.size());
  for (std::size_t i = 0; i < features.size(); ++i) {
    QorIBend_var bend(static_cast<QorBaseUnknown*>(features[i]));
    if (!bend) continue;
    bends[i] = true;
    QorShmGraphNode* first = nodeOf(Wall(bend, &QorIBend::GetWall1));
    QorShmGraphNode* second = nodeOf(Wall(bend, &QorIBend::GetWall2));
    // A wall without node leaves the bend unlinked on its side: the graph is incomplete.
    status = first ? status * ioGraph->AddLink(first, nodes[i]) : 0;
    status = second ? status * ioGraph->AddLink(nodes[i], second) : 0;
  }
  // A flange hangs softly on the features that carry its guide edges.
  for (std::size_t i = 0; i < features.size(); ++i) {
    QorIFlange_var flange(static_cast<QorBaseUnknown*>(bends[i] ? nullptr : features[i].Ptr()));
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
