// A part saved and loaded again keeps its parameters, their relations and table binding, and its bends'
// formulas.
#include "ShfTestFixture.h"

#include "QorIShePart.h"
#include "QorIShmPart.h"

#include "QorTestSupport.h"

using ShfPersistenceTest = ShfPartTest;

TEST_F(ShfPersistenceTest, ParametersTablesAndBendFormulasSurviveSaveAndLoad)
{
  TempDir dir;
  dir.Write("thick.txt", "Thickness;KFactor\n3;0.42\n1;0.3\n");
  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateBend(part, bend, 0), 1);
  Parm(shePart, "BendRadius")->Valuate(0.006);
  const std::string path = dir.File("Sheet.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  QorIShmPart_var loadedPart(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(loadedPart);
  QorISpecObject_var loaded = loadedPart->GetSheetMetalParametersFeature();
  ASSERT_TRUE(loaded);
  EXPECT_DOUBLE_EQ(Parm(loaded, "Thickness")->GetValue(), 0.002);
  EXPECT_DOUBLE_EQ(Parm(loaded, "BendRadius")->GetValue(), 0.006);
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(loaded));
  unsigned char active = 0;
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 1);
  // The DIN relation still computes: a thinner sheet raises the K-factor to its upper bound.
  Parm(loaded, "Thickness")->Valuate(0.001);
  EXPECT_NEAR(Parm(loaded, "KFactor")->GetValue(), 0.5, 1e-12);

  QorListValQorISpecObject_var bends;
  QorISpecAttribute_var extremities;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  QorISpecObject_var loadedBend;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    if (m && !m->IsStartUp() && m->GetType().ToUtf8() == "Bend") loadedBend = m;
  }
  delete members;
  ASSERT_TRUE(loadedBend);
  EXPECT_TRUE(Held(loadedBend, "Thickness") == Held(loaded, "Thickness"));
  Parm(loaded, "BendRadius")->Valuate(0.008);
  EXPECT_DOUBLE_EQ(Parm(loadedBend, "BendRadius")->GetValue(), 0.008);
  EXPECT_NEAR(Parm(loadedBend, "KFactor")->GetValue(), Parm(loaded, "KFactor")->GetValue(), 1e-12);
  QorISpecAttribute_var ends(loadedBend->GetAttribute("BendExtremity"), QorAdopt);
  EXPECT_EQ(ends->Size(), 2);

  // A table bound after loading drives the parameters and is found again after a second round trip.
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thick.txt").c_str()), 1);
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  QorISpecObject_var third = QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->GetSheetMetalParametersFeature();
  QorIShePart_var thirdParameters(static_cast<QorBaseUnknown*>(third));
  QorIDesignTable_var table;
  ASSERT_EQ(thirdParameters->GetDesignTable(table), 1);
  table->SetCurrentConfiguration(2);
  EXPECT_DOUBLE_EQ(Parm(third, "Thickness")->GetValue(), 0.001);
  EXPECT_NEAR(Parm(third, "KFactor")->GetValue(), 0.3, 1e-12);
}
