// Parser and evaluator of the formula language: a recursive-descent parser building a small tree,
// evaluated with the relation's argument values. A run of '+'/'-' or '*'/'/' is one node with a kid per
// operand, so a long flat text costs neither stack depth to parse, evaluate or destroy.
#include "QorLiteralFeatures/QorKweFormula.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
// The count rises by one for each grammar method entered, not for each parenthesis. One pair of
// parentheses goes through Sum, Product, Unary, Power and Primary, so it costs five levels: 39
// nested pairs still parse, and the 40th makes Enter fail.
constexpr int kMaxDepth = 200;  // nesting limit: deep texts fail cleanly instead of exhausting the stack

// Chain holds a whole run of + - * / operators, so these have no Op of their own; ChainOp tells
// them apart inside the node.
enum class Op { Number, Argument, Neg, Pow, Call, Chain };
enum class ChainOp { Add, Sub, Mul, Div };

enum class Fn { Log, Ln, Log10, Exp, Sqrt, Abs, Sin, Cos, Tan, Asin, Acos, Atan, Floor, Ceil, Round, Min, Max };

// Call checks the argument count against minArgs and maxArgs while parsing, so Eval can read the
// first argument without testing for it. Nodes point into the table below, which is static and so
// outlives every tree.
struct FnInfo {
  const char* name;
  Fn fn;
  int minArgs;
  int maxArgs;  // -1: no limit
};
const FnInfo kFunctions[] = {
    {"log", Fn::Log, 1, 1},     {"ln", Fn::Ln, 1, 1},         {"log10", Fn::Log10, 1, 1}, {"exp", Fn::Exp, 1, 1},
    {"sqrt", Fn::Sqrt, 1, 1},   {"abs", Fn::Abs, 1, 1},       {"sin", Fn::Sin, 1, 1},     {"cos", Fn::Cos, 1, 1},
    {"tan", Fn::Tan, 1, 1},     {"asin", Fn::Asin, 1, 1},     {"acos", Fn::Acos, 1, 1},   {"atan", Fn::Atan, 1, 1},
    {"floor", Fn::Floor, 1, 1}, {"ceil", Fn::Ceil, 1, 1},     {"round", Fn::Round, 1, 1}, {"min", Fn::Min, 2, -1},
    {"max", Fn::Max, 2, -1},
};

// Names are compared exactly, so "Sin" is unknown. A null result is what Primary and Call turn
// into a parse error.
const FnInfo* FindFunction(const std::string& name)
{
  for (const FnInfo& f : kFunctions)
    if (name == f.name) return &f;
  return nullptr;
}
}  // namespace

// One node of the parsed tree. The op decides which fields count: value for Number, index for
// Argument, fn for Call. Neg has one kid and Pow has two, base first.
class QorKweFormulaNode {
public:
  Op op = Op::Number;
  double value = 0;  // number
  // Counts from 1 as in the text, so a1 reads the first element of the argument vector.
  int index = 0;     // argument
  const FnInfo* fn = nullptr;
  int position = 1;  // of the token that made the node
  std::vector<std::unique_ptr<QorKweFormulaNode>> kids;
  // Chain: ops[i] at text position at[i] applies kids[i + 1] to the value so far.
  std::vector<ChainOp> ops;
  // Kept apart from position so that a division by zero is reported at its own '/' and not at the
  // start of the chain. A chain has one kid more than it has entries in ops and in at.
  std::vector<int> at;
};

namespace {
using Node = QorKweFormulaNode;
using NodePtr = std::unique_ptr<Node>;

// Thrown by Parser::Fail and caught in QorKweFormula::Parse, so it does not leave this file. The
// position counts characters from 1.
struct ParseError {
  int position;
  std::string message;
};

// Each grammar level is a method that calls the next tighter one: Sum, Product, Unary, Power,
// Primary. Primary goes back to Sum for parentheses and, through Call, for function arguments. All
// share the cursor _p, which stays on the first character not yet consumed. The text is held by
// reference and must outlive the parser.
class Parser {
public:
  explicit Parser(const std::string& text) : _t(text) {}

  NodePtr ParseAll()
  {
    SkipBlanks();
    if (_p >= _t.size()) Fail(1, "the formula is empty");
    NodePtr n = Sum(0);
    SkipBlanks();
    // Sum stops at the first character it cannot use, so leftovers have to be refused here: "1 2"
    // would otherwise pass as 1.
    if (_p < _t.size()) Fail(Pos(), "unexpected '" + std::string(1, _t[_p]) + "'");
    return n;
  }
  int MaxArgument() const { return _maxArg; }

private:
  // Being noreturn lets Primary end on a Fail call without returning a value.
  [[noreturn]] static void Fail(int position, const std::string& message) { throw ParseError{position, message}; }
  int Pos() const { return int(_p) + 1; }
  void SkipBlanks()
  {
    while (_p < _t.size() && (_t[_p] == ' ' || _t[_p] == '\t' || _t[_p] == '\r' || _t[_p] == '\n')) ++_p;
  }
  // Skips blanks but leaves the character itself unread; Call still has to consume the '(' that
  // Primary saw.
  bool Peek(char c)
  {
    SkipBlanks();
    return _p < _t.size() && _t[_p] == c;
  }
  void Expect(char c, const char* what)
  {
    SkipBlanks();
    if (_p < _t.size() && _t[_p] == c) {
      ++_p;
      return;
    }
    if (_p >= _t.size()) Fail(Pos(), std::string("expected ") + what + " but the formula ends");
    Fail(Pos(), std::string("expected ") + what + " but found '" + _t[_p] + "'");
  }
  static NodePtr Make(Op op, int position)
  {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->position = position;
    return n;
  }
  // Appends `b` with the operator to the chain holding the value so far (made on the first operator).
  // A chain is a left fold, so whatever chain `a` is, applying `op b` after it keeps the meaning.
  static NodePtr Chain(ChainOp op, int position, NodePtr a, NodePtr b)
  {
    // The new chain takes the position of its first operand. The operators keep their own
    // positions in at.
    if (a->op != Op::Chain) {
      NodePtr c = Make(Op::Chain, a->position);
      c->kids.push_back(std::move(a));
      a = std::move(c);
    }
    a->kids.push_back(std::move(b));
    a->ops.push_back(op);
    a->at.push_back(position);
    return a;
  }
  static NodePtr Binary(Op op, int position, NodePtr a, NodePtr b)
  {
    NodePtr n = Make(op, position);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }
  // Also bounds the depth of the finished tree, and with it the recursion in Eval and in the node
  // destructors.
  void Enter(int depth)
  {
    if (depth > kMaxDepth) Fail(Pos(), "the formula is nested too deeply");
  }

  NodePtr Sum(int depth)
  {
    Enter(depth);
    NodePtr n = Product(depth + 1);
    for (;;) {
      SkipBlanks();
      if (_p >= _t.size() || (_t[_p] != '+' && _t[_p] != '-')) return n;
      ChainOp op = _t[_p] == '+' ? ChainOp::Add : ChainOp::Sub;
      int at = Pos();
      ++_p;
      // The loop passes the same depth for each operand, so a long sum does not approach the
      // nesting limit.
      n = Chain(op, at, std::move(n), Product(depth + 1));
    }
  }
  NodePtr Product(int depth)
  {
    Enter(depth);
    NodePtr n = Unary(depth + 1);
    for (;;) {
      SkipBlanks();
      if (_p >= _t.size() || (_t[_p] != '*' && _t[_p] != '/')) return n;
      ChainOp op = _t[_p] == '*' ? ChainOp::Mul : ChainOp::Div;
      int at = Pos();
      ++_p;
      n = Chain(op, at, std::move(n), Unary(depth + 1));
    }
  }
  // A sign binds looser than '^' because the operand is parsed through Power: -2^2 is -(2^2) = -4.
  // Repeated signs recurse, one level each, so --3 gives 3.
  NodePtr Unary(int depth)
  {
    Enter(depth);
    SkipBlanks();
    if (_p < _t.size() && (_t[_p] == '-' || _t[_p] == '+')) {
      bool neg = _t[_p] == '-';
      int at = Pos();
      ++_p;
      NodePtr operand = Unary(depth + 1);
      // A plus sign leaves no node, so "+a2" yields the same tree as "a2".
      if (!neg) return operand;
      NodePtr n = Make(Op::Neg, at);
      n->kids.push_back(std::move(operand));
      return n;
    }
    return Power(depth + 1);
  }
  NodePtr Power(int depth)
  {
    Enter(depth);
    NodePtr base = Primary(depth + 1);
    SkipBlanks();
    if (_p < _t.size() && _t[_p] == '^') {
      int at = Pos();
      ++_p;
      // The exponent goes through Unary, which allows a sign, as in 2^-1 = 0.5, and comes back to
      // Power, which makes '^' group to the right: 2^3^2 is 2^9 = 512.
      return Binary(Op::Pow, at, std::move(base), Unary(depth + 1));
    }
    return base;
  }
  NodePtr Primary(int depth)
  {
    Enter(depth);
    SkipBlanks();
    if (_p >= _t.size()) Fail(Pos(), "expected a value but the formula ends");
    char c = _t[_p];
    int at = Pos();
    if (c == '(') {
      ++_p;
      NodePtr n = Sum(depth + 1);
      Expect(')', "')'");
      // Parentheses leave no node. A chain returned from here may be extended by the operator that
      // follows: (1+2)*3 becomes one chain, 1 + 2 * 3 folded from the left, which is 9.
      return n;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return Number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = _p;
      while (_p < _t.size() && (std::isalnum(static_cast<unsigned char>(_t[_p])) || _t[_p] == '_')) ++_p;
      std::string name = _t.substr(start, _p - start);
      // Tested before the parenthesis check, so PI cannot be called as a function, and the match
      // is case-sensitive.
      if (name == "PI") {
        NodePtr n = Make(Op::Number, at);
        n->value = kPi;
        return n;
      }
      // Tested before the argument form, so "a1(2)" is reported as an unknown function and not
      // read as argument a1. Blanks may stand between the name and the '('.
      if (Peek('(')) return Call(name, at, depth);
      if (name.size() >= 2 && name[0] == 'a' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int index = 0;
        bool digits = true;
        // The index stops growing once it reaches 100000, so it stays below 1000000 and a long
        // digit run cannot overflow the int. The loop still goes on, to catch a non-digit later in
        // the name.
        for (size_t i = 1; i < name.size(); ++i) {
          if (!std::isdigit(static_cast<unsigned char>(name[i]))) digits = false;
          else if (index < 100000) index = index * 10 + (name[i] - '0');
        }
        // A leading zero is refused, so a0 and a01 end as unknown names and each argument has a
        // single spelling.
        if (digits && name[1] != '0') {
          NodePtr n = Make(Op::Argument, at);
          n->index = index;
          // Remembers the highest index seen; for a1+a3 this is 3, although a2 does not occur.
          if (index > _maxArg) _maxArg = index;
          return n;
        }
      }
      if (FindFunction(name)) Fail(at, "the function '" + name + "' needs its arguments in parentheses");
      Fail(at, "unknown name '" + name + "'");
    }
    if (c == ')') Fail(at, "expected a value but found ')'");
    Fail(at, std::string("unexpected '") + c + "'");
  }
  // Finds the extent of the number by hand and converts it afterwards, so each malformed form gets
  // its own message. A sign is not part of it, since Unary has already taken it. Both ".5" and
  // "5." are accepted.
  NodePtr Number()
  {
    int at = Pos();
    size_t start = _p;
    while (_p < _t.size() && std::isdigit(static_cast<unsigned char>(_t[_p]))) ++_p;
    if (_p < _t.size() && _t[_p] == '.') {
      ++_p;
      while (_p < _t.size() && std::isdigit(static_cast<unsigned char>(_t[_p]))) ++_p;
    }
    if (_p - start == 1 && _t[start] == '.') Fail(at, "'.' is not a number");
    if (_p < _t.size() && (_t[_p] == 'e' || _t[_p] == 'E')) {
      size_t save = _p;
      ++_p;
      if (_p < _t.size() && (_t[_p] == '+' || _t[_p] == '-')) ++_p;
      if (_p < _t.size() && std::isdigit(static_cast<unsigned char>(_t[_p]))) {
        while (_p < _t.size() && std::isdigit(static_cast<unsigned char>(_t[_p]))) ++_p;
      } else {
        Fail(int(save) + 1, "the exponent of a number has no digits");
      }
    }
    // There is no implied multiplication: "2a1" is an error and has to be written 2*a1.
    if (_p < _t.size() && (std::isalpha(static_cast<unsigned char>(_t[_p])) || _t[_p] == '_'))
      Fail(Pos(), "a number is followed by '" + std::string(1, _t[_p]) + "'");
    double v = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every system. A value
    // such as 1e999 comes back with an error code and is refused.
    auto r = std::from_chars(_t.data() + start, _t.data() + _p, v);
    if (r.ec != std::errc() || !std::isfinite(v)) Fail(at, "the number is out of range");
    NodePtr n = Make(Op::Number, at);
    n->value = v;
    return n;
  }
  // Here at is the position of the name and depth is that of Primary. Each argument is a full Sum
  // one level deeper.
  NodePtr Call(const std::string& name, int at, int depth)
  {
    const FnInfo* f = FindFunction(name);
    if (!f) Fail(at, "unknown function '" + name + "'");
    Expect('(', "'('");
    NodePtr n = Make(Op::Call, at);
    n->fn = f;
    if (Peek(')')) Fail(Pos(), "the function '" + name + "' has no argument");
    for (;;) {
      // After a comma the loop parses again without looking for ')', so min(1,) fails in Primary
      // with a missing value.
      n->kids.push_back(Sum(depth + 1));
      SkipBlanks();
      if (_p < _t.size() && _t[_p] == ',') {
        ++_p;
        continue;
      }
      Expect(')', "',' or ')'");
      break;
    }
    int count = int(n->kids.size());
    if (count < f->minArgs || (f->maxArgs >= 0 && count > f->maxArgs)) {
      std::string need = f->maxArgs < 0 ? "at least " + std::to_string(f->minArgs) + " arguments"
                                        : (f->minArgs == 1 ? std::string("one argument")
                                                           : std::to_string(f->minArgs) + " arguments");
      Fail(at, "the function '" + name + "' takes " + need + ", not " + std::to_string(count));
    }
    return n;
  }

  const std::string& _t;
  size_t _p = 0;
  int _maxArg = 0;
};

// Carries a failure out of the recursion in Eval to Evaluate, which turns it into the stored
// message.
struct EvalError {
  int position;
  std::string message;
};

// Walks the tree bottom-up without changing it, so one tree can be evaluated again with other
// arguments. Domain errors are thrown with the position of the node, before the library function
// could return NaN or infinity for them.
double Eval(const Node& n, const std::vector<double>& args)
{
  auto fail = [&](const std::string& message) -> double { throw EvalError{n.position, message}; };
  switch (n.op) {
    case Op::Number: return n.value;
    case Op::Argument:
      // Parse does not know how many arguments will be supplied, so the index is checked at each
      // evaluation.
      if (n.index < 1 || size_t(n.index) > args.size())
        return fail("the argument a" + std::to_string(n.index) + " is not given");
      return args[size_t(n.index - 1)];
    case Op::Neg: return -Eval(*n.kids[0], args);
    case Op::Pow: {
      double a = Eval(*n.kids[0], args), b = Eval(*n.kids[1], args);
      if (a == 0 && b < 0) return fail("zero raised to a negative power");
      // Whole exponents are fine for a negative base, as in (-2)^3 = -8; pow would give NaN for a
      // fractional one.
      if (a < 0 && b != std::floor(b)) return fail("a negative number raised to a fractional power");
      return std::pow(a, b);
    }
    // A left fold: 8/2*3 starts with 8, becomes 4, then 12. No precedence is applied here, because
    // the parser has already put tighter products into kids of their own.
    case Op::Chain: {
      double v = Eval(*n.kids[0], args);
      for (size_t i = 0; i < n.ops.size(); ++i) {
        double b = Eval(*n.kids[i + 1], args);
        switch (n.ops[i]) {
          case ChainOp::Add: v += b; break;
          case ChainOp::Sub: v -= b; break;
          case ChainOp::Mul: v *= b; break;
          case ChainOp::Div:
            if (b == 0) throw EvalError{n.at[i], "division by zero"};
            v /= b;
            break;
        }
      }
      return v;
    }
    case Op::Call: break;
  }
  std::vector<double> v;
  v.reserve(n.kids.size());
  for (auto& k : n.kids) v.push_back(Eval(*k, args));
  const char* name = n.fn->name;
  double x = v[0];
  // The condition states what is allowed, so a NaN operand fails it as well, every comparison with
  // NaN being false.
  auto need = [&](bool ok, const char* what) {
    if (!ok) fail(std::string(name) + " of " + what);
  };
  switch (n.fn->fn) {
    // Both names give the natural logarithm; base 10 is log10 alone.
    case Fn::Log:
    case Fn::Ln: need(x > 0, "a number that is not positive"); return std::log(x);
    case Fn::Log10: need(x > 0, "a number that is not positive"); return std::log10(x);
    case Fn::Exp: return std::exp(x);
    case Fn::Sqrt: need(x >= 0, "a negative number"); return std::sqrt(x);
    case Fn::Abs: return std::fabs(x);
    case Fn::Sin: return std::sin(x);
    case Fn::Cos: return std::cos(x);
    case Fn::Tan: return std::tan(x);
    case Fn::Asin: need(x >= -1 && x <= 1, "a number outside -1..1"); return std::asin(x);
    case Fn::Acos: need(x >= -1 && x <= 1, "a number outside -1..1"); return std::acos(x);
    case Fn::Atan: return std::atan(x);
    case Fn::Floor: return std::floor(x);
    case Fn::Ceil: return std::ceil(x);
    // Halves go away from zero: round(2.5) is 3 and round(-2.5) is -3.
    case Fn::Round: return std::round(x);
    case Fn::Min: {
      double m = v[0];
      for (double y : v) m = y < m ? y : m;
      return m;
    }
    case Fn::Max: {
      double m = v[0];
      for (double y : v) m = y > m ? y : m;
      return m;
    }
  }
  return 0;
}
}  // namespace

QorKweFormula::QorKweFormula() = default;
QorKweFormula::QorKweFormula(const QorKweFormula&) = default;
QorKweFormula& QorKweFormula::operator=(const QorKweFormula&) = default;
QorKweFormula::~QorKweFormula() = default;

// Does not throw for a bad formula: the result then has no tree but holds the message and
// position, which ErrorText puts together. The parser reads f._text, which lives as long as it
// does.
QorKweFormula QorKweFormula::Parse(const std::string& iText)
{
  QorKweFormula f;
  f._text = iText;
  Parser p(f._text);
  try {
    std::shared_ptr<Node> root(p.ParseAll().release());
    f._maxArgument = p.MaxArgument();
    // Set when the whole formula is one bare argument. "(a2)" and "+a2" count too, since neither
    // adds a node, and give 2; "a2*1" does not.
    if (root->op == Op::Argument) f._copied = root->index;
    f._root = std::move(root);
  } catch (const ParseError& e) {
    f._errorPosition = e.position;
    f._errorMessage = e.message;
  }
  return f;
}

bool QorKweFormula::Evaluate(const std::vector<double>& iArguments, double& oValue) const
{
  // Leaves the error from Parse in place, so ErrorText still explains why there is no tree.
  if (!_root) return false;
  try {
    double v = Eval(*_root, iArguments);
    // Catches overflow, such as exp(1000), that no single operation reports. No one token is to
    // blame, hence position 0. oValue is written only on success.
    if (!std::isfinite(v)) {
      _errorPosition = 0;
      _errorMessage = "the result is not a finite number";
      return false;
    }
    oValue = v;
    _errorPosition = 0;
    _errorMessage.clear();
    return true;
  } catch (const EvalError& e) {
    _errorPosition = e.position;
    _errorMessage = e.message;
    return false;
  }
}

std::string QorKweFormula::ErrorText() const
{
  if (_errorMessage.empty()) return std::string();
  // Position 0 means the error belongs to the whole formula, so no place is named.
  if (_errorPosition <= 0) return _errorMessage;
  return _errorMessage + " at position " + std::to_string(_errorPosition);
}
