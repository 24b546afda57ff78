// Every tolerancing interface: identifier, metaobject, slot count and the identifiers it answers.
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Makes the result of a stubbed operation by value-initialising its type: 0, which is S_OK, for an
// HRESULT, and an empty handle or list for the operations that answer values. For void the return
// statement is discarded at compile time. A stub therefore reports success without writing its out
// arguments.
template <class T>
T QorStubValue()
{
  if constexpr (!std::is_void_v<T>) return T{};
}

// An object deriving interface I directly, every operation answering a default value.
template <class I>
class QorStub : public I {
public:
  // Gives the stub class information of its own, whose parent is the metaobject of the interface
  // it stubs.
  QorMetaClass* GetMetaObject() const override
  {
    // The static belongs to one instantiation of the template, so each interface gets its own
    // metaobject, made at the first call and reused afterwards. The registered name joins the two
    // parts without an underscore: "QorStubQorITPS" for QorITPS.
    static QorMetaClass* meta = fct_RetrieveMetaObject((std::string("QorStub") + I::ClassName()).c_str(),
                                                       QorKindClass, I::MetaObject(), "QorNull", "QorTPSTests");
    return meta;
  }
};

// Turns one entry of an operation list into a method body: R is the result type, N the name, P the
// parameters in parentheses and Q a qualifier after them. A, the bare argument names, is not
// needed here. The override keyword makes the compiler refuse an entry that matches no virtual
// method of the interface.
#define QOR_STUB_OP(R, N, P, A, Q) \
  R N P Q override { return QorStubValue<R>(); }
// Turns one entry into "+1", so a list expands to a sum. The rows put a 0 in front: QorITPS with
// two entries gives (0 +1 +1) = 2, and 16 + 2 = 18 slots.
#define QOR_COUNT_OP(R, N, P, A, Q) +1
#define QOR_STUB(I, OPS) \
  struct QorStub_##I final : QorStub<I> { OPS };
// A lambda without captures that creates a stub and hands it over as a base object with one
// reference, which the caller must release. The inner cast fixes the interface through which the
// base object is reached.
#define QOR_MAKER(I) [] { return static_cast<QorBaseUnknown*>(static_cast<I*>(new QorStub_##I)); }

// An interface needs both a stub here and a row in Rows(), since the row's maker names the stub's
// struct.
QOR_STUB(QorITPSList, QorITPSList_OPS(QOR_STUB_OP))
QOR_STUB(QorITTRSList, QorITTRSList_OPS(QOR_STUB_OP))
QOR_STUB(QorITPS, QorITPS_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSComponent, )
QOR_STUB(QorITPSSet, QorITPSSet_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDocument, QorITPSDocument_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSView, QorITPSView_OPS(QOR_STUB_OP))
QOR_STUB(QorITechProdSpecification, QorITechProdSpecification_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSServices, QorITPSServices_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSTTRSServices, QorITPSTTRSServices_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSPurify, QorITPSPurify_OPS(QOR_STUB_OP))
QOR_STUB(QorITPS2DGeoVisu, QorIVisu_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDrawable, QorITPSDrawable_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSAnnotationPlane, QorITPSAnnotationPlane_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSFactory, QorITPSFactory_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSSetFactory, QorITPSSetFactory_OPS(QOR_STUB_OP))
QOR_STUB(QorIVsxTolerancingAddin, QorIWorkbenchAddin_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSCfgAddin, QorIWorkbenchAddin_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSForm, )
QOR_STUB(QorITPSOrientation, )
QOR_STUB(QorITPSPosition, )
QOR_STUB(QorITPSRunOut, )
QOR_STUB(QorITPSDimension, )
QOR_STUB(QorITPSDatum, QorITPSDatum_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSText, QorITPSText_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSRoughness, QorITPSRoughness_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSStraightness, )
QOR_STUB(QorITPSFlatness, )
QOR_STUB(QorITPSCircularity, )
QOR_STUB(QorITPSCylindricity, )
QOR_STUB(QorITPSProfileOfAnyLine, )
QOR_STUB(QorITPSProfileOfASurface, )
QOR_STUB(QorITPSPatternTruePosition, )
QOR_STUB(QorITPSParallelism, )
QOR_STUB(QorITPSPerpendicularity, )
QOR_STUB(QorITPSAngularity, )
QOR_STUB(QorITPSTruePosition, )
QOR_STUB(QorITPSConcentricity, )
QOR_STUB(QorITPSSymmetry, )
QOR_STUB(QorITPSPositionOfAnyLine, )
QOR_STUB(QorITPSPositionOfASurface, )
QOR_STUB(QorITPSTotalRunOut, )
QOR_STUB(QorITPSCircularRunOut, )
QOR_STUB(QorITPSLinearDimension, )
QOR_STUB(QorITPSAngularDimension, )
QOR_STUB(QorITPSSecondLinearDimension, )
QOR_STUB(QorITPSChamferDimension, )
QOR_STUB(QorITPSBasicDim, QorITPSBasicDim_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDatumSimple, QorITPSDatumSimple_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDatumSystem, QorITPSDatumSystem_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDatumTarget, QorITPSDatumTarget_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSSimpleText, )
QOR_STUB(QorITPSFlagNote, QorITPSFlagNote_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSSemanticValidity, QorITPSSemanticValidity_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSToleranceZone, QorITPSToleranceZone_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSDimensionLimits, QorITPSDimensionLimits_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSAssociatedBasicDim, QorITPSAssociatedBasicDim_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSAssociatedReference, QorITPSAssociatedReference_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSMaterialCondition, QorITPSMaterialCondition_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSEnvelopCondition, QorITPSEnvelopCondition_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSNonSemanticGDT, )
QOR_STUB(QorITPSFreeState, QorITPSFreeState_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSControledRadius, QorITPSControledRadius_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSToleranceComposite, QorITPSToleranceComposite_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSToleranceUnitBasisValue, QorITPSToleranceUnitBasisValue_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSTolerancePerUnitBasisRestrictiveValue, QorITPSTolerancePerUnitBasisRestrictiveValue_OPS(QOR_STUB_OP))
QOR_STUB(QorITPSParticularTolerancedElement, QorITPSParticularTolerancedElement_OPS(QOR_STUB_OP))
QOR_STUB(QorIAAnnotation, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAAnnotationFactory, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAAnnotationSet, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAAnnotationSets, QorIAAnnotationSets_OPS(QOR_STUB_OP) QorIACollection_OPS(QOR_STUB_OP) QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAAnnotations, QorIACollection_OPS(QOR_STUB_OP) QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIANonSemanticDatumSimple, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIANonSemanticGDT, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAText, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAUserSurface, QorIABase_OPS(QOR_STUB_OP))
QOR_STUB(QorIAUserSurfaces, QorIAUserSurfaces_OPS(QOR_STUB_OP) QorIACollection_OPS(QOR_STUB_OP) QorIABase_OPS(QOR_STUB_OP))

struct Row {
  // Key for the lookups by name, and also the text the metaobject must answer as its class name.
  const char* name;
  const char* iid;        // as published
  // Written by hand, so that it stays put when an operation list changes and the comparison with
  // declaredSlots shows the change.
  int slots;              // slots of the table, the base object's 16 included
  int declaredSlots;      // counted from the declarations
  // The list stops before the base objects that are not interfaces; it is empty for an interface
  // that derives directly from one of those.
  std::vector<const char*> parents;  // interfaces it derives, nearest first
  const char* automationName;        // "" for none
  // Each call makes a new object and passes its single reference to the caller.
  std::function<QorBaseUnknown*()> make;
};

// The table is built at the first call and then shared by the tests as a constant, so no test can
// alter what another one sees.
const std::vector<Row>& Rows()
{
  // In a row with parents the declared count adds the lists of the whole chain: QorIAUserSurfaces
  // has 16 + 1 of its own + 1 of QorIACollection + 5 of QorIABase = 23. QorITPS2DGeoVisu adds
  // nothing itself, so its 24 are 16 + 8 from QorIVisu. The counts come from the macro lists and
  // are not read from the compiled table.
  static const std::vector<Row> rows = {
    {"QorITPSList", "{75A60F9B-4006-11D3-A92C-006094B99C4B}", 20, 16 + (0 QorITPSList_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSList)},
    {"QorITTRSList", "{04D75D80-6054-11D3-A932-006094B99C4B}", 20, 16 + (0 QorITTRSList_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITTRSList)},
    {"QorITPS", "{F4A2D390-3DDC-11D3-A929-006094B99C4B}", 18, 16 + (0 QorITPS_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPS)},
    {"QorITPSComponent", "{5B0E4598-3DCB-11D3-A929-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSComponent)},
    {"QorITPSSet", "{F4A2D38F-3DDC-11D3-A929-006094B99C4B}", 18, 16 + (0 QorITPSSet_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSSet)},
    {"QorITPSDocument", "{5E386D4D-4349-11D3-A92D-006094B99C4B}", 17, 16 + (0 QorITPSDocument_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDocument)},
    {"QorITPSView", "{8E0AF79E-9288-0000-0280-020AD3000000}", 17, 16 + (0 QorITPSView_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSView)},
    {"QorITechProdSpecification", "{833D3053-A73B-0000-0280-020B48000000}", 19, 16 + (0 QorITechProdSpecification_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITechProdSpecification)},
    {"QorITPSServices", "{8ABD7966-6B76-11D3-A936-006094B99C4B}", 20, 16 + (0 QorITPSServices_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSServices)},
    {"QorITPSTTRSServices", "{8DED5E75-7D29-0000-0280-020F16000000}", 18, 16 + (0 QorITPSTTRSServices_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSTTRSServices)},
    {"QorITPSPurify", "{90B3854B-6D1F-0000-0280-020B48000000}", 19, 16 + (0 QorITPSPurify_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSPurify)},
    {"QorITPS2DGeoVisu", "{82D86A2F-4043-0000-0280-020B48000000}", 24, 16 + (0 QorIVisu_OPS(QOR_COUNT_OP)), {"QorIVisu"}, "", QOR_MAKER(QorITPS2DGeoVisu)},
    {"QorITPSDrawable", "{F4A2D396-3DDC-11D3-A929-006094B99C4B}", 22, 16 + (0 QorITPSDrawable_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDrawable)},
    {"QorITPSAnnotationPlane", "{98E6BA84-6680-11D3-A935-006094B99C4B}", 27, 16 + (0 QorITPSAnnotationPlane_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSAnnotationPlane)},
    {"QorITPSFactory", "{F4A2D391-3DDC-11D3-A929-006094B99C4B}", 17, 16 + (0 QorITPSFactory_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSFactory)},
    {"QorITPSSetFactory", "{F4A2D392-3DDC-11D3-A929-006094B99C4B}", 17, 16 + (0 QorITPSSetFactory_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSSetFactory)},
    {"QorIVsxTolerancingAddin", "{879B0191-BF8A-0000-0280-030B09000000}", 18, 16 + (0 QorIWorkbenchAddin_OPS(QOR_COUNT_OP)), {"QorIWorkbenchAddin"}, "", QOR_MAKER(QorIVsxTolerancingAddin)},
    {"QorITPSCfgAddin", "{896D8279-9D92-0000-0280-020CC3000000}", 18, 16 + (0 QorIWorkbenchAddin_OPS(QOR_COUNT_OP)), {"QorIWorkbenchAddin"}, "", QOR_MAKER(QorITPSCfgAddin)},
    {"QorITPSForm", "{75A60F7A-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSForm)},
    {"QorITPSOrientation", "{75A60F7B-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSOrientation)},
    {"QorITPSPosition", "{75A60F7C-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSPosition)},
    {"QorITPSRunOut", "{75A60F7D-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSRunOut)},
    {"QorITPSDimension", "{75A60F7E-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSDimension)},
    {"QorITPSDatum", "{75A60F7F-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSDatum_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDatum)},
    {"QorITPSText", "{F4A2D394-3DDC-11D3-A929-006094B99C4B}", 18, 16 + (0 QorITPSText_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSText)},
    {"QorITPSRoughness", "{75A60F9A-4006-11D3-A92C-006094B99C4B}", 22, 16 + (0 QorITPSRoughness_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSRoughness)},
    {"QorITPSStraightness", "{75A60F81-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSStraightness)},
    {"QorITPSFlatness", "{75A60F82-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSFlatness)},
    {"QorITPSCircularity", "{75A60F83-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSCircularity)},
    {"QorITPSCylindricity", "{75A60F84-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSCylindricity)},
    {"QorITPSProfileOfAnyLine", "{75A60F85-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSProfileOfAnyLine)},
    {"QorITPSProfileOfASurface", "{75A60F86-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSProfileOfASurface)},
    {"QorITPSPatternTruePosition", "{75A60F87-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSPatternTruePosition)},
    {"QorITPSParallelism", "{75A60F88-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSParallelism)},
    {"QorITPSPerpendicularity", "{75A60F89-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSPerpendicularity)},
    {"QorITPSAngularity", "{75A60F8A-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSAngularity)},
    {"QorITPSTruePosition", "{75A60F8B-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSTruePosition)},
    {"QorITPSConcentricity", "{75A60F8C-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSConcentricity)},
    {"QorITPSSymmetry", "{75A60F8D-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSSymmetry)},
    {"QorITPSPositionOfAnyLine", "{10BDBB71-7A36-11D3-A93F-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSPositionOfAnyLine)},
    {"QorITPSPositionOfASurface", "{10BDBB70-7A36-11D3-A93F-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSPositionOfASurface)},
    {"QorITPSTotalRunOut", "{75A60F8E-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSTotalRunOut)},
    {"QorITPSCircularRunOut", "{75A60F8F-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSCircularRunOut)},
    {"QorITPSLinearDimension", "{75A60F90-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSLinearDimension)},
    {"QorITPSAngularDimension", "{75A60F91-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSAngularDimension)},
    {"QorITPSSecondLinearDimension", "{75A60F92-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSSecondLinearDimension)},
    {"QorITPSChamferDimension", "{75A60F94-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSChamferDimension)},
    {"QorITPSBasicDim", "{75A60F99-4006-11D3-A92C-006094B99C4B}", 17, 16 + (0 QorITPSBasicDim_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSBasicDim)},
    {"QorITPSDatumSimple", "{75A60F95-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSDatumSimple_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDatumSimple)},
    {"QorITPSDatumSystem", "{75A60F97-4006-11D3-A92C-006094B99C4B}", 21, 16 + (0 QorITPSDatumSystem_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDatumSystem)},
    {"QorITPSDatumTarget", "{75A60F96-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSDatumTarget_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDatumTarget)},
    {"QorITPSSimpleText", "{F4A2D395-3DDC-11D3-A929-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSSimpleText)},
    {"QorITPSFlagNote", "{75A60F98-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSFlagNote_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSFlagNote)},
    {"QorITPSSemanticValidity", "{F4A2D397-3DDC-11D3-A929-006094B99C4B}", 21, 16 + (0 QorITPSSemanticValidity_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSSemanticValidity)},
    {"QorITPSToleranceZone", "{0A519AE4-3E9F-11D3-A92B-006094B99C4B}", 22, 16 + (0 QorITPSToleranceZone_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSToleranceZone)},
    {"QorITPSDimensionLimits", "{75A60FA2-4006-11D3-A92C-006094B99C4B}", 20, 16 + (0 QorITPSDimensionLimits_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSDimensionLimits)},
    {"QorITPSAssociatedBasicDim", "{335352E7-432A-11D3-A92D-006094B99C4B}", 18, 16 + (0 QorITPSAssociatedBasicDim_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSAssociatedBasicDim)},
    {"QorITPSAssociatedReference", "{335352E6-432A-11D3-A92D-006094B99C4B}", 19, 16 + (0 QorITPSAssociatedReference_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSAssociatedReference)},
    {"QorITPSMaterialCondition", "{0A519AE0-3E9F-11D3-A92B-006094B99C4B}", 18, 16 + (0 QorITPSMaterialCondition_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSMaterialCondition)},
    {"QorITPSEnvelopCondition", "{75A60F9C-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSEnvelopCondition_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSEnvelopCondition)},
    {"QorITPSNonSemanticGDT", "{75A60F80-4006-11D3-A92C-006094B99C4B}", 16, 16, {}, "", QOR_MAKER(QorITPSNonSemanticGDT)},
    {"QorITPSFreeState", "{0A519AE2-3E9F-11D3-A92B-006094B99C4B}", 18, 16 + (0 QorITPSFreeState_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSFreeState)},
    {"QorITPSControledRadius", "{0A519AE3-3E9F-11D3-A92B-006094B99C4B}", 18, 16 + (0 QorITPSControledRadius_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSControledRadius)},
    {"QorITPSToleranceComposite", "{75A60FA0-4006-11D3-A92C-006094B99C4B}", 20, 16 + (0 QorITPSToleranceComposite_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSToleranceComposite)},
    {"QorITPSToleranceUnitBasisValue", "{75A60F9D-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSToleranceUnitBasisValue_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSToleranceUnitBasisValue)},
    {"QorITPSTolerancePerUnitBasisRestrictiveValue", "{75A60F9E-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSTolerancePerUnitBasisRestrictiveValue_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSTolerancePerUnitBasisRestrictiveValue)},
    {"QorITPSParticularTolerancedElement", "{75A60FA3-4006-11D3-A92C-006094B99C4B}", 18, 16 + (0 QorITPSParticularTolerancedElement_OPS(QOR_COUNT_OP)), {}, "", QOR_MAKER(QorITPSParticularTolerancedElement)},
    {"QorIAAnnotation", "{B72306C6-A0CE-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIABase"}, "Annotation", QOR_MAKER(QorIAAnnotation)},
    {"QorIAAnnotationFactory", "{88D2652F-18AD-0000-0280-020CC3000000}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIAFactory", "QorIABase"}, "AnnotationFactory", QOR_MAKER(QorIAAnnotationFactory)},
    {"QorIAAnnotationSet", "{4869BA2A-9DD5-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIABase"}, "AnnotationSet", QOR_MAKER(QorIAAnnotationSet)},
    {"QorIAAnnotationSets", "{BD8FDC70-9B60-11D3-9C94-0008C725D79E}", 23, 16 + (0 QorIAAnnotationSets_OPS(QOR_COUNT_OP)) + (0 QorIACollection_OPS(QOR_COUNT_OP)) + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIACollection", "QorIABase"}, "AnnotationSets", QOR_MAKER(QorIAAnnotationSets)},
    {"QorIAAnnotations", "{BF6A77D6-A0CE-11D3-9C94-0008C725D79E}", 22, 16 + (0 QorIACollection_OPS(QOR_COUNT_OP)) + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIACollection", "QorIABase"}, "Annotations", QOR_MAKER(QorIAAnnotations)},
    {"QorIANonSemanticDatumSimple", "{DA80E0B6-A0CE-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIAAnnotation", "QorIABase"}, "NonSemanticDatumSimple", QOR_MAKER(QorIANonSemanticDatumSimple)},
    {"QorIANonSemanticGDT", "{D55EBB76-A0CE-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIAAnnotation", "QorIABase"}, "NonSemanticGDT", QOR_MAKER(QorIANonSemanticGDT)},
    {"QorIAText", "{D0C00056-A0CE-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIAAnnotation", "QorIABase"}, "Text", QOR_MAKER(QorIAText)},
    {"QorIAUserSurface", "{CAFD6866-A0CE-11D3-9C94-0008C725D79E}", 21, 16 + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIABase"}, "UserSurface", QOR_MAKER(QorIAUserSurface)},
    {"QorIAUserSurfaces", "{C5534376-A0CE-11D3-9C94-0008C725D79E}", 23, 16 + (0 QorIAUserSurfaces_OPS(QOR_COUNT_OP)) + (0 QorIACollection_OPS(QOR_COUNT_OP)) + (0 QorIABase_OPS(QOR_COUNT_OP)), {"QorIACollection", "QorIABase"}, "UserSurfaces", QOR_MAKER(QorIAUserSurfaces)},
  };
  return rows;
}

// Looks up an identifier by interface name. An unknown name is recorded as a failure that does not
// stop the test, so the caller still needs something to work with and receives an empty
// identifier.
const IID& IidOf(const char* name)
{
  const IID* iid = QorFindInterfaceId(name);
  if (!iid) ADD_FAILURE() << "unknown interface " << name;
  // Static because the function returns a reference; a plain local would be gone by the time the
  // caller reads it.
  static const IID none{};
  return iid ? *iid : none;
}

// Tells whether the object offers the interface, and leaves its reference count as it found it, so
// that callers can check the count afterwards.
bool Answers(QorBaseUnknown* object, const IID& iid)
{
  void* out = nullptr;
  // An answer counts only when the call succeeds and also delivers a pointer; a success code with
  // a null pointer is treated as a refusal.
  if (FAILED(object->QueryInterface(iid, &out)) || !out) return false;
  // The pointer received may differ from the one asked, so identity is checked on the
  // implementation behind both.
  EXPECT_EQ(static_cast<QorBaseUnknown*>(out)->GetImpl(), object->GetImpl());
  // Gives back the reference that the successful query handed out; without this the final Release
  // in the table test would not reach 0.
  static_cast<QorBaseUnknown*>(out)->Release();
  return true;
}

// Checks each row from two sides: first the registered class information, found through the
// published identifier, then the behaviour of a live stub asked for its own, its parents' and a
// foreign interface.
TEST(InterfaceTable, EveryInterfaceAnswersItsIdentifierAndItsParents)
{
  for (const Row& r : Rows()) {
    SCOPED_TRACE(r.name);
    IID published{};
    // An ASSERT leaves the whole test, so a text that cannot be parsed also ends the checks of the
    // rows after it, whereas the EXPECT lines go on.
    ASSERT_TRUE(QorGuidFromString(r.iid, published));
    // The search goes from identifier to metaobject here and from name to identifier a few lines
    // below; together they show that both directions agree on the same pair.
    QorMetaClass* meta = QorFindInterfaceMeta(published);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->IsA(), r.name);
    EXPECT_EQ(meta->GetTypeOfClass(), QorKindInterface);
    EXPECT_EQ(IidOf(r.name), published);
    EXPECT_STREQ(meta->GetFWname(), "QorTPSInterfaces");
    // Compares the number written by hand with the one summed from the operation lists; adding or
    // removing an operation requires the row to be updated too.
    EXPECT_EQ(r.declaredSlots, r.slots);
    // Only the automation interfaces have a name in this column. They must also descend from
    // QorBaseDispatch, which the parents column leaves out.
    if (*r.automationName) {
      EXPECT_STREQ(meta->GetAlias(), r.automationName);
      EXPECT_TRUE(meta->IsAKindOf("QorBaseDispatch"));
    }

    // Parent chain of the metaobject.
    QorMetaClass* m = meta->GetBaseMetaObject();
    // Walks up one metaobject for each listed parent. For QorIAUserSurfaces the steps are
    // QorIACollection, then QorIABase; with an empty list the loop does nothing and m stays at the
    // direct base.
    for (const char* p : r.parents) {
      // Has to stop the test, because the next line would otherwise call through a null pointer
      // when the chain is shorter than the list.
      ASSERT_NE(m, nullptr);
      EXPECT_STREQ(m->IsA(), p);
      m = m->GetBaseMetaObject();
    }
    // After the listed parents the next ancestor must exist and must not be an interface, so a
    // parent forgotten in the row is noticed as well as a wrong one.
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->GetTypeOfClass() != QorKindInterface) << m->IsA();  // then the base objects

    QorBaseUnknown* object = r.make();
    // The object must answer its own interface, the listed parents and the base object, each
    // through the same implementation.
    EXPECT_TRUE(Answers(object, published));
    for (const char* p : r.parents) EXPECT_TRUE(Answers(object, IidOf(p))) << p;
    EXPECT_TRUE(Answers(object, IID_QorBaseUnknown));
    // A foreign interface that the object must refuse. QorITPSComponent serves for all rows but
    // its own, where it would rightly be answered; that row uses QorITPS instead. No row lists
    // either of them as a parent.
    const IID& other = std::string(r.name) == "QorITPSComponent" ? IID_QorITPS : IID_QorITPSComponent;
    EXPECT_FALSE(Answers(object, other));
    // A result of 0 shows that the reference from the maker was the last one, and so that each
    // successful query above was balanced by a release.
    EXPECT_EQ(object->Release(), 0u);
  }
}

// An object of a given kind answers its own interface but not that of its super type. The super
// type is reported as a value, through QorITPSSemanticValidity, and cannot be reached by a query;
// making one of these interfaces derive from its super type would fail here.
TEST(InterfaceTable, KindsAreDataNotInheritance)
{
  struct Kind {
    const char* type;
    const char* superType;
  };
  // Pairs each kind with its super type; QorITPSFlatness, for example, must be answered by its
  // stub while QorITPSForm must be refused.
  const Kind kinds[] = {
    {"QorITPSStraightness", "QorITPSForm"},
    {"QorITPSFlatness", "QorITPSForm"},
    {"QorITPSCircularity", "QorITPSForm"},
    {"QorITPSCylindricity", "QorITPSForm"},
    {"QorITPSProfileOfAnyLine", "QorITPSForm"},
    {"QorITPSProfileOfASurface", "QorITPSForm"},
    {"QorITPSPatternTruePosition", "QorITPSForm"},
    {"QorITPSParallelism", "QorITPSOrientation"},
    {"QorITPSPerpendicularity", "QorITPSOrientation"},
    {"QorITPSAngularity", "QorITPSOrientation"},
    {"QorITPSTruePosition", "QorITPSPosition"},
    {"QorITPSConcentricity", "QorITPSPosition"},
    {"QorITPSSymmetry", "QorITPSPosition"},
    {"QorITPSPositionOfAnyLine", "QorITPSPosition"},
    {"QorITPSPositionOfASurface", "QorITPSPosition"},
    {"QorITPSTotalRunOut", "QorITPSRunOut"},
    {"QorITPSCircularRunOut", "QorITPSRunOut"},
    {"QorITPSLinearDimension", "QorITPSDimension"},
    {"QorITPSAngularDimension", "QorITPSDimension"},
    {"QorITPSSecondLinearDimension", "QorITPSDimension"},
    {"QorITPSChamferDimension", "QorITPSDimension"},
    {"QorITPSBasicDim", "QorITPSDimension"},
    {"QorITPSDatumSimple", "QorITPSDatum"},
    {"QorITPSDatumSystem", "QorITPSDatum"},
    {"QorITPSDatumTarget", "QorITPSDatum"},
    {"QorITPSSimpleText", "QorITPSText"},
    {"QorITPSFlagNote", "QorITPSText"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.type);
    // Finds the maker by searching the table for the kind's name, so a kind added above is
    // exercised only when it also has a row in Rows(). The std::string makes the comparison one of
    // text, not of addresses.
    for (const Row& r : Rows())
      if (std::string(r.name) == k.type) {
        QorBaseUnknown* object = r.make();
        EXPECT_TRUE(Answers(object, IidOf(k.type)));
        // IidOf also records a failure when the super type's name is unknown, so a misspelt name
        // cannot pass as a refusal.
        EXPECT_FALSE(Answers(object, IidOf(k.superType)));
        object->Release();
      }
  }
}

// A typed handle built from a base object asks it for the handle's interface: it is filled and
// holds a reference when the object answers, and stays empty otherwise. The counts at the end show
// which handles hold one.
TEST(InterfaceTable, HandlesQueryTheirInterface)
{
  QorBaseUnknown* prodSpecification = new QorStub_QorITechProdSpecification;
  QorBaseUnknown* plain = new QorBaseUnknown;
  // The object now has two references, the one from new and the handle's.
  QorITechProdSpecification_var h1(prodSpecification);
  // The plain object does not offer the interface, so the handle stays empty and takes no
  // reference; that is why one Release brings the object to 0 at the end.
  QorITechProdSpecification_var h2(plain);
  EXPECT_TRUE(h1);
  EXPECT_FALSE(h2);
  // The call goes through the handle to the stub, whose default answer is an empty list.
  EXPECT_TRUE(h1->GetDefaultTolerances().Size() == 0);
  QorITPSPurify_var p(plain);
  EXPECT_FALSE(p);
  // The inner block limits the life of the two handles, so that both have given up their
  // references before the object is released below it.
  QorBaseUnknown* drawn = new QorStub_QorITPS2DGeoVisu;
  {
    QorITPS2DGeoVisu_var visu(drawn);
    QorIVisu_var base(visu);  // the parent handle of the same object
    EXPECT_TRUE(visu);
    EXPECT_TRUE(base);
    // One reference from new, one held by visu and one by base make 3.
    EXPECT_EQ(drawn->GetRefCount(), 3u);
  }
  // Reaches 0 only because both handles are gone; 3 - 2 = 1 was left for this call.
  EXPECT_EQ(drawn->Release(), 0u);
  EXPECT_EQ(prodSpecification->GetRefCount(), 2u);
  // The handle must let go before the last Release: the count falls from 2 to 1 here and to 0 on
  // the next line. Being empty afterwards, the handle has nothing left to release when the test
  // ends.
  h1.Release();
  EXPECT_EQ(prodSpecification->Release(), 0u);
  EXPECT_EQ(plain->Release(), 0u);
}

}  // namespace
