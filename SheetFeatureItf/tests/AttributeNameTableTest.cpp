// The shared key-name table: its texts, their order, the lifetime of each source file's set, and the
// values its formulas give.
#include "ShfAttributeNameTable.h"
#include "ShfTestFixture.h"

#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The 152 texts in table order, as stored in parts.
const char* const kExpected[] = {
    "Wall", "Wall_FD", "Wall_FP", "RolledWall", "RolledWall_FD", "RolledWall_FP", "Bend", "Bend_FD",
    "Bend_FP", "BendExtremity", "a1", "log(min(100,max(20*a1,a2)/a2))/log(100)/2",
    "(a1+a2*a3)*(PI-abs(a4))-2*(a1+a2)*tan(min((PI-abs(a4)),(PI/2))/2)", "CornerRelief", "CornerRelief_FD",
    "CornerRelief_FP", "EvolutiveExtrude", "Extrude", "ConstructionEdges", "FirstLine", "SecondLine",
    "ThirdLine", "FourthLine", "Recognize", "RecognizeGenerator", "ReferenceFace", "ReferenceRFace",
    "BendCreator", "BendGenerator", "Line", "Cercle", "Point1", "Point2", "ShePocket", "Pocket",
    "OpenedFaces", "UserOpenedFaces", "SheRectPatt", "RectPattern", "SheCircPatt", "CircPattern", "Site",
    "ListTransfo", "RShapeFD", "TopFacesList", "BottomFacesList", "InternFacesList", "Orientation",
    "InvertOrientation", "NegShapeWall1", "NegShapeWall2", "QorISpecObject", "Length1", "Height", "Angle1",
    "Angle2", "Radius1", "Radius2", "Length2", "Thickness", "RadiusTable", "RadiusTableParm", "BendTable",
    "BendTableParm", "BendRadius", "OpenAngle", "KFactor", "Allowance", "WallOnEdge", "WallPerLength",
    "Plane", "Sketch", "Direction", "Profile", "ProfileList", "Axis", "Angle", "ExtrudeLength1",
    "ExtrudeLength2", "ExtrudeType", "ExtrudeShape", "ExtrudeSketchType", "StartLimit", "EndLimit",
    "LateralLine1", "LateralLine2", "StartListOfGeom2d", "EndListOfGeom2d", "Wall1", "Orientation1", "Wall2",
    "Orientation2", "BendExtremityType", "ReliefRadialLength", "ReliefAxialLength", "Stamp", "Stamp_FD",
    "Stamp_FP", "Relief", "ReliefType", "Punch", "Type", "LimitsOption", "RefPlane", "Body", "CuttingFaces",
    "UserCuttingFaces", "UserDirection", "Matrix", "Edge", "StampingDirection", "FoldedScar", "Bend1",
    "Bend2", "Flange", "Flange_FD", "Flange_FP", "Sketch_Profile", "ListGuideCurve", "OrientThickFlange",
    "StrDirSweep", "SketchGenerator", "SketchGeneratorAngle", "SketchGeneratorLength",
    "SketchGeneratorRadius", "SketchGeneratorDirection", "SketchGeneratorProfile", "SketchGeneratorType",
    "Length", "Radius", "Support", "CornerReliefType", "CornerReliefRuleSet", "CornerReliefRule",
    "CornerReliefRadius", "ManageCornerRelieves", "Bends", "CornerRelieves", "BuildCornerRelieves",
    "CornerRelievesMode", "DualShape", "ForceUpdate", "WallOnEdgeCreator", "ListOfSpecEdge",
    "FirstConstraint", "SecondConstraint", "OML", "RefCotation", "MatterSide", "SketchDirection",
    "ListVertex", "UserBend",
};

// The texts of this source file's set, in member order.
std::vector<const QorUnicodeString*> Entries()
{
// Each table row becomes the address of its member followed by a comma; the comma after the last
// row is legal in a braced list. Addresses are kept, not copies, so that the layout can be tested
// too.
#define SHF_TEST_ENTRY(member, text) &ShfAttributeNameTable.member,
  return {QOR_SHF_ATTRIBUTE_NAMES(SHF_TEST_ENTRY)};
#undef SHF_TEST_ENTRY
}

// Read by a static initialiser that runs after the set of this file is built.
struct EarlyReader {
  // Holds the first and the last member of the table, copied at construction, so both ends of the
  // set must already have been built by then.
  std::string wall, userBend;
  EarlyReader() : wall(ShfAttributeNameTable.Wall.CastToCharPtr()), userBend(ShfAttributeNameTable.UserBend.CastToCharPtr()) {}
};
// Within one source file, such objects are initialised in order of definition, and the header's
// set is defined above this one.
const EarlyReader gEarly;

// A string that records its construction and destruction.
std::vector<std::string>* gLog = nullptr;
// Stands in for the string type of the set. Both the constructor and the destructor write through
// gLog, so a log must be installed before the first Recorder is built and stay until the last one
// is gone.
struct Recorder {
  std::string text;
  Recorder(const char* t) : text(t) { gLog->push_back("+" + text); }
  ~Recorder() { gLog->push_back("-" + text); }
};

// Evaluator of the platform's formula language as far as the table's formulas use it: numbers,
// arguments a1..a9, PI, + - * /, unary minus, parentheses and log, tan, abs, min, max.
class Formula {
public:
  Formula(const std::string& text, std::map<std::string, double> args) : _s(text), _args(std::move(args)) {}
  // Parses and computes in one pass. The cursor is not rewound, so an object gives its value once;
  // a second call would throw "unexpected end".
  double Value()
  {
    double v = Sum();
    // A valid expression followed by leftovers, such as "a1)", stops at position 2 and is refused
    // here.
    if (_i != _s.size()) throw std::runtime_error("trailing text at " + std::to_string(_i));
    return v;
  }

private:
  // Precedence comes from the call chain Sum, Product, Unary, Primary: with a1=2, a2=1 and a3=0.5,
  // "a1+a2*a3" gives 2.5, as Product takes a2*a3 before Sum adds.
  double Sum()
  {
    double v = Product();
    while (_i < _s.size() && (_s[_i] == '+' || _s[_i] == '-')) {
      char op = _s[_i++];
      double w = Product();
      v = op == '+' ? v + w : v - w;
    }
    return v;
  }
  double Product()
  {
    double v = Unary();
    while (_i < _s.size() && (_s[_i] == '*' || _s[_i] == '/')) {
      char op = _s[_i++];
      double w = Unary();
      // Folding into v as it goes makes division group from the left, which "log(...)/log(100)/2"
      // relies on.
      v = op == '*' ? v * w : v / w;
    }
    return v;
  }
  double Unary()
  {
    if (_i < _s.size() && _s[_i] == '-') {
      ++_i;
      return -Unary();
    }
    return Primary();
  }
  double Primary()
  {
    if (_i >= _s.size()) throw std::runtime_error("unexpected end");
    if (_s[_i] == '(') {
      ++_i;
      double v = Sum();
      Expect(')');
      return v;
    }
    if (std::isdigit(static_cast<unsigned char>(_s[_i])) || _s[_i] == '.') {
      size_t used = 0;
      // The conversion reads as far as the number goes and reports its length: at "20*a1" it gives
      // 20 and moves the cursor by 2. A name like a1 never gets here, as it starts with a letter.
      double v = std::stod(_s.substr(_i), &used);
      _i += used;
      return v;
    }
    size_t start = _i;
    while (_i < _s.size() && std::isalnum(static_cast<unsigned char>(_s[_i]))) ++_i;
    std::string name = _s.substr(start, _i - start);
    if (name.empty()) throw std::runtime_error("unexpected character at " + std::to_string(_i));
    // An opening parenthesis right after a name makes it a function call; otherwise it is PI or an
    // argument.
    if (_i < _s.size() && _s[_i] == '(') {
      ++_i;
      // The first argument is mandatory, so "log()" fails inside Sum. Each Sum stops at a comma or
      // closing parenthesis, which lets calls nest.
      std::vector<double> a{Sum()};
      while (_i < _s.size() && _s[_i] == ',') {
        ++_i;
        a.push_back(Sum());
      }
      Expect(')');
      // Name and argument count must both match; min with three arguments ends as an unknown
      // function. The logarithm is natural, but the K-factor formula divides two logarithms, so
      // the base cancels out.
      if (name == "log" && a.size() == 1) return std::log(a[0]);
      if (name == "tan" && a.size() == 1) return std::tan(a[0]);
      if (name == "abs" && a.size() == 1) return std::fabs(a[0]);
      if (name == "min" && a.size() == 2) return std::min(a[0], a[1]);
      if (name == "max" && a.size() == 2) return std::max(a[0], a[1]);
      throw std::runtime_error("unknown function " + name);
    }
    // Tested before the arguments, so a bound argument called PI would have no effect.
    if (name == "PI") return M_PI;
    auto it = _args.find(name);
    if (it == _args.end()) throw std::runtime_error("unbound argument " + name);
    return it->second;
  }
  void Expect(char c)
  {
    if (_i >= _s.size() || _s[_i] != c) throw std::runtime_error(std::string("expected ") + c);
    ++_i;
  }

  std::string _s;
  std::map<std::string, double> _args;
  size_t _i = 0;
};

// Builds a new Formula for each evaluation, so the cursor starts at 0.
double Eval(const QorUnicodeString& text, std::map<std::string, double> args)
{
  return Formula(text.CastToCharPtr(), std::move(args)).Value();
}

}  // namespace

TEST(AttributeNameTable, TextsInTableOrderByteForByte)
{
  const std::vector<const QorUnicodeString*> entries = Entries();
  ASSERT_EQ(std::size(kExpected), 152u);
  // Both counts must stop the test on failure, because the loop indexes the two lists together.
  ASSERT_EQ(entries.size(), 152u);
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const QorUnicodeString& s = *entries[i];
    EXPECT_EQ(std::string(s.CastToCharPtr()), kExpected[i]);
    // The comparison above ends at the first null character; the byte length also catches text
    // stored beyond it.
    EXPECT_EQ(s.GetLengthInByte(), int(std::strlen(kExpected[i])));
    EXPECT_TRUE(s == kExpected[i]);
    // Members lie in table order.
    if (i) {
      EXPECT_LT(entries[i - 1], entries[i]);
    }
  }
  // Keys that look misspelt are stored as they are, and compare case-sensitively.
  EXPECT_TRUE(ShfAttributeNameTable.Cercle == "Cercle");
  EXPECT_TRUE(ShfAttributeNameTable.CornerRelieves == "CornerRelieves");
  EXPECT_TRUE(ShfAttributeNameTable.RShapeFD == "RShapeFD");
  EXPECT_FALSE(ShfAttributeNameTable.Thickness == QorUnicodeString("thickness"));
}

TEST(AttributeNameTable, FormulaTextsHaveNoBlanks)
{
  // The evaluator skips no blanks either: "a1 +a2" would stop after a1 and be reported as trailing
  // text.
  for (const QorUnicodeString* f : {&ShfAttributeNameTable.DefaultValueFormula, &ShfAttributeNameTable.DINKFactorFormula,
                                    &ShfAttributeNameTable.AllowanceFormula})
    EXPECT_EQ(std::strchr(f->CastToCharPtr(), ' '), nullptr) << f->CastToCharPtr();
}

TEST(AttributeNameTable, EachSetIsBuiltInTableOrderAndDestroyedInReverse)
{
  std::vector<std::string> log;
  gLog = &log;
  { const QorShfAttributeNames<Recorder> set; }
  // Cleared only after the block above has destroyed the set, since its destructors still write to
  // the log.
  gLog = nullptr;
  ASSERT_EQ(log.size(), 2 * 152u);
  for (size_t i = 0; i < 152; ++i) {
    EXPECT_EQ(log[i], std::string("+") + kExpected[i]) << "construction " << i + 1;
    // The second half of the log runs backwards through the table: i=0 compares log[152] with
    // "-UserBend", and i=151 compares log[303] with "-Wall".
    EXPECT_EQ(log[152 + i], std::string("-") + kExpected[151 - i]) << "destruction " << i + 1;
  }
  // This file's set was ready before the static initialisers that follow its inclusion ran.
  EXPECT_EQ(gEarly.wall, "Wall");
  EXPECT_EQ(gEarly.userBend, "UserBend");
}

TEST(AttributeNameTable, SetsOfTwoLibrariesCompareByText)
{
  const QorUnicodeString& theirs = ShfTestFixtureThicknessKey();
  // Different addresses show that the two sets are separate objects, so keys must be compared by
  // text, not by pointer.
  EXPECT_NE(&theirs, &ShfAttributeNameTable.Thickness);
  EXPECT_EQ(theirs, ShfAttributeNameTable.Thickness);
  EXPECT_TRUE(theirs == "Thickness");
}

TEST(AttributeNameTable, DefaultValueFormulaGivesItsArgument)
{
  EXPECT_DOUBLE_EQ(Eval(ShfAttributeNameTable.DefaultValueFormula, {{"a1", 0.0015}}), 0.0015);
}

TEST(AttributeNameTable, DINKFactorFormula)
{
  struct Case { double radius, thickness, expected; };
  const Case cases[] = {
      {0.0, 1.0, 0.0},                                     // no radius
      {0.05, 1.0, 0.0},                                    // 20 * a1 not above a2
      {1.0, 1.0, std::log(20.0) / std::log(100.0) / 2.0},  // 0.325257
      {0.5, 2.0, std::log(5.0) / std::log(100.0) / 2.0},
      {5.0, 1.0, 0.5},                                     // radius five times the thickness
      {12.0, 2.0, 0.5},
      {50.0, 1.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.radius) + " / " + std::to_string(c.thickness));
    const double k = Eval(ShfAttributeNameTable.DINKFactorFormula, {{"a1", c.radius}, {"a2", c.thickness}});
    // For radius 0.5 and thickness 2, max(10, 2)/2 is 5, and log(5)/log(100)/2 is about 0.1747.
    EXPECT_NEAR(k, c.expected, 1e-12);
    EXPECT_NEAR(k, std::log(std::min(100.0, std::max(20.0 * c.radius, c.thickness) / c.thickness)) / std::log(100.0) / 2.0,
                1e-12);
    // The inner max keeps the ratio at 1 or more and the min at 100 or less, so the quotient of
    // logarithms lies between 0 and 1 before it is halved.
    EXPECT_GE(k, 0.0);
    EXPECT_LE(k, 0.5);
  }
  // The literal is rounded to six decimals, hence a tolerance of half its last digit.
  EXPECT_NEAR(Eval(ShfAttributeNameTable.DINKFactorFormula, {{"a1", 1.0}, {"a2", 1.0}}), 0.325257, 5e-7);
}

TEST(AttributeNameTable, BendAllowanceFormula)
{
  auto cpp = [](double r, double t, double k, double a) {
    // The min caps the tangent's argument at PI/4. At angle PI/3 the opening 2*PI/3 is cut to PI/2
    // and the tangent is 1; at 2*PI/3 it is tan(PI/6). Without the cap, an angle near 0 would make
    // the tangent grow without bound.
    return (r + t * k) * (M_PI - std::fabs(a)) - 2.0 * (r + t) * std::tan(std::min(M_PI - std::fabs(a), M_PI / 2.0) / 2.0);
  };
  // The cases cover both sides of the cap, and a negative angle that must give the same value as
  // its positive twin. Results may be negative: radius 0, thickness 1, K-factor 0 and angle PI/4
  // give -2.
  struct Case { double radius, thickness, kFactor, angle; };
  const Case cases[] = {
      {1.0, 1.0, 0.5, M_PI / 2.0},  {2.0, 1.5, 0.44, M_PI / 2.0}, {2.0, 1.5, 0.44, -M_PI / 2.0},
      {3.0, 2.0, 0.3, M_PI / 3.0},  {3.0, 2.0, 0.3, 2.0 * M_PI / 3.0}, {0.0, 1.0, 0.0, M_PI / 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle));
    const double v = Eval(ShfAttributeNameTable.AllowanceFormula,
                          {{"a1", c.radius}, {"a2", c.thickness}, {"a3", c.kFactor}, {"a4", c.angle}});
    EXPECT_NEAR(v, cpp(c.radius, c.thickness, c.kFactor, c.angle), 1e-12);
  }
  // A right angle: (a1 + a2*a3) * PI/2 - 2 * (a1 + a2) * tan(PI/4).
  const double right = Eval(ShfAttributeNameTable.AllowanceFormula, {{"a1", 2.0}, {"a2", 1.0}, {"a3", 0.5}, {"a4", M_PI / 2}});
  // With these numbers the result is 2.5*PI/2 - 6, about -2.073.
  EXPECT_NEAR(right, (2.0 + 1.0 * 0.5) * M_PI / 2.0 - 2.0 * (2.0 + 1.0) * std::tan(M_PI / 4.0), 1e-12);
}
