#pragma once
// Copy, paste and deletion of mechanical objects.
//
// Deletion: BoundaryRemove takes the objects with what is aggregated under them (components, result
// solids, limits) but leaves out a shape feature whose CanBeDeleted(list) answers 0 and an object an
// input attribute of a feature outside the deletion still holds. Remove takes each feature out of the
// procedural view (its neighbours are relinked), drops its results and naming scopes, then deletes it.
//
// Copy: a feature goes with its non-shape inputs (sketches, profiles, axes, planes) and the
// parameters it holds. Paste (through the copied feature's extension): the copied feature must accept
// the target path (IsElementValidForPaste), the pasted features are inserted at the destination its
// SearchShapeFeatureDestination gives (sketches first, in copy order), then each pasted object that
// offers QorIMfCCP drops the results it was copied with.
//
// Format "QorPrtResult": a solid body copied as its result; pasting it under a part makes one new
// solid body whose input result is that copy.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathDirection.h"

class QorPathElement;

// The mechanical copy/paste questions.
#define QorIMechanicalCCP_OPS(X)                                                            \
  X(QorListValQorISpecObject_var, GiveMeYourFavoriteSpecifications, (), (), )               \
  X(int, IsElementValidForPaste, (QorPathElement * iPath), (iPath), )                       \
  X(QorMathPoint, GetAnchorPoint, (), (), )                                                 \
  X(QorMathDirection, GetReferenceNormal, (), (), )                                         \
  X(int, CanBeDeleted, (const QorListValQorISpecObject_var& iDeleted), (iDeleted), )        \
  X(int, CanBeCopied, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalCCP, QorBaseUnknown, QorIMechanicalCCP_OPS)

// Where a pasted shape feature goes: a feature (insert after it), a body (insert first in it) or
// empty (the part's current position).
#define QorIMfShapeCCP_OPS(X)                                                                          \
  X(HRESULT, SearchShapeFeatureDestination, (QorPathElement * iPath, QorBaseUnknown_var & oDestination), \
    (iPath, oDestination), )
QOR_DECLARE_INTERFACE(QorIMfShapeCCP, QorBaseUnknown, QorIMfShapeCCP_OPS)

// Drops the results a pasted object was copied with (it rebuilds at the next update).
#define QorIMfCCP_OPS(X) X(int, RemoveGeneratedResults, (), (), )
QOR_DECLARE_INTERFACE(QorIMfCCP, QorBaseUnknown, QorIMfCCP_OPS)

// The user-facing questions: a 0 answer refuses, the message says why.
#define QorICCPable_OPS(X)                                                                                   \
  X(HRESULT, CanBeDeleted, (const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage), \
    (iObjects, oAnswer, oMessage), )                                                                         \
  X(HRESULT, CanBeCopied, (const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage), \
    (iObjects, oAnswer, oMessage), )
QOR_DECLARE_INTERFACE(QorICCPable, QorBaseUnknown, QorICCPable_OPS)

// Default copy/paste of mechanical objects (served on "GeometricalElement3D").
class QorMfDefaultObjectCCP : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorMfDefaultObjectCCP)
public:
  QorMfDefaultObjectCCP();
  ~QorMfDefaultObjectCCP() override;
  QorListPtrQorFormat ListExtractFormats() override;
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                      const QorFormat* iFormat) override;
  QorBaseUnknown* Extract(QorListValQorBaseUnknown_var& ioBoundary, const QorFormat* iFormat) override;
  QorListPtrQorFormat ListPasteFormats() override;
  // iDestination: a part, body or feature, or a container; iPath: the target path (may be null).
  QorListValQorBaseUnknown_var* Paste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                                       QorBaseUnknown* iPath) override;
  int Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& oCreated) override;
  int Update(QorBaseUnknown_Associations& iAssociations, const QorFormat* iFormat,
             QorListValQorBaseUnknown_var& iPasted) override;
  QorListPtrQorFormat ListLinkFormats() override;
  int Link(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat) override;
  QorListPtrQorFormat ListRemoveFormats() override;
  int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                     const QorFormat* iFormat) override;
  int Remove(QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat) override;

  // QorIMfCCP.
  virtual int RemoveGeneratedResults();
  // QorICCPable.
  virtual HRESULT CanBeDeleted(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage);
  virtual HRESULT CanBeCopied(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage);
};

// Part-design copy/paste (pad, pocket, patterns).
class QorPrtCCP : public QorMfDefaultObjectCCP {
  QOR_DECLARE_CLASS(QorPrtCCP)
public:
  QorPrtCCP();
  ~QorPrtCCP() override;
  // The profile of a prism, the item of a pattern.
  virtual QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications();
  // 1 when the path holds a solid body (or a part, whose main body receives it).
  virtual int IsElementValidForPaste(QorPathElement* iPath);
  // The centre of the profile; the profile plane's normal.
  virtual QorMathPoint GetAnchorPoint();
  virtual QorMathDirection GetReferenceNormal();
  virtual int CanBeDeleted(const QorListValQorISpecObject_var& iDeleted);
  virtual int CanBeCopied();
  virtual HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination);
  using QorMfDefaultObjectCCP::CanBeCopied;
  using QorMfDefaultObjectCCP::CanBeDeleted;
};

// The destination the default search gives on a path: the leaf-most feature of a body (after it),
// else the last feature of the leaf-most body (the body itself when empty), else empty.
HRESULT QorMfSearchDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination);
// 1 when the path holds a solid body or a part.
int QorMfPathHoldsSolidBody(QorPathElement* iPath);
#pragma GCC visibility pop
