// Records, links, satellites, sets, stacks, buffers and failure injection of the legacy-model store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"

namespace {

// Each case builds a model through LgvFixture, calls the store's C-style routines on it and checks
// return code, error number and outputs. Arguments go in by pointer, and the plain integers at the
// end of a call are the lengths of its text arguments. Many failures show as an odd return code
// with the reason in err, hence the repeated "& 1". A model argument of kCurrent means the current
// model, while a slot names one model. Models, stacks and buffers live in the one Lgv::Session, so
// cases share that state and must start from an empty session.
const int32_t kCurrent = 1;

// Closing on both sides keeps a case from seeing models left by another, even when the earlier one
// stopped at a failed ASSERT. Slots, the current model and the live counts are all session state.
struct Store : ::testing::Test {
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override { Lgv::Session::Get().CloseAll(); }
  // Declares the application, without which gmdrdv fails with 7. A failed ASSERT in here leaves
  // only this helper, not the test that called it.
  void Declare()
  {
    int32_t err = 0;
    ASSERT_EQ(gmuppl("TOLERANC", &err, 8), 0);
  }
};

TEST_F(Store, RecordReadsRespectCapacityAndDeclaration)
{
  LgvFixture f;
  int32_t e = f.element(130, 1);
  f.record(e, 500).ints({1, 2, 3, 4, 5}).reals({2.5}).words({"AB", "CDEFGHIJ"});
  f.build();
  // The counts go in as the capacity of their array and come back as the number of values stored.
  // With ns at 0 the matching array may be null.
  int32_t rec = 500, exists = -1, ni = 5, ns = 0, nr = 3, nw = 2, err = 0, ints[8] = {}, one = 0;
  double reals[3] = {};
  char words[16];
  // Before the application is declared.
  EXPECT_EQ(gmdrdv(&kCurrent, &e, &rec, &exists, &ni, ints, &ns, nullptr, &nr, reals, &nw, words, &err, 8) & 1, 1);
  EXPECT_EQ(err, 7);
  Declare();
  // The counts are set again because the call above took them as outputs too. The same holds
  // before each later read.
  ni = 5, nr = 3, nw = 2;
  EXPECT_EQ(gmdrdv(&kCurrent, &e, &rec, &exists, &ni, ints, &ns, nullptr, &nr, reals, &nw, words, &err, 8), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(ni, 5);
  EXPECT_EQ(ints[4], 5);
  EXPECT_EQ(reals[0], 2.5);
  // Two words of eight characters fill the 16 bytes exactly and leave no room for a terminator, so
  // the string is built with its length. "AB" comes back padded with six blanks.
  EXPECT_EQ(std::string(words, 16), "AB      CDEFGHIJ");
  // Capacity 2 on a 5-integer record: two values written, error 3.
  int32_t small[4] = {0, 0, -9, -9};
  // Room for two of the five integers: small[0] and small[1] are filled, and the -9 in small[2]
  // shows that nothing was written past the capacity.
  ni = 2, nr = 3, nw = 2;
  EXPECT_EQ(gmdrdv(&kCurrent, &e, &rec, &exists, &ni, small, &ns, nullptr, &nr, reals, &nw, words, &err, 8) & 1, 1);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(small[1], 2);
  EXPECT_EQ(small[2], -9);
  // Absent record: success, exists 0, counts 0.
  rec = 501, ni = 5;
  EXPECT_EQ(gmdrdv(&kCurrent, &e, &rec, &exists, &ni, ints, &ns, nullptr, &nr, reals, &nw, words, &err, 8), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(ni + nr + nw, 0);
  // Unknown element.
  int32_t none = 999;
  EXPECT_EQ(gmdrdl(&kCurrent, &none, &rec, &exists, &ni, &ns, &nr, &nw, &err) & 1, 1);
  EXPECT_EQ(err, 2);
  // Record list, capacity respected.
  int32_t list[1] = {0}, count = 1;
  // The new record is visible without another build(), because the fixture writes straight into
  // the live model. The element now has records 7 and 500. With room for one, the call fails with
  // 3, still reports the full count of 2 and gives the lowest number first.
  f.record(e, 7);
  EXPECT_EQ(gmdrds(&kCurrent, &e, &count, list, &err) & 1, 1);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list[0], 7);
  EXPECT_EQ(gmdrnd(&kCurrent, &e, &one, &err), 0);
  EXPECT_EQ(one, 2);
}

// Raw records: every element's records in element then record order, the length word as lead word; igraplus
// positions the walk before the first; a record is written back whole.
TEST_F(Store, RawRecordWalkAndWriteBack)
{
  // No model is open yet, so positioning reports 1 and the walk has nothing to give.
  int32_t mode = 1, zero = 0, element = 0, type = 0, count = 0, lead = 0;
  int32_t* data = nullptr;
  EXPECT_EQ(igraplus(&mode, &zero), 1);
  EXPECT_EQ(QorLgvNextRawRecord(&element, &type, &data, &count, &lead), 0);
  LgvFixture f;
  int32_t a = f.element(130, 1), b = f.element(130, 1);
  // Records are added out of order on purpose, b before a and 100 before 3, so that the expected
  // order can come only from sorting by element and record number.
  f.record(b, 7).ints({4, 5});
  f.record(a, 100).ints({1, 2, 3});
  f.record(a, 3);
  f.build();
  // Flattens each record into element, type, lead word and then its words, so record 100 of a
  // becomes {a, 100, 3, 1, 2, 3}. The position is kept by the store, not by this lambda, so a
  // second call carries on where the first one stopped.
  auto walk = [&] {
    std::vector<std::vector<int32_t>> seen;
    while (QorLgvNextRawRecord(&element, &type, &data, &count, &lead)) {
      std::vector<int32_t> r{element, type, lead};
      r.insert(r.end(), data, data + count);
      seen.push_back(r);
    }
    return seen;
  };
  const std::vector<std::vector<int32_t>> all{{a, 3, 0}, {a, 100, 3, 1, 2, 3}, {b, 7, 2, 4, 5}};
  ASSERT_EQ(igraplus(&mode, &zero), 0);
  EXPECT_EQ(walk(), all);
  EXPECT_TRUE(walk().empty()) << "at the end until positioned again";
  // Mode 2 is accepted, yet the walk after it gives no records.
  int32_t other = 2;
  ASSERT_EQ(igraplus(&other, &zero), 0);
  EXPECT_TRUE(walk().empty());
  ASSERT_EQ(igraplus(&mode, &zero), 0);
  // Takes the first record, number 3 of a, off the walk. The final walk below therefore starts at
  // record 100, which also shows that the writes in between do not move the position.
  ASSERT_EQ(QorLgvNextRawRecord(&element, &type, &data, &count, &lead), 1);
  // Written back: the same length only.
  const int32_t words[] = {9, 8, 7};
  // Record 100 holds three words, so a count of three is written and a count of two is refused
  // with 3. Record type 2, which a does not have, also gives 3, and an unknown element gives 2.
  // These codes are the return value itself, with no err argument.
  int32_t hundred = 100, three = 3, two = 2, none = 999;
  EXPECT_EQ(QorLgvWriteRawRecord(&a, &hundred, words, &three), 0);
  EXPECT_EQ(QorLgvWriteRawRecord(&a, &hundred, words, &two), 3);
  EXPECT_EQ(QorLgvWriteRawRecord(&a, &two, words, &two), 3);
  EXPECT_EQ(QorLgvWriteRawRecord(&none, &hundred, words, &three), 2);
  EXPECT_EQ(walk(), (std::vector<std::vector<int32_t>>{{a, 100, 3, 9, 8, 7}, {b, 7, 2, 4, 5}}));
}

// No fixture is created here, so kCurrent has no model to stand for.
TEST_F(Store, NoModelFailsWithOne)
{
  int32_t e = 1, t, s, d, err = 0;
  EXPECT_EQ(girtps(&kCurrent, &e, &t, &s, &d, &err) & 1, 1);
  EXPECT_EQ(err, 1);
}

TEST_F(Store, LinkScanAndAttributes)
{
  LgvFixture f;
  int32_t a = f.element(37, 1), b = f.element(130, 1), lone = f.element(130, 1);
  int32_t l1 = f.link(a, 101, b, 1), l2 = f.link(a, -1021, b);
  f.build();
  // A scan starts with cursor 0, and each call gives the link after the cursor. The caller copies
  // next into cursor to move on. After the last link the call fails with 954 and sets end, so 954
  // is the normal way out of the loop.
  int32_t mode = 1, cursor = 0, target, next, end, err = 0;
  ASSERT_EQ(uwlsca(&mode, &a, &cursor, &target, &next, &end, &err), 0);
  EXPECT_EQ(next, l1);
  EXPECT_EQ(target, b);
  cursor = next;
  ASSERT_EQ(uwlsca(&mode, &a, &cursor, &target, &next, &end, &err), 0);
  EXPECT_EQ(next, l2);
  cursor = next;
  EXPECT_EQ(uwlsca(&mode, &a, &cursor, &target, &next, &end, &err) & 1, 1);
  EXPECT_EQ(err, 954);
  EXPECT_EQ(end, 1);
  // An element without links gives the same 954 on the first call as a finished scan does.
  cursor = 0;
  EXPECT_EQ(uwlsca(&mode, &lone, &cursor, &target, &next, &end, &err) & 1, 1);
  EXPECT_EQ(err, 954);
  // Attributes by link number, whatever existing element is given as reference.
  struct Case {
    // Attribute 2 reads the link's flag, 3 its target and 5 its kind with the sign kept: l1 was
    // made as link(a, 101, b, 1) and gives 1, b and 101.
    int32_t attribute, link, value;
  } cases[] = {{2, l1, 1}, {3, l1, b}, {5, l1, 101}, {5, l2, -1021}, {2, l2, 0}};
  for (const Case& c : cases) {
    // The -7 is none of the expected values, so an output left unwritten would show up.
    int32_t pos = 0, value = -7;
    ASSERT_EQ(uwlxxx(&mode, &lone, &c.attribute, &c.link, &pos, &value, &err), 0);
    EXPECT_EQ(value, c.value) << c.attribute << " " << c.link;
  }
}

TEST_F(Store, SatellitesAndEntries)
{
  LgvFixture f;
  int32_t t = f.ttrs(0, 1, {});
  int32_t s1 = f.item(t, 1201).ints({2}).sat(), s2 = f.item(t, 1601).ints({4}).sat();
  f.build();
  QorIAEntity* owner = QorIAModel::GetCurrent()->EntityFromJele(t);
  ASSERT_NE(owner, nullptr);
  // Asking twice must give the same pointer, since callers compare entities by address, as the
  // check on back does below.
  EXPECT_EQ(owner, QorIAModel::GetCurrent()->EntityFromJele(t));
  int32_t count = 0;
  // A null array asks for the count alone.
  ASSERT_EQ(mmsexp(owner, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  QorIAEntity* sats[2] = {};
  // With an array given, count is its capacity on entry. One satellite is stored, count comes back
  // as 1 rather than 2, and the second place stays null, all without an error.
  count = 1;  // capacity
  ASSERT_EQ(mmsexp(owner, &count, sats), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sats[1], nullptr);
  count = 2;
  mmsexp(owner, &count, sats);
  EXPECT_EQ(sats[0]->GetJele(), s1);
  EXPECT_EQ(sats[1]->GetJele(), s2);
  int32_t rec, second, sp1, sp2;
  char* name = nullptr;
  QorIAEntity* back = nullptr;
  ASSERT_EQ(mmslec(sats[1], &rec, &second, &name, &sp1, &sp2, &back), 0);
  EXPECT_STREQ(name, "TOLERANC.SAT");
  EXPECT_EQ(rec, 1601);
  EXPECT_EQ(back, owner);
  // The name is handed over to the caller, who releases it with free.
  std::free(name);
}

TEST_F(Store, SetWalksBothWaysAndBySubtype)
{
  LgvFixture f;
  int32_t set = f.tolSet(f.solid());
  int32_t a = f.ttrs(set, 1, {}), b = f.ttrs(set, 20, {}), c = f.ttrs(set, 1, {});
  f.build();
  // Code 0 takes members of every subtype and another value only those of that subtype, so 1 skips
  // b with its 20. Direction 1 follows the order of adding and -1 reverses it; cursor 0 starts
  // from the matching end.
  auto walk = [&](int32_t code, int32_t dir) {
    std::vector<int32_t> out;
    int32_t cursor = 0, next, end = 0, err;
    while (gmasel(&kCurrent, &set, &code, &cursor, &dir, &next, &end, &err) == 0 && !end) out.push_back(cursor = next);
    return out;
  };
  EXPECT_EQ(walk(0, 1), (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(walk(0, -1), (std::vector<int32_t>{c, b, a}));
  EXPECT_EQ(walk(1, 1), (std::vector<int32_t>{a, c}));
  int32_t owner, err;
  ASSERT_EQ(gmares(&kCurrent, &b, &owner, &err), 0);
  EXPECT_EQ(owner, set);
  // Two different failures: a TTRS that belongs to no set gives 1702, and an element that is no
  // TTRS at all gives 1771.
  int32_t loose = f.ttrs(0, 1, {}), face = f.face();
  EXPECT_EQ(gmares(&kCurrent, &loose, &owner, &err) & 1, 1);
  EXPECT_EQ(err, 1702);
  EXPECT_EQ(gmares(&kCurrent, &face, &owner, &err) & 1, 1);
  EXPECT_EQ(err, 1771);
}

TEST_F(Store, StacksAndBuffers)
{
  Lgv::Session& s = Lgv::Session::Get();
  int32_t len = 4, h = 0, err = 0, count = 0;
  ASSERT_EQ(gusini(&len, &h, &err), 0);
  for (int32_t v : {10, 20, 30}) guspus(&h, &v, &count, &err);
  EXPECT_EQ(count, 3);
  // Indices count from 1, so index 2 of 10, 20, 30 is 20.
  int32_t index = 2, out = 0;
  ASSERT_EQ(gusrea(&h, &index, &out, &err), 0);
  EXPECT_EQ(out, 20);
  // Index 4 lies within the length of 4 asked for, but only three values were pushed, so it fails
  // like index 0. The limit is what has been pushed. An unknown handle gives 199 instead.
  struct Case {
    int32_t handle, index, code;
  } cases[] = {{h, 0, 3}, {h, 4, 3}, {h + 100, 1, 199}};
  for (const Case& c : cases) {
    EXPECT_EQ(gusrea(&c.handle, &c.index, &out, &err) & 1, 1);
    EXPECT_EQ(err, c.code);
  }
  // A length of 0 is refused with 200, and the live count below shows that no stack was left
  // behind.
  int32_t bad = 0;
  EXPECT_EQ(gusini(&bad, &out, &err) & 1, 1);
  EXPECT_EQ(err, 200);
  EXPECT_EQ(s.LiveStacks(), 1);
  gusend(&h, &err);
  EXPECT_EQ(s.LiveStacks(), 0);
  // Ending a stack twice is reported as an unknown handle.
  EXPECT_EQ(gusend(&h, &err) & 1, 1);
  EXPECT_EQ(err, 199);
  int32_t n = 10, * buf = nullptr;
  ASSERT_EQ(giali4(&n, &buf, &err), 0);
  EXPECT_EQ(s.LiveBuffers(), 1);
  giares(buf);
  EXPECT_EQ(s.LiveBuffers(), 0);
  // buf still holds the address just released, so the null check shows that a failed request
  // clears the pointer.
  n = 0;
  EXPECT_EQ(giali4(&n, &buf, &err) & 1, 1);
  EXPECT_EQ(err, 198);
  EXPECT_EQ(buf, nullptr);
}

TEST_F(Store, FailureInjectionIsOneShot)
{
  LgvFixture f;
  int32_t set = f.tolSet(f.solid());
  int32_t t = f.ttrs(set, 1, {});
  // The failure is tied to one routine and one element. The first matching call uses it up, and
  // the second gives the real owner.
  f.fail("gmares", t, 1771);
  f.build();
  int32_t owner, err;
  EXPECT_EQ(gmares(&kCurrent, &t, &owner, &err) & 1, 1);
  EXPECT_EQ(err, 1771);
  EXPECT_EQ(gmares(&kCurrent, &t, &owner, &err), 0);
  EXPECT_EQ(owner, set);
}

TEST_F(Store, SlotsAreHandlesOfLiveModels)
{
  LgvFixture a, b;
  int32_t sa = a.slot(), sb = b.slot();
  EXPECT_NE(sa, sb);
  EXPECT_EQ(QorIAModel::CheckAdress(sa), sa);
  // The value 1 stands for the current model in calls, but it is not itself the slot of a live
  // model.
  EXPECT_EQ(QorIAModel::CheckAdress(1), 0);
  // build() was not called on either fixture, so b is current simply because its model was opened
  // last.
  EXPECT_EQ(QorIAModel::GetCurrent()->Slot(), sb);
  // A live slot selects its own model whatever is current.
  int32_t ea = a.element(130, 3), t, st, d, err;
  ASSERT_EQ(girtps(&sa, &ea, &t, &st, &d, &err), 0);
  EXPECT_EQ(st, 3);
  EXPECT_EQ(girtps(&sb, &ea, &t, &st, &d, &err) & 1, 1);
  Lgv::Session::Get().CloseModel(sa);
  EXPECT_EQ(QorIAModel::CheckAdress(sa), 0);
  EXPECT_EQ(QorIAModel::FromSlot(sb)->GetQorIAMnum(), QorIAModel::GetCurrent()->GetQorIAMnum());
}

TEST_F(Store, BindingGivesOneObjectPerElementAndModel)
{
  LgvFixture a, b;
  // The TTRS is the first element added to each model, which gives both the same number. Only the
  // slot then keeps the two objects apart.
  int32_t ta = a.ttrs(0, 21, {}), sa = a.satellite(ta, 1201);
  int32_t tb = b.ttrs(0, 21, {});
  ASSERT_EQ(ta, tb) << "the same element number in both models";
  QorBaseUnknown* byName = QorIABindInterface(ta, "QorBaseUnknown", a.slot());
  QorBaseUnknown* byIid = QorIABindInterface(ta, IID_QorBaseUnknown, a.slot());
  QorBaseUnknown* other = QorIABindInterface(tb, "QorBaseUnknown", b.slot());
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, byIid);
  EXPECT_NE(byName, other);
  // The class name of a TTRS ends in its application word, TTR1 for subtype 21. The satellite's
  // name is formed from its type and subtype, 151 and 1.
  EXPECT_STREQ(byName->IsA(), "Qor_*TOLERANC_TTR1");
  QorBaseUnknown* sat = QorIABindInterface(sa, "QorImplementationOrvex", a.slot());
  ASSERT_NE(sat, nullptr);
  EXPECT_STREQ(sat->IsA(), "Qor_151_1");
  EXPECT_EQ(static_cast<QorImplementationOrvex*>(sat)->GetJele(), sa);
  EXPECT_EQ(static_cast<QorImplementationOrvex*>(sat)->GetQorIAEntity(), QorIAModel::FromSlot(a.slot())->EntityFromJele(sa));
  EXPECT_EQ(QorIABindInterface(ta, "QorINoSuchInterface", a.slot()), nullptr);
  EXPECT_EQ(QorIABindInterface(999, "QorBaseUnknown", a.slot()), nullptr);
  // The store keeps one reference until the model is closed.
  EXPECT_EQ(byName->GetRefCount(), 3u);
  byIid->Release();
  sat->Release();
  Lgv::Session::Get().CloseModel(a.slot());
  EXPECT_EQ(QorIAModel::CheckAdress(a.slot()), 0);
  EXPECT_EQ(byName->GetRefCount(), 1u) << "released by the closed model";
  byName->Release();
  other->Release();
}

TEST_F(Store, TextHelpers)
{
  char text[3];
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{123, "123"}, {23, " 23"}, {5, "  5"}, {1234, "***"}};
  int32_t fmt = 103, width = 3, dec = 0;
  for (const Case& c : cases) {
    bcnv(&c.value, &fmt, &width, &dec, text, 3);
    EXPECT_EQ(std::string(text, 3), c.text);
  }
  char out[12];
  int32_t count = 2, length = 0;
  // Two words of eight characters go in. The length is 9 because the last non-blank, the A, is the
  // ninth character; the blanks between the words stay, and the output is filled with blanks to
  // 12.
  crcsup("DATUM   A       ", &count, out, &length, 8, 12);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(std::string(out, 12), "DATUM   A   ");
}

TEST_F(Store, DraftingNoteTexts)
{
  LgvFixture f;
  int32_t e = f.element(151, 1);
  // The second text has no lines. That is valid and counts 0, while asking for a third text, or
  // for a line of the empty one, fails with 3.
  int32_t note = f.note(e, {{"ABCDEFGHIJ", "K"}, {}});
  f.build();
  int32_t count = -1, err = -1, one = 1, two = 2, three = 3, length = 0;
  EXPECT_EQ(tcgltn(&note, &count, &err), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tcglts(&note, &one, &count, &err), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tcglts(&note, &two, &count, &err), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tcglts(&note, &three, &count, &err) & 1, 1);
  EXPECT_EQ(err, 3);
  // A line longer than the caller's text: the length is the line's, only the capacity is written.
  char text[6] = {'x', 'x', 'x', 'x', 'x', '#'};
  EXPECT_EQ(tcgltl(&note, &one, &one, &length, text, &err, 5), 0);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(std::string(text, 6), "ABCDE#");
  EXPECT_EQ(tcgltl(&note, &one, &two, &length, text, &err, 5), 0);
  EXPECT_EQ(std::string(text, 5), "K    ");
  EXPECT_EQ(tcgltl(&note, &two, &one, &length, text, &err, 5) & 1, 1);
  EXPECT_EQ(err, 3);
  int32_t none = 999;
  EXPECT_EQ(tcgltn(&none, &count, &err) & 1, 1);
  EXPECT_EQ(err, 2);
  // The note hangs on its element by a kind-201 link.
  const Lgv::Link& l = f.model().links.rbegin()->second;
  EXPECT_EQ(l.from, e);
  EXPECT_EQ(l.kind, 201);
  EXPECT_EQ(l.target, note);
}

TEST_F(Store, ProjectLayer)
{
  EXPECT_EQ(jprjmdl(), 0) << "no current model";
  LgvFixture f;
  f.build();
  EXPECT_EQ(jprjmdl(), 1);
  f.project(false);
  EXPECT_EQ(jprjmdl(), 0);
  EXPECT_EQ(QorIAPrjEntity::GetCurrent(), nullptr);
  // The table is given only the entry 2: reading it returns 0, and reading 3 returns 1.
  f.currentProject({2});
  ASSERT_NE(QorIAPrjEntity::GetCurrent(), nullptr);
  EXPECT_EQ(QorIAPrjEntity::GetCurrent()->ReadPrjTable(2), 0);
  EXPECT_EQ(QorIAPrjEntity::GetCurrent()->ReadPrjTable(3), 1);
  Lgv::Session::Get().CloseAll();
  EXPECT_EQ(QorIAPrjEntity::GetCurrent(), nullptr);
}

TEST_F(Store, MasterChildrenAndFaceGeometryType)
{
  LgvFixture f;
  int32_t s1 = f.solid();
  int32_t face = f.face();
  int32_t set = f.tolSet(s1);
  f.ttrs(set, 1, {face});
  int32_t s2 = f.solid();
  f.geometryType(face, 27);
  f.build();
  // Solids and tolerance sets come out in element order. The face and the TTRS created between
  // them are left out.
  EXPECT_EQ(Lgv::MasterChildren(f.model()), (std::vector<int32_t>{s1, set, s2}));
  // Two steps: recfon turns an element number into a record handle, and trouverItyprs reads the
  // geometry type through that handle. An element given no type, like s1, reads as 0.
  int32_t record = 0, code = -1;
  EXPECT_EQ(recfon(&face, &record), 0);
  EXPECT_EQ(trouverItyprs(&record, &code), 0);
  EXPECT_EQ(code, 27);
  EXPECT_EQ(recfon(&s1, &record), 0);
  EXPECT_EQ(trouverItyprs(&record, &code), 0);
  EXPECT_EQ(code, 0);
  int32_t none = 999;
  EXPECT_EQ(recfon(&none, &record), 1);
}

TEST_F(Store, WindowsAndUserDatabase)
{
  LgvFixture f("/tmp/views.model");
  int32_t t = f.ttrs(0, 1, {f.face()});
  int32_t a = f.annotation(t, 1201, {1, 0, 0, 2, 1, 0, 3, 0, 1});
  f.window("Front", 1, {0, -100, 0}, {0, 1, 0}, {0, 0, 1}, 100, 0.5, 2);
  f.window("Iso", 2, {1, 1, 1}, {-1, -1, -1}, {0, 0, 1}, 50, 0.7, 1);
  f.build();
  QorIAModel* m = QorIAModel::GetCurrent();
  EXPECT_EQ(m->GetPathName(), "/tmp/views.model");
  std::vector<std::string> names;
  QorIAEntity* w = nullptr;
  // The scan starts from null and passes w as both the previous and the next window. A non-zero
  // return ends it.
  while (m->ScanWindows(w, w) == 0) {
    char name[72];
    ASSERT_EQ(w->GetBasicProperty(0, name, 72), 0);
    // The name field is padded with blanks, so five characters of "Iso" are "Iso  ".
    names.emplace_back(name, 5);
    int32_t type = 0;
    double eye[3], sight[3], up[3], distance = 0, angle = 0, zoom = 0;
    ASSERT_EQ(m->ReadWindow(w, type, eye, sight, up, distance, angle, zoom), 0);
    EXPECT_EQ(type, names.size() == 1 ? 1 : 2);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Front", "Iso  "}));
  // The nine values of the annotation's plane; a missing one fails with 2201 and writes nothing.
  int32_t handle = 0, err = 0, code = 178, one = 1, unused = 0;
  ASSERT_EQ(gmbrjc(&kCurrent, &err, &handle, &err), 0);
  EXPECT_EQ(handle, 1);
  std::vector<double> plane;
  // Indices 1 to 9 exist, stored by annotation() from its plane; the tenth must fail and leave v
  // at -7.
  for (int32_t j = 1; j <= 10; ++j) {
    double v = -7;
    int32_t rc = gmbrat(&kCurrent, &a, &code, &handle, "REQUPLF ", &one, "RTBPLF  ", &j, &unused, &v, &err, 8, 8);
    if (j == 10) {
      EXPECT_EQ(rc & 1, 1);
      EXPECT_EQ(err, 2201);
      EXPECT_EQ(v, -7);
    } else {
      EXPECT_EQ(rc, 0);
      plane.push_back(v);
    }
  }
  EXPECT_EQ(plane, (std::vector<double>{1, 0, 0, 2, 1, 0, 3, 0, 1}));
  // Saved and loaded: the same windows and values.
  std::string text = Lgv::SaveModelText(f.model());
  std::string error;
  int32_t slot = Lgv::LoadModelText(text, error);
  ASSERT_NE(slot, 0) << error;
  // Comparing saved texts covers the whole saved content at once, without a check per field.
  EXPECT_EQ(Lgv::SaveModelText(*Lgv::Session::Get().FindModel(slot)), text);
  EXPECT_EQ(Lgv::Session::Get().FindModel(slot)->windows.size(), 2u);
}

TEST_F(Store, AnnotationDrawingsAreSavedAndLoadedAndBadOnesRefused)
{
  LgvFixture f("/tmp/drawing.model");
  int32_t t = f.ttrs(0, 1, {f.face()});
  int32_t a = f.annotation(t, 1201);
  Lgv::Element* e = f.model().Find(a);
  // Lines are flat x, y pairs, here three points. A text is x, y, height and string, and the box
  // is lowest x, highest x, lowest y, highest y.
  e->drawnLines.push_back({0, 0, 12.5f, 0, 12.5f, 4});
  e->drawnTexts.push_back({1, 1, 3, "0.05 A|B"});
  e->textBox = std::array<float, 4>{0, 12.5f, 0, 4};
  f.build();
  std::string text = Lgv::SaveModelText(f.model());
  std::string error;
  int32_t slot = Lgv::LoadModelText(text, error);
  ASSERT_NE(slot, 0) << error;
  const Lgv::Element* loaded = Lgv::Session::Get().FindModel(slot)->Find(a);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->drawnLines, e->drawnLines);
  ASSERT_EQ(loaded->drawnTexts.size(), 1u);
  EXPECT_EQ(loaded->drawnTexts[0].text, "0.05 A|B");
  EXPECT_EQ(loaded->textBox, e->textBox);
  EXPECT_EQ(Lgv::SaveModelText(*Lgv::Session::Get().FindModel(slot)), text);

  // Lines of fewer than two points, texts of no height, inverted or non-finite boxes, over-long texts.
  const std::string head = "QORLGV-MODEL 1\nelement 1 1000 1 0 - -\nelement 2 37 1 0 - -\n";
  for (const char* bad : {"drawline 2 1 0 0", "drawtext 2 0 0 0 X", "textbox 2 1 0 0 1", "textbox 2 0 1 0 nan",
                          "drawline 2 2 0 0 1e39 0", "drawline 9 2 0 0 1 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Lgv::LoadModelText(head + bad + "\nend\n", error), 0);
  }
  EXPECT_EQ(Lgv::LoadModelText(head + "drawtext 2 0 0 1 " + std::string(300, 'X') + "\nend\n", error), 0);
}

}  // namespace
