#pragma once
// The unfolding graph of a sheet-metal part: nodes stand for features (or opaque objects), links between
// nodes make trees (roots); a link closing a cycle turns its tree into a graph and marks the nodes on the
// cycle; a node may hang softly on a tree as a whole. Plain classes; every operation answers 1 for success
// and 0 for a refusal, which leaves the structure unchanged. Positions count from 1.
//
// Ownership: the graph owns its roots; a root owns the nodes of its node list and those of its soft nodes
// that no other root holds. Copies (construction and assignment) are member-wise and share the nodes.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorList.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include <string>

class QorShmGraph;
class QorShmGraphNode;
class QorShmGraphRoot;

// Kind of the link from a father to a son (2 is used only to dump loop partners).
typedef int QorShmGraphLinkType;
enum : int { QorShmGraphTreeLink = 0, QorShmGraphLoopLink = 1, QorShmGraphLoopPartner = 2 };
// Kind of a root: a tree, or a graph once a link closed a loop in it.
typedef int QorShmGraphRootType;
enum : int { QorShmGraphTree = 0, QorShmGraphWithLoop = 1 };

// Node lists answer Intersection (the elements of the first list also in the second, in its order).
using QorListPtrQorShmGraphNode = QorListPtr<QorShmGraphNode>;
using QorListPtrQorShmGraphRoot = QorListPtr<QorShmGraphRoot>;

class QorShmGraphNode {
public:
  explicit QorShmGraphNode(const QorISpecObject_var& iFeature = QorISpecObject_var(), void* iObject = nullptr);
  QorShmGraphNode(const QorShmGraphNode&) = default;
  QorShmGraphNode& operator=(const QorShmGraphNode&) = default;
  virtual ~QorShmGraphNode();

  int GetNodeFeature(QorISpecObject_var& oFeature) const;
  int GetNodeObject(void*& oObject) const;
  int GetFatherNode(QorShmGraphNode*& oFather) const;
  int GetNbSons(int& oCount) const;
  int GetSonNode(int iPosition, QorShmGraphNode*& oSon) const;
  int GetLinkType(int iPosition, QorShmGraphLinkType& oType) const;
  // Leaves oType unchanged (and answers 1) when the node is not a son.
  int GetLinkType(QorShmGraphNode* iSon, QorShmGraphLinkType& oType) const;
  int GetNbLoopNodes(int& oCount) const;
  int GetLoopNode(int iPosition, QorShmGraphNode*& oNode) const;
  int IsALoopNode(QorShmGraphNode* iNode, unsigned char& oIsLoop) const;

private:
  friend class QorShmGraph;
  friend class QorShmGraphRoot;
  int SetNodeFeature(const QorISpecObject_var& iFeature);
  int SetNodeObject(void* iObject);
  int SetFatherNode(QorShmGraphNode* iFather);
  // Refused when the son already has a father.
  int AddSonNode(QorShmGraphNode* iSon, QorShmGraphLinkType iType);
  int AddLoopNode(QorShmGraphNode* iPartner);
  int RemoveSonNode(int iPosition);
  int RemoveSonNode(QorShmGraphNode* iSon);
  int Dump(const std::string& iPrefix, const std::string& iIndent, QorShmGraphLinkType iType) const;

  QorISpecObject_var _feature;
  void* _object = nullptr;
  QorShmGraphNode* _father = nullptr;
  QorListPtrQorShmGraphNode _sons;
  QorRawCollint _linkTypes;
  QorListPtrQorShmGraphNode _loopNodes;
  // The root holding the node, in its nodes or its soft nodes (a node is held by one root at a time).
  QorShmGraphRoot* _root = nullptr;
};

class QorShmGraphRoot {
public:
  QorShmGraphRoot(QorShmGraph* iGraph, QorShmGraphNode* iFirstNode);
  QorShmGraphRoot(const QorShmGraphRoot&) = default;
  QorShmGraphRoot& operator=(const QorShmGraphRoot&) = default;
  // Deletes the nodes it owns and leaves its graph's root list.
  virtual ~QorShmGraphRoot();

  int GetGraph(QorShmGraph*& oGraph) const;
  int GetNbNodes(int& oCount) const;
  int GetNode(int iPosition, QorShmGraphNode*& oNode) const;
  int GetType(QorShmGraphRootType& oType) const;
  int GetFirstNode(QorShmGraphNode*& oNode) const;
  // A copy of the soft nodes.
  int GetSoftNodes(QorListPtrQorShmGraphNode& oNodes) const;
  // The node, its father, its father's father ... up to the node without father.
  int GetAncestorList(QorShmGraphNode* iNode, QorListPtrQorShmGraphNode& oAncestors) const;

private:
  friend class QorShmGraph;
  int IsNodeInRoot(QorShmGraphNode* iNode, unsigned char& oIn) const;
  int SetType(QorShmGraphRootType iType);
  // Re-roots the tree at the node (null clears the first node).
  int SetFirstNode(QorShmGraphNode* iNode);
  int AddNode(QorShmGraphNode* iFather, QorShmGraphNode* iSon, QorShmGraphLinkType iType);
  // Closes a loop between two nodes of the tree.
  int AddLink(QorShmGraphNode* iFirst, QorShmGraphNode* iSecond);
  int Dump(const std::string& iPrefix) const;

  QorShmGraph* _graph;
  QorListPtrQorShmGraphNode _nodes;
  QorListPtrQorShmGraphNode _softNodes;
  QorShmGraphRootType _type = QorShmGraphTree;
  QorShmGraphNode* _firstNode;
  // Roots are appended in the order they are made: the later of two roots is the one made later.
  unsigned long _order = 0;
};

class QorShmGraph {
public:
  QorShmGraph() = default;
  QorShmGraph(const QorShmGraph&) = default;
  QorShmGraph& operator=(const QorShmGraph&) = default;
  // Deletes every root, first to last.
  virtual ~QorShmGraph();

  int GetNbRoots(int& oCount) const;
  int GetRoot(int iPosition, QorShmGraphRoot*& oRoot) const;
  // A node in a new root of its own, appended to the roots.
  int AddNode(const QorISpecObject_var& iFeature, void* iObject, QorShmGraphNode*& oNode);
  int AddNode(const QorISpecObject_var& iFeature, QorShmGraphNode*& oNode);
  int AddNode(const QorISpecObject_var& iFeature, void* iObject);
  int AddNode(const QorISpecObject_var& iFeature);
  int AddNode(void* iObject);
  // Links two nodes: in one root it closes a loop (the root becomes a graph), across two roots the later
  // root is re-rooted at its node and hung under the other node.
  int AddLink(QorShmGraphNode* iFirst, QorShmGraphNode* iSecond);
  // Hangs a node (alone in its root) softly on the root holding every target.
  int AddSoftLink(QorShmGraphNode* iNode, const QorListPtrQorShmGraphNode* iTargets);
  // The last root holding the node (in its nodes or soft nodes).
  int GetRoot(QorShmGraphNode* iNode, QorShmGraphRoot*& oRoot) const;
  int GetRootAndNode(const QorISpecObject_var& iFeature, QorShmGraphRoot*& oRoot, QorShmGraphNode*& oNode) const;
  int GetRootAndNode(void* iObject, QorShmGraphRoot*& oRoot, QorShmGraphNode*& oNode) const;
  // loopLinked: the node hangs from its father by a loop link; loopFree: no loop link from the first node down.
  int GetNodeState(QorShmGraphNode* iNode, unsigned char& oLoopLinked, unsigned char& oLoopFree) const;
  int Dump() const;

private:
  friend class QorShmGraphRoot;
  QorListPtrQorShmGraphRoot _roots;
  unsigned long _made = 0;
};
#pragma GCC visibility pop
