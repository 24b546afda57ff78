#pragma once
// Names shared by the geometry and topology headers: forward declarations, handles, lists, curve and
// surface parameters, type codes and the orientation codes.
//
// Handles (<Class>_var) hold one reference to an object of the class (or of a derived class); made from
// an object of another class they are empty. Lists of pointers never hold references.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"

class QorGeometry;
class QorGeoFactory;
class QorPoint;
class QorCartesianPoint;
class QorPointOnEdgeCurve;
class QorCurve;
class QorLine;
class QorConic;
class QorCircle;
class QorGenericCurve;
class QorEdgeCurve;
class QorPCurve;
class QorPLine;
class QorPCircle;
class QorSurface;
class QorPlane;
class QorCylinder;
class QorGenericSurface;
class QorLaw;
class QorCell;
class QorVertex;
class QorEdge;
class QorFace;
class QorVolume;
class QorDomain;
class QorWire;
class QorLoop;
class QorShell;
class QorLump;
class QorBody;
class QorTpkAttribute;
class QorTpkStreamAttribute;
struct QorTpkAttrId;
class QorTpkAttributeDef;
class QorTpkStream;
class QorTpkJournal;
class QorTpkJournalItem;
class QorTpkJournalList;
class QorTpkJournalInfo;
class QorCloneManager;
class QorTransfoManager;
class QorSmartBodyDuplicator;
class QorMathPoint;
class QorMathVector;
class QorMathDirection;
class QorMathPlane;
class QorMathBox;
class QorMathTransformation;
class QorMathCurve;

// Handle of a geometric class C whose parent handle is PH: filled by dynamic class test. Declared
// after the class itself.
#define QOR_DECLARE_GEO_HANDLE(C, PH)                                                                \
  class C##_var : public PH {                                                                        \
  public:                                                                                            \
    C##_var() {}                                                                                     \
    C##_var(decltype(nullptr)) {}                                                                    \
    C##_var(QorBaseUnknown* p) { Reset(dynamic_cast<C*>(p), true); }                                 \
    C##_var(C* p) { Reset(p, true); }                                                                \
    C##_var(C* p, QorAdoptTag) { _p = p; }                                                           \
    C##_var(const C##_var& h) : PH() { Reset(h._p, true); }                                          \
    C##_var(C##_var&& h) noexcept : PH() { _p = h._p; h._p = nullptr; }                              \
    C##_var(const QorBaseUnknown_var& h) { Reset(dynamic_cast<C*>(h.Ptr()), true); }                 \
    C##_var& operator=(const QorBaseUnknown_var& h) { Reset(dynamic_cast<C*>(h.Ptr()), true); return *this; } \
    C##_var& operator=(QorBaseUnknown* p) { Reset(dynamic_cast<C*>(p), true); return *this; }        \
    C##_var& operator=(C* p) { Reset(p, true); return *this; }                                       \
    C##_var& operator=(const C##_var& h) { Reset(h._p, true); return *this; }                        \
    C##_var& operator=(C##_var&& h) noexcept                                                         \
    {                                                                                                \
      if (this != &h) { QorBaseUnknown* old = _p; _p = h._p; h._p = nullptr; if (old) old->Release(); } \
      return *this;                                                                                  \
    }                                                                                                \
    C* operator->() const { if (!_p) RaiseNullHandle(); return static_cast<C*>(_p); }                \
    operator C*() const { return static_cast<C*>(_p); }                                              \
    C* Ptr() const { return static_cast<C*>(_p); }                                                   \
    explicit operator bool() const { return _p != nullptr; }                                         \
  };

// Lists (1-based, non-owning).
using QorListPtrQorGeometry = QorListPtr<QorGeometry>;
using QorListPtrQorCell = QorListPtr<QorCell>;
using QorListPtrQorFace = QorListPtr<QorFace>;
using QorListPtrQorEdge = QorListPtr<QorEdge>;
using QorListPtrQorVertex = QorListPtr<QorVertex>;
using QorListPtrQorDomain = QorListPtr<QorDomain>;
using QorListPtrQorCurve = QorListPtr<QorCurve>;
using QorListPtrQorSurface = QorListPtr<QorSurface>;
using QorListPtrQorBody = QorListPtr<QorBody>;
using QorListPtrQorPoint = QorListPtr<QorPoint>;
using QorListPtrQorTpkJournal = QorListPtr<QorTpkJournal>;
using QorListPtrQorTpkAttribute = QorListPtr<QorTpkAttribute>;

// Curve parameter.
class QorCrvParam {
public:
  QorCrvParam() = default;
  explicit QorCrvParam(double t) : _t(t) {}
  double GetParam() const { return _t; }
  void SetParam(double t) { _t = t; }

private:
  double _t = 0.0;
};

// Parameter range of a curve.
class QorCrvLimits {
public:
  QorCrvLimits() = default;
  QorCrvLimits(double low, double high) : _low(low), _high(high) {}
  double GetLow() const { return _low; }
  double GetHigh() const { return _high; }
  QorCrvParam GetStart() const { return QorCrvParam(_low); }
  QorCrvParam GetEnd() const { return QorCrvParam(_high); }
  // The parameter at a ratio of the range (0 start, 1 end).
  QorCrvParam AtRatio(double r) const { return QorCrvParam(_low + r * (_high - _low)); }

private:
  double _low = 0.0, _high = 0.0;
};

// Surface parameter (u, v).
class QorSurParam {
public:
  QorSurParam() = default;
  QorSurParam(double u, double v) : _u(u), _v(v) {}
  double GetU() const { return _u; }
  double GetV() const { return _v; }
  void GetParam(double& oU, double& oV) const { oU = _u; oV = _v; }
  void SetParam(double u, double v) { _u = u; _v = v; }

private:
  double _u = 0.0, _v = 0.0;
};

// Parameter box of a surface.
class QorSurLimits {
public:
  QorSurLimits() = default;
  QorSurLimits(double u1, double u2, double v1, double v2) : _u1(u1), _u2(u2), _v1(v1), _v2(v2) {}
  void GetExtremities(double& oU1, double& oU2, double& oV1, double& oV2) const
  {
    oU1 = _u1; oU2 = _u2; oV1 = _v1; oV2 = _v2;
  }
  double GetLowU() const { return _u1; }
  double GetHighU() const { return _u2; }
  double GetLowV() const { return _v1; }
  double GetHighV() const { return _v2; }
  // The parameter at relative position (ru, rv) of the box: (0.5, 0.5) is its middle.
  QorSurParam AtRatio(double ru, double rv) const
  {
    return QorSurParam(_u1 + ru * (_u2 - _u1), _v1 + rv * (_v2 - _v1));
  }

private:
  double _u1 = 0.0, _u2 = 0.0, _v1 = 0.0, _v2 = 0.0;
};

// Type identifiers answered by IsATypeOf.
enum QorGeoTypeId : unsigned int {
  QorGeometryType = 0x3700000,
  QorPointType = 0x3700001,
  QorCurveType = 0x3700002,
  QorCurve3DType = 0x3700003, // a 3D curve in model space (as opposed to a curve on a surface)
  QorLineType = 0x3700004,
  QorConicType = 0x3700005,
  QorCircleType = 0x3700006,
  QorEdgeCurveType = 0x3700007,
  QorPCurveType = 0x3700008,
  QorSurfaceType = 0x3700010,
  QorPlaneType = 0x3700011,
  QorCylinderType = 0x3700012,
  QorLawType = 0x3700020,
  QorCellType = 0x3700030,
  QorDomainType = 0x3700040,
  QorBodyType = 0x3700050
};

// Orientation codes: 1 positive, -1 negative, 2 unknown / not found.
inline constexpr short QorOrientPositive = 1;
inline constexpr short QorOrientNegative = -1;
inline constexpr short QorOrientUnknown = 2;

// Mode of a geometric object (accepted and kept; no behaviour depends on it).
enum QorTpkMode { QorTpkModeNone = 0, QorTpkModeExplicit = 1, QorTpkModeImplicit = 2 };

// Software configuration of an operator (accepted and ignored).
class QorSoftwareConfiguration;
#pragma GCC visibility pop
