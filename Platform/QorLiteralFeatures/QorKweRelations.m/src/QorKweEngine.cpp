// Valuation and propagation: parameter writes, evaluation of relations and design tables, activation
// with the cycle check, and the value-change events.
#include "QorKweInternal.h"

#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace QorKwe {

namespace {
// Integers are clamped before rounding, so the result fits a 32-bit int: 3e9 becomes 2147483647.
// Halves round away from zero, 2.5 to 3 and -2.5 to -3. The caller has already refused values that
// are not finite.
double Normalize(QorKweMagnitude k, double v)
{
  if (k == QorKweMagnitude::Integer) {
    if (v >= 2147483647.0) return 2147483647.0;
    if (v <= -2147483648.0) return -2147483648.0;
    return std::round(v);
  }
  if (k == QorKweMagnitude::Boolean) return v != 0 ? 1.0 : 0.0;
  return v;
}

// Undo and redo of a value change send the value-change event once the value is back: the first
// marker (recorded before the write) sends it on undo, the second (after the write) on redo.
void Markers(QorISpecObject* parm, double oldValue, double newValue, bool before)
{
  if (!QorUndoLog::IsEnabled()) return;
  QorDocument* d = DocumentOf(parm);
  if (!d) return;
  // The closures copy this handle, which keeps the parameter referenced for as long as the log
  // holds the entry.
  QorISpecObject_var keep(parm);
  if (before)
    QorUndoLog::Record(d, [keep, oldValue, newValue] { DispatchChange(keep, newValue, oldValue); }, [] {});
  else
    QorUndoLog::Record(d, [] {}, [keep, oldValue, newValue] { DispatchChange(keep, oldValue, newValue); });
}

// Handles to different interfaces of one object may differ as pointers, so maps and sets compare
// the implementation object instead.
QorBaseUnknown* Key(QorBaseUnknown* o) { return o ? o->GetImpl() : nullptr; }
}  // namespace

double GetSI(QorISpecObject* parm) { return GetDouble(parm, aValue, 0); }

QorUnicodeString GetText(QorISpecObject* parm)
{
  QorKweMagnitude k = ParmKind(parm);
  if (k == QorKweMagnitude::String) return GetString(parm, aText);
  return QorUnicodeString(QorKweUnits::FormatValue(k, GetSI(parm)));
}

// For a text parameter both numbers are 0, so a listener has to read the new text from the
// parameter itself.
void DispatchChange(QorISpecObject* parm, double oldValue, double newValue)
{
  QorBaseUnknown* impl = Key(parm);
  if (!impl) return;
  QorDispatchCallbacks(impl, kValueChangeEvent, new QorKweValueChange(impl, oldValue, newValue), nullptr);
}

// ---------------------------------------------------------------------------------------------
ChangeSet::~ChangeSet()
{
  // While an exception is in flight the pending changes are dropped: the written values stay, but
  // no relation is evaluated and no event is sent.
  if (!_committed && !std::uncaught_exceptions()) Commit();
}

void ChangeSet::Record(QorISpecObject* parm, double oldValue, const QorUnicodeString& oldText)
{
  _changes.push_back(Change{QorISpecObject_var(parm), oldValue, oldText});
}

// Returns true when the stored value really changed. False covers both a refused write and a value
// that was already there, so callers cannot take it as an error.
bool ChangeSet::WriteNumber(QorISpecObject* parm, double si)
{
  QorKweMagnitude k = ParmKind(parm);
  if (!parm || k == QorKweMagnitude::String || !std::isfinite(si)) return false;
  double v = Normalize(k, si);
  QorISpecAttribute_var a = Attr(parm, aValue);
  if (!a) return false;
  // An unvaluated attribute counts as 0 but is still written, even with 0, so that it becomes
  // valuated. Commit then sees 0 before and after and sends no event for it.
  bool set = a->IsValuated() != 0;
  double old = set ? a->GetDouble(0) : 0.0;
  // The comparison uses the normalized value: writing 3.2 to an Integer parameter that holds 3
  // changes nothing and records nothing.
  if (set && old == v) return false;
  Markers(parm, old, v, true);
  if (FAILED(a->SetDouble(v, 0))) return false;
  Markers(parm, old, v, false);
  Record(parm, old, QorUnicodeString());
  return true;
}

bool ChangeSet::WriteText(QorISpecObject* parm, const QorUnicodeString& text)
{
  if (!parm || ParmKind(parm) != QorKweMagnitude::String) return false;
  QorISpecAttribute_var a = Attr(parm, aText);
  if (!a) return false;
  QorUnicodeString old = a->GetString(0);
  if (a->IsValuated() && old == text) return false;
  // The event carries numbers, so a text change is marked with two zeros. The old text is kept in
  // the change record, where Commit compares it.
  Markers(parm, 0, 0, true);
  if (FAILED(a->SetString(text, 0))) return false;
  Markers(parm, 0, 0, false);
  Record(parm, 0, old);
  return true;
}

void ChangeSet::Commit()
{
  if (_committed) return;
  // Set before any work, so that the destructor does not run the propagation a second time.
  _committed = true;
  if (_changes.empty()) return;

  // Active relations downstream of the changed parameters, in dependency order (reverse post-order of
  // a depth-first walk; cycles were refused at activation, one met anyway is cut and traced).
  std::unordered_map<QorBaseUnknown*, int> state;  // 1 on the walk, 2 done
  std::vector<QorISpecObject_var> post;
  // One level of the depth-first walk. The explicit stack replaces recursion, so a long chain of
  // relations does not use up the call stack; i is the next successor to look at.
  struct Frame {
    QorISpecObject_var rel;
    std::vector<QorISpecObject_var> next;
    size_t i = 0;
  };
  auto successors = [](QorISpecObject* rel) {
    std::vector<QorISpecObject_var> r;
    for (auto& out : RelationOutputs(rel))
      for (auto& reader : ActiveReaders(out)) r.push_back(reader);
    return r;
  };
  auto walk = [&](const QorISpecObject_var& start) {
    if (state[Key(start)]) return;
    std::vector<Frame> stack;
    state[Key(start)] = 1;
    stack.push_back(Frame{start, successors(start)});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.i < f.next.size()) {
        // The handle is copied because the push below may reallocate the stack and move the frame
        // it came from. For the same reason f is not used after that push.
        QorISpecObject_var n = f.next[f.i++];
        int& s = state[Key(n)];
        // State 1 means the relation is still on the current walk, so this edge leads back to it.
        // State 2 is an ordinary second path to a finished relation and is skipped silently.
        if (s == 1) Trace(1, "relation cycle through " + n->GetName().ToUtf8() + " cut");
        if (s) continue;
        s = 1;
        stack.push_back(Frame{n, successors(n)});
        continue;
      }
      // A relation is listed after everything downstream of it. If P feeds R1 and R2, and the
      // output of R1 feeds R2, post holds R2, R1; read backwards, R1 runs first and R2 runs once
      // with both inputs up to date.
      state[Key(f.rel)] = 2;
      post.push_back(f.rel);
      stack.pop_back();
    }
  };
  size_t seeds = _changes.size();
  for (size_t i = 0; i < seeds; ++i) {
    QorISpecObject_var p = _changes[i].parm;
    for (auto& reader : ActiveReaders(p)) walk(reader);
  }
  // These evaluations append their writes to _changes. They need no new walk, since the readers of
  // every output are already in post. A relation that fails leaves its diagnostic and the others
  // still run.
  for (auto it = post.rbegin(); it != post.rend(); ++it) EvaluateInto(*it, *this);

  // One event per parameter whose value ends different from where it started.
  std::vector<size_t> first;
  std::unordered_set<QorBaseUnknown*> seen;
  // The earliest record of a parameter holds its value from before the whole set. Writes 2 to 5
  // and then 5 to 7 give one event from 2 to 7; 2 to 5 and back to 2 give none.
  for (size_t i = 0; i < _changes.size(); ++i)
    if (seen.insert(Key(_changes[i].parm)).second) first.push_back(i);
  // The events work on a local list, so nothing a listener does to this set can invalidate the
  // reference c.
  std::vector<Change> changes = std::move(_changes);
  _changes.clear();
  for (size_t i : first) {
    Change& c = changes[i];
    if (ParmKind(c.parm) == QorKweMagnitude::String) {
      if (GetText(c.parm) == c.oldText) continue;
      DispatchChange(c.parm, 0, 0);
    } else {
      double now = GetSI(c.parm);
      if (now == c.oldValue) continue;
      DispatchChange(c.parm, c.oldValue, now);
    }
  }
}

// ---------------------------------------------------------------------------------------------
bool IsActive(QorISpecObject* rel) { return GetInt(rel, aActive) != 0; }

// Null entries are dropped, which shifts the positions of the rest. EvaluateFormula therefore
// reads the raw list, where position decides which input is a1, a2 and so on.
std::vector<QorISpecObject_var> RelationInputs(QorISpecObject* rel)
{
  std::vector<QorISpecObject_var> r;
  for (auto& p : GetObjects(rel, aInputs))
    if (p) r.push_back(p);
  return r;
}

// A table writes each parameter bound to it, listed once even if several columns are bound to it;
// the other relation types have a single output.
std::vector<QorISpecObject_var> RelationOutputs(QorISpecObject* rel)
{
  std::vector<QorISpecObject_var> r;
  if (IsType(rel, kTableType)) {
    for (auto& p : GetObjects(rel, aBoundParms)) {
      if (!p) continue;
      bool dup = false;
      for (auto& x : r)
        if (SameObject(x, p)) dup = true;
      if (!dup) r.push_back(p);
    }
  } else if (QorISpecObject_var o = GetObject(rel, aOutput)) {
    r.push_back(o);
  }
  return r;
}

std::vector<QorISpecObject_var> ActiveReaders(QorISpecObject* parm)
{
  std::vector<QorISpecObject_var> r;
  for (auto& h : Holders(parm, aInputs))
    if (IsRelation(h) && IsActive(h)) r.push_back(h);
  return r;
}

// With the selector QorRweRelationsOutput a relation is kept if it writes parm. Any other selector
// keeps every relation found among the holders.
std::vector<QorISpecObject_var> RelationsOf(QorISpecObject* parm, int selector)
{
  std::vector<QorISpecObject_var> r;
  if (!parm) return r;
  for (auto& h : Holders(parm, "")) {
    if (!IsRelation(h)) continue;
    if (selector == QorRweRelationsOutput) {
      bool out = false;
      for (auto& o : RelationOutputs(h))
        if (SameObject(o, parm)) out = true;
      if (!out) continue;
    }
    r.push_back(h);
  }
  return r;
}

// Walks forward from the output of rel through the active relations and reports a cycle on
// reaching one of its inputs. With B = f(A) active, a new A = g(B) starts at A, reaches B through
// the first relation and is refused. A relation that reads its own output is caught at the first
// step.
bool WouldCycle(QorISpecObject* rel)
{
  // A table takes its values from a sheet row and not from parameters, so it cannot close a loop.
  if (IsType(rel, kTableType)) return false;
  QorISpecObject_var out = GetObject(rel, aOutput);
  if (!out) return false;
  std::unordered_set<QorBaseUnknown*> inputs;
  for (auto& p : RelationInputs(rel)) inputs.insert(Key(p));
  std::unordered_set<QorBaseUnknown*> seen;
  std::vector<QorISpecObject_var> todo{out};
  while (!todo.empty()) {
    QorISpecObject_var p = todo.back();
    todo.pop_back();
    if (inputs.count(Key(p))) return true;
    // Parameters reached by several paths are expanded once, which also ends the walk if the
    // active relations already hold a loop.
    if (!seen.insert(Key(p)).second) continue;
    for (auto& reader : ActiveReaders(p)) {
      if (SameObject(reader, rel)) continue;
      for (auto& o : RelationOutputs(reader)) todo.push_back(o);
    }
  }
  return false;
}

// The parsed formula is returned by value, so emptying the cache does not affect formulas that
// callers hold. Invalid texts are cached too, together with their error.
QorKweFormula ParsedFormula(const QorUnicodeString& body)
{
  static auto* cache = new std::unordered_map<std::string, QorKweFormula>;
  std::string text = body.ToUtf8();
  auto it = cache->find(text);
  if (it != cache->end()) return it->second;
  if (cache->size() > 4096) cache->clear();
  return cache->emplace(text, QorKweFormula::Parse(text)).first->second;
}

// ---------------------------------------------------------------------------------------------
namespace {
QorRwe::Boolean Fail(QorISpecObject* rel, const std::string& text)
{
  SetDiagnostic(rel, text);
  return QorRwe::False;
}

std::string Quoted(const QorUnicodeString& s) { return "\"" + s.ToUtf8() + "\""; }

QorRwe::Boolean EvaluateFormula(QorISpecObject* rel, ChangeSet& cs)
{
  QorUnicodeString body = GetString(rel, aBody);
  QorKweFormula f = ParsedFormula(body);
  if (!f.IsValid()) return Fail(rel, "formula " + Quoted(body) + ": " + f.ErrorText());
  QorISpecObject_var out = GetObject(rel, aOutput);
  if (!out || !IsParm(out)) return Fail(rel, "the relation has no output parameter");
  // Null entries are kept here so that a missing input is reported under its own number instead of
  // shifting the later ones.
  std::vector<QorISpecObject_var> inputs = GetObjects(rel, aInputs);
  for (size_t i = 0; i < inputs.size(); ++i)
    if (!inputs[i] || !IsParm(inputs[i]))
      return Fail(rel, "the input a" + std::to_string(i + 1) + " is not a parameter");
  // This must come before any use of an argument number as an index into inputs. Surplus inputs
  // are accepted.
  if (size_t(f.GetArgumentCount()) > inputs.size())
    return Fail(rel, "formula " + Quoted(body) + " uses a" + std::to_string(f.GetArgumentCount()) + " but has " +
                         std::to_string(inputs.size()) + " inputs");
  QorKweMagnitude outKind = ParmKind(out);
  // The number is 1-based and 0 means the body is not a plain copy. A text output takes the
  // formatted value, a text input is parsed as the kind of the output, and between numbers the
  // stored value passes unchanged.
  if (int c = f.GetCopiedArgument()) {
    // A single argument copies the value whatever its kind.
    QorISpecObject_var in = inputs[size_t(c - 1)];
    QorKweMagnitude inKind = ParmKind(in);
    if (outKind == QorKweMagnitude::String) {
      cs.WriteText(out, GetText(in));
    } else if (inKind == QorKweMagnitude::String) {
      double si = 0;
      if (!QorKweUnits::ParseValue(outKind, GetText(in).ToUtf8(), si))
        return Fail(rel, "the text " + Quoted(GetText(in)) + " of a" + std::to_string(c) + " is not a " +
                             QorKweUnits::MagnitudeName(outKind) + " value");
      cs.WriteNumber(out, si);
    } else {
      cs.WriteNumber(out, GetSI(in));
    }
    SetDiagnostic(rel, std::string());
    return QorRwe::True;
  }
  if (outKind == QorKweMagnitude::String) return Fail(rel, "a number cannot valuate the text parameter");
  std::vector<double> args;
  args.reserve(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    // All inputs are checked, so a text input fails the relation even if the body does not use it.
    if (ParmKind(inputs[i]) == QorKweMagnitude::String)
      return Fail(rel, "formula " + Quoted(body) + ": the argument a" + std::to_string(i + 1) + " is a text");
    args.push_back(GetSI(inputs[i]));
  }
  double v = 0;
  if (!f.Evaluate(args, v)) return Fail(rel, "formula " + Quoted(body) + ": " + f.ErrorText());
  cs.WriteNumber(out, v);
  SetDiagnostic(rel, std::string());
  return QorRwe::True;
}

QorRwe::Boolean EvaluateLinear(QorISpecObject* rel, ChangeSet& cs)
{
  QorISpecObject_var out = GetObject(rel, aOutput);
  std::vector<QorISpecObject_var> inputs = RelationInputs(rel);
  if (!out || !IsParm(out) || inputs.size() != 1 || !IsParm(inputs[0]))
    return Fail(rel, "the relation lacks its parameters");
  if (ParmKind(out) == QorKweMagnitude::String || ParmKind(inputs[0]) == QorKweMagnitude::String)
    return Fail(rel, "a text parameter cannot take part in a linear relation");
  // With factor 2, offset 0.01 and an input of 0.05 the output becomes 0.11. Finite operands can
  // still overflow, hence the check that follows, which leaves the output at its old value.
  double v = GetDouble(rel, aFactor, 1.0) * GetSI(inputs[0]) + GetDouble(rel, aOffset, 0.0);
  if (!std::isfinite(v)) return Fail(rel, "the result is not a finite number");
  cs.WriteNumber(out, v);
  SetDiagnostic(rel, std::string());
  return QorRwe::True;
}

QorRwe::Boolean EvaluateTable(QorISpecObject* rel, ChangeSet& cs)
{
  int row = GetInt(rel, aCurrentRow);
  QorISpecObject_var sheet = GetObject(rel, aSheet);
  // Without a selected row or a sheet there is nothing to write, which counts as success and
  // replaces any earlier diagnostic.
  if (row <= 0 || !sheet) {
    SetDiagnostic(rel, std::string());
    return QorRwe::True;
  }
  int rows = GetInt(sheet, aRowCount);
  std::vector<QorUnicodeString> columns = GetStrings(sheet, aColumnNames);
  std::vector<QorUnicodeString> units = GetStrings(sheet, aColumnUnits);
  if (row > rows) return Fail(rel, "the table has no row " + std::to_string(row));
  QorISpecAttribute_var cells = Attr(sheet, aCells);
  std::vector<QorUnicodeString> boundColumns = GetStrings(rel, aBoundColumns);
  std::vector<QorISpecObject_var> boundParms = GetObjects(rel, aBoundParms);
  std::unordered_set<QorBaseUnknown*> done;
  std::string errors;
  size_t ncol = columns.size();
  for (size_t i = 0; i < boundColumns.size() && i < boundParms.size(); ++i) {
    QorISpecObject_var parm = boundParms[i];
    if (!parm) continue;
    size_t j = 0;
    while (j < ncol && !(columns[j] == boundColumns[i])) ++j;
    if (j == ncol) continue;  // a column the file lacks valuates nothing
    // The claim is made after the column lookup, so a binding to a missing column does not block a
    // later binding of the same parameter.
    if (!done.insert(Key(parm)).second) continue;  // the first column bound to a parameter wins
    // Cells are stored row by row and numbered from 1: with 3 columns, row 2 and j = 1 give cell
    // 5.
    QorUnicodeString text = cells ? cells->GetString(int((row - 1) * ncol + j + 1)) : QorUnicodeString();
    QorKweMagnitude k = ParmKind(parm);
    if (k == QorKweMagnitude::String) {
      cs.WriteText(parm, text);
      continue;
    }
    std::string t = text.ToUtf8();
    double number = 0;
    if (k == QorKweMagnitude::Boolean && (t == "true" || t == "false")) {
      number = t == "true" ? 1 : 0;
    } else if (!QorKweUnits::ParseNumber(t, number)) {
      // A bad cell is noted and the loop goes on, so one run reports every bad column. The
      // relation then fails, but the values of the good columns have been written.
      errors += (errors.empty() ? "" : "; ") + std::string("row ") + std::to_string(row) + ", column " +
                Quoted(columns[j]) + ": " + Quoted(text) + " is not a number";
      continue;
    }
    double si = 0;
    std::string unit = j < units.size() ? units[j].ToUtf8() : std::string();
    if (unit.empty()) {
      si = QorKweUnits::ToSI(k, number);  // a number as written is a stored value
    } else {
      QorKweMagnitude um;
      double factor = 1;
      // The unit must measure the same magnitude as the parameter. Its factor then converts the
      // cell: with a factor of 0.001, a cell of 12 is written as 0.012.
      if (!QorKweUnits::UnitInfo(unit, um, factor) || um != k) {
        errors += (errors.empty() ? "" : "; ") + std::string("column ") + Quoted(columns[j]) + " in " + unit +
                  " cannot valuate a " + QorKweUnits::MagnitudeName(k) + " parameter";
        continue;
      }
      si = number * factor;
    }
    cs.WriteNumber(parm, si);
  }
  if (!errors.empty()) return Fail(rel, errors);
  SetDiagnostic(rel, std::string());
  return QorRwe::True;
}
}  // namespace

// Writes go into the caller's set, which propagates them on Commit. An inactive relation returns
// False and keeps its old diagnostic.
QorRwe::Boolean EvaluateInto(QorISpecObject* rel, ChangeSet& cs)
{
  if (!rel || !IsActive(rel)) return QorRwe::False;
  if (IsType(rel, kFormulaType)) return EvaluateFormula(rel, cs);
  if (IsType(rel, kLinearType)) return EvaluateLinear(rel, cs);
  if (IsType(rel, kTableType)) return EvaluateTable(rel, cs);
  return QorRwe::False;
}

void ActivateRelation(QorISpecObject* rel)
{
  if (!rel) return;
  if (!IsActive(rel)) {
    // The check runs when the relation goes from inactive to active. Raising here leaves it
    // inactive; a relation that is already active is just evaluated again.
    if (WouldCycle(rel)) {
      std::string text = "the relation \"" + rel->GetName().ToUtf8() + "\" would close a cycle of relations";
      SetLastError(text);
      QOR_RAISE(new QorInternalError(0, "KweRelationCycle", QOR_KWE_CATALOG), rel->GetName());
    }
    // Must precede the evaluation, because EvaluateInto refuses an inactive relation.
    SetInt(rel, aActive, 1);
  }
  ChangeSet cs;
  // The result is not checked: a relation that cannot be evaluated yet stays active with its
  // diagnostic and runs again when an input changes.
  EvaluateInto(rel, cs);
  cs.Commit();
}

}  // namespace QorKwe
