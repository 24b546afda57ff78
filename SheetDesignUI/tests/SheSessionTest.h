#pragma once
// The fixture of the sheet-metal commands' tests: a headless session on a new part, with the helpers
// that take the part into the workshop and make its first wall as a user does.
#include "QorIShfFactory.h"

#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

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
  QorISpecObject_var Current() const
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    return prt ? prt->GetCurrentFeature() : QorISpecObject_var();
  }

  QorUISession* session = nullptr;
  QorISpecObject_var part;
};
