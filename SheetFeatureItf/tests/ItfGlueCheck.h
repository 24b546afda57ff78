#pragma once
// Table-driven checks of the interface glue: one row per interface, built from an interface table
// X(interface, parent, identifier, automation name, own operations).
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

struct QorItfRow {
  const char* name;
  QorMetaClass** metaObjectAtLoad;  // the interface's meta_object
  QorMetaClass* (*metaObject)();
  const IID& (*classId)();
  const char* (*className)();
  const IID* iid;
  const char* parent;
  const char* iidText;
  const char* automationName;
  int ownOperations;     // expected
  int listedOperations;  // spelled by the interface's operation list
};

// Counts the entries of an interface's operation list (plain or deferred form).
#define QOR_ITF_COUNT(R, N, P, A, Q) +1
#define QOR_DEFERRED_OP_QOR_ITF_COUNT(R, N, P, A, Q) +1

#define QOR_ITF_ROW(I, P, text, alias, n) \
  QorItfRow{#I, &I::meta_object, &I::MetaObject, &I::ClassId, &I::ClassName, &IID_##I, #P, text, alias, (n), \
            (0 I##_OPS(QOR_ITF_COUNT))},

// Compile-time shape of an interface: derives its parent (and its handle the parent's handle), adds
// no data, and is abstract exactly when it or an ancestor has operations.
#define QOR_ITF_SHAPE(I, P, text, alias, n)                                                    \
  static_assert(std::is_base_of_v<P, I> && std::is_base_of_v<P##_var, I##_var>, #I);          \
  static_assert(std::is_base_of_v<QorBaseUnknown_var, I##_var>, #I);                          \
  static_assert(sizeof(I) == sizeof(QorBaseUnknown), #I " holds no data");                     \
  static_assert(std::has_virtual_destructor_v<I>, #I);                                          \
  static_assert(std::is_abstract_v<I> == ((n) > 0 || std::is_abstract_v<P>), #I);

// Checks one row against the live metaobject and dictionary; adds its identifier to `seen`.
inline void QorCheckItfRow(const QorItfRow& r, const char* framework, std::set<std::string>& seen)
{
  SCOPED_TRACE(r.name);
  // The metaobject exists from load on, before any call of the getter here.
  QorMetaClass* meta = *r.metaObjectAtLoad;
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(r.metaObject(), meta);
  EXPECT_EQ(r.metaObject(), meta);  // a second call gives the same object
  EXPECT_STREQ(r.className(), r.name);
  EXPECT_EQ(r.classId(), *r.iid);
  GUID fixed{};
  ASSERT_TRUE(QorGuidFromString(r.iidText, fixed));
  EXPECT_EQ(*r.iid, fixed);
  EXPECT_STREQ(meta->IsA(), r.name);
  EXPECT_EQ(meta->GetTypeOfClass(), QorKindInterface);
  EXPECT_STREQ(meta->GetFWname(), framework);
  ASSERT_NE(meta->GetBaseMetaObject(), nullptr);
  EXPECT_STREQ(meta->GetBaseMetaObject()->IsA(), r.parent);
  if (*r.automationName) {
    EXPECT_EQ(meta->GetAuth(), 0);
    EXPECT_STREQ(meta->GetAlias(), r.automationName);
  } else {
    EXPECT_STREQ(meta->GetAlias(), "");
  }
  EXPECT_EQ(r.listedOperations, r.ownOperations);
  // Registered under its identifier and name.
  EXPECT_EQ(QorFindInterfaceMeta(*r.iid), meta);
  const IID* byName = QorFindInterfaceId(r.name);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(*byName, *r.iid);
  // One identifier per interface, never shared.
  EXPECT_TRUE(seen.insert(r.iidText).second) << "identifier used twice: " << r.iidText;
}

// The live interface records among `names`, in registration order.
inline std::vector<std::string> QorItfLiveRecords(const std::set<std::string>& names)
{
  std::vector<std::string> found;
  for (const QorDictionaryRecord& rec : QorDictionaryListRecords())
    if (rec.kind == QorDictionaryRecord::Interface && rec.live && names.count(rec.name)) found.push_back(rec.name);
  return found;
}

// The interface names of a library's dictionary file, in file order (empty when there is no file).
inline std::vector<std::string> QorItfDictionaryFile(const char* library)
{
  std::vector<std::string> names;
  for (const std::string& folder : QorDictionaryFolders()) {
    std::ifstream in(folder + "/" + library + ".qordict");
    if (!in) continue;
    std::string tag, name;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      if (words >> tag >> name && tag == "iface") names.push_back(name);
    }
    break;
  }
  return names;
}
