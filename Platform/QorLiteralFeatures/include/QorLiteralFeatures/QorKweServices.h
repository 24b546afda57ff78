#pragma once
// Knowledge services: relation sets of the editor, parameter lookup by name, magnitudes.
#pragma GCC visibility push(default)
#include "QorLiteralFeatures/QorKweInterfaces.h"

class QorDocument;

class QorKweServices {
public:
  // Appends a relation (or design table) to the relation set of its own document. The publisher is
  // recorded nowhere (an empty one is accepted). E_FAIL when the object is not a relation.
  static HRESULT AddToCurrentRelationSet(QorBaseUnknown* iRelation, const QorIParmPublisher_var& iPublisher);
  // The relation set of a document (made on first request); empty for a document without a feature
  // container.
  static QorIRelationSet_var GetRelationSet(QorDocument* iDocument);
  // The factory of a document's specification container.
  static QorIRweParmFactory_var GetFactory(QorDocument* iDocument);
  // A publisher of any feature or container: its own QorIParmPublisher when it answers one, else a
  // publisher object built over it. Empty for null.
  static QorIParmPublisher_var GetPublisher(QorBaseUnknown* iObject);
  // Why the last factory creation or relation activation failed (empty after a success).
  static QorUnicodeString GetLastError();
};

// The editor's context. Headless sessions make a document current with SetCurrentDocument; without one,
// the most recently loaded or created document of the session is current.
class QorEditorContext {
public:
  static void SetCurrentDocument(QorDocument* iDocument);
  static QorDocument* GetCurrentDocument();
  // The relation set of the current document; empty when there is no document.
  static QorIRelationSet_var RelationSet();
  // Takes a relation out of the current document's relation set.
  static HRESULT RemoveFromCurrentRelSet(QorBaseUnknown* iRelation);
};

class QorParmDictionary {
public:
  // The first parameter named iName among those the publisher publishes, in aggregation order
  // (iRecursive: also under the objects aggregated under it). Empty when none.
  static QorIRweParm_var FindParm(QorIParmPublisher* iPublisher, const QorUnicodeString& iName, bool iRecursive);
  // "LENGTH", "ANGLE", "REAL", "INTEGER", "BOOLEAN", "STRING"; empty for another name.
  static QorIRweMagnitude_var FindMagnitude(const QorUnicodeString& iName);
};
#pragma GCC visibility pop
