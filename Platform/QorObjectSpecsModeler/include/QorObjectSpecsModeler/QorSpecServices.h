#pragma once
// Startups, tags, batch update, references and instances.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <functional>
#include <vector>

class QorMfErrUpdate;

// A startup of the container (its own startups first, then those of the catalogues open in it, in
// opening order) whose name and type equal the texts; queried for iInterface. One reference; null
// when none.
QorISpecObject* FindStartUp(const char* iInterface, const QorUnicodeString& iName, const QorUnicodeString& iType,
                            const QorIContainer_var& iContainer);

// Creates a startup (feature type) in the container. The parent is the given startup, else the
// startup of type iParentType found in the container, else none. The new type inherits the parent's
// attributes and is declared as a late type deriving the parent type. A name the container already
// has answers the existing startup when type and parent agree, and raises QorInternalError otherwise.
// One reference.
QorISpecObject* CreateStartUp(const QorUnicodeString& iName, const QorUnicodeString& iType, const char* iInterface,
                              const QorIContainer_var& iContainer, const QorUnicodeString& iParentType,
                              const QorISpecObject_var& iParent);

// Removes a startup from its container: E_FAIL for an object that is no startup, a startup with
// instances, or one another startup derives from. Lets a caller take back the startups of a family it
// could not finish.
HRESULT QorSpecRemoveStartUp(const QorISpecObject_var& iStartUp);

// Updates every listed object once, in list order, in one update pass. Answers 0.
int QorSpecObjectBatchUpdate(const QorListValQorISpecObject_var& iObjects, const QorIDomain_var& iDomain);

// Persistent tag of an object in its container (0 for an object outside any container).
unsigned int QorMfGetDiezele(QorBaseUnknown* iObject);
// The object of that tag in the container the context designates (a container, or any object of it);
// null when absent or deleted. One reference.
QorISpecObject* QorMfFindSpecObject(unsigned int iTag, QorBaseUnknown* iContext);

// A new instance copy of a reference object in a container: its reference is iReference, its
// attributes hold the reference's values (references kept, owned objects replaced by their own
// instance copies), and every object aggregated under the reference gets an instance copy under it.
// One reference.
QorISpecObject* QorSpecInstantiateReference(const QorISpecObject_var& iReference, const QorIContainer_var& iContainer,
                                            const QorUnicodeString& iName);
// The direct instances of a reference object in creation order; null when it has none.
QorListValQorISpecObject_var* QorSpecListAllInstances(const QorISpecObject_var& iReference);

// The members of the container holding the object among their implementation values
// (SetImplementationValue), deleted members excepted; in no particular order.
QorListValQorISpecObject_var QorSpecListImplementationHolders(const QorIContainer_var& iContainer,
                                                              QorBaseUnknown* iValue);

// Update errors attached to features: the engine attaches a copy of the update error a feature's
// build throws and clears it at its next successful build. The error stays owned by the feature.
QorMfErrUpdate* QorSpecGetUpdateError(QorBaseUnknown* iFeature);
// Attaches a copy of the error (null clears).
void QorSpecSetUpdateError(QorBaseUnknown* iFeature, QorMfErrUpdate* iError);

// Change stamps of the update engine, on one process-wide clock: when the object last changed (a value
// or link of its own, undo and redo included, or SetUpToDate(0)), and when it was last built (0 = never).
// Both 0 for an object outside the engine.
unsigned long long QorSpecGetChangeStamp(QorBaseUnknown* iObject);
unsigned long long QorSpecGetBuildStamp(QorBaseUnknown* iObject);
// Moves whenever a link changes without its holder's change stamp: links to a closing document made
// unresolved, unresolved links resolved when their document comes. What is read through links and kept
// against change stamps is read again when it moves.
unsigned long long QorSpecGetLinkEpoch();
// Whether the object holds the attribute's value itself (the attribute is its own and not linked to another
// object's): the object's change stamp then tells when the value changes.
bool QorSpecHoldsOwnValue(QorBaseUnknown* iObject, const QorUnicodeString& iName);

// Adds a hook told of each object that leaves the model of a document that stays, for good, while the object is
// still alive and holds its implementation values: deleted outside any undo step, the step that deleted it
// dropped from the undo log, or the undone step that created it dropped with the redo history. A library drops
// there what it keeps for the object (a closing document's objects are left to its closing hooks). A hook
// changes no model object.
void QorSpecAddDisposalHook(void (*iHook)(QorBaseUnknown* iObject));

// An object's children in position order (its descendants, null where a position holds no object), as the
// objects themselves with no reference taken: valid while they stay its children, which its change stamp
// tells (adding, removing or moving a child changes it). False for an object outside the engine.
bool QorSpecPeekChildren(QorBaseUnknown* iFather, std::vector<QorBaseUnknown*>& oChildren);

// What the update engine counts as the object's dependencies (its father and his fathers never), in the
// order of its attributes; empty for an object outside the engine.
QorListValQorISpecObject_var QorSpecListDependencies(QorBaseUnknown* iObject);

// Objects of this type (or a sub-type) are dependencies of every feature that holds them in, or
// reads them through, any attribute whatever its quality (knowledge parameters).
void QorSpecDeclareDependencyType(const QorUnicodeString& iType);

// Narrow reads. Objects of a wide-output type (or a sub-type) hold outputs that only some of their fathers'
// readers read: a build of such a father after a change of nothing but its wide-output children (and their
// children) leaves its narrow outputs as they were. Objects of a narrow-reader type read only the narrow
// outputs of what they depend on, so such a build leaves them current. A value or link of the father's own
// that changes, any other dependency of his that changes, or the father marked built from outside the engine
// (SetUpToDate(1)) changes his narrow outputs too.
void QorSpecDeclareWideOutputType(const QorUnicodeString& iType);
void QorSpecDeclareNarrowReaderType(const QorUnicodeString& iType);

// Updates an object as its Update does, then runs a caller's step in the same update pass: what the update
// built or found current answers the step at once, without a walk of what it reads. A relaunch runs both
// again in a new pass. An object already current runs the step alone; inside an update, both run in it.
void QorSpecUpdateThen(const QorISpecObject_var& iObject, const QorIDomain_var& iDomain,
                       const std::function<void()>& iThen);

// Within its scope, the updates asked from outside any update share one pass while nothing read by an object
// that pass updated changes: each walks only what the ones before it did not update (a part's features updated
// one after another walk the part once, not once per feature). Such a change, an error or a relaunch gives the
// next update a pass of its own, which asks everything it depends on again. Scopes may nest.
class QorSpecUpdateSeries
{
public:
  QorSpecUpdateSeries();
  ~QorSpecUpdateSeries();
  QorSpecUpdateSeries(const QorSpecUpdateSeries&) = delete;
  QorSpecUpdateSeries& operator=(const QorSpecUpdateSeries&) = delete;
};
#pragma GCC visibility pop
