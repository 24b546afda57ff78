// The selection follower of the browser: selecting a tolerance highlights its related surface through a path
// from the set down (printed as it is built); clearing the selection or closing the browser clears the highlight.
#include <gtest/gtest.h>

#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorUIDriver/QorUISession.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsBrowserUI/QorTPSCommandCSO.h"

namespace {

int32_t ElementOf(QorBaseUnknown* iObject)
{
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(iObject ? iObject->GetImpl() : nullptr);
  return orvex ? orvex->GetJele() : 0;
}

}  // namespace

TEST(TpsSelection, ATolerancePicksOutItsRelatedSurfaceUnderItsSet)
{
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(QOR_TPS_QORHOST_DIR "/annotated.model", &error), nullptr) << error;
    ASSERT_EQ(session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu3D"), "");
    ASSERT_NE(QorTPSCommandCSO::Get(), nullptr);
    QorCSO* hso = session.GetEditor()->GetHSO();

    testing::internal::CaptureStdout();
    ASSERT_EQ(session.Preselect({"Element.11"}), "");  // the flatness of the hole
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("-------------- * Path Start * ---------------\nLevel 1 :      Hole\n"
                           "--------------- * Path End * ----------------\n"),
              std::string::npos)
        << printed;
    ASSERT_EQ(hso->GetSize(), 1);
    QorPathElement* path = hso->GetElement(1);
    EXPECT_EQ(ElementOf(path->GetLeaf()), 9);  // the related surface "Hole"
    EXPECT_EQ(ElementOf(path->GetTop()), 3);   // under its set

    // A path of an object that is no tolerancing object is the object alone.
    QorBaseUnknown_var set(QorIABindInterface(3, "QorBaseUnknown", 1), QorAdopt);
    QorPathElement* alone = QorTPSPathServices::GetPathElement(set.Ptr());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetSize(), 1);
    alone->Release();
    EXPECT_EQ(QorTPSPathServices::GetPathElement(nullptr), nullptr);

    session.GetEditor()->GetCSO()->Empty();
    EXPECT_EQ(hso->GetSize(), 0);

    ASSERT_EQ(session.Preselect({"Element.11"}), "");
    EXPECT_EQ(hso->GetSize(), 1);
    EXPECT_EQ(session.EndCommand("QorTPSCmdVisu3D"), "");
    EXPECT_EQ(QorTPSCommandCSO::Get(), nullptr);
    EXPECT_EQ(hso->GetSize(), 0);
  }
  Lgv::Session::Get().CloseAll();
}
