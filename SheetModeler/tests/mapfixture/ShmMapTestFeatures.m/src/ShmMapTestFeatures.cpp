/*
 * Gives the sheet-metal mapping code a made-up part to work on, with features whose answers come
 * from plain records instead of real modelling. A static registry ties a record to each spec
 * object, and a second static object holds the part's nodes and links. Data extensions on the late
 * types MapTestFeat, MapTestComp, MapTestGeom and MapTestEdgeRef look up the record of the object
 * they extend and answer interface calls from it. A caller creates features and helpers, fills in
 * their records and the part's links, and then runs the mapping. Both statics outlive a single
 * test, so ShmMapTestReset has to separate one test from the next.
 */
#include "ShmMapTestFeatures.h"

#include "QorIExtrude.h"
#include "QorIFlange.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIRolledWall.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmMapFactory.h"
#include "QorShmMapServices.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

#include "QorIFlangeTie.h"
#include "QorIShmFeatureTie.h"
#include "QorIShmMapServicesTie.h"

#include <map>

namespace {
// The key is a raw pointer that holds no reference, so a record stays until ShmMapTestReset even
// if its object is gone, and an object later placed at the same address would find it.
std::map<QorBaseUnknown*, ShmMapTestData>& Registry()
{
  // Allocated once and never deleted, so handles kept in the records are not released by static
  // destruction at process exit, when the modeler may already be down.
  static auto* registry = new std::map<QorBaseUnknown*, ShmMapTestData>;
  return *registry;
}
}  // namespace

// Looking up an unknown object inserts a default record, so this never fails. The reference stays
// valid while other records are added, because std::map does not move its elements, but not after
// ShmMapTestReset.
ShmMapTestData& ShmMapTestDataOf(const QorISpecObject_var& iFeature) { return Registry()[iFeature.Ptr()]; }

ShmMapTestPart& ShmMapTestPartDef()
{
  static auto* part = new ShmMapTestPart;
  return *part;
}

// Record references taken earlier dangle after this call. A reference from ShmMapTestPartDef stays
// usable, since that object is assigned over and not replaced.
void ShmMapTestReset()
{
  Registry().clear();
  ShmMapTestPartDef() = ShmMapTestPart();
}

// Each call appends the new feature to the part's nodes, so creation order fixes the index that
// links and softLinks use: the first feature after a reset is 0, the next 1.
QorISpecObject_var ShmMapTestCreate(const QorIContainer_var& iContainer)
{
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", "MapTestFeat", "MapTestFeat", iContainer), QorAdopt);
  // The start-up is built only when the lookup finds none. Its attributes are added before
  // MakeDefinitionReady so that the instances made from it carry them.
  if (!startUp) {
    startUp = QorISpecObject_var(
        CreateStartUp("MapTestFeat", "MapTestFeat", "QorISpecObject", iContainer, "", QorISpecObject_var()), QorAdopt);
    QorISpecAttribute_var(startUp->AddAttribute("ListTransfo", 23, 0), QorAdopt);
    QorISpecAttribute_var(startUp->AddAttribute("MapTestComponent", 26, 0), QorAdopt);
    startUp->MakeDefinitionReady();
  }
  QorISpecObject_var feature(startUp->Instanciate("", iContainer, 0), QorAdopt);
  // The container itself must answer QorIShmMapFactory, as the transformation list is created
  // through it.
  QorIShmMapFactory_var factory(static_cast<QorBaseUnknown*>(iContainer.Ptr()));
  QorISpecObject_var list = factory->CreateListTransfo(iContainer);
  QorISpecAttribute_var(feature->GetAttribute("ListTransfo"), QorAdopt)->SetSpecObject(list.Ptr(), 0, 0, 0);
  // The list is kept twice: as the feature's ListTransfo attribute, and in the record, which is
  // where ShmMapTestRequirements reads it.
  ShmMapTestDataOf(feature).list = QorIShmMapListTransfo_var(list);
  ShmMapTestPartDef().nodes.push_back(feature);
  return feature;
}

// The type passed in decides which extensions answer for the helper, for example MapTestGeom for a
// body or sketch. Helpers do not become nodes of the part.
QorISpecObject_var ShmMapTestCreateHelper(const QorIContainer_var& iContainer, const char* iType,
                                          const QorISpecObject_var& iOwner)
{
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", iType, iType, iContainer), QorAdopt);
  if (!startUp) {
    startUp = QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", iContainer, "", QorISpecObject_var()),
                                 QorAdopt);
    startUp->MakeDefinitionReady();
  }
  QorISpecObject_var helper(startUp->Instanciate("", iContainer, 0), QorAdopt);
  // The owner must have a MapTestComponent attribute, as features from ShmMapTestCreate do. This
  // does not fill the component field of the owner's record, which ShmMapTestSheetFeature reads,
  // so the caller sets that separately.
  if (iOwner)
    QorISpecAttribute_var(iOwner->GetAttribute("MapTestComponent"), QorAdopt)->SetSpecObject(helper.Ptr(), 0, 0, 0);
  return helper;
}

// The flattening services of the test features.
class ShmMapTestServices : public QorShmMapServices {
  // Nothing is overridden, so a MapTestFeat runs the inherited QorShmMapServices code itself.
  QOR_DECLARE_CLASS(ShmMapTestServices)
};
QOR_IMPLEMENT_CLASS(ShmMapTestServices, QorShmMapServices, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIShmMapServices, ShmMapTestServices)

// The mapping requirements of the test features, from their data.
class ShmMapTestRequirements : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ShmMapTestRequirements)
public:
  int GetTransfoType(int& oType)
  {
    oType = 0;
    return 1;
  }
  // The graph describes the whole part, whichever feature is asked.
  int GetMapGraph(QorShmGraph* ioGraph)
  {
    const ShmMapTestPart& part = ShmMapTestPartDef();
    // Kept parallel to part.nodes, so a link {0, 2} joins the graph nodes of the first and third
    // features. The indices are not checked and must be below the number of nodes.
    std::vector<QorShmGraphNode*> nodes;
    for (const QorISpecObject_var& f : part.nodes) {
      QorShmGraphNode* n = nullptr;
      ioGraph->AddNode(f, n);
      nodes.push_back(n);
    }
    // Results are multiplied, so one 0 makes the total 0 while the remaining links are still
    // added: 1, 0, 1 gives 0. A part without links gives 1.
    int rc = 1;
    for (const auto& [a, b] : part.links) rc *= ioGraph->AddLink(nodes[a], nodes[b]);
    for (const auto& [n, targets] : part.softLinks) {
      QorListPtrQorShmGraphNode list;
      for (int t : targets) list.Append(nodes[t]);
      rc *= ioGraph->AddSoftLink(nodes[n], &list);
    }
    return rc;
  }
  int GetAxis(QorMathAxis& oAxis)
  {
    oAxis = Data().axis;
    return 1;
  }
  int GetThickness(double& oThickness)
  {
    // Zero whatever the record holds; the record's thickness is served by ShmMapTestParameters and
    // ShmMapTestFlange.
    oThickness = 0.0;
    return 1;
  }
  int GetTopFaces(QorListPtrQorFace&) { return 0; }
  int GetBottomFaces(QorListPtrQorFace&) { return 0; }
  int GetWall1(QorISpecObject_var& oWall)
  {
    oWall = Data().wall1;
    return 1;
  }
  int GetWall2(QorISpecObject_var& oWall)
  {
    oWall = Data().wall2;
    return 1;
  }
  int GetBendAngle(double& oAngle)
  {
    oAngle = Data().angle;
    return 1;
  }
  int GetBendLength(double& oLength)
  {
    oLength = Data().length;
    return 1;
  }
  int GetFirstOrientation(int& oOrientation)
  {
    oOrientation = 1;
    return 1;
  }
  int GetSecondOrientation(int& oOrientation)
  {
    oOrientation = 1;
    return 1;
  }
  int IsALinkedFace(QorFace*, const QorISpecObject_var&, unsigned char& oLinked)
  {
    oLinked = 0;
    return 1;
  }
  int GetListTransfo(QorIShmMapListTransfo_var& oList)
  {
    oList = Data().list;
    return 1;
  }
  // The list holding the feature's last transformation: the lists of the graph's features in order.
  int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oList)
  {
    // Cleared first, so a failed search leaves a null handle and not the caller's old list.
    oList = QorIShmMapListTransfo_var();
    const std::vector<QorISpecObject_var>& nodes = ShmMapTestPartDef().nodes;
    // Searching from the newest node makes the latest list win: if the lists of nodes 0 and 2 both
    // hold a transformation of this feature, the list of node 2 is returned.
    for (auto f = nodes.rbegin(); f != nodes.rend(); ++f) {
      QorIShmMapListTransfo_var list = ShmMapTestDataOf(*f).list;
      QorIShmMapTransfo_var t;
      if (list && list->GetTransfo(iFeature, t)) {
        oList = list;
        return 1;
      }
    }
    return 0;
  }
  int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
  {
    QorIShmMapListTransfo_var list;
    // The search only proves that a transformation exists, so it is fetched again from the list
    // found. Without a list, the second call is skipped and oTransfo is left as it was.
    return GetListTransfo(iFeature, list) && list->GetTransfo(iFeature, oTransfo) ? 1 : 0;
  }

private:
  // Going through QorISpecObject_var gives the same kind of pointer that ShmMapTestDataOf uses as
  // its key.
  ShmMapTestData& Data() { return ShmMapTestDataOf(QorISpecObject_var(GetImpl())); }
};
QOR_IMPLEMENT_CLASS(ShmMapTestRequirements, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIShmMapRequirements, ShmMapTestRequirements)

// Rolled wall, extrusion and sheet-metal parameters of the test features (the feature is its own parameters
// feature); operations the mapping does not read answer 0.
#define SHM_MAP_TEST_STUB(R, N, P, A, Q) \
  virtual R N P Q { return R(); }

class ShmMapTestRolledStubs : public QorExtensionAdapter {
public:
  // The interface's operation list is expanded into virtual stubs returning R(), which is 0 for
  // int. They sit in a base class because a stub and a real answer with the same signature could
  // not share one class.
  QorIRolledWall_OPS(SHM_MAP_TEST_STUB)
};
class ShmMapTestRolled : public ShmMapTestRolledStubs {
  QOR_DECLARE_CLASS(ShmMapTestRolled)
public:
  int GetShePart(QorISpecObject_var& oShePart) override
  {
    oShePart = QorISpecObject_var(GetImpl());
    return 1;
  }
  // Answers with the record's rho, not with its thickness field.
  int GetThickness(double& oRadius) override { return Get(Data().rho, oRadius); }
  int GetExtrusionExtent(double& oRadius) override { return Get(Data().extent, oRadius); }
  int GetLimitsDistance(double& oAngle) override { return Get(Data().theta, oAngle); }

private:
  static int Get(double iValue, double& oValue)
  {
    oValue = iValue;
    return 1;
  }
  ShmMapTestData& Data() { return ShmMapTestDataOf(QorISpecObject_var(GetImpl())); }
};
// The base named here is QorExtensionAdapter, since the stub class between them has no
// QOR_DECLARE_CLASS of its own.
QOR_IMPLEMENT_CLASS(ShmMapTestRolled, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIRolledWall, ShmMapTestRolled)

class ShmMapTestExtrudeStubs : public QorExtensionAdapter {
public:
  QorIExtrude_OPS(SHM_MAP_TEST_STUB)
};
class ShmMapTestExtrude : public ShmMapTestExtrudeStubs {
  QOR_DECLARE_CLASS(ShmMapTestExtrude)
public:
  int GetExtrudeLength1(double& oLength) override
  {
    oLength = ShmMapTestDataOf(QorISpecObject_var(GetImpl())).e1;
    return 1;
  }
  int GetExtrudeLength2(double& oLength) override
  {
    oLength = ShmMapTestDataOf(QorISpecObject_var(GetImpl())).e2;
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(ShmMapTestExtrude, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIExtrude, ShmMapTestExtrude)

class ShmMapTestParametersStubs : public QorExtensionAdapter {
public:
  QorISheetMetalParameters_OPS(SHM_MAP_TEST_STUB)
};
class ShmMapTestParameters : public ShmMapTestParametersStubs {
  QOR_DECLARE_CLASS(ShmMapTestParameters)
public:
  // ShmMapTestRolled::GetShePart returns the feature itself, so asking that result for its
  // parameters arrives here and reads the same record.
  int GetThickness(double& oThickness) override
  {
    oThickness = ShmMapTestDataOf(QorISpecObject_var(GetImpl())).thickness;
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(ShmMapTestParameters, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorISheetMetalParameters, ShmMapTestParameters)

// Flange data of the test features; their folded component.
class ShmMapTestFlangeStubs : public QorExtensionAdapter {
public:
  QorIFlange_LIST(SHM_MAP_TEST_STUB)
};
class ShmMapTestFlange : public ShmMapTestFlangeStubs {
  QOR_DECLARE_CLASS(ShmMapTestFlange)
public:
  int GetThickness(double& oThickness) override
  {
    oThickness = Data().thickness;
    return 1;
  }
  int GetReferenceDirection(QorMathDirection& oDirection) override
  {
    oDirection = Data().reference;
    return 1;
  }
  int GetListGuideCurve(QorListValQorISpecObject_var& oCurves) override
  {
    // Guides that were never set give an empty list, still with a result of 1.
    oCurves = Data().guides;
    return 1;
  }
  int GetSketchProfile(QorISpecObject_var& oProfile) override
  {
    oProfile = Data().sketch;
    return 1;
  }
  int GetSweepDirection(double& oValue) override
  {
    oValue = Data().sweep;
    return 1;
  }
  int GetOrientThickFlange(int& oOrientation) override
  {
    oOrientation = 1;
    return 1;
  }

private:
  ShmMapTestData& Data() { return ShmMapTestDataOf(QorISpecObject_var(GetImpl())); }
};
QOR_IMPLEMENT_CLASS(ShmMapTestFlange, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIFlange, ShmMapTestFlange)

class ShmMapTestSheetFeatureStubs : public QorExtensionAdapter {
public:
  QorIShmFeature_LIST(SHM_MAP_TEST_STUB)
};
class ShmMapTestSheetFeature : public ShmMapTestSheetFeatureStubs {
  QOR_DECLARE_CLASS(ShmMapTestSheetFeature)
public:
  int GetComponent(QorShmViewKind iView, QorISpecObject_var& oComponent) override
  {
    // Any view other than the folded one clears the output and returns 0, as does a record whose
    // component was not set.
    oComponent = iView == QorShmViewFolded ? ShmMapTestDataOf(QorISpecObject_var(GetImpl())).component : QorISpecObject_var();
    return oComponent ? 1 : 0;
  }
};
QOR_IMPLEMENT_CLASS(ShmMapTestSheetFeature, QorExtensionAdapter, QorKindDataExtension, "MapTestFeat", "ShmMapTest")
QOR_TIE(QorIShmFeature, ShmMapTestSheetFeature)

class ShmMapTestComponent : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ShmMapTestComponent)
public:
  // Reads the component's own record, not the feature's. The chain is feature record to component,
  // component record to result, result record to body, and each link must be filled in by the
  // caller.
  int GetResultIN(QorShmViewKind, QorISpecObject_var& oResult)
  {
    oResult = ShmMapTestDataOf(QorISpecObject_var(GetImpl())).result;
    return oResult ? 1 : 0;
  }
  int GetResultOUT(QorShmViewKind, QorISpecObject_var&) { return 0; }
  int GetDual(QorISpecObject_var&) { return 0; }
  QorShmViewKind GetViewType() { return QorShmViewFolded; }
};
QOR_IMPLEMENT_CLASS(ShmMapTestComponent, QorExtensionAdapter, QorKindDataExtension, "MapTestComp", "ShmMapTest")
QOR_TIE(QorIShmComponent, ShmMapTestComponent)

// A result or a sketch: its body, scope and axis from the test's data.
class ShmMapTestGeometry : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ShmMapTestGeometry)
public:
  QorBody* GetBody() { return Data().body; }
  QorListValQorBaseUnknown_var GetBodies()
  {
    QorListValQorBaseUnknown_var l;
    // Without a body the list stays empty and does not hold a null entry.
    if (Data().body) l.Append(QorBaseUnknown_var(Data().body));
    return l;
  }
  // Null when the record has no scope or its scope is not a QorBrpScope.
  QorBrpScope* GetScope() { return dynamic_cast<QorBrpScope*>(Data().scope); }
  HRESULT SetResult(const QorListValQorBaseUnknown_var&) { return E_NOTIMPL; }
  HRESULT GetAxis(QorMathPoint& oOrigin, QorMathDirection& oH, QorMathDirection& oV)
  {
    const QorMathAxis& a = Data().sketchAxis;
    oOrigin = a.GetOrigin();
    oH = a.GetFirstDirection();
    oV = a.GetSecondDirection();
    return S_OK;
  }
  // The object is its own sketch, so one MapTestGeom helper can serve as both the geometry and the
  // axis holder.
  QorISpecObject_var GetSketch() { return QorISpecObject_var(GetImpl()); }

private:
  ShmMapTestData& Data() { return ShmMapTestDataOf(QorISpecObject_var(GetImpl())); }
};
QOR_IMPLEMENT_CLASS(ShmMapTestGeometry, QorExtensionAdapter, QorKindDataExtension, "MapTestGeom", "ShmMapTest")
QOR_TIE(QorIGeometricalElement, ShmMapTestGeometry)
QOR_TIE(QorI2DAxis, ShmMapTestGeometry)

// An edge reference designating the cells the test gives it.
class ShmMapTestEdgeRef : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ShmMapTestEdgeRef)
public:
  HRESULT GetCells(const QorISpecObject_var&, QorListPtr<QorCell>& oCells, QorRawCollint& oOrientations)
  {
    // Cells and orientations are appended in step, so three cells add three entries of 1. The
    // caller's lists are not emptied first, and a record without cells adds nothing but still
    // gives S_OK.
    for (QorCell* c : ShmMapTestDataOf(QorISpecObject_var(GetImpl())).cells) {
      oCells.Append(c);
      oOrientations.Append(1);
    }
    return S_OK;
  }
  // Answers 0 even when compared with itself.
  int IsSame(const QorBaseUnknown_var&) { return 0; }
  int IsResolvable(const QorISpecObject_var&) { return 1; }
};
QOR_IMPLEMENT_CLASS(ShmMapTestEdgeRef, QorExtensionAdapter, QorKindDataExtension, "MapTestEdgeRef", "ShmMapTest")
QOR_TIE(QorIMfRedge, ShmMapTestEdgeRef)
