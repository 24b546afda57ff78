// Graph of walls and its analyser.
#include "QorShGraph.h"

// Holds an undirected graph whose nodes carry a data handle, and tests it for cycles. The graph
// owns its nodes and arcs through two lists, while each node keeps a list of pointers to the arcs
// that touch it. CreateArc() enters a new arc in the graph and in both end nodes, which lets the
// analyser walk it from either side.
QorShGraphNode::QorShGraphNode() : _arcs(new QorListPtrQorShGraphElement) {}

QorShGraphNode::QorShGraphNode(const QorBaseUnknown_var& iData) : _data(iData), _arcs(new QorListPtrQorShGraphElement) {}

QorShGraphNode::~QorShGraphNode()
{
  delete _arcs;
  _data = QorBaseUnknown_var();
}

QorBaseUnknown_var QorShGraphNode::GetData() { return _data; }

void QorShGraphNode::AddData(const QorBaseUnknown_var& iData) { _data = iData; }

// The neighbour is whichever end of the arc is not this node. Results are appended, so the
// caller's list is not emptied first.
void QorShGraphNode::GetAdjacentNodes(QorListPtrQorShGraphElement& oNodes)
{
  for (QorShGraphElement* e : *_arcs) {
    QorShGraphArc* a = static_cast<QorShGraphArc*>(e);
    oNodes.Append(a->GetBeginNode() == this ? a->GetEndNode() : a->GetBeginNode());
  }
}

void QorShGraphNode::GetAdjacentArcs(QorListPtrQorShGraphElement& oArcs) { oArcs = *_arcs; }

QorShGraphArc* QorShGraphNode::GetArc(QorShGraphNode* iOther)
{
  for (QorShGraphElement* e : *_arcs) {
    QorShGraphArc* a = static_cast<QorShGraphArc*>(e);
    QorShGraphNode* other = a->GetBeginNode() == this ? a->GetEndNode() : a->GetBeginNode();
    if (other == iOther) return a;
  }
  return nullptr;
}

// Both ends must list the arc, otherwise it could be followed in one direction only.
void QorShGraphNode::AddArc(QorShGraphArc* iArc, QorShGraphNode* iOther)
{
  AddArc(iArc);
  iOther->AddArc(iArc);
}

void QorShGraphNode::AddArc(QorShGraphArc* iArc) { _arcs->Append(iArc); }

int QorShGraphNode::GetLevel() { return _level; }

void QorShGraphNode::SetLevel(int iLevel) { _level = iLevel; }

QorShGraphArc::~QorShGraphArc()
{
  _begin = nullptr;
  _end = nullptr;
}

QorShGraphNode* QorShGraphArc::GetBeginNode() { return _begin; }

QorShGraphNode* QorShGraphArc::GetEndNode() { return _end; }

QorShGraph::QorShGraph() : _nodes(new QorListPtrQorShGraphElement), _arcs(new QorListPtrQorShGraphElement) {}

QorShGraph::~QorShGraph()
{
  DeleteAllComponents();
  delete _nodes;
  delete _arcs;
}

QorShGraphNode* QorShGraph::CreateNode(const QorBaseUnknown_var& iData)
{
  QorShGraphNode* n = new QorShGraphNode(iData);
  _nodes->Append(n);
  return n;
}

QorShGraphNode* QorShGraph::CreateNode()
{
  QorShGraphNode* n = new QorShGraphNode;
  _nodes->Append(n);
  return n;
}

QorShGraphArc* QorShGraph::CreateArc(QorShGraphNode* iBegin, QorShGraphNode* iEnd)
{
  // Refuses null nodes and nodes that do not belong to this graph by returning null, before
  // anything is allocated.
  if (!iBegin || !iEnd || !_nodes->Locate(iBegin) || !_nodes->Locate(iEnd)) return nullptr;
  QorShGraphArc* a = new QorShGraphArc(iBegin, iEnd);
  _arcs->Append(a);
  iBegin->AddArc(a, iEnd);
  return a;
}

void QorShGraph::DeleteAllComponents()
{
  // Node destructors free only their own pointer lists, not the arcs, so each arc is deleted once,
  // here. Indices start at 1.
  for (int i = _arcs->Size(); i >= 1; --i) delete (*_arcs)[i];
  for (int i = _nodes->Size(); i >= 1; --i) delete (*_nodes)[i];
  _arcs->RemoveAll();
  _nodes->RemoveAll();
}

QorShGraphNode* QorShGraph::FindNode(const QorBaseUnknown_var& iData)
{
  for (int i = _nodes->Size(); i >= 1; --i) {
    QorShGraphNode* n = static_cast<QorShGraphNode*>((*_nodes)[i]);
    // Compares object identity, not content. The backward scan means the most recently created
    // node wins when several share the same data.
    if (n->GetData().Ptr() == iData.Ptr()) return n;
  }
  return nullptr;
}

void QorShGraph::GetAllNodes(QorListPtrQorShGraphElement& oNodes) { oNodes = *_nodes; }

void QorShGraph::GetAllArcs(QorListPtrQorShGraphElement& oArcs) { oArcs = *_arcs; }

// Depth-first walk that returns 1 as soon as a cycle is found. Both lists are shared by the whole
// recursion.
int QorShGraphAnalyser::Visit(QorShGraphNode* iNode, QorListPtrQorShGraphElement& ioNodes,
                              QorListPtrQorShGraphElement& ioArcs)
{
  ioNodes.Append(iNode);
  QorListPtrQorShGraphElement adjacent;
  iNode->GetAdjacentNodes(adjacent);
  for (QorShGraphElement* e : adjacent) {
    QorShGraphNode* m = static_cast<QorShGraphNode*>(e);
    QorShGraphArc* a = iNode->GetArc(m);
    if (!ioNodes.Locate(m)) {
      ioArcs.Append(a);
      if (Visit(m, ioNodes, ioArcs) == 1) return 1;
    } else if (!ioArcs.Locate(a)) {
      return 1;
    }
  }
  return 0;
}

unsigned char QorShGraphAnalyser::IsATree(QorShGraph* iGraph)
{
  if (!iGraph) return 1;
  QorListPtrQorShGraphElement nodes, visitedNodes, visitedArcs;
  iGraph->GetAllNodes(nodes);
  for (QorShGraphElement* e : nodes) {
    // Starts a new walk for each component not reached yet, so a graph of several separate trees
    // also gives 1, as do a null and an empty graph.
    if (visitedNodes.Locate(e)) continue;
    if (Visit(static_cast<QorShGraphNode*>(e), visitedNodes, visitedArcs) == 1) return 0;
  }
  return 1;
}
