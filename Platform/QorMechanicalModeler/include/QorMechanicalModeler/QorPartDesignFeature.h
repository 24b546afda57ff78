#pragma once
// Part-design features: pad, pocket, rectangular and circular patterns, sites and profiles.
//
// Pad and pocket extrude the closed contours of their profile (a sketch) along the profile plane's
// normal between -second and +first length; the pad unites the prism with its input result, the
// pocket removes it. A pattern repeats its item's tool at every built instance of its grid except the
// item's own position and applies it with the item's polarity.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMathematics/QorMathCurves.h"

class QorCurve;

// A profile: ordered elements (sketches first) and their closed contours.
#define QorIPrtProfile_OPS(X)                                                                                  \
  X(int, GetElementCount, (), (), )                                                                            \
  X(QorISpecObject_var, GetElement, (int iPosition), (iPosition), )                                            \
  X(HRESULT, AddElement, (const QorISpecObject_var& iElement), (iElement), )                                   \
  X(int, GetContourCount, (), (), )                                                                            \
  X(HRESULT, GetContour, (int iPosition, QorListPtr<QorCell>& oEdges, QorRawCollint& oOrientations, int& oCount), \
    (iPosition, oEdges, oOrientations, oCount), )                                                              \
  X(HRESULT, GetProfilePlane, (QorMathPlane & oPlane), (oPlane), )                                             \
  X(QorBody*, GetProfileBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtProfile, QorBaseUnknown, QorIPrtProfile_OPS)

// An axis feature ("PrtAxis"): origin and direction (model mm). With a referenced profile and no
// direction set explicitly, the direction is the profile plane's normal.
#define QorIPrtAxis1_OPS(X)                                                            \
  X(HRESULT, GetOrigin, (QorMathPoint & oOrigin), (oOrigin), )                         \
  X(HRESULT, GetDirection, (QorMathVector & oDirection), (oDirection), )               \
  X(HRESULT, SetOrigin, (const QorMathPoint& iOrigin), (iOrigin), )                    \
  X(HRESULT, SetDirection, (const QorMathDirection& iDirection), (iDirection), )       \
  X(HRESULT, Reverse, (), (), )                                                        \
  X(HRESULT, SetReference, (const QorISpecObject_var& iProfile), (iProfile), )
QOR_DECLARE_INTERFACE(QorIPrtAxis1, QorBaseUnknown, QorIPrtAxis1_OPS)

// A limit of a prism ("PrtPrismLimit"), aggregated under its feature. Types: 0 length, 3 up to a plane
// (plane feature or planar face), 4 up to a surface (face feature or plane). For types 3 and 4 the
// limiting element resolves to its geometry (a plane when planar), its cells and their body.
// Propagation: 0 the given cells only, 1 tangent-continuous faces added.
#define QorIPrismLimit_OPS(X)                                                                 \
  X(HRESULT, SetType, (int iType), (iType), )                                                 \
  X(int, GetType, (), (), )                                                                   \
  X(HRESULT, SetLength, (double iLength), (iLength), )                                        \
  X(double, GetLength, (), (), )                                                              \
  X(HRESULT, SetLimitingElement, (const QorISpecObject_var& iElement), (iElement), )          \
  X(QorISpecObject_var, GetLimitingElement, (), (), )                                         \
  X(int, GetPropagationType, (), (), )                                                        \
  X(HRESULT, SetPropagationType, (int iType), (iType), )                                      \
  X(HRESULT, GetGeometry, (QorMathPlane & oPlane), (oPlane), )                                \
  X(HRESULT, GetCells, (QorListPtr<QorCell> & oCells), (oCells), )                            \
  X(QorBody*, GetBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrismLimit, QorBaseUnknown, QorIPrismLimit_OPS)

// The prism part of a pad or pocket: the profile swept along the direction axis between the second
// limit (behind the profile) and the first.
#define QorIPrism_OPS(X)                                                         \
  X(HRESULT, SetFirstLimitLength, (double iLength), (iLength), )                 \
  X(HRESULT, SetSecondLimitLength, (double iLength), (iLength), )                \
  X(QorISpecObject_var, GetProfile, (), (), )                                    \
  X(QorIPrtAxis1_var, GetDirectionAxis, (), (), )                                \
  X(int, IsOrientationSame, (), (), )                                            \
  X(QorISpecObject_var, GetSketch, (), (), )                                     \
  X(HRESULT, ReverseDirection, (), (), )                                         \
  X(double, GetFirstLimitLength, (), (), )                                       \
  X(double, GetSecondLimitLength, (), (), )                                      \
  X(QorISpecObject_var, GetFirstLimit, (), (), )                                 \
  X(QorISpecObject_var, GetSecondLimit, (), (), )
QOR_DECLARE_INTERFACE(QorIPrism, QorBaseUnknown, QorIPrism_OPS)
QOR_DECLARE_INTERFACE(QorIPocket, QorBaseUnknown, QOR_NO_OPS)

// The tool a pad or pocket applies to its input (a new body the caller owns); the pattern repeats it.
#define QorIPrtToolShape_OPS(X) X(QorBody*, MakeToolBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtToolShape, QorBaseUnknown, QorIPrtToolShape_OPS)

// Pad, pocket and pattern creation helpers: Init creates the prism sub-objects (direction axis,
// limits) when missing; GetDefaultValue reads the user default of that name (setting repository
// "PartDesign"), the fallback when absent.
#define QorIShape_OPS(X)                                                                         \
  X(HRESULT, Init, (), (), )                                                                     \
  X(double, GetDefaultValue, (const QorUnicodeString& iName, double iFallback), (iName, iFallback), )
QOR_DECLARE_INTERFACE(QorIShape, QorBaseUnknown, QorIShape_OPS)

// A part-design pattern. Grid positions (i, j) run from 0; the item sits at ("i", "j"). Rectangular:
// V(i, j) = i.Step1.Sens1.u1 + j.Step2.Sens2.u2 with u1, u2 the directions of "Line1", "Line2" (an axis,
// a plane's normal or a line edge feature), by default the item's sketch axes turned by AngleXY;
// identity transformation. Circular: V(i, j) = i.RadialStep along the direction from the axis to the
// item's anchor point, the transformation a rotation by j.AngularStep.AxialSens about "Direction"
// through "OriginPoint" (a translation to the rotated position when "InstanceRotation" is 0;
// "CompleteCrown" spreads AngularNumber instances over 360 degrees).
#define QorIPrtPattern_OPS(X)                                                                          \
  X(QorISpecObject_var, GetItem, (), (), )                                                             \
  X(QorMathGridOfVectors*, GetGrid, (), (), )                                                          \
  X(HRESULT, GetInstanceTransformation, (int i, int j, QorMathTransformation& oTransformation),         \
    (i, j, oTransformation), )                                                                         \
  X(HRESULT, GetGridCounts, (int& oCount1, int& oCount2), (oCount1, oCount2), )
QOR_DECLARE_INTERFACE(QorIPrtPattern, QorBaseUnknown, QorIPrtPattern_OPS)

// -1 = the instance (i, j) is built (default); any other value suppresses it.
#define QorIPrtSite_OPS(X)                                                       \
  X(int, GetInstanceState, (int i, int j), (i, j), )                             \
  X(HRESULT, SetInstanceState, (int i, int j, int iState), (i, j, iState), )
QOR_DECLARE_INTERFACE(QorIPrtSite, QorBaseUnknown, QorIPrtSite_OPS)

// Whether a feature may be the item of a pattern, and whether its instances need the whole body.
#define QorIPrtToPattern_OPS(X)               \
  X(int, IsPatternable, (), (), )             \
  X(int, IsPatternedWithBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtToPattern, QorBaseUnknown, QorIPrtToPattern_OPS)

// Most instances a pattern builds (both counts multiplied): a pattern asking for more fails its build
// with a message saying so, at once, before any instance is made. Every instance goes into one boolean
// operation, so a build's time and memory grow with the count (1,000 holes in a plate take seconds); a
// build that runs out of memory fails with a message saying so.
constexpr int QorPrtMaxPatternInstances = 100000;
// The memory this process may use, in bytes: the least of the machine's physical memory, the process's own
// limits on its address space and its data (getrlimit) and its control group's memory limit when readable.
// oProcess tells whether a limit of the process (not the machine's memory) is the least.
double QorPrtUsableMemory(bool* oProcess = nullptr);
// Refuses, before any instance is made, a pattern of iCount instances of iTool (a body each instance copies:
// the hole of a cut-out, the punch of a stamp): more than QorPrtMaxPatternInstances, or more memory than
// the process may use by the estimate of one boolean of that many copies (some 16 kB per face, edge and
// vertex of every copy). Raises the update error of iPattern (catalogue "QorPrtErrorMsg": PrtPatternTooMany,
// PrtPatternMemory, PrtPatternProcessMemory); a null tool checks the count only.
void QorPrtCheckPatternSize(const QorISpecObject_var& iPattern, QorBody* iTool, long long iCount);
// The copies of the item's tool a pattern of a removing item cuts from its input, made anew as its build
// places them (QorDynCreatePatternBoolean::MakeCopies): a body of the pattern's factory with a domain for each
// solid of each copy, in the order the build applies them, the caller's to remove. Null when the item adds
// material, cannot be patterned, makes no tool, or every instance is suppressed.
QorBody* QorPrtPatternCopies(const QorISpecObject_var& iPattern);

// Factory of part-design features (on the part's feature container). Features are made in the
// container and not inserted: the caller inserts them (QorIPrtProceduralView::Insert). Lengths and
// steps must be finite: given another value, a factory method makes nothing (null) and the length
// setters (QorIPrism, QorIPrismLimit) answer E_INVALIDARG, the value unchanged.
#define QorIPrtFactory_OPS(X)                                                                               \
  X(QorISpecObject_var, CreatePad, (const QorISpecObject_var& iProfile, double iFirst, double iSecond),      \
    (iProfile, iFirst, iSecond), )                                                                          \
  X(QorISpecObject_var, CreatePocket, (const QorISpecObject_var& iProfile, double iFirst, double iSecond),   \
    (iProfile, iFirst, iSecond), )                                                                          \
  X(QorISpecObject_var, CreateRectPattern,                                                                  \
    (const QorISpecObject_var& iItem, int iNb1, double iStep1, int iNb2, double iStep2),                    \
    (iItem, iNb1, iStep1, iNb2, iStep2), )                                                                  \
  X(QorISpecObject_var, CreateCircPattern,                                                                  \
    (const QorISpecObject_var& iItem, const QorMathPoint& iOrigin, const QorMathDirection& iAxis,           \
     int iAngularNumber, double iAngularStep, int iCompleteCrown),                                          \
    (iItem, iOrigin, iAxis, iAngularNumber, iAngularStep, iCompleteCrown), )                                \
  X(QorISpecObject_var, CreateAxis, (const QorMathPoint& iOrigin, const QorMathVector& iDirection),          \
    (iOrigin, iDirection), )                                                                                \
  X(QorISpecObject_var, CreatePrismLimit, (double iLength), (iLength), )                                    \
  X(QorISpecObject_var, CreateProfile, (), (), )                                                            \
  X(QorISpecObject_var, CreateSite, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtFactory, QorBaseUnknown, QorIPrtFactory_OPS)

// Build state of a part-design feature: a per-feature record (kept while the session lives, not
// saved) where each Set/Get pair stores and answers its value; bodies and journals are not owned.
// BuildNecessity answers 1 when the feature is out of date. A pattern uses its item's
// GetBodyToPattern when it is set (else the item's own tool).
#define QorIPrtManageFeatBuild_OPS(X)                                                                \
  X(int, BuildNecessity, (), (), )                                                                   \
  X(void, ReportIsNecessary, (), (), )                                                               \
  X(void, ReportIsNotNecessary, (), (), )                                                            \
  X(int, ReportNecessity, (), (), )                                                                  \
  X(void, ShapeIsUpToDate, (), (), )                                                                 \
  X(void, ShapeIsNotUpToDate, (), (), )                                                              \
  X(int, ShapeNecessity, (), (), )                                                                   \
  X(void, SetBody, (QorBody * iBody), (iBody), )                                                     \
  X(QorBody*, GetBody, (), (), )                                                                     \
  X(void, SetCurrentJournal, (QorTpkJournalList * iJournal), (iJournal), )                           \
  X(QorTpkJournalList*, GetCurrentJournal, (), (), )                                                 \
  X(void, SetOperand, (QorBody * iBody), (iBody), )                                                  \
  X(QorBody*, GetOperand, (), (), )                                                                  \
  X(void, SetMultiBody, (int iMulti), (iMulti), )                                                    \
  X(int, GetMultiBody, (), (), )                                                                     \
  X(void, SetBodyToPattern, (QorBody * iBody), (iBody), )                                            \
  X(QorBody*, GetBodyToPattern, (), (), )                                                            \
  X(void, SetLocalSketchTransfo, (const QorMathTransformation& iTransfo), (iTransfo), )              \
  X(QorMathTransformation, GetLocalSketchTransfo, (), (), )                                          \
  X(void, SetBothMode, (int iBoth), (iBoth), )                                                       \
  X(int, IsBothMode, (), (), )                                                                       \
  X(void, SetBooleanBody, (QorBody * iBody), (iBody), )                                              \
  X(QorBody*, GetBooleanBody, (), (), )                                                              \
  X(void, SetBooleanJournal, (QorTpkJournalList * iJournal), (iJournal), )                           \
  X(QorTpkJournalList*, GetBooleanJournal, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtManageFeatBuild, QorBaseUnknown, QorIPrtManageFeatBuild_OPS)

// The standard record (served on "MechanicalShapeFeature").
class QorPrtManageFeatBuildExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtManageFeatBuildExt)
public:
  QorPrtManageFeatBuildExt();
  ~QorPrtManageFeatBuildExt() override;
  virtual int BuildNecessity();
  virtual void ReportIsNecessary();
  virtual void ReportIsNotNecessary();
  virtual int ReportNecessity();
  virtual void ShapeIsUpToDate();
  virtual void ShapeIsNotUpToDate();
  virtual int ShapeNecessity();
  virtual void SetBody(QorBody* iBody);
  virtual QorBody* GetBody();
  virtual void SetCurrentJournal(QorTpkJournalList* iJournal);
  virtual QorTpkJournalList* GetCurrentJournal();
  virtual void SetOperand(QorBody* iBody);
  virtual QorBody* GetOperand();
  virtual void SetMultiBody(int iMulti);
  virtual int GetMultiBody();
  virtual void SetBodyToPattern(QorBody* iBody);
  virtual QorBody* GetBodyToPattern();
  virtual void SetLocalSketchTransfo(const QorMathTransformation& iTransfo);
  virtual QorMathTransformation GetLocalSketchTransfo();
  virtual void SetBothMode(int iBoth);
  virtual int IsBothMode();
  virtual void SetBooleanBody(QorBody* iBody);
  virtual QorBody* GetBooleanBody();
  virtual void SetBooleanJournal(QorTpkJournalList* iJournal);
  virtual QorTpkJournalList* GetBooleanJournal();
};

// Part-design build of pads, pockets and patterns: BuildShape builds a prism (the object offers
// QorIPrism) or a pattern (QorIPrtPattern); derived builds call it, then add theirs. It reads its input
// and stores its result where the feature's QorIShapeInOutAccess points for its own context (a feature
// adapted by a modeler may be defined in another view of the part), by default "ResultIN"/"ResultOUT".
class QorPrtSpec : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorPrtSpec)
public:
  int Build() override;
  int BuildShape() override;
};
#pragma GCC visibility pop
