// Errors: raising and catching across libraries, rethrow, tables, clones and message texts.
#include "QorTestInterfaces.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorTestSupport.h"
#include <gtest/gtest.h>

// Checks that an error raised as a pointer can be caught by its own or a base class, keeps its
// location when raised again, and finds its text through a class table or a catalogue.
// TestInputError counts its live objects, while BareError leaves out the class macros to exercise
// the fallback. A raised error belongs to its last catcher, who ends it with Flush; errors built
// on the stack here are not flushed.
class TestInputError : public QorInputError {
  QOR_DECLARE_ERROR(TestInputError)
public:
  TestInputError(unsigned id, const char* key, const char* cat) : QorInputError(id, key, cat) { ++alive; }
  explicit TestInputError(unsigned id) : QorInputError(id) { ++alive; }
  // Copies count as well, because the destructor takes one off for each object however it was
  // made.
  TestInputError(const TestInputError& o) : QorInputError(o) { ++alive; }
  ~TestInputError() override { --alive; }
  static int alive;
};
int TestInputError::alive = 0;

namespace {

// Handed to QOR_IMPLEMENT_ERROR below, so that an error built from an id alone can find its key.
const QorErrDsc kTable[] = {
    {0x20001, "TestInp1", "", ""}, {0x20002, "TestInp2", "", ""}, {0x20003, "TestInp3", "", ""},
};

// A fixed 42 instead of the real line gives the test a value to recognise after the second raise.
[[noreturn]] void Raise() { (new TestInputError(0x20002, "TestInp2", "QorTestErrorMsg"))->Throw(__FILE__, 42, 0); }

// An error class without the class members: its raise falls back to the base class's.
class BareError : public QorInputError {
public:
  BareError() : QorInputError(7, "Bare", "QorTestErrorMsg") {}
};

}  // namespace

QOR_IMPLEMENT_ERROR(TestInputError, QorInputError, "KernbaseTests", kTable)

TEST(Errors, CaughtByClassRethrownAndFlushed)
{
  int line = 0;
  try {
    try {
      Raise();
    } catch (QorError* e) {
      EXPECT_TRUE(e->IsAKindOf("QorInputError"));
      // Raises the object as its own class again: a plain throw of this QorError pointer would not
      // reach the TestInputError handler below.
      e->Throw();  // again, location unchanged
    }
  } catch (TestInputError* e) {
    line = e->GetSourceLine();
    EXPECT_STREQ(e->GetMsgId(), "TestInp2");
    EXPECT_EQ(e->GetErrorType(), 1);
    e->Flush();
  }
  EXPECT_EQ(line, 42);
  EXPECT_EQ(TestInputError::alive, 0);
  // Raised inside Kernbase, caught here.
  QorITestRoot_var empty;
  EXPECT_THROW(empty->Value(), QorInternalError*);
}

TEST(Errors, RaiseSetsParametersAndLocation)
{
  // The list only refers to its elements; they live as long as the rows array, so a copied Row
  // must not outlive it.
  struct Row { QorError* error; std::initializer_list<QorUnicodeString> params; const char* kind; };
  Row rows[] = {
      {new TestInputError(0x20001, "TestInp1", "QorTestErrorMsg"), {"a", "b"}, "TestInputError"},
      {new QorInternalError(0, "Other", "QorTestErrorMsg"), {}, "QorInternalError"},
      {new BareError(), {"x"}, "QorInputError"},
  };
  for (Row& r : rows) {
    QorError* caught = nullptr;
    const int line = 77;
    try {
      QorRaise(r.error, "raiser.cpp", line, r.params);
    } catch (QorError* e) {
      caught = e;
    }
    // The very object passed in must arrive, not a copy; the test also stops here when nothing was
    // thrown, as caught is then null.
    ASSERT_EQ(caught, r.error);
    EXPECT_TRUE(caught->IsAKindOf(r.kind)) << r.kind;
    EXPECT_EQ(caught->GetSourceLine(), line);
    EXPECT_STREQ(caught->GetSourceName(), "raiser.cpp");
    // Stops on a different size, since the loop below indexes the error's parameters by the row's
    // count.
    ASSERT_EQ(caught->GetNLSParameters().size(), r.params.size());
    for (size_t i = 0; i < r.params.size(); ++i)
      EXPECT_TRUE(caught->GetNLSParameters()[i] == r.params.begin()[i]);
    caught->Flush();
  }
  // The typed raise is caught by the error's own class.
  bool typed = false;
  try {
    QOR_RAISE(new TestInputError(0x20003));
  } catch (TestInputError* e) {
    typed = true;
    e->Flush();
  }
  EXPECT_TRUE(typed);
}

TEST(Errors, TablesAndClones)
{
  TestInputError byId(0x20003);
  EXPECT_STREQ(byId.GetMsgId(), "TestInp3");  // key found in the class table
  unsigned n = 0;
  const QorErrDsc* t = nullptr;
  byId.GetErrorTable(&n, &t);
  ASSERT_EQ(n, 3u);
  EXPECT_STREQ(t[0].key, "TestInp1");
  QorError* clone = byId.CloneSelf();
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->IsA(), "TestInputError");
  EXPECT_EQ(clone->GetId(), 0x20003u);
  EXPECT_STREQ(clone->GetMsgId(), "TestInp3");
  clone->Flush();
}

TEST(Errors, MessageTextWithAndWithoutCatalogue)
{
  TempDir dir;
  dir.Write("QorTestErrorMsg.msg", "InvalidSectionDiameter = Invalid diameter {1}\n");
  {
    ScopedEnv msgPath("QOR_MSG_PATH", dir.Path().c_str());
    // Comes after the file and the path are in place, so that the reload can see them.
    QorMsgCatalog::ReloadCatalogs();

    struct Row { const char* key; double value; const char* expected; };
    Row rows[] = {
        {"InvalidSectionDiameter", 0.25, "Invalid diameter 0.25"},
        {"InvalidSectionDiameter", -3.0, "Invalid diameter -3"},
        {"MissingKey", 0.25, "MissingKey (0.25)"},
    };
    for (auto& r : rows) {
      TestInputError e(1, r.key, "QorTestErrorMsg");
      QorUnicodeString p;
      // "%g" drops trailing zeros, so -3.0 becomes "-3", as the second row expects.
      p.BuildFromNum("%g", r.value);
      e.SetNLSParameters(1, &p);
      // {1} takes the first parameter; a key the catalogue lacks gives the key itself with the
      // parameter in parentheses.
      EXPECT_STREQ(e.GetNLSMessage().CastToCharPtr(), r.expected);
    }
  }
  QorMsgCatalog::ReloadCatalogs();
}
