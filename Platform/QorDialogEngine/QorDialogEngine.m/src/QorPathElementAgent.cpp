// Path-element agents, feature-import agents, other-document agents and multi-document commands.
#include "QorDiaCore.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <cstring>

// Turns picks into typed path values, and lets an agent get its value from a command that it
// starts itself. A path agent accepts a pick when some object on the path answers one of its
// element types, and its value is a copy of that path. An other-document agent creates its command
// by name, starts it under the running command that holds the agent, and takes over the return
// value when that command ends. The editor found at the start is remembered and set again at the
// end.
QorBaseUnknown* QorDiaEditorHookGet();
void QorDiaEditorHookSet(QorBaseUnknown* e);

namespace {
const char* const kIntersection = "QorGraphicElementIntersection";

bool Answers(QorBaseUnknown* object, const std::string& type)
{
  if (!object) return false;
  void* p = nullptr;
  // A successful query hands out a reference, which is dropped at once because only the answer
  // matters. The class hierarchy is asked when the query fails.
  if (SUCCEEDED(object->QueryInterface(type.c_str(), &p)) && p) {
    static_cast<QorBaseUnknown*>(p)->Release();
    return true;
  }
  return object->IsAKindOf(type.c_str()) != 0;
}

bool IsIntersection(QorBaseUnknown* object) { return object && object->IsAKindOf(kIntersection); }
}  // namespace

QOR_IMPLEMENT_CLASS(QorPathElementAgent, QorDialogAgent, QorKindClass, "QorNull", "QorDialogEngine")

QorPathElementAgent::QorPathElementAgent(const QorString& iName) : QorDialogAgent(iName) {}
QorPathElementAgent::~QorPathElementAgent() = default;

void QorPathElementAgent::SetElementType(const char* iType)
{
  _types.clear();
  AddElementType(iType);
}

void QorPathElementAgent::AddElementType(const char* iType)
{
  if (iType && *iType) _types.emplace_back(iType);
}

const char* QorPathElementAgent::GetElementType(int iIndex) const
{
  // Indices start at 1: with two types, 1 and 2 are valid, while 0 and 3 give null.
  if (iIndex < 1 || iIndex > int(_types.size())) return nullptr;
  return _types[iIndex - 1].c_str();
}

int QorPathElementAgent::ListsIntersection() const
{
  for (const std::string& t : _types)
    if (t == kIntersection) return 1;
  return 0;
}

QorBaseUnknown* QorPathElementAgent::FindTypedObject(QorPathElement* iPath) const
{
  if (!iPath) return nullptr;
  // The search runs from the last element to the first, so the deepest match wins: if elements 1
  // and 3 of three both answer, element 3 is returned. Intersections are skipped even when their
  // type is listed.
  for (int i = iPath->GetSize(); i >= 1; --i) {
    QorBaseUnknown* o = (*iPath)[i];
    if (IsIntersection(o)) continue;
    for (const std::string& t : _types)
      if (t != kIntersection && Answers(o, t)) return o;
  }
  return nullptr;
}

QorPathElement* QorPathElementAgent::MatchPick(QorPathElement* iPath) const
{
  if (!FindTypedObject(iPath)) return nullptr;
  // Trimming works on a copy, so the picked path stays as it was. Unless intersections are listed,
  // they are cut from the leaf end: a path of product, face, intersection becomes product, face.
  auto* value = new QorPathElement(*iPath);
  if (!ListsIntersection())
    while (value->GetSize() && IsIntersection(value->GetLeaf())) value->RemoveLeafElement();
  return value;
}

QorPathElement* QorPathElementAgent::GetValue() { return dynamic_cast<QorPathElement*>(QorDialogAgent::GetValue()); }

QorBaseUnknown* QorPathElementAgent::GetElementValue() { return FindTypedObject(GetValue()); }

std::string QorPathElementAgent::GetValueText()
{
  QorPathElement* p = GetValue();
  return p ? p->GetText() : QorDialogAgent::GetValueText();
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorFeatureImportAgent, QorPathElementAgent, QorKindClass, "QorNull", "QorDialogEngine")

QorFeatureImportAgent::QorFeatureImportAgent(const QorString& iName, const char* iElementType, int iBehavior,
                                             int iFeaturizeMode, QorBaseUnknown* iContext)
    : QorPathElementAgent(iName), _featurizeMode(iFeaturizeMode)
{
  if (iElementType) SetElementType(iElementType);
  SetBehavior(iBehavior);
  SetContext(iContext);
}

QorFeatureImportAgent::~QorFeatureImportAgent()
{
  if (_context) _context->Release();
}

void QorFeatureImportAgent::SetContext(QorBaseUnknown* iContext)
{
  if (iContext) iContext->AddRef();
  if (_context) _context->Release();
  _context = iContext;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorOtherDocumentAgent, QorDialogAgent, QorKindClass, "QorNull", "QorDialogEngine")

QorOtherDocumentAgent::QorOtherDocumentAgent(const QorString& iName, const QorString& iLibrary,
                                             const QorString& iCommandClass, const char* iAcceptedType, int iBehavior)
    : QorDialogAgent(iName, iBehavior), _library(iLibrary), _class(iCommandClass),
      _type(iAcceptedType ? iAcceptedType : "QorBaseUnknown")
{
}

QorOtherDocumentAgent::~QorOtherDocumentAgent() { CancelCommand(); }

void QorOtherDocumentAgent::StartCommand()
{
  QorDiaCore& core = QorDiaCore::Get();
  if (_command) return;
  QorStateCommand* owner = nullptr;
  // The loop does not stop at the first hit, so with several running commands the last one found
  // becomes the owner. With none, the current engine is used.
  for (QorDialogState* s : _inStates)
    if (s->GetCommand() && s->GetCommand()->IsRunning()) owner = s->GetCommand();
  QorBaseUnknown* o = QorCreateObjectByName(_library.IsEmpty() ? nullptr : _library.CastToCharPtr(),
                                            _class.CastToCharPtr());
  auto* cmd = dynamic_cast<QorCommand*>(o);
  if (!cmd) {
    core.trace.TraPrint(1, std::string("other-document agent: cannot create ") + _class.CastToCharPtr());
    if (o) o->Release();
    return;
  }
  _editorAtStart = QorDiaEditorHookGet();
  cmd->SetFather(this);
  cmd->SetMode(QorCommandModeUndefined);
  cmd->_startedByAgent = this;
  cmd->_ownedByEngine = 1;
  // The links must be set before the start: if the command ends while it is being started,
  // CommandEnded recognises it only through _command.
  _command = cmd;
  core.StartCore(cmd, owner, owner ? owner->GetEngine() : QorDiaNoEngine::GetCurrent(), true);
}

void QorOtherDocumentAgent::CommandEnded(QorCommand* iCommand, int iType)
{
  if (iCommand != _command) return;
  _command = nullptr;
  if (iType == 0)
    if (auto* md = dynamic_cast<QorMultiDocumentCommand*>(iCommand)) {
      QorBaseUnknown* v = md->GetReturnValue();
      // A value that does not answer the accepted type is dropped, and the agent stays unvalued.
      if (Answers(v, _type)) Valuate(v, nullptr);
    }
  if (_editorAtStart) QorDiaEditorHookSet(_editorAtStart);
  _editorAtStart = nullptr;
}

void QorOtherDocumentAgent::CancelCommand()
{
  QorDiaCore& core = QorDiaCore::Get();
  // The liveness test comes first because the pointer alone does not prove that the command still
  // exists.
  if (_command && core.IsAlive(_command) && _command->IsRunning()) core.EndCommand(_command, 1, 0);
  _command = nullptr;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorMultiDocumentCommand, QorStateCommand, QorKindClass, "QorNull", "QorDialogEngine")

QorMultiDocumentCommand::QorMultiDocumentCommand(const QorString& iName, QorCommandMode iMode)
    : QorStateCommand(iName, iMode)
{
}

QorMultiDocumentCommand::~QorMultiDocumentCommand()
{
  if (_return) _return->Release();
}

void QorMultiDocumentCommand::SetReturnValue(QorBaseUnknown* iValue)
{
  // The command holds its own reference until the value is replaced or the command is destroyed.
  if (iValue) iValue->AddRef();
  if (_return) _return->Release();
  _return = iValue;
}
