// Constants of the feature family and public names read from "SheetFeaturesNLS".
#include "QorShfDefs.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorMsgCatalog.h"
#include "QorTestSupport.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>

TEST(ShfDefs, ConstantTexts)
{
  // The rows refer to the constants themselves, so the test reads the live objects and makes no
  // copies.
  struct Row { const QorUnicodeString& value; const char* text; };
  const Row rows[] = {
      {QorShfDefs::strShePart, "ShePart"},
      {QorShfDefs::strPointStamp, "PointStamp"},
      {QorShfDefs::strExtrudedHole, "ExtrudedHole"},
      {QorShfDefs::strCurveStamp, "CurveStamp"},
      {QorShfDefs::strSurfaceStamp, "SurfaceStamp"},
      {QorShfDefs::strBridge, "Bridge"},
      {QorShfDefs::strLouver, "Louver"},
      {QorShfDefs::strStiffeningRib, "StiffeningRib"},
      {QorShfDefs::strUserStamp, "UserStamp"},
      {QorShfDefs::strNumFlange, "NumFlange"},
      {QorShfDefs::strHem, "Hem"},
      {QorShfDefs::strTearDrop, "TearDrop"},
      {QorShfDefs::strUsrFlange, "UsrFlange"},
      {QorShfDefs::strDINKFactorFormulaName, "DINNormaFormula"},
      {QorShfDefs::strDINKFactorFormulaComment, "DIN KFactor computation formula"},
      {QorShfDefs::strDesignTableName, "SheetMetal Thickness Table"},
      {QorShfDefs::strDesignTableComment, "SheetMetal table of available sheet thicknesses"},
      {QorShfDefs::strRadiusTableName, "Bend Radius Table"},
      {QorShfDefs::strRadiusTableComment, "SheetMetal table of available Bend Radii"},
      {QorShfDefs::strBendTableName, "Bend Allowance Table"},
      {QorShfDefs::strBendTableComment, "SheetMetal sample table for Bend Allowance computation"},
      {QorShfDefs::strDefaultValueFormulaName, "DefaultValue"},
      {QorShfDefs::strDefaultValueFormulaComment, "Default value for feature parameter is SheetMetal parameter"},
      {QorShfDefs::strAllowanceFormulaName, "Allowance Formula"},
      {QorShfDefs::strAllowanceFormulaComment, "Bend Allowance computation formula from KFactor"},
      {QorShfDefs::strCornerReliefRuleSet, "CornerReliefRuleSet"},
      {QorShfDefs::strCornerReliefRule, "CornerReliefRule"},
  };
  for (const Row& r : rows) EXPECT_EQ(std::string(r.value.CastToCharPtr()), r.text);
  // The rule names are the texts of their attribute keys.
  EXPECT_EQ(QorShfDefs::strCornerReliefRuleSet, ShfAttributeNameTable.CornerReliefRuleSet);
  EXPECT_EQ(QorShfDefs::strCornerReliefRule, ShfAttributeNameTable.CornerReliefRule);
}

namespace {

// Points the catalogue search at one folder for the duration of a test.
class CatalogueFolder {
public:
  // The variable is set in the initializer list, before the body runs, so the reload already
  // searches the given folder.
  explicit CatalogueFolder(const std::string& folder) : _env(std::in_place, "QOR_MSG_PATH", folder.c_str())
  {
    QorMsgCatalog::ReloadCatalogs();
  }
  ~CatalogueFolder()
  {
    // The variable must be restored before the reload. Members are destroyed only after this body
    // ends, so without the explicit reset the catalogues would be reloaded from the test's folder
    // and stay in place for later tests.
    _env.reset();
    QorMsgCatalog::ReloadCatalogs();
  }

private:
  // Optional so that the destructor can end the setting early, ahead of its reload.
  std::optional<ScopedEnv> _env;
};

// The characters are copied into the returned string before the temporary QorUnicodeString that
// owns them is destroyed.
std::string Public(const char* name) { return QorShfDefs::GetNLSPublicName(name).CastToCharPtr(); }

}  // namespace

TEST(ShfDefs, PublicNameFromTheCatalogue)
{
  // Must stay a named local: its destructor at the end of the test brings back the previous search
  // path.
  CatalogueFolder folder(SHF_TEST_MSG_DIR);
  struct Case { const char* name; const char* expected; };
  const Case cases[] = {
      {"ShePart", "Test Parameters Feature"},  // the entry's text
      {"Bend", "Test Bend"},
      {"EmptyText", "EmptyText"},              // empty text: the name itself
      {"OneBlank", "OneBlank"},                // a single blank: the name itself
      {"TwoBlanks", "  "},                     // two blanks are a text
      {"Flange", "Flange"},                    // missing key
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Public(c.name), c.expected) << c.name;
}

TEST(ShfDefs, PublicNameWithoutCatalogue)
{
  // Declared before the CatalogueFolder, so it is destroyed after it and the directory outlives
  // the period in which the search path names it.
  TempDir empty;
  ASSERT_FALSE(empty.Path().empty());
  CatalogueFolder folder(empty.Path());
  // With no catalogue to read, the lookup falls back to the name it was given, as it does for a
  // missing key. The next check does the same through a QorUnicodeString argument.
  EXPECT_EQ(Public("ShePart"), "ShePart");
  EXPECT_EQ(QorShfDefs::GetNLSPublicName(QorShfDefs::strUserStamp), QorShfDefs::strUserStamp);
}

TEST(ShfDefs, ShippedCatalogueNamesEveryTypeAndKind)
{
  // The build's catalogue folder (the tests' default search path).
  const char* keys[] = {"ShePart", "Wall", "RolledWall", "Bend", "BendExtremity", "CornerRelief", "EvolutiveExtrude",
                        "Extrude", "Recognize", "RecognizeGenerator", "BendCreator", "BendGenerator", "ShePocket",
                        "SheRectPatt", "SheCircPatt", "WallOnEdge", "WallOnEdgeCreator", "Relief", "Stamp", "Punch",
                        "Matrix", "Flange", "SketchGenerator", "PointStamp", "ExtrudedHole", "CurveStamp",
                        "SurfaceStamp", "Bridge", "Louver", "StiffeningRib", "UserStamp", "NumFlange", "Hem",
                        "TearDrop", "UsrFlange"};
  for (const char* key : keys) {
    // Asks the catalogue directly because GetNLSPublicName would hide a gap: for a missing "Wall"
    // it would return "Wall", which looks like a valid text. The default "<missing>" makes an
    // absent key visible.
    const QorUnicodeString text =
        QorMsgCatalog::BuildMessage("SheetFeaturesNLS", key, nullptr, 0, QorUnicodeString("<missing>"));
    // Empty text and a single blank are rejected too, since GetNLSPublicName replaces both with
    // the name itself.
    EXPECT_FALSE(text == "<missing>" || text.IsEmpty() || text == " ") << key;
  }
  // These texts differ from their keys, so the fallback to the name cannot satisfy the checks. The
  // first also differs from the "Test Parameters Feature" of the test folder, so it fails if that
  // folder is still being searched.
  EXPECT_EQ(Public("ShePart"), "Sheet Metal Parameters");
  EXPECT_EQ(Public("StiffeningRib"), "Stiffening Rib");
}
