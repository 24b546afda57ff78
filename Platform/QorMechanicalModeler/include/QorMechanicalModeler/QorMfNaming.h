#pragma once
// Naming scopes and B-rep references.
//
// A scope names the cells of one stored result: each cell has the identities of the creation nodes
// it descends from (its grandfathers). An identity is stable across rebuilds: the creating feature's
// tag, the creation's information number (its label: "1" bottom/start cap, "2" top/end cap, "0" side),
// the identities of what it was made from, and a rank among equal keys (by geometry). A B-rep
// reference stores the identities of its cell and resolves, in a later result, to the cells whose
// identities contain them all; none means the element disappeared (not resolvable, no error).
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMathematics/QorMathPoint.h"
#include "Kernbase/QorPointerTable.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QorGeometry;

class QorBrpScope : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorBrpScope)
public:
  // A cell's identities, shared by every scope that names the cell alike (a result's scope takes the
  // lists of the cells it carries over from its input's scope, not copies).
  using Identities = std::shared_ptr<const std::vector<std::string>>;
  using NodeMap = QorPointerMap<QorCell, Identities>;
  QorBrpScope() = default;
  int GetNbNodes() const { return int(_ids.size()); }
  // Grandfather identities of a cell (empty when the scope does not name it).
  std::vector<std::string> GetIdentities(const QorCell* iCell) const;
  // The same, shared: null when the scope does not name the cell.
  Identities SharedIdentities(const QorCell* iCell) const;
  // The same, read in place (an empty list when the scope does not name the cell): valid until the scope
  // names the cell again.
  const std::vector<std::string>& IdentitiesOf(const QorCell* iCell) const;
  // Labels of the cell's grandfathers.
  std::vector<std::string> GetLabels(const QorCell* iCell) const;
  void Set(const QorCell* iCell, std::vector<std::string> iIds);
  void Share(const QorCell* iCell, Identities iIds);
  // Room for that many cells named without growing.
  void Reserve(std::size_t iCells) { _ids.reserve(iCells); }
  const NodeMap& Nodes() const { return _ids; }
  unsigned int GetCreatingTag() const { return _tag; }
  void SetCreatingTag(unsigned int t) { _tag = t; }

private:
  NodeMap _ids;
  unsigned int _tag = 0;
};

// The scope of a feature's stored result (null when none).
QorBrpScope* QorMfFindScopeOf(QorBaseUnknown* iFeature);
// Deletes it (a feature without scope: no-op).
void QorMfDeleteScope(const QorIContainer_var& iScopeContainer, const QorISpecObject_var& iFeature);
// The feature whose build created the scope.
QorISpecObject_var QorMfFindFeature(QorBrpScope* iScope, QorBaseUnknown* iContext);
// Names a result stored by a feature's build from its journal and the scopes of its inputs. A created
// cell is named "T<feature>|<info>|(source)...#N": N ranks it among the cells of the same key by their
// geometric signatures (the trace order only breaks exact ties), so that the same part gives the same
// names whatever order its pieces were made, fused or listed in. A cell no journal item records and no input
// holds is keyed "T<feature>||" (but see QorMfCutNaming).
void QorMfNameResult(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal);
// The scope QorMfNameResult would store for a result made from the results of iInputs (their scopes name
// the cells taken over; created cells are keyed by iFeature), kept by the caller (one reference) and
// stored nowhere: a part assembled from a feature's pieces is named this way. Null without a result.
QorBrpScope* QorMfMakeScope(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal,
                            const QorListValQorISpecObject_var& iInputs);
// While it lives, the results named for a cutting feature (QorMfNameResult, QorMfMakeScope, its proc reports) key
// each edge that no journal item records, or that is kept from such cells only (the cut's tool edges: a through cut
// touches the material only at its ends), by the identities of the faces it lies between,
// "T<feature>||(face)(face)#N", as the edge the cut makes where those faces cross: the cut names its edges alike
// whether its tool is as deep as the material or deeper.
class QorMfCutNaming {
public:
  explicit QorMfCutNaming(const QorISpecObject_var& iFeature);
  ~QorMfCutNaming();
  QorMfCutNaming(const QorMfCutNaming&) = delete;
  QorMfCutNaming& operator=(const QorMfCutNaming&) = delete;

private:
  unsigned int _tag;
};
// The holder takes another's result as it stands: the same bodies, named by the same scope (a view a build
// adds nothing to). False, nothing changed, when the other holds no single named body.
bool QorMfPassResultOn(const QorISpecObject_var& iHolder, const QorISpecObject_var& iFrom);
// Names given cells explicitly (a sketch names its edges by their 2D elements).
void QorMfNameCells(const QorISpecObject_var& iHolder, QorBody* iBody,
                    const std::vector<std::pair<QorCell*, std::string>>& iNames);
// A B-rep access to a cell of an element's result (a face answers QorIRSur, an edge QorIREdge).
QorIBRepAccess_var QorBRepDecode(const QorIContainer_var& iContainer, QorCell* iCell,
                                 const QorISpecObject_var& iElement);
// Cells of an owner's named item ("Top", "Bottom") in an element's result.
HRESULT QorBRepDecodeNamed(const QorISpecObject_var& iOwner, const QorUnicodeString& iName,
                           const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells);

// Whether a B-rep reference (MfBRepFace, MfBRepEdge, MfBRepVertex) names no cell: it is marked lost
// ("_MfLost"), or the result it is resolved in (iContext's, else its element's) holds a body where no cell
// carries its identities. A reference whose result holds no body yet is not lost. oWhat, when given, names
// what it named: "a face of Bend.2 (T12|...)".
bool QorMfIsLostReference(const QorISpecObject_var& iReference, const QorISpecObject_var& iContext,
                          std::string* oWhat = nullptr);
// The feature of a body an object belongs to (itself, or the one its fathers lead to): the one the user sees and
// whose errors show; the object itself when no body holds it.
QorISpecObject_var QorMfShownFeature(const QorISpecObject_var& iObject);
// Whether a feature reads B-rep references marked lost ("_MfLost"): held through any attribute by the feature, by
// an object aggregated under it, or by a sketch they hold (its support). oWhat names what they named, in the
// order met, each once. False when there is none.
bool QorMfReadsLostReference(const QorISpecObject_var& iFeature, std::string* oWhat = nullptr);
// What a B-rep reference names, as users read it: "a face of Bend.2 (<its first identity>)".
std::string QorMfReferenceText(const QorISpecObject_var& iReference);
// The text of the error of a feature reading a reference that names no cell (iWhat: QorMfReferenceText).
std::string QorMfLostReferenceDiagnostic(const QorISpecObject_var& iFeature, const std::string& iWhat);

// An access to a cell of a result body (the feature holding that body is searched in the container).
QorIBRepAccess_var QorBRepDecode(const QorIContainer_var& iContainer, QorCell* iCell, QorBody* iBody);
// Accesses to the cells of an owner's named item ("Top", "Bottom") in an element's result.
QorListValQorBaseUnknown_var QorBRepDecode(const QorISpecObject_var& iOwner, const QorUnicodeString& iName,
                                           const QorISpecObject_var& iElement);
// Accesses to the cells the owner generated from a cell of one of its inputs (key MfKeyExtrudedFrom:
// the faces swept from a profile edge), in an element's result.
QorListValQorBaseUnknown_var QorBRepDecode(const QorISpecObject_var& iOwner, const QorUnicodeString& iKey,
                                           QorCell* iInputCell, const QorISpecObject_var& iElement);
// A cell decoded in the naming scope of a given feature's result.
QorIBRepAccess_var QorBRepDecodeInScope(const QorIContainer_var& iScopeContainer, QorCell* iCell,
                                        const QorISpecObject_var& iFeature);

// The geometric signature of a cell (or of a curve, a point): dimension (higher first), geometry type,
// measure (length, area, volume) and centre of mass. Unknown when the object has no shape.
struct QorMfSignature {
  bool known = false;
  int dim = -1, type = -1;
  double measure = 0.0;
  QorMathPoint centre;
};
QorMfSignature QorMfSignatureOf(const QorGeometry* iObject);
// -1, 0 or 1: the order of two signatures, measures and centres compared to a tolerance relative to
// iSize (a part's size: QorMfSignatureSize of its body, the diagonal of its box).
int QorMfCompareSignatures(const QorMfSignature& iA, const QorMfSignature& iB, double iSize);
double QorMfSignatureSize(QorBody* iBody);
// The order of signatures that ranks cells (the indices of iSignatures, first to last): known ones first, faces
// before edges, by type, then measure and centre (x, y, z) each compared to the tolerance of QorMfCompareSignatures,
// values within it of one another taken as one, so that rounding noise below it never reorders; the exact values,
// then the given order, break what remains.
std::vector<size_t> QorMfSignatureOrder(const std::vector<QorMfSignature>& iSignatures, double iSize);
// While one lives, the namings made on its thread keep the signatures they measure for the namings after them
// (results named one after the other from the same cells, as a feature's views, measure those cells once). The
// first of nested ones keeps them; the signatures go with it.
class QorMfSignaturesKept {
public:
  QorMfSignaturesKept();
  ~QorMfSignaturesKept();
  QorMfSignaturesKept(const QorMfSignaturesKept&) = delete;
  QorMfSignaturesKept& operator=(const QorMfSignaturesKept&) = delete;

  struct Signatures;

private:
  Signatures* _kept = nullptr;
};

class QorMfTopoServices {
public:
  // A temporary body, in the cells' geometry factory, holding the given cells (one domain per
  // dimension met); the caller removes it. Null without cells.
  static QorBody* CreateInternalBody(const QorListPtr<QorCell>& iCells);
};

// Cells of a body next to a cell: its boundary below, the cells using it above, the neighbours
// sharing a boundary at its own dimension.
void QorMfAdjacentCells(QorCell* iCell, QorBody* iBody, int iDimension, QorListPtr<QorCell>& oCells);
#pragma GCC visibility pop
