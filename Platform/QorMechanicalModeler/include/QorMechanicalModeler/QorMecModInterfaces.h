#pragma once
// Interfaces of the part and mechanical modeler: the part, its bodies (tools), mechanical features,
// the procedural view, shape features with their plugs and results, result access, update errors,
// mechanical properties and procedural reports.
//
// Lengths are model millimetres. Handles answered by value carry their own reference; raw interface
// pointers answered by operations carry one reference the caller releases.
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorGeoFactory;
class QorBody;
class QorCell;
class QorBrpScope;
class QorTpkJournalList;
class QorMfErrUpdate;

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
  X(int, IsProcReportOpen, (), (), )                                                                               \
  X(void, EndProcReport, (), (), )                                                                                 \
  X(void, AbandonProcReport, (), (), )                                                                             \
  X(void, PrepareProcReports, (int iCount), (iCount), )
QOR_DECLARE_INTERFACE(QorIMfProcReport, QorBaseUnknown, QorIMfProcReport_OPS)

// A transient reference to cells of a result.
#define QorIBRepAccess_OPS(X)                                                       \
  X(QorISpecObject_var, GetFeature, (), (), )                                       \
  X(HRESULT, GetCells, (QorListPtr<QorCell> & oCells), (oCells), )                  \
  X(QorBrpScope*, GetScope, (), (), )                                               \
  X(QorISpecObject_var, GetGeometricalElement, (), (), )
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
  X(HRESULT, GetCells, (const QorISpecObject_var& iElement, QorListPtr<QorCell>& oCells), (iElement, oCells), )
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
