// The stand-in PDM served in-process: creation through the class registry, answers, the call log, live
// objects and the fixture text.
#include "PdmStandIn/QorPdmStandIn.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchDriver.h"
#include "WinCompat/QorWinRegistry.h"

#include <gtest/gtest.h>

namespace {

std::string Registration(const char* progId, const CLSID& clsid)
{
  char text[39];
  QorGuidToString(clsid, text);
  return std::string("[HKEY_CLASSES_ROOT\\") + progId + "\\CLSID]\n@=\"" + text + "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" +
         text + "\\InprocServer32]\n@=\"" + QOR_PDM_STANDIN_LIBRARY + "\"\n";
}

std::vector<std::string> Log() { return QorPdmStandInCalls(); }

class StandIn : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorRegistryParseText(Registration("VzxCAD.VzxCADInterface", CLSID_QorPdmStandInCad) +
                         Registration("VzxRecList.VzxRecordList", CLSID_QorPdmStandInRecordList));
    ASSERT_TRUE(QorPdmStandInReset(""));
  }
  void TearDown() override
  {
    QorRegistryUseFile();
    EXPECT_EQ(QorPdmStandInLiveObjects(), 0);
  }
};

TEST_F(StandIn, ObjectsAreCreatedByProgIdAnswerTheirMembersAndLogEachCall)
{
  {
    QorDispatchDriver cad;
    cad.CreateDispatch("VzxCAD.VzxCADInterface");
    int16_t rc = 1;
    cad.InvokeHelper(1, DISPATCH_METHOD, VT_I2, &rc, "Orvex");
    EXPECT_EQ(rc, 0);
    IDispatch* p = nullptr;
    cad.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    QorDispatchDriver session(p);
    p = nullptr;
    session.InvokeHelper(10, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    QorDispatchDriver config(p);
    config.InvokeHelper(16, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "$User\\Orvex\\Key", "v\"1");
    QorUnicodeString value;
    config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &value, "$User\\Orvex\\Key");
    EXPECT_EQ(value.ToUtf8(), "v\"1");
    EXPECT_THROW(config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &value, int32_t(3)), QorOleDispatchException);
  }
  std::vector<std::string> expected = {
    "CAD# m1 (\"Orvex\") -> i2:0",
    "CAD# g3 () -> Session#",
    "Session# g10 () -> Config#",
    "Config# p16 (\"$User\\Orvex\\Key\", \"v\"1\") -> none",
    "Config# g16 (\"$User\\Orvex\\Key\") -> \"v\"1\"",
    "Config# g16 (i4:3) -> error 0x80020005",
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(StandIn, RecordListsKeepColumnsAndRowsAndRefuseRowsBeyondTheEnd)
{
  QorDispatchDriver list;
  list.CreateDispatch("VzxRecList.VzxRecordList");
  list.InvokeHelper(20, DISPATCH_METHOD, VT_EMPTY, nullptr, "FILE_NAME", int16_t(257), int32_t(1));
  list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), "/w/A.QorPart");
  list.InvokeHelper(18, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "STATE", int32_t(1), int32_t(2));
  EXPECT_THROW(list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(5), "x"),
               QorOleDispatchException);
  int32_t rows = 0, columns = 0, index = 0, state = 0;
  list.InvokeHelper(14, DISPATCH_PROPERTYGET, VT_I4, &rows);
  list.InvokeHelper(15, DISPATCH_PROPERTYGET, VT_I4, &columns);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
  list.InvokeHelper(54, DISPATCH_PROPERTYGET, VT_I4, &index, "MISSING");
  EXPECT_EQ(index, -1);
  list.InvokeHelper(18, DISPATCH_PROPERTYGET, VT_I4, &state, "STATE", int32_t(1));
  EXPECT_EQ(state, 2);
  QorUnicodeString name, empty;
  list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &name, "FILE_NAME", int32_t(0));
  list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &empty, "FILE_NAME", int32_t(9));
  EXPECT_EQ(name.ToUtf8(), "/w/A.QorPart");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(StandIn, FixtureTextLoadsOverTheDefaultsOrIsRefusedWithItsLine)
{
  std::string error;
  EXPECT_TRUE(QorPdmStandInReset("# known application\napp Orvex \"Orvex Part\" \"Orvex Drawing\"\n"
                                 "config \"$User\\\\Orvex\\\\ParentObjId\" \"12\"\n",
                                 &error));
  EXPECT_EQ(QorPdmStandInApplicationFileTypes("Orvex"), (std::vector<std::string>{"Orvex Part", "Orvex Drawing"}));
  EXPECT_EQ(QorPdmStandInConfigValue("$User\\Orvex\\ParentObjId"), "12");
  EXPECT_EQ(QorPdmStandInConfigValue("$Admin\\Orvex\\BATCH_MODE"), "FALSE");
  for (const char* bad : {"class 99999 1 \"X\"\n", "class x 1 \"X\"\n", "app \"Orvex\n", "unknown line\n"}) {
    EXPECT_FALSE(QorPdmStandInReset(std::string("config a b\n") + bad, &error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(QorPdmStandInConfigValue("a"), "") << "a refused fixture leaves the defaults only";
  }
  QorPdmStandInReset("");
}

} // namespace
