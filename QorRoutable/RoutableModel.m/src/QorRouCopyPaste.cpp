// Copy and paste of routable objects: nothing is added to a copy unless "ROUTABLE_CCP" is set and the
// copy breaks links ("QorSpecBreakLink"); a copied node takes its turn-radius and angle parameters
// along; a pasted segment or node is tied to no connection; a pasted reference connector gets its own
// copy of the source's geometry.
#include "Kernbase/QorEnv.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorRouConnectorGeometry.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

using namespace QorRouTools;

namespace {
// Adapts copy and paste for routable types, with one extension class per late type on top of the
// modeler's base classes. On copying, BoundaryExtract passes through this gate before the base
// class may extend the set of objects; a closed gate answers 0 and leaves the set as it is. On
// pasting, Update runs the base class first and then adjusts the pasted object, with no gate of
// its own. Connectors, nodes and segments adjust it; the other types keep the base behaviour.
bool Gate(const QorFormat* iFormat) { return QorGetEnv("ROUTABLE_CCP") && iFormat && iFormat->IsNamed("QorSpecBreakLink"); }

// Hands the base class's result through unchanged. The attribute is removed from the pasted object
// when that result is non-zero; after a 0 the object is left alone.
int DropNetwork(QorBaseUnknown* iPasted, int iResult)
{
  QorISpecObject_var s = Spec(iPasted);
  QorISpecAttribute_var a = Attr(s, "HasNetwork");
  if (iResult && a) s->RemoveAttribute(a);
  return iResult;
}
}  // namespace

// The gated BoundaryExtract shared by the classes below, apart from the node class, which adds
// objects of its own. Naming BASE explicitly calls the base version and not this override again.
#define QOR_ROU_GATED(BASE)                                                                                        \
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlready,       \
                      const QorFormat* iFormat) override                                                           \
  {                                                                                                                \
    return Gate(iFormat) ? BASE::BoundaryExtract(ioObjects, iAlready, iFormat) : 0;                                \
  }

// Besides the gate, gives a pasted reference connector its geometry in Update.
class QorERouConnectorCCP_SPEC : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorERouConnectorCCP_SPEC)
public:
  QOR_ROU_GATED(ObjectCCP_SPEC)
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat, QorListValQorBaseUnknown_var& iPasted) override
  {
    // The base update comes first: the steps below work on its outcome and are skipped if it
    // returns 0.
    int rc = ObjectCCP_SPEC::Update(iAssociations, iFormat, iPasted);
    QorBaseUnknown* pasted = GetImpl();
    QorBaseUnknown* source = iAssociations.WasAssociatedTo(pasted);
    // Objects without a recorded source, and connectors that are not reference sub-objects, end
    // here with the base result.
    if (!rc || !source || !IsRefSubObject(Spec(pasted))) return rc;
    QorGeoFactory_var from, to;
    QorGeometry_var element, copy;
    // Geometry that cannot be read, or a source that has none, does not fail the paste: rc is
    // returned as the base gave it.
    if (GetGeomFactory(source, from) != S_OK || GetCtrGeometry(from, source, element, 1) != S_OK || !element) return rc;
    // Two factories are needed: one reads the source's element, the other creates the copy.
    // Setting the source's element directly would tie the pasted connector to geometry of another
    // container.
    if (GetGeomFactory(pasted, to) != S_OK) return rc;
    // The copy in the pasted connector's document: the same element, made by that document's factory.
    if (TransformGeometry(QorMathTransformation(), to, element, copy) == S_OK)
      SetCtrGeometry(QorIMovable_var(), to, copy, pasted);
    // The outcome of copying the geometry is not reported; rc speaks for the base update alone.
    return rc;
  }
};
QOR_IMPLEMENT_CLASS(QorERouConnectorCCP_SPEC, ObjectCCP_SPEC, QorKindDataExtension, "RoutableConnector", "QorRoutable")
QOR_TIE(QorICutAndPastable, QorERouConnectorCCP_SPEC)

class QorERouNodeCCP_SPEC : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorERouNodeCCP_SPEC)
public:
  // Also the node's turn-radius and angle parameters, once each.
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlready,
                      const QorFormat* iFormat) override
  {
    if (!Gate(iFormat)) return 0;
    int rc = ObjectCCP_SPEC::BoundaryExtract(ioObjects, iAlready, iFormat);
    // A non-zero base result is passed on at once, so the parameters are added in a call where the
    // base returns 0.
    if (rc) return rc;
    // The records are read from the reference node, not from an instance of it.
    QorISpecObject_var ref = GetRefSubObject(Spec(GetImpl()));
    if (!ref) return 0;
    // The positions follow the value tables in QorRouEarlyData.cpp: link 3 of the IN record is
    // TurnRadius, link 1 of the OUT record is Angle. Reordering those tables means changing these
    // numbers too.
    for (auto [record, position] : {std::pair<const char*, int>{"NodeDataIN", 3}, {"NodeDataOUT", 1}}) {
      QorIEarlySpec_var r = Record(ref, record, false);
      // A missing record or an unset link gives a null object, which is skipped, so a node may
      // have either parameter, both or none.
      QorISpecObject_var p(r ? r->GetSpecObject(position) : nullptr, QorAdopt);
      if (!p) continue;
      // Searched by identity, since the selection may already contain the parameter.
      bool known = false;
      for (int i = 1; i <= ioObjects.Size() && !known; ++i) known = Same(ioObjects[i], p);
      if (!known) ioObjects.Append(QorBaseUnknown_var(p->GetImpl()));
    }
    return 0;
  }
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat, QorListValQorBaseUnknown_var& iPasted) override
  {
    // The base update is evaluated as the argument, so it is complete before DropNetwork looks at
    // the pasted node.
    return DropNetwork(GetImpl(), ObjectCCP_SPEC::Update(iAssociations, iFormat, iPasted));
  }
};
QOR_IMPLEMENT_CLASS(QorERouNodeCCP_SPEC, ObjectCCP_SPEC, QorKindDataExtension, "RoutableNode", "QorRoutable")
QOR_TIE(QorICutAndPastable, QorERouNodeCCP_SPEC)

class QorERouSegmentCCP_SPEC : public ObjectCCP_SPEC {
  // Same treatment of the network as for nodes, but no parameters are added on copying.
  QOR_DECLARE_CLASS(QorERouSegmentCCP_SPEC)
public:
  QOR_ROU_GATED(ObjectCCP_SPEC)
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat, QorListValQorBaseUnknown_var& iPasted) override
  {
    return DropNetwork(GetImpl(), ObjectCCP_SPEC::Update(iAssociations, iFormat, iPasted));
  }
};
QOR_IMPLEMENT_CLASS(QorERouSegmentCCP_SPEC, ObjectCCP_SPEC, QorKindDataExtension, "RoutableSegment", "QorRoutable")
QOR_TIE(QorICutAndPastable, QorERouSegmentCCP_SPEC)

class QorERouSectionCCP_SPEC : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorERouSectionCCP_SPEC)
public:
  // The gate is the one difference from the base class; pasting a section uses the inherited
  // Update.
  QOR_ROU_GATED(ObjectCCP_SPEC)
};
QOR_IMPLEMENT_CLASS(QorERouSectionCCP_SPEC, ObjectCCP_SPEC, QorKindDataExtension, "RoutableSection", "QorRoutable")
QOR_TIE(QorICutAndPastable, QorERouSectionCCP_SPEC)

// Strings, prisms and contours (one class per late type, the same behaviour).
#define QOR_ROU_CCP(C, BASE, TYPE)                                                                  \
  class C : public BASE {                                                                           \
    QOR_DECLARE_CLASS(C)                                                                            \
  public:                                                                                           \
    QOR_ROU_GATED(BASE)                                                                             \
  };                                                                                                \
  QOR_IMPLEMENT_CLASS(C, BASE, QorKindDataExtension, TYPE, "QorRoutable")                          \
  QOR_TIE(QorICutAndPastable, C)

QOR_ROU_CCP(QorERouObjectCCP_ASM, ObjectCCP_ASM, "RoutableString")
QOR_ROU_CCP(QorERouPrismCCP_ASM, ObjectCCP_ASM, "RoutablePrism")
QOR_ROU_CCP(QorERouContourCCP_ASM, ObjectCCP_ASM, "RoutableContour")
QOR_ROU_CCP(QorERouObjectCCP_EARLYSPEC, ObjectCCP_EARLYSPEC, "QorEarlySpecSegment")
QOR_ROU_CCP(QorERouNodeCCP_EARLYSPEC, ObjectCCP_EARLYSPEC, "QorEarlySpecNode")
QOR_ROU_CCP(QorERouPrismCCP_EARLYSPEC, ObjectCCP_EARLYSPEC, "QorEarlySpecPrism")
