#pragma once
// Helpers shared by the modeler's sources.
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QorMf {

inline QorISpecObject_var Spec(QorISpecObject* p) { return QorISpecObject_var(p, QorAdopt); }
inline QorISpecObject_var Spec(QorBaseUnknown* p) { return QorISpecObject_var(p); }

std::string Utf8(const QorUnicodeString& s);
// Ordered features of a body (its descendants).
std::vector<QorISpecObject_var> BodyFeatures(const QorISpecObject_var& iBody);
// Bodies of a part, main body first.
std::vector<QorISpecObject_var> PartBodies(const QorISpecObject_var& iPart);
bool IsBody(const QorISpecObject_var& o);
bool IsShape(const QorISpecObject_var& o);
// The body holding a feature (its father when the father is a body).
QorISpecObject_var BodyOf(const QorISpecObject_var& iFeature);
// Relinks the result chain of a body from its list.
void RelinkBody(const QorISpecObject_var& iBody);
// The output result solid of a shape feature, created on demand.
QorISpecObject_var ResultOut(const QorISpecObject_var& iFeature, bool iCreate);
// Bodies of the result solid a feature's input resolves to.
QorListValQorBaseUnknown_var InputBodies(const QorISpecObject_var& iFeature);
// Removes bodies from their factory.
void DropBodies(const QorListValQorBaseUnknown_var& iBodies, const QorListValQorBaseUnknown_var& iKeep);

// A new instance of the startup of the late type, made from the parent's startup when the container
// has none yet.
QorISpecObject_var MakeIn(const QorIContainer_var& c, const char* type, const char* parent, const char* name);

// Storage of results with the document (QorMfStorage.cpp).
// Runs a write on an object; an object up to date before it (or known to be) stays up to date.
void WriteKeepingState(const QorISpecObject_var& iObject, const std::function<void()>& iWrite,
                       bool iKnownCurrent = false);
// Whether a body is held by a holder's side result (QorMfSetSideResult).
bool HeldAside(const QorBaseUnknown* iBody);
// The bodies iHolder lets go leave the factory, but those a side result or an object of its document still holds.
void DropUnheldBodies(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies);
// A holder's side result goes, nothing stored changed (an object leaving the model, its copy's results dropped);
// its bodies leave the factory unless something still holds them.
void DropSideResult(const QorISpecObject_var& iHolder);
// Writes a holder's result bodies into its stored attribute.
void StoreResult(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies);
// Writes a holder's naming scope (cells of its first body by position).
void StoreScopeText(const QorISpecObject_var& iHolder, QorBody* iBody, QorBrpScope* iScope);
// The stored body and scope of a loaded holder whose scope the former naming rule spelled (kept until
// its result is named again); false, and nothing, when it has none or they were taken already.
bool TakeLegacyScope(const QorISpecObject_var& iHolder, QorBody_var& oBody, QorBaseUnknown_var& oScope);
// Whether a holder still has such a stored body and scope.
bool HasLegacyScope(const QorISpecObject_var& iHolder);
// The identities a B-rep reference stores for its cells, one a line.
std::vector<std::string> StoredIds(const QorISpecObject_var& f);
// The stored body and scope of a holder of a part opened as stored under the rule that ranked a cut's edges among
// the cells no journal records (or the result first made of a holder made when read), kept while the part is open
// when its scope names a cell by a rank; false, and nothing, when it has none.
bool RankedEdgesStore(const QorISpecObject_var& iHolder, QorBody_var& oBody, QorBaseUnknown_var& oScope);
// An edge reference naming a rank of such a store that its holder's result no longer carries: the identities the
// current rule gives its cell there (oIds); false when it names a cell of the result, or none that way.
bool RanksSpelledAsNow(const QorISpecObject_var& iReference, std::vector<std::string>& oIds);
// The stored bodies and scopes the builds of an opened part's former names took so far for the holders of the
// build that sets this holder's result (none once the part's opening is over).
std::vector<std::pair<QorBody_var, QorBaseUnknown_var>> FormerCellsOfItsBuild(const QorISpecObject_var& iHolder);
// Asks the feature owning a holder made when read to bring up to date what making it reads
// (QorIMfResultOnRead::PrepareResult); nothing for any other holder.
void PrepareWhenRead(const QorISpecObject_var& iHolder);
// Makes the results made when read that still have such a stored body and scope and whose builds are current,
// which maps the references to them before a later feature's build resolves one.
void MakeLegacyWhenRead();
// The references to such a holder mapped from its stored cells onto its new result (once; nothing when it has
// none), as naming a new result does.
void MapLegacyScope(const QorISpecObject_var& iHolder, QorBody* iBody, QorBrpScope* iScope);
// Records what an up-to-date feature's build read; false when the feature is not up to date (asked of the engine
// unless the caller knows it current: its update just returned).
bool RecordSignature(const QorISpecObject_var& iFeature, bool iKnownCurrent = false);
// Reads the stored results of a loaded part into its new factory and marks current features up to date.
void RestoreResults(const QorISpecObject_var& iPart, QorGeoFactory* iFactory);

}  // namespace QorMf

// Forgets the build record of a removed feature.
void QorMfForgetBuildRecord(QorBaseUnknown* iObject);
