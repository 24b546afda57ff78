#pragma once
// What a feature contributes to a drafting view generated from its part, and the drafting objects it
// meets there: the request's kinds, the factory of generated objects, a generated object and the record
// of geometry it takes over. QorIDftGenRequest is declared here by its identifier, with no base beyond
// the reference counting; its adapter has no dispatch part.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "QorGeometricObjects/QorGeoTypes.h"

// The geometry of one generated object and its two settings; owned by the object it is handed to.
class QorDftGenRecord {
public:
  QorDftGenRecord() = default;
  QorDftGenRecord(const QorDftGenRecord&) = delete;
  QorDftGenRecord& operator=(const QorDftGenRecord&) = delete;
  ~QorDftGenRecord();
  // Holds one reference on each geometry appended.
  void AppendGeometry(QorGeometry* iGeometry);
  const QorListPtrQorGeometry& GetGeometries() const { return _geometries; }
  int settings[2] = {0, 0};

private:
  QorListPtrQorGeometry _geometries;
};

// The kinds of generation a request asks for ("Unfolded" ...); each kind is a new wide string the
// caller frees with delete[].
#define QorIDftGenKinds_OPS(X)                                     \
  X(HRESULT, GetKindCount, (int& oCount), (oCount), )              \
  X(HRESULT, GetKind, (int iIndex, wchar_t** oKind), (iIndex, oKind), )
QOR_DECLARE_INTERFACE(QorIDftGenKinds, QorBaseUnknown, QorIDftGenKinds_OPS)

// Makes a generated object from the 16-byte value the request carries (one reference to the caller).
#define QorIDftGenObjectFactory_OPS(X) \
  X(HRESULT, CreateGeneratedObject, (const unsigned char iValue[16], IUnknown** oObject), (iValue, oObject), )
QOR_DECLARE_INTERFACE(QorIDftGenObjectFactory, QorBaseUnknown, QorIDftGenObjectFactory_OPS)

// A generated object: takes its record over.
#define QorIDftGenObject_OPS(X) X(HRESULT, TakeRecord, (QorDftGenRecord * iRecord), (iRecord), )
QOR_DECLARE_INTERFACE(QorIDftGenObject, QorBaseUnknown, QorIDftGenObject_OPS)

// The request. The first five operations belong to other kinds of generation; Generate fills a list of
// generated objects (QorIUnknownList, made on the first object) for the kinds the request asks for.
#define QorIDftGenRequest_OPS(X)                                                                          \
  X(HRESULT, GetVisibleEdges, (IUnknown * iRequest, IUnknown * iFactory, IUnknown * *oList),              \
    (iRequest, iFactory, oList), )                                                                        \
  X(HRESULT, GetHiddenEdges, (IUnknown * iRequest, IUnknown * iFactory, IUnknown * *oList),               \
    (iRequest, iFactory, oList), )                                                                        \
  X(HRESULT, GetAxes, (IUnknown * iRequest, IUnknown * iFactory, IUnknown * *oList),                      \
    (iRequest, iFactory, oList), )                                                                        \
  X(HRESULT, GetThreads, (IUnknown * iRequest, IUnknown * iFactory, IUnknown * iView, int iMode,          \
                          IUnknown** oList),                                                              \
    (iRequest, iFactory, iView, iMode, oList), )                                                          \
  X(HRESULT, Reset, (), (), )                                                                             \
  X(HRESULT, Generate, (IUnknown * iRequest, IUnknown * iFactory, const unsigned char iValue[16],         \
                        IUnknown** oList),                                                                \
    (iRequest, iFactory, iValue, oList), )
QOR_DECLARE_INTERFACE(QorIDftGenRequest, QorBaseUnknown, QorIDftGenRequest_OPS)
#pragma GCC visibility pop
