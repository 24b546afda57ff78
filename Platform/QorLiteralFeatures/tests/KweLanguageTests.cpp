// The formula language, the units policy and design-table files, without documents.
#include "QorLiteralFeatures/QorKweFormula.h"
#include "QorLiteralFeatures/QorKweTableFile.h"
#include "QorLiteralFeatures/QorKweUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
constexpr double kPi = 3.14159265358979323846;
// With a1 the radius and a2 the thickness, max keeps the ratio at 1 or more, so the logarithm is
// not negative, and min caps it at 100, so the result stops at 0.5. For 1 and 1 the ratio is 20
// and log(20)/log(100)/2 = 0.325257.
const char* kDin = "log(min(100,max(20*a1,a2)/a2))/log(100)/2";
// Takes radius, thickness, K-factor and an angle in radians, in that order. PI-abs(a4) is used
// twice: in full for the arc length, and capped at PI/2 before halving for the tangent.
const char* kAllowance = "(a1+a2*a3)*(PI-abs(a4))-2*(a1+a2)*tan(min((PI-abs(a4)),(PI/2))/2)";

// Parses and evaluates in one step for texts expected to succeed. EXPECT is used because gtest's
// ASSERT macros cannot return from a function that has a value to return.
double Eval(const std::string& text, std::vector<double> args = {})
{
  QorKweFormula f = QorKweFormula::Parse(text);
  EXPECT_TRUE(f.IsValid()) << text << ": " << f.ErrorText();
  // A failed evaluation leaves this NaN in place, and NaN fails every EXPECT_NEAR of the callers,
  // so an error cannot pass as a number.
  double v = std::nan("");
  EXPECT_TRUE(f.Evaluate(args, v)) << text << ": " << f.ErrorText();
  return v;
}
}  // namespace

// The system's K-factor text: 0 up to a radius of a twentieth of the thickness, 0.5 from five times it.
TEST(Formula, DinKFactor)
{
  // The first five rows use a thickness of 1, and three others use 0.002 as in metres. Only the
  // ratio counts: 0.004/0.002 gives 20*2 = 40 and the same 0.400515 as 2/1. A radius of 1 on 0.002
  // gives 10000, cut to 100, hence 0.5.
  struct Case {
    double radius, thickness, k;
  } cases[] = {
      {0, 1, 0},           {1, 1, 0.325257},     {2, 1, 0.400515},     {5, 1, 0.5},      {8, 1, 0.5},
      {0.004, 0.002, 0.4005150}, {0.0001, 0.002, 0}, {1, 0.002, 0.5}, {0.05, 1, 0},
  };
  // The tolerance is half a unit of the sixth decimal, the precision to which the expected values
  // are written.
  for (const Case& c : cases)
    EXPECT_NEAR(Eval(kDin, {c.radius, c.thickness}), c.k, 5e-7) << c.radius << " / " << c.thickness;
  // log is the natural logarithm; the ratio makes the base irrelevant to this text.
  EXPECT_NEAR(Eval("log(20)/log(100)/2"), Eval("log10(20)/log10(100)/2"), 1e-15);
  // A tolerance of zero demands the identical double, so log and ln must compute the same thing.
  EXPECT_NEAR(Eval("log(PI)"), Eval("ln(PI)"), 0);
}

// The bend-allowance text at 90 degrees, in millimetres and in metres.
TEST(Formula, BendAllowance)
{
  double k = Eval(kDin, {4, 2});
  EXPECT_NEAR(k, 0.400515, 1e-6);
  // By hand: (4 + 2*0.400515)*pi/2 = 7.5414, less 2*(4+2)*tan(pi/4) = 12, gives -4.4586.
  EXPECT_NEAR(Eval(kAllowance, {4, 2, k, kPi / 2}), -4.4586, 5e-5);
  EXPECT_NEAR(Eval(kAllowance, {2, 1, k, kPi / 2}), -2.2293, 5e-5);
  // The text is linear in its lengths when the K-factor and angle are fixed, so metres in give
  // metres out, and the factor 1000 brings back the millimetre result.
  EXPECT_NEAR(Eval(kAllowance, {0.004, 0.002, k, kPi / 2}) * 1000, -4.4586, 5e-5);
  // Reduction at a right angle: (R + K T) pi/2 - 2 (R + T).
  EXPECT_NEAR(Eval(kAllowance, {0.001, 0.002, 0.25, kPi / 2}), (0.001 + 0.25 * 0.002) * kPi / 2 - 2 * 0.003, 1e-15);
  // The half-angle tangent is capped at 90 degrees: a flat bend (angle 0) uses tan(pi/4).
  EXPECT_NEAR(Eval(kAllowance, {1, 1, 0.5, 0}), 1.5 * kPi - 4, 1e-12);
}

TEST(Formula, OperatorsAndFunctions)
{
  // Several rows fix precedence and grouping: 2^3^2 is 2^9 = 512 (right to left), -2^2 is -(2^2),
  // and 7-2-1 is 4 (left to right). The round rows show halves going away from zero.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1+2*3", 7},          {"(1+2)*3", 9},       {"2^3^2", 512},         {"-2^2", -4},
      {"2^-1", 0.5},         {"-(3)", -3},         {"+4", 4},              {"--4", 4},
      {"10/4", 2.5},         {"1e3+2.5E-1", 1000.25}, {".5*4", 2},          {"7-2-1", 4},
      {"exp(0)", 1},         {"sqrt(16)", 4},      {"abs(-3)", 3},         {"sin(PI/2)", 1},
      {"cos(0)", 1},         {"tan(PI/4)", 1},     {"asin(1)", kPi / 2},   {"acos(1)", 0},
      {"atan(1)", kPi / 4},  {"floor(-1.5)", -2},  {"ceil(1.2)", 2},       {"round(2.5)", 3},
      {"round(-2.5)", -3},   {"min(3,1,2)", 1},    {"max(3, 1, 7, 2)", 7}, {"log10(1000)", 3},
      {" 1 + \t2 ", 3},      {"a1*a2-a3", 5},
  };
  // The same three arguments go to every text, also to those that use none, so surplus arguments
  // are accepted. The last row is 2*3-1 = 5.
  for (const Case& c : cases) EXPECT_NEAR(Eval(c.text, {2, 3, 1}), c.value, 1e-12) << c.text;
  // The result is the 1-based number of the argument when the text is nothing but that argument,
  // with or without parentheses. It is 0 for a1+0, although the value would be the same.
  EXPECT_EQ(QorKweFormula::Parse("a1").GetCopiedArgument(), 1);
  EXPECT_EQ(QorKweFormula::Parse("(a2)").GetCopiedArgument(), 2);
  EXPECT_EQ(QorKweFormula::Parse("a1+0").GetCopiedArgument(), 0);
  // Repeated uses do not add to the count: a1, a2 and a4 each occur twice in this text.
  EXPECT_EQ(QorKweFormula::Parse(kAllowance).GetArgumentCount(), 4);
}

// A text that does not parse is refused with the position of the fault, never a crash.
TEST(Formula, ParseErrorsNamePosition)
{
  // Positions count from 1. A text that ends too early is reported one past its last character
  // ("1+" at 3), a wrong argument count usually at the function name. Names are case-sensitive, so
  // "pi" is unknown while "PI" is not, and arguments start at a1.
  struct Case {
    const char* text;
    int position;
    const char* words;
  } cases[] = {
      {"", 1, "empty"},
      {"1+", 3, "ends"},
      {"(1+2", 5, "')'"},
      {"1+2)", 4, "unexpected ')'"},
      {"sinh(1)", 1, "unknown function 'sinh'"},
      {"foo", 1, "unknown name 'foo'"},
      {"a0+1", 1, "unknown name 'a0'"},
      {"2*log", 3, "needs its arguments"},
      {"min(1)", 1, "at least 2"},
      {"sqrt(1,2)", 1, "one argument"},
      {"max()", 5, "no argument"},
      {"1e+", 2, "exponent"},
      {"3x", 2, "followed by"},
      {"2 $ 3", 3, "unexpected '$'"},
      {"1,2", 2, "unexpected ','"},
      {"pi", 1, "unknown name 'pi'"},
  };
  for (const Case& c : cases) {
    QorKweFormula f = QorKweFormula::Parse(c.text);
    EXPECT_FALSE(f.IsValid()) << c.text;
    EXPECT_EQ(f.ErrorPosition(), c.position) << c.text << ": " << f.ErrorText();
    EXPECT_NE(f.ErrorMessage().find(c.words), std::string::npos) << c.text << ": " << f.ErrorText();
    EXPECT_NE(f.ErrorText().find("at position " + std::to_string(c.position)), std::string::npos);
  }
  // Nesting beyond the limit fails cleanly.
  EXPECT_FALSE(QorKweFormula::Parse(std::string(100000, '(') + "1" + std::string(100000, ')')).IsValid());
  // Signs count as nesting too: "--4" is accepted, but a run this long must be refused without any
  // parenthesis in it.
  EXPECT_FALSE(QorKweFormula::Parse(std::string(100000, '-') + "1").IsValid());
}

// A long flat text (operand runs, not nesting) parses, evaluates and is destroyed without deep recursion.
TEST(Formula, LongChainsOfOperands)
{
  auto repeat = [](const std::string& first, const std::string& step, int n) {
    std::string t = first;
    t.reserve(first.size() + step.size() * size_t(n));
    for (int i = 0; i < n; ++i) t += step;
    return t;
  };
  // Three times the depth refused as nesting in ParseErrorsNamePosition, so these texts pass only
  // if operand runs are not counted as depth.
  const int n = 300000;
  // The expected values follow from a1 = 2, a2 = 3, a3 = 1. In the last row the first parenthesis
  // is n+1 and the second stays 2, giving 2*(n+1)-2 = 600000. Intermediate results are whole
  // numbers, which doubles hold exactly here.
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {repeat("1", "+1", n), n + 1.0},
      {repeat("0", "-a1", n), -2.0 * n},
      {repeat("a1", "*1", n), 2},
      {repeat("a2", "/1", n) + "*2+1", 7},
      {repeat("(1", "+1", n) + ")*2-(a1" + repeat("", "*a3", n) + ")", 2.0 * (n + 1) - 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(Eval(c.text, {2, 3, 1}), c.value, 1e-9) << c.text.substr(0, 20);
  // Errors inside a long run still name their operator.
  QorKweFormula f = QorKweFormula::Parse(repeat("1", "+1", 1000) + "/(a1-2)");
  // The text before the slash is 1 + 2*1000 = 2001 characters long, so the failing division stands
  // at position 2002.
  double v = 0;
  EXPECT_FALSE(f.Evaluate({2}, v));
  EXPECT_EQ(f.ErrorPosition(), 2002) << f.ErrorText();
}

// Evaluation errors leave the value alone and name the operation's position.
TEST(Formula, EvaluationErrors)
{
  // All these texts parse; they fail only for the single argument 2. A missing argument such as a5
  // is therefore an evaluation error. Operators are reported at their own sign, functions at the
  // first letter of their name.
  struct Case {
    const char* text;
    int position;
    const char* words;
  } cases[] = {
      {"1/(a1-2)", 2, "division by zero"}, {"log(a1-3)", 1, "not positive"}, {"ln(0)", 1, "not positive"},
      {"sqrt(-a1)", 1, "negative"},        {"asin(a1)", 1, "outside"},       {"a1+a5", 4, "a5 is not given"},
      {"0^-1", 2, "zero raised"},          {"(-8)^(1/3)", 5, "fractional"},
  };
  for (const Case& c : cases) {
    QorKweFormula f = QorKweFormula::Parse(c.text);
    ASSERT_TRUE(f.IsValid()) << c.text;
    // 42 is a marker: finding it afterwards proves that the failed call did not write its output.
    double v = 42;
    EXPECT_FALSE(f.Evaluate({2}, v)) << c.text;
    EXPECT_EQ(v, 42) << c.text;
    EXPECT_EQ(f.ErrorPosition(), c.position) << c.text << ": " << f.ErrorText();
    EXPECT_NE(f.ErrorMessage().find(c.words), std::string::npos) << f.ErrorText();
  }
  // The argument is legal, but e^1000 exceeds the range of a double, so the check must be on the
  // result.
  QorKweFormula f = QorKweFormula::Parse("exp(1000)");
  double v = 1;
  EXPECT_FALSE(f.Evaluate({}, v));
  EXPECT_NE(f.ErrorMessage().find("finite"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The units policy, with the examples the system's texts give.
TEST(Units, StoredAndSI)
{
  using M = QorKweMagnitude;
  struct Case {
    M m;
    double si, stored;
  } cases[] = {
      {M::Length, 0.002, 2.0},      // a thickness of 0.002 is 2 mm
      {M::Length, 0.004, 4.0},      // bend radius
      {M::Length, -0.1, -100.0},    // rolled-wall offset
      {M::Length, 0.02, 20.0},      // an extrusion length of 20 mm holds 0.02
      {M::Angle, kPi / 2, 90.0},    {M::Angle, kPi / 4, 45.0}, {M::Real, 0.35, 0.35},
      {M::Integer, 2, 2},           {M::Boolean, 1, 1},
  };
  // Each row is checked in both directions, so a wrong factor in either conversion shows up.
  for (const Case& c : cases) {
    EXPECT_NEAR(QorKweUnits::ToStored(c.m, c.si), c.stored, 1e-12) << QorKweUnits::MagnitudeName(c.m);
    EXPECT_NEAR(QorKweUnits::ToSI(c.m, c.stored), c.si, 1e-15) << QorKweUnits::MagnitudeName(c.m);
  }
}

TEST(Units, TextForm)
{
  using M = QorKweMagnitude;
  EXPECT_EQ(QorKweUnits::FormatValue(M::Length, 0.002), "2mm");
  EXPECT_EQ(QorKweUnits::FormatValue(M::Angle, kPi / 2), "90deg");
  EXPECT_EQ(QorKweUnits::FormatValue(M::Real, 0.35), "0.35");
  EXPECT_EQ(QorKweUnits::FormatValue(M::Integer, 2), "2");
  EXPECT_EQ(QorKweUnits::FormatValue(M::Boolean, 1), "true");
  // The unit does not change with the size of the value: a tenth of a millimetre is still written
  // in mm.
  EXPECT_EQ(QorKweUnits::FormatValue(M::Length, 0.0001), "0.1mm");
  // A bare number is read in stored units, so "3" is 0.003 m and "45" is pi/4. The refused rows
  // cover a unit of another magnitude, an unknown unit (cm), a fraction for an integer and a
  // number too large for a double.
  struct Parse {
    M m;
    const char* text;
    bool ok;
    double si;
  } cases[] = {
      {M::Length, "3", true, 0.003},       {M::Length, "3mm", true, 0.003},  {M::Length, "0.003m", true, 0.003},
      {M::Length, " 2.5 mm ", true, 0.0025}, {M::Length, "-1e1mm", true, -0.01},
      {M::Angle, "90deg", true, kPi / 2},   {M::Angle, "1.5rad", true, 1.5},  {M::Angle, "45", true, kPi / 4},
      {M::Real, "0.35", true, 0.35},        {M::Integer, "2", true, 2},       {M::Boolean, "false", true, 0},
      {M::Length, "3deg", false, 0},        {M::Length, "3 cm", false, 0},    {M::Real, "1mm", false, 0},
      {M::Integer, "2.5", false, 0},        {M::Length, "abc", false, 0},     {M::Length, "", false, 0},
      {M::Boolean, "yes", false, 0},        {M::Length, "1e999", false, 0},
  };
  for (const Parse& c : cases) {
    // No row expects -7, so it shows whether a refused text left the output alone.
    double si = -7;
    EXPECT_EQ(QorKweUnits::ParseValue(c.m, c.text, si), c.ok) << c.text;
    if (c.ok) EXPECT_NEAR(si, c.si, 1e-15) << c.text;
    else EXPECT_EQ(si, -7) << c.text;
  }
  // The text of a value reads back to the same value.
  for (double v : {0.002, 1.0 / 3.0, 123456.789e-6, -0.1}) {
    double back = 0;
    ASSERT_TRUE(QorKweUnits::ParseValue(M::Length, QorKweUnits::FormatValue(M::Length, v), back));
    // The tolerance is relative, a few units in the last place, because scaling to millimetres and
    // back may round even though the printed number itself reads back exactly.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-15);
  }
}

// ---------------------------------------------------------------------------------------------
TEST(TableFile, ParsesHeaderUnitsAndCells)
{
  QorKweTableContent c;
  std::string msg;
  // One text combines a byte order mark, both line endings, a blank line, comments before and
  // between rows, and a unit with and without a blank before it.
  ASSERT_TRUE(QorKweTableFile::ParseText("\xEF\xBB\xBF# sheet table\r\n"
                                         "Thickness (mm);BendRadius(mm);KFactor;Comment\r\n"
                                         "\r\n"
                                         "1;1;0.4;thin\r\n"
                                         "# a comment between rows\n"
                                         " 2 ; 4 ; 0.42 ; \n",
                                         c, msg))
      << msg;
  // ASSERT stops here on a wrong count, since the lines below index the vectors directly.
  ASSERT_EQ(c.ColumnCount(), 4);
  EXPECT_EQ(c.RowCount(), 2);
  EXPECT_EQ(c.columns[0], "Thickness");
  EXPECT_EQ(c.units[0], "mm");
  EXPECT_EQ(c.columns[1], "BendRadius");
  EXPECT_EQ(c.units[1], "mm");
  EXPECT_EQ(c.units[2], "");
  // Cells are row-major: with 4 columns, index 4 is the first cell of the second row and 7 its
  // last. That last cell is blank but still counts, otherwise the row would be refused as too
  // short.
  EXPECT_EQ(c.cells[4], "2");
  EXPECT_EQ(c.cells[7], "");
  // The same object is reused, so a successful parse must replace the earlier four columns, not
  // add to them.
  ASSERT_TRUE(QorKweTableFile::ParseText("A\tB\n1\t2\n", c, msg));
  EXPECT_EQ(c.ColumnCount(), 2);
  // With neither tab nor ";" in the header, the table has a single column.
  ASSERT_TRUE(QorKweTableFile::ParseText("Only\n5\n6\n", c, msg));
  EXPECT_EQ(c.RowCount(), 2);
}

TEST(TableFile, RefusesMalformedText)
{
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"A;B\n1;2;3\n", "line 2 has 3 cells where the header has 2"},
      {"A;B\n1\n", "line 2 has 1 cells"},
      {"A;A\n1;2\n", "appears twice"},
      {"A;;B\n1;2;3\n", "column 2 has no name"},
      {"A (cm);B\n1;2\n", "unknown unit \"cm\""},
      {"# nothing\n\n", "no header"},
      {"A;B\n", "no row"},
  };
  for (const Case& c : cases) {
    QorKweTableContent content;
    // A column set beforehand shows below that a refused text leaves the content unchanged.
    content.columns = {"kept"};
    std::string msg;
    EXPECT_FALSE(QorKweTableFile::ParseText(c.text, content, msg)) << c.text;
    EXPECT_NE(msg.find(c.words), std::string::npos) << msg;
    EXPECT_EQ(content.columns.size(), 1u);
  }
  QorKweTableContent content;
  std::string msg;
  // The explicit length 7 keeps the zero byte in the string; built from the literal alone, it
  // would end before it.
  EXPECT_FALSE(QorKweTableFile::ParseText(std::string("A;B\n1;\0", 7), content, msg));
  EXPECT_NE(msg.find("not a text file"), std::string::npos);
  // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte, so the text is not
  // valid UTF-8.
  EXPECT_FALSE(QorKweTableFile::ParseText("A\n\xC3\x28\n", content, msg));
}

TEST(TableFile, RefusesMissingAndSpreadsheetFiles)
{
  std::string dir = ::testing::TempDir();
  QorKweTableContent c;
  std::string msg;
  EXPECT_FALSE(QorKweTableFile::Read(dir + "/no-such-table.txt", c, msg));
  EXPECT_NE(msg.find("cannot be read"), std::string::npos) << msg;
  std::string xls = dir + "/kwe-sheet.xls";
  // The temporary stream closes at the end of the statement, so the content is on disk before Read
  // opens the file.
  std::ofstream(xls) << "A;B\n1;2\n";
  // The same content is accepted below under a .txt name, so it is the name that leads to the
  // refusal here.
  EXPECT_FALSE(QorKweTableFile::Read(xls, c, msg));
  EXPECT_NE(msg.find("spreadsheet"), std::string::npos) << msg;
  // A directory and an empty path must also give false, not an exception or an empty table.
  EXPECT_FALSE(QorKweTableFile::Read(dir, c, msg));
  EXPECT_FALSE(QorKweTableFile::Read("", c, msg));
  std::string ok = dir + "/kwe-sheet.txt";
  std::ofstream(ok) << "A;B\n1;2\n";
  EXPECT_TRUE(QorKweTableFile::Read(ok, c, msg)) << msg;
  // The checks above are EXPECTs, so this clean-up also runs after one of them fails.
  std::remove(xls.c_str());
  std::remove(ok.c_str());
}
