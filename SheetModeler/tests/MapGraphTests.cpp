// The unfolding graph: trees, merging of roots, loops, soft links and ownership of the nodes.
#include "QorShmGraph.h"

#include <gtest/gtest.h>

namespace {
int Tag(int i) { return i; }
void* Obj(int i) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(0x1000 + Tag(i))); }

// Nodes n[1..count] made in order, each in its own root.
std::vector<QorShmGraphNode*> Nodes(QorShmGraph& g, int count)
{
  std::vector<QorShmGraphNode*> n(count + 1, nullptr);
  for (int i = 1; i <= count; ++i) g.AddNode(QorISpecObject_var(), Obj(i), n[i]);
  return n;
}

QorShmGraphNode* Father(QorShmGraphNode* n)
{
  QorShmGraphNode* f = nullptr;
  n->GetFatherNode(f);
  return f;
}

QorShmGraphLinkType LinkUnder(QorShmGraphNode* n)
{
  QorShmGraphLinkType t = -1;
  Father(n)->GetLinkType(n, t);
  return t;
}
}  // namespace

TEST(ShmMapGraph, LinksMergeRootsIntoTheEarlierOne)
{
  QorShmGraph g;
  std::vector<QorShmGraphNode*> n = Nodes(g, 3);
  QorShmGraphRoot* first = nullptr;
  g.GetRoot(1, first);
  EXPECT_EQ(g.AddLink(n[1], n[2]), 1);
  EXPECT_EQ(g.AddLink(n[2], n[3]), 1);
  int roots = 0, count = 0;
  g.GetNbRoots(roots);
  ASSERT_EQ(roots, 1);
  QorShmGraphRoot* root = nullptr;
  g.GetRoot(1, root);
  EXPECT_EQ(root, first);
  root->GetNbNodes(count);
  ASSERT_EQ(count, 3);
  for (int i = 1; i <= 3; ++i) {
    QorShmGraphNode* node = nullptr;
    root->GetNode(i, node);
    EXPECT_EQ(node, n[i]);
  }
  EXPECT_EQ(Father(n[2]), n[1]);
  EXPECT_EQ(Father(n[3]), n[2]);
  EXPECT_EQ(LinkUnder(n[2]), QorShmGraphTreeLink);
  EXPECT_EQ(LinkUnder(n[3]), QorShmGraphTreeLink);
  unsigned char linked = 9, free = 9;
  g.GetNodeState(n[1], linked, free);
  EXPECT_EQ(linked, 0);
  EXPECT_EQ(free, 1);
}

TEST(ShmMapGraph, LaterRootIsReRootedAtItsLinkedNode)
{
  QorShmGraph g;
  std::vector<QorShmGraphNode*> n = Nodes(g, 5);
  g.AddLink(n[4], n[5]);  // root 4: 4 -> 5
  ASSERT_EQ(g.AddLink(n[1], n[5]), 1);
  EXPECT_EQ(Father(n[5]), n[1]);
  EXPECT_EQ(Father(n[4]), n[5]);  // the path was reversed
  int roots = 0;
  g.GetNbRoots(roots);
  EXPECT_EQ(roots, 3);  // {1,4,5}, {2}, {3}
  QorShmGraphRoot* second = nullptr;
  g.GetRoot(2, second);
  QorShmGraphNode* firstOfSecond = nullptr;
  second->GetFirstNode(firstOfSecond);
  EXPECT_EQ(firstOfSecond, n[2]);
}

// Re-rooting a chain reverses every link of the path: each node keeps the father it gets on the way, so
// that a bend far from the new first node still hangs between its two walls.
TEST(ShmMapGraph, ReRootingAlongALongPathKeepsEveryFather)
{
  QorShmGraph g;
  std::vector<QorShmGraphNode*> n = Nodes(g, 5);
  g.AddLink(n[2], n[3]);
  g.AddLink(n[3], n[4]);
  g.AddLink(n[4], n[5]);  // root 2: 2 -> 3 -> 4 -> 5
  ASSERT_EQ(g.AddLink(n[5], n[1]), 1);
  EXPECT_EQ(Father(n[5]), n[1]);
  EXPECT_EQ(Father(n[4]), n[5]);
  EXPECT_EQ(Father(n[3]), n[4]);
  EXPECT_EQ(Father(n[2]), n[3]);
  for (int i = 2; i <= 5; ++i) {
    int sons = 0;
    Father(n[i])->GetNbSons(sons);
    EXPECT_EQ(sons, 1) << i;
    EXPECT_EQ(LinkUnder(n[i]), QorShmGraphTreeLink) << i;
  }
  int sons = 0;
  n[2]->GetNbSons(sons);
  EXPECT_EQ(sons, 0);
}

TEST(ShmMapGraph, ClosingALoopMakesAGraph)
{
  QorShmGraph g;
  std::vector<QorShmGraphNode*> n = Nodes(g, 3);
  g.AddLink(n[1], n[2]);
  g.AddLink(n[2], n[3]);
  ASSERT_EQ(g.AddLink(n[1], n[3]), 1);
  QorShmGraphRoot* root = nullptr;
  g.GetRoot(1, root);
  QorShmGraphRootType type = -1;
  root->GetType(type);
  EXPECT_EQ(type, QorShmGraphWithLoop);
  unsigned char partners = 0;
  n[1]->IsALoopNode(n[3], partners);
  EXPECT_EQ(partners, 1);
  n[3]->IsALoopNode(n[1], partners);
  EXPECT_EQ(partners, 1);
  EXPECT_EQ(LinkUnder(n[2]), QorShmGraphLoopLink);
  EXPECT_EQ(LinkUnder(n[3]), QorShmGraphLoopLink);
  unsigned char linked = 0, free = 1;
  g.GetNodeState(n[3], linked, free);
  EXPECT_EQ(linked, 1);
  EXPECT_EQ(free, 0);
  // Partners already: refused, the root stays a graph.
  EXPECT_EQ(g.AddLink(n[1], n[3]), 0);
  root->GetType(type);
  EXPECT_EQ(type, QorShmGraphWithLoop);
}

TEST(ShmMapGraph, SoftLinks)
{
  QorShmGraph g;
  std::vector<QorShmGraphNode*> n = Nodes(g, 4);
  g.AddLink(n[1], n[2]);
  QorListPtrQorShmGraphNode none, split, targets;
  split.Append(n[2]);
  split.Append(n[3]);  // two roots
  targets.Append(n[1]);
  targets.Append(n[2]);
  EXPECT_EQ(g.AddSoftLink(n[4], &none), 0);
  EXPECT_EQ(g.AddSoftLink(n[4], &split), 0);
  int roots = 0;
  g.GetNbRoots(roots);
  EXPECT_EQ(roots, 3);
  ASSERT_EQ(g.AddSoftLink(n[4], &targets), 1);
  g.GetNbRoots(roots);
  EXPECT_EQ(roots, 2);
  QorShmGraphRoot* root = nullptr;
  QorShmGraphNode* node = nullptr;
  ASSERT_EQ(g.GetRootAndNode(Obj(4), root, node), 0);  // the object form searches node lists only
  QorShmGraphRoot* first = nullptr;
  g.GetRoot(1, first);
  ASSERT_EQ(g.GetRoot(n[4], root), 1);
  EXPECT_EQ(root, first);
  QorListPtrQorShmGraphNode soft;
  first->GetSoftNodes(soft);
  ASSERT_EQ(soft.Size(), 1);
  EXPECT_EQ(soft[1], n[4]);
  // A node that is not alone in its root cannot be soft-linked: its root would be dissolved with the others.
  QorListPtrQorShmGraphNode toThird;
  toThird.Append(n[3]);
  EXPECT_EQ(g.AddSoftLink(n[2], &toThird), 0);
  first->GetSoftNodes(soft);
  int count = 0;
  first->GetNbNodes(count);
  EXPECT_EQ(count, 2);
}

// A soft node linked afterwards is held once (it moves from the soft list to the node list): deleting the
// graph deletes every node exactly once.
TEST(ShmMapGraph, SoftNodeLinkedLaterIsHeldOnce)
{
  for (int laterRoot : {0, 1}) {  // the soft node in the earlier root (it becomes a father), then in the later one
    auto* g = new QorShmGraph;
    std::vector<QorShmGraphNode*> n = Nodes(*g, 4);
    g->AddLink(n[2], n[3]);  // roots {1}, {2, 3}, {4}
    QorListPtrQorShmGraphNode targets;
    targets.Append(laterRoot ? n[2] : n[1]);
    ASSERT_EQ(g->AddSoftLink(n[4], &targets), 1);
    ASSERT_EQ(g->AddLink(laterRoot ? n[1] : n[4], laterRoot ? n[4] : n[2]), 1);
    int roots = 0;
    g->GetNbRoots(roots);
    ASSERT_EQ(roots, 1) << laterRoot;
    QorShmGraphRoot* root = nullptr;
    g->GetRoot(1, root);
    QorListPtrQorShmGraphNode softs;
    root->GetSoftNodes(softs);
    int inNodes = 0, count = 0;
    root->GetNbNodes(count);
    for (int i = 1; i <= count; ++i) {
      QorShmGraphNode* node = nullptr;
      root->GetNode(i, node);
      if (node == n[4]) ++inNodes;
    }
    EXPECT_EQ(inNodes, 1) << laterRoot;
    EXPECT_EQ(softs.Size(), 0) << laterRoot;
    EXPECT_EQ(count, 4) << laterRoot;
    delete g;  // a node held twice would be deleted twice
  }
}

TEST(ShmMapGraph, SoftNodeFoundByFeatureWithItsRoot)
{
  QorShmGraph g;
  QorShmGraphNode* a = nullptr;
  QorShmGraphNode* b = nullptr;
  g.AddNode(QorISpecObject_var(), Obj(1), a);
  g.AddNode(QorISpecObject_var(), Obj(2), b);
  QorListPtrQorShmGraphNode targets;
  targets.Append(a);
  ASSERT_EQ(g.AddSoftLink(b, &targets), 1);
  QorShmGraphRoot* root = nullptr;
  QorShmGraphRoot* first = nullptr;
  QorShmGraphNode* found = nullptr;
  g.GetRoot(1, first);
  // Empty features: every node matches, the soft node (searched last) wins.
  ASSERT_EQ(g.GetRootAndNode(QorISpecObject_var(), root, found), 1);
  EXPECT_EQ(found, b);
  EXPECT_EQ(root, first);
}
