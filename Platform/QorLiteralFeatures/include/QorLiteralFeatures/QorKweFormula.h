#pragma once
// The formula language of knowledge relations.
//
//   expression  := sum
//   sum         := product (("+" | "-") product)*
//   product     := unary (("*" | "/") unary)*
//   unary       := ("-" | "+") unary | power
//   power       := primary ("^" unary)?            right associative: 2^3^2 = 2^9, -2^2 = -4
//   primary     := number | "PI" | argument | function "(" expression ("," expression)* ")" | "(" expression ")"
//   number      := digits ["." digits] [("e" | "E") ["+" | "-"] digits]   (or "." digits ...)
//   argument    := "a1" | "a2" | ...                the relation's ordered inputs
//
// Functions (one argument unless said): log and ln (natural logarithm), log10 (decimal logarithm), exp,
// sqrt, abs, sin, cos, tan, asin, acos, atan (radians), floor, ceil, round (half away from zero), min and
// max (two or more arguments). Names are case-sensitive. Arguments and results are SI values (metres,
// radians). Positions in messages count characters of the text from 1.
#pragma GCC visibility push(default)
#include <memory>
#include <string>
#include <vector>

class QorKweFormulaNode;

class QorKweFormula {
public:
  // Parses a text. On failure the formula is not valid and ErrorPosition/ErrorMessage tell why.
  static QorKweFormula Parse(const std::string& iText);

  bool IsValid() const { return _root != nullptr; }
  const std::string& GetText() const { return _text; }
  // Highest argument index used (0 when none).
  int GetArgumentCount() const { return _maxArgument; }
  // The argument index when the whole text is a single argument ("a1"), else 0.
  int GetCopiedArgument() const { return _copied; }

  // Evaluates with the given argument values (a1 = iArguments[0]). False on an evaluation error
  // (division by zero, logarithm or square root out of domain, missing argument, result not finite):
  // oValue is then left unchanged and ErrorPosition/ErrorMessage tell why.
  bool Evaluate(const std::vector<double>& iArguments, double& oValue) const;

  int ErrorPosition() const { return _errorPosition; }
  const std::string& ErrorMessage() const { return _errorMessage; }
  // "<message> at position <n>" (or the message alone when it has no position).
  std::string ErrorText() const;

  QorKweFormula();
  QorKweFormula(const QorKweFormula&);
  QorKweFormula& operator=(const QorKweFormula&);
  ~QorKweFormula();

private:
  std::string _text;
  std::shared_ptr<const QorKweFormulaNode> _root;
  int _maxArgument = 0;
  int _copied = 0;
  mutable int _errorPosition = 0;
  mutable std::string _errorMessage;
};
#pragma GCC visibility pop
