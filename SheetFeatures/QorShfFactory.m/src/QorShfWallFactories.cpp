// Walls, rolled walls and walls on edge.
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIShePart.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmFactory.h"
#include "QorIShmPart.h"
#include "ShfAttributeNameTable.h"
#include "QorShmRecognition.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"

#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

#include <memory>
#include "QorMechanicalModeler/QorMecModInterfaces.h"

namespace {
// Creates walls in layers: CreateEmptyWall makes the feature and ties it to the part's thickness,
// and the other wall and rolled-wall creators add a sketch, recognised faces or extrusion data to
// it. Walls on edge take a separate route through QorShfCreateEvolutive and own their dimensions.
// Recognised geometry arrives as a QorShmRecognizedObject, which CreateGeneratedWall writes into a
// new wall and updateGeneratedWall writes into an existing one. Attribute names come from one
// shared key table, so creation and update address the same attributes.
const auto& Keys() { return ShfAttributeNameTable; }

// The part's sheet-metal parameters; raises when the part has none, before anything is made.
QorIShePart_var PartParameters(const QorISpecObject_var& iPart, const char* iWho)
{
  return QorIShePart_var(static_cast<QorBaseUnknown*>(QorShfPartParameters(iPart, iWho)));
}

void SetSketch(const QorISpecObject_var& iFeature, const QorISpecObject_var& iSketch)
{
  // A null sketch leaves the wall as it is, so callers can pass an optional sketch without testing
  // it.
  if (!iSketch) return;
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iFeature));
  if (prism) prism->SetSketch(iSketch);
}

// The parameter is only created and given its limits here. The caller still has to store it in the
// feature's attribute and record it as a descendant.
QorIRweParm_var Length(const QorIRweParmFactory_var& iFactory, const QorISpecObject_var& iFeature,
                       const QorUnicodeString& iName, double iCreated, double iLow, double iHigh)
{
  QorIRweParm_var parm = iFactory->CreateLength(iName, iCreated);
  QorShfSetManipulator(iFactory, parm, iLow, iHigh, 1.0);
  return parm;
}
}  // namespace

QorShfWallFactory::~QorShfWallFactory() = default;

void QorShfWallFactory::GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                          QorListValQorShmAttrMap& oMaps)
{
  QorShfFeatDefinitions().GetWallDefinition(oFeature, oFolded, oFlat, oMaps);
}

QorISpecObject_var QorShfWallFactory::CreateEmptyWall(QorIContainer_var iContainer, QorISpecObject_var iPart)
{
  // This comes first because it raises for a part without parameters, before any wall exists.
  QorIShePart_var parameters = PartParameters(iPart, "QorShfWallFactory: the part has no sheet-metal parameters");
  QorShmObjDef feature, folded, flat;
  QorListValQorShmAttrMap maps;
  // The feature, its folded and flat definitions and the attribute maps come from one call and are
  // handed to the modeler together.
  GetWallDefinition(feature, folded, flat, maps);
  QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var wall;
  if (!modeler || FAILED(modeler->CreateFeature(iPart, 0, feature, folded, flat, maps, wall)) || !wall)
    QOR_SHF_RAISE_MISSING("QorShfWallFactory: wall not created");
  QorISpecObject_var thickness;
  parameters->GetThicknessParm(thickness);
  // The wall refers to the part's own thickness parameter and not to a new one, so walls made here
  // share one thickness.
  QorShfSetObject(wall, Keys().Thickness, thickness);
  QorISpecObject_var reference;
  // The first wall becomes the part's reference feature. Later walls find one already set and
  // leave it alone.
  if (!parameters->GetReferenceFeature(reference)) parameters->SetReferenceFeature(wall);
  return wall;
}

QorISpecObject_var QorShfWallFactory::CreateWall(QorIContainer_var iContainer, QorISpecObject_var iPart,
                                                 QorISpecObject_var iSketch)
{
  QorISpecObject_var wall = CreateEmptyWall(iContainer, iPart);
  SetSketch(wall, iSketch);
  return wall;
}

namespace {
// The base face of a recognised element (the last face of its one-face body) and the direction of the
// wall: a point of the face and its plane's normal times the recognised orientation.
bool BaseFaceFrame(const QorShmRecognizedObject& iRecognized, QorMathPoint& oPoint, QorMathVector& oDirection)
{
  // A false return means that no planar base face was found. The outputs are then not filled, so
  // callers must test the result before using them.
  QorISpecObject_var base = iRecognized.getBaseFaceSpec();
  if (!base) return false;
  // The list returned by GetImplementationValue is owned here and freed on every return path.
  std::unique_ptr<QorListValQorBaseUnknown_var> bodies(base->GetImplementationValue("QorBody"));
  // These lists count from 1, so index 1 is the first body. The size is tested first because the
  // list may be empty.
  QorBody* body = bodies && bodies->Size() > 0 ? dynamic_cast<QorBody*>((*bodies)[1].Ptr()) : nullptr;
  if (!body) return false;
  QorListPtrQorCell faces;
  // Dimension 2 selects the faces, which is what makes the static_cast to QorFace below valid.
  body->GetAllCells(faces, 2);
  QorFace* face = faces.Size() > 0 ? static_cast<QorFace*>(faces[faces.Size()]) : nullptr;
  // Only a plane has the single normal needed for the direction; a face on any other surface ends
  // the search with false.
  QorPlane* plane = face ? dynamic_cast<QorPlane*>(face->GetSurface()) : nullptr;
  if (!plane) return false;
  const QorMathPlane math = plane->GetMathPlane();
  QorMathBox box;
  face->GetBoundingBox(box);
  // The middle of the box need not lie on a tilted face. For a triangle with corners (1,0,0),
  // (0,1,0) and (0,0,1) the middle is (0.5,0.5,0.5), off the plane x+y+z=1; the projection brings
  // it to (1/3,1/3,1/3).
  oPoint = math.Projection(QorMathPoint((box.GetLow().GetX() + box.GetHigh().GetX()) / 2,
                                        (box.GetLow().GetY() + box.GetHigh().GetY()) / 2,
                                        (box.GetLow().GetZ() + box.GetHigh().GetZ()) / 2));
  const short s = iRecognized.getOrientation();
  const QorMathDirection& n = math.GetNormal();
  // The orientation acts as a sign: a normal of (0,0,1) with orientation -1 gives the direction
  // (0,0,-1).
  oDirection = QorMathVector(s * n.GetX(), s * n.GetY(), s * n.GetZ());
  return true;
}

// With iRecord true, for a new wall, the faces are appended and also recorded as descendants. With
// false, for an update, the old lists are emptied first and no descendants are added.
void SetFaces(const QorISpecObject_var& iWall, const QorShmRecognizedObject& iRecognized, bool iRecord)
{
  for (const auto& [key, faces] : {std::pair{&Keys().TopFacesList, iRecognized.getTopListSpec()},
                                   std::pair{&Keys().BottomFacesList, iRecognized.getBottomListSpec()}}) {
    if (!iRecord) {
      // Without this clearing, each update would append the recognised faces behind those of the
      // previous one.
      QorISpecAttribute_var list = QorShmAttr(iWall, *key);
      if (list) list->RemoveAll();
    }
    for (int i = 1; i <= faces.Size(); ++i) {
      QorShfAppendObject(iWall, *key, faces[i]);
      if (iRecord) QorShfAddDescendant(iWall, faces[i]);
    }
  }
}
}  // namespace

QorISpecObject_var QorShfWallFactory::CreateGeneratedWall(QorIContainer_var iContainer, QorISpecObject_var iPart,
                                                          const QorShmRecognizedObject& iRecognized)
{
  QorISpecObject_var wall = CreateEmptyWall(iContainer, iPart);
  // For type 'e' the bare wall is the result: no faces, orientation or direction are set.
  if (iRecognized.getType() == 'e') return wall;
  QorISpecObject_var base = iRecognized.getBaseFaceSpec();
  QorShfSetObject(wall, Keys().RShapeFD, base);
  QorShfAddDescendant(wall, base);
  SetFaces(wall, iRecognized, true);
  QorShfSetInteger(wall, Keys().Orientation, iRecognized.getOrientation());
  QorMathPoint point;
  QorMathVector direction;
  QorIPrtFactory_var part(static_cast<QorBaseUnknown*>(iContainer));
  // The axis is made only if the base face is planar. Otherwise Direction stays unset, and a later
  // updateGeneratedWall finds no axis to move.
  if (part && BaseFaceFrame(iRecognized, point, direction)) {
    QorISpecObject_var axis = part->CreateAxis(point, direction);
    QorShfSetObject(wall, Keys().Direction, axis);
    QorShfAddDescendant(wall, axis);
  }
  return wall;
}

// Rewrites the base face, face lists and orientation of an existing wall in place. It makes no new
// feature and returns 0 in every case.
long QorShfWallFactory::updateGeneratedWall(QorIContainer_var, QorISpecObject_var iWall,
                                            const QorShmRecognizedObject& iRecognized)
{
  QorShfSetObject(iWall, Keys().RShapeFD, iRecognized.getBaseFaceSpec());
  SetFaces(iWall, iRecognized, false);
  QorShfSetInteger(iWall, Keys().Orientation, iRecognized.getOrientation());
  QorMathPoint point;
  QorMathVector direction;
  // The axis made at creation is moved, not replaced, so whatever refers to it stays connected.
  QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(QorShfGetObject(iWall, Keys().Direction)));
  // If the new base face is not planar, the axis keeps its former origin and direction.
  if (axis && BaseFaceFrame(iRecognized, point, direction)) {
    axis->SetOrigin(point);
    axis->SetDirection(QorMathDirection(direction.GetX(), direction.GetY(), direction.GetZ()));
  }
  return 0;
}

// Has the same signature as the plain wall's method, but supplies the rolled wall's definitions.
void QorShfRolledWallFactory::GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                                QorListValQorShmAttrMap& oMaps)
{
  QorShfFeatDefinitions().GetRolledWallDefinition(oFeature, oFolded, oFlat, oMaps);
}

// Makes a wall with its sketch only; the extrusion lengths and type are added by the callers that
// need them.
QorISpecObject_var QorShfRolledWallFactory::CreateDefaultRolledWall(const QorIContainer_var& iContainer,
                                                                    const QorISpecObject_var& iPart,
                                                                    const QorISpecObject_var& iSketch)
{
  QorISpecObject_var wall = CreateEmptyWall(iContainer, iPart);
  SetSketch(wall, iSketch);
  return wall;
}

// Adds two new length parameters and a linear relation between them to a wall that already exists.
// The container must provide the parameter factory, since it is used without a test.
void QorShfRolledWallFactory::AddDefaultExtrudeLength(const QorIContainer_var& iContainer, QorISpecObject_var& ioWall)
{
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  QorIRweParm_var length1 = Length(factory, ioWall, Keys().ExtrudeLength1, 0, -99999, 99999);
  QorIRweParm_var length2 = Length(factory, ioWall, Keys().ExtrudeLength2, 0, -99999, 99999);
  QorIRweRelation_var relation =
      factory->CreateLinearRelation("ExtrudeLengthFormula", "", "", length1, length2, 1.0, 0.0);
  // The relation has factor 1.0 and offset 0.0, which would make the two lengths equal. It is
  // switched off before the values are set, so that -0.1 and 0.0 can stand side by side.
  if (relation) relation->Deactivate();
  length1->Valuate(-0.1);
  length2->Valuate(0.0);
  QorShfSetObject(ioWall, Keys().ExtrudeLength1, length1);
  QorShfSetObject(ioWall, Keys().ExtrudeLength2, length2);
  QorShfAddDescendant(ioWall, relation);
  QorShfAddDescendant(ioWall, length1);
  QorShfAddDescendant(ioWall, length2);
}

void QorShfRolledWallFactory::AddDefaultExtrudeType(const QorIContainer_var& iContainer, QorISpecObject_var& ioWall)
{
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  QorIRweParm_var type = factory->CreateInteger(Keys().ExtrudeType, 2);
  type->ValuateInteger(2);
  QorShfAddDescendant(ioWall, type);
  QorShfSetObject(ioWall, Keys().ExtrudeType, type);
}

QorISpecAttribute_var QorShfRolledWallFactory::CreateSpecObjectAttribute(QorISpecObject_var& ioFeature,
                                                                         const QorUnicodeString& iName)
{
  return QorShfAttrOrAdd(ioFeature, iName, 23, 1);
}

// This overload gives the wall its own lengths and type with default values; the other one refers
// to objects that the caller already has.
QorISpecObject_var QorShfRolledWallFactory::CreateRolledWall(const QorIContainer_var& iContainer,
                                                             const QorISpecObject_var& iPart,
                                                             const QorISpecObject_var& iSketch)
{
  QorISpecObject_var wall = CreateDefaultRolledWall(iContainer, iPart, iSketch);
  AddDefaultExtrudeLength(iContainer, wall);
  AddDefaultExtrudeType(iContainer, wall);
  return wall;
}

// Builds a rolled wall on existing length parameters and an existing type. No parameters are
// created, and the given objects are not recorded as descendants of the wall.
QorISpecObject_var QorShfRolledWallFactory::CreateRolledWall(const QorIContainer_var& iContainer,
                                                             const QorISpecObject_var& iPart,
                                                             const QorISpecObject_var& iSketch,
                                                             const QorISpecObject_var& iLength1,
                                                             const QorISpecObject_var& iLength2,
                                                             const QorISpecAttribute_var& iExtrudeType)
{
  QorISpecObject_var wall = CreateEmptyWall(iContainer, iPart);
  SetSketch(wall, iSketch);
  // The attribute is requested even when no length is given, so a null iLength1 only leaves it
  // without a value from here.
  QorISpecAttribute_var length1 = CreateSpecObjectAttribute(wall, Keys().ExtrudeLength1);
  if (iLength1 && length1) length1->SetSpecObject(iLength1, 0, 0, 0);
  QorISpecAttribute_var length2 = CreateSpecObjectAttribute(wall, Keys().ExtrudeLength2);
  if (iLength2 && length2) length2->SetSpecObject(iLength2, 0, 0, 0);
  QorISpecAttribute_var type = CreateSpecObjectAttribute(wall, Keys().ExtrudeType);
  if (iExtrudeType && type) {
    // A link joins attributes of one kind only: an integer side (the extruded wall's) is reached through
    // the feature that holds it.
    if (iExtrudeType->GetKind() == type->GetKind()) type->Link(iExtrudeType, 0);
    else type->SetSpecObject(QorISpecObject_var(iExtrudeType->GetOwner(), QorAdopt), 0, 0, 0);
  }
  return wall;
}

// Unlike the plain walls, this feature gets parameters of its own for height, angle and both
// lengths. The height starts at 0.05 and the lengths at 0.
QorISpecObject_var QorShfWallOnEdgeFactory::CreateWallOnEdge(QorIContainer_var iContainer, QorISpecObject_var iPart)
{
  QorISpecObject_var wall = QorShfCreateEvolutive(iContainer, iPart, &QorShfFeatDefinitions::GetWallOnEdgeDefinition,
                                                  "QorShfWallOnEdgeFactory: wall on edge not created");
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  QorIRweParm_var height = Length(factory, wall, Keys().Height, 0.05, -99999, 99999);
  QorIRweParm_var length1 = Length(factory, wall, Keys().Length1, 0, -99999, 99999);
  QorIRweParm_var length2 = Length(factory, wall, Keys().Length2, 0, -99999, 99999);
  // The angle is created in radians: 90 times the conversion factor is about 1.5708.
  QorIRweParm_var angle = factory->CreateAngle(Keys().Angle, 90 * QorDegreeToRadian);
  QorShfSetManipulator(factory, angle, -180, 180, 1.0);
  // Pairing each key with its parameter keeps storing and recording together, so a further
  // parameter needs just one more pair.
  for (const auto& [key, parm] : {std::pair{&Keys().Height, height}, std::pair{&Keys().Angle, angle},
                                  std::pair{&Keys().Length1, length1}, std::pair{&Keys().Length2, length2}}) {
    QorShfSetObject(wall, *key, parm);
    QorShfAddDescendant(wall, parm);
  }
  QorShfSetInteger(wall, Keys().OML, 0);
  QorShfSetInteger(wall, Keys().RefCotation, 0);
  QorShfSetInteger(wall, Keys().UserBend, 0);
  QorShfSetInteger(wall, Keys().MatterSide, 1);
  QorShfSetInteger(wall, Keys().SketchDirection, 0);
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(wall));
  // Insertion waits until the dimensions and options are in place.
  if (view) view->Insert(QorISpecObject_var());
  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(wall));
  if (automatic) automatic->SetGeometricalBehaviour(1, 0);
  return wall;
}
