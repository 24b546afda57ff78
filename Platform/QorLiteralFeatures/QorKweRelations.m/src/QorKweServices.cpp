// Knowledge services: relation sets, the editor's current document, parameter lookup and magnitudes.
#include "QorKweInternal.h"

namespace {
// Returns a reference to the one stored pointer, so that the setter and the getter share it. The
// pointer holds no reference on the document, which is why GetCurrentDocument checks it with Alive
// before using it.
QorDocument*& CurrentDocument()
{
  static QorDocument* d = nullptr;
  return d;
}

// The document is still in the session.
bool Alive(QorDocument* d)
{
  // The given pointer is only compared with the session's documents and never dereferenced, since
  // it may belong to a document already closed.
  QorSession* s = QorSession::GetPtrSession();
  if (!s || !d) return false;
  for (int i = 1; i <= s->GetDocumentCount(); ++i)
    if (s->GetDocument(i) == d) return true;
  return false;
}
}  // namespace

using namespace QorKwe;

HRESULT QorKweServices::AddToCurrentRelationSet(QorBaseUnknown* iRelation, const QorIParmPublisher_var&)
{
  QorISpecObject_var rel = Spec(iRelation);
  if (!rel || !IsRelation(rel)) return E_FAIL;
  // The set is that of the container holding the relation, not that of the editor's current
  // document.
  QorISpecObject_var set = RelationSetOf(ContainerOf(rel), true);
  QorIRelationSet_var rs(set.Ptr());
  return rs ? rs->AddRelation(rel) : E_FAIL;
}

QorIRelationSet_var QorKweServices::GetRelationSet(QorDocument* iDocument)
{
  QorISpecObject_var set = RelationSetOf(SpecContainerOf(iDocument), true);
  return set ? QorIRelationSet_var(set.Ptr()) : QorIRelationSet_var();
}

QorIRweParmFactory_var QorKweServices::GetFactory(QorDocument* iDocument)
{
  QorIContainer_var c = SpecContainerOf(iDocument);
  return c ? QorIRweParmFactory_var(c.Ptr()) : QorIRweParmFactory_var();
}

QorUnicodeString QorKweServices::GetLastError() { return QorUnicodeString(LastErrorText()); }

// ---------------------------------------------------------------------------------------------
void QorEditorContext::SetCurrentDocument(QorDocument* iDocument) { CurrentDocument() = iDocument; }

QorDocument* QorEditorContext::GetCurrentDocument()
{
  QorDocument* d = CurrentDocument();
  if (d && Alive(d)) return d;
  QorSession* s = QorSession::GetPtrSession();
  int n = s ? s->GetDocumentCount() : 0;
  // Falls back to the last document of the session, so with 3 open it is document 3. The choice is
  // not stored, and with none open the result is null.
  return n ? s->GetDocument(n) : nullptr;
}

QorIRelationSet_var QorEditorContext::RelationSet()
{
  QorDocument* d = GetCurrentDocument();
  return d ? QorKweServices::GetRelationSet(d) : QorIRelationSet_var();
}

// Works on the current document's set, so a relation of another document is not found there and
// gives E_FAIL, as does having no document.
HRESULT QorEditorContext::RemoveFromCurrentRelSet(QorBaseUnknown* iRelation)
{
  QorIRelationSet_var set = RelationSet();
  return set ? set->RemoveRelation(iRelation) : E_FAIL;
}

// ---------------------------------------------------------------------------------------------
QorIRweParm_var QorParmDictionary::FindParm(QorIParmPublisher* iPublisher, const QorUnicodeString& iName,
                                            bool iRecursive)
{
  return iPublisher ? iPublisher->FindParameter(iName, iRecursive ? 1 : 0) : QorIRweParm_var();
}

QorIRweMagnitude_var QorParmDictionary::FindMagnitude(const QorUnicodeString& iName)
{
  QorKweMagnitude m;
  // An unknown name gives an empty handle, which callers must test.
  if (!QorKweUnits::MagnitudeFromName(iName.ToUtf8(), m)) return QorIRweMagnitude_var();
  return MagnitudeObject(m);
}
