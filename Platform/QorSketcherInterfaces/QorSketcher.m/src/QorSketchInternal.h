#pragma once
// Shared by the sketch feature and its object view: the stored model, the axis and the parameters
// of driving dimensions.
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

#include <map>
#include <string>
#include <vector>

namespace QorSk {
// The model stored in the sketch; dimension values follow their value parameters.
QorSkModel Load(const QorISpecObject_var& iSketch);
void Save(const QorISpecObject_var& iSketch, const QorSkModel& iModel);
void GetAxis(const QorISpecObject_var& iSketch, QorMathPoint& oOrigin, QorMathDirection& oH, QorMathDirection& oV);
void SetAxis(const QorISpecObject_var& iSketch, const QorMathPoint& iOrigin, const QorMathDirection& iH,
             const QorMathDirection& iV);
// 1 for the constraint kinds that carry a value (distance, angle, radius, diameter).
int IsDimensionKind(int iKind);
// The value parameter of a constraint (made when iCreate and the sketch lies in a document).
QorIRweParm_var ValueParameter(const QorISpecObject_var& iSketch, int iConstraint, bool iCreate);
// Forgets the value parameters of constraints that no longer exist.
void DropParameters(const QorISpecObject_var& iSketch, const QorSkModel& iModel);
// Report identifiers of the elements that have their own (the others' is their element identifier).
std::map<int, std::vector<int>> LoadIdentifiers(const QorISpecObject_var& iSketch);
void SaveIdentifiers(const QorISpecObject_var& iSketch, const std::map<int, std::vector<int>>& iIds);
// The plane of a support feature: its result's first planar face. 0 when it has none.
int SupportPlane(const QorISpecObject_var& iSupport, QorMathPoint& oOrigin, QorMathDirection& oH, QorMathDirection& oV);
// Geometry tolerance of the sketch's document.
double Tolerance(const QorISpecObject_var& iSketch);
// The object view.
QorI2DWFFactory_var MakeFactory(const QorISpecObject_var& iSketch);
QorI2DAxis_var MakeAxis(const QorISpecObject_var& iSketch);
// Appends the sketch's element and constraint objects that answer the interface (by name), in
// creation order; S_OK also when none does.
HRESULT ListObjects(const QorISpecObject_var& iSketch, const char* iInterface, QorListValQorBaseUnknown_var& oList);
// A projection operator of the sketch (empty when the element gives no point).
QorI2DOperator_var CreateProjection(const QorISpecObject_var& iSketch, const QorISpecObject_var& iElement,
                                    QorListValQorBaseUnknown_var& oOutputs);
}  // namespace QorSk
