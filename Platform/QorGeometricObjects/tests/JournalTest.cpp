// Journal searches on one synthetic journal: a table of (object, request, direction) -> expected set.
#include "QorGeometricObjects/QorOcct.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
class JournalTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    f = new QorGeoFactory;
    f->Release();
    QorBody* b = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(10, 10, 10).Shape());
    QorListPtrQorCell faces, edges;
    b->GetAllCells(faces, 2);
    b->GetAllCells(edges, 1);
    for (QorCell* c : faces) F.push_back(c);
    for (QorCell* c : edges) E.push_back(c);
  }
  static std::set<QorGeometry*> Set(const QorListPtrQorGeometry& l) { return std::set<QorGeometry*>(l.begin(), l.end()); }
  static QorListPtrQorGeometry L(std::initializer_list<QorGeometry*> l)
  {
    QorListPtrQorGeometry r;
    for (QorGeometry* g : l) r.Append(g);
    return r;
  }
  QorGeoFactory_var f;
  std::vector<QorGeometry*> F, E; // six faces, twelve edges of a box
};
} // namespace

TEST_F(JournalTest, SearchTable)
{
  // a=F0 -> b=F1 -> c=F2 (23 chain); F3 split into F4, F5 (24); F0', i.e. E0 and E1 merged into E2 (25);
  // E3 made from F3 (21), E4 made from nothing (21); F5 modified to F1 but deleted (26 wins).
  QorTpkJournalList j;
  j.Report(23, F[0], F[1]);
  j.Report(23, F[1], F[2]);
  j.Report(24, L({F[3]}), L({F[4], F[5]}));
  j.Report(25, L({E[0], E[1]}), L({E[2]}));
  j.ReportCreation(L({F[3]}), E[3], new QorTpkJournalInfo(0));
  j.ReportCreation(L({}), E[4]);
  j.Report(23, E[5], E[6]);
  j.ReportDeletion(L({E[5]}));
  // A creation from an edge: followed by requests 1 and 2? Only 1 (dimension changes).
  j.ReportCreation(L({E[7]}), F[5]);

  struct Row {
    const char* what;
    QorGeometry* object;
    int request;
    bool forward;
    std::set<QorGeometry*> expected;
  };
  const Row rows[] = {
      {"unrecorded, forward", E[11], 0, true, {E[11]}},
      {"unrecorded, backward", E[11], 0, false, {E[11]}},
      {"chain forward", F[0], 0, true, {F[2]}},
      {"chain backward", F[2], 0, false, {F[0]}},
      {"split forward", F[3], 0, true, {F[4], F[5]}},
      {"split piece backward", F[4], 0, false, {F[3]}},
      {"merge backward", E[2], 0, false, {E[0], E[1]}},
      {"merge forward", E[1], 0, true, {E[2]}},
      {"creation not followed by request 0", F[3], 0, true, {F[4], F[5]}},
      {"creation followed by request 1", F[3], 1, true, {F[4], F[5], E[3]}},
      {"request 2 refuses face to edge", F[3], 2, true, {F[4], F[5]}},
      {"created edge back with request 1", E[3], 1, false, {F[3]}},
      {"created edge back with request 0", E[3], 0, false, {E[3]}},
      {"created edge back with request 2", E[3], 2, false, {}},
      {"made from nothing has no origin", E[4], 1, false, {}},
      {"deletion wins", E[5], 0, true, {}},
      {"edge to face with request 1", E[7], 1, true, {E[7], F[5]}},
      {"edge to face refused by request 2", E[7], 2, true, {E[7]}},
      {"face made from an edge, backward, request 1", F[5], 1, false, {F[3], E[7]}},
  };
  for (const Row& r : rows) {
    QorListPtrQorGeometry out;
    if (r.forward) j.FindLasts(r.object, out, r.request);
    else j.FindFirsts(r.object, out, r.request);
    EXPECT_EQ(Set(out), r.expected) << r.what;
    EXPECT_EQ(out.Size(), static_cast<int>(Set(out).size())) << r.what << ": duplicates";
  }
}

TEST_F(JournalTest, ActivityNestingTidyAndForget)
{
  QorTpkJournalList j;
  QorTpkJournalItem* deletion = j.ReportDeletion(L({F[0]}));
  j.Report(23, F[0], F[1]);
  QorListPtrQorGeometry out;
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(out.Size(), 0);
  // Switching the deletion off restores the modification.
  deletion->SetActiveMode(0);
  out.RemoveAll();
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[1]});

  // An inactive nested journal hides its items; an inactive item too.
  auto* nested = new QorTpkJournalList;
  nested->Report(23, F[1], F[2]);
  j.InsertJournal(nested);
  QorTpkJournalItem* hidden = j.Report(23, F[3], F[4]);
  hidden->SetActiveMode(0);
  out.RemoveAll();
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[2]});
  nested->SetActiveMode(0);
  out.RemoveAll();
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[1]});
  out.RemoveAll();
  j.FindLasts(F[3], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[3]});

  // Tass flattens: every element is then an item, the nested one inactive like its journal.
  nested->SetActiveMode(1);
  auto* deeper = new QorTpkJournalList;
  deeper->Report(23, F[2], F[5]);
  nested->InsertJournal(deeper);
  EXPECT_EQ(j.GetNumberOfItems(), 5);
  QorTpkJournalItem* emptied = j.Report(25, L({E[0], E[1]}), L({E[2]}));
  EXPECT_EQ(emptied->ForgetObjects(L({E[0], E[1], E[2]})), 3);
  j.Tass();
  EXPECT_EQ(j.GetNumberOfElements(), 5);
  for (int i = 1; i <= j.GetNumberOfElements(); ++i) EXPECT_NE(j.GetElement(i)->CastToReportItem(), nullptr);
  out.RemoveAll();
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[5]});
  // Forgetting objects everywhere.
  EXPECT_EQ(j.ForgetObjects(L({F[5]})), 1);
  out.RemoveAll();
  j.FindLasts(F[0], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{F[2]});
  // Creation items forget their construction objects.
  QorTpkJournalItem* c = j.ReportCreation(L({F[0]}), E[9]);
  c->ForgetConstructionObjects();
  out.RemoveAll();
  j.FindFirsts(E[9], out, 1);
  EXPECT_EQ(out.Size(), 0);
  // Duplicate copies every item flat, keeping activity.
  QorTpkJournalList copy;
  j.Duplicate(&copy);
  EXPECT_EQ(copy.GetNumberOfItems(), j.GetNumberOfItems());
  EXPECT_EQ(copy.GetElement(3)->IsActive(), j.GetElement(3)->IsActive());
  // Next walks the elements and starts again after the end.
  int n = 0;
  while (j.Next()) ++n;
  EXPECT_EQ(n, j.GetNumberOfElements());
  EXPECT_EQ(j.Next(), j.GetElement(1));
  // KeepFirst forgets what was reported after the first elements: searches no longer see it.
  const int kept = j.GetNumberOfElements();
  j.Report(23, E[11], E[10]);
  out.RemoveAll();
  j.FindLasts(E[11], out, 0);
  EXPECT_EQ(Set(out), std::set<QorGeometry*>{E[10]});
  j.KeepFirst(kept);
  EXPECT_EQ(j.GetNumberOfElements(), kept);
  out.RemoveAll();
  j.FindLasts(E[11], out, 0);
  EXPECT_EQ(Set(out).count(E[10]), 0u);
}

TEST_F(JournalTest, ItemsKeepTheirObjectsAlive)
{
  QorTpkJournalList j;
  QorLine* l = f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0));
  unsigned long tag = l->GetPersistentTag();
  j.ReportCreation(L({l}), F[0]);
  f->Remove(l);
  // The journal still names it: alive and found by its tag.
  EXPECT_EQ(f->FindGeometryFromTag(tag), l);
  j.Clear();
  EXPECT_EQ(f->FindGeometryFromTag(tag), nullptr);
}
