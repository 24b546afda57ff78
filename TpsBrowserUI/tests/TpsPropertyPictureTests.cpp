// The picture of a tolerance's drafting annotation on its property page: shown framed with margins, replaced
// when another object is edited, gone when the tolerance has no annotation.
#include <gtest/gtest.h>

#include "Dlgpanel/QorDlgControls.h"
#include "LegacyModel/LgvStore.h"
#include "QorTPSPropertyPages.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"

TEST(TpsPropertyPicture, TheAnnotationIsFramedWithMarginsAndGoesWithTheEditedObject)
{
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(QOR_TPS_QORHOST_DIR "/annotated.model", &error), nullptr) << error;
    auto* holder = new QorDlgFrame(QorApplicationFrame::GetFrame()->GetMainWindow(), QorString("Holder"));
    auto* editor = new QorTPSProperties;
    editor->BuildPage(holder);
    ASSERT_NE(editor->GetViewer(), nullptr);
    EXPECT_EQ(editor->GetViewer()->GetWidth(), 330);
    EXPECT_EQ(editor->GetViewer()->GetGraduatedBackground(), 0);

    auto edit = [&](const char* iChain) {
      QorListValQorBaseUnknown_var paths;
      paths.Append(QorBaseUnknown_var(session.PathTo(iChain), QorAdopt));
      editor->SetEditedObjects(paths, nullptr);
    };
    // The flatness is drawn by an annotation whose text block spans 0..20 by 0..10.
    edit("Element.11");
    auto* picture = dynamic_cast<Qor2DAnnotationRep*>(editor->GetShownRep());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDisplayFilter(), 300);
    Qor2DViewpoint* view = static_cast<Qor2DViewer*>(editor->GetViewer())->GetMain2DViewpoint();
    EXPECT_TRUE(view->HasRep(picture));
    double width = 0, height = 0;
    view->GetField(width, height);
    EXPECT_GE(width, 24.0 - 1e-9);   // 10 % margins on each side
    EXPECT_GE(height, 14.0 - 1e-9);  // 20 % margins
    EXPECT_NEAR(view->GetOrigin().GetX(), 10.0, 1e-9);
    EXPECT_NEAR(view->GetOrigin().GetY(), 5.0, 1e-9);

    // A dimension without drafting annotation: the viewer is empty again.
    picture->AddRef();
    edit("Element.16");
    EXPECT_EQ(editor->GetShownRep(), nullptr);
    EXPECT_TRUE(picture->IsDestroyed());
    EXPECT_EQ(view->GetRepCount(), 0);
    picture->Release();

    editor->Release();
    holder->Release();
  }
  Lgv::Session::Get().CloseAll();
}
