#pragma once
// Interfaces of the part and mechanical modeler: the part, its bodies (tools), mechanical features,
// the procedural view, shape features with their plugs and results, result access, update errors,
// mechanical properties and procedural reports.
//
// Lengths are model millimetres. Handles answered by value carry their own reference; raw interface
// pointers answered by operations carry one reference the caller releases.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorGeoFactory;
class QorBody;
class QorCell;
class QorBrpScope;
class QorTpkJournalList;
class QorMfErrUpdate;
class QorFace;
class QorBody_var;
class QorMathLine;
class QorSurface;

// Any body of a part: solid body ("MechanicalTool") or geometric set ("WsmTool").
QOR_DECLARE_INTERFACE(QorIBasicTool, QorBaseUnknown, QOR_NO_OPS)
// A shape-design geometric-set body.
QOR_DECLARE_INTERFACE(QorIWsmTool, QorBaseUnknown, QOR_NO_OPS)

// The part feature ("MechanicalPart").
#define QorIPrtPart_OPS(X)                                                      \
  X(QorISpecObject_var, GetCurrentFeature, (), (), )                            \
  X(QorIBasicTool_var, GetCurrentTool, (), (), )                                \
  X(QorIBasicTool_var, GetMainTool, (), (), )                                   \
  X(HRESULT, GetBodies, (QorListValQorISpecObject_var & oBodies), (oBodies), ) \
  X(QorISpecObject_var, CreateBody, (const QorUnicodeString& iName), (iName), )
QOR_DECLARE_INTERFACE(QorIPrtPart, QorBaseUnknown, QorIPrtPart_OPS)

#define QorIPrtManagement_OPS(X) \
  X(HRESULT, SetCurrentFeature, (const QorISpecObject_var& iFeature), (iFeature), )
QOR_DECLARE_INTERFACE(QorIPrtManagement, QorBaseUnknown, QorIPrtManagement_OPS)

// Extension of a part's feature container.
#define QorIPrtContainer_OPS(X)                       \
  X(QorISpecObject_var, GetPart, (), (), )            \
  X(QorGeoFactory*, GetGeometricContainer, (), (), ) \
  X(QorIContainer_var, GetScopeContainer, (), (), )   \
  X(QorIContainer_var, GetSpecContainer, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtContainer, QorBaseUnknown, QorIPrtContainer_OPS)

// Solid bodies only.
#define QorIMechanicalTool_OPS(X)                           \
  X(QorISpecObject_var, GetFirstFeature, (), (), )          \
  X(QorISpecObject_var, GetLastFeature, (), (), )           \
  X(QorISpecAttribute_var, GetResultAttribute, (), (), )    \
  X(QorISpecObject_var, GetResultShapeFeature, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalTool, QorBaseUnknown, QorIMechanicalTool_OPS)

// Every mechanical feature (sketches, planes, shape features, bodies).
#define QorIMechanicalFeature_OPS(X)                                                    \
  X(QorISpecObject_var, GetPart, (), (), )                                              \
  X(QorISpecObject_var, GetMechanicalFather, (), (), )                                  \
  X(HRESULT, SetMechanicalFather, (const QorISpecObject_var& iBody), (iBody), )         \
  X(QorISpecObject_var, GetPreviousFeature, (), (), )                                   \
  X(HRESULT, SetUsedBy, (const QorISpecObject_var& iConsumer), (iConsumer), )           \
  X(QorISpecObject_var, GetUsedBy, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalFeature, QorBaseUnknown, QorIMechanicalFeature_OPS)

// Insertion into and removal from the part's history.
#define QorIPrtProceduralView_OPS(X)                                          \
  X(HRESULT, Insert, (const QorISpecObject_var& iAnchor), (iAnchor), )        \
  X(HRESULT, Remove, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtProceduralView, QorBaseUnknown, QorIPrtProceduralView_OPS)

// In/out plugs asked at insertion.
#define QorIShapeInOutPlugs_OPS(X)                                                                         \
  X(HRESULT, GetInPlugs, (QorListValQorISpecAttribute_var & oIn), (oIn), )                                \
  X(HRESULT, GetOutPlugs, (QorListValQorISpecAttribute_var & oOut), (oOut), )                             \
  X(HRESULT, GetInOutPlugs, (QorListValQorISpecAttribute_var & oIn, QorListValQorISpecAttribute_var & oOut), \
    (oIn, oOut), )                                                                                        \
  X(HRESULT, GetInOutPlugsWith,                                                                           \
    (const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,                              \
     QorListValQorISpecAttribute_var& oOut),                                                              \
    (iAdded, oIn, oOut), )                                                                                \
  X(HRESULT, UpdateAfterInsertion, (const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext), \
    (iPrevious, iNext), )
QOR_DECLARE_INTERFACE(QorIShapeInOutPlugs, QorBaseUnknown, QorIShapeInOutPlugs_OPS)

// Results of a shape feature (never answered by a body).
#define QorIShapeFeatureBody_OPS(X)                                                    \
  X(QorISpecObject_var, GetResultOUT, (), (), )                                        \
  X(int, SetBodyOUT, (const QorBaseUnknown_var& iBody), (iBody), )                     \
  X(int, SetBodyOUT, (QorListValQorBaseUnknown_var * iBodies), (iBodies), )            \
  X(QorListValQorBaseUnknown_var*, GetBodyIN, (const char* iClass), (iClass), )        \
  X(QorListValQorBaseUnknown_var*, GetShape, (const char* iClass), (iClass), )         \
  X(void, SetShape, (const QorBaseUnknown_var& iBody), (iBody), )                      \
  X(QorISpecObject_var, GetPreviousShape, (), (), )                                    \
  X(QorISpecObject_var, GetNextShape, (), (), )                                        \
  X(QorISpecObject_var, GetFeature, (), (), )
QOR_DECLARE_INTERFACE(QorIShapeFeatureBody, QorBaseUnknown, QorIShapeFeatureBody_OPS)

#define QorIShapeFeatureProperties_OPS(X)                                               \
  X(int, IsAContextualFeature, (), (), )                                                \
  X(int, IsAFreeFormFeature, (), (), )                                                  \
  X(QorUnicodeString, GetPolarity, (), (), )                                            \
  X(QorListValQorISpecObject_var, GiveMeYourFavoriteSketches, (), (), )                 \
  X(QorListValQorISpecObject_var, GiveMeYourBRepSpecifications, (), (), )               \
  X(int, HasAnAxis, (const QorBaseUnknown_var& iAxis), (iAxis), )                       \
  X(int, HasAnAxis, (), (), )                                                           \
  X(QorListValQorISpecObject_var, GetBoundingPlane, (), (), )                           \
  X(int, CanBePatterned, (), (), )
QOR_DECLARE_INTERFACE(QorIShapeFeatureProperties, QorBaseUnknown, QorIShapeFeatureProperties_OPS)

// Every feature holding a result (build features, result solids, sketches, B-rep features).
#define QorIGeometricalElement_OPS(X)                                                    \
  X(QorBody*, GetBody, (), (), )                                                          \
  X(QorListValQorBaseUnknown_var, GetBodies, (), (), )                                    \
  X(QorBrpScope*, GetScope, (), (), )                                                     \
  X(HRESULT, SetResult, (const QorListValQorBaseUnknown_var& iBodies), (iBodies), )
QOR_DECLARE_INTERFACE(QorIGeometricalElement, QorBaseUnknown, QorIGeometricalElement_OPS)

// Result access (returned objects carry one reference).
#define QorIResultAccess_OPS(X)                                                        \
  X(HRESULT, GetGeoFeature, (QorISpecObject * *oFeature), (oFeature), )                \
  X(HRESULT, GetResultFeature, (QorISpecObject * *oFeature), (oFeature), )             \
  X(HRESULT, GetSymbol, (QorBaseUnknown * *oSymbol), (oSymbol), )
QOR_DECLARE_INTERFACE(QorIResultAccess, QorBaseUnknown, QorIResultAccess_OPS)
QOR_DECLARE_INTERFACE(QorIMMResultAccess, QorIResultAccess, QOR_NO_OPS)

// Update error attached to a feature.
#define QorIUpdateError_OPS(X)                                          \
  X(HRESULT, SetUpdateError, (QorMfErrUpdate * iError), (iError), )     \
  X(HRESULT, UnsetUpdateError, (), (), )                                \
  X(int, IsInError, (), (), )                                           \
  X(QorMfErrUpdate*, GetUpdateError, (), (), )
QOR_DECLARE_INTERFACE(QorIUpdateError, QorBaseUnknown, QorIUpdateError_OPS)

#define QorIMechanicalProperties_OPS(X) \
  X(int, IsInactive, (), (), )          \
  X(void, Activate, (), (), )           \
  X(void, InActivate, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalProperties, QorBaseUnknown, QorIMechanicalProperties_OPS)

#define QorISlaveGeometry_OPS(X) \
  X(int, IsSlave, (), (), )      \
  X(QorISpecObject_var, IsSlaveTo, (), (), )
QOR_DECLARE_INTERFACE(QorISlaveGeometry, QorBaseUnknown, QorISlaveGeometry_OPS)

// Procedural report of a feature's build: ties the journal of the build to the stored result and
// names its cells (see QorMfNaming.h).
#define QorIMfProcReport_OPS(X)                                                                                    \
  X(HRESULT, CreateProcReport,                                                                                     \
    (const QorListValQorISpecObject_var& iInputs, const QorListValQorUnicodeString& iKeys, int iMode,              \
     const QorISpecObject_var& iTarget),                                                                           \
    (iInputs, iKeys, iMode, iTarget), )                                                                            \
  X(QorTpkJournalList*, GetProcJournal, (), (), )                                                                  \
  X(HRESULT, SetProcJournal, (QorTpkJournalList * iJournal), (iJournal), )                                         \
  X(HRESULT, StoreProcReport, (QorBody * iBody, int iNewShape, int iDestination), (iBody, iNewShape, iDestination), ) \
  X(HRESULT, StoreProcReport, (QorBody * iBody, int iNewShape, int iDestination, const QorISpecObject_var& iTarget), \
    (iBody, iNewShape, iDestination, iTarget), )                                                                   \
  X(HRESULT, StoreProcReport,                                                                                      \
    (QorBody * iBody, const QorListValQorISpecObject_var& iExtraInputs, const QorListValQorUnicodeString& iExtraKeys, \
     int iDestination, const QorISpecObject_var& iTarget),                                                         \
    (iBody, iExtraInputs, iExtraKeys, iDestination, iTarget), )                                                    \
  X(int, IsProcReportOpen, (), (), )                                                                               \
  X(void, EndProcReport, (), (), )                                                                                 \
  X(void, AbandonProcReport, (), (), )                                                                             \
  X(void, PrepareProcReports, (int iCount), (iCount), )
QOR_DECLARE_INTERFACE(QorIMfProcReport, QorBaseUnknown, QorIMfProcReport_OPS)

// The maker of a result stored to be made when read (QorMfStoreResultWhenRead), served by the feature whose
// build stored it (the father of its result solid). MakeResult answers the holder's bodies and the scope
// naming the first (one reference, the caller's; null when it names nothing); it changes nothing of the
// document. E_FAIL when it cannot make them: the holder then holds no result. PrepareResult brings up to date
// what MakeResult reads, within the update that stored the holder (the part's update calls it after each
// feature), so that a later read builds nothing.
#define QorIMfResultOnRead_OPS(X)                                                                                 \
  X(HRESULT, MakeResult,                                                                                          \
    (const QorISpecObject_var& iHolder, QorListValQorBaseUnknown_var& oBodies, QorBrpScope*& oScope),             \
    (iHolder, oBodies, oScope), )                                                                                 \
  X(HRESULT, PrepareResult, (const QorISpecObject_var& iHolder), (iHolder), )
QOR_DECLARE_INTERFACE(QorIMfResultOnRead, QorBaseUnknown, QorIMfResultOnRead_OPS)

// A transient reference to cells of a result.
// GetAdjacentCells: the cells of that dimension of the same result next to the access's cell (its
// boundary below, the cells using it above, the neighbours sharing a boundary at its own dimension).
// Decode: the accesses to the cells of another element's result that carry all the names of this
// cell (mode 2 is the one used).
#define QorIBRepAccess_OPS(X)                                                                         \
  X(QorISpecObject_var, GetFeature, (), (), )                                                         \
  X(HRESULT, GetCells, (QorListPtr<QorCell> & oCells), (oCells), )                                    \
  X(QorBrpScope*, GetScope, (), (), )                                                                 \
  X(QorISpecObject_var, GetGeometricalElement, (), (), )                                              \
  X(HRESULT, GetAdjacentCells, (int iDimension, QorListPtr<QorCell>& oCells), (iDimension, oCells), )  \
  X(HRESULT, Decode, (const QorISpecObject_var& iElement, int iMode, QorListValQorBaseUnknown_var& oAccesses), \
    (iElement, iMode, oAccesses), )
QOR_DECLARE_INTERFACE(QorIBRepAccess, QorBaseUnknown, QorIBRepAccess_OPS)
QOR_DECLARE_INTERFACE(QorIRSur, QorIBRepAccess, QOR_NO_OPS)
QOR_DECLARE_INTERFACE(QorIREdge, QorIBRepAccess, QOR_NO_OPS)

// Featurisation of an access into a persistent B-rep feature (the caller updates it).
#define QorIFeaturize_OPS(X)                                                                              \
  X(QorISpecObject_var, Featurize, (int iMode), (iMode), )                                                \
  X(QorISpecObject_var, FeaturizeIn, (const QorBaseUnknown_var& iContext, const QorBaseUnknown_var& iSecond), \
    (iContext, iSecond), )
QOR_DECLARE_INTERFACE(QorIFeaturize, QorBaseUnknown, QorIFeaturize_OPS)

// A B-rep feature (face, edge or vertex reference).
#define QorIMfBRep_OPS(X)                                                                                      \
  X(QorBody*, GetBody, (), (), )                                                                               \
  X(QorISpecObject_var, GetGeometricalElement, (), (), )                                                       \
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells), (iElement, oCells), ) \
  X(HRESULT, GetAdjacentSurfaces, (const QorISpecObject_var& iElement, QorListValQorBaseUnknown_var& oFaces),    \
    (iElement, oFaces), )
QOR_DECLARE_INTERFACE(QorIMfBRep, QorBaseUnknown, QorIMfBRep_OPS)

// Face reference: resolution after upstream rebuilds.
#define QorIMfRsur_OPS(X)                                                                                      \
  X(int, IsResolvable, (const QorISpecObject_var& iElement), (iElement), )                                     \
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells), (iElement, oCells), )
QOR_DECLARE_INTERFACE(QorIMfRsur, QorBaseUnknown, QorIMfRsur_OPS)

// Edge reference with orientations and a sameness test.
#define QorIMfRedge_OPS(X)                                                                                      \
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells, QorRawCollint& oOrient), \
    (iElement, oCells, oOrient), )                                                                              \
  X(int, IsSame, (const QorBaseUnknown_var& iOther), (iOther), )                                                \
  X(int, IsResolvable, (const QorISpecObject_var& iElement), (iElement), )
QOR_DECLARE_INTERFACE(QorIMfRedge, QorBaseUnknown, QorIMfRedge_OPS)

// Cells of an element descending from this feature's creations; named items ("Top", "Bottom").
#define QorIMfGeometryAccess_OPS(X)                                                                               \
  X(HRESULT, GetContributedCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells),              \
    (iElement, oCells), )                                                                                         \
  X(HRESULT, GetNamedCells, (const QorUnicodeString& iName, const QorISpecObject_var& iElement,                   \
                             QorListPtr<QorCell>& oCells),                                                        \
    (iName, iElement, oCells), )
QOR_DECLARE_INTERFACE(QorIMfGeometryAccess, QorBaseUnknown, QorIMfGeometryAccess_OPS)

// The features whose results created a referenced cell, in the order of its grandfathers.
#define QorIMove_OPS(X) X(HRESULT, GetFeatures, (QorListValQorISpecObject_var & oFeatures), (oFeatures), )
QOR_DECLARE_INTERFACE(QorIMove, QorBaseUnknown, QorIMove_OPS)

// A featurised face: its first resolved face and that face's surface (null when not resolvable).
#define QorIMfFsur_OPS(X)                      \
  X(QorFace*, GetFirstFace, (), (), )          \
  X(QorSurface*, GetFirstSurface, (), (), )
QOR_DECLARE_INTERFACE(QorIMfFsur, QorBaseUnknown, QorIMfFsur_OPS)

// An edge reference into a wire body (a sketch result).
#define QorIMfWireRedge_OPS(X)                                                                                  \
  X(int, IsResolvable, (const QorISpecObject_var& iElement), (iElement), )                                      \
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells), (iElement, oCells), )
QOR_DECLARE_INTERFACE(QorIMfWireRedge, QorBaseUnknown, QorIMfWireRedge_OPS)

// An edge feature.
#define QorIMfFedge_OPS(X) \
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells), (iElement, oCells), )
QOR_DECLARE_INTERFACE(QorIMfFedge, QorBaseUnknown, QorIMfFedge_OPS)

// Geometry of a support feature: the surfaces of its resolved faces.
#define QorIMfGeom_OPS(X) X(HRESULT, GetSurfaces, (QorListPtr<QorSurface> & oSurfaces), (oSurfaces), )
QOR_DECLARE_INTERFACE(QorIMfGeom, QorBaseUnknown, QorIMfGeom_OPS)

// The plain input and output of a shape feature in the current context: the "ResultIN"/"ResultOUT"
// attributes, the result features they hold (input: the one its linked source holds) and their single
// bodies.
#define QorIShapeInOutAccess_OPS(X)                                                                       \
  X(HRESULT, GetFeatureInOnCurrentContext, (QorISpecObject_var & oFeature), (oFeature), )                 \
  X(HRESULT, GetFeatureOutOnCurrentContext, (QorISpecObject_var & oFeature), (oFeature), )                \
  X(HRESULT, GetBodyInOnCurrentContext, (QorBody_var & oBody), (oBody), )                                 \
  X(HRESULT, GetBodyOutOnCurrentContext, (QorBody_var & oBody), (oBody), )                                \
  X(HRESULT, GetAttributeInOnCurrentContext, (QorISpecAttribute_var & oAttribute), (oAttribute), )        \
  X(HRESULT, GetAttributeOutOnCurrentContext, (QorISpecAttribute_var & oAttribute), (oAttribute), )       \
  X(HRESULT, GetAttributesInOnCurrentContext, (QorListValQorISpecAttribute_var & oAttributes), (oAttributes), ) \
  X(HRESULT, GetAttributesOutOnCurrentContext, (QorListValQorISpecAttribute_var & oAttributes), (oAttributes), )
QOR_DECLARE_INTERFACE(QorIShapeInOutAccess, QorBaseUnknown, QorIShapeInOutAccess_OPS)

// Activity of features that pass it on to their components.
#define QorIMechanicalActivity_OPS(X) \
  X(HRESULT, Activate, (), (), )      \
  X(HRESULT, Deactivate, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalActivity, QorBaseUnknown, QorIMechanicalActivity_OPS)

// A boolean-operation feature of a body and the body it brings in.
#define QorIPrtBooleanOperation_OPS(X) X(QorISpecObject_var, GetBroughtBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtBooleanOperation, QorBaseUnknown, QorIPrtBooleanOperation_OPS)

// A feature imported from another document (a copy with link): its source and the state of the link.
// IsSynchronized answers 1 while the copy matches its source, 0 when the link has to be updated.
#define QorIMechanicalImport_OPS(X)                                             \
  X(QorBaseUnknown_var, GetSource, (), (), )                                    \
  X(QorUnicodeString, GetSourceDocumentName, (), (), )                          \
  X(HRESULT, SetSource, (const QorBaseUnknown_var& iSource), (iSource), )       \
  X(int, IsLinkActive, (), (), )                                                \
  X(HRESULT, SetLinkActive, (int iActive), (iActive), )                         \
  X(int, IsSynchronized, (), (), )                                              \
  X(HRESULT, Synchronize, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalImport, QorBaseUnknown, QorIMechanicalImport_OPS)

// The visualisation group of a shape-design body (the bodies shown or hidden together with it).
// IsCollapsed answers 1 while the group is shown collapsed in the tree, 0 when expanded.
#define QorIVisuGroupManage_OPS(X)                      \
  X(QorISpecObject_var, GetGroup, (), (), )             \
  X(int, IsCollapsed, (), (), )                         \
  X(HRESULT, SetCollapsed, (int iCollapsed), (iCollapsed), )
QOR_DECLARE_INTERFACE(QorIVisuGroupManage, QorBaseUnknown, QorIVisuGroupManage_OPS)

// The visible feature that stands for a hidden element (a component answers its father).
#define QorIMfHiddenGeomElt_OPS(X) X(HRESULT, GetVisibleFeature, (QorISpecObject_var & oFeature), (oFeature), )
QOR_DECLARE_INTERFACE(QorIMfHiddenGeomElt, QorBaseUnknown, QorIMfHiddenGeomElt_OPS)

// The feature(s) a hidden tool belongs to.
#define QorIMfShapeAccess_OPS(X) X(int, GetShapeFeatures, (QorListValQorISpecObject_var & oFeatures), (oFeatures), )
QOR_DECLARE_INTERFACE(QorIMfShapeAccess, QorBaseUnknown, QorIMfShapeAccess_OPS)

// Tells the mechanical UI that an object's state changed (the argument is 0).
#define QorIMMNotifier_OPS(X) X(HRESULT, NotifyChange, (int iWhat), (iWhat), )
QOR_DECLARE_INTERFACE(QorIMMNotifier, QorBaseUnknown, QorIMMNotifier_OPS)

// QorIAlias (QorSpecInterfaces.h) on mechanical features: the string attribute under
// QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias() when set and not empty, else the feature's name; SetAlias
// writes that attribute (an empty text clears it).

// The specifications a feature derives from (its sketches); shown by the tree. Default for shape
// features: their favourite sketches.
#define QorIAncestry_OPS(X) X(QorListValQorBaseUnknown_var, GetAncestry, (), (), )
QOR_DECLARE_INTERFACE(QorIAncestry, QorBaseUnknown, QorIAncestry_OPS)

// Tree view of a feature's external elements.
#define QorIExternalView_OPS(X)                                                                           \
  X(HRESULT, GetExternalInputs, (const QorListValQorISpecObject_var& iInputs, QorListValQorISpecObject_var& oExternal), \
    (iInputs, oExternal), )                                                                               \
  X(QorListValQorISpecObject_var, GetFavoriteSpecifications, (), (), )                                    \
  X(QorISpecObject_var, GetOutputFeature, (const QorListValQorISpecObject_var& iView), (iView), )
QOR_DECLARE_INTERFACE(QorIExternalView, QorBaseUnknown, QorIExternalView_OPS)

// Turns a generative feature into plain features.
#define QorIIsolate_OPS(X) X(int, Isolate, (), (), )
QOR_DECLARE_INTERFACE(QorIIsolate, QorBaseUnknown, QorIIsolate_OPS)

// Additional axes of a generated feature for a named request ("Unfolded": the flattened position); the
// lines are new, the caller deletes them. 0 (S_OK) on success.
#define QorIGenFeatureRequest_OPS(X)                                                                   \
  X(HRESULT, GetAdditionalAxis, (const QorUnicodeString& iRequest, QorListPtr<QorMathLine>& oAxes), \
    (iRequest, oAxes), )
QOR_DECLARE_INTERFACE(QorIGenFeatureRequest, QorBaseUnknown, QorIGenFeatureRequest_OPS)

// Hook of a late type asked when an access is turned into its feature: S_OK with a feature (one
// reference) replaces the raw feature; during the call the access answers the raw feature.
#define QorIDecodeMethod_OPS(X)                                                                     \
  X(HRESULT, DecodeFeature, (QorIBRepAccess * iAccess, QorISpecObject * *oFeature), (iAccess, oFeature), )
QOR_DECLARE_INTERFACE(QorIDecodeMethod, QorBaseUnknown, QorIDecodeMethod_OPS)
#pragma GCC visibility pop
