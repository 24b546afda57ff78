#pragma once
// The fixture of the sheet-metal commands' tests: a headless session on a new part, with the helpers
// that take the part into the workshop and make its first wall as a user does.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShfFactory.h"

#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A rolled wall made by the part's feature factory on "PartBody/Sketch.1" (empty when it cannot be made).
inline QorISpecObject_var SheRolledWall(QorUISession& iSession, const QorISpecObject_var& iPart)
{
  QorIContainer_var container(iSession.GetDocument()->GetSpecContainer(), QorAdopt);
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
  QorPathElement* path = iSession.PathTo("PartBody/Sketch.1");
  QorISpecObject_var rolled;
  if (!factory || !path) return rolled;
  QorISpecObject_var sketch(path->GetLeaf());
  path->Release();
  factory->CreateRolledWall(iPart, sketch, rolled, 0);
  return rolled;
}

// The volume of the part's body as the session measures it (-1 when it cannot be measured).
inline double SheVolume(QorUISession& iSession)
{
  QorPathElement* path = iSession.PathTo("PartBody");
  QorIUIVolume_var measured(path ? path->GetLeaf() : nullptr);
  if (path) path->Release();
  double v = -1;
  if (!measured || FAILED(measured->GetVolume(v))) return -1;
  return v;
}

// The key of the sheet-metal error the call raises ("" when none; "other" for another class).
inline std::string SheRaisedKey(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorSheError* e) {
    std::string key = e->GetMsgId();
    e->Flush();
    return key;
  } catch (QorError* e) {
    e->Flush();
    return "other";
  }
  return "";
}

class SheSessionTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
  }
  void TearDown() override { delete session; }

  // The part in the sheet-metal workshop, with its parameters.
  void StartSheetMetal()
  {
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
  }
  // A sketch on xy, the 100 x 50 rectangle at the origin by default.
  void SketchXY(const std::vector<QorUISketchElement>& iElements = {{"rect", {0, 0, 100, 50}}})
  {
    ASSERT_EQ(session->Sketch("xy", iElements), "");
  }
  // A wall on a sketch, its panel validated.
  void WallOn(const char* iSketch = "PartBody/Sketch.1")
  {
    ASSERT_EQ(session->StartHeader("Wall"), "");
    ASSERT_EQ(session->Pick(iSketch), "");
    ASSERT_EQ(session->Dialog("WallPanel").OK(), "");
  }
  // The first wall: the part in the workshop, the xy sketch and a wall on it.
  void FirstWall()
  {
    ASSERT_NO_FATAL_FAILURE(StartSheetMetal());
    ASSERT_NO_FATAL_FAILURE(SketchXY());
    ASSERT_NO_FATAL_FAILURE(WallOn());
  }
  // A 50 x 40 wall on the yz plane, at the x = 0 side of the first wall.
  void SideWall()
  {
    ASSERT_EQ(session->Sketch("yz", {{"rect", {0, 0, 50, 40}}}), "");
    ASSERT_NO_FATAL_FAILURE(WallOn("PartBody/Sketch.2"));
  }
  // The header's command ends at once, the message iKey shown.
  void ExpectRefused(const char* iHeader, const char* iKey)
  {
    const size_t shown = session->Messages().size();
    ASSERT_EQ(session->StartHeader(iHeader), "");
    EXPECT_EQ(session->Commands(), "none\n");
    ASSERT_EQ(session->Messages().size(), shown + 1);
    EXPECT_EQ(session->Messages().back().key, iKey);
    EXPECT_NE(session->Messages().back().text, iKey) << "the catalogue has no text for " << iKey;
  }
  QorISpecObject_var Current() const
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    return prt ? prt->GetCurrentFeature() : QorISpecObject_var();
  }

  QorUISession* session = nullptr;
  QorISpecObject_var part;
};
