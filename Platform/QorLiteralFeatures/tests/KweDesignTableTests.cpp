// Design tables: binding, current row, data sheet, bad files; and the survival of parameters,
// relations and tables through a document save and load.
#include "KweTestSupport.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
const char* kTable =
    "# sheet-metal standards\n"
    "Thickness (mm);BendRadius;KFactor;RadiusTable\n"
    "1;1;0.40;thin.txt\n"
    "2;4;0.42;mid.txt\n"
    "3;6;0.45;thick.txt\n";
}  // namespace

class KweTable : public KweTest {
protected:
  void SetUp() override
  {
    KweTest::SetUp();
    thickness = Length("Thickness", 0.002);
    radius = Length("BendRadius", 0.004);
    kfactor = Real("KFactor", 0.35);
    radiusTable = factory->CreateString("RadiusTable", "");
    path = WriteFile("thickness.txt", kTable);
    table = factory->CreateDesignTable("SheetMetal Thickness Table", "SheetMetal table of available sheet thicknesses",
                                       path);
    ASSERT_TRUE(table);
  }
  void BindAll()
  {
    ASSERT_EQ(table->BindColumn("Thickness", thickness), S_OK);
    ASSERT_EQ(table->BindColumn("BendRadius", radius), S_OK);
    ASSERT_EQ(table->BindColumn("Radius", radius), S_OK);  // absent from the file: recorded, valuates nothing
    ASSERT_EQ(table->BindColumn("KFactor", kfactor), S_OK);
    ASSERT_EQ(table->BindColumn("RadiusTable", radiusTable), S_OK);
  }
  QorIRweParm_var thickness, radius, kfactor, radiusTable;
  std::string path;
  QorIDesignTable_var table;
};

// The current row drives the bound parameters; switching rows updates them.
TEST_F(KweTable, CurrentRowDrivesParameters)
{
  EXPECT_EQ(table->GetCurrentConfiguration(), 0);
  BindAll();
  EXPECT_DOUBLE_EQ(Stored(thickness), 2.0);  // no row yet: nothing changed
  ASSERT_EQ(table->SetCurrentConfiguration(2), S_OK);
  EXPECT_DOUBLE_EQ(Stored(thickness), 2.0);
  EXPECT_DOUBLE_EQ(thickness->GetValue(), 0.002);
  EXPECT_DOUBLE_EQ(Stored(radius), 4.0);  // no unit in the header: the stored value (mm)
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.42);
  EXPECT_EQ(radiusTable->GetStringValue().ToUtf8(), "mid.txt");
  EventCounter onT(thickness);
  ASSERT_EQ(table->SetCurrentConfiguration(3), S_OK);
  EXPECT_DOUBLE_EQ(Stored(thickness), 3.0);
  EXPECT_DOUBLE_EQ(Stored(radius), 6.0);
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.45);
  EXPECT_EQ(onT.count, 1);
  EXPECT_EQ(table->GetCurrentConfiguration(), 3);
  // Deactivated, a row change valuates nothing; re-activated, the current row valuates again.
  table->Deactivate();
  ASSERT_EQ(table->SetCurrentConfiguration(1), S_OK);
  EXPECT_DOUBLE_EQ(Stored(thickness), 3.0);
  thickness->Valuate(0.010);
  table->Activate();
  EXPECT_EQ(table->GetCurrentConfiguration(), 1);
  EXPECT_DOUBLE_EQ(Stored(thickness), 1.0);
  EXPECT_DOUBLE_EQ(Stored(radius), 1.0);
  // A row outside the table is refused.
  EXPECT_EQ(table->SetCurrentConfiguration(4), E_FAIL);
  EXPECT_EQ(table->SetCurrentConfiguration(-1), E_FAIL);
  EXPECT_EQ(table->GetCurrentConfiguration(), 1);
  // The table is an output relation of its parameters.
  EXPECT_EQ(Name(thickness->GetValuatingRelation()), "SheetMetal Thickness Table");
  EXPECT_TRUE(QorIDesignTable_var(thickness->GetValuatingRelation().Ptr()));
  EXPECT_EQ(Name(table->GetOutput()), "Thickness");
  EXPECT_EQ(table->ListOutputs().Size(), 4);
  EXPECT_EQ(table->GetComment().ToUtf8(), "SheetMetal table of available sheet thicknesses");
}

// Binding while the table is active with a current row valuates at once; the first present column bound
// to a parameter wins.
TEST_F(KweTable, BindingRules)
{
  ASSERT_EQ(table->SetCurrentConfiguration(1), S_OK);
  ASSERT_EQ(table->BindColumn("Thickness", thickness), S_OK);
  EXPECT_DOUBLE_EQ(Stored(thickness), 1.0);
  ASSERT_EQ(table->BindColumn("BendRadius", thickness), S_OK);  // second present column: ignored
  EXPECT_DOUBLE_EQ(Stored(thickness), 1.0);
  table->SetCurrentConfiguration(3);
  EXPECT_DOUBLE_EQ(Stored(thickness), 3.0);
  // A unit column valuates only a parameter of its magnitude.
  QorIRweParm_var angle = Angle("Angle", kPi / 2);
  EXPECT_EQ(table->BindColumn("Thickness", angle), E_FAIL);
  EXPECT_NE(QorKweServices::GetLastError().ToUtf8().find("in mm cannot valuate the ANGLE"), std::string::npos);
  EXPECT_EQ(table->BindColumn("Thickness", factory->CreateManipulator()), E_FAIL);
  // Release: every column unbound, the parameters keep their values.
  EXPECT_EQ(table->ListBoundColumns().Size(), 2);
  EXPECT_EQ(table->ReleaseBindings(), S_OK);
  EXPECT_EQ(table->ListBoundColumns().Size(), 0);
  table->SetCurrentConfiguration(1);
  EXPECT_DOUBLE_EQ(Stored(thickness), 3.0);
  EXPECT_FALSE(thickness->GetValuatingRelation());
}

// The data sheet: the content as read, cells as written.
TEST_F(KweTable, DataSheet)
{
  BindAll();
  QorIDataSheet_var sheet = table->GetDataSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->GetColumnCount(), 4);
  EXPECT_EQ(sheet->GetRowCount(), 3);
  EXPECT_EQ(sheet->GetFilePath().ToUtf8(), path);
  EXPECT_EQ(table->GetFilePath().ToUtf8(), path);
  QorListValQorUnicodeString names = sheet->ListColumnNames();
  ASSERT_EQ(names.Size(), 4);
  EXPECT_EQ(names[1].ToUtf8(), "Thickness");
  EXPECT_EQ(sheet->GetColumnUnit(1).ToUtf8(), "mm");
  EXPECT_EQ(sheet->FindColumn("KFactor"), 3);
  EXPECT_EQ(sheet->FindColumn("Radius"), 0);
  EXPECT_DOUBLE_EQ(sheet->GetCellReal(2, 2), 4.0);
  EXPECT_DOUBLE_EQ(sheet->GetCellReal(3, 3), 0.45);
  EXPECT_EQ(sheet->GetCellReal(1, 4), 0.0);  // a text cell
  EXPECT_EQ(sheet->GetCellString(1, 4).ToUtf8(), "thin.txt");
  EXPECT_EQ(sheet->GetCellString(9, 1).ToUtf8(), "");
  EXPECT_EQ(Name(sheet->GetBoundParameter(2)), "BendRadius");
  EXPECT_EQ(Name(sheet->GetBoundParameter(4)), "RadiusTable");
  // A bend-allowance lookup with the angle column in radians: 92.4 degrees matches 90, 92.5 does not.
  std::string bend = WriteFile("bend.txt", "Thickness\tRadius\tAngle\tAllowance\n2\t4\t" +
                                               std::to_string(92.5 * kPi / 180) + "\t-4.5\n2\t4\t" +
                                               std::to_string(92.4 * kPi / 180) + "\t-4.4\n");
  QorIDesignTable_var allowance = factory->CreateDesignTable("Bend Allowance Table", "", bend);
  ASSERT_TRUE(allowance);
  QorIDataSheet_var s = allowance->GetDataSheet();
  int match = 0;
  for (int row = 1; row <= s->GetRowCount() && !match; ++row) {
    double a = s->GetCellReal(row, s->FindColumn("Angle")) * QorRadianToDegree;
    if (a - 90 > -2.5 && a - 90 < 2.5) match = row;
  }
  EXPECT_EQ(match, 2);
}

// A missing or malformed file is a clear error that leaves the table and the parameters untouched.
TEST_F(KweTable, BadFilesChangeNothing)
{
  BindAll();
  ASSERT_EQ(table->SetCurrentConfiguration(2), S_OK);
  int members = MemberCount();
  std::string ragged = WriteFile("ragged.txt", "Thickness;BendRadius\n1;2\n3\n");
  std::string xls = WriteFile("sheet.xls", "Thickness;BendRadius\n1;2\n");
  std::string missing = ::testing::TempDir() + "/kwe-no-such-table.txt";
  struct Case {
    std::string file;
    const char* words;
  } cases[] = {{missing, "cannot be read"}, {xls, "spreadsheet"}, {ragged, "line 3 has 1 cells"}};
  for (const Case& c : cases) {
    std::string err = Raises<QorInputError>([&] { factory->CreateDesignTable("Other", "", c.file); });
    EXPECT_NE(err.find(c.words), std::string::npos) << err;
    EXPECT_NE(err.find(c.file), std::string::npos) << err;
    EXPECT_EQ(MemberCount(), members);
    err = Raises<QorInputError>([&] { table->ReadFile(c.file); });
    EXPECT_NE(err.find(c.words), std::string::npos) << err;
    EXPECT_EQ(table->GetFilePath().ToUtf8(), path);
    EXPECT_EQ(table->GetDataSheet()->GetRowCount(), 3);
    EXPECT_EQ(table->GetCurrentConfiguration(), 2);
    EXPECT_DOUBLE_EQ(Stored(thickness), 2.0);
    EXPECT_DOUBLE_EQ(Stored(radius), 4.0);
    EXPECT_EQ(MemberCount(), members);
  }
  // A good file replaces the content and valuates from the current row.
  std::string next = WriteFile("next.txt", "Thickness (m);BendRadius\n0.0015;2.5\n0.0025;5\n");
  ASSERT_EQ(table->ReadFile(next), S_OK);
  EXPECT_EQ(table->GetDataSheet()->GetRowCount(), 2);
  EXPECT_DOUBLE_EQ(Stored(thickness), 2.5);
  EXPECT_DOUBLE_EQ(Stored(radius), 5.0);
  EXPECT_EQ(MemberCount(), members);
}

// Deleting a bound parameter unbinds it; asking the table's life cycle to end deletes it and its sheet.
TEST_F(KweTable, Deletion)
{
  BindAll();
  table->SetCurrentConfiguration(1);
  QorKweServices::AddToCurrentRelationSet(table, nullptr);
  int members = MemberCount();
  LifeCycleObject_var(kfactor.Ptr())->remove(0);
  EXPECT_EQ(MemberCount(), members - 1);
  EXPECT_EQ(table->ListBoundColumns().Size(), 4);
  EXPECT_EQ(table->SetCurrentConfiguration(3), S_OK);
  EXPECT_DOUBLE_EQ(Stored(thickness), 3.0);
  QorIDataSheet_var sheet = table->GetDataSheet();
  LifeCycleObject_var(sheet.Ptr())->remove(0);
  EXPECT_FALSE(table->GetDataSheet());
  EXPECT_EQ(table->SetCurrentConfiguration(0), S_OK);
  LifeCycleObject_var(table.Ptr())->remove(0);
  EXPECT_EQ(MemberCount(), members - 3);
  EXPECT_EQ(QorEditorContext::RelationSet()->ListRelations().Size(), 0);
  EXPECT_FALSE(thickness->GetValuatingRelation());
}

// Parameters, relations, tables and relation sets survive a save and a load.
TEST_F(KweTable, SurviveSaveAndLoad)
{
  BindAll();
  table->SetCurrentConfiguration(2);
  QorKweServices::AddToCurrentRelationSet(table, nullptr);
  QorIRweParm_var angle = Angle("Angle", kPi / 2), allowance = Length("Allowance", 0);
  QorIRweParm_var partK = Real("PartKFactor", 0);
  QorIRweRelationExp_var din =
      Formula("DINNormaFormula", partK, {radius, thickness}, "log(min(100,max(20*a1,a2)/a2))/log(100)/2");
  ASSERT_TRUE(din);
  din->SetOption(1);
  din->SetAlias("DIN K-factor");
  ASSERT_TRUE(Formula("Allowance Formula", allowance, {radius, thickness, partK, angle},
                      "(a1+a2*a3)*(PI-abs(a4))-2*(a1+a2)*tan(min((PI-abs(a4)),(PI/2))/2)"));
  QorIRweParm_var l2 = Length("Length2", 0);
  ASSERT_TRUE(factory->CreateLinearRelation("Follow", "", "", thickness, l2, 1.0, 0.0));
  QorIParmManipulator_var m = factory->CreateManipulator();
  m->SetRange(0.0001, QorRwe::True, 99999, QorRwe::False);
  m->SetStep(1.0);
  thickness->SetManipulator(m);
  thickness->SetUserAccess(1);
  QorIRweRelationExp_var off = Formula("Off", factory->CreateString("Copy", ""), {radiusTable}, "a1");
  off->Deactivate();
  double allowanceBefore = Stored(allowance);
  EXPECT_NEAR(allowanceBefore, -4.4586, 5e-5);

  std::string file = tmp.File("Saved.QorPart");
  QorDocumentServices::SaveAs(doc, QorUnicodeString(file));
  Reset();
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(file));
  ASSERT_NE(loaded, nullptr);
  QorEditorContext::SetCurrentDocument(loaded);
  QorIContainer_var c = Own(loaded->GetSpecContainer());
  doc = loaded;
  cont = c;
  factory = QorIRweParmFactory_var(c);
  ASSERT_TRUE(factory);
  auto find = [&](const char* name) { return Own(c->FindMemberByName(name)); };

  QorIRweParm_var t(find("Thickness").Ptr()), r(find("BendRadius").Ptr()), k(find("PartKFactor").Ptr());
  QorIRweParm_var al(find("Allowance").Ptr()), len2(find("Length2").Ptr()), rt(find("RadiusTable").Ptr());
  ASSERT_TRUE(t && r && k && al && len2 && rt);
  EXPECT_DOUBLE_EQ(Stored(t), 2.0);
  EXPECT_DOUBLE_EQ(Stored(r), 4.0);
  EXPECT_EQ(rt->GetStringValue().ToUtf8(), "mid.txt");
  EXPECT_NEAR(Stored(al), allowanceBefore, 1e-12);
  EXPECT_EQ(t->GetUserAccess(), 1);
  double lo, hi;
  QorRwe::Boolean loIn, hiIn;
  ASSERT_TRUE(t->GetManipulator());
  EXPECT_EQ(t->GetManipulator()->GetRange(lo, loIn, hi, hiIn), S_OK);
  EXPECT_EQ(hi, 99999);
  EXPECT_EQ(hiIn, QorRwe::False);

  QorIRweRelationExp_var din2(find("DINNormaFormula").Ptr());
  ASSERT_TRUE(din2);
  EXPECT_EQ(din2->IsActivated(), 1);
  EXPECT_EQ(din2->GetOption(), 1);
  EXPECT_EQ(din2->GetAlias().ToUtf8(), "DIN K-factor");
  EXPECT_EQ(QorIRweRelation_var(find("Off").Ptr())->IsActivated(), 0);

  // The table keeps its content, its bindings and its row; switching rows drives the parameters, and
  // the relations still propagate.
  QorIDesignTable_var tb(find("SheetMetal Thickness Table").Ptr());
  ASSERT_TRUE(tb);
  EXPECT_EQ(tb->GetCurrentConfiguration(), 2);
  EXPECT_EQ(tb->ListBoundColumns().Size(), 5);
  EXPECT_EQ(tb->GetDataSheet()->GetRowCount(), 3);
  ::unlink(path.c_str());  // the content lives in the document
  ASSERT_EQ(tb->SetCurrentConfiguration(1), S_OK);
  EXPECT_DOUBLE_EQ(Stored(t), 1.0);
  EXPECT_DOUBLE_EQ(Stored(r), 1.0);
  EXPECT_EQ(rt->GetStringValue().ToUtf8(), "thin.txt");
  EXPECT_NEAR(k->GetValue(), 0.325257, 1e-6);
  EXPECT_NEAR(Stored(al), (1 + 1 * k->GetValue()) * kPi / 2 - 2 * 2, 1e-9);
  EXPECT_DOUBLE_EQ(Stored(len2), 1.0);
  EXPECT_EQ(Name(t->GetValuatingRelation()), "SheetMetal Thickness Table");
  ASSERT_TRUE(QorEditorContext::RelationSet());
  QorListValQorIRweRelation_var set = QorEditorContext::RelationSet()->ListRelations();
  ASSERT_EQ(set.Size(), 1);
  EXPECT_EQ(Name(set[1]), "SheetMetal Thickness Table");
  // Cycles are still refused after the load.
  EXPECT_NE(Raises<QorInternalError>([&] { Formula("Back", r, {k}, "a1"); }), "");
}

// Undo of a command that made a formula and a table and changed a value restores the former state.
TEST_F(KweTable, UndoRestoresKnowledgeState)
{
  BindAll();
  table->SetCurrentConfiguration(1);
  QorUndoLog::Commit();
  int members = MemberCount();
  QorUndoLog::Begin();
  QorIRweParm_var out = Real("Out", 0);
  ASSERT_TRUE(Formula("Twice", out, {kfactor}, "2*a1"));
  std::string other = WriteFile("other.txt", "Thickness;KFactor\n5;0.3\n");
  QorIDesignTable_var t2 = factory->CreateDesignTable("T2", "", other);
  t2->BindColumn("Thickness", thickness);
  t2->SetCurrentConfiguration(1);
  table->SetCurrentConfiguration(3);
  table->Deactivate();
  QorUndoLog::RequestUndoAtEnd();
  QorUndoLog::End();
  EXPECT_EQ(MemberCount(), members);
  EXPECT_EQ(table->IsActivated(), 1);
  EXPECT_EQ(table->GetCurrentConfiguration(), 1);
  EXPECT_DOUBLE_EQ(Stored(thickness), 1.0);
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.40);
  EXPECT_EQ(thickness->ListRelations(0).Size(), 1);
}
