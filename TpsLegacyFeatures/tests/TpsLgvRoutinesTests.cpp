// The procedural reader of legacy tolerancing on fixture models.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LgvFixture.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"
#include "TpsLgvExercise.h"
#include "QorTestSupport.h"

namespace {

// Builds small legacy tolerancing models in memory and checks what the procedural reader routines
// return for them. A test describes elements, items, links and records through an LgvFixture,
// calls build, then queries the result through kModel with in and out parameters passed by
// pointer. Results come back as plain values, as fixed arrays or as stack handles that the caller
// must free, which Take does while turning a stack into a vector. The session is shared state: the
// Routines fixture closes it around a test and checks that no stack or buffer is left alive. The
// last test compares the outputs of a rich model before and after saving it to disk.
const int32_t kModel = 1;  // the current model

// Receives the outputs of one decoding call. The words are a flat block of 24 fields of 8
// characters without terminators, so Word cuts by position and returns the padding blanks too;
// expected strings must be padded to 8 characters.
struct Decoded {
  int32_t rc = 0, error = 0, family = 0, kind = 0, ni = 0, nr = 0, nw = 0, ints[5] = {};
  double reals[3] = {};
  char words[24 * 8];
  std::string Word(int i) const { return std::string(words + i * 8, 8); }
};

// Decodes the item stored on an owner under a record number. The final 8 passes the length of one
// word in the character block, and it must agree with the field width in Decoded.
Decoded Item(int32_t owner, int32_t record)
{
  Decoded d;
  d.rc = t3grvtl(&kModel, &owner, &record, &d.family, &d.kind, &d.ni, d.ints, &d.nr, d.reals, &d.nw, d.words,
                 &d.error, 8);
  return d;
}

// Decodes the same data as Item but starts from the satellite element, so the routine has to find
// the owner itself. The owner is handed back when the caller asks for it.
Decoded Satellite(int32_t satellite, int32_t* owner = nullptr)
{
  Decoded d;
  int32_t o = 0;
  d.rc = gt3rto(&kModel, &satellite, &o, &d.family, &d.kind, &d.ni, d.ints, &d.nr, d.reals, &d.nw, d.words,
                &d.error, 8);
  if (owner) *owner = o;
  return d;
}

// Copies a stack of 4-byte integers into a vector and frees the stack, so the handle must not be
// used afterwards. Handle 0 stands for no stack and gives an empty vector. Stack positions count
// from 1, hence the loop bounds. Entries of another length, such as text lines, must not be read
// this way because the target is a single int32_t.
std::vector<int32_t> Take(int32_t stack)
{
  std::vector<int32_t> out;
  if (!stack) return out;
  int32_t length, count, error;
  gusinf(&stack, &length, &count, &error);
  for (int32_t i = 1; i <= count; ++i) {
    int32_t v = 0;
    gusrea(&stack, &i, &v, &error);
    out.push_back(v);
  }
  gusend(&stack, &error);
  return out;
}

struct Routines : ::testing::Test {
  // Closing the session first keeps models left open by earlier code from being read through
  // kModel.
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override
  {
    // Every routine frees what it allocates; the tests free the stacks they are given.
    EXPECT_EQ(Lgv::Session::Get().LiveStacks(), 0);
    // The live counts are read before CloseAll, while the session still holds whatever the test
    // body left behind.
    EXPECT_EQ(Lgv::Session::Get().LiveBuffers(), 0);
    Lgv::Session::Get().CloseAll();
  }
};

TEST_F(Routines, FamilyFollowsTheRecordNumber)
{
  LgvFixture f;
  // Records 1001, 1201, 1401, 1601 and 1801 give families 1 to 5 in steps of 200, while 801, below
  // them, gives family 6. The item at 1001 is written apart from the others because it also
  // carries a label word.
  int32_t t = f.ttrs(0, 1, {});
  for (int32_t r : {801, 1201, 1401, 1601, 1801}) f.item(t, r).ints({1, 0});
  f.item(t, 1001).ints({0}).words({"A"});
  f.build();
  const std::pair<int32_t, int32_t> cases[] = {{801, 6}, {1001, 1}, {1201, 2}, {1401, 3}, {1601, 4}, {1801, 5}};
  for (auto [record, family] : cases) {
    Decoded d = Item(t, record);
    EXPECT_EQ(d.rc, 0) << record;
    EXPECT_EQ(d.family, family) << record;
  }
  EXPECT_EQ(Item(t, 400).error, TpsLgvInternal);  // family 7 and above: no decoder
}

TEST_F(Routines, DatumReferenceCodes)
{
  // The third stored integer packs three references as decimal digits, from left to right: 123
  // reads as S, M, L and 111 as S, S, S. The digits 4 and 9 of 449 both give a blank word.
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  struct Case {
    int32_t code;
    const char* words[3];
    int32_t second;
  } cases[] = {{123, {"S", "M", "L"}, 423}, {111, {"S", "S", "S"}, 4}, {449, {" ", " ", " "}, 1}};
  int32_t record = 1601;
  // The leading 2 is the kind and is returned separately, so the decoded integers start with the
  // second stored value. That puts the material condition in ints[0] and the value derived from
  // the code in ints[1]. The records advance by 10 and the reading loop must follow the same
  // steps.
  for (const Case& c : cases) f.item(t, record).ints({2, 0, c.code}).reals({0.1}), record += 10;
  f.build();
  record = 1601;
  for (const Case& c : cases) {
    Decoded d = Item(t, record);
    record += 10;
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.nw, 3) << c.code;
    // The expected word is padded with blanks to 8 characters, because Word returns the whole
    // field.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.Word(i), std::string(c.words[i]) + std::string(8 - std::strlen(c.words[i]), ' ')) << c.code;
    EXPECT_EQ(d.ints[1], c.second) << c.code;
    EXPECT_EQ(d.ints[0], 1) << "material condition 0 reads 1";
  }
}

TEST_F(Routines, DatumTargetsAndDatums)
{
  // Datum records lie 60 apart, at 1001, 1061 and 1121, and the 59 records after a datum are its
  // targets. The target number is the distance to the datum record: 1060 - 1001 = 59 still belongs
  // to A, while 1062 - 1061 = 1 opens the targets of B. The kinds 111, 112 and 113 follow the same
  // three blocks.
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  int32_t point = f.element(1, 1);
  f.item(t, 1001).ints({0}).words({"A"});
  f.item(t, 1061).ints({0}).words({"B"});
  f.item(t, 1121).ints({0}).words({"C"});
  // The targets store reals but no label, so the label expected below has to come from the datum
  // record that heads their block.
  for (int32_t r : {1002, 1060, 1062, 1120, 1122, 1180}) f.item(t, r).reals({1.5, 2.5});
  f.target(t, 1002, point);
  f.build();
  struct Case {
    int32_t record, kind, number;
    const char* label;
  } cases[] = {{1002, 111, 1, "A"}, {1060, 111, 59, "A"}, {1062, 112, 1, "B"},
               {1120, 112, 59, "B"}, {1122, 113, 1, "C"}, {1180, 113, 59, "C"}};
  for (const Case& c : cases) {
    Decoded d = Item(t, c.record);
    ASSERT_EQ(d.rc, 0) << c.record;
    EXPECT_EQ(d.family, 1);
    EXPECT_EQ(d.kind, c.kind) << c.record;
    EXPECT_EQ(d.ints[2], c.number) << c.record;
    EXPECT_EQ(d.ints[1], 2) << "number of reals";
    EXPECT_EQ(d.reals[1], 2.5);
    EXPECT_EQ(d.Word(0), std::string(c.label) + "       ");
  }
  EXPECT_EQ(Item(t, 1002).ints[0], point) << "target element from the link of kind 1000 r";
  // Datums count their targets; kind 1 on a simple TTRS of class 1.
  Decoded a = Item(t, 1001);
  EXPECT_EQ(a.kind, 1);
  // Two targets of A exist, at 1002 and 1060, but 1060 lies beyond the counted range, so the
  // result is 1 and not 2.
  EXPECT_EQ(a.ints[0], 1) << "targets counted over records 1002-1051";
  EXPECT_EQ(Item(t, 1061).kind, 12);
  // Absent datum records.
  LgvFixture g;
  int32_t u = g.ttrs(0, 1, {});
  g.item(u, 1201).ints({2});
  // This second build makes g the model that kModel reads, so nothing of f may be queried after
  // it.
  g.build();
  // A missing first datum is a successful result with kind 2 and no values. A missing second datum
  // keeps kind 12, the same as when it exists, and shows its absence through a target count of 0.
  Decoded absent = Item(u, 1001);
  EXPECT_EQ(absent.kind, 2);
  EXPECT_EQ(absent.ni + absent.nr + absent.nw, 0);
  Decoded b = Item(u, 1061);
  EXPECT_EQ(b.kind, 12);
  EXPECT_EQ(b.ints[0], 0);
}

TEST_F(Routines, SimpleDatumOfClassSixIsKindEleven)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  // Class 6 turns the kind of the first datum from 1 into 11. With the third argument true, gt3xsa
  // also reports the class as imposed.
  f.cls(t, 6, true);
  f.item(t, 1001).ints({0}).words({"A"});
  f.build();
  EXPECT_EQ(Item(t, 1001).kind, 11);
  int32_t imposed = -1, error = 0;
  ASSERT_EQ(gt3xsa(&kModel, &t, &imposed, &error), 0);
  EXPECT_EQ(imposed, 1);
}

TEST_F(Routines, EmptyItemFollowsItsDefaultTolerance)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {}), other = f.ttrs(0, 1, {});
  int32_t sat = f.item(t, 1201).sat();  // exists, no values
  // The item at 1201 has no values of its own, so the link of kind 89 leads to this one on another
  // owner. Its kind 2 and its 0.02 are returned unchanged, and the stored 10 reads as 11, just as
  // a stored 0 reads as 1 in the reference code test.
  int32_t def = f.item(other, 1211).ints({2, 10}).reals({0.02});
  f.link(sat, 89, def);
  f.build();
  Decoded d = Item(t, 1201);
  EXPECT_EQ(d.family, 2);
  EXPECT_EQ(d.kind, 2);
  EXPECT_EQ(d.ints[0], 11);
  EXPECT_EQ(d.reals[0], 0.02);
}

TEST_F(Routines, TruePositionOnAClassTwoComponentUnderTheDrawingStandard)
{
  for (const char* standard : {"ANSI Y14.5", "ASME Y14.5M", "ISO 1101"}) {
    // A new model is built for each standard, so the previous one is closed first.
    Lgv::Session::Get().CloseAll();
    LgvFixture f;
    int32_t simple = f.ttrs(0, 1, {f.face()});
    // The class is set on the component and not on the composed TTRS that owns the item, so the
    // decoder has to look one level down to see it.
    f.cls(simple, 2);
    int32_t t = f.ttrs(0, 3, {simple});
    int32_t sat = f.item(t, 1601).ints({4, 0, 4}).reals({0.1});
    f.parameter("UNMSTD", standard);
    f.build();
    int32_t owner = 0;
    Decoded d = Satellite(sat, &owner);
    ASSERT_EQ(d.rc, 0) << standard;
    EXPECT_EQ(owner, t);
    // The stored kind is 4. It stays 4 for the name starting with IS and becomes 8 for the two
    // American standards, ANSI and ASME.
    EXPECT_EQ(d.kind, standard[1] == 'S' && standard[0] == 'I' ? 4 : 8) << standard;
  }
}

TEST_F(Routines, SatelliteValidation)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  int32_t good = f.item(t, 1201).ints({2});
  // The satellite type name is matched by its beginning: extra characters after TOLERANC.SAT are
  // accepted, while a name cut short before the full prefix is refused. Record 800 is refused
  // although its name is left at the default, since it lies just below 801, the lowest item record
  // used in these tests.
  int32_t longer = f.satellite(t, 1201, "TOLERANC.SAT.EXTRA");
  int32_t shortName = f.satellite(t, 1201, "TOLERANC.SA");
  int32_t lowRecord = f.satellite(t, 800);
  int32_t badKind = f.item(t, 1211).ints({9});
  f.build();
  struct Case {
    int32_t element, error;
  } cases[] = {{good, 0}, {longer, 0}, {shortName, TpsLgvWrongElement}, {lowRecord, TpsLgvWrongElement},
               {t, TpsLgvWrongElement}, {badKind, TpsLgvBadKind}};
  for (const Case& c : cases) {
    // Owner and error start at -1 so that a value the routine leaves unwritten cannot pass for a
    // 0. When the element is refused as the wrong sort, the owner must be reset to 0.
    int32_t owner = -1, fam, kind, ni, nr, nw, error = -1;
    int32_t rc = gt3rtl(&kModel, &c.element, &owner, &fam, &kind, &ni, &nr, &nw, &error);
    EXPECT_EQ(rc, c.error ? 1 : 0) << c.element;
    EXPECT_EQ(error, c.error) << c.element;
    if (c.error == TpsLgvWrongElement) {
      EXPECT_EQ(owner, 0);
    }
  }
  int32_t owner, fam, kind, ni, nr, nw, error;
  // Repeating the failing call makes it the most recent error, the one whose details gmacer holds:
  // the routine name padded to 8 characters and two integers, the second being the refused kind 9.
  gt3rtl(&kModel, &badKind, &owner, &fam, &kind, &ni, &nr, &nw, &error);
  EXPECT_EQ(std::string(gmacer.name, 8), "GT3RTL  ");
  ASSERT_EQ(gmacer.intCount, 2);
  EXPECT_EQ(gmacer.ints[0], 2);
  EXPECT_EQ(gmacer.ints[1], 9);
}

TEST_F(Routines, HeaderAndClassification)
{
  LgvFixture f;
  int32_t a = f.ttrs(0, 1, {}), b = f.ttrs(0, 1, {});
  f.cls(a, 1), f.cls(b, 2);
  int32_t sys = f.ttrs(0, 22, {a, b});
  f.cls(sys, 3);
  f.composition(sys, 120);
  // The number is stored as a real and read back as an integer by dropping the fraction, so 2.9
  // gives 2 and not 3.
  f.headerNumber(sys, 2.9f);
  f.item(sys, 1401).ints({1, 0}).reals({1, 2});
  f.item(sys, 1601).ints({1, 0, 0});
  f.item(sys, 801).ints({3, 4});
  // A TTRS of type 5 is refused when its classification is read, even though the element itself
  // exists.
  int32_t bad = f.ttrs(0, 5, {});
  f.build();
  int32_t cls, category, rank, composition, status, number, error;
  ASSERT_EQ(gt3rc1(&kModel, &sys, &cls, &category, &rank, &composition, &status, &number, &error), 0);
  EXPECT_EQ(cls, 3);
  EXPECT_EQ(category, 2);
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(composition, 120);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(number, 2);
  int32_t counts[7];
  ASSERT_EQ(t3grads(&kModel, &sys, &cls, &composition, &number, counts, &error), 0);
  // Index 0 is the total and indexes 1 to 6 count the items per family. Records 1401, 1601 and 801
  // belong to families 3, 4 and 6, so those three entries are 1 and the total is 3.
  const int32_t want[7] = {3, 0, 0, 1, 1, 0, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(counts[i], want[i]) << i;
  EXPECT_EQ(gt3rcl(&kModel, &bad, &cls, &category, &rank, &composition, &status, &error), 1);
  EXPECT_EQ(error, TpsLgvWrongElement);
}

TEST_F(Routines, PropertyNamesAndUserRecords)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {}), face = f.face();
  f.record(t, 97).words({"HOLE", "THREAD"});
  f.record(t, 3001).words({"HOLDER"});
  f.build();
  // A name that is not found is a normal result with rc 0, while asking about an element that is
  // not a TTRS fails with rc 1. An all-blank name matches any property the element has. The names
  // are padded to 8 characters, the length passed at the end of the call.
  struct Case {
    int32_t element;
    const char* name;
    int32_t rc, found;
  } cases[] = {{t, "THREAD  ", 0, 1}, {t, "PIN     ", 0, 0}, {t, "        ", 0, 1}, {face, "HOLE    ", 1, 0}};
  for (const Case& c : cases) {
    int32_t found = -1, error = 0;
    EXPECT_EQ(gt3rtp(&kModel, &c.element, c.name, &found, &error, 8), c.rc) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
  int32_t len = 6, record = 0, error = 0;
  ASSERT_EQ(gt3rudb(&kModel, &t, &len, "HOLDER", &record, &error, 6), 0);
  EXPECT_EQ(record, 3001);
  // Unlike the property query, the search for a user record accepts a face and simply reports
  // record 0.
  ASSERT_EQ(gt3rudb(&kModel, &face, &len, "HOLDER", &record, &error, 6), 0);
  EXPECT_EQ(record, 0);
}

TEST_F(Routines, LinkSearches)
{
  LgvFixture f;
  int32_t e = f.element(37, 1);
  std::vector<int32_t> targets;
  // The two links of kind 100 tell a search for the first match from a search for all of them, and
  // -5 shows that kinds compare as signed numbers.
  const int32_t kinds[] = {0, 88, 89, 109, 100, -5, 100};
  for (int32_t k : kinds) targets.push_back(f.element(24, 1)), f.link(e, k, targets.back());
  f.build();
  // With cmp 0 the kind must be equal, and max 1 ends the search at the first hit, which is index
  // 4.
  int32_t found[8], links[8], error = 0, kind = 100, cmp = 0, max = 1;
  ASSERT_EQ(t3grcsa(&kModel, &e, &kind, &cmp, &max, found, links, &error), 0);
  EXPECT_EQ(found[0], targets[4]);
  // With cmp -1, kinds up to and including 100 match, so just the 109 at index 3 drops out. Six
  // hits fit in the 8 places, and a 0 after the last hit marks the end of the list.
  cmp = -1, max = 8;
  ASSERT_EQ(t3grcsa(&kModel, &e, &kind, &cmp, &max, found, links, &error), 0);
  const int32_t notGreater[] = {targets[0], targets[1], targets[2], targets[4], targets[5], targets[6], 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(found[i], notGreater[i]) << i;
  int32_t count = -1, stack = 0;
  kind = 100;
  ASSERT_EQ(gt3xael(&kModel, &e, &kind, &count, &stack, &error), 0);
  EXPECT_EQ(Take(stack), (std::vector<int32_t>{targets[4], targets[6]}));
  // This element is added after build and has no links. The search succeeds with count 0 and no
  // stack, so there is nothing to free.
  int32_t lone = f.element(24, 1);
  ASSERT_EQ(gt3xael(&kModel, &lone, &kind, &count, &stack, &error), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stack, 0);
  ASSERT_EQ(t3grcsa(&kModel, &lone, &kind, &cmp, &max, found, links, &error), 0);
  EXPECT_EQ(found[0], 0);
}

TEST_F(Routines, SatelliteWalkAndAnnotations)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  int32_t s1 = f.item(t, 1201).ints({2}), s2 = f.item(t, 1621).ints({2}), s3 = f.item(t, 1631).ints({1});
  int32_t stray = f.element(151, 1);
  f.build();
  // Cursor 0 starts the walk, and passing a returned satellite continues it. At the last
  // satellite, or with a cursor that is not among them, next repeats the cursor and end becomes 1.
  // Callers must therefore test end before using next, or they would handle the last satellite
  // twice.
  struct Case {
    int32_t cursor, next, end;
  } cases[] = {{0, s1, 0}, {s1, s2, 0}, {s3, s3, 1}, {stray, stray, 1}};
  for (const Case& c : cases) {
    int32_t next = -1, end = -1, error = 0;
    tpsg7lsnx(&kModel, &t, &c.cursor, &next, &end, &error);
    EXPECT_EQ(next, c.next) << c.cursor;
    EXPECT_EQ(end, c.end) << c.cursor;
  }
  int32_t next, end, error;
  int32_t zero = 0;
  tpsg7lsnx(&kModel, &stray, &zero, &next, &end, &error);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(end, 1);
  // Annotations: a non-zero link kind 1627 finds the satellite of record 1621.
  int32_t drawn = f.element(37, 1), zeros = f.element(37, 1), bare = f.element(37, 1);
  // This link comes first on purpose: a kind of 0 must be passed over so that the search reaches
  // the link of kind 1627 behind it.
  f.link(drawn, 0, f.face());
  f.link(drawn, 1627, t);
  f.link(zeros, 0, t);
  // An annotation whose links are all of kind 0 is valid but has no satellite. One without links
  // is reported as not managed, and an element of another type is the wrong element.
  struct Ann {
    int32_t annotation, rc, error, satellite;
  } anns[] = {{drawn, 0, 0, s2}, {zeros, 0, 0, 0}, {bare, 1, TpsLgvNotManaged, 0}, {t, 1, TpsLgvWrongElement, 0}};
  for (const Ann& a : anns) {
    int32_t sat = -1, owner = -1;
    EXPECT_EQ(gt3rst(&kModel, &a.annotation, &sat, &owner, &error), a.rc) << a.annotation;
    EXPECT_EQ(error, a.error) << a.annotation;
    EXPECT_EQ(sat, a.satellite) << a.annotation;
  }
}

TEST_F(Routines, MarksAndTheMarkMode)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  // The stored mark stays 1 for the whole test; what changes is the mode through which gt3rmk
  // reports it. The mode calls take no model and build on each other, so the steps below depend on
  // their order.
  f.mark(t, 1);
  int32_t sat = f.item(t, 1201).ints({2});
  int32_t face = f.face();
  f.build();
  int32_t mode = 0, mark = -1, error = 0;
  t3grrm2(&mode);
  ASSERT_EQ(mode, 0);
  t3gmrmk();
  t3grrm2(&mode);
  EXPECT_EQ(mode, 1);
  gt3rmk(&kModel, &t, &mark, &error);
  EXPECT_EQ(mark, 0) << "mode 1 inverts";
  // gt3rm1 reads the stored mark without applying the mode, hence 1 where gt3rmk has just given 0.
  gt3rm1(&kModel, &t, &mark, &error);
  EXPECT_EQ(mark, 1);
  // Suspending keeps the underlying mode: t3grrm2 shows -11 while t3grrmk still reports 1. A
  // second call to t3gmrm2 restores 1.
  t3gmrm2();
  t3grrm2(&mode);
  EXPECT_EQ(mode, -11);
  t3grrmk(&mode);
  EXPECT_EQ(mode, 1);
  gt3rmk(&kModel, &sat, &mark, &error);
  EXPECT_EQ(mark, 0) << "suspended";
  t3gmrm2();
  t3grrm2(&mode);
  EXPECT_EQ(mode, 1);
  // From mode 1 the same call that switched the mode on switches it back to 0, and marks read as
  // stored again.
  t3gmrmk();
  t3grrm2(&mode);
  EXPECT_EQ(mode, 0);
  gt3rmk(&kModel, &sat, &mark, &error);
  EXPECT_EQ(mark, 1) << "a satellite reads its owner's mark";
  EXPECT_EQ(gt3rmk(&kModel, &face, &mark, &error), 1);
  EXPECT_EQ(error, TpsLgvWrongElement);
}

// Holds one TTRS for each filter of the set walks: a plain one, one with a mark and record 92, one
// with record 103, and two of types 20 and 21. They are created in the order in which the forward
// walks are expected to return them. The constructor also builds the model, so it can be queried
// at once.
struct WalkModel {
  LgvFixture f;
  int32_t solid, set, a, sys, marked, hidden, sys2;
  WalkModel()
  {
    solid = f.solid();
    set = f.tolSet(solid);
    a = f.ttrs(set, 1, {f.face()});
    sys = f.ttrs(set, 20, {a});
    marked = f.ttrs(set, 1, {f.face()});
    f.mark(marked, 1);
    f.record(marked, 92);
    hidden = f.ttrs(set, 1, {f.face()});
    f.record(hidden, 103);
    sys2 = f.ttrs(set, 21, {a, marked});
    f.build();
  }
};

using WalkFn = int32_t (*)(const int32_t*, const int32_t*, const int32_t*, const int32_t*, int32_t*, int32_t*,
                           int32_t*);

// Runs a set walk to its end by feeding each returned element back as the cursor, starting from 0.
// The loop stops on a failure, on the end flag or on a zero element, and the end flag is tested
// before next is stored, so the last element is not added again.
std::vector<int32_t> Walk(WalkFn fn, int32_t from, int32_t choice)
{
  std::vector<int32_t> out;
  int32_t cursor = 0, next = 0, end = 0, error = 0;
  while (fn(&kModel, &from, &choice, &cursor, &next, &end, &error) == 0 && !end && next) out.push_back(cursor = next);
  EXPECT_EQ(error, 0);
  return out;
}

TEST_F(Routines, SetWalkFilters)
{
  WalkModel w;
  using V = std::vector<int32_t>;
  // Choice 1 keeps the TTRS of type 1, choice 2 those of types 20 and 21, and 0 keeps both. gt3sss
  // leaves out both the marked and the hidden TTRS, gt3ss2 and gt3ss3 leave out just the hidden
  // one, and gt3ss4 just the marked one. gt3ss1 selects like gt3ss2 but runs backwards, so sys2
  // comes first.
  struct Case {
    const char* name;
    WalkFn fn;
    int32_t choice;
    V expected;
  } cases[] = {
      {"gt3sss", gt3sss, 0, {w.a, w.sys, w.sys2}},
      {"gt3sss", gt3sss, 2, {w.sys, w.sys2}},
      {"gt3ss1", gt3ss1, 0, {w.sys2, w.marked, w.sys, w.a}},
      {"gt3ss1", gt3ss1, 2, {w.sys2, w.sys}},
      {"gt3ss2", gt3ss2, 0, {w.a, w.sys, w.marked, w.sys2}},
      {"gt3ss3", gt3ss3, 0, {w.a, w.sys, w.marked, w.sys2}},
      {"gt3ss4", gt3ss4, 0, {w.a, w.sys, w.hidden, w.sys2}},
      {"gt3sss", gt3sss, 1, {w.a}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.fn, w.solid, c.choice), c.expected) << c.name << " " << c.choice;
    // Starting from the solid or from its tolerance set must give the same walk.
    EXPECT_EQ(Walk(c.fn, w.set, c.choice), c.expected) << c.name << " from the set";
  }
  int32_t next, end, error, choice = 0;
  // A cursor has to be a TTRS; passing the solid is an error and not an early end.
  EXPECT_EQ(gt3sss(&kModel, &w.solid, &choice, &w.solid, &next, &end, &error), 1);
  EXPECT_EQ(error, TpsLgvWrongElement);
}

TEST_F(Routines, TreeModesAndCycles)
{
  LgvFixture f;
  int32_t g1 = f.face(), g2 = f.face(), g3 = f.face();
  int32_t s1 = f.ttrs(0, 1, {g1}), s2 = f.ttrs(0, 1, {g2}), s3 = f.ttrs(0, 1, {g3});
  int32_t c1 = f.ttrs(0, 3, {s1, s2});
  int32_t top = f.ttrs(0, 4, {c1, s3});
  // A composition that contains itself.
  int32_t loopA = f.ttrs(0, 3, {s1}), loopB = f.ttrs(0, 3, {loopA});
  // The link is added afterwards because loopB must exist before loopA can point to it. loopA then
  // holds both s1 and loopB.
  f.link(loopA, 0, loopB);
  f.build();
  // Mode 21 lists the start and everything below it level by level: top, then c1 and s3, then s1
  // and s2. Modes 2 and 1 keep the composed and the simple TTRS below the start without the start
  // itself, which is why s1 in mode 1 gives nothing. Mode 0 gives the geometry in the order of the
  // simple TTRS, so g3 precedes g1.
  struct Case {
    int32_t ttrs, mode, rc, error;
    std::vector<int32_t> expected;
  } cases[] = {
      {top, 21, 0, 0, {top, c1, s3, s1, s2}},
      {top, 2, 0, 0, {c1}},
      {top, 1, 0, 0, {s3, s1, s2}},
      {top, 0, 0, 0, {g3, g1, g2}},
      {s1, 21, 0, 0, {s1}},
      {s1, 1, 0, 0, {}},
      {s1, 0, 0, 0, {g1}},
      {top, 7, 1, TpsLgvBadMode, {}},
      {g1, 1, 1, TpsLgvWrongElement, {}},
      {loopB, 21, 1, TpsLgvInternal, {}},
      {loopB, 0, 1, TpsLgvInternal, {}},
      {loopB, 2, 1, TpsLgvInternal, {}},
  };
  for (const Case& c : cases) {
    // The outputs start at -1, so the checks after a refused mode or a cycle show that the count
    // is set to 0 and no old value is left.
    int32_t count = -1, stack = -1, error = -1;
    EXPECT_EQ(gt3rcs(&kModel, &c.ttrs, &c.mode, &count, &stack, &error), c.rc) << c.ttrs << " mode " << c.mode;
    EXPECT_EQ(error, c.error) << c.ttrs << " mode " << c.mode;
    EXPECT_EQ(count, int32_t(c.expected.size()));
    EXPECT_EQ(Take(stack), c.expected) << c.ttrs << " mode " << c.mode;
  }
  // Walks over the cyclic composition end.
  int32_t firstOnly = 0, keep = 0, out = 0, kind = 0, error = 0;
  EXPECT_EQ(gt3weg(&kModel, &loopB, &firstOnly, &keep, &out, &kind, &error), 1);
  // The walk may hand out a stack even when it fails, so whatever is in out is released here.
  Take(out);
}

TEST_F(Routines, DatumSystemOrders)
{
  LgvFixture f;
  int32_t a = f.ttrs(0, 1, {f.face()}), b = f.ttrs(0, 1, {f.face()}), c = f.ttrs(0, 1, {f.face()});
  int32_t two = f.ttrs(0, 21, {a, b});
  int32_t three = f.ttrs(0, 23, {a, b, c});
  int32_t nested = f.ttrs(0, 23, {c, two});
  int32_t plain = f.ttrs(0, 3, {a, b});
  f.build();
  // Type 21 returns its two components in reverse, {a, b} giving b, a, while type 23 keeps the
  // order of three simple ones. When a type 23 holds another system, the datums of that system
  // come first: {c, two} gives b, a, then c, with two as the intermediate. A TTRS that is no datum
  // system counts as its own single datum. Unused places are 0.
  struct Case {
    int32_t ttrs, count;
    std::vector<int32_t> datums;
    int32_t intermediate;
  } cases[] = {{two, 2, {b, a, 0}, 0}, {three, 3, {a, b, c}, 0}, {nested, 3, {b, a, c}, two}, {plain, 1, {plain, 0, 0}, 0}};
  for (const Case& k : cases) {
    int32_t count = 0, datums[3], intermediate = -1, error = 0;
    ASSERT_EQ(gt3rrf(&kModel, &k.ttrs, &count, datums, &intermediate, &error), 0) << k.ttrs;
    EXPECT_EQ(count, k.count) << k.ttrs;
    EXPECT_EQ(std::vector<int32_t>(datums, datums + 3), k.datums) << k.ttrs;
    EXPECT_EQ(intermediate, k.intermediate) << k.ttrs;
  }
}

TEST_F(Routines, ItemsOfAFamily)
{
  LgvFixture f;
  int32_t set = f.tolSet(f.solid());
  int32_t t = f.ttrs(set, 1, {f.face()});
  int32_t flat = f.item(t, 1201).ints({2}), straight = f.item(t, 1211).ints({1});
  int32_t datum = f.item(t, 1001).ints({0}).words({"A"});
  int32_t tgt = f.item(t, 1002).reals({1.0});
  f.build();
  // Choice 0 takes the whole family and another choice selects one kind, as 2 does for flat. A
  // valid choice without a match, such as 12, or an empty family, such as 4, succeeds with an
  // empty result. A choice the family does not know, or a family above 6, is refused. Choice 10
  // returns the datum of kind 1 but not its target of kind 111.
  struct Case {
    int32_t family, choice, rc, error;
    std::vector<int32_t> sats;
  } cases[] = {
      {2, 0, 0, 0, {flat, straight}}, {2, 2, 0, 0, {flat}}, {2, 8, 1, TpsLgvBadChoice, {}},
      {1, 1, 0, 0, {datum}},         {1, 111, 0, 0, {tgt}}, {1, 12, 0, 0, {}},
      {1, 14, 1, TpsLgvBadChoice, {}}, {1, 10, 0, 0, {datum}}, {4, 0, 0, 0, {}},
      {7, 0, 1, TpsLgvBadChoice, {}},
  };
  for (const Case& c : cases) {
    int32_t build = 1, count = -1, stack = 0, error = -1;
    EXPECT_EQ(gt3rts(&kModel, &t, &c.family, &c.choice, &build, &count, &stack, &error), c.rc) << c.family << "/" << c.choice;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Take(stack), c.sats) << c.family << "/" << c.choice;
    if (!c.rc) {
      EXPECT_EQ(count, int32_t(c.sats.size()));
    }
  }
}

TEST_F(Routines, SolidOfAnElementAndInjectedFailures)
{
  LgvFixture f;
  int32_t solid = f.solid(), set = f.tolSet(solid), free = f.tolSet(0, 2);
  int32_t t = f.ttrs(set, 1, {}), u = f.ttrs(free, 1, {});
  int32_t face = f.face();
  f.model().Find(face)->solid = solid;
  int32_t path = f.element(36, 1);
  // The path has an empty {0, 0} entry between two entries on the face, and its solid is found
  // through that face.
  f.model().Find(path)->path = {{28, face}, {0, 0}, {5, face}};
  f.build();
  // An element that belongs to no solid is a success with solid 0, and a solid answers with
  // itself.
  struct Case {
    int32_t element, rc, error, solid;
  } cases[] = {{set, 0, 0, solid}, {free, 0, 0, 0}, {t, 0, 0, solid}, {u, 0, 0, 0},
               {solid, 0, 0, solid}, {face, 0, 0, solid}, {path, 0, 0, solid}, {f.face(), 0, 0, 0}};
  for (const Case& c : cases) {
    int32_t s = -1, error = -1;
    EXPECT_EQ(gt3qpe(&kModel, &c.element, &s, &error), c.rc) << c.element;
    EXPECT_EQ(error, c.error) << c.element;
    EXPECT_EQ(s, c.solid) << c.element;
  }
  // Codes of the lower routines are translated on the way out. Both gmares codes become 27; girsbw
  // passes 3866 and 3564 through, turns 199 into 36 and reports 954 as an internal error.
  struct Injected {
    const char* routine;
    int32_t element, code, error;
  } injected[] = {{"gmares", t, 1771, 27}, {"gmares", t, 1702, 27}, {"girsbw", face, 3866, 3866},
                  {"girsbw", face, 3564, 3564}, {"girsbw", face, 199, 36}, {"girsbw", face, 954, TpsLgvInternal}};
  for (const Injected& c : injected) {
    f.fail(c.routine, c.element, c.code);
    int32_t s = -1, error = -1;
    EXPECT_EQ(gt3qpe(&kModel, &c.element, &s, &error), 1) << c.routine << " " << c.code;
    EXPECT_EQ(error, c.error) << c.routine << " " << c.code;
  }
  int32_t set1 = -1, error = 0;
  // The injected failures are tied to t and face, so a query on the solid still succeeds after
  // them.
  ASSERT_EQ(t3grst1(&kModel, &solid, &set1, &error), 0);
  EXPECT_EQ(set1, set);
}

TEST_F(Routines, DefaultTolerances)
{
  LgvFixture f;
  int32_t e = f.element(24, 1), d1 = f.element(151, 1), d2 = f.element(151, 1), d3 = f.element(151, 1);
  // Links of kind 88 propose default tolerances and come back as a stack with state 1. A link of
  // kind 89 names one directly and takes precedence: g also has a link of kind 88, yet state 2
  // returns d3 and no stack.
  f.link(e, 88, d1);
  f.link(e, 88, d2);
  int32_t g = f.element(24, 1);
  f.link(g, 88, d1);
  f.link(g, 89, d3);
  f.build();
  int32_t state, direct, stack, count, error;
  ASSERT_EQ(gt3qdt(&kModel, &e, &state, &direct, &stack, &count, &error), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(Take(stack), (std::vector<int32_t>{d1, d2}));
  ASSERT_EQ(gt3qdt(&kModel, &g, &state, &direct, &stack, &count, &error), 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(direct, d3);
  EXPECT_EQ(stack, 0);
}

TEST_F(Routines, ReferenceGeometricElements)
{
  LgvFixture f;
  int32_t face = f.face();
  int32_t t = f.ttrs(0, 1, {face});
  int32_t p = f.element(1, 1), l = f.element(2, 1), pl = f.element(2, 3), extra = f.face();
  f.link(t, 16001, p);
  // The sign of the link kind does not matter here: the line linked with -26001 is found like the
  // others.
  f.link(t, -26001, l);
  f.link(t, 36001, pl);
  f.link(t, 46001, extra);
  int32_t four = f.ttrs(0, 1, {face});
  // Four links numbered 16001 to 16004 on one TTRS are an error, whereas t passes with four links
  // spread over 16001 to 46001.
  for (int i = 0; i < 4; ++i) f.link(four, 16001 + i, p);
  f.build();
  int32_t firstOnly = 0, keep = 0, out = 0, kind = 0, error = 0;
  ASSERT_EQ(gt3weg(&kModel, &t, &firstOnly, &keep, &out, &kind, &error), 0);
  EXPECT_EQ(Take(out), (std::vector<int32_t>{p, l, pl, extra}));
  // The face linked last is returned in the stack but does not change the kind.
  EXPECT_EQ(kind, 3) << "the plane of type 2 subtype 3 is the last one classed";
  // With both flags set, out is the first element itself and not a stack handle, so it must not be
  // given to Take.
  firstOnly = 1, keep = 1;
  ASSERT_EQ(gt3weg(&kModel, &t, &firstOnly, &keep, &out, &kind, &error), 0);
  EXPECT_EQ(out, p);
  EXPECT_EQ(kind, 1);
  keep = 0, firstOnly = 0;
  EXPECT_EQ(gt3weg(&kModel, &four, &firstOnly, &keep, &out, &kind, &error), 1);
  EXPECT_EQ(error, TpsLgvInternal);
}

TEST_F(Routines, CoveringTtrsAndCombinedExtraction)
{
  LgvFixture f;
  int32_t solid = f.solid(), set = f.tolSet(solid);
  int32_t g1 = f.face(), g2 = f.face();
  // The query below receives just the faces, and the solid recorded on them is their tie to the
  // tolerance set.
  f.model().Find(g1)->solid = solid;
  f.model().Find(g2)->solid = solid;
  int32_t s = f.ttrs(set, 1, {g1, g2});
  int32_t comp = f.ttrs(set, 3, {s});
  int32_t tol = f.item(s, 1201).ints({2});
  f.build();
  // The value 4 is the entry length in bytes, matching the int32_t values pushed. The test owns
  // this input stack and must free it itself; the queries leave it in place.
  int32_t h = 0, four = 4, n = 0, error = 0;
  gusini(&four, &h, &error);
  guspus(&h, &g1, &n, &error);
  guspus(&h, &g2, &n, &error);
  int32_t count = 0, stack = 0;
  ASSERT_EQ(gt3xss(&kModel, &h, &count, &stack, &error), 0);
  // The TTRS that holds both faces comes first, followed by the composition that contains it.
  EXPECT_EQ(Take(stack), (std::vector<int32_t>{s, comp}));
  // The combined query returns four pairs of a count and a stack. The caller owns the four stacks,
  // so the two that are not compared still have to be taken.
  int32_t tc, ts, xc, xs, ec, es, oc, os;
  ASSERT_EQ(gt3xqe(&kModel, &h, &tc, &ts, &xc, &xs, &ec, &es, &oc, &os, &error), 0);
  EXPECT_EQ(Take(ts), (std::vector<int32_t>{s, comp}));
  EXPECT_EQ(Take(os), (std::vector<int32_t>{tol}));
  Take(xs), Take(es);
  gusend(&h, &error);
  ASSERT_EQ(gt3xtf(&kModel, &s, &count, &stack, &error), 0);
  EXPECT_EQ(Take(stack), (std::vector<int32_t>{tol}));
}

TEST_F(Routines, CoveringWalkEndsOnACyclicComposition)
{
  LgvFixture f;
  int32_t solid = f.solid(), set = f.tolSet(solid), g = f.face();
  f.model().Find(g)->solid = solid;
  int32_t s = f.ttrs(set, 1, {g});
  int32_t loopA = f.ttrs(set, 3, {s}), loopB = f.ttrs(set, 3, {loopA});
  f.link(loopA, 0, loopB);
  f.build();
  int32_t h = 0, four = 4, n = 0, error = 0, count = 0, stack = 0;
  gusini(&four, &h, &error);
  guspus(&h, &g, &n, &error);
  ASSERT_EQ(gt3xss(&kModel, &h, &count, &stack, &error), 0);
  // The covering search climbs from the face and meets loopA and loopB once each. It succeeds on
  // the cycle, unlike the tree listing, which reports an internal error.
  EXPECT_EQ(Take(stack), (std::vector<int32_t>{s, loopA, loopB}));
  gusend(&h, &error);
}

TEST_F(Routines, AnnotationReaders)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  int32_t drawn = f.item(t, 1201).ints({2}), bare = f.item(t, 1211).ints({1});
  std::vector<int32_t> anns;
  // Ten annotations on one item tell the readers that return just the first, gt3rgd and gt3rg1,
  // from gt3rg2, which returns the whole list.
  for (int i = 0; i < 10; ++i) anns.push_back(f.annotation(t, 1201));
  int32_t further = f.element(37, 1);
  f.link(anns[0], 115, further);
  int32_t pointer = f.element(37, 1), anchor = f.face(), p1 = f.face(), p2 = f.face();
  f.link(pointer, 101, anchor);
  f.link(pointer, 100, p1);
  f.link(pointer, 100, p2);
  f.build();
  // The array has room for exactly the ten direct annotations and the further one reached through
  // the link of kind 115, which is appended last.
  int32_t annotation = -1, stack = -1, count = -1, error = 0, all[11];
  ASSERT_EQ(gt3rgd(&kModel, &drawn, &annotation, &stack, &count, &error), 0);
  EXPECT_EQ(annotation, anns[0]);
  EXPECT_EQ(stack, 0);
  ASSERT_EQ(gt3rg1(&kModel, &bare, &annotation, &error), 0);
  EXPECT_EQ(annotation, 0);
  ASSERT_EQ(gt3rg2(&kModel, &drawn, all, &count, &error), 0);
  ASSERT_EQ(count, 11);
  EXPECT_EQ(std::vector<int32_t>(all, all + 10), anns);
  EXPECT_EQ(all[10], further);
  int32_t has, pointed[2], anchors[2], anchorCount, furthers[4], furtherCount;
  ASSERT_EQ(t3grptz(&kModel, &pointer, &has, pointed, anchors, &anchorCount, furthers, &furtherCount, &error), 0);
  EXPECT_EQ(has, 1);
  EXPECT_EQ(anchorCount, 1);
  EXPECT_EQ(anchors[0], anchor);
  // Two links of kind 100 exist, but the first target alone is reported and the second place stays
  // 0. The link of kind 101 gives the anchor.
  EXPECT_EQ(pointed[0], p1);
  EXPECT_EQ(pointed[1], 0);
  EXPECT_EQ(furtherCount, 0);
}

// Reads the text of an annotation through two parallel stacks, one with the line lengths and one
// with lines of 132 characters. It cuts each line to its length and checks that the rest is blank.
// Both stacks are freed here, the lengths by Take and the lines directly, because their entries
// are not integers.
std::vector<std::string> Lines(int32_t model, int32_t text, int32_t* rc = nullptr)
{
  int32_t count = -1, lengths = 0, lines = 0, error = 0;
  int32_t r = t3grtxt(&model, &text, &count, &lengths, &lines, &error);
  if (rc) *rc = r;
  std::vector<std::string> out;
  std::vector<int32_t> ls = Take(lengths);
  if (lines) {
    char line[132];
    for (int32_t i = 1; i <= count; ++i) {
      gusrea(&lines, &i, line, &error);
      // Stack positions start at 1 and the vector of lengths at 0, hence the i - 1.
      out.push_back(std::string(line, size_t(ls[size_t(i - 1)])));
      EXPECT_EQ(std::string(line + ls[size_t(i - 1)], size_t(132 - ls[size_t(i - 1)])), std::string(size_t(132 - ls[size_t(i - 1)]), ' '));
    }
    gusend(&lines, &error);
  }
  return out;
}

TEST_F(Routines, TextLines)
{
  LgvFixture f;
  int32_t few = f.element(37, 1), many = f.element(37, 1), none = f.element(37, 1), lying = f.element(37, 1);
  f.textRecord(few, {"DATUM A", "", std::string(132, 'X')});
  std::vector<std::string> lines25;
  for (int i = 0; i < 25; ++i) lines25.push_back("LINE " + std::to_string(i));
  f.textRecord(many, lines25);
  // Lengths beyond a line and beyond the characters stored are clamped.
  f.record(lying, 150).ints({200, 5, 1000000}).words({"ABCDEFGH", "IJ"});
  f.build();
  EXPECT_EQ(Lines(kModel, few), (std::vector<std::string>{"DATUM A", "", std::string(132, 'X')}));
  EXPECT_EQ(Lines(kModel, many), lines25);
  EXPECT_TRUE(Lines(kModel, none).empty());
  EXPECT_EQ(Lines(kModel, lying), (std::vector<std::string>{"ABCDEFGHIJ      ", "", ""}));
  // An allocation failure frees what was made.
  f.fail("gialcn", 0, 198);
  int32_t rc = 0;
  // The text has 30 lines of 100 characters. With gialcn failing, the read must return rc 1
  // without lines, and the fixture then checks that no stack or buffer stayed allocated.
  std::vector<std::string> big(30, std::string(100, 'Y'));
  f.textRecord(none, big);
  EXPECT_TRUE(Lines(kModel, none, &rc).empty());
  EXPECT_EQ(rc, 1);
}

TEST_F(Routines, StacksAndPaths)
{
  LgvFixture f;
  int32_t face = f.face(), last = f.face();
  int32_t p = f.element(36, 1), q = f.element(36, 1), dot = f.element(36, 1);
  // This path starts with an entry of kind 5, so its first element is reported as -1, while the
  // path starting with kind 28 names its face. The last element is taken from the final entry in
  // both. A path that is a single point gives -1 and 0, and a face is refused with error 27.
  f.model().Find(p)->path = {{5, face}, {28, face}, {0, 0}, {7, last}};
  f.model().Find(q)->path = {{28, face}, {28, last}};
  f.model().Find(dot)->point = std::array<double, 3>{1, 2, 3};
  f.build();
  struct Case {
    int32_t element, rc, error, first, last;
  } cases[] = {{p, 0, 0, -1, last}, {q, 0, 0, face, last}, {dot, 0, 0, -1, 0}, {face, 1, 27, 0, 0}};
  for (const Case& c : cases) {
    int32_t first = 0, end = 0, error = -1;
    double data[3];
    EXPECT_EQ(girpth(&kModel, &c.element, &first, &end, data, &error), c.rc) << c.element;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(first, c.first) << c.element;
    EXPECT_EQ(end, c.last) << c.element;
  }
  int32_t h = 0, len = 4, count = 0, error = 0, position = 0;
  gusini(&len, &h, &error);
  ASSERT_EQ(asgusp(&h, &face, &count, &error), 0);
  // Pushing the same value again succeeds but adds nothing, so the count stays at 1 and the value
  // is found at position 1.
  ASSERT_EQ(asgusp(&h, &face, &count, &error), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(asguss(&h, &face, &position, &error), 0);
  EXPECT_EQ(position, 1);
  // The search works on 4-byte entries: a stack with 16-byte entries is refused with 14848 and
  // handle 0 with 199.
  int32_t wide = 0, sixteen = 16, zero = 0;
  gusini(&sixteen, &wide, &error);
  EXPECT_EQ(asguss(&wide, &face, &position, &error), 1);
  EXPECT_EQ(error, 14848);
  EXPECT_EQ(asguss(&zero, &face, &position, &error), 1);
  EXPECT_EQ(error, 199);
  int32_t copy = 0;
  gusini(&len, &copy, &error);
  ASSERT_EQ(asgusc(&h, &copy, &error), 0);
  EXPECT_EQ(Take(copy), (std::vector<int32_t>{face}));
  gusend(&h, &error);
  gusend(&wide, &error);
}

TEST_F(Routines, DeclarationComesFirst)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  f.build();
  int32_t rec = 100, exists, ni = 4, ns = 0, nr = 0, nw = 0, ints[4], error = 0;
  // The raw record read must come before any reader routine. It fails with error 7 because the
  // application has not been declared yet; t3grads then succeeds because it makes the declaration
  // itself, after which this check would no longer hold.
  EXPECT_EQ(gmdrdv(&kModel, &t, &rec, &exists, &ni, ints, &ns, nullptr, &nr, nullptr, &nw, nullptr, &error, 8), 1);
  EXPECT_EQ(error, 7);
  int32_t cls, comp, number, counts[7];
  EXPECT_EQ(t3grads(&kModel, &t, &cls, &comp, &number, counts, &error), 0) << "the reader declares its application";
}

// A model holding every kind of element and item the routines read.
void RichModel(LgvFixture& f)
{
  // The helper only describes the model; the caller must still build it before reading.
  int32_t solid = f.solid(), set = f.tolSet(solid);
  int32_t g1 = f.face(), g2 = f.face(), g3 = f.face();
  for (int32_t g : {g1, g2, g3}) f.model().Find(g)->solid = solid;
  int32_t a = f.ttrs(set, 1, {g1}), b = f.ttrs(set, 1, {g2}), c = f.ttrs(set, 1, {g3});
  f.cls(b, 2);
  int32_t sys = f.ttrs(set, 21, {a, b}), comp = f.ttrs(set, 3, {a, b});
  f.composition(comp, 120);
  // A type 23 that contains the type 21 system gives the nested case in which an intermediate
  // system is reported.
  f.ttrs(set, 23, {c, sys});
  f.item(a, 1001).ints({0}).words({"A"});
  f.item(a, 1002).reals({1.5, 2.5});
  f.target(a, 1002, f.element(1, 1));
  f.item(b, 1001).ints({0}).words({"B"});
  f.item(c, 1001).ints({0}).words({"C"});
  // An item without values, so the reading of empty items is covered too.
  f.item(sys, 1001);
  f.item(a, 1201).ints({2, 10}).reals({0.05});
  f.item(comp, 1601).ints({4, 1, 123, 0, 7}).reals({0.1, 0.2, 0.3});
  f.item(b, 1401).ints({1, 1, 1}).reals({9.9, 10.1}).words({"MAXI"});
  // A word holds 8 characters, so the longer text is split over two of them.
  int32_t text = f.item(a, 1801).ints({12, 1}).words({"FLAG NOT", "E"});
  f.item(a, 801).ints({3, 4}).words({"RA", "0.8"});
  f.mark(c, 1);
  f.record(a, 97).words({"HOLE"});
  f.link(a, 16001, f.element(1, 1));
  f.link(a, 26001, f.element(2, 3));
  int32_t ann = f.annotation(a, 1201);
  f.textRecord(ann, {"0.05", "FLATNESS"});
  f.link(ann, 101, g1);
  f.link(ann, 100, g2);
  f.link(text, 89, f.item(b, 1211).ints({2}).sat());
  f.parameter("UNMSTD", "ANSI Y14.5");
  int32_t path = f.element(36, 1);
  f.model().Find(path)->path = {{28, g1}, {0, 0}, {5, g2}};
  f.model().Find(solid)->surfaces = {g1, g2};
  f.model().Find(g1)->supports = {g2};
  // The cuts are keyed by an ordered pair of faces, here g2 before g1, and list the faces that
  // belong to that pair.
  f.model().cuts[{g2, g1}] = {g3};
  f.model().Find(g3)->boundedFace = g1;
}

TEST_F(Routines, RoundTripGivesTheSameOutputsForEveryElement)
{
  LgvFixture f;
  RichModel(f);
  int32_t built = f.build();
  std::string before = TpsLgvExerciseModel(built);
  // Without this check, two empty outputs would compare equal and the round trip would pass
  // without having read anything.
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Lgv::Session::Get().LiveStacks(), 0);
  TempDir tmp;
  auto path = std::filesystem::path(tmp.File("tps-rich.model"));
  ASSERT_EQ(f.save(path.string()), 0);
  // When the environment variable is set, the saved model is also copied to the path it names,
  // replacing an existing file. Otherwise the file lives only for this test.
  if (const char* seeds = std::getenv("TPS_LGV_WRITE_SEED")) std::filesystem::copy_file(path, seeds, std::filesystem::copy_options::overwrite_existing);
  std::string error;
  int32_t loaded = Lgv::LoadModelFile(path.string(), error);
  ASSERT_NE(loaded, 0) << error;
  // The loaded model is read by its own number, not through kModel, so the comparison does not
  // depend on which model is current.
  std::string after = TpsLgvExerciseModel(loaded);
  EXPECT_EQ(after, before);
  std::filesystem::remove(path);
}

}  // namespace
