// The unfolding graph: nodes, roots (trees, or graphs once a loop is closed) and soft links.
#include "QorShmGraph.h"
#include "QorShmMapTrace.h"

// --- Nodes ---

QorShmGraphNode::QorShmGraphNode(const QorISpecObject_var& iFeature, void* iObject)
    : _feature(iFeature), _object(iObject)
{
}

// Sons, father, loop partners and _object are plain pointers and are not deleted here. The nodes
// belong to the lists of their root, which deletes each of them.
QorShmGraphNode::~QorShmGraphNode() = default;

int QorShmGraphNode::GetNodeFeature(QorISpecObject_var& oFeature) const
{
  oFeature = _feature;
  return 1;
}

int QorShmGraphNode::GetNodeObject(void*& oObject) const
{
  oObject = _object;
  return 1;
}

int QorShmGraphNode::GetFatherNode(QorShmGraphNode*& oFather) const
{
  oFather = _father;
  return 1;
}

int QorShmGraphNode::GetNbSons(int& oCount) const
{
  oCount = _sons.Size();
  return 1;
}

int QorShmGraphNode::GetSonNode(int iPosition, QorShmGraphNode*& oSon) const
{
  // Positions run from 1 to the list size. Outside that range the method returns 0 and leaves the
  // output untouched.
  if (iPosition < 1 || iPosition > _sons.Size()) return 0;
  oSon = _sons[iPosition];
  return 1;
}

int QorShmGraphNode::GetLinkType(int iPosition, QorShmGraphLinkType& oType) const
{
  // _linkTypes runs parallel to _sons: entry i is the type of the link to son i, so both lists
  // must change together.
  if (iPosition < 1 || iPosition > _linkTypes.Size()) return 0;
  oType = _linkTypes[iPosition];
  return 1;
}

int QorShmGraphNode::GetLinkType(QorShmGraphNode* iSon, QorShmGraphLinkType& oType) const
{
  // Locate gives 0 when iSon is not a son. The method still returns 1 and leaves oType as it was,
  // which is why callers set it to QorShmGraphTreeLink beforehand.
  int position = _sons.Locate(iSon);
  if (position) oType = _linkTypes[position];
  return 1;
}

int QorShmGraphNode::GetNbLoopNodes(int& oCount) const
{
  oCount = _loopNodes.Size();
  return 1;
}

int QorShmGraphNode::GetLoopNode(int iPosition, QorShmGraphNode*& oNode) const
{
  if (iPosition < 1 || iPosition > _loopNodes.Size()) return 0;
  oNode = _loopNodes[iPosition];
  return 1;
}

int QorShmGraphNode::IsALoopNode(QorShmGraphNode* iNode, unsigned char& oIsLoop) const
{
  oIsLoop = _loopNodes.Locate(iNode) ? 1 : 0;
  return 1;
}

int QorShmGraphNode::SetNodeFeature(const QorISpecObject_var& iFeature)
{
  _feature = iFeature;
  return 1;
}

int QorShmGraphNode::SetNodeObject(void* iObject)
{
  _object = iObject;
  return 1;
}

// Changes the upward pointer only. The son lists of the old and new fathers are not updated;
// AddSonNode is the call that sets both sides.
int QorShmGraphNode::SetFatherNode(QorShmGraphNode* iFather)
{
  _father = iFather;
  return 1;
}

int QorShmGraphNode::AddSonNode(QorShmGraphNode* iSon, QorShmGraphLinkType iType)
{
  // A node has one father at most, so a son that is already attached is refused. To move or relink
  // a node, it must first be removed from its father's list and have its _father cleared.
  if (!iSon || iSon->_father) return 0;
  iSon->_father = this;
  _sons.Append(iSon);
  _linkTypes.Append(iType);
  return 1;
}

int QorShmGraphNode::AddLoopNode(QorShmGraphNode* iPartner)
{
  // Records one direction only. QorShmGraphRoot::AddLink calls it on both nodes, which keeps the
  // partnership symmetric.
  _loopNodes.Append(iPartner);
  return 1;
}

int QorShmGraphNode::RemoveSonNode(int iPosition)
{
  if (iPosition < 1 || iPosition > _sons.Size()) return 0;
  // The same position leaves both lists, which keeps the types aligned with the sons. The removed
  // son's _father is not cleared: a caller that wants to attach it again must do that itself, or
  // AddSonNode refuses it.
  _sons.RemovePosition(iPosition);
  _linkTypes.RemovePosition(iPosition);
  return 1;
}

// An unknown son is located at 0, which the overload by position rejects with 0.
int QorShmGraphNode::RemoveSonNode(QorShmGraphNode* iSon) { return RemoveSonNode(_sons.Locate(iSon)); }

namespace {
const char* Marker(QorShmGraphLinkType iType)
{
  switch (iType) {
  case QorShmGraphLoopLink: return "   +---[";
  case QorShmGraphLoopPartner: return "   +:::[";
  default: return "   +===[";
  }
}
}  // namespace

int QorShmGraphNode::Dump(const std::string& iPrefix, const std::string& iIndent, QorShmGraphLinkType iType) const
{
  QorTrace& t = QorShmMapTrace();
  t.TraPutText(iPrefix.c_str()).TraPutText("   |");
  t.TraEndLine();
  QorUnicodeString name = _feature ? _feature->GetDisplayName() : QorUnicodeString();
  t.TraPutText(iPrefix.c_str()).TraPutText(Marker(iType)).TraPutHex(static_cast<const void*>(this)).TraPutText(" : ");
  t.TraPutText(name.ToUtf8().c_str()).TraPutText(" - ").TraPutHex(_object).TraPutText(" ]");
  t.TraEndLine();
  // A loop partner is printed but not entered. Partners refer to each other, so going further
  // would recurse without end.
  if (iType == QorShmGraphLoopPartner) return 1;
  const std::string next = iPrefix + iIndent;
  // Sons and partners share one column, and the vertical bar continues while entries remain. With
  // two sons and one partner, entries is 3: the sons test 1 < 3 and 2 < 3 and get a bar, the
  // partner tests 1 < 1 and gets blanks.
  const int entries = _sons.Size() + _loopNodes.Size();
  int k = 0;
  for (int i = 1; i <= _sons.Size(); ++i, ++k)
    _sons[i]->Dump(next, k + 1 < entries ? "   |   " : "       ", _linkTypes[i]);
  for (int i = 1; i <= _loopNodes.Size(); ++i)
    _loopNodes[i]->Dump(next, i < _loopNodes.Size() ? "   |   " : "       ", QorShmGraphLoopPartner);
  return 1;
}

// --- Roots ---

QorShmGraphRoot::QorShmGraphRoot(QorShmGraph* iGraph, QorShmGraphNode* iFirstNode)
    : _graph(iGraph), _firstNode(iFirstNode)
{
  // The graph's counter grows with each root, so a lower _order means an older root;
  // QorShmGraph::AddLink uses this to choose the one that survives. The temporary root in
  // GetNodeState has no graph and takes no number.
  if (iGraph) _order = ++iGraph->_made;
  if (iFirstNode) {
    _nodes.Append(iFirstNode);
    iFirstNode->_root = this;
  }
}

QorShmGraphRoot::~QorShmGraphRoot()
{
  // The root owns its nodes. A node must stand in only one of _nodes and _softNodes, since the
  // loop over the soft nodes reads and may delete each entry after the tree nodes are gone.
  for (QorShmGraphNode* node : _nodes) delete node;
  QorTrace& t = QorShmMapTrace();
  for (QorShmGraphNode* soft : _softNodes) {
    if (soft->_root != this) {
      t.TraPrint(1, "SoftNode est lie");
    } else {
      t.TraPrint(1, "SoftNode n'est pas lie");
      delete soft;
    }
  }
  // Unregistering here is what lets the graph's destructor loop end, and what removes an absorbed
  // root from the graph after a merge.
  if (_graph) _graph->_roots.RemoveValue(this);
}

int QorShmGraphRoot::GetGraph(QorShmGraph*& oGraph) const
{
  oGraph = _graph;
  return 1;
}

int QorShmGraphRoot::GetNbNodes(int& oCount) const
{
  oCount = _nodes.Size();
  return 1;
}

int QorShmGraphRoot::GetNode(int iPosition, QorShmGraphNode*& oNode) const
{
  if (iPosition < 1 || iPosition > _nodes.Size()) return 0;
  oNode = _nodes[iPosition];
  return 1;
}

int QorShmGraphRoot::GetType(QorShmGraphRootType& oType) const
{
  oType = _type;
  return 1;
}

int QorShmGraphRoot::GetFirstNode(QorShmGraphNode*& oNode) const
{
  oNode = _firstNode;
  return 1;
}

int QorShmGraphRoot::GetSoftNodes(QorListPtrQorShmGraphNode& oNodes) const
{
  oNodes = _softNodes;
  return 1;
}

int QorShmGraphRoot::GetAncestorList(QorShmGraphNode* iNode, QorListPtrQorShmGraphNode& oAncestors) const
{
  // The result starts with iNode itself and climbs to the node without a father, so entry h + 1 is
  // the father of entry h. A null node gives an empty list.
  oAncestors.RemoveAll();
  for (QorShmGraphNode* n = iNode; n; n = n->_father) {
    if (oAncestors.Locate(n)) break;  // never loops, even on a corrupt structure
    oAncestors.Append(n);
  }
  return 1;
}

int QorShmGraphRoot::IsNodeInRoot(QorShmGraphNode* iNode, unsigned char& oIn) const
{
  oIn = iNode && iNode->_root == this ? 1 : 0;
  return 1;
}

int QorShmGraphRoot::SetType(QorShmGraphRootType iType)
{
  _type = iType;
  return 1;
}

// Makes iNode the top of its tree by reversing the links between it and the old top; the other
// branches stay where they are. Null only clears the first node, and a node of another root is
// refused.
int QorShmGraphRoot::SetFirstNode(QorShmGraphNode* iNode)
{
  if (!iNode) {
    _firstNode = nullptr;
    return 1;
  }
  unsigned char in = 0;
  IsNodeInRoot(iNode, in);
  if (!in) return 0;
  QorShmGraphNode* n = iNode;
  QorShmGraphNode* f = n->_father;
  // Each turn reverses one link and keeps its type. For a chain A, B, C with C as the new top, the
  // first turn makes B a son of C and the second makes A a son of B. The grandfather is read
  // before f's father is cleared, since the climb would otherwise stop there.
  while (f) {
    QorShmGraphLinkType t = QorShmGraphTreeLink;
    f->GetLinkType(n, t);
    f->RemoveSonNode(n);
    QorShmGraphNode* g = f->_father;
    // Only f loses its father: n keeps the one the previous step gave it (the first node's is cleared
    // at the end).
    f->_father = nullptr;
    n->AddSonNode(f, t);
    n = f;
    f = g;
  }
  // The loop leaves the new top still pointing at its former father, which is now one of its sons.
  // Without this reset, walking up from any node of the tree would go round in a circle.
  iNode->_father = nullptr;
  _firstNode = iNode;
  return 1;
}

int QorShmGraphRoot::AddNode(QorShmGraphNode* iFather, QorShmGraphNode* iSon, QorShmGraphLinkType iType)
{
  unsigned char fatherIn = 0, sonIn = 0;
  IsNodeInRoot(iFather, fatherIn);
  IsNodeInRoot(iSon, sonIn);
  // The father must already be in this root and the son must be outside it and unattached. All
  // checks come before the first change, so a refusal leaves the root as it was.
  if (!fatherIn || sonIn || !iSon || iSon->_father) return 0;
  if (!iFather->AddSonNode(iSon, iType)) return 0;
  _nodes.Append(iSon);
  iSon->_root = this;
  // A soft node that becomes a father is a tree node now: it moves to the node list (held once).
  if (_softNodes.RemoveValue(iFather)) _nodes.Append(iFather);
  return 1;
}

// Closes a loop between two nodes of the same root. The new link is stored as a mutual
// partnership, not as a father and son link, so the tree stays a tree; the existing links on the
// way between the two nodes are then marked as loop links.
int QorShmGraphRoot::AddLink(QorShmGraphNode* iFirst, QorShmGraphNode* iSecond)
{
  unsigned char in1 = 0, in2 = 0, partners = 0;
  IsNodeInRoot(iFirst, in1);
  IsNodeInRoot(iSecond, in2);
  if (!in1 || !in2) return 0;
  iFirst->IsALoopNode(iSecond, partners);
  if (partners) return 0;
  iFirst->AddLoopNode(iSecond);
  iSecond->AddLoopNode(iFirst);
  QorListPtrQorShmGraphNode a1, a2;
  GetAncestorList(iFirst, a1);
  GetAncestorList(iSecond, a2);
  QorListPtrQorShmGraphNode common = QorListPtrQorShmGraphNode::Intersection(a1, a2);
  // Nodes without a shared ancestor, such as a soft node and a tree node, become partners but no
  // link type changes.
  if (common.Size() == 0) return 1;
  QorShmGraphNode* q = common[common.Size()];
  for (QorListPtrQorShmGraphNode* path : {&a1, &a2}) {
    // Both paths are marked from the node up to q. If A has sons B and C, and B has son D, linking
    // D and C gives the paths D, B, A and C, A with q = A: g is 3 and 2, so the links B-D, A-B and
    // A-C are marked.
    const int g = path->Locate(q);
    for (int h = 1; h < g; ++h) {
      QorShmGraphNode* son = (*path)[h];
      QorShmGraphNode* father = (*path)[h + 1];
      // A link's type is changed by removing the son and adding it again. The father must be
      // cleared in between or AddSonNode would refuse, and the son ends up last among its
      // siblings.
      father->RemoveSonNode(son);
      son->_father = nullptr;
      father->AddSonNode(son, QorShmGraphLoopLink);
    }
  }
  return 1;
}

int QorShmGraphRoot::Dump(const std::string& iPrefix) const
{
  QorTrace& t = QorShmMapTrace();
  t.TraPutText(iPrefix.c_str()).TraPutText(_type == QorShmGraphTree ? "[[ TREE : " : "[[ GRAPH : ");
  t.TraPutHex(static_cast<const void*>(this)).TraPutText(" ]] ");
  t.TraEndLine();
  if (_firstNode) {
    int sons = 0;
    _firstNode->GetNbSons(sons);
    _firstNode->Dump(iPrefix, sons == 1 ? "     " : "   |   ", QorShmGraphTreeLink);
  }
  if (_softNodes.Size() > 0) {
    t.TraPutText(iPrefix.c_str()).TraPutText(" SoftLinkedNodes : ");
    t.TraEndLine();
    for (QorShmGraphNode* soft : _softNodes) soft->Dump(iPrefix, "       ", QorShmGraphTreeLink);
  }
  return 1;
}

// --- Graph ---

QorShmGraph::~QorShmGraph()
{
  // Each root removes itself from the list when deleted.
  while (_roots.Size() > 0) delete _roots[1];
}

int QorShmGraph::GetNbRoots(int& oCount) const
{
  oCount = _roots.Size();
  return 1;
}

int QorShmGraph::GetRoot(int iPosition, QorShmGraphRoot*& oRoot) const
{
  if (iPosition < 1 || iPosition > _roots.Size()) return 0;
  oRoot = _roots[iPosition];
  return 1;
}

int QorShmGraph::AddNode(const QorISpecObject_var& iFeature, void* iObject, QorShmGraphNode*& oNode)
{
  oNode = nullptr;
  // Each new node starts alone in a root of its own, and AddLink or AddSoftLink joins roots later.
  // There is no search for duplicates: adding the same feature twice gives two nodes. The pointer
  // handed out stays owned by the root.
  QorShmGraphNode* node = new QorShmGraphNode(iFeature, iObject);
  _roots.Append(new QorShmGraphRoot(this, node));
  oNode = node;
  return 1;
}

int QorShmGraph::AddNode(const QorISpecObject_var& iFeature, QorShmGraphNode*& oNode)
{
  return AddNode(iFeature, nullptr, oNode);
}

int QorShmGraph::AddNode(const QorISpecObject_var& iFeature, void* iObject)
{
  QorShmGraphNode* node = nullptr;
  return AddNode(iFeature, iObject, node);
}

// nullptr cannot bind to the node reference of the other two-argument overload, so this call goes
// to the one taking an object pointer.
int QorShmGraph::AddNode(const QorISpecObject_var& iFeature) { return AddNode(iFeature, nullptr); }

int QorShmGraph::AddNode(void* iObject) { return AddNode(QorISpecObject_var(), iObject); }

int QorShmGraph::GetRoot(QorShmGraphNode* iNode, QorShmGraphRoot*& oRoot) const
{
  // Nodes of another graph are treated like unknown ones: the root is null and 0 is returned. The
  // linking methods rely on this to refuse foreign nodes.
  oRoot = iNode && iNode->_root && iNode->_root->_graph == this ? iNode->_root : nullptr;
  return oRoot ? 1 : 0;
}

// Two nodes of one root close a loop there. Nodes of two roots merge them: the younger root is
// turned so that its linked node is on top, hung below the other node, emptied and deleted.
int QorShmGraph::AddLink(QorShmGraphNode* iFirst, QorShmGraphNode* iSecond)
{
  QorShmGraphRoot* r1 = nullptr;
  QorShmGraphRoot* r2 = nullptr;
  if (!GetRoot(iFirst, r1) || !GetRoot(iSecond, r2)) return 0;
  if (r1 == r2) {
    int rc = r1->AddLink(iFirst, iSecond);
    r1->SetType(QorShmGraphWithLoop);
    return rc;
  }
  // The older root survives whatever the argument order. With iFirst in root 4 and iSecond in root
  // 1, a is root 1, x is iSecond and y is iFirst, so iFirst becomes the son.
  const bool firstEarlier = r1->_order < r2->_order;
  QorShmGraphRoot* a = firstEarlier ? r1 : r2;
  QorShmGraphRoot* b = firstEarlier ? r2 : r1;
  QorShmGraphNode* x = firstEarlier ? iFirst : iSecond;
  QorShmGraphNode* y = firstEarlier ? iSecond : iFirst;
  // y must have no father before a->AddNode can accept it, and making it the top of b ensures
  // this.
  if (!b->SetFirstNode(y)) return 0;
  // A soft node of b linked here becomes a tree node of a: it leaves b's soft list so that it is held once.
  b->_softNodes.RemoveValue(y);
  if (!a->AddNode(x, y, QorShmGraphTreeLink)) return 0;
  // a->AddNode has already put y in a's list, so it leaves b's list before the lists are joined;
  // otherwise a would hold it twice and delete it twice.
  b->_nodes.RemoveValue(y);
  for (QorShmGraphNode* node : b->_nodes) node->_root = a;
  for (QorShmGraphNode* node : b->_softNodes) node->_root = a;
  a->_nodes.Append(b->_nodes);
  b->_firstNode = nullptr;
  // Both lists of b must be empty before it is deleted, because its destructor deletes the nodes
  // it still holds, and these now belong to a.
  b->_nodes.RemoveAll();
  a->_softNodes.Append(b->_softNodes);
  b->_softNodes.RemoveAll();
  delete b;
  return 1;
}

// Moves a lone node into the soft list of the root that holds the targets. The targets serve only
// to determine that root and must all lie in it; the links to the individual targets are not
// stored.
int QorShmGraph::AddSoftLink(QorShmGraphNode* iNode, const QorListPtrQorShmGraphNode* iTargets)
{
  if (!iNode || !iTargets || iTargets->Size() == 0) return 0;
  QorShmGraphRoot* target = nullptr;
  if (!GetRoot((*iTargets)[1], target)) return 0;
  for (int i = 2; i <= iTargets->Size(); ++i) {
    QorShmGraphRoot* other = nullptr;
    GetRoot((*iTargets)[i], other);
    // An unknown target gives a null root, which differs from the valid first one, so it is
    // refused here as well.
    if (other != target) return 0;
  }
  QorShmGraphRoot* own = nullptr;
  if (!GetRoot(iNode, own)) return 0;
  // The node must be alone in its root: dissolving a root that holds other nodes would lose them.
  if (own == target || own->_nodes.Size() != 1 || own->_nodes[1] != iNode || own->_softNodes.Size() != 0) return 0;
  target->_softNodes.Append(iNode);
  iNode->_root = target;
  // As in a merge, the old root is emptied before its deletion so that the node, now held by the
  // target root, is not deleted with it.
  own->_firstNode = nullptr;
  own->_nodes.RemoveAll();
  delete own;
  return 1;
}

int QorShmGraph::GetRootAndNode(const QorISpecObject_var& iFeature, QorShmGraphRoot*& oRoot,
                                QorShmGraphNode*& oNode) const
{
  oRoot = nullptr;
  oNode = nullptr;
  // Features are compared by pointer, so a null feature matches nodes added without one. The first
  // root with a match is used; within it the last match is returned, with soft nodes looked at
  // after tree nodes.
  QorBaseUnknown* wanted = iFeature.Ptr();
  for (QorShmGraphRoot* root : _roots) {
    for (QorListPtrQorShmGraphNode* list : {&root->_nodes, &root->_softNodes})
      for (QorShmGraphNode* node : *list)
        if (node->_feature.Ptr() == wanted) {
          oRoot = root;
          oNode = node;
        }
    if (oNode) return 1;
  }
  return 0;
}

int QorShmGraph::GetRootAndNode(void* iObject, QorShmGraphRoot*& oRoot, QorShmGraphNode*& oNode) const
{
  oRoot = nullptr;
  oNode = nullptr;
  // Only the tree nodes are searched here, not the soft ones. The search does not stop at a match,
  // so the last one found over the roots is returned.
  for (QorShmGraphRoot* root : _roots)
    for (QorShmGraphNode* node : root->_nodes)
      if (node->_object == iObject) {
        oRoot = root;
        oNode = node;
      }
  return oNode ? 1 : 0;
}

int QorShmGraph::GetNodeState(QorShmGraphNode* iNode, unsigned char& oLoopLinked, unsigned char& oLoopFree) const
{
  oLoopLinked = 0;
  oLoopFree = 1;
  QorListPtrQorShmGraphNode ancestors;
  // This empty root only gives access to GetAncestorList. Without a graph or nodes, its destructor
  // has nothing to delete or unregister.
  QorShmGraphRoot helper(nullptr, nullptr);
  helper.GetAncestorList(iNode, ancestors);
  const int n = ancestors.Size();
  // Goes from the top down to iNode, so oLoopLinked ends with the type of the last link, while
  // oLoopFree drops to 0 at any loop link on the way. For a path with links tree, loop, tree, the
  // result is oLoopLinked 0 and oLoopFree 0. A node without a father keeps the initial 0 and 1.
  for (int k = n - 1; k >= 1; --k) {
    QorShmGraphLinkType t = QorShmGraphTreeLink;
    ancestors[k + 1]->GetLinkType(ancestors[k], t);
    oLoopLinked = t != QorShmGraphTreeLink ? 1 : 0;
    if (t == QorShmGraphLoopLink) oLoopFree = 0;
  }
  return 1;
}

int QorShmGraph::Dump() const
{
  for (QorShmGraphRoot* root : _roots) root->Dump("/  ");
  return 1;
}
