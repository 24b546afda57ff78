// Reference and instance sub-objects of routable products.
#include "QorRouStringTopology.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
// Compares the implementation objects, because two handles on one object can be different
// interface pointers. A null on either side gives false, so two nulls are not the same.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

// The bound also ends a walk over links that form a loop, which would otherwise never stop.
const int kMaxChain = 10000;  // reference chains longer than this are taken as broken
}  // namespace

QorISpecObject_var FindClass(const char* iTypeName, const QorIContainer_var& iContainer)
{
  if (!iTypeName || !iContainer) return QorISpecObject_var();
  return QorISpecObject_var(FindStartUp("QorISpecObject", iTypeName, iTypeName, iContainer), QorAdopt);
}

// Follows the reference links upwards and returns the last feature before the startup. For
// instance -> A -> B -> startup it returns B, and for a feature placed directly on its startup it
// returns the feature itself. A null result means null input, no startup, or a chain that breaks
// off or exceeds kMaxChain.
QorISpecObject_var GetRefSubObject(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return iFeature;
  QorISpecObject_var startup = QorISpecObject_var(iFeature->GetStartUp(), QorAdopt);
  if (!startup) return QorISpecObject_var();
  QorISpecObject_var current = iFeature;
  QorISpecObject_var next = QorISpecObject_var(current->GetReference(), QorAdopt);
  for (int guard = 0; next && guard < kMaxChain; ++guard) {
    // The second test also stops the walk at a startup other than the feature's own; without it
    // the walk could run past that one and return a startup as if it were a sub-object.
    if (Same(next, startup) || next->IsStartUp()) return current;
    current = next;
    next = QorISpecObject_var(current->GetReference(), QorAdopt);
  }
  return QorISpecObject_var();
}

int IsRefSubObject(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var r = GetRefSubObject(iFeature);
  return r && Same(r, iFeature) ? 1 : 0;
}

// Goes the opposite way to GetRefSubObject: from a reference down to its instance under iFather.
// When no instance matches it returns iReference itself, so callers get null only for a null
// reference and can't take the result as proof that an instance exists.
QorISpecObject_var GetInstSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iReference)
{
  if (!iReference) return iReference;
  QorListValQorISpecObject_var* all = QorSpecListAllInstances(iReference);
  if (!all) return iReference;
  QorISpecObject_var found;
  if (!iFather) {
    // With no father to match, the last instance in the list is taken.
    found = (*all)[all->Size()];
  } else {
    for (int i = 1; i <= all->Size() && !found; ++i) {
      QorISpecObject_var f = QorISpecObject_var((*all)[i]->GetFather(), QorAdopt);
      if (Same(f, iFather)) found = (*all)[i];
    }
  }
  // The list belongs to this function once it is returned, so any new exit added above must delete
  // it too.
  delete all;
  return found ? found : iReference;
}

// Climbs from iFeature through its references until one has iFather as father. If x in an instance
// refers to y in iFather, the result is y; reaching a startup or the end of the chain gives null.
QorISpecObject_var FindSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iFeature)
{
  QorISpecObject_var x = iFeature;
  for (int guard = 0; x && !x->IsStartUp() && guard < kMaxChain; ++guard) {
    QorISpecObject_var f = QorISpecObject_var(x->GetFather(), QorAdopt);
    if (Same(f, iFather)) return x;
    x = QorISpecObject_var(x->GetReference(), QorAdopt);
  }
  return QorISpecObject_var();
}

// ---------------------------------------------------------------------------------------------
// Links of the string storage.
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNode.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouString.h"
#include "QorRouModelTools.h"

#include <string>
#include <vector>

namespace {
// Links are stored between reference features, so both the owner and the target of a link pass
// through here first.
QorISpecObject_var Ref(QorBaseUnknown* o) { return GetRefSubObject(QorRouTools::Spec(o)); }

void LinkInList(QorBaseUnknown* iString, const char* iList, QorBaseUnknown* iObject, QorBaseUnknown* iBefore)
{
  QorISpecObject_var product = QorRouTools::ReferenceProduct(iString);
  QorISpecAttribute_var list = QorRouTools::Attr(product, iList);
  QorISpecObject_var obj = Ref(iObject);
  if (!list || !obj) return;
  // A null iBefore, or one that is not in the list, leads to appending: in a list of three the new
  // object becomes entry 4.
  int at = iBefore ? list->Locate(Ref(iBefore)) : 0;
  if (at > 0)
    list->InsertSpecObject(obj, at);
  else
    list->SetSpecObject(obj, list->Size() + 1, 0, 0);
  // The instances have to follow the reference before LinkStringSegment and LinkStringNode look up
  // the new sub-object's instance.
  product->SynchronizeAllInstances(nullptr, nullptr);
}

// Slots 1 and 2 are written separately, and a null argument leaves its slot as it was. One side
// can therefore be linked without disturbing the other, but passing null does not clear a link;
// the Unlink functions do that.
void WriteLinks(QorBaseUnknown* iOwner, const char* iRecord, QorBaseUnknown* i1, QorBaseUnknown* i2)
{
  QorISpecObject_var ref = Ref(iOwner);
  QorIEarlySpec_var r = QorRouTools::Record(ref, iRecord, true);
  if (!r) return;
  if (i1) r->SetSpecObject(Ref(i1), 1, 0, 0);
  if (i2) r->SetSpecObject(Ref(i2), 2, 0, 0);
  ref->SynchronizeAllInstances(nullptr, nullptr);
}

void BackLink(QorBaseUnknown* iConnector, const char* iName, QorBaseUnknown* iTo)
{
  QorISpecObject_var c = Ref(iConnector), to = Ref(iTo);
  QorISpecAttribute_var a = QorRouTools::EnsureAttr(c, iName);
  if (!a || !to) return;
  // Index 0 addresses the attribute's single value, unlike the list attributes, which count from
  // 1.
  a->SetSpecObject(to, 0, 0, 0);
  QorISpecAttribute_var tag = QorRouTools::Attr(c, "TpkTag");
  if (tag) tag->SetAttrFlag(0);
  c->SynchronizeAllInstances(nullptr, nullptr);
}
}  // namespace

// On return ioSegment no longer holds the object passed in but its instance under iString, or the
// reference segment if no such instance is found. Callers should go on with the returned handle.
void LinkStringSegment(const QorIRouString_var& iString, QorIRouSegment_var& ioSegment, const QorIRouSegment_var& iBefore)
{
  if (!iString || !ioSegment) return;
  LinkInList(iString, "HasSegments", ioSegment, iBefore);
  ioSegment = QorIRouSegment_var(GetInstSubObject(QorRouTools::Spec(iString), Ref(ioSegment)).Ptr());
}

void LinkStringNode(const QorIRouString_var& iString, QorIRouNode_var& ioNode, const QorIRouNode_var& iBefore)
{
  if (!iString || !ioNode) return;
  LinkInList(iString, "HasNodes", ioNode, iBefore);
  ioNode = QorIRouNode_var(GetInstSubObject(QorRouTools::Spec(iString), Ref(ioNode)).Ptr());
}

void LinkSegmentNodes(const QorIRouSegment_var& iSegment, const QorIRouNode_var& iNode1, const QorIRouNode_var& iNode2)
{
  if (iSegment) WriteLinks(iSegment, "SegmentDataOUT", iNode1, iNode2);
}

void LinkNodeSegments(const QorIRouNode_var& iNode, const QorIRouSegment_var& iSegment1, const QorIRouSegment_var& iSegment2)
{
  if (iNode) WriteLinks(iNode, "NodeDataIN", iSegment1, iSegment2);
}

// Clears only the node's side, with iIndex 1 or 2 matching the order given to LinkNodeSegments.
// The segment's link to the node is separate and needs UnlinkSegmentNode.
void UnlinkNodeSegment(const QorIRouNode_var& iNode, int iIndex)
{
  QorIEarlySpec_var r = QorRouTools::Record(Ref(iNode), "NodeDataIN", false);
  if (r) r->SetSpecObject(nullptr, iIndex, 0, 0);
}

void UnlinkSegmentNode(const QorIRouSegment_var& iSegment, int iIndex)
{
  QorIEarlySpec_var r = QorRouTools::Record(Ref(iSegment), "SegmentDataOUT", false);
  if (r) r->SetSpecObject(nullptr, iIndex, 0, 0);
}

void SetSegmentSection(const QorIRouSegment_var& iSegment, const QorIRouSection_var& iSection)
{
  QorISpecObject_var ref = Ref(iSegment);
  QorIEarlySpec_var r = QorRouTools::Record(ref, "SegmentDataIN", true);
  if (!r) return;
  // Slot 3 of "SegmentDataIN" holds the section; slots 1 and 2 of the same record hold the support
  // line and orientation plane written by LinkSegmentCtrs, so these numbers must stay apart.
  r->SetSpecObject(Ref(iSection), 3, 0, 0);
  ref->SynchronizeAllInstances(nullptr, nullptr);
}

QorIRouSection_var GetSegmentSection(const QorIRouSegment_var& iSegment)
{
  QorISpecObject_var seg = QorRouTools::Spec(iSegment);
  QorIEarlySpec_var r = QorRouTools::Record(GetRefSubObject(seg), "SegmentDataIN", false);
  QorISpecObject_var s(r ? r->GetSpecObject(3) : nullptr, QorAdopt);
  if (!s) return QorIRouSection_var();
  QorISpecObject_var father(seg->GetFather(), QorAdopt);
  // The link was stored for the reference segment, so the section is looked up again under this
  // segment's own father. A segment in one string instance thus gets that instance's section where
  // there is one.
  return QorIRouSection_var(GetInstSubObject(father, s).Ptr());
}

void LinkNodeCtr(const QorIRouNode_var& iNode, const QorIRouPointConnector_var& iConnector)
{
  if (iConnector) BackLink(iConnector, "FromNode", iNode);
}

// The support and orientation connectors are stored in the segment's record, whereas the centre
// connector is tied the other way round, by a link on the connector back to the segment.
void LinkSegmentCtrs(const QorIRouSegment_var& iSegment, const QorIRouLineConnector_var& iSupport,
                     const QorIRouLineConnector_var& iCenter, const QorIRouPlaneConnector_var& iOrientation)
{
  if (!iSegment) return;
  WriteLinks(iSegment, "SegmentDataIN", iSupport, iOrientation);
  if (iCenter) BackLink(iCenter, "FromSegment", iSegment);
}

HRESULT SetSlaveSupportLine(const QorIMovable_var& iAxis, const QorMathLine& iLine, const QorIRouSegment_var& iSegment)
{
  QorIRouLineConnector_var support;
  // Anything but S_OK counts as failure, including other success codes such as S_FALSE.
  if (!iSegment || iSegment->GetSupportCtr(support) != S_OK || !support) return E_FAIL;
  return support->SetLine(iAxis, iLine);
}

namespace {
// Moves a reference feature from its father's list iList to the end of iTo's list, then to iPosition.
void MoveInList(const QorISpecObject_var& iFeature, const QorISpecObject_var& iTo, const char* iList, int iPosition)
{
  if (!iFeature || !iTo || iFeature->ChangeFather(iList, iTo, iList) != S_OK) return;
  QorISpecAttribute_var list = QorRouTools::Attr(iTo, iList);
  // After the move the new element is last, so a position at or beyond Size() needs no more work,
  // and zero or less means leave it at the end.
  if (!list || iPosition <= 0 || iPosition >= list->Size()) return;
  // Everything from iPosition on moves behind the new element, in order.
  std::vector<QorISpecObject_var> after;
  // The followers are collected before any of them moves, since each move shifts the indexes.
  // Adding X at position 2 to A B C first gives A B C X; then B and C go to the end in turn,
  // leaving A X B C.
  for (int i = iPosition, n = list->Size(); i < n; ++i) after.push_back(QorISpecObject_var(list->GetSpecObject(i), QorAdopt));
  for (auto& f : after)
    if (f) f->ChangeFather(iList, iTo, iList);
}

void SwapLinks(const QorISpecObject_var& iFeature, const char* iRecord)
{
  QorIEarlySpec_var r = QorRouTools::Record(iFeature, iRecord, false);
  if (!r) return;
  // Both links are read before either is written, or the first write would lose one. An empty slot
  // is swapped like a filled one.
  QorISpecObject_var a(r->GetSpecObject(1), QorAdopt), b(r->GetSpecObject(2), QorAdopt);
  r->SetSpecObject(b, 1, 0, 0);
  r->SetSpecObject(a, 2, 0, 0);
}

template <class S>
void ChangeFatherOf(const S& iSub, const QorIRouString_var& iFrom, const QorIRouString_var& iTo, const char* iList,
                    const char* iRecord, int iPosition, int iSwap)
{
  if (!iSub) return;
  // Only the target product is required. The source product serves just for the synchronisation at
  // the end, so a null one does not stop the move.
  QorISpecObject_var r1 = QorRouTools::ReferenceProduct(iFrom), r2 = QorRouTools::ReferenceProduct(iTo);
  if (!r2) return;
  QorListValQorIRouConnector_var ctrs;
  iSub->ListConnectors(ctrs);
  QorISpecObject_var sub = Ref(iSub);
  // The connectors go along with their segment or node and are appended, since position 0 asks for
  // no reordering.
  for (int i = 1; i <= ctrs.Size(); ++i)
    if (ctrs[i]) MoveInList(Ref(ctrs[i]), r2, "_Connectors", 0);
  MoveInList(sub, r2, iList, iPosition);
  // Only the value 1 exchanges the two end links; any other value keeps their order.
  if (iSwap == 1) SwapLinks(sub, iRecord);
  if (r1) r1->SynchronizeAllInstances(nullptr, nullptr);
  r2->SynchronizeAllInstances(nullptr, nullptr);
}
}  // namespace

// iPosition counts from 1 in the target's "HasSegments". The swap exchanges the segment's two
// nodes, whereas ChangeNodeFather exchanges the node's two segments.
void ChangeSegmentFather(const QorIRouSegment_var& iSegment, const QorIRouString_var& iFrom, const QorIRouString_var& iTo,
                         const int& iPosition, const int& iSwap)
{
  ChangeFatherOf(iSegment, iFrom, iTo, "HasSegments", "SegmentDataOUT", iPosition, iSwap);
}

void ChangeNodeFather(const QorIRouNode_var& iNode, const QorIRouString_var& iFrom, const QorIRouString_var& iTo,
                      const int& iPosition, const int& iSwap)
{
  ChangeFatherOf(iNode, iFrom, iTo, "HasNodes", "NodeDataIN", iPosition, iSwap);
}

namespace {
QorTrace& DumpTrace()
{
  // Built on the first call and shared by all later dumps.
  static QorTrace t("RoutableModelDmp", "RoutableModelDmp Trace ");
  return t;
}

template <class L>
void DumpNames(const char* iTitle, const L& iList)
{
  QorTrace& t = DumpTrace();
  // Leaves before any text is built when level 2 is off.
  if (!t.IsActive(2)) return;
  t.TraPrint(2, std::string(iTitle) + std::to_string(iList.Size()));
  for (int i = 1; i <= iList.Size(); ++i) {
    QorISpecObject_var s(static_cast<QorBaseUnknown*>(iList[i]));
    // A null entry prints an empty line, so the number of lines after the title still equals the
    // printed count.
    t.TraPrint(2, s ? s->GetName().ToUtf8() : std::string());
  }
}
}  // namespace

void DumpListSegments(const QorIRouSegmentsString_var& iString)
{
  if (!iString) return;
  QorListValQorIRouSegment_var l;
  iString->ListSegments(l);
  DumpNames("**** #ListSegments=", l);
}

void DumpListNodes(const QorIRouString_var& iString)
{
  if (!iString) return;
  QorListValQorIRouNode_var l;
  iString->ListNodes(l);
  DumpNames("**** #ListNodes=", l);
}
