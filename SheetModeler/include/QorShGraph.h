#pragma once
// A small graph of nodes and arcs, each node carrying a handle to any object, and its analyser telling
// whether the graph is free of cycles (a forest counts as a tree). The graph owns the nodes and arcs it
// created; element lists never own their elements.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"

class QorShGraphElement {
public:
  virtual ~QorShGraphElement() = default;
};

class QorListPtrQorShGraphElement : public QorListPtr<QorShGraphElement> {
public:
  QorListPtrQorShGraphElement() = default;
  explicit QorListPtrQorShGraphElement(int iSize) { Reserve(iSize); }
  QorListPtrQorShGraphElement(const QorListPtrQorShGraphElement&) = default;
  QorListPtrQorShGraphElement& operator=(const QorListPtrQorShGraphElement&) = default;
  virtual ~QorListPtrQorShGraphElement() = default;
  friend bool operator!=(const QorListPtrQorShGraphElement& a, const QorListPtrQorShGraphElement& b) { return !(a == b); }
};

class QorShGraphArc;

class QorShGraphNode : public QorShGraphElement {
public:
  QorShGraphNode();
  explicit QorShGraphNode(const QorBaseUnknown_var& iData);
  QorShGraphNode(const QorShGraphNode&) = delete;
  QorShGraphNode& operator=(const QorShGraphNode&) = delete;
  ~QorShGraphNode() override;
  virtual QorBaseUnknown_var GetData();
  virtual void AddData(const QorBaseUnknown_var& iData);
  // The other end of each arc, in the order of the arcs.
  virtual void GetAdjacentNodes(QorListPtrQorShGraphElement& oNodes);
  virtual void GetAdjacentArcs(QorListPtrQorShGraphElement& oArcs);
  // The first arc whose other end is the node; null when none.
  virtual QorShGraphArc* GetArc(QorShGraphNode* iOther);
  virtual void AddArc(QorShGraphArc* iArc, QorShGraphNode* iOther);
  virtual void AddArc(QorShGraphArc* iArc);
  virtual int GetLevel();
  virtual void SetLevel(int iLevel);

private:
  QorBaseUnknown_var _data;
  QorListPtrQorShGraphElement* _arcs;
  int _level = 0;
};

class QorShGraphArc : public QorShGraphElement {
public:
  QorShGraphArc(QorShGraphNode* iBegin = nullptr, QorShGraphNode* iEnd = nullptr) : _begin(iBegin), _end(iEnd) {}
  QorShGraphArc(const QorShGraphArc&) = delete;
  QorShGraphArc& operator=(const QorShGraphArc&) = delete;
  ~QorShGraphArc() override;
  virtual QorShGraphNode* GetBeginNode();
  virtual QorShGraphNode* GetEndNode();

private:
  QorShGraphNode* _begin;
  QorShGraphNode* _end;
};

class QorShGraph {
public:
  QorShGraph();
  QorShGraph(const QorShGraph&) = delete;
  QorShGraph& operator=(const QorShGraph&) = delete;
  virtual ~QorShGraph();
  virtual QorShGraphNode* CreateNode(const QorBaseUnknown_var& iData);
  virtual QorShGraphNode* CreateNode();
  // Null when either node is not one of this graph's.
  virtual QorShGraphArc* CreateArc(QorShGraphNode* iBegin, QorShGraphNode* iEnd);
  virtual void DeleteAllComponents();
  // The last node created whose data is that object; null when none.
  virtual QorShGraphNode* FindNode(const QorBaseUnknown_var& iData);
  void GetAllNodes(QorListPtrQorShGraphElement& oNodes);
  void GetAllArcs(QorListPtrQorShGraphElement& oArcs);

private:
  QorListPtrQorShGraphElement* _nodes;
  QorListPtrQorShGraphElement* _arcs;
};

class QorShGraphAnalyser {
public:
  // 1 when no connected part of the graph holds a cycle (1 for a null graph). Two parallel arcs between
  // the same nodes are not a cycle; an arc from a node to itself is.
  static unsigned char IsATree(QorShGraph* iGraph);
  // Depth-first walk from the node: 1 when a cycle is found below it.
  static int Visit(QorShGraphNode* iNode, QorListPtrQorShGraphElement& ioNodes, QorListPtrQorShGraphElement& ioArcs);
};
#pragma GCC visibility pop
