// Last-used arrangement values kept in their repository, and the arrangement messages of a headless session.
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// One repository per process: the folder is set before its first use and kept for the whole run.
static TempDir& Settings()
{
  // Both locals are static, so they are built once, at the first call: the folder first because
  // the variable needs its path. At exit they are destroyed in the reverse order.
  static TempDir folder;
  static ScopedEnv env("QOR_SETTINGS_DIR", folder.Path().c_str());
  return folder;
}

TEST(ArrData, DefaultsThenCommittedValuesSurviveAReload)
{
  // Settings() has to run before the first QorArrData call, so that the variable already names the
  // folder when the repository is looked up.
  const std::string file = Settings().File("QorArrangement.settings");
  QorArrData::Reload();
  EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 1);
  EXPECT_EQ(QorArrData::GetRectContourXLength(), 1000);
  EXPECT_EQ(QorArrData::GetAreaThickness(), 3000);
  EXPECT_EQ(QorArrData::GetLastShowAreaHeight(), 1);
  EXPECT_EQ(QorArrData::GetLastAreaAxisPosition(), 0);

  QorArrData::SetLastAreaCreationMode(3);
  QorArrData::SetRectContourXLength(400);
  QorArrData::SetRectContourYLength(250);
  QorArrData::SetAreaThickness(3000);
  QorArrData::SetLastAreaType("Room");
  QorArrData::SetLastShowAreaName(0);
  ASSERT_EQ(QorArrData::Commit(), S_OK);
  std::ifstream in(file);
  ASSERT_TRUE(in.good()) << file;

  // Values set and not committed are lost on a reload; committed ones come back from the file.
  QorArrData::SetLastAreaCreationMode(2);
  QorArrData::SetRectContourXLength(9);
  EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 2);
  QorArrData::Reload();
  EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 3);
  EXPECT_EQ(QorArrData::GetRectContourXLength(), 400);
  EXPECT_EQ(QorArrData::GetRectContourYLength(), 250);
  EXPECT_EQ(QorArrData::GetLastAreaType().ToUtf8(), "Room");
  EXPECT_EQ(QorArrData::GetLastShowAreaName(), 0);
  // This value was not set above, so after the reload it still reads as its default 1, next to the
  // committed 0 of the area name.
  EXPECT_EQ(QorArrData::GetLastShowAreaSize(), 1);
}

TEST(ArrData, UnusableLengthsInTheFileReadAsDefaults)
{
  // nan, -5 and inf each fall back to the default of their own length. The valid mode 4 in the
  // same file is still read, so a bad value does not discard the rest.
  Settings().Write("QorArrangement.settings",
                   "AreaThickness\td\t1\tnan\nRectContourXLength\td\t1\t-5\nRectContourYLength\td\t1\tinf\n"
                   "LastAreaCreationMode\ti\t1\t4\n");
  QorArrData::Reload();
  EXPECT_EQ(QorArrData::GetAreaThickness(), 3000);
  EXPECT_EQ(QorArrData::GetRectContourXLength(), 1000);
  EXPECT_EQ(QorArrData::GetRectContourYLength(), 1000);
  EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 4);
}

TEST(ArrErrorHandler, MessagesGoToTheLogWithTheirKey)
{
  // Emptied first, so that the count of 2 below covers just the two messages sent here. Entries
  // are numbered from 1.
  QorMessageLog::Get().Clear();
  QorArrErrorHandler::DisplayErrMsg(1, "ContourCreationError", "QorPlantArrangementUI");
  QorArrErrorHandler::DisplayErrMsg(1, "NoSuchKey", "NoSuchCatalogue");
  ASSERT_EQ(QorMessageLog::Get().GetCount(), 2);
  const QorMessageEntry& e = QorMessageLog::Get().GetEntry(1);
  EXPECT_EQ(e.key, "ContourCreationError");
  // rfind with position 0 is a starts-with test: the catalogue's wording after the prefix stays
  // free to change. An unknown key, checked next, gives the key itself as its text.
  EXPECT_EQ(e.text.rfind("QorPlantArrangementUI:ContourCreationError: ", 0), 0u) << e.text;
  EXPECT_EQ(QorMessageLog::Get().GetEntry(2).text, "NoSuchCatalogue:NoSuchKey: NoSuchKey");
  QorMessageLog::Get().Clear();
}
