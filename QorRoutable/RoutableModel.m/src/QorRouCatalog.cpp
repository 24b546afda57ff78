// The routable catalogue "QorRoutable.feat": the section types and their dimension attributes.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
// Makes one start-up, a feature's type definition, in the catalogue. An empty parent name gives a
// root type. Otherwise the parent is looked up by name in the same catalogue, so it must have been
// created by an earlier call. The result is null when the creation fails, and BuildCatalog tests
// for that.
QorISpecObject_var StartUp(QorIContainer* iCatalog, const char* iName, const char* iParent)
{
  QorIContainer_var c(iCatalog);
  QorISpecObject_var parent;
  if (*iParent) {
    QorISpecObject* p = FindStartUp("QorISpecObject", iParent, iParent, c);
    parent = p;
    // The smart pointer holds its own reference by now, so the one handed back by the search is
    // given up here. The same is done below for the created start-up.
    if (p) p->Release();
  }
  QorISpecObject* s = CreateStartUp(iName, iName, "QorISpecObject", c, iParent, parent);
  QorISpecObject_var r(s);
  if (s) s->Release();
  return r;
}

// An iElement of 0 means a plain attribute; another value makes a list and gives the kind of its
// elements. "LineCtrs" passes tk_list and tk_specobject and takes the four-argument call, while
// "ContourSpecIsBroken" passes tk_boolean alone and takes the three-argument one. A null start-up
// is skipped.
void Add(const QorISpecObject_var& iStartUp, const char* iAttribute, int iKind, int iElement = 0)
{
  QorISpecAttribute* a = nullptr;
  if (iStartUp)
    a = iElement ? iStartUp->AddAttribute(iAttribute, iKind, iElement, 0) : iStartUp->AddAttribute(iAttribute, iKind, 0);
  if (a) a->Release();
}

void Link(const QorISpecObject_var& iStartUp, const char* iAttribute) { Add(iStartUp, iAttribute, tk_specobject); }
}  // namespace

class QorRouCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog)
  {
    // The order of these calls matters: StartUp finds a parent by name, so "RoutableSection" has
    // to exist before the round and rectangular sections that derive from it. The same holds for
    // the longer chains, such as ASMPRODUCT, RoutableString, RoutableSegmentsString.
    QorISpecObject_var section = StartUp(iCatalog, "RoutableSection", "");
    QorISpecObject_var round = StartUp(iCatalog, "RoutableRoundSection", "RoutableSection");
    QorISpecObject_var rect = StartUp(iCatalog, "RoutableRectSection", "RoutableSection");
    // Strings are products; their sub-objects are aggregated by the string's reference product.
    QorISpecObject_var product = StartUp(iCatalog, "ASMPRODUCT", "");
    QorISpecObject_var string = StartUp(iCatalog, "RoutableString", "ASMPRODUCT");
    QorISpecObject_var segments = StartUp(iCatalog, "RoutableSegmentsString", "RoutableString");
    QorISpecObject_var sub = StartUp(iCatalog, "RoutableSubObject", "");
    QorISpecObject_var segment = StartUp(iCatalog, "RoutableSegment", "RoutableSubObject");
    QorISpecObject_var node = StartUp(iCatalog, "RoutableNode", "RoutableSubObject");
    QorISpecObject_var connector = StartUp(iCatalog, "QorConnector", "");
    QorISpecObject_var routableConnector = StartUp(iCatalog, "RoutableConnector", "QorConnector");
    // The attributes of these types are added at the end of the method, once the contour and
    // connection types have passed their own tests too.
    if (!section || !round || !rect || !product || !string || !segments || !sub || !segment || !node || !connector ||
        !routableConnector)
      return E_FAIL;
    QorISpecObject_var contour = StartUp(iCatalog, "RoutableContour", "ASMPRODUCT");
    QorISpecObject_var loop = StartUp(iCatalog, "RoutableLinesLoop", "RoutableContour");
    QorISpecObject_var rectangle = StartUp(iCatalog, "RoutableRectangle", "RoutableContour");
    QorISpecObject_var prism = StartUp(iCatalog, "RoutablePrism", "ASMPRODUCT");
    if (!contour || !loop || !rectangle || !prism) return E_FAIL;
    Add(contour, "LineCtrs", tk_list, tk_specobject);
    Add(contour, "ContourSpecIsBroken", tk_boolean);
    Add(rectangle, "RectangleDimensions", tk_list, tk_double);
    Add(prism, "PositiveContours", tk_list, tk_specobject);
    Add(prism, "NegativeContours", tk_list, tk_specobject);
    Link(prism, "PrismData");
    QorISpecObject_var platformConnection = StartUp(iCatalog, "QorConnection", "");
    QorISpecObject_var connection = StartUp(iCatalog, "RoutableConnection", "QorConnection");
    QorISpecObject_var network = StartUp(iCatalog, "RoutableNetworkConnection", "RoutableConnection");
    QorISpecObject_var branch = StartUp(iCatalog, "RoutableBranchConnection", "RoutableNetworkConnection");
    QorISpecObject_var end = StartUp(iCatalog, "RoutableEndConnection", "RoutableNetworkConnection");
    QorISpecObject_var part = StartUp(iCatalog, "RoutablePartConnection", "RoutableNetworkConnection");
    QorISpecObject_var aec = StartUp(iCatalog, "RoutableAECPartConnection", "RoutableNetworkConnection");
    if (!platformConnection || !connection || !network || !branch || !end || !part || !aec) return E_FAIL;
    // A single link, which the branch connection reads back at position 0. The connector lists
    // below are read from position 1.
    Link(branch, "CnxMasterLineConnector");
    // The place in the list carries the meaning. An end connection reads the line connector at 1
    // and the point connector at 2; a part connection reads the alignment at 1, the face at 2 and
    // the orientation at 3.
    Add(end, "CnxMasterConnectors", tk_list, tk_specobject);
    Add(part, "CnxMasterConnectors", tk_list, tk_specobject);
    // The connector can be given by this external link or by the number below, which is looked up
    // in the document of "CnxMasterAECProduct".
    Add(aec, "CnxMasterAECConnector", tk_external);
    Add(aec, "CnxMasterAECConnectorNumber", tk_integer);
    Link(aec, "CnxMasterAECProduct");
    Add(routableConnector, "TpkTag", tk_integer);
    Add(routableConnector, "_CtrGeometry", tk_list, tk_double);
    Link(routableConnector, "FromNetwork");
    Link(segment, "SegmentDataIN");
    Link(segment, "SegmentDataOUT");
    Link(node, "NodeDataIN");
    Link(node, "NodeDataOUT");
    Add(string, "HasNodes", tk_list, tk_component);
    Add(string, "HasSection", tk_component);
    Add(string, "VisuMode", tk_integer);
    Add(string, "_Connectors", tk_list, tk_component);
    Add(segments, "HasSegments", tk_list, tk_component);
    // Put on the common parent, so segments and nodes both inherit it. With "FromNetwork" on the
    // connectors it forms the back-links by which a connection finds its slave side, and which it
    // strips when it is deleted.
    Link(sub, "HasNetwork");
    Link(round, "QorRouOutsideDiameter");
    Link(rect, "QorRouOutsideWidth");
    Link(rect, "QorRouOutsideHeight");
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouCatalog, QorBaseUnknown, QorKindCodeExtension, "QorRoutable.feat", "QorRoutable")
QOR_TIE(QorICatalogBuilder, QorRouCatalog)
