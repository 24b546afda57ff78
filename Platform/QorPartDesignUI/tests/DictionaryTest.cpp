// Headers reach the commands through the dictionary alone: this executable does not link the
// part-design UI library, which is loaded when a header first names it.
#include "Kernbase/QorDictionary.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

TEST(HeaderStart, CommandsAreCreatedByClassNameFromTheirLibrary)
{
  QorUndoLog::Clear();
  EXPECT_FALSE(QorIsLibraryLoaded("QorPartDesignUI"));
  {
    QorUISession session;
    // The part's editor becoming current may load the libraries that extend a part (through the dictionary).
    ASSERT_TRUE(session.NewDocument("QorPart"));
    new QorCommandHeader("PrtPocket", "QorPartDesignUI", "QorPrtCreatePocketCom", nullptr, 0);
    new QorCommandHeader("PrtRectPattern", "QorPartDesignUI", "QorPrtCreateRectangularPatternCommand", nullptr, 0);
    new QorMMUIModelHeader("PrtTriFillet", "QorPartDesignUI", "QorPrtCreateTriFilletCommand", nullptr, 40);
    ASSERT_EQ(session.StartHeader("PrtPocket"), "");
    EXPECT_TRUE(QorIsLibraryLoaded("QorPartDesignUI"));
    EXPECT_EQ(session.Commands(), "QorPrtCreatePocketCom QorPrtCreatePocketCom state=ProfileState\n");
    // An exclusive start cancels the pocket command.
    ASSERT_EQ(session.StartHeader("PrtRectPattern"), "");
    EXPECT_EQ(session.Commands(),
              "QorPrtCreateRectangularPatternCommand QorPrtCreateRectangularPatternCommand state=ItemState\n");
    // A command named but not provided says so and ends; the running command goes on.
    ASSERT_EQ(session.StartHeader("PrtTriFillet"), "");
    ASSERT_EQ(session.Messages().size(), 1u);
    EXPECT_EQ(session.Messages()[0].text, "The command QorPrtCreateTriFilletCommand is not available.");
    EXPECT_EQ(session.Commands(),
              "QorPrtCreateRectangularPatternCommand QorPrtCreateRectangularPatternCommand state=ItemState\n");
    // The frame's part-editor headers name their part-design commands: the current-feature command
    // replaces the exclusive one, the update runs beside it and ends.
    ASSERT_EQ(session.StartHeader("SetCurrentFeature"), "");
    EXPECT_EQ(session.Commands(), "QorPrtSetCurrentFeatureCom QorPrtSetCurrentFeatureCom state=FeatureState\n");
    ASSERT_EQ(session.StartHeader("UpdateHeader"), "");
    EXPECT_EQ(session.Commands(), "QorPrtSetCurrentFeatureCom QorPrtSetCurrentFeatureCom state=FeatureState\n");
    EXPECT_EQ(session.Messages().size(), 1u);
  }
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}
