#pragma once
// Platform constants, errors, services and base classes of mechanical features.
//
// A shape feature's result chain: its "ResultIN" is linked to the "ResultOUT" of the previous shape
// feature of its body (or to the body's "ResultIN"); its "ResultOUT" holds its output result solid
// (an "MfSolidGeom" feature appended to its "_FtrList"), whose bodies are the solid's implementation
// value. A body's "ResultOUT" is linked to the "ResultOUT" of its last shape feature.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"

#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathDirection.h"

#include "Kernbase/QorError.h"

class QorPathElement;
class QorBody_var;

// Startup late types and keys.
const QorUnicodeString& MfSolidGeom();
const QorUnicodeString& MfRoot();
const QorUnicodeString& MfShapeFeature();
const QorUnicodeString& MfInternalFeature();
const QorUnicodeString& MaResultIN();
const QorUnicodeString& MaActivity();
const QorUnicodeString& MfKeyNone();
const QorUnicodeString& MfKeyExtrudedFrom();
enum { MfNoFeaturization = 0, MfPermanentBody = 1 };

class QorKeySetMechMod {
public:
  // Key of the string attribute holding a feature's user alias ("Alias").
  static QorUnicodeString GetKeyMechanicalFeatureMMAlias();
};

// A missing platform object; its text names it.
class QorMfErrNullPointerAccess : public QorInternalError {
  QOR_DECLARE_ERROR(QorMfErrNullPointerAccess)
public:
  QorMfErrNullPointerAccess();
  explicit QorMfErrNullPointerAccess(const char* iWhat);
  QorMfErrNullPointerAccess(const QorMfErrNullPointerAccess&) = default;
  const char* GetWhat() const { return _what.c_str(); }
  QorUnicodeString GetNLSMessage() const override;
private:
  std::string _what;
};

// Part-design errors (catalogue "QorPrtErrorMsg").
class QorPrtInputError : public QorInputError {
  QOR_DECLARE_ERROR(QorPrtInputError)
public:
  QorPrtInputError(unsigned int iId = 0x20001, const char* iKey = "PrtInp1");
  QorPrtInputError(const QorPrtInputError&) = default;
};
class QorPrtInternalError : public QorInternalError {
  QOR_DECLARE_ERROR(QorPrtInternalError)
public:
  QorPrtInternalError(unsigned int iId = 0x20001, const char* iKey = "PrtInt1");
  QorPrtInternalError(const QorPrtInternalError&) = default;
};

// ---------------------------------------------------------------------------------------------
// Services.

// The part feature of any object of a part document (the document's first root); empty when none.
QorISpecObject_var QorMfGetPart(QorBaseUnknown* iObject);
// The geometry factory of the part document holding the object (made on first request, lives with
// the part). Null outside a part document.
QorGeoFactory* QorMfGetGeoFactory(QorBaseUnknown* iObject);
// An attribute of an object (empty when absent).
QorISpecAttribute_var QorMfAttr(const QorISpecObject_var& iObject, const char* iName);
// An attribute of an object, added with the kind and quality given (element kind for lists) when
// absent; empty for a null object.
QorISpecAttribute_var QorMfEnsureAttr(const QorISpecObject_var& iObject, const char* iName, int iKind,
                                      int iQuality = QorAttrNeutral, int iElementKind = 0);
// The feature held at position 0 by the attribute (following its link source).
QorISpecObject_var QorMfHeld(const QorISpecAttribute_var& iAttribute);
// The bodies held by a feature as its result (implementation value, or the stored copy after a load).
QorListValQorBaseUnknown_var QorMfGetResultBodies(const QorISpecObject_var& iFeature);
// Replaces a feature's result bodies (the former ones leave the geometry factory). The bodies are
// also kept in the feature's stored attribute so that the result survives save and load.
void QorMfSetResultBodies(const QorISpecObject_var& iFeature, const QorListValQorBaseUnknown_var& iBodies);
// The first body of a feature's result (its own result, else its output result solid's).
QorBody* QorMfGetResultBody(const QorISpecObject_var& iFeature);
// The result body a shape feature receives (the bodies of the solid its "ResultIN" resolves to).
QorBody* QorMfGetInputBody(const QorISpecObject_var& iFeature);
// Stores, in a build, a result made only when something reads it: the holder's bodies and scope go (what
// reads the holder builds again, as after any new result), and the first read of its bodies or scope asks
// the feature that owns the holder (QorIMfResultOnRead) to make them, changing nothing of the document (no
// change stamp, no undo step). A result so made is numbered by identity (QorMfIsOrderedByIdentity). Saving
// writes no bytes for it, only its mark ("_MfWhenRead"), and a loaded part makes it again when read.
// Storing a result (QorMfSetResultBodies) takes the mark off.
void QorMfStoreResultWhenRead(const QorISpecObject_var& iHolder);
// Whether a holder's result is made when read (made yet or not).
bool QorMfIsMadeWhenRead(const QorISpecObject_var& iHolder);
// A result made when read kept as it stands (made now if it was not yet): its bodies and scope stored as a
// build stores them, written when the part is saved, the mark taken off (it stays numbered by identity).
// For a build that fails and leaves its last result shown. Asked while the result is being made (by a build its
// making runs), the result is kept once made.
void QorMfKeepResultMadeWhenRead(const QorISpecObject_var& iHolder);
// Whether a holder holds a result, without making one that is made when read.
bool QorMfHasResult(const QorISpecObject_var& iHolder);
// Updates a whole part: its bodies in part order, the features of each body in list order (the
// list re-read after each feature). The first error thrown reaches the caller.
void QorMfUpdatePart(const QorISpecObject_var& iPart);

// The process-wide interface through which the mechanical UI asks results.
class QorMMUIResultAccess {
public:
  static void SetInterface(const IID& iIID);
  static const IID& GetInterface();
  // The result feature of a feature through the current interface; the feature itself when it
  // offers neither the interface nor a result.
  static QorISpecObject_var GetResultFeature(const QorISpecObject_var& iFeature);
  // The result feature a body (mechanical tool) shows: the result of its last shape feature through the
  // current interface (a flattened sheet-metal part: the flat pattern), that feature itself when it
  // answers none. Empty for an object that is no body.
  static QorISpecObject_var GetToolResultFeature(const QorISpecObject_var& iTool);
};

// ---------------------------------------------------------------------------------------------
// Base classes of builds.

// Base of mechanical features: an inactive feature is not built; its outputs pass its input through.
class QorMfMechanicalFeature : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorMfMechanicalFeature)
public:
  int Update(const QorIDomain_var& iDomain) override;
  int Build() override;
  // The feature as a specification object.
  QorISpecObject_var Self() const;

private:
  // The feature's latest change or build when its signature was last taken.
  unsigned long long mSignedAt = 0;
};

// Base of every build class; served on "MechanicalShapeFeature" for QorISpecObject,
// QorIShapeFeatureProperties, QorIMechanicalCCP, QorIMechanicalProperties and QorISlaveGeometry.
class QorMfShapeFeature : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorMfShapeFeature)
public:
  int Build() override;
  virtual int BuildShape();
  QorListValQorBaseUnknown_var* GetImplementationValue(const char* iType) override;

  virtual int IsAContextualFeature();
  virtual int IsAFreeFormFeature();
  virtual QorUnicodeString GetPolarity();
  virtual QorListValQorISpecObject_var GiveMeYourFavoriteSketches();
  virtual QorListValQorISpecObject_var GiveMeYourBRepSpecifications();
  virtual int HasAnAxis(const QorBaseUnknown_var& iAxis);
  virtual int HasAnAxis();
  virtual QorListValQorISpecObject_var GetBoundingPlane();
  virtual int CanBePatterned();

  // Copy/paste questions (QorIMechanicalCCP): no favourite specification, a path holding a solid
  // body accepts the paste, no anchor point or normal, deletion and copy allowed.
  virtual QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications();
  virtual int IsElementValidForPaste(QorPathElement* iPath);
  virtual QorMathPoint GetAnchorPoint();
  virtual QorMathDirection GetReferenceNormal();
  virtual int CanBeDeleted(const QorListValQorISpecObject_var& iDeleted);
  virtual int CanBeCopied();

  virtual int IsInactive();
  virtual void Activate();
  virtual void InActivate();
  virtual int IsSlave();
  virtual QorISpecObject_var IsSlaveTo();
};

// Results of a shape feature (served on "MechanicalShapeFeature" for QorIShapeFeatureBody,
// QorIShapeInOutPlugs, QorIShapeInOutAccess, QorIMMResultAccess and QorIUpdateError). Derived
// extensions override the four virtuals and register their own records.
class QorMfShapeBody : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfShapeBody)
public:
  // The feature as a specification object.
  QorISpecObject_var Self() const;
  virtual QorISpecObject_var GetResultOUT();
  virtual int SetBodyOUT(const QorBaseUnknown_var& iBody);
  virtual int SetBodyOUT(QorListValQorBaseUnknown_var* iBodies);
  virtual QorListValQorBaseUnknown_var* GetBodyIN(const char* iClass);
  QorListValQorBaseUnknown_var* GetShape(const char* iClass);
  void SetShape(const QorBaseUnknown_var& iBody);
  QorISpecObject_var GetPreviousShape();
  QorISpecObject_var GetNextShape();
  QorISpecObject_var GetFeature();
  // Default plugs.
  HRESULT GetInPlugs(QorListValQorISpecAttribute_var& oIn);
  HRESULT GetOutPlugs(QorListValQorISpecAttribute_var& oOut);
  HRESULT GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut);
  HRESULT GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                            QorListValQorISpecAttribute_var& oOut);
  HRESULT UpdateAfterInsertion(const QorISpecObject_var&, const QorISpecObject_var&);
  // In/out access in the current context.
  HRESULT GetFeatureInOnCurrentContext(QorISpecObject_var& oFeature);
  HRESULT GetFeatureOutOnCurrentContext(QorISpecObject_var& oFeature);
  HRESULT GetBodyInOnCurrentContext(QorBody_var& oBody);
  HRESULT GetBodyOutOnCurrentContext(QorBody_var& oBody);
  HRESULT GetAttributeInOnCurrentContext(QorISpecAttribute_var& oAttribute);
  HRESULT GetAttributeOutOnCurrentContext(QorISpecAttribute_var& oAttribute);
  HRESULT GetAttributesInOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes);
  HRESULT GetAttributesOutOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes);
  // Result access.
  HRESULT GetGeoFeature(QorISpecObject** oFeature);
  HRESULT GetResultFeature(QorISpecObject** oFeature);
  HRESULT GetSymbol(QorBaseUnknown**);
  // Update errors.
  HRESULT SetUpdateError(QorMfErrUpdate* iError);
  HRESULT UnsetUpdateError();
  int IsInError();
  QorMfErrUpdate* GetUpdateError();

private:
  QorISpecObject_var Neighbour(int iDirection);
};

// Life cycle of mechanical features (LifeCycleObject on "GeometricalElement3D"): removal takes the
// feature out of its body's procedural view (its neighbours are relinked) and deletes its results and
// naming scope. Derived life-cycle extensions run their own step first, then call this one.
class QorMf3DGeometricalElement : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMf3DGeometricalElement)
public:
  QorMf3DGeometricalElement();
  ~QorMf3DGeometricalElement() override;
  virtual void remove(int iMode);
};

// Precondition of the mechanical properties: a shape feature that lies in a part.
QOR_EXPORT int QorMfShapeMfPropertiesPreCond(QorBaseUnknown* iObject, const IID& iIID);
#pragma GCC visibility pop
