// Unit editors of knowledge magnitudes.
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorLiteralFeatures/QorKweServices.h"

#include <gtest/gtest.h>

namespace {
// Checks that a unit editor keeps its value in SI units while its spinner works in model units,
// and that a user edit reaches a listener, for which Counter tallies the notifications.
struct Counter : QorCommand {
  int count = 0;
  void OnModify(QorCommand*, QorNotification*, void*) { ++count; }
};
}  // namespace

TEST(UnitFrameTest, UnitEditorsHoldSIValuesAndShowModelUnits)
{
  auto* panel = new QorDlgFrame(nullptr, "UnitPanel", 0);
  auto* length = new QorRweUnitFrame(panel, "_Length", QorParmDictionary::FindMagnitude("LENGTH"), 0.0125);
  auto* angle = new QorRweUnitFrame(panel, "_Angle", QorParmDictionary::FindMagnitude("ANGLE"), 0.0);
  EXPECT_EQ(length->GetText(), "12.5mm");
  EXPECT_EQ(length->GetSpinner()->GetValueText(), "value=12.5 mm");
  auto* counter = new Counter;
  counter->AddAnalyseNotificationCB(length, length->GetEditModifyNotification(), &Counter::OnModify, nullptr);
  // A user types 40 (millimetres): the editor holds 0.04 m and tells its listeners.
  EXPECT_EQ(length->GetSpinner()->UserSetValue(40), "");
  // The typed 40 is taken as millimetres, so 40 / 1000 gives the 0.04 m held.
  EXPECT_DOUBLE_EQ(length->GetValue(), 0.04);
  EXPECT_EQ(counter->count, 1);
  // Code sets SI values, without notification.
  angle->SetValue(3.14159265358979323846 / 2);
  // pi/2 radians shows as 90 degrees; the comparison leaves room for rounding in the conversion.
  EXPECT_NEAR(angle->GetSpinner()->GetValue(), 90.0, 1e-9);
  EXPECT_EQ(counter->count, 1);
  counter->Release();
  panel->Release();
  QorDiaEngineServices::Reset();
}
