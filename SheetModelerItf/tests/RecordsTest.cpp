// The feature-definition records: object definitions, attribute maps and their list, and the names of
// the modeler's internal startups.
#include "QorShmAttrMap.h"
#include "QorShmObjDef.h"
#include "QorShmStringDefs.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

// The wall's "Thickness": the feature's attribute, referenced by the folded component's.
QorShmAttrMap Thickness() { return QorShmAttrMap(23, 23, 0, "Thickness", 1, 1, "Thickness", 1); }

}  // namespace

// Checks that copies and assignments are equal to their source, that each of the eight fields
// takes part in the comparison, and that the default constructor gives zeros and empty names. The
// changed names differ only by case or by a trailing space, so a comparison that folded case or
// trimmed would fail.
TEST(Records, AttributeMapEquality)
{
  const QorShmAttrMap base = Thickness();
  const QorShmAttrMap copy(base);
  EXPECT_TRUE(copy == base);
  EXPECT_FALSE(copy != base);
  QorShmAttrMap assigned;
  assigned = base;
  EXPECT_TRUE(assigned == base);
  // Names compare as texts, whatever string object holds them.
  QorShmAttrMap rebuilt(23, 23, 0, QorUnicodeString(std::string("Thick") + "ness"), 1, 1, "Thickness", 1);
  EXPECT_TRUE(rebuilt == base);

  // Any one field that differs makes two maps unequal.
  const std::function<void(QorShmAttrMap&)> changes[] = {
      [](QorShmAttrMap& m) { m.kind = 25; },
      [](QorShmAttrMap& m) { m.elementKind = 28; },
      [](QorShmAttrMap& m) { m.firstPlace = 2; },
      [](QorShmAttrMap& m) { m.firstName = "thickness"; },
      [](QorShmAttrMap& m) { m.firstQuality = 0; },
      [](QorShmAttrMap& m) { m.secondPlace = 4; },
      [](QorShmAttrMap& m) { m.secondName = "Thickness "; },
      [](QorShmAttrMap& m) { m.secondQuality = 2; },
  };
  // Index of the change under test, printed on failure. It follows the order of the fields in the
  // class, from 0 for kind to 7 for secondQuality.
  int field = 0;
  for (const auto& change : changes) {
    // Starts again from base each time; otherwise the changes would add up and a field missing
    // from the comparison would go unnoticed.
    QorShmAttrMap m = base;
    change(m);
    EXPECT_FALSE(m == base) << "field " << field;
    EXPECT_TRUE(m != base) << "field " << field;
    ++field;
  }
  const QorShmAttrMap empty;
  EXPECT_EQ(empty.kind, 0);
  EXPECT_EQ(empty.secondQuality, 0);
  EXPECT_TRUE(empty.firstName.IsEmpty() && empty.secondName.IsEmpty());
}

// Checks that the list holds values: elements are independent of the objects appended, and copied
// lists are independent of each other.
TEST(Records, AttributeMapList)
{
  // The argument creates no elements: the size is 0 until the first Append.
  QorListValQorShmAttrMap maps(4);
  EXPECT_EQ(maps.Size(), 0);
  QorShmAttrMap listTransfo(26, 26, 0, "ListTransfo", 0, 4, "ListTransfo", 0);
  maps.Append(Thickness());
  maps.Append(listTransfo);
  listTransfo.secondPlace = 1;  // the list holds its own copy
  ASSERT_EQ(maps.Size(), 2);
  EXPECT_TRUE(maps[1] == Thickness());
  EXPECT_EQ(maps[2].secondPlace, 4);
  // Thickness() builds a new object here, so Locate has to find it by equality and not by address.
  // Positions count from 1, hence the answer 1.
  EXPECT_EQ(maps.Locate(Thickness()), 1);

  QorListValQorShmAttrMap copy(maps);
  EXPECT_TRUE(copy == maps);
  // Changes the copy only. If the two lists shared their elements, they would still compare equal
  // on the next line.
  copy[2].secondQuality = 1;
  EXPECT_FALSE(copy == maps);
  QorListValQorShmAttrMap assigned;
  assigned = maps;
  EXPECT_TRUE(assigned == maps);
  // Emptying the assigned list must leave the source with its two maps.
  assigned.RemoveAll();
  EXPECT_EQ(assigned.Size(), 0);
  EXPECT_EQ(maps.Size(), 2);
}

// Checks copying of the four names and the rule by which a definition counts as absent.
TEST(Records, ObjectDefinition)
{
  const QorShmObjDef empty;
  EXPECT_TRUE(empty.startUpName.IsEmpty() && empty.startUpType.IsEmpty() && empty.parentName.IsEmpty() &&
              empty.parentType.IsEmpty());
  // Empty names are not "None", so a default record does not count as absent.
  EXPECT_EQ(empty.IsAbsent(), 0);

  const QorShmObjDef wall("Wall_FD", "Wall_FD", QorShmStringDefs::strShmSubRoot, QorShmStringDefs::strShmSubRoot);
  QorShmObjDef copy(wall);
  QorShmObjDef assigned;
  assigned = wall;
  for (const QorShmObjDef* d : {&copy, &assigned}) {
    EXPECT_EQ(d->startUpName, wall.startUpName);
    EXPECT_EQ(d->startUpType, wall.startUpType);
    EXPECT_TRUE(d->parentName == "ShmSubRoot");
    EXPECT_TRUE(d->parentType == "ShmSubRoot");
  }
  EXPECT_EQ(wall.IsAbsent(), 0);

  // "None" in any one of the four names marks an absent definition.
  const std::function<void(QorShmObjDef&)> nones[] = {
      [](QorShmObjDef& d) { d.startUpName = "None"; },
      [](QorShmObjDef& d) { d.startUpType = "None"; },
      [](QorShmObjDef& d) { d.parentName = "None"; },
      [](QorShmObjDef& d) { d.parentType = "None"; },
  };
  for (const auto& none : nones) {
    // A fresh copy of wall leaves exactly one name at "None" in each round, which proves that any
    // single one is enough.
    QorShmObjDef d = wall;
    none(d);
    EXPECT_EQ(d.IsAbsent(), 1);
  }
  // The marker is matched with its case: "none" is an ordinary name, so the result is 0.
  QorShmObjDef almost = wall;
  almost.parentType = "none";
  EXPECT_EQ(almost.IsAbsent(), 0);
}

// Pins the exact texts, since definition records refer to their parent startup by name.
TEST(Records, InternalStartUpNames)
{
  EXPECT_STREQ(QorShmStringDefs::strShmRoot.CastToCharPtr(), "ShmRoot");
  EXPECT_STREQ(QorShmStringDefs::strShmEvolutive.CastToCharPtr(), "ShmEvolutive");
  EXPECT_STREQ(QorShmStringDefs::strShmSubRoot.CastToCharPtr(), "ShmSubRoot");
  EXPECT_STREQ(QorShmStringDefs::strShmGenerator.CastToCharPtr(), "ShmGenerator");
}
