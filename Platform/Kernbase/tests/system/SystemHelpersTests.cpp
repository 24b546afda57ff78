/*
 * Tests small system services: an environment switch, file checks, splitting of paths, file
 * extensions and an estimate of memory cost. File checks run in a temporary directory, and
 * environment changes are scoped to one loop pass, so cases do not disturb each other. The path
 * helpers are run on both string classes with the same table, which keeps their results in step.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorString.h"
#include "Kernbase/QorSystemHelpers.h"
#include "Kernbase/QorUnicodeString.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(SystemHelpers, DevelopmentStage)
{
  struct Case
  {
    const char* value;
    int expected;
  } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}};
  for (const Case& c : cases)
  {
    ScopedEnv env("QOR_DEVELOPMENT_STAGE", c.value);
    EXPECT_EQ(QorDevelopmentStage(0), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(SystemHelpers, FileAccessAndExistence)
{
  TempDir dir;
  dir.Write("model.QorPart", "x");
  std::string file = dir.File("model.QorPart");
  // One link leads to the real file, the other to a name that is never created.
  ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()), 0);

  EXPECT_EQ(QorFileAccess(file.c_str(), 0), 0);
  EXPECT_EQ(QorFileAccess(file.c_str(), R_OK), 0);
  EXPECT_EQ(QorFileAccess(dir.File("missing").c_str(), 0), -1);
  EXPECT_EQ(QorFileAccess(nullptr, 0), -1);

  struct Case
  {
    std::string path;
    // Only a regular file, reached directly or through a link, counts as existing. A directory and
    // a link without a target give 0.
    int expected;
  } cases[] = {{file, 1}, {dir.File("link"), 1}, {dir.File("dangling"), 0}, {dir.Path(), 0}, {dir.File("missing"), 0}};
  for (const Case& c : cases)
    EXPECT_EQ(LinkExistUnicodeName(QorUnicodeString(c.path)), c.expected) << c.path;
}

TEST(SystemHelpers, SplitPathAndExtension)
{
  struct Split
  {
    const char* path;
    const char* folder;
    const char* file;
  } splits[] = {
    {"/a/b/c.txt", "/a/b", "c.txt"}, {"c.txt", "", "c.txt"},         {"/c", "/", "c"},
    {"a\\b\\c.doc", "a\\b", "c.doc"}, {"a/b/", "a/b", ""},            {"", "", ""},
    {"a//b", "a", "b"},               {"C:\\Vault\\x.QorDrawing", "C:\\Vault", "x.QorDrawing"},
  };
  for (const Split& s : splits)
  {
    // The outputs start with old text, so a result that should be empty, such as the folder of
    // "c.txt", must really be written.
    QorString folder("old"), file("old");
    QorSplitPath(s.path, folder, file);
    EXPECT_EQ(folder, s.folder) << s.path;
    EXPECT_EQ(file, s.file) << s.path;

    QorUnicodeString ufolder, ufile;
    QorSplitPath(QorUnicodeString(s.path), ufolder, ufile);
    EXPECT_EQ(ufolder, s.folder) << s.path;
    EXPECT_EQ(ufile, s.file) << s.path;
  }
  // The path may be one of the outputs.
  QorString path("/x/y.z"), file;
  // The input is also the folder output, so writing the folder too early would spoil the file name
  // still to be taken from it.
  QorSplitPath(path, path, file);
  EXPECT_EQ(path, "/x");
  EXPECT_EQ(file, "y.z");

  struct Ext
  {
    const char* path;
    // A dot counts only inside the last path component and not at its start: "a.b/c" and
    // ".profile" have no extension. Of several dots the last one decides, so "a/b.tar.gz" gives
    // "gz".
    const char* extension;
  } extensions[] = {
    {"a/b.tar.gz", "gz"}, {"Doc.QorDrawing", "QorDrawing"}, {".profile", ""}, {"a.b/c", ""},
    {"noext", ""},        {"a.", ""},                       {"d:\\x.y\\f.txt", "txt"}, {"/dir/é.pdf", "pdf"},
  };
  for (const Ext& e : extensions)
  {
    EXPECT_EQ(GetFileExtensionName(e.path), e.extension) << e.path;
    EXPECT_EQ(GetFileExtensionName(QorUnicodeString(e.path)), e.extension) << e.path;
  }
}

TEST(SystemHelpers, RealMemCost)
{
  struct Object
  {
    double values[5];
  } onStack{};
  EXPECT_EQ(RealMemCost(nullptr, sizeof(Object)), 0u);
  std::size_t cost = RealMemCost(&onStack, sizeof(Object));
  EXPECT_GE(cost, sizeof(Object));
  // Any overhead added for allocation must stay below 64 bytes.
  EXPECT_LT(cost, sizeof(Object) + 64);
  auto* heap = new Object();
  // Stack and heap objects of one size must give the same cost.
  EXPECT_EQ(RealMemCost(heap, sizeof(Object)), cost);
  delete heap;
}
