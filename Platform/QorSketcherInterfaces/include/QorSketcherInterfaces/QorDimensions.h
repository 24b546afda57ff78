#pragma once
// Dimension display of constraints: what a feature shows as dimensions, asked through a solution
// (request and answer) in a context (the support planes of the view).
//
// Dimension type codes (QorIDimCst::GetType): 2 distance, 6 length (of one line), 7 angle, 13 radius,
// 16 diameter; relations (coincidence, horizontal, vertical, centre, fix...) answer 0. Only those five
// types are displayable (QorDimIsDisplayable).
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorMathematics/QorMathPlane.h"
#include "Kernbase/QorImplementationAdapter.h"

#include <vector>

// The displayed form of one dimension constraint: the constraint, its (up to three) elements, its type
// and value. Reference counted; a constraint object owns the one it answers.
class QorDimMath : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDimMath)
public:
  QorDimMath() = default;
  HRESULT SetElements(const QorBaseUnknown_var& iConstraint, const QorBaseUnknown_var& iE1,
                      const QorBaseUnknown_var& iE2, const QorBaseUnknown_var& iE3);
  QorBaseUnknown_var GetConstraint() const { return _constraint; }
  // Element 1..3 (empty when unset).
  QorBaseUnknown_var GetElement(int iPosition) const;
  void SetType(int iType) { _type = iType; }
  int GetType() const { return _type; }
  void SetValue(double iValue) { _value = iValue; }
  double GetValue() const { return _value; }

private:
  QorBaseUnknown_var _constraint, _e[3];
  int _type = 0;
  double _value = 0.0;
};

// The view a solution is asked for: its support planes and the container elements are resolved in.
class QorDimContext {
public:
  void AddSupport(const QorMathPlane& iPlane) { _supports.push_back(iPlane); }
  HRESULT GetSupports(std::vector<QorMathPlane>& oPlanes) const
  {
    oPlanes = _supports;
    return S_OK;
  }
  void SetContainer(const QorIContainer_var& iContainer) { _container = iContainer; }
  QorIContainer_var GetContainer() const { return _container; }

private:
  std::vector<QorMathPlane> _supports;
  QorIContainer_var _container;
};

// A request (flags, context, optionally one constraint) and its answer (the dimension maths added).
class QorDimSolution {
public:
  enum { M_ELEMENTS = 1, M_DIMMATH = 2 };
  QorDimSolution(QorDimContext* iContext, int iFlags, const QorBaseUnknown_var& iConstraint = QorBaseUnknown_var())
      : _context(iContext), _flags(iFlags), _constraint(iConstraint)
  {
  }
  ~QorDimSolution();
  QorDimSolution(const QorDimSolution&) = delete;
  QorDimSolution& operator=(const QorDimSolution&) = delete;
  // The constraint asked for alone (empty: every constraint of the feature).
  QorBaseUnknown_var GetConstraint() const { return _constraint; }
  QorDimContext* GetContext() const { return _context; }
  int GetFlags() const { return _flags; }
  // Keeps a reference to the math; the same math may be added more than once.
  HRESULT AddDimMath(QorDimMath* iMath);
  int GetDimMathCount() const { return int(_maths.size()); }
  QorDimMath* GetDimMath(int iPosition) const;

private:
  QorDimContext* _context;
  int _flags;
  QorBaseUnknown_var _constraint;
  std::vector<QorDimMath*> _maths;
};

// 1 for the dimension types that are displayed (2, 6, 7, 13, 16).
int QorDimIsDisplayable(int iType);

// A dimension constraint (listed as descendants of a feature or a sketch). GetDimMath answers a math
// the constraint owns (no reference added).
#define QorIDimCst_OPS(X)                                                                                  \
  X(QorDimMath*, GetDimMath, (), (), )                                                                     \
  X(int, GetType, (), (), )                                                                                \
  X(HRESULT, GetElements,                                                                                  \
    (const QorIContainer_var& iContainer, QorBaseUnknown_var& oE1, QorBaseUnknown_var& oE2,                \
     QorBaseUnknown_var& oE3),                                                                             \
    (iContainer, oE1, oE2, oE3), )
QOR_DECLARE_INTERFACE(QorIDimCst, QorBaseUnknown, QorIDimCst_OPS)

// The dimension refresh service of a feature container. Headless: it records the refreshes asked.
#define QorIDimProvider_OPS(X)                                                 \
  X(HRESULT, Refresh, (const QorBaseUnknown_var& iFeature), (iFeature), )     \
  X(int, GetRefreshCount, (), (), )                                            \
  X(int, WasRefreshed, (const QorBaseUnknown_var& iFeature), (iFeature), )
QOR_DECLARE_INTERFACE(QorIDimProvider, QorBaseUnknown, QorIDimProvider_OPS)

// What dimensions a feature shows.
#define QorIDimVisualization_OPS(X)                                                                         \
  X(HRESULT, Register, (QorIDimProvider * iProvider), (iProvider), )                                        \
  X(HRESULT, GetSolution, (QorDimSolution * ioSolution), (ioSolution), )                                    \
  X(HRESULT, GetElements, (const QorBaseUnknown_var& iConstraint, QorListValQorBaseUnknown_var& oElements), \
    (iConstraint, oElements), )                                                                             \
  X(HRESULT, GetElementsWithContainer,                                                                      \
    (const QorBaseUnknown_var& iConstraint, const QorIContainer_var& iContainer,                            \
     QorListValQorBaseUnknown_var& oElements),                                                              \
    (iConstraint, iContainer, oElements), )                                                                 \
  X(HRESULT, GetQuickTempDimension, (const QorBaseUnknown_var& iElement, QorDimSolution* ioSolution),       \
    (iElement, ioSolution), )
QOR_DECLARE_INTERFACE(QorIDimVisualization, QorBaseUnknown, QorIDimVisualization_OPS)

// Base of dimension visualisation extensions with the defaults of all five operations:
//   Register                 asks the provider to refresh the feature
//   GetSolution              the solution's constraint, else the feature's QorIDimCst descendants; of
//                            the displayable ones, the math gets the constraint and its elements (with
//                            M_ELEMENTS) and is added once to the solution
//   GetElements(...)         the constraint's set elements, in order
//   GetQuickTempDimension    E_NOTIMPL
class QorDimVisualizationAdapter : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorDimVisualizationAdapter)
public:
  virtual HRESULT Register(QorIDimProvider* iProvider);
  virtual HRESULT GetSolution(QorDimSolution* ioSolution);
  virtual HRESULT GetElements(const QorBaseUnknown_var& iConstraint, QorListValQorBaseUnknown_var& oElements);
  virtual HRESULT GetElementsWithContainer(const QorBaseUnknown_var& iConstraint, const QorIContainer_var& iContainer,
                                           QorListValQorBaseUnknown_var& oElements);
  virtual HRESULT GetQuickTempDimension(const QorBaseUnknown_var& iElement, QorDimSolution* ioSolution);
  // The feature's dimension constraints (QorIDimCst descendants), in order.
  virtual QorListValQorBaseUnknown_var ListDimConstraints();
};
#pragma GCC visibility pop
