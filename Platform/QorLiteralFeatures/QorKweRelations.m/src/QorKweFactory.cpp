// The parameter factory and the literals root of a feature container; parameter publishers.
#include "QorKweInternal.h"

#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"

#include <cmath>
#include <unordered_set>

using namespace QorKwe;

// Extends the feature container, which it reaches through GetImpl(), and has no data members. The
// Create methods check their arguments before making an object and return a null handle on
// refusal, with the reason for bad arguments in the last error. A relation cycle or an unreadable
// table file is raised as an error instead.
class QorKweFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorKweFactoryExt)
public:
  // QorIRweParmFactory
  HRESULT InitLiterals();
  QorIRweParm_var CreateLength(const QorUnicodeString& iName, double iValue);
  QorIRweParm_var CreateAngle(const QorUnicodeString& iName, double iValue);
  QorIRweParm_var CreateReal(const QorUnicodeString& iName, double iValue);
  QorIRweParm_var CreateInteger(const QorUnicodeString& iName, int iValue);
  QorIRweParm_var CreateString(const QorUnicodeString& iName, const QorUnicodeString& iValue);
  QorIRweParm_var CreateBoolean(const QorUnicodeString& iName, QorRwe::Boolean iValue);
  QorIParmManipulator_var CreateManipulator();
  QorIRweRelationExp_var CreateFormula(const QorUnicodeString& iName, const QorUnicodeString& iComment,
                                       const QorUnicodeString& iText, QorBaseUnknown* iOutput,
                                       const QorListValQorBaseUnknown_var& iInputs, const QorUnicodeString& iBody,
                                       QorIParmPublisher* iPublisher, QorRwe::Boolean iFlag);
  QorIRweRelation_var CreateLinearRelation(const QorUnicodeString& iName, const QorUnicodeString& iComment,
                                           const QorUnicodeString& iText, QorBaseUnknown* iP1, QorBaseUnknown* iP2,
                                           double iFactor, double iOffset);
  QorIDesignTable_var CreateDesignTable(const QorUnicodeString& iName, const QorUnicodeString& iComment,
                                        const QorUnicodeString& iPath);
  // QorILiteralsRoot
  QorISpecObject_var GetLiteralsRoot();
  QorIParmPublisher_var GetParmPublisher();
  QorIRelationSet_var GetRelationSet();

private:
  QorIContainer_var Container() const { return QorIContainer_var(GetImpl()); }
  // The kind decides which of the two values is stored: text for a String, si for all the others.
  QorIRweParm_var CreateParm(QorKweMagnitude kind, const QorUnicodeString& name, double si,
                             const QorUnicodeString& text);
  // Activates a new relation; a refusal deletes it and passes the error on.
  static void ActivateNew(QorISpecObject* rel);
};
QOR_IMPLEMENT_CLASS(QorKweFactoryExt, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "QorLiteralFeatures")
QOR_TIE(QorIRweParmFactory, QorKweFactoryExt)
QOR_TIE(QorILiteralsRoot, QorKweFactoryExt)

HRESULT QorKweFactoryExt::InitLiterals()
{
  QorIContainer_var c = Container();
  if (!c) return E_FAIL;
  return RelationSetOf(c, true) ? S_OK : E_FAIL;
}

QorIRweParm_var QorKweFactoryExt::CreateParm(QorKweMagnitude kind, const QorUnicodeString& name, double si,
                                             const QorUnicodeString& text)
{
  // Cleared first, so that a message found after the call belongs to this call.
  ClearLastError();
  QorIContainer_var c = Container();
  if (!c) return QorIRweParm_var();
  // Tested before CreateObject, so a refused value leaves no object behind in the container.
  if (!std::isfinite(si)) {
    SetLastError("the parameter \"" + name.ToUtf8() + "\" cannot be created with a value that is not finite");
    return QorIRweParm_var();
  }
  QorISpecObject_var p = CreateObject(c, ParmType(kind), name);
  if (!p) return QorIRweParm_var();
  if (kind == QorKweMagnitude::String) {
    QorKwe::SetString(p, aText, text);
  } else {
    // The value is written directly and not through a ChangeSet, so the rounding and the 0 or 1
    // rule of WriteNumber are repeated here. Nothing has to be propagated, as no relation can read
    // a parameter that has just been made.
    if (kind == QorKweMagnitude::Integer) si = std::round(si);
    if (kind == QorKweMagnitude::Boolean) si = si != 0 ? 1 : 0;
    SetDouble(p, aValue, si);
  }
  return QorIRweParm_var(p.Ptr());
}

QorIRweParm_var QorKweFactoryExt::CreateLength(const QorUnicodeString& n, double v)
{
  // The number is stored as given, with no unit conversion, so the caller must pass it in the unit
  // that GetSI hands out.
  return CreateParm(QorKweMagnitude::Length, n, v, QorUnicodeString());
}
QorIRweParm_var QorKweFactoryExt::CreateAngle(const QorUnicodeString& n, double v)
{
  return CreateParm(QorKweMagnitude::Angle, n, v, QorUnicodeString());
}
QorIRweParm_var QorKweFactoryExt::CreateReal(const QorUnicodeString& n, double v)
{
  return CreateParm(QorKweMagnitude::Real, n, v, QorUnicodeString());
}
QorIRweParm_var QorKweFactoryExt::CreateInteger(const QorUnicodeString& n, int v)
{
  // A double holds every 32-bit int exactly, so nothing is lost and the rounding in CreateParm has
  // no effect.
  return CreateParm(QorKweMagnitude::Integer, n, double(v), QorUnicodeString());
}
QorIRweParm_var QorKweFactoryExt::CreateString(const QorUnicodeString& n, const QorUnicodeString& v)
{
  // The 0 just satisfies the finite check; a String parameter gets no numeric value.
  return CreateParm(QorKweMagnitude::String, n, 0, v);
}
QorIRweParm_var QorKweFactoryExt::CreateBoolean(const QorUnicodeString& n, QorRwe::Boolean v)
{
  return CreateParm(QorKweMagnitude::Boolean, n, v ? 1 : 0, QorUnicodeString());
}

QorIParmManipulator_var QorKweFactoryExt::CreateManipulator()
{
  QorIContainer_var c = Container();
  if (!c) return QorIParmManipulator_var();
  QorISpecObject_var m = CreateObject(c, kManipulatorType, QorUnicodeString());
  return m ? QorIParmManipulator_var(m.Ptr()) : QorIParmManipulator_var();
}

// Used once all attributes of the relation are set, since the cycle check and the first evaluation
// read them.
void QorKweFactoryExt::ActivateNew(QorISpecObject* rel)
{
  try {
    ActivateRelation(rel);
  } catch (QorError*) {
    // The relation is removed so that a refused creation leaves nothing in the container. The same
    // error object is then passed on to the caller. A formula that merely fails to evaluate raises
    // nothing and is kept.
    RemoveObjects({QorISpecObject_var(rel)});
    throw;
  }
}

QorIRweRelationExp_var QorKweFactoryExt::CreateFormula(const QorUnicodeString& name, const QorUnicodeString& comment,
                                                       const QorUnicodeString& text, QorBaseUnknown* output,
                                                       const QorListValQorBaseUnknown_var& inputs,
                                                       const QorUnicodeString& body, QorIParmPublisher*,
                                                       QorRwe::Boolean)
{
  ClearLastError();
  QorIContainer_var c = Container();
  if (!c) return QorIRweRelationExp_var();
  std::string label = "formula \"" + name.ToUtf8() + "\"";
  QorISpecObject_var out = Spec(output);
  if (!out || !IsParm(out)) {
    SetLastError("the output of the " + label + " is not a parameter");
    return QorIRweRelationExp_var();
  }
  std::vector<QorISpecObject_var> ins;
  // The list counts from 1, so i is also the argument number shown to the user: the first input is
  // a1.
  for (int i = 1; i <= inputs.Size(); ++i) {
    QorISpecObject_var p = Spec(inputs[i].Ptr());
    if (!p || !IsParm(p)) {
      SetLastError("the input a" + std::to_string(i) + " of the " + label + " is not a parameter");
      return QorIRweRelationExp_var();
    }
    ins.push_back(p);
  }
  // Parsing here rejects a bad body before anything is created, and leaves the parsed form in the
  // cache for the evaluation that follows.
  QorKweFormula f = ParsedFormula(body);
  if (!f.IsValid()) {
    SetLastError(label + ", text \"" + body.ToUtf8() + "\": " + f.ErrorText());
    return QorIRweRelationExp_var();
  }
  // A body that uses a3 with two inputs is refused here, while a body that uses a1 alone with two
  // inputs is accepted.
  if (size_t(f.GetArgumentCount()) > ins.size()) {
    SetLastError(label + " uses a" + std::to_string(f.GetArgumentCount()) + " but has " +
                 std::to_string(ins.size()) + " inputs");
    return QorIRweRelationExp_var();
  }
  QorISpecObject_var rel = CreateObject(c, kFormulaType, name);
  if (!rel) return QorIRweRelationExp_var();
  QorKwe::SetString(rel, aComment, comment);
  QorKwe::SetString(rel, aText, text);
  // The body is what gets evaluated; the comment and the text above are stored with the relation
  // but take no part in the result.
  QorKwe::SetString(rel, aBody, body);
  SetObject(rel, aOutput, out);
  // Appended in the caller's order, because the evaluation finds a1, a2 and so on by position.
  for (auto& p : ins) AppendObject(rel, aInputs, p);
  ActivateNew(rel);
  return QorIRweRelationExp_var(rel.Ptr());
}

// The first parameter is the input and the second the output: p2 = factor * p1 + offset.
QorIRweRelation_var QorKweFactoryExt::CreateLinearRelation(const QorUnicodeString& name,
                                                           const QorUnicodeString& comment,
                                                           const QorUnicodeString& text, QorBaseUnknown* p1,
                                                           QorBaseUnknown* p2, double factor, double offset)
{
  ClearLastError();
  QorIContainer_var c = Container();
  QorISpecObject_var in = Spec(p1), out = Spec(p2);
  if (!c) return QorIRweRelation_var();
  // The order matters: each handle is tested for null and for being a parameter before its kind is
  // asked for. Finite coefficients are demanded here so that a bad one is refused before the
  // relation exists.
  if (!in || !out || !IsParm(in) || !IsParm(out) || ParmKind(in) == QorKweMagnitude::String ||
      ParmKind(out) == QorKweMagnitude::String || !std::isfinite(factor) || !std::isfinite(offset)) {
    SetLastError("the relation \"" + name.ToUtf8() + "\" needs two numeric parameters and finite coefficients");
    return QorIRweRelation_var();
  }
  QorISpecObject_var rel = CreateObject(c, kLinearType, name);
  if (!rel) return QorIRweRelation_var();
  QorKwe::SetString(rel, aComment, comment);
  QorKwe::SetString(rel, aText, text);
  SetDouble(rel, aFactor, factor);
  SetDouble(rel, aOffset, offset);
  // Output and input have to be in place before ActivateNew, since WouldCycle walks from the one
  // to the other.
  SetObject(rel, aOutput, out);
  AppendObject(rel, aInputs, in);
  ActivateNew(rel);
  return QorIRweRelation_var(rel.Ptr());
}

QorIDesignTable_var QorKweFactoryExt::CreateDesignTable(const QorUnicodeString& name, const QorUnicodeString& comment,
                                                        const QorUnicodeString& path)
{
  ClearLastError();
  QorIContainer_var c = Container();
  if (!c) return QorIDesignTable_var();
  QorKweTableContent content = ReadTableFile(path);  // raises before anything is made
  QorISpecObject_var table = CreateObject(c, kTableType, name);
  if (!table) return QorIDesignTable_var();
  QorKwe::SetString(table, aComment, comment);
  QorKwe::SetString(table, aFilePath, path);
  // The content goes into a sheet object of its own, which the table refers to. EvaluateTable
  // reads the row count, column names, units and cells from there and not from the file.
  QorISpecObject_var sheet = NewDataSheet(c, path, content);
  SetObject(table, aSheet, sheet);
  // The flag is set directly instead of through ActivateRelation: a table cannot fail the cycle
  // check, and with no parameter bound yet there is nothing to evaluate.
  SetInt(table, aActive, 1);
  return QorIDesignTable_var(table.Ptr());
}

QorISpecObject_var QorKweFactoryExt::GetLiteralsRoot() { return LiteralsRootOf(Container(), true); }

QorIParmPublisher_var QorKweFactoryExt::GetParmPublisher()
{
  // The publisher is that of the literals root and not of the container, so it lists what is
  // reached from the root instead of all parameters of the container.
  QorISpecObject_var root = LiteralsRootOf(Container(), true);
  return root ? QorKweServices::GetPublisher(root) : QorIParmPublisher_var();
}

QorIRelationSet_var QorKweFactoryExt::GetRelationSet()
{
  QorISpecObject_var set = RelationSetOf(Container(), true);
  return set ? QorIRelationSet_var(set.Ptr()) : QorIRelationSet_var();
}

// ---------------------------------------------------------------------------------------------
// Publishers.
namespace QorKwe {
namespace {
// Drops nulls and repeats by implementation object and keeps the order of first discovery, which
// decides the match in FindIn.
void Add(std::vector<QorISpecObject_var>& out, std::unordered_set<QorBaseUnknown*>& seen, const QorISpecObject_var& p)
{
  if (p && seen.insert(p->GetImpl()).second) out.push_back(p);
}

// Collects the parameters directly under o, then descends if asked. Parameters of o itself
// therefore come before those of nested objects. The visited set stops loops between objects and
// the depth limit bounds the recursion.
void Visit(QorISpecObject* o, bool recursive, std::vector<QorISpecObject_var>& out,
           std::unordered_set<QorBaseUnknown*>& seen, std::unordered_set<QorBaseUnknown*>& visited, int depth)
{
  if (!o || depth > 64 || !visited.insert(o->GetImpl()).second) return;
  std::vector<QorISpecObject_var> owned;
  if (QorListValQorISpecAttribute_var* attrs = o->ListAttributes()) {
    for (auto& a : *attrs) {
      if (!a) continue;
      // A list attribute is judged by the kind of its elements, so single values and lists take
      // the same path below.
      int kind = a->GetKind() == tk_list ? a->GetElementKind() : a->GetKind();
      if (kind != tk_specobject && kind != tk_component) continue;
      if (QorListValQorISpecObject_var* values = a->ListValues()) {
        for (auto& v : *values) {
          if (!v) continue;
          // A parameter counts whether it is referenced or owned, but other objects are followed
          // only through component attributes. A plain reference to another feature does not pull
          // in the parameters of that feature.
          if (IsParm(v)) Add(out, seen, v);
          else if (kind == tk_component) owned.push_back(v);
        }
        // The lists handed out by ListValues, ListAttributes and ListChildren belong to the caller
        // and are deleted here after use.
        delete values;
      }
    }
    delete attrs;
  }
  // Children can also hang on the object without being attribute values. An object found both ways
  // is still visited once.
  QorINewDescendants_var nd(static_cast<QorBaseUnknown*>(o));
  if (nd)
    if (QorListValQorBaseUnknown_var* kids = nd->ListChildren(nullptr)) {
      for (auto& k : *kids) {
        QorISpecObject_var s(k.Ptr());
        if (!s) continue;
        if (IsParm(s)) Add(out, seen, s);
        else owned.push_back(s);
      }
      delete kids;
    }
  // Relations and the other knowledge objects publish nothing: their inputs belong to others.
  if (recursive)
    for (auto& x : owned)
      if (!IsRelation(x) && !IsType(x, kManipulatorType) && !IsType(x, kSheetType) && !IsType(x, kSetType))
        Visit(x, true, out, seen, visited, depth + 1);
}
}  // namespace

std::vector<QorISpecObject_var> PublishedParameters(QorBaseUnknown* object, bool recursive)
{
  std::vector<QorISpecObject_var> out;
  std::unordered_set<QorBaseUnknown*> seen, visited;
  if (!object) return out;
  QorIContainer_var c(object);
  // A container answers with all its parameter members, so the recursive flag makes no difference
  // for it. Any other object is searched through its attributes and children.
  if (c) {
    if (QorListValQorBaseUnknown_var* all = c->ListMembers("QorIRweParm")) {
      for (auto& m : *all) Add(out, seen, QorISpecObject_var(m.Ptr()));
      delete all;
    }
    return out;
  }
  QorISpecObject_var s(object);
  if (s) Visit(s, recursive, out, seen, visited, 0);
  return out;
}
}  // namespace QorKwe

namespace {
QorListValQorIRweParm_var ListOf(QorBaseUnknown* object, int recursive)
{
  QorListValQorIRweParm_var r;
  for (auto& p : PublishedParameters(object, recursive != 0)) r.Append(QorIRweParm_var(p.Ptr()));
  return r;
}

// With duplicate names the first parameter in discovery order wins. Each call builds the complete
// list again, so looking up many names is cheaper on one list from ListOf.
QorIRweParm_var FindIn(QorBaseUnknown* object, const QorUnicodeString& name, int recursive)
{
  for (auto& p : PublishedParameters(object, recursive != 0))
    if (p->GetName() == name) return QorIRweParm_var(p.Ptr());
  return QorIRweParm_var();
}
}  // namespace

// Publisher served on containers, the literals root and the documents' root objects.
class QorKwePublisherExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorKwePublisherExt)
public:
  // The extended object is taken from GetImpl() at each call, so the class needs no data of its
  // own.
  QorBaseUnknown* GetPublishingObject() { return GetImpl(); }
  QorListValQorIRweParm_var ListParameters(int iRecursive) { return ListOf(GetImpl(), iRecursive); }
  QorIRweParm_var FindParameter(const QorUnicodeString& iName, int iRecursive)
  {
    return FindIn(GetImpl(), iName, iRecursive);
  }
};
QOR_IMPLEMENT_CLASS(QorKwePublisherExt, QorBaseUnknown, QorKindCodeExtension, "QorFeatCont", "QorLiteralFeatures")
QOR_EXTENSION_OF(QorKwePublisherExt, "KweLiteralsRoot")
QOR_EXTENSION_OF(QorKwePublisherExt, "MechanicalPart")
QOR_EXTENSION_OF(QorKwePublisherExt, "ASMPRODUCT")
QOR_TIE(QorIParmPublisher, QorKwePublisherExt)

// Publisher built over any other feature.
class QorKwePublisherObject : public QorIParmPublisher {
  QOR_DECLARE_CLASS(QorKwePublisherObject)
public:
  explicit QorKwePublisherObject(QorBaseUnknown* iObject = nullptr) : _object(iObject) {}
  // Without an object this returns null, and PublishedParameters then gives an empty list, so the
  // default constructor yields a publisher that finds nothing.
  QorBaseUnknown* GetPublishingObject() override { return _object.Ptr() ? _object.Ptr()->GetImpl() : nullptr; }
  QorListValQorIRweParm_var ListParameters(int iRecursive) override
  {
    return ListOf(GetPublishingObject(), iRecursive);
  }
  QorIRweParm_var FindParameter(const QorUnicodeString& iName, int iRecursive) override
  {
    return FindIn(GetPublishingObject(), iName, iRecursive);
  }

private:
  // A counted handle, so the published object stays alive as long as its publisher.
  QorBaseUnknown_var _object;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorKwePublisherObject, QorIParmPublisher, QorKindClass, "QorNull", "QorLiteralFeatures")

QorIParmPublisher_var QorKweServices::GetPublisher(QorBaseUnknown* object)
{
  if (!object) return QorIParmPublisher_var();
  // The object's own publisher comes first, so containers, literals roots and document roots are
  // served by their extension and a wrapper is made just for the rest.
  QorIParmPublisher_var own(object);
  if (own) return own;
  QorIParmPublisher* made = new QorKwePublisherObject(object);
  QorIParmPublisher_var r(made);
  // Gives up the reference from new once r holds its own, which leaves the returned handle as
  // owner. Releasing before r is built would destroy the publisher.
  made->Release();
  return r;
}
