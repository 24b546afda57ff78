// The "TPSPURIFY" probe: read once, records through "QorTPSPurifyImpl", reports a missing implementation.
#include "QorTPSInterfaces/QorITPSPurify.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Switches the test double on and off at run time: the creator expression below yields an object
// while it is true and null otherwise. SetUp puts it back to false.
bool gPurifyAvailable = false;
// One entry per recorded call, in call order: a sign, then the class name, as in "+QorTPSOne".
std::vector<std::string> gRecords;
}  // namespace

// Test double of the outside probe; it can be made only while gPurifyAvailable is set.
class QorTPSPurifyImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTPSPurifyImpl)
public:
  HRESULT RecordDeletion(QorString iClassName)
  {
    gRecords.push_back("-" + iClassName.ToStdString());
    return S_OK;
  }
  HRESULT RecordCreation(QorString iClassName)
  {
    gRecords.push_back("+" + iClassName.ToStdString());
    return S_OK;
  }
  HRESULT Reserved1() { return E_FAIL; }
};
QOR_IMPLEMENT_CLASS_CREATOR(QorTPSPurifyImpl, QorBaseUnknown, QorKindClass, "QorNull", "QorTPSTests",
                            gPurifyAvailable ? new QorTPSPurifyImpl : nullptr)
QOR_TIE(QorITPSPurify, QorTPSPurifyImpl)

namespace {

struct PurifyFixture : ::testing::Test {
  void SetUp() override
  {
    // -1 stands for "not read yet". Without this reset the probe would keep the answer of an
    // earlier test, 0 for unset or 1 for set, and ignore the variable set here.
    QorTPSPurifyEnv = -1;
    gRecords.clear();
    gPurifyAvailable = false;
  }
  void TearDown() override
  {
    unsetenv("TPSPURIFY");
    QorTPSPurifyEnv = -1;
  }
};

TEST_F(PurifyFixture, UnsetVariableIsReadOnce)
{
  unsetenv("TPSPURIFY");
  // The implementation is available on purpose: the empty records at the end then show that the
  // variable alone kept the probe silent.
  gPurifyAvailable = true;
  QorTPSPurifyProbe("QorTPSSomething", 1);
  EXPECT_EQ(QorTPSPurifyEnv, 0);
  setenv("TPSPURIFY", "1", 1);  // too late: the process keeps its first answer
  testing::internal::CaptureStdout();
  QorTPSPurifyProbe("QorTPSSomething", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(QorTPSPurifyEnv, 0);
  EXPECT_TRUE(gRecords.empty());
}

TEST_F(PurifyFixture, SetVariableRecordsCreationsAndDeletions)
{
  setenv("TPSPURIFY", "", 1);  // set, even empty
  gPurifyAvailable = true;
  QorTPSPurifyProbe("QorTPSOne", 1);
  QorTPSPurifyProbe("QorTPSOne", 0);
  EXPECT_EQ(QorTPSPurifyEnv, 1);
  EXPECT_EQ(gRecords, (std::vector<std::string>{"+QorTPSOne", "-QorTPSOne"}));
}

TEST_F(PurifyFixture, MissingProbeIsReportedAndTolerated)
{
  // gPurifyAvailable is still false from SetUp, so the probe is switched on but finds no
  // implementation.
  setenv("TPSPURIFY", "yes", 1);
  testing::internal::CaptureStdout();
  QorTPSPurifyProbe("QorTPSOne", 1);
  QorTPSPurifyProbe("QorTPSOne", 0);
  // Each of the two calls prints its own line: a failed creation is reported again the next time.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "===========> QorITPSPurify KO KO KO\n===========> QorITPSPurify KO KO KO\n");
  EXPECT_TRUE(gRecords.empty());
}

}  // namespace
