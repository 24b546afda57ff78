// The recognition generator: turns the solid before the recognition feature into generated walls, cut-outs
// and bends. At every update the part's thickness follows the thickness measured at the reference face, the
// walls and cut-outs made earlier are matched again through their stored faces (updated, or removed when
// they no longer match), new ones are made, and the bends are matched by their pair of walls: the missing
// ones made, the others removed. With nothing generated and no wall before it, a fallback wall stands.
#include "QorShfBuild.h"
#include "QorShfFactories.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorIRecognizeGenerator.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmUpdateError.h"
#include "QorIWall.h"
#include "QorShmMapTools.h"
#include "QorShmRecognition.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

#include <cmath>
#include <memory>

// Prepare fills the handles from the feature's current state at the start of a build or a
// measurement, and the other private methods rely on them. Build then passes one recognition
// operator through the steps. These share the member list, the pending cut-outs and the two
// parallel wall lists, so their order matters.
class QorShfRecognizeGenerator : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfRecognizeGenerator)
public:
  QorShfRecognizeGenerator();
  ~QorShfRecognizeGenerator() override;
  QorShfRecognizeGenerator(const QorShfRecognizeGenerator&) = delete;
  QorShfRecognizeGenerator& operator=(const QorShfRecognizeGenerator&) = delete;

  // 0; a failure is thrown, attached to the feature (a fallback wall stands when nothing else does).
  int Build() override;
  // The thickness measured at the reference face; the argument is left as it is when it cannot be measured.
  int GetComputedThickness(double& oThickness);

private:
  void Prepare();
  void ResetHandles();
  void ForgetRecognisedWalls();
  void SynchroniseThickness();
  void EarlierWalls(QorShmFacesRecognizeOperator& ioOperator);
  long UpdateWalls(QorShmFacesRecognizeOperator& ioOperator);
  long UpdateFromFaces(const QorISpecAttribute_var& iFaces, QorShmRecognizedObject& ioObject,
                       QorShmFacesRecognizeOperator& ioOperator, bool& ioFound);
  long CreateWalls(QorShmFacesRecognizeOperator& ioOperator);
  void TakePockets(QorShmRecognizedObject& ioWall);
  void KeepWall(QorShmRecognizedObject* iObject, const QorISpecObject_var& iWall);
  long UpdatePockets();
  bool MatchPocket(QorFace* iFirstSide, int iSideCount);
  long CreatePockets();
  long Bends(QorShmFacesRecognizeOperator& ioOperator);
  void Fallback();
  void BuildResults();
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }

  QorGeoFactory_var _geometry;
  QorIShfFactory_var _factory;
  QorBody_var _input;
  // Persistent tag of the reference face; -1 when the reference does not resolve to exactly one
  // face.
  int _referenceTag = -1;
  double _thickness = 1.0;
  // What earlier builds generated. A member that UpdateWalls drops has its slot set to null
  // instead of being erased, so positions hold while the list is being walked.
  QorListValQorISpecObject_var _members;
  QorISpecObject_var _inputResult;
  QorISpecObject_var _part;
  QorIShmGenerativeFeature_var _generator;
  QorShfWallFactory _wallFactory;
  QorIMfProcReport_var _report;
  QorIShePart_var _parameters;
  // Set as soon as a wall not made by this generator precedes the recognition; it holds back the
  // fallback wall.
  bool _earlierWalls = false;
  // Owned here from TakePockets until MatchPocket, CreatePockets or ResetHandles deletes them.
  QorListPtrQorShmRecognizedObject _pendingPockets;
  // The walls of the current build (updated or new) and their features, position for position: the bend
  // recognition names walls by position in the first list.
  QorListPtrQorShmRecognizedObject _recognisedWalls;
  QorListValQorISpecObject_var _recognisedWallFeatures;
  QorIContainer_var _container;
};

QOR_IMPLEMENT_CLASS(QorShfRecognizeGenerator, QorMfShapeFeature, QorKindDataExtension, "RecognizeGenerator",
                    "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfRecognizeGenerator)
QOR_TIE(QorIRecognizeGenerator, QorShfRecognizeGenerator)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// The first face a face reference designates in the element; null when it designates none.
QorFace* Resolved(const QorISpecObject_var& iReference, const QorISpecObject_var& iElement, int* oCount = nullptr)
{
  if (oCount) *oCount = 0;
  if (!iReference || !iElement) return nullptr;
  // The reference is built before it is asked whether it resolves in the element.
  iReference->Build();
  QorIMfRsur_var face(static_cast<QorBaseUnknown*>(iReference));
  QorListPtrQorCell cells;
  if (!face || !face->IsResolvable(iElement) || FAILED(face->GetCells(iElement, cells)) || cells.Size() == 0)
    return nullptr;
  // The count lets a caller refuse an ambiguous reference: Prepare insists on one face, while the
  // wall and cut-out updates accept the first of several.
  if (oCount) *oCount = cells.Size();
  return dynamic_cast<QorFace*>(cells[1]);
}

void DeleteChain(QorShmRecognizedObject* iFirst)
{
  // The successor is read before the object is deleted, since the link is gone afterwards.
  while (iFirst) {
    QorShmRecognizedObject* next = iFirst->next();
    delete iFirst;
    iFirst = next;
  }
}

// Two null references do not count as the same, so a bend that has lost its walls matches no
// recognised pair.
bool Same(const QorISpecObject_var& iA, const QorISpecObject_var& iB) { return iA && iB && iA->IsEqual(iB); }

// True for whatever is not a wall; a wall must hold a recognised base face. BuildResults uses this
// to pass over walls without one.
bool HasRecognisedShape(const QorISpecObject_var& iFeature)
{
  QorIWall_var wall(static_cast<QorBaseUnknown*>(iFeature));
  return !wall || QorShfGetObject(iFeature, Keys().RShapeFD);
}
}  // namespace

QorShfRecognizeGenerator::QorShfRecognizeGenerator() = default;

QorShfRecognizeGenerator::~QorShfRecognizeGenerator()
{
  ResetHandles();
  ForgetRecognisedWalls();
}

// ----------------------------------------------------------------------------------------------------------
void QorShfRecognizeGenerator::Prepare()
{
  QorISpecObject_var self = Self();
  _container = QorIContainer_var(self->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var partContainer(static_cast<QorBaseUnknown*>(_container));
  // Nothing below can work without the part's geometry, so this is thrown at once and Build
  // attaches it to the feature.
  if (!partContainer) (new QorMfErrNullPointerAccess("QorShfRecognizeGenerator: no part container"))->Throw(__FILE__, __LINE__);
  _geometry = QorGeoFactory_var(partContainer->GetGeometricContainer());
  _factory = QorIShfFactory_var(static_cast<QorBaseUnknown*>(_container));

  // Cleared first, so that a feature without a result does not keep working on the solid of the
  // previous build.
  _inputResult = QorISpecObject_var();
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
  if (component) component->GetResultIN(QorShmViewFolded, _inputResult);
  _report = QorIMfProcReport_var(GetImpl());

  _input = QorBody_var();
  if (_inputResult) {
    std::unique_ptr<QorListValQorBaseUnknown_var> bodies(_inputResult->GetImplementationValue("QorBody"));
    if (bodies && bodies->Size() > 0) _input = QorBody_var(dynamic_cast<QorBody*>((*bodies)[1].Ptr()));
  }

  _referenceTag = -1;
  int count = 0;
  QorFace* reference = Resolved(QorShfGetObject(self, Keys().ReferenceRFace), _inputResult, &count);
  // A reference resolving to no face or to two leaves the tag at -1, and the thickness is then not
  // measured.
  if (reference && count == 1) _referenceTag = static_cast<int>(reference->GetPersistentTag());

  _part = partContainer->GetPart();
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(_part));
  _parameters = QorIShePart_var(static_cast<QorBaseUnknown*>(shmPart ? shmPart->GetSheetMetalParametersFeature()
                                                                      : QorISpecObject_var()));
  if (_parameters) {
    // 1.0 is the value that remains if the parameters do not supply a thickness.
    _thickness = 1.0;
    _parameters->GetThickness(_thickness);
  }

  _generator = QorIShmGenerativeFeature_var(GetImpl());
  _members = QorListValQorISpecObject_var();
  if (_generator) _generator->ListResults(QorIShmMember::ClassName(), _members);
  _earlierWalls = false;
}

void QorShfRecognizeGenerator::ResetHandles()
{
  _geometry = QorGeoFactory_var();
  _factory = QorIShfFactory_var();
  _input = QorBody_var();
  _members = QorListValQorISpecObject_var();
  _inputResult = _part = QorISpecObject_var();
  _generator = QorIShmGenerativeFeature_var();
  _report = QorIMfProcReport_var();
  _parameters = QorIShePart_var();
  _container = QorIContainer_var();
  // After a normal build this list is already empty. It still has entries when an error interrupts
  // the work between collecting the cut-outs and creating them.
  for (QorShmRecognizedObject* pocket : _pendingPockets) delete pocket;
  _pendingPockets.RemoveAll();
}

// The objects of the walls recognised in a build refer to faces of that build's input: they go with it.
void QorShfRecognizeGenerator::ForgetRecognisedWalls()
{
  for (QorShmRecognizedObject* wall : _recognisedWalls) delete wall;
  _recognisedWalls.RemoveAll();
  _recognisedWallFeatures = QorListValQorISpecObject_var();
}

// Returns 0 for a measured thickness, for missing input and for a flushed error alike; the caller
// recognises a failure by oThickness being unchanged.
int QorShfRecognizeGenerator::GetComputedThickness(double& oThickness)
{
  try {
    Prepare();
    if (!_input || _referenceTag == -1) return 0;
    QorShmFacesRecognizeOperator measure(_geometry, _input, _referenceTag);
    if (measure.computeThicknessFromFace() == S_OK && measure.getComputedThickness() > 0.0)
      oThickness = measure.getComputedThickness();
  } catch (QorError* error) {
    error->Flush();
  }
  return 0;
}

// ----------------------------------------------------------------------------------------------------------
int QorShfRecognizeGenerator::Build()
{
  QorIShmUpdateError_var updateError(GetImpl());
  try {
    if (updateError) updateError->UnsetUpdateError();
    // The recognised walls survive a successful build. They refer to faces of the former input, so
    // they are released before Prepare takes the new one.
    ForgetRecognisedWalls();
    Prepare();
    if (_input) {
      // Comes before the operator is constructed, because the operator receives _thickness and has
      // to look for walls of the measured value.
      SynchroniseThickness();
      QorShmFacesRecognizeOperator recognise(_geometry, _input, _referenceTag, _thickness);
      recognise.Run();
      // The order decides who gets a face. Walls made before the recognition take theirs out
      // first, existing generated walls are matched next, and new walls come from what is left.
      // Cut-outs arrive chained to walls, so they follow both wall steps, and bends come last
      // because they need the complete wall list.
      EarlierWalls(recognise);
      UpdateWalls(recognise);
      CreateWalls(recognise);
      UpdatePockets();
      CreatePockets();
      Bends(recognise);
    }
    // Read again, since the steps above have both added and removed results.
    _members = QorListValQorISpecObject_var();
    if (_generator) _generator->ListResults(QorIShmMember::ClassName(), _members);
    if (_members.Size() == 0 && !_earlierWalls) Fallback();
    _earlierWalls = false;
    // The part's update leaves the generator's tool to the generator: what it made is built here.
    BuildResults();
    QorShfBuildDone(Self());
  } catch (QorError* error) {
    // Nothing generated: the part keeps a wall to build on; the error stays on the feature either way.
    try {
      QorListValQorISpecObject_var members;
      if (_generator) _generator->ListResults(QorIShmMember::ClassName(), members);
      if (members.Size() == 0 && !_earlierWalls) Fallback();
    } catch (QorError* second) {
      // The error of the fallback is discarded so that the one that stopped the build is the one
      // reported.
      second->Flush();
    }
    _earlierWalls = false;
    ResetHandles();
    ForgetRecognisedWalls();
    // A relaunch request and an update cycle are passed on unchanged instead of being recorded on
    // the feature. The same happens when the feature has no interface to record an error.
    if (error->IsAKindOf("QorMfErrRelaunchUpdate") || error->IsAKindOf("QorMfErrUpdateCycle") || !updateError)
      error->Throw();
    QorError* caught = error;
    QorMfErrUpdate* raised = updateError->SetUpdateError(caught);
    // When no update error comes back from the recording, the original error is thrown so that the
    // failure still gets out.
    if (!raised) error->Throw();
    raised->Throw(__FILE__, __LINE__);
  } catch (...) {
    // Other exceptions get the same clean-up but are not recorded, and no fallback wall is made
    // for them.
    ResetHandles();
    ForgetRecognisedWalls();
    throw;
  }
  ResetHandles();
  return 0;
}

// The part's thickness becomes the one measured at the reference face. A reference face with no face
// parallel to it across the material leaves nothing to measure: the solid is no sheet.
void QorShfRecognizeGenerator::SynchroniseThickness()
{
  // Without a reference face the thickness of the part stays in force.
  if (_referenceTag == -1) return;
  QorShmFacesRecognizeOperator measure(_geometry, _input, _referenceTag);
  const long measured = measure.computeThicknessFromFace();
  const double t = measure.getComputedThickness();
  // Written as !(t > 0.0) so that NaN is refused as well; a test for t <= 0.0 would let it
  // through.
  if (measured != S_OK || !(t > 0.0))
    QOR_SHF_UPDATE_FAIL("Build of Recognize : The Thickness Cannot Be Measured From The Reference Face.");
  // An unchanged thickness is not valuated again, so the parameter is not touched when there is
  // nothing to change.
  if (std::isnan(t) || t == _thickness) return;
  _thickness = t;
  QorISpecObject_var parm;
  if (_parameters) _parameters->GetThicknessParm(parm);
  QorIRweParm_var thickness(static_cast<QorBaseUnknown*>(parm));
  // The parameter takes the thickness scaled by 0.001: a measured 2.0 is stored as 0.002.
  if (thickness) thickness->Valuate(t * 0.001);
}

// Takes the faces of walls that precede the recognition out of the operator's candidates, so that
// no second wall is made on them.
void QorShfRecognizeGenerator::EarlierWalls(QorShmFacesRecognizeOperator& ioOperator)
{
  if (!_parameters) return;
  QorISpecObject_var recognition = QorShmFather(Self());
  QorListValQorISpecObject_var walls;
  if (recognition) _parameters->GetPreviousWalls(recognition, walls);
  QorShmMapTools tools;
  for (int i = 1; i <= walls.Size(); ++i) {
    // The generator's own walls are no earlier walls.
    bool own = false;
    // The previous walls may include results of this generator. Those must stay candidates, or
    // UpdateWalls could not match them again.
    for (int m = 1; m <= _members.Size() && !own; ++m) own = Same(_members[m], walls[i]);
    if (own) continue;
    // Set before the folded result is looked for: a wall without one has no faces to remove but
    // still makes the fallback unnecessary.
    _earlierWalls = true;
    QorIShmFeature_var wall(static_cast<QorBaseUnknown*>(walls[i]));
    QorISpecObject_var folded;
    if (wall) wall->GetComponent(QorShmViewFolded, folded);
    if (!folded) continue;
    // Both sides of the sheet are removed; with one side left, the same wall could be recognised
    // again from the other.
    for (short side : {short(1), short(-1)}) {
      QorListPtrQorFace faces;
      tools.GetFaces(folded, side, _inputResult, faces);
      ioOperator.removePlanarFaces(faces);
    }
  }
}

long QorShfRecognizeGenerator::UpdateWalls(QorShmFacesRecognizeOperator& ioOperator)
{
  const QorISpecObject_var self = Self();
  for (int i = 1; i <= _members.Size(); ++i) {
    QorISpecObject_var member = _members[i];
    if (!member) continue;
    QorIShmUpdateError_var error(static_cast<QorBaseUnknown*>(member));
    // A member in error is dropped instead of updated. Its faces remain with the operator, so
    // CreateWalls can make a new wall from them.
    if (error && error->HasUpdateError()) {
      _generator->RemoveFromResult(member);
      _members[i] = QorISpecObject_var();
      continue;
    }
    if (!QorIWall_var(static_cast<QorBaseUnknown*>(member))) continue;
    QorISpecAttribute_var bottom = QorShmAttr(member, Keys().BottomFacesList);
    QorISpecAttribute_var top = QorShmAttr(member, Keys().TopFacesList);
    QorISpecAttribute_var base = QorShmAttr(member, Keys().RShapeFD);
    // The object starts as type 'u' and counts as a wall once the operator has turned it into 'w'.
    auto object = std::make_unique<QorShmRecognizedObject>('u');
    bool found = false;
    long answer = UpdateFromFaces(bottom, *object, ioOperator, found);
    // The top faces are gone through even when a bottom face has already found the wall, because
    // this pass also removes their stale references.
    if (answer == 0) answer = UpdateFromFaces(top, *object, ioOperator, found);
    if (answer != 0) return answer;
    if (found) {
      // The decoding makes a new base face for the outline; the former one, held by the wall alone, goes.
      const QorISpecObject_var former = QorShfGetObject(member, Keys().RShapeFD);
      object->bRepDecodeModify(base, bottom, top, _container, _report, _input, _inputResult);
      const long updated = _wallFactory.updateGeneratedWall(_container, member, *object);
      const QorISpecObject_var now = QorShfGetObject(member, Keys().RShapeFD);
      // Compared first, because the update may leave the same base face in place, and deleting
      // that one would take the outline from the wall.
      if (former && now && !former->IsEqual(now)) QorShfDelete(former);
      // The cut-outs are detached while the object is still held here; KeepWall then takes
      // ownership of the wall object alone. This is done before a failed update returns, so the
      // object is freed with the others.
      TakePockets(*object);
      KeepWall(object.release(), member);
      if (updated != 0) return updated;
      continue;
    }
    // No wall of the solid stands for this one any more.
    QorShfDeleteReferences(top);
    QorShfDeleteReferences(bottom);
    _generator->RemoveFromResult(member);
    _members[i] = QorISpecObject_var();
  }
  return 0;
}

// Only the first face that resolves seeds the wall; the others are only checked, stale ones removed.
long QorShfRecognizeGenerator::UpdateFromFaces(const QorISpecAttribute_var& iFaces, QorShmRecognizedObject& ioObject,
                                               QorShmFacesRecognizeOperator& ioOperator, bool& ioFound)
{
  for (int j = 1; iFaces && j <= iFaces->Size(); ++j) {
    QorISpecObject_var reference(iFaces->GetSpecObject(j), QorAdopt);
    if (QorFace* face = Resolved(reference, _inputResult)) {
      if (!ioFound) {
        // A face that resolves but does not yield type 'w' leaves ioFound false, and the next
        // resolving face is tried.
        const long answer = ioOperator.updateWall(QorFace_var(face), ioObject);
        if (answer != 0) return answer;
        if (ioObject.getType() == 'w') ioFound = true;
      }
      continue;
    }
    // Stepping back makes up for the shift. With three references and the second one stale, the
    // third moves to position 2, j falls to 1, and the loop goes on at 2. The local handle still
    // holds the reference, so it can be deleted after leaving the list.
    iFaces->RemovePosition(j--);
    QorShfDelete(reference);
  }
  return 0;
}

// Asks the operator for walls until it answers with an object that is not of type 'w', which is
// the normal end, or with a failure code.
long QorShfRecognizeGenerator::CreateWalls(QorShmFacesRecognizeOperator& ioOperator)
{
  const QorISpecObject_var self = Self();
  for (;;) {
    auto object = std::make_unique<QorShmRecognizedObject>('u');
    const long answer = ioOperator.nextWall(*object);
    if (answer != 0) {
      // The unique_ptr frees the object itself; the objects chained after it are freed here.
      DeleteChain(object->next());
      return answer;
    }
    if (object->getType() != 'w') {
      DeleteChain(object->next());
      return 0;
    }
    object->bRepDecodeCreate(_container, _report, _input, _inputResult);
    QorISpecObject_var wall;
    if (_factory) _factory->CreateGeneratedWall(_part, *object, wall);
    // Done whether or not a wall was made, so that the chained cut-outs have an owner. A wall
    // object without a feature is freed at the end of the turn.
    TakePockets(*object);
    if (wall) {
      _generator->AppendToResult(wall);
      KeepWall(object.release(), wall);
    }
  }
}

// The cut-outs chained after a wall wait to be matched or made.
void QorShfRecognizeGenerator::TakePockets(QorShmRecognizedObject& ioWall)
{
  for (QorShmRecognizedObject* pocket = ioWall.next(); pocket; pocket = pocket->next()) _pendingPockets.Append(pocket);
  // The link is cut because the chained objects now belong to the pending list.
  ioWall.setNext(nullptr);
}

// Takes ownership of the object. Both lists grow together: the bend at wall positions 1 and 3
// finds its features at positions 1 and 3 of the second list.
void QorShfRecognizeGenerator::KeepWall(QorShmRecognizedObject* iObject, const QorISpecObject_var& iWall)
{
  _recognisedWalls.Append(iObject);
  _recognisedWallFeatures.Append(iWall);
}

// Runs after the walls, when _pendingPockets holds the cut-outs found in this build. A generated
// cut-out that matches one is left as it is, and its pending object is dropped so that
// CreatePockets does not make it twice.
long QorShfRecognizeGenerator::UpdatePockets()
{
  for (int i = 1; i <= _members.Size(); ++i) {
    QorISpecObject_var pocket = _members[i];
    // Passes over walls, and the slots that UpdateWalls has set to null.
    if (!QorIPocket_var(static_cast<QorBaseUnknown*>(pocket))) continue;
    QorISpecAttribute_var sides = QorShmAttr(pocket, Keys().InternFacesList);
    // The number of stored side faces is compared in MatchPocket with the number of edges round
    // the hole.
    const int count = sides ? sides->Size() : 0;
    QorFace* first = nullptr;
    if (count > 0) {
      QorISpecObject_var reference(sides->GetSpecObject(1), QorAdopt);
      first = Resolved(reference, _inputResult);
    }
    if (first && MatchPocket(first, count)) continue;
    // The hole is gone: the cut-out goes, its sketch back under the part's body first.
    QorShfDeleteReferences(sides);
    QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
    QorISpecObject_var sketch = prism ? prism->GetSketch() : QorISpecObject_var();
    QorIPrtPart_var part(static_cast<QorBaseUnknown*>(_part));
    QorISpecObject_var body(part ? static_cast<QorBaseUnknown*>(part->GetMainTool()) : nullptr);
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(sketch));
    // The sketch is moved out from under the cut-out before that is removed, and is deleted on its
    // own afterwards.
    if (mechanical && body) mechanical->SetMechanicalFather(body);
    _generator->RemoveFromResult(pocket);
    QorShfDelete(sketch);
  }
  return 0;
}

// A pending cut-out whose face is bounded, across one of its loops of as many edges as the cut-out has side
// faces, by the cut-out's first side face is the same hole: it is dropped from the pending ones.
bool QorShfRecognizeGenerator::MatchPocket(QorFace* iFirstSide, int iSideCount)
{
  for (int p = 1; p <= _pendingPockets.Size(); ++p) {
    QorShmRecognizedObject* pending = _pendingPockets[p];
    QorBody_var shape = pending->getShape();
    QorListPtrQorCell faces;
    // Dimension 2 asks for faces; the first one stands for the cut-out's shape.
    if (shape) shape->GetAllCells(faces, 2);
    QorFace* face = faces.Size() ? static_cast<QorFace*>(faces[1]) : nullptr;
    for (int l = 1; face && l <= face->GetNumberOfLoops(); ++l) {
      QorDomain* loop = face->GetLoop(l);
      const int edges = loop ? loop->GetNumberOfCells() : 0;
      for (int e = 1; e <= edges; ++e) {
        QorListPtrQorCell around;
        loop->GetCell(e)->GetBoundedCells(_input, around);
        for (QorCell* cell : around) {
          QorFace* side = dynamic_cast<QorFace*>(cell);
          // A rectangular cut-out has four side faces and needs a loop of four edges. If the hole
          // has gained a fifth edge there is no match, so the old cut-out is removed and a new one
          // made.
          if (side != iFirstSide || edges != iSideCount) continue;
          QorShFaceType type = QorShUnknownFace;
          if (QorShmTopoTools::IsATopBottomFace(QorFace_var(side), _inputResult, type) && type == QorShSideFace) {
            // The entry leaves the list before its object is deleted, and the function returns at
            // once because the loops above still work on that object's shape.
            _pendingPockets.RemovePosition(p);
            delete pending;
            return true;
          }
        }
      }
    }
  }
  return false;
}

long QorShfRecognizeGenerator::CreatePockets()
{
  for (QorShmRecognizedObject* object : _pendingPockets) {
    object->bRepDecodeCreatePocket(_container, _report, _input, _inputResult);
    QorISpecObject_var sketch = object->getSketchSpec();
    QorISpecObject_var pocket;
    if (_factory && sketch) _factory->CreatePocket(_part, sketch, pocket, 1);
    // Without a factory, a sketch or a resulting feature this cut-out is skipped; its object is
    // freed with the rest below.
    if (!pocket) continue;
    QorShfAttrOrAdd(pocket, Keys().InternFacesList, 25, 0, 23);
    const QorListValQorISpecObject_var sides = object->getInternListSpec();
    QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(pocket));
    for (int i = 1; i <= sides.Size(); ++i) {
      if (!sides[i]) continue;
      // These side faces are what UpdatePockets reads at the next update to find the hole again.
      QorShfAppendObject(pocket, Keys().InternFacesList, sides[i]);
      if (descendants) descendants->AddChild(sides[i]);
    }
    QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
    // An orientation of 1 means the prism has to run opposite to its initial direction.
    if (object->getOrientation() == 1 && prism) prism->ReverseDirection();
    _generator->AppendToResult(pocket);
    QorIMechanicalFeature_var owner(static_cast<QorBaseUnknown*>(pocket));
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(sketch));
    // The sketch goes under the same mechanical father as its cut-out, when that has one.
    if (owner && mechanical && owner->GetMechanicalFather()) mechanical->SetMechanicalFather(owner->GetMechanicalFather());
  }
  // Freed after the loop that reads them, and the list is then emptied so that ResetHandles does
  // not delete them a second time.
  for (QorShmRecognizedObject* object : _pendingPockets) delete object;
  _pendingPockets.RemoveAll();
  return 0;
}

// Bends between the walls of this build, matched with the generated bends by their pair of walls.
long QorShfRecognizeGenerator::Bends(QorShmFacesRecognizeOperator& ioOperator)
{
  QorListValQorISpecObject_var earlier;
  // Works as a list of what is still unmatched: each bend found again is taken out, and what
  // remains at the end is stale.
  _generator->ListResults(QorIBend::ClassName(), earlier);
  long answer = ioOperator.initBendRecognition(_recognisedWalls);
  for (; answer == 0;) {
    QorShmRecognizedObject object('u');
    answer = ioOperator.nextBend(object);
    if (answer != 0 || object.getType() != 'b') break;
    const int w1 = object.getWall1(), w2 = object.getWall2();
    // The operator names walls by position, starting at 1. A position outside the feature list has
    // no wall to bend from, so that bend is skipped.
    if (w1 < 1 || w2 < 1 || w1 > _recognisedWallFeatures.Size() || w2 > _recognisedWallFeatures.Size()) continue;
    const QorISpecObject_var wall1 = _recognisedWallFeatures[w1], wall2 = _recognisedWallFeatures[w2];
    QorISpecObject_var made;
    for (int i = 1; i <= earlier.Size() && !made; ++i) {
      QorIBend_var bend(static_cast<QorBaseUnknown*>(earlier[i]));
      QorISpecObject_var a, b;
      if (bend) {
        bend->GetWall1(a);
        bend->GetWall2(b);
      }
      // The pair may be stored in either order: a bend made between A and B is also the one
      // recognised between B and A.
      if ((Same(a, wall1) && Same(b, wall2)) || (Same(a, wall2) && Same(b, wall1))) {
        made = earlier[i];
        earlier.RemovePosition(i);
      }
    }
    if (!made) {
      object.bRepDecodeCreateBend(_container, _report, _input, _inputResult);
      if (_factory) _factory->CreateGeneratedBend(_part, object, made);
      if (!made) {
        answer = E_FAIL;
        break;
      }
      _generator->AppendToResult(made);
    }
    QorIBend_var bend(static_cast<QorBaseUnknown*>(made));
    int o1 = 0, o2 = 0;
    QorISpecObject_var a, b;
    bend->GetWall1(a);
    bend->GetWall2(b);
    bend->GetOrientation1(o1);
    bend->GetOrientation2(o2);
    // When the bend was matched in the reverse order its walls are rewritten, because orientation
    // 1 below belongs to the recognised first wall.
    if (!Same(a, wall1) || !Same(b, wall2)) {
      bend->SetWall1(wall1);
      bend->SetWall2(wall2);
    }
    // The orientations, like the walls, are written when they differ, so a bend that already
    // agrees is not changed here.
    if (o1 != object.getOrientationForWall1()) bend->SetOrientation1(object.getOrientationForWall1());
    if (o2 != object.getOrientationForWall2()) bend->SetOrientation2(object.getOrientationForWall2());
    // The recognised radius, not the part's: the radius formula of the bend is switched off.
    QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(made));
    QorISpecObject_var radiusParm;
    if (samples) samples->GetBendRadiusParm(radiusParm);
    QorIRweParm_var radius(static_cast<QorBaseUnknown*>(radiusParm));
    if (radius) {
      QorListValQorIRweRelation_var relations = radius->ListRelations(QorRweRelationsOutput);
      // Done before the radius is set, since a formula that stays active could drive the parameter
      // back to its own value.
      for (int i = 1; i <= relations.Size(); ++i)
        if (relations[i] && relations[i]->IsActivated()) relations[i]->Deactivate();
    }
    double current = 0.0;
    if (samples && (!samples->GetBendRadius(current) || std::fabs(current - object.getRadius()) > 1e-9)) {
      const double recognised = object.getRadius();
      samples->SetBendRadius(recognised);
    }
  }
  // The bends whose walls no longer meet at a recognised bend go.
  for (int i = 1; i <= earlier.Size(); ++i) {
    QorISpecObject_var stale = earlier[i];
    _generator->RemoveFromResult(stale);
  }
  return answer;
}

// Makes a wall from an object of type 'e', which has had no faces decoded into it. Build calls
// this when the generator has no members and no earlier wall was found.
void QorShfRecognizeGenerator::Fallback()
{
  if (!_factory || !_generator) return;
  QorShmRecognizedObject empty('e');
  QorISpecObject_var wall;
  _factory->CreateGeneratedWall(_part, empty, wall);
  if (wall) _generator->AppendToResult(wall);
}

void QorShfRecognizeGenerator::BuildResults()
{
  // Listed afresh, because the fallback wall may have been added after the members were last read.
  QorListValQorISpecObject_var results;
  if (_generator) _generator->ListResults(QorIShmMember::ClassName(), results);
  for (int i = 1; i <= results.Size(); ++i)
    if (HasRecognisedShape(results[i])) results[i]->Update(QorIDomain_var());
}
