#pragma once
// Helpers shared by the part-design features.
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMfInternal.h"

namespace prt {

// Raises an update error naming the feature.
[[noreturn]] void Fail(const QorISpecObject_var& f, const char* text);

// Attribute values, with a default when unset.
double Dbl(const QorISpecObject_var& f, const char* n, double def = 0.0);
int Int(const QorISpecObject_var& f, const char* n, int def = 0);
QorMathVector Vec(const QorISpecObject_var& f, const char* n, const QorMathVector& def);
void SetDbl(const QorISpecObject_var& f, const char* n, double v);
void SetInt(const QorISpecObject_var& f, const char* n, int v);
void SetObj(const QorISpecObject_var& f, const char* n, const QorISpecObject_var& v, int quality);
void SetVec(const QorISpecObject_var& f, const char* n, double x, double y, double z);

// Plane of a plane feature, of a planar face feature, or of a profile.
bool PlaneOf(const QorISpecObject_var& e, QorMathPlane& oPlane);
// Direction of a line-like element: an axis, a line edge feature, or a plane's normal.
bool DirectionOf(const QorISpecObject_var& e, QorMathVector& oDir, QorMathPoint* oPoint = nullptr);

// A setting of the part-design repository, or the fallback.
double DefaultValue(const QorUnicodeString& name, double fallback);

// A procedural report open for one build: abandoned when the build leaves without storing.
class Report {
public:
  Report(const QorISpecObject_var& iFeature, const QorListValQorISpecObject_var& iInputs,
         const QorListValQorUnicodeString& iKeys)
      : _r(static_cast<QorBaseUnknown*>(iFeature))
  {
    if (!_r) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
    _r->CreateProcReport(iInputs, iKeys, 1, QorISpecObject_var());
  }
  ~Report()
  {
    if (_r->IsProcReportOpen()) _r->AbandonProcReport();
  }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  QorIMfProcReport* operator->() { return _r.operator->(); }

private:
  QorIMfProcReport_var _r;
};

// The input and output result features of a pad, pocket or pattern build: those its QorIShapeInOutAccess
// gives for the context it was defined in (a feature adapted by a modeler may be defined in another view
// of the part), else its plain "ResultIN" source and "ResultOUT" result (made on demand).
QorISpecObject_var BuildInput(const QorISpecObject_var& f);
QorISpecObject_var BuildOutput(const QorISpecObject_var& f);
// The first body of the build's input, null when none.
QorBody* BuildInputBody(const QorISpecObject_var& f);
// Stores the build's result into its output through the open report.
void StoreBuildResult(Report& report, const QorISpecObject_var& f, QorBody* result);

// Applies a tool to a body: union (add) or subtraction (remove). The result belongs to the caller.
QorBody* Apply(QorGeoFactory* fac, QorBody* input, QorBody* tool, bool remove, QorTpkJournalList* j);

// Pads and pockets (QorPrtPrism.cpp).
QorIPrismLimit_var Limit(const QorISpecObject_var& f, const char* n);
QorIPrtAxis1_var Axis(const QorISpecObject_var& f);
QorISpecObject_var Profile(const QorISpecObject_var& f);
bool IsPocket(const QorISpecObject_var& f);
double FirstLength(const QorISpecObject_var& f);
double SecondLength(const QorISpecObject_var& f);
// The prism of the profile between its limits (a new body the caller owns).
QorBody* PrismTool(const QorISpecObject_var& self, QorTpkJournalList* j);
int PrismShape(const QorISpecObject_var& self);
// Creates the direction axis and the two limits of a prism when missing.
void InitPrism(const QorISpecObject_var& f);

// Patterns (QorPrtPattern.cpp).
QorISpecObject_var Item(const QorISpecObject_var& f);
void GridCounts(const QorISpecObject_var& f, int& n1, int& n2);
QorMathVector Offset(const QorISpecObject_var& f, int i, int j);
// The instance transformation alone: a rotation for circular patterns, identity otherwise.
HRESULT InstanceTransformation(const QorISpecObject_var& f, int i, int j, QorMathTransformation& oT);
int PatternShape(const QorISpecObject_var& self);

}  // namespace prt
