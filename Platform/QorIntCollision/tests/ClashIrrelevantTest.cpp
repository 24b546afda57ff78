// Clash irrelevance asked of both objects: the first rule that answers gives the reason.
#include "QorIntCollision/QorIClashIrrelevant.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

#include <gtest/gtest.h>

#include <string>

// Objects of type "IntTestRun" call irrelevant their clash with any object of type "IntTestPart".
class IntTestRunRule : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(IntTestRunRule)
public:
  int IsClashIrrelevant(const QorBaseUnknown_var& iOther, QorUnicodeString& oReason)
  {
    // The null test comes first because the type query goes through the handle.
    if (!iOther || !iOther->IsAKindOf("IntTestPart")) {
      // A refusal leaves a space, not an empty string, so the run/other case below, which expects
      // "", also checks that a refusing rule's text does not reach the caller.
      oReason = QorUnicodeString(" ");
      return 0;
    }
    oReason = QorUnicodeString("PartOnRun");
    return 1;
  }
};
// The rule is attached to "IntTestRun" alone; a part has no answer of its own.
QOR_IMPLEMENT_CLASS(IntTestRunRule, QorExtensionAdapter, QorKindDataExtension, "IntTestRun", "QorIntCollisionTests")
QOR_TIE(QorIClashIrrelevant, IntTestRunRule)

TEST(ClashIrrelevant, AsksBothObjects)
{
  QorBaseUnknown_var run(new QorImplementationAdapter("IntTestRun"), QorAdopt);
  QorBaseUnknown_var part(new QorImplementationAdapter("IntTestPart"), QorAdopt);
  QorBaseUnknown_var other(new QorImplementationAdapter("IntTestOther"), QorAdopt);
  struct Case {
    QorBaseUnknown *first, *second;
    int expected;
    const char* reason;
  };
  // For {part, run} the answer 1 can come only from the second question, run about part.
  const Case cases[] = {
    {run, part, 1, "PartOnRun"},  {part, run, 1, "PartOnRun"}, {run, other, 0, ""},
    {other, part, 0, ""},         {nullptr, run, 0, ""},        {run, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that the cases expecting "" prove the reason is cleared, null arguments
    // included.
    QorUnicodeString reason("stale");
    EXPECT_EQ(QorSiIsClashIrrelevant(c.first, c.second, reason), c.expected);
    EXPECT_EQ(reason.ToUtf8(), std::string(c.reason));
  }
}
