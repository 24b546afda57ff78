// The feature factory of a part's feature container: every sheet-metal feature is created here, by the
// instance factory of its type.
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIFlangeSketchGenerator.h"
#include "QorIShfFactory.h"
#include "QorIShfStartUpFactory.h"
#include "QorIShmShapeFeatureBody.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorIShfFactoryTie.h"

#include <cmath>
#include <string>

// Each creator makes a temporary instance factory and passes it the container, so nothing is kept
// here between calls. The return values are not uniform: the null feature, the pocket and the two
// patterns pass on their factory's result, CreateUnfoldedFace returns 0, and the others return a
// fixed 1. A caller should therefore look at the output handle, not at the number.
class QorShfFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfFactory)
public:
  QorShfFactory();
  ~QorShfFactory() override;

  virtual int CreateShePart(const QorISpecObject_var& iPart, QorISpecObject_var& oShePart);
  virtual int CreateWall(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, QorISpecObject_var& oWall,
                         int iNoInsert);
  virtual int CreateGeneratedWall(const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized,
                                  QorISpecObject_var& oWall);
  virtual int CreateRolledWall(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch,
                               QorISpecObject_var& oRolledWall, int iNoInsert);
  virtual int CreateRolledWallWithLimits(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch,
                                         const QorISpecObject_var& iLength1, const QorISpecObject_var& iLength2,
                                         const QorISpecAttribute_var& iExtrudeType, QorISpecObject_var& oRolledWall,
                                         int iNoInsert);
  virtual int CreateBend(const QorISpecObject_var& iPart, QorISpecObject_var& oBend, int iNoInsert);
  virtual int CreateGeneratedBend(const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized,
                                  QorISpecObject_var& oBend);
  virtual int CreateStamp(const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch, QorISpecObject_var& oStamp);
  virtual int CreateStampFromThreeInputs(const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch,
                                         const QorISpecObject_var& iThird, QorISpecObject_var& oStamp);
  virtual int CreatePunch(const QorISpecObject_var& iFeature, QorISpecObject_var& oPunch);
  virtual int CreateNullFeature(const QorISpecObject_var& iFeature, QorISpecObject_var& oFeature);
  virtual int CreateRelief(const QorISpecObject_var& iFeature, QorISpecObject_var& oRelief);
  virtual int CreateBendExtremity(const QorISpecObject_var& iPart, const QorISpecObject_var& iBend,
                                  QorISpecObject_var& oExtremity);
  virtual int NoOperation(void* iFirst, void* iSecond);
  virtual int CreateExtrude(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, int iSketchType,
                            QorISpecObject_var& oExtrude);
  virtual int CreateRecognize(const QorISpecObject_var& iPart, const QorISpecObject_var& iReferenceFace,
                              QorISpecObject_var& oRecognize);
  virtual int CreateBendCreator(const QorISpecObject_var& iPart, QorISpecObject_var& oBendCreator);
  virtual int CreatePocket(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile,
                           QorISpecObject_var& oPocket, int iNoInsert);
  virtual int CreateRectangularPattern(const QorISpecObject_var& iPart, const QorISpecObject_var& iItem,
                                       QorISpecObject_var& oPattern);
  virtual int CreateCircularPattern(const QorISpecObject_var& iPart, const QorISpecObject_var& iItem,
                                    QorISpecObject_var& oPattern);
  virtual int CreateFlange(QorISpecObject_var iPart, QorISpecObject_var iProfile, QorISpecObject_var iGuide,
                           QorISpecObject_var& oFlange);
  virtual int CreateFlangeSketchGenerator(const QorISpecObject_var& iPart, int iFlangeKind,
                                          QorISpecObject_var& oGenerator);
  virtual int CreateWallOnEdge(const QorISpecObject_var& iPart, QorISpecObject_var& oWallOnEdge);
  virtual int CreateUnfoldedFace(const QorISpecObject_var& iFeature, const QorMathPlane& iPlane, int iUnused,
                                 QorFace_var& oFace);

private:
  // The container is the object this extension is attached to. New features are therefore created
  // in the container through which the factory was asked for.
  QorIContainer_var Container() { return QorIContainer_var(GetImpl()); }
};

QOR_IMPLEMENT_CLASS(QorShfFactory, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "SheetFeatures")
QOR_TIE(QorIShfFactory, QorShfFactory)

namespace {
// Shared by the wall, the two rolled walls, the bend and the pocket. The flag is negative: 0
// inserts the feature in the procedural view, and any other value leaves that to the caller.
void InsertUnless(const QorISpecObject_var& iFeature, int iNoInsert)
{
  if (iNoInsert != 0) return;
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(iFeature));
  // Inserted with a null object as the position. A feature that does not offer the view is left
  // alone without an error.
  if (view) view->Insert(QorISpecObject_var());
}

// Links an attribute of the first feature to an attribute of the second. The direction counts:
// iFrom is the side that refers to the other. If either attribute is missing, nothing is linked
// and nothing is reported.
void Bind(const QorISpecObject_var& iFrom, const QorUnicodeString& iFromName, const QorISpecObject_var& iTo,
          const QorUnicodeString& iToName)
{
  QorISpecAttribute_var from = QorShmAttr(iFrom, iFromName);
  QorISpecAttribute_var to = QorShmAttr(iTo, iToName);
  if (from && to) from->Link(to, 0);
}
}  // namespace

// Creating the factory opens the sheet-metal catalogues before the first feature is made.
QorShfFactory::QorShfFactory() { QorIShfStartUpFactory_var startUps(GetImpl()); }

QorShfFactory::~QorShfFactory() = default;

int QorShfFactory::CreateShePart(const QorISpecObject_var& iPart, QorISpecObject_var& oShePart)
{
  // The 1 below does not depend on what came back; the handle is the real answer.
  oShePart = QorShfShePartFactory().CreateShePart(Container(), iPart);
  return 1;
}

int QorShfFactory::CreateWall(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch,
                              QorISpecObject_var& oWall, int iNoInsert)
{
  oWall = QorShfWallFactory().CreateWall(Container(), iPart, iSketch);
  InsertUnless(oWall, iNoInsert);
  return 1;
}

int QorShfFactory::CreateGeneratedWall(const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized,
                                       QorISpecObject_var& oWall)
{
  // Generated walls are not inserted in the procedural view, and there is no flag to ask for it.
  // The same holds for generated bends.
  oWall = QorShfWallFactory().CreateGeneratedWall(Container(), iPart, iRecognized);
  return 1;
}

int QorShfFactory::CreateRolledWall(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch,
                                    QorISpecObject_var& oRolledWall, int iNoInsert)
{
  oRolledWall = QorShfRolledWallFactory().CreateRolledWall(Container(), iPart, iSketch);
  InsertUnless(oRolledWall, iNoInsert);
  return 1;
}

int QorShfFactory::CreateRolledWallWithLimits(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch,
                                              const QorISpecObject_var& iLength1, const QorISpecObject_var& iLength2,
                                              const QorISpecAttribute_var& iExtrudeType,
                                              QorISpecObject_var& oRolledWall, int iNoInsert)
{
  // Uses the longer overload, which also receives the two limits and the attribute with the
  // extrusion type; otherwise the course is that of CreateRolledWall.
  oRolledWall =
      QorShfRolledWallFactory().CreateRolledWall(Container(), iPart, iSketch, iLength1, iLength2, iExtrudeType);
  InsertUnless(oRolledWall, iNoInsert);
  return 1;
}

int QorShfFactory::CreateBend(const QorISpecObject_var& iPart, QorISpecObject_var& oBend, int iNoInsert)
{
  oBend = QorShfBendFactory().CreateBend(Container(), iPart);
  InsertUnless(oBend, iNoInsert);
  return 1;
}

int QorShfFactory::CreateGeneratedBend(const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized,
                                       QorISpecObject_var& oBend)
{
  oBend = QorShfBendFactory().CreateGeneratedBend(Container(), iPart, iRecognized);
  return 1;
}

int QorShfFactory::CreateStamp(const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch,
                               QorISpecObject_var& oStamp)
{
  // The stamp factory takes the part last, while this interface takes it first. Both handles have
  // the same type, so the compiler would not notice a swap.
  oStamp = QorShfStampFactory().CreateStamp(Container(), iPunch, iPart);
  return 1;
}

int QorShfFactory::CreateStampFromThreeInputs(const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch,
                                              const QorISpecObject_var& iThird, QorISpecObject_var& oStamp)
{
  // The third input stands between the punch and the part, so the part is again the last argument.
  oStamp = QorShfStampFactory().CreateStamp(Container(), iPunch, iThird, iPart);
  return 1;
}

int QorShfFactory::CreatePunch(const QorISpecObject_var& iFeature, QorISpecObject_var& oPunch)
{
  oPunch = QorShfPunchFactory().CreatePunch(Container(), iFeature);
  return 1;
}

int QorShfFactory::CreateNullFeature(const QorISpecObject_var& iFeature, QorISpecObject_var& oFeature)
{
  // The output handle goes straight to the factory, and the returned number is the factory's own.
  return QorShfPatternsFactory().CreateNullFeature(Container(), iFeature, oFeature);
}

// The feature argument is accepted for the interface but not used: a relief depends on the
// container alone.
int QorShfFactory::CreateRelief(const QorISpecObject_var&, QorISpecObject_var& oRelief)
{
  oRelief = QorShfReliefFactory().CreateRelief(Container());
  return 1;
}

int QorShfFactory::CreateBendExtremity(const QorISpecObject_var& iPart, const QorISpecObject_var& iBend,
                                       QorISpecObject_var& oExtremity)
{
  // The same function that CreateBend calls twice for a new bend. A call from here appends a
  // further extremity to the given bend.
  oExtremity = QorShfBendExtremityFactory().CreateBendExtremity(Container(), iPart, iBend);
  return 1;
}

// Ignores both arguments and reports 1, without touching the part.
int QorShfFactory::NoOperation(void*, void*) { return 1; }

int QorShfFactory::CreateExtrude(const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, int iSketchType,
                                 QorISpecObject_var& oExtrude)
{
  // The sketch type is passed through unchanged; how it is read is up to the extrude factory.
  oExtrude = QorShfExtrudeFactory().CreateExtrude(Container(), iPart, iSketch, iSketchType);
  return 1;
}

int QorShfFactory::CreateRecognize(const QorISpecObject_var& iPart, const QorISpecObject_var& iReferenceFace,
                                   QorISpecObject_var& oRecognize)
{
  oRecognize = QorShfRecognizeFactory().CreateRecognize(Container(), iPart, iReferenceFace);
  return 1;
}

int QorShfFactory::CreateBendCreator(const QorISpecObject_var& iPart, QorISpecObject_var& oBendCreator)
{
  oBendCreator = QorShfBendCreatorFactory().CreateBendCreator(Container(), iPart);
  return 1;
}

int QorShfFactory::CreatePocket(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile,
                                QorISpecObject_var& oPocket, int iNoInsert)
{
  // The result is kept so that the pocket can be inserted before returning. Insertion depends on
  // the flag only, not on this result.
  const int result = QorShfPocketFactory().CreatePocket(Container(), iPart, iProfile, oPocket);
  InsertUnless(oPocket, iNoInsert);
  return result;
}

// A pattern that could not be filled is not handed back (it stays in the part).
int QorShfFactory::CreateRectangularPattern(const QorISpecObject_var& iPart, const QorISpecObject_var& iItem,
                                            QorISpecObject_var& oPattern)
{
  // The factory may already have set oPattern when it throws. The handle is therefore cleared
  // before the same error is thrown on, so the caller sees the failure and no half-filled pattern.
  try {
    return QorShfPatternsFactory().CreateRectangularPattern(Container(), iPart, iItem, oPattern);
  } catch (QorError* error) {
    oPattern = QorISpecObject_var();
    // Throw does not return, which is why no return statement follows the handler.
    error->Throw();
  }
}

int QorShfFactory::CreateCircularPattern(const QorISpecObject_var& iPart, const QorISpecObject_var& iItem,
                                         QorISpecObject_var& oPattern)
{
  try {
    // Failure is treated as in CreateRectangularPattern: clear the handle, then pass the error on.
    return QorShfPatternsFactory().CreateCircularPattern(Container(), iPart, iItem, oPattern);
  } catch (QorError* error) {
    oPattern = QorISpecObject_var();
    error->Throw();
  }
}

// Creates the flange and, when the profile is a sketch generator, ties the two together. The
// flange has to come first because every link below has it at one end.
int QorShfFactory::CreateFlange(QorISpecObject_var iPart, QorISpecObject_var iProfile, QorISpecObject_var iGuide,
                                QorISpecObject_var& oFlange)
{
  oFlange = QorShfFlangeFactory().CreateFlange(Container(), iPart, iProfile, iGuide);
  // The test is whether the profile offers the generator interface. With an ordinary sketch it
  // fails, and the flange is returned without any of these links.
  if (QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(iProfile))) {
    const auto& keys = ShfAttributeNameTable;
    // The generator's guide list refers to the flange's list, so the guides are held in one place,
    // on the flange.
    Bind(iProfile, keys.ListGuideCurve, oFlange, keys.ListGuideCurve);
    // The flange takes the generator as its profile input: the generator reads the guides through the
    // flange without depending on it, else each would wait for the other at the update.
    if (QorISpecAttribute_var guides = QorShmAttr(iProfile, keys.ListGuideCurve)) guides->SetQuality(QorAttrNeutral);
    // The flange's profile is the one its generator draws: the flange reads it through the generator and
    // so is built after it.
    Bind(oFlange, keys.Sketch_Profile, iProfile, keys.SketchGeneratorProfile);
    // The generator's support refers to the flange's input result, so it works on the body that
    // enters the flange.
    Bind(iProfile, keys.Support, oFlange, MaResultIN());
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iProfile));
    // Records the flange as the user of the generator, for generators that are mechanical
    // features.
    if (mechanical) mechanical->SetUsedBy(oFlange);
  }
  return 1;
}

int QorShfFactory::CreateFlangeSketchGenerator(const QorISpecObject_var& iPart, int iFlangeKind,
                                               QorISpecObject_var& oGenerator)
{
  // The flange kind only selects what the generator factory makes. Tying the generator to a flange
  // is left to CreateFlange.
  oGenerator = QorShfSketchGeneratorFactory().CreateFlangeSketchGenerator(Container(), iPart, iFlangeKind);
  return 1;
}

int QorShfFactory::CreateWallOnEdge(const QorISpecObject_var& iPart, QorISpecObject_var& oWallOnEdge)
{
  oWallOnEdge = QorShfWallOnEdgeFactory().CreateWallOnEdge(Container(), iPart);
  return 1;
}

namespace {
// The face's plane when it is a plane parallel to iPlane whose offset along iPlane's normal lies
// within 0.01 of iOffset.
bool LiesAt(QorFace* iFace, const QorMathPlane& iPlane, double iOffset)
{
  // A missing face or a face without a surface counts as not lying in the plane.
  QorSurface* surface = iFace ? iFace->GetSurface() : nullptr;
  // The type name is checked before the cast below, which does no check of its own. Curved faces
  // end here.
  if (!surface || std::string(surface->IsA()) != "QorPlaneTpk") return false;
  const QorMathPlane plane = static_cast<QorPlane*>(surface)->GetMathPlane();
  const QorMathDirection& n = iPlane.GetNormal();
  const QorMathDirection& m = plane.GetNormal();
  // The absolute value makes the test blind to the sense of the normals, so a face looking the
  // opposite way still counts as parallel. The limit of 0.99 admits a tilt of about 8 degrees.
  const double cosine = std::fabs(n.GetX() * m.GetX() + n.GetY() * m.GetY() + n.GetZ() * m.GetZ());
  const QorMathPoint& o = iPlane.GetOrigin();
  const QorMathPoint& p = plane.GetOrigin();
  // The signed distance from the origin of iPlane to the origin of the face's plane, measured
  // along the normal of iPlane. The sign matters to the caller, which has to tell the two sides of
  // a slab apart.
  const double offset =
      n.GetX() * (p.GetX() - o.GetX()) + n.GetY() * (p.GetY() - o.GetY()) + n.GetZ() * (p.GetZ() - o.GetZ());
  // With iOffset at 10, a face at 10.005 is accepted and one at 10.02 is not. A face at -10 fails
  // as well, although its normal passes.
  return cosine > 0.99 && cosine < 1.01 && offset > iOffset - 0.01 && offset < iOffset + 0.01;
}
}  // namespace

// One face covering the flat faces of the feature's flat pattern that lie in the plane: each is thickened
// by 10 on both sides, the slabs are united, and the union's face 10 along the plane's normal answers.
int QorShfFactory::CreateUnfoldedFace(const QorISpecObject_var& iFeature, const QorMathPlane& iPlane, int,
                                      QorFace_var& oFace)
{
  // Cleared first, so each early return leaves a null face. As the function returns 0 on success
  // too, the null face is the only sign that nothing was found.
  oFace = QorFace_var();
  if (!iFeature) return 0;
  // The geometry factory is reached through the feature's container, so the new bodies are made in
  // the same geometric container as the part's own geometry.
  QorIPrtContainer_var container(static_cast<QorBaseUnknown*>(QorIContainer_var(iFeature->GetFeatContainer(), QorAdopt)));
  QorGeoFactory* geometry = container ? container->GetGeometricContainer() : nullptr;
  QorBody_var flat;
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iFeature));
  if (results) results->GetBodyOUT(1, flat);
  if (!geometry || !flat) return 0;

  QorListPtrQorCell faces;
  // Dimension 2 selects the faces. The list counts from 1, as the loops below do.
  flat->GetAllCells(faces, 2);
  QorTpkJournalList journal;
  QorBody* united = nullptr;
  for (int i = 1; i <= faces.Size(); ++i) {
    QorFace* face = static_cast<QorFace*>(faces[i]);
    // Offset 0 keeps the faces in the plane itself. Bent regions and faces at another height, such
    // as the other skin of the sheet, are passed over.
    if (!LiesAt(face, iPlane, 0.0)) continue;
    // The thickening works on a whole body, so each face is first put alone into a body of its
    // own. Passing the flat body instead would thicken all of its faces.
    QorBody* skin = geometry->CreateBody();
    QorDomain* domain = skin->CreateDomain(3);
    skin->AddDomain(domain);
    domain->AddCell(face, 2);
    // Offsets of -10 and 10 give a slab 20 thick with the original face at mid-height. Faces that
    // share only an edge become solids that share a side, which the union can merge.
    QorThickenOp thicken(geometry, skin, -10, 10, &journal);
    thicken.Run();
    QorBody* slab = thicken.GetResult();
    // A face that yields no slab is left out, and the loop goes on with the next one.
    if (!slab) continue;
    // The first slab starts the union, so a single matching face needs no boolean operation.
    if (!united) {
      united = slab;
      continue;
    }
    QorDynCreateBoolean boolean(geometry, 1, united, slab, nullptr);
    // A failed union stops the whole operation with an update error, since going on would return a
    // face that lacks some of the regions.
    if (boolean.Run() != 0 || !boolean.GetResult()) {
      QorMfErrUpdate* error = new QorMfErrUpdate();
      error->SetDiagnostic(1, "CreateUnfoldedFace : Topological Problem In Union.");
      error->Throw(__FILE__, __LINE__);
    }
    // The result becomes the first operand for the next slab. With three matching faces the
    // boolean runs twice.
    united = boolean.GetResult();
  }
  // Reached with nothing when no face lies in the plane; the face handed back is then still null.
  if (!united) return 0;
  QorListPtrQorCell unitedFaces;
  united->GetAllCells(unitedFaces, 2);
  // The loop ends at the first match, as oFace is then no longer null. On a slab from -10 to 10
  // the side walls fail on direction and the lower face fails on its sign, which leaves the upper
  // face. That face is returned where it lies, 10 above the plane, and is not moved back.
  for (int i = 1; i <= unitedFaces.Size() && !oFace; ++i)
    if (LiesAt(static_cast<QorFace*>(unitedFaces[i]), iPlane, 10.0)) oFace = QorFace_var(unitedFaces[i]);
  return 0;
}
