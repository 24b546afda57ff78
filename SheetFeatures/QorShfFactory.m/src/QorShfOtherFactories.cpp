// Punches, stamps, extrusions, automatic bends, recognitions, flanges, flange profile generators and
// reliefs.
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIShePart.h"
#include "QorIShfPrism.h"
#include "QorIShfStartUpFactory.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmFactory.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"
#include "QorIStamp.h"
#include "ShfAttributeNameTable.h"

#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathVector.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Raises through QorShfPartParameters when the part has no parameters feature, so the factories
// call it before they create anything.
QorIShePart_var PartParameters(const QorISpecObject_var& iPart, const char* iWho)
{
  return QorIShePart_var(static_cast<QorBaseUnknown*>(QorShfPartParameters(iPart, iWho)));
}

QorISpecObject_var ThicknessOf(const QorIShePart_var& iParameters)
{
  QorISpecObject_var thickness;
  iParameters->GetThicknessParm(thickness);
  return thickness;
}

// Features without the procedural view interface are left alone, without an error.
void Insert(const QorISpecObject_var& iFeature)
{
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(iFeature));
  if (view) view->Insert(QorISpecObject_var());
}

// The extrusion, bend creator and recognition factories call this last, after Insert. It does
// nothing for a feature that lacks the automatic-feature interface.
void Behaviour(const QorISpecObject_var& iFeature, int iGenerator, int iTool)
{
  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(iFeature));
  if (automatic) automatic->SetGeometricalBehaviour(iGenerator, iTool);
}

// A parameter created with its value (lengths with 0, then the value), its manipulator, stored in the
// attribute and recorded among the feature's descendants.
QorIRweParm_var Parameter(const QorIRweParmFactory_var& iFactory, const QorISpecObject_var& iFeature,
                          const QorUnicodeString& iAttribute, const QorUnicodeString& iName, bool iAngle,
                          double iValue, double iLow, double iHigh, double iStep)
{
  // iAttribute says where the feature keeps the parameter and iName is the parameter's own name.
  // The punch passes the same key for both, while the flange sketch generator keeps its parameter
  // named by the Angle key under SketchGeneratorAngle.
  QorIRweParm_var parm = iAngle ? iFactory->CreateAngle(iName, iValue) : iFactory->CreateLength(iName, 0);
  if (!iAngle) parm->Valuate(iValue);
  QorShfSetManipulator(iFactory, parm, iLow, iHigh, iStep);
  // The result is not checked: if the feature has no such attribute, the parameter still becomes a
  // descendant and is returned.
  QorShfSetObject(iFeature, iAttribute, parm);
  QorShfAddDescendant(iFeature, parm);
  return parm;
}
}  // namespace

// Instantiates the punch start-up, then gives it default dimensions, a stamping direction and its
// face lists. A missing start-up or instance raises; the steps after that are best effort. The
// second argument is not used.
QorISpecObject_var QorShfPunchFactory::CreatePunch(const QorIContainer_var& iContainer, const QorISpecObject_var&)
{
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var startUp = startUps ? startUps->GetPunchStartUp() : QorISpecObject_var();
  if (!startUp) QOR_SHF_RAISE_MISSING("QorShfPunchFactory: no Punch startup");
  QorISpecObject_var punch(startUp->Instanciate("", iContainer, 0), QorAdopt);
  if (!punch) QOR_SHF_RAISE_MISSING("QorShfPunchFactory: punch not instantiated");
  QorShfSetInteger(punch, Keys().Type, 0);
  QorShfSetInteger(punch, Keys().LimitsOption, 0);
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  // The three lengths start above their lower bound of 0.0001, so none of them can be brought down
  // to zero through the manipulator's range.
  Parameter(factory, punch, Keys().Length1, Keys().Length1, false, 0.004, 0.0001, 99999, 1);
  Parameter(factory, punch, Keys().Length2, Keys().Length2, false, 0.01, 0.0001, 99999, 1);
  Parameter(factory, punch, Keys().Height, Keys().Height, false, 0.004, 0.0001, 99999, 1);
  // Angles are handed over in radians: 80 degrees becomes about 1.396.
  Parameter(factory, punch, Keys().Angle1, Keys().Angle1, true, 80 * QorDegreeToRadian, 1, 90, 1);
  Parameter(factory, punch, Keys().Angle2, Keys().Angle2, true, 0, -90, 90, 1);
  // Both radii start at 0, which their range allows, unlike the lengths above.
  Parameter(factory, punch, Keys().Radius1, Keys().Radius1, false, 0, 0, 99999, 1);
  Parameter(factory, punch, Keys().Radius2, Keys().Radius2, false, 0, 0, 99999, 1);
  QorIPrtFactory_var part(static_cast<QorBaseUnknown*>(iContainer));
  if (part) {
    // The axis passes through the origin along X. It is named, stored and made a descendant of the
    // punch; if the container offers no part factory or no axis is made, the punch is returned
    // without a new direction.
    QorISpecObject_var axis = part->CreateAxis(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0));
    if (axis) {
      axis->SetName(Keys().StampingDirection);
      QorShfSetObject(punch, Keys().StampingDirection, axis);
      QorShfAddDescendant(punch, axis);
    }
  }
  // The attributes are added only where the start-up did not already supply them, so existing
  // values stay untouched.
  QorShfAttrOrAdd(punch, Keys().Body, 23, 1);
  QorShfAttrOrAdd(punch, Keys().UserCuttingFaces, 25, 1, 23);
  QorShfAttrOrAdd(punch, Keys().UserOpenedFaces, 25, 1, 23);
  // Quality 2 makes this list an output, whereas the body and the two user face lists above are
  // inputs with quality 1.
  QorShfAttrOrAdd(punch, Keys().CuttingFaces, 25, 2, 23);
  return punch;
}

// Builds a stamp from a punch: the modeler creates the feature, then the punch, the scar and the
// part's thickness are attached, and the filled stamp is inserted. The part's parameters and the
// punch are checked first, so that their absence raises before a stamp exists.
QorISpecObject_var QorShfStampFactory::CreateStamp(const QorIContainer_var& iContainer,
                                                   const QorISpecObject_var& iPunch, const QorISpecObject_var& iPart)
{
  QorIShePart_var parameters = PartParameters(iPart, "QorShfStampFactory: the part has no sheet-metal parameters");
  if (!iPunch) QOR_SHF_RAISE_MISSING("QorShfStampFactory: no punch");
  QorISpecObject_var stamp = QorShfCreateFeature(iContainer, iPart, &QorShfFeatDefinitions::GetStampDefinition,
                                                 "QorShfStampFactory: stamp not created");
  QorIStamp_var asStamp(static_cast<QorBaseUnknown*>(stamp));
  if (asStamp) {
    // The stamp's own interface takes the punch when it is available. Otherwise the two steps
    // below store it in the Punch attribute and record it as a descendant by hand.
    asStamp->SetPunch(iPunch);
  } else {
    QorShfSetObject(stamp, Keys().Punch, iPunch);
    QorShfAddDescendant(stamp, iPunch);
  }
  QorISpecObject_var solidStartUp(FindStartUp("QorISpecObject", "MfSolidGeom", "MfSolidGeom", iContainer), QorAdopt);
  if (!solidStartUp) QOR_SHF_RAISE_MISSING("QorShfStampFactory");
  // The stamp's definition declares FoldedScar as an output of the folded build, and this solid
  // instance is the object put there. It is also made a descendant of the stamp.
  QorISpecObject_var scar(solidStartUp->Instanciate("", iContainer, 0), QorAdopt);
  QorShfSetObject(stamp, Keys().FoldedScar, scar);
  QorShfAddDescendant(stamp, scar);
  QorShfSetObject(stamp, Keys().Thickness, ThicknessOf(parameters));
  Insert(stamp);
  return stamp;
}

// The third argument is ignored, so the result is the same as from the overload above.
QorISpecObject_var QorShfStampFactory::CreateStamp(const QorIContainer_var& iContainer,
                                                   const QorISpecObject_var& iPunch, const QorISpecObject_var&,
                                                   const QorISpecObject_var& iPart)
{
  return CreateStamp(iContainer, iPunch, iPart);
}

// Builds an extrusion whose two lengths start at -0.1 and 0.0, with a relation between them that
// is present but switched off. The sketch is optional; without one the prism's sketch is left as
// created.
QorISpecObject_var QorShfExtrudeFactory::CreateExtrude(const QorIContainer_var& iContainer,
                                                       const QorISpecObject_var& iPart,
                                                       const QorISpecObject_var& iSketch, int iSketchType)
{
  QorIShePart_var parameters = PartParameters(iPart, "QorShfExtrudeFactory: the part has no sheet-metal parameters");
  QorISpecObject_var extrude =
      QorShfCreateEvolutive(iContainer, iPart, &QorShfFeatDefinitions::GetExtrudeDefinition, "QorShfExtrudeFactory");
  QorShfSetObject(extrude, Keys().Thickness, ThicknessOf(parameters));
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(extrude));
  if (prism && iSketch) prism->SetSketch(iSketch);
  // ExtrudeSketchType is not among the rows of GetExtrudeDefinition, so it has to be added first;
  // otherwise QorShfSetInteger would find no attribute and return E_FAIL, which is not checked
  // here.
  QorShfAttrOrAdd(extrude, Keys().ExtrudeSketchType, 28, 1);
  QorShfSetInteger(extrude, Keys().ExtrudeSketchType, iSketchType);
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  // Both lengths are created at 0 and get their values only further down, once the relation
  // between them exists and has been deactivated. That is why they do not go through Parameter,
  // which sets the value at once.
  QorIRweParm_var length1 = factory->CreateLength(Keys().ExtrudeLength1, 0);
  QorIRweParm_var length2 = factory->CreateLength(Keys().ExtrudeLength2, 0);
  QorShfSetManipulator(factory, length1, -99999, 99999, 1);
  QorShfSetManipulator(factory, length2, -99999, 99999, 1);
  QorIRweRelation_var relation =
      factory->CreateLinearRelation("ExtrudeLengthFormula", "", "", length1, length2, 1.0, 0.0);
  // With factor 1.0 and offset 0.0 the relation would hold the two lengths equal, which the values
  // -0.1 and 0.0 set below contradict. It must therefore be inactive before they are valuated. It
  // stays a descendant of the extrusion so that it can be found and activated later.
  if (relation) relation->Deactivate();
  QorShfAddDescendant(extrude, relation);
  length1->Valuate(-0.1);
  length2->Valuate(0.0);
  QorShfSetObject(extrude, Keys().ExtrudeLength1, length1);
  QorShfSetObject(extrude, Keys().ExtrudeLength2, length2);
  QorShfAddDescendant(extrude, length1);
  QorShfAddDescendant(extrude, length2);
  // This works as an integer because the extrusion's definition declares ExtrudeType as one; on a
  // rolled wall the attribute of that name holds an object.
  QorShfSetInteger(extrude, Keys().ExtrudeType, 2);
  Insert(extrude);
  Behaviour(extrude, 1, 0);
  return extrude;
}

// Thickness is the only attribute in this feature's definition, so linking it to the part's
// parameter completes the feature before it is inserted.
QorISpecObject_var QorShfBendCreatorFactory::CreateBendCreator(const QorIContainer_var& iContainer,
                                                               const QorISpecObject_var& iPart)
{
  QorIShePart_var parameters =
      PartParameters(iPart, "QorShfBendCreatorFactory: the part has no sheet-metal parameters");
  QorISpecObject_var creator =
      QorShfCreateEvolutive(iContainer, iPart, &QorShfFeatDefinitions::GetBendCreatorDefinition, "QorShfBendCreatorFactory");
  QorShfSetObject(creator, Keys().Thickness, ThicknessOf(parameters));
  Insert(creator);
  Behaviour(creator, 1, 1);
  return creator;
}

// Unlike the other part features here, a recognition does not ask for the part's sheet-metal
// parameters, so a part without them does not raise at this point. The reference face goes to the
// generator, not to the feature itself.
QorISpecObject_var QorShfRecognizeFactory::CreateRecognize(const QorIContainer_var& iContainer,
                                                           const QorISpecObject_var& iPart,
                                                           const QorISpecObject_var& iReferenceFace)
{
  QorISpecObject_var recognize =
      QorShfCreateEvolutive(iContainer, iPart, &QorShfFeatDefinitions::GetRecognizeDefinition, "QorShfRecognizeFactory");
  QorISpecObject_var generator;
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(recognize));
  // Component 0 is taken as the generator. If it cannot be had, the reference face is not stored
  // anywhere and creation still goes on.
  if (sheetMetal) sheetMetal->GetComponent(0, generator);
  if (generator) {
    // The definition has a ReferenceFace row but none for ReferenceRFace, so the attribute is
    // added before it is set. A null reference face leaves it unset.
    QorShfAttrOrAdd(generator, Keys().ReferenceRFace, 23, 1);
    QorShfSetObject(generator, Keys().ReferenceRFace, iReferenceFace);
  }
  Insert(recognize);
  // The definition puts Thickness on both the feature and its generator, so both are visited. An
  // owner on which the attribute is not found is passed over.
  for (const QorISpecObject_var* owner : {&recognize, &generator}) {
    QorISpecAttribute_var thickness = QorShmAttr(*owner, Keys().Thickness);
    if (thickness) thickness->SetInteger(0, 0);
  }
  Behaviour(recognize, 1, 1);
  return recognize;
}

// Creates the flange, links the part's thickness and the given profile, and inserts it last, when
// its inputs are in place. A null profile is not refused: it leaves Sketch_Profile unset.
QorISpecObject_var QorShfFlangeFactory::CreateFlange(const QorIContainer_var& iContainer,
                                                     const QorISpecObject_var& iPart,
                                                     const QorISpecObject_var& iProfile,
                                                     const QorISpecObject_var& iGuide)
{
  QorIShePart_var parameters = PartParameters(iPart, "QorShfFlangeFactory: the part has no sheet-metal parameters");
  QorISpecObject_var flange = QorShfCreateFeature(iContainer, iPart, &QorShfFeatDefinitions::GetFlangeDefinition,
                                                  "QorShfFlangeFactory: flange not created");
  QorShfSetObject(flange, Keys().Thickness, ThicknessOf(parameters));
  QorShfSetObject(flange, Keys().Sketch_Profile, iProfile);
  // The guide is optional; without one the guide list stays as the modeler created it.
  if (iGuide) QorShfSetObject(flange, Keys().ListGuideCurve, iGuide);
  Insert(flange);
  return flange;
}

// Instantiates the profile generator with an angle, a radius and a length, then closes user access
// to some of them according to iFlangeKind. The part argument is not used.
QorISpecObject_var QorShfSketchGeneratorFactory::CreateFlangeSketchGenerator(const QorIContainer_var& iContainer,
                                                                             const QorISpecObject_var&,
                                                                             int iFlangeKind)
{
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var startUp = startUps ? startUps->GetSketchGeneratorStartUp() : QorISpecObject_var();
  if (!startUp) QOR_SHF_RAISE_MISSING("QorShfSketchGeneratorFactory: no SketchGenerator startup");
  QorISpecObject_var generator(startUp->Instanciate("", iContainer, 0), QorAdopt);
  if (!generator) QOR_SHF_RAISE_MISSING("QorShfSketchGeneratorFactory: generator not instantiated");
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  // The default of 45 degrees is passed as about 0.785 radians.
  QorIRweParm_var angle = Parameter(factory, generator, Keys().SketchGeneratorAngle, Keys().Angle, true,
                                    45 * QorDegreeToRadian, -179, 180, 1);
  // Kinds 2, 3 and 4 close the angle, and kind 4 also closes the radius and length below. Kind 3,
  // for example, leaves radius and length open, while kind 1 leaves all three open.
  if (iFlangeKind == 2 || iFlangeKind == 3 || iFlangeKind == 4) angle->SetUserAccess(0);
  QorIRweParm_var radius =
      Parameter(factory, generator, Keys().SketchGeneratorRadius, Keys().Radius, false, 0.001, 0.0001, 99999, 1);
  // The manipulator step is 0.1 here, finer than the step of 1 used for the angle and the radius.
  QorIRweParm_var length =
      Parameter(factory, generator, Keys().SketchGeneratorLength, Keys().Length, false, 0.004, 0.0001, 99999, 0.1);
  if (iFlangeKind == 4) {
    radius->SetUserAccess(0);
    length->SetUserAccess(0);
  }
  return generator;
}

// Unlike the punch and the sketch generator, a missing start-up gives an empty handle instead of
// raising, and a failed instantiation is not reported either. Callers must test the result.
QorISpecObject_var QorShfReliefFactory::CreateRelief(const QorIContainer_var& iContainer)
{
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var startUp = startUps ? startUps->GetReliefStartUp() : QorISpecObject_var();
  if (!startUp) return QorISpecObject_var();
  return QorISpecObject_var(startUp->Instanciate("", iContainer, 0), QorAdopt);
}
