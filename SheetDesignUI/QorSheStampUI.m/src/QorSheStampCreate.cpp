// The stamp creation commands: a face pick (with an optional point or edges) or a sketch, the punch
// and the stamp made through the sheet-metal factory with the kind's remembered values, the
// positioning sketch of the picked kinds, and the kind's modification sub-command until it ends.
#include "QorSheStampUI.h"

#include "QorIBend.h"
#include "QorIPunch.h"
#include "QorIShfFactory.h"
#include "QorIShfSketch.h"
#include "QorIShmFeature.h"
#include "QorIStamp.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathCurves.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <vector>

namespace {
// Whether a stamp is refused at once: only the reference wall's kind is checked (a refusal is shown); a
// part without sheet-metal parameters or in its flat view gets to the pick and fails there.
bool StampRefused(QorSheErrorPanel* iError)
{
  // The check reports a refusal by raising, so reaching the end of the block means the command may
  // go on. The error is shown here and turned into true, which ends the command.
  try {
    QorSheConditionCheck check;
    check.CheckReferenceWallType("RolledWall");
  } catch (QorError* e) {
    iError->DisplayError(e);
    return true;
  }
  return false;
}

// The cast gives null both for a missing notification and for one of another class, so either case
// answers false and the calling transition does not fire.
bool EndedWith(QorStateCommand* iCommand, int iType)
{
  auto* end = dynamic_cast<QorStateAgentEndNotification*>(iCommand->GetLastNotification());
  return end && end->GetType() == iType;
}

// Type 1 is the one kind of cancel that asks for an undo; Cancel ignores other notifications, null
// included.
bool CancelledForUndo(QorNotification* iNotification)
{
  auto* cancel = dynamic_cast<QorStateCancelNotification*>(iNotification);
  return cancel && cancel->GetType() == 1;
}

// EmptySO has to come first because QOR_RAISE does not return. The noreturn mark lets callers such
// as FeatureOf end on a raise without a return value.
[[noreturn]] void Raise(QorError* iError)
{
  SheetDesignUIServices::EmptySO();
  QOR_RAISE(iError);
}
[[noreturn]] void RaiseInput() { Raise(new QorPrtInputError(0x20001, "PrtInp1")); }
[[noreturn]] void RaiseInternal(unsigned int iId, const char* iKey) { Raise(new QorPrtInternalError(iId, iKey)); }

// Returns the active part and hands its feature container back through the argument.
// GetFeatContainer's pointer is adopted, so no extra reference is taken. Without an active part
// the container is null, and callers find out when they test the factory they query from it.
QorISpecObject_var FeatureContainerPart(QorIContainer_var& oContainer)
{
  QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
  oContainer = QorIContainer_var(part ? part->GetFeatContainer() : nullptr, QorAdopt);
  return part;
}

// A picked element as a feature of the part: a feature as it is, else its featurisation; "PrtInt3"
// when it can be neither.
QorISpecObject_var FeatureOf(QorBaseUnknown* iElement)
{
  // Null stays null, which lets the optional point and edge picks go through the same call as the
  // face.
  if (!iElement) return QorISpecObject_var();
  QorIFeaturize_var featurize(iElement);
  // Featurisation is asked for first; the element itself is tried as a feature only when it does
  // not answer that interface.
  if (featurize) {
    QorISpecObject_var feature = featurize->Featurize(MfPermanentBody);
    if (!feature) RaiseInternal(0x20003, "PrtInt3");
    // The new feature is updated at once, since the placement code goes on to read faces, cells
    // and surfaces from it.
    feature->Update(QorIDomain_var());
    return feature;
  }
  if (QorISpecObject_var feature{iElement}) return feature;
  RaiseInternal(0x20003, "PrtInt3");
}

// The picked object answering the type, one reference held.
QorBaseUnknown_var PickedElement(QorPathElementAgent* iAgent, const char* iType)
{
  // An agent without output gives a null element rather than an error, so a skipped optional pick
  // reads as none.
  QorPathElement* path = iAgent->IsOutputSet() ? iAgent->GetValue() : nullptr;
  return QorBaseUnknown_var(path ? path->SearchObject(iType) : nullptr, QorAdopt);
}

// The face of a face feature (null for any other support).
QorFace* FaceOf(const QorISpecObject_var& iFace)
{
  // The null answer also serves as a test: callers take it to mean that the support is a plane or
  // other geometry rather than a face.
  QorIMfFsur_var face(static_cast<QorBaseUnknown*>(iFace));
  return face ? face->GetFirstFace() : nullptr;
}

// The edges of a face, loop after loop.
std::vector<QorEdge*> EdgesOf(QorFace* iFace)
{
  // Loops and cells are numbered from 1. A null face stops the outer loop before it starts and
  // gives an empty list, and cells that are not edges are passed over.
  std::vector<QorEdge*> edges;
  for (int l = 1; iFace && l <= iFace->GetNumberOfLoops(); ++l)
    if (QorLoop* loop = iFace->GetLoop(l))
      for (int i = 1; i <= loop->GetNumberOfCells(); ++i)
        if (auto* edge = dynamic_cast<QorEdge*>(loop->GetCell(i))) edges.push_back(edge);
  return edges;
}

// The first edge of an edge feature and its math curve.
QorEdge* EdgeOf(const QorISpecObject_var& iEdge)
{
  // Asks the feature for its cells and takes the first that is an edge. Null means that the
  // element is not an edge feature or has no edge cell, and PlaceFromEdges then tries it as a
  // plain curve.
  QorIMfFedge_var edge(static_cast<QorBaseUnknown*>(iEdge));
  QorListPtr<QorCell> cells;
  if (edge) edge->GetCells(QorISpecObject_var(), cells);
  for (QorCell* cell : cells)
    if (auto* e = dynamic_cast<QorEdge*>(cell)) return e;
  return nullptr;
}

// A face is judged by its surface, and a support without a face by whether it is itself a plane. A
// null support answers false, so this must be asked before CreatePositioningSketch clears a planar
// face.
bool IsPlanar(const QorISpecObject_var& iFace)
{
  if (QorFace* face = FaceOf(iFace)) return dynamic_cast<QorPlane*>(face->GetSurface()) != nullptr;
  return dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(iFace)) != nullptr;
}

// The point is made at the sketch's own origin. The sketch is created at the chosen position, so
// the point starts where the stamp is to go, before any constraint is added. Without a wireframe
// factory the point comes back null.
void InitSketchPoint(const QorISketch_var& iSketch, QorI2DPoint_var& oPoint)
{
  QorI2DWFFactory_var wf = iSketch->GetWFFactory();
  oPoint = wf ? wf->CreatePoint(0., 0.) : QorI2DPoint_var();
  if (QorIPointGraphicProperties_var graphic{static_cast<QorBaseUnknown*>(oPoint)}) graphic->SetSymbol(7);
}

// The kind is handed to the sketcher unchanged. The callers pass 7 to tie the sketch point to a
// picked point, 3 between a circular edge and a point, and 1 for the point against a helper or
// another edge.
void Constrain(const QorISketch_var& iSketch, QorBaseUnknown* iFirst, QorBaseUnknown* iSecond, int iKind)
{
  if (QorI2DWFFactory_var wf = iSketch->GetWFFactory())
    wf->CreateConstraint(QorBaseUnknown_var(iFirst), QorBaseUnknown_var(iSecond), QorBaseUnknown_var(), iKind, 0, 1);
}

// Runs the edition of a sketch; on an error a sketch still open is closed.
template <class F>
void InEdition(const QorISpecObject_var& iSketch, F iEdit)
{
  // The callback runs strictly between OpenEdition and CloseEdition, so callers create points and
  // constraints without handling the edition state themselves.
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (!sketch) RaiseInternal(0x20001, "PrtInt1");
  try {
    sketch->OpenEdition();
    iEdit(sketch);
    sketch->CloseEdition(0);
  } catch (QorError*) {
    // The error may come from opening, editing or closing, so the state is asked before closing.
    // The error is then passed on, so that CreateStamp can roll back.
    if (sketch->IsInEdition()) sketch->CloseEdition(0);
    throw;
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Remembered values.

namespace {
// A column of the remembered values: its value and the punch's accessors.
struct StampColumn {
  // One row ties a column's bit to the member holding its value and to the punch's getter and
  // setter, which lets Apply and Remember share one table and stay symmetrical.
  QorSheStampValues::Column column;
  double QorSheStampValues::*value;
  int (QorIPunch::*get)(double&);
  int (QorIPunch::*set)(const double&);
};
using P = QorIPunch;
using V = QorSheStampValues;
// A new numeric column needs a row here, otherwise it is neither applied nor remembered. Limits
// has no row because it goes through its own accessor pair in both methods.
const StampColumn kStampColumns[] = {
    {V::Height, &V::height, &P::GetHeight, &P::SetHeight}, {V::Radius1, &V::radius1, &P::GetRadius1, &P::SetRadius1},
    {V::Radius2, &V::radius2, &P::GetRadius2, &P::SetRadius2}, {V::Angle1, &V::angle1, &P::GetAngle1, &P::SetAngle1},
    {V::Angle2, &V::angle2, &P::GetAngle2, &P::SetAngle2}, {V::Length1, &V::length1, &P::GetLength1, &P::SetLength1},
    {V::Length2, &V::length2, &P::GetLength2, &P::SetLength2},
};
}  // namespace

// Writes just the values whose bit is set in columns, and leaves the rest of the punch as the
// factory made it. For example, the user stamp has the Radius1 bit alone, so a single setter is
// called. A null punch is ignored.
void QorSheStampValues::Apply(const QorISpecObject_var& iPunch) const
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  if (!punch) return;
  for (const StampColumn& c : kStampColumns)
    if (columns & c.column) (punch.operator->()->*c.set)(this->*c.value);
  if (columns & Limits) punch->SetLimitsOption(limitsOption);
}

// The reverse of Apply over the same bits: the punch's current values overwrite the stored ones,
// and the next stamp of the kind starts from them.
void QorSheStampValues::Remember(const QorISpecObject_var& iPunch)
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  if (!punch) return;
  for (const StampColumn& c : kStampColumns)
    if (columns & c.column) (punch.operator->()->*c.get)(this->*c.value);
  if (columns & Limits) punch->GetLimitsOption(limitsOption);
}

// The kind's values are read back from the punch when the sub-command ends, before its changes may be
// undone.
static void QorSheRememberOnCancel(QorStateCommand* iModify, QorSheStampValues* iValues)
{
  // The hook keeps a bare pointer to the values, so they must outlive the sub-command. The kinds
  // at the end pass namespace-scope objects, which meet this.
  auto hook = [iValues](const QorISpecObject_var& iPunch) { iValues->Remember(iPunch); };
  if (auto* modify = dynamic_cast<QorSheModifyPunchCom*>(iModify)) modify->SetCancelHook(hook);
}

void QorSheSetStampOf(QorStateCommand* iModify, const QorISpecObject_var& iStamp)
{
  // A sub-command of another class is left without a feature and without an error, so a new kind's
  // sub-command has to derive from QorSheModifyPunchCom.
  if (auto* modify = dynamic_cast<QorSheModifyPunchCom*>(iModify)) modify->SetFeature(iStamp);
}

// ---------------------------------------------------------------------------------------------------
// What both bases share.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreatePunchCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreatePunchCom::QorSheCreatePunchCom(const char* iName, const char* iBase, int iType, QorSheStampValues* iValues,
                                           QorStateCommand* iModify)
    : QorSheStateCom(iName, QorCommandModeExclusive), _base(iBase), _modify(iModify), _type(iType), _values(iValues)
{
  // Installed at construction, before the sub-command can run, so that its first end already reads
  // the values back.
  QorSheRememberOnCancel(_modify, _values);
}

// The command owns the sub-command that its kind created with new. Destruction is requested as
// delayed rather than done by a direct delete.
QorSheCreatePunchCom::~QorSheCreatePunchCom() { _modify->RequestDelayedDestruction(); }

// The names offered are the concrete kind's, from IsA, and that of the shared base, which each
// base constructor passes as ClassName.
QorString QorSheCreatePunchCom::GetResourceFilename(int iIndex)
{
  return QorSheResourceFile(iIndex, this, {IsA(), _base});
}

// True means that the command must stop. Both BuildGraph methods end the command on true and go on
// to the pick on false, so the sense must not be inverted in one place alone.
bool QorSheCreatePunchCom::CheckPreconditions(void*) { return StampRefused(_error); }

// The argument is no address: BuildGraph packs the end type, 1 or 0, into the pointer, and it is
// unpacked here.
bool QorSheCreatePunchCom::IsSubCommandEnd(void* iType)
{
  return EndedWith(this, int(reinterpret_cast<intptr_t>(iType)));
}

// The values were read back by the sub-command's end (QorSheRememberOnCancel), before any undo.
int QorSheCreatePunchCom::Cancel(QorCommand*, QorNotification* iNotification)
{
  // The undo is only requested here and runs at the command's end. Other cancellations keep the
  // stamp.
  if (CancelledForUndo(iNotification)) ExecuteUndoAtEnd();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The picked kinds.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateStampCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateStampCom::QorSheCreateStampCom(const char* iName, int iType, int iSupportMode, QorSheStampValues* iValues,
                                           QorStateCommand* iModify)
    : QorSheCreatePunchCom(iName, ClassName(), iType, iValues, iModify), _supportMode(iSupportMode)
{
  // The face is the pick that starts the creation. The point and the two edges are optional, and
  // BuildStampFromSelection reads whatever they hold at that moment.
  _surfaceAgent = new QorFeatureImportAgent("Rsur", "QorIRSur", 0x00800844, 0);
  // The extra element type lets the picked path carry the intersection hit, from which
  // BuildStampFromSelection takes the pick's coordinates. Without it a stamp would be placed as if
  // there were no pick point.
  _surfaceAgent->AddElementType("QorGraphicElementIntersection");
  _pointAgent = new QorFeatureImportAgent("Point", "QorPoint", 0x00800844, 0);
  _edge1Agent = new QorFeatureImportAgent("Edge1", "QorIREdge", 0x00800844, 0);
  _edge2Agent = new QorFeatureImportAgent("Edge2", "QorIREdge", 0x00800844, 0);
  // This agent takes no user input: CreateStamp accepts it from code to drive the error state.
  // That is why it is left out of the AddCSOClient loop below.
  _errorAgent = new QorDialogAgent("ErrorAgent", 0x40, QorCommandModeUndefined);
  for (QorDialogAgent* agent : {static_cast<QorDialogAgent*>(_surfaceAgent), static_cast<QorDialogAgent*>(_pointAgent),
                                static_cast<QorDialogAgent*>(_edge1Agent), static_cast<QorDialogAgent*>(_edge2Agent)})
    AddCSOClient(agent);
}

QorSheCreateStampCom::~QorSheCreateStampCom()
{
  // Releases the four selection agents and the error agent; the sub-command is left to the base
  // destructor.
  for (QorDialogAgent* agent : {static_cast<QorDialogAgent*>(_surfaceAgent), static_cast<QorDialogAgent*>(_pointAgent),
                                static_cast<QorDialogAgent*>(_edge1Agent), static_cast<QorDialogAgent*>(_edge2Agent),
                                _errorAgent})
    agent->Release();
}

// The path is InitialState, SurfState, ErrorState, then ModifState1. ErrorState is a relay: it
// branches on the outcome of CreateStamp, either back to the pick or on to the sub-command. A null
// target ends the command.
void QorSheCreateStampCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* surf = AddDialogState("SurfState");
  QorDialogState* error = AddDialogState("ErrorState");
  QorDialogState* modify = AddDialogState("ModifState1");
  for (QorDialogAgent* agent : {static_cast<QorDialogAgent*>(_surfaceAgent), static_cast<QorDialogAgent*>(_pointAgent),
                                static_cast<QorDialogAgent*>(_edge1Agent), static_cast<QorDialogAgent*>(_edge2Agent)})
    surf->AddDialogAgent(agent);
  error->AddDialogAgent(_errorAgent);
  modify->AddDialogAgent(_modify);
  AddTransition(init, nullptr, Condition(&QorSheCreateStampCom::CheckPreconditions));
  AddTransition(init, surf, NotCondition(&QorSheCreateStampCom::CheckPreconditions));
  // The face alone triggers the creation, so a point or edges count only if they are already set
  // when the face is.
  AddTransition(surf, error, IsOutputSetCondition(_surfaceAgent), Action(&QorSheCreateStampCom::CreateStamp));
  // This transition and the next test the same agent with opposite conditions on HasFailed, so
  // exactly one of them applies once CreateStamp has accepted the agent.
  AddTransition(error, surf, AndCondition(IsOutputSetCondition(_errorAgent), Condition(&QorSheCreateStampCom::HasFailed)));
  AddTransition(error, modify,
                AndCondition(IsOutputSetCondition(_errorAgent), NotCondition(&QorSheCreateStampCom::HasFailed)));
  AddTransition(modify, nullptr, IsOutputSetCondition(_modify));
  // End type 1 goes to the cancel state, where Cancel may request the undo; end type 0 finishes
  // normally and keeps the stamp.
  AddTransition(modify, GetCancelState(), Condition(&QorSheCreateStampCom::IsSubCommandEnd, reinterpret_cast<void*>(1)));
  AddTransition(modify, nullptr, Condition(&QorSheCreateStampCom::IsSubCommandEnd, reinterpret_cast<void*>(0)));
}

// A failed attempt takes back everything it made, so that another pick starts clean.
bool QorSheCreateStampCom::CreateStamp(void*)
{
  // Clears the output left by an earlier attempt, so that the error state reacts to the Accept at
  // the end of this one.
  _errorAgent->InitializeAcquisition();
  // Everything created from here on is logged. Success closes the log with End and a QorError
  // takes it back with Rollback, so each way out must close what this opens.
  QorUndoLog::Begin();
  try {
    BuildStampFromSelection(_type, _punch, _stamp, &_supportMode);
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
    // The remembered values go in before the corrections for single kinds below, which would
    // otherwise risk being overwritten.
    _values->Apply(_punch);
    // The point stamp's columns hold neither Angle2 nor Length2, so Apply leaves both alone and
    // they are set to zero here.
    if (_type == 1) {
      punch->SetAngle2(0.);
      punch->SetLength2(0.);
    }
    // For the stiffening rib, support mode 1 has made sure that _support is a bend; the other
    // kinds have no bend to give.
    if (_type == 7) punch->SetBend(_support);
    // Comes after the support, plane, sketch and bend have been given to the punch, so that the
    // direction is worked out from the final placement.
    punch->UpdateStampingDirection();
    // The sub-command must know the stamp before the graph enters ModifState1.
    QorSheSetStampOf(_modify, _stamp);
    _failed = 0;
    QorUndoLog::End();
  } catch (QorError* e) {
    _failed = 1;
    QorUndoLog::Rollback();
    // The handles refer to features that the rollback has just taken back, so they are dropped
    // before the next pick.
    _punch = _stamp = _support = QorISpecObject_var();
    _error->DisplayError(e);
  } catch (...) {
    _failed = 1;
    // An exception of another type closes the log without rolling back, leaves the undo to the
    // command's end and is passed on. The Accept below is then not reached.
    QorUndoLog::End();
    ExecuteUndoAtEnd();
    throw;
  }
  // Accepted after success and after a shown error alike: the error state waits for this output,
  // and HasFailed then decides where to go.
  _errorAgent->Accept(nullptr, nullptr);
  return !_failed;
}

// Works in four steps: find the carrying feature, turn the picks into features, create punch and
// stamp, then place them with a positioning sketch. It returns 1 or raises, and sets _support on
// the way. CreateStamp surrounds it with the undo log, so it does not remove what it has made.
int QorSheCreateStampCom::BuildStampFromSelection(int iType, QorISpecObject_var& oPunch, QorISpecObject_var& oStamp,
                                                   int* iSupportMode)
{
  try {
    QorIContainer_var container;
    QorISpecObject_var part = FeatureContainerPart(container);

    // The sheet-metal feature that carries the stamp: a wall, or a bend for a stiffening rib.
    QorIRSur_var face(PickedElement(_surfaceAgent, "QorIRSur").Ptr());
    if (face) {
      // Cleared first, so that the tests further down judge this pick and not a support kept from
      // an earlier one.
      _support = QorISpecObject_var();
      QorISpecObject_var feature = face->GetFeature();
      if (*iSupportMode == 1) {
        // A bend that is not itself a sheet-metal feature stands for its father, which is then
        // tested in its place. The father's pointer is adopted.
        if (QorIBend_var(static_cast<QorBaseUnknown*>(feature)) && !QorIShmFeature_var(static_cast<QorBaseUnknown*>(feature)))
          feature = QorISpecObject_var(feature->GetFather(), QorAdopt);
        if (QorIBend_var(static_cast<QorBaseUnknown*>(feature))) {
          QorListPtr<QorCell> cells;
          face->GetCells(cells);
          bool bendFace = false;
          // A bend feature can also own faces that are not bend faces, so the picked face's first
          // cell is checked too. Cells are numbered from 1, and the size test guards an empty
          // list.
          if (cells.Size()) IsBendFace(cells[1], face->GetScope(), bendFace);
          if (bendFace) _support = feature;
        }
      } else {
        // Outside the rib's mode, a feature that is not a sheet-metal one is replaced by its
        // father, one level up and no further. If the father does not qualify either, _support
        // stays empty and the error below is raised.
        if (feature && !QorIShmFeature_var(static_cast<QorBaseUnknown*>(feature)))
          feature = QorISpecObject_var(feature->GetFather(), QorAdopt);
        if (QorIShmFeature_var(static_cast<QorBaseUnknown*>(feature))) _support = feature;
      }
    }
    // The rib's own error has to be tested before the general one, which would otherwise hide it.
    if (*iSupportMode == 1 && !_support) Raise(QorSheError::Make(0x20017));
    if (!_support) Raise(QorSheError::Make(0x20019));

    // The picks as features of the part.
    QorISpecObject_var surface = FeatureOf(static_cast<QorBaseUnknown*>(face));
    // The temporary returned by PickedElement lives until the end of the full statement, so the
    // bare pointer stays valid while FeatureOf runs.
    QorISpecObject_var point = FeatureOf(PickedElement(_pointAgent, "QorPoint").Ptr());
    QorISpecObject_var edge1 = FeatureOf(PickedElement(_edge1Agent, "QorIREdge").Ptr());
    QorISpecObject_var edge2 = FeatureOf(PickedElement(_edge2Agent, "QorIREdge").Ptr());
    QorMathPoint picked(0., 0., 0.);
    bool hasPick = false;
    // The path is searched from its last element back to 1, and the hit nearest the end gives the
    // coordinates. With no hit, hasPick stays false and the position is derived from the face
    // instead.
    if (QorPathElement* path = _surfaceAgent->GetValue())
      for (int i = path->GetSize(); i >= 1; --i)
        if (auto* hit = dynamic_cast<QorGraphicElementIntersection*>((*path)[i])) {
          double p[3];
          hit->GetPoint(p);
          picked = QorMathPoint(p[0], p[1], p[2]);
          hasPick = true;
          break;
        }

    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) Raise(QorSheError::Make(QorSheErrNoSheetMetalPart));
    oPunch = QorISpecObject_var();
    factory->CreatePunch(part, oPunch);
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(oPunch));
    if (!punch) RaiseInternal(0x20001, "PrtInt1");
    // The type is set before the stamp is created from the punch.
    punch->SetType(iType);
    oStamp = QorISpecObject_var();
    factory->CreateStamp(part, oPunch, oStamp);

    QorISpecObject_var plane, sketch;
    // The most precise pick wins: a point, then edges, then the hit on the face, then the face
    // alone. A second edge without a first one is ignored.
    if (point) {
      PlaceOnPoint(oStamp, point, surface, plane, sketch);
    } else if (edge1) {
      PlaceFromEdges(oStamp, picked, edge1, edge2, surface, plane, sketch);
    } else if (hasPick) {
      // Edited inside an assembly: the pick comes in the assembly's frame.
      QorFrmEditor* editor = SheetDesignUIServices::Editor();
      const QorPathElement uiActive = editor ? editor->GetUIActivePath() : QorPathElement();
      for (int i = 1; i <= uiActive.GetSize(); ++i)
        if (auto* site = dynamic_cast<QorInPlace3DSite*>(uiActive[i])) {
          // The inverse takes the pick into the part's frame. With a site moved by (100, 0, 0), a
          // pick at (110, 5, 0) becomes (10, 5, 0). The first site found on the path is used and
          // the search stops.
          picked = site->GetTransformation().Inverse() * picked;
          break;
        }
      PlaceAtPickedPoint(oStamp, picked, surface, plane, sketch);
    } else {
      PlaceWithoutPick(oStamp, surface, plane, sketch);
    }
    // The placement methods may have changed the surface. On a planar support it comes back empty
    // and so does the plane, and the punch is positioned by its sketch alone. On a curved one both
    // are set.
    punch->SetSupport(surface);
    punch->SetRefPlane(plane);
    punch->AttachSketch(sketch);
  } catch (...) {
    // All four picks are cleared on any failure, so that the pick state does not fire again at
    // once on the old face.
    for (QorDialogAgent* agent : {static_cast<QorDialogAgent*>(_surfaceAgent), static_cast<QorDialogAgent*>(_pointAgent),
                                  static_cast<QorDialogAgent*>(_edge1Agent), static_cast<QorDialogAgent*>(_edge2Agent)})
      agent->InitializeAcquisition();
    throw;
  }
  return 1;
}

void QorSheCreateStampCom::CreatePositioningSketch(const QorISpecObject_var& iStamp, const QorMathPoint& iPosition,
                                                   QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                                                   QorISpecObject_var& oSketch)
{
  // The plane stays empty on a planar support and is created only in the curved branch.
  oPlane = oSketch = QorISpecObject_var();
  QorIContainer_var container(iStamp ? iStamp->GetFeatContainer() : nullptr, QorAdopt);
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(container));
  if (!sketches) RaiseInternal(0x20001, "PrtInt1");
  int orientation = 0;
  bool planar = false;
  if (QorFace* face = FaceOf(ioFace)) {
    // The face's use in the body the stamp works on (the face's own result before the stamp has one).
    QorBody* body = nullptr;
    // The body entering the stamp is preferred, since the orientation is wanted for the face as
    // used there. The list belongs to the caller and is deleted here, but the body pointer is used
    // after it.
    if (QorIShapeFeatureBody_var shape{static_cast<QorBaseUnknown*>(iStamp)}) {
      QorListValQorBaseUnknown_var* bodies = shape->GetBodyIN("QorBody");
      if (bodies && bodies->Size()) body = dynamic_cast<QorBody*>((*bodies)[1].Ptr());
      delete bodies;
    }
    if (!body)
      if (QorIMfBRep_var brep{static_cast<QorBaseUnknown*>(ioFace)}) body = brep->GetBody();
    if (!body) RaiseInternal(0x20001, "PrtInt1");
    if (QorIOrientation_var oriented{static_cast<QorBaseUnknown*>(ioFace)}) orientation = oriented->GetOrientation(body);
    planar = dynamic_cast<QorPlane*>(face->GetSurface()) != nullptr;
  } else {
    // A support that is not a face must at least be geometry or a plane; anything else is refused
    // as wrong input.
    if (!QorIMfGeom_var(static_cast<QorBaseUnknown*>(ioFace)) && !dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(ioFace)))
      RaiseInput();
    planar = IsPlanar(ioFace);
  }
  // Zero stands for no known orientation and is treated as positive. Otherwise the products below
  // would give a zero normal and no usable plane.
  if (orientation == 0) orientation = 1;

  if (planar) {
    QorFace* face = FaceOf(ioFace);
    auto* surface = dynamic_cast<QorPlane*>(face ? face->GetSurface() : static_cast<QorBaseUnknown*>(ioFace));
    // The sketch's normal follows the face's use in the body: a surface normal of (0, 0, 1) with
    // orientation -1 gives (0, 0, -1). The axes u and v are then derived from a plane with that
    // normal.
    QorMathVector normal = surface->GetNormal().GetVector() * double(orientation);
    QorMathDirection u, v;
    QorMathPlane(iPosition, normal).GetDirections(u, v);
    oSketch = sketches->CreateSketch(iPosition, u, v, ioFace);
    // A face feature without a father is attached to the new sketch as its child, which gives it
    // an owner in the part. One that already has a father stays where it is.
    if (QorIMfBRep_var brep{static_cast<QorBaseUnknown*>(ioFace)}) {
      QorISpecObject_var father(ioFace->GetFather(), QorAdopt);
      if (!father)
        if (QorINewDescendants_var children{static_cast<QorBaseUnknown*>(oSketch)})
          children->AddChild(static_cast<QorBaseUnknown*>(ioFace));
    }
    // A stamp on a planar face keeps its sketch only.
    ioFace = QorISpecObject_var();
  } else {
    QorMathPoint projected;
    // This default stands if no surface can be evaluated, because the projection leaves the normal
    // untouched in that case.
    QorMathDirection normal(0., 0., 1.);
    ProjectOnSupportWithNormal(ioFace, iPosition, projected, normal);
    const QorMathVector n = normal.GetVector() * double(orientation);
    // On a curved support the sketch cannot lie on the face, so a plane is built through the
    // projected point, at right angles to the oriented normal, and carries the sketch. The face is
    // kept in ioFace and becomes the punch's support.
    QorMathPlane plane(projected, n);
    QorI3DWFFactory_var wireframe(static_cast<QorBaseUnknown*>(container));
    if (!wireframe) RaiseInternal(0x20001, "PrtInt1");
    oPlane = wireframe->CreatePlane(plane, QorUnicodeString());
    QorMathDirection u, v;
    plane.GetDirections(u, v);
    oSketch = sketches->CreateSketch(projected, u, v, oPlane);
  }
  if (!oSketch) RaiseInternal(0x20001, "PrtInt1");
}

// The closest point of the support's surfaces (the first within the tolerance, else the nearest).
void QorSheCreateStampCom::ProjectOnSupportWithNormal(const QorISpecObject_var& iFace, const QorMathPoint& iPoint,
                                                      QorMathPoint& oPoint, QorMathDirection& oNormal)
{
  // The input point is the answer when no surface accepts it, so the caller gets a usable position
  // in any case.
  oPoint = iPoint;
  QorListPtr<QorSurface> surfaces;
  if (QorIMfGeom_var geometry{static_cast<QorBaseUnknown*>(iFace)}) geometry->GetSurfaces(surfaces);
  // A support that is itself a surface is used only when the geometry interface has given none, so
  // that it is not tried twice.
  if (auto* own = dynamic_cast<QorSurface*>(static_cast<QorBaseUnknown*>(iFace)); own && !surfaces.Size())
    surfaces.Append(own);
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(iFace));
  // The tolerance is the model's own resolution when its factory can be reached, and 1e-3
  // otherwise.
  const double tolerance = factory ? factory->GetResolution() : 1e-3;
  // A negative value means that nothing has been found yet, so the first surface that can be
  // evaluated is taken whatever its distance.
  double best = -1.;
  for (QorSurface* surface : surfaces) {
    QorSurParam uv;
    double distance = 0.;
    if (!surface || !surface->GetParam(iPoint, uv, &distance)) continue;
    const QorMathPoint p = surface->EvalPoint(uv);
    // The distance is measured again from the evaluated point, and this value is the one compared,
    // not the one GetParam gave.
    distance = p.DistanceTo(iPoint);
    if (best < 0. || distance < best) {
      best = distance;
      oPoint = p;
      QorMathDirection n;
      surface->EvalNormal(uv, n);
      oNormal = n;
    }
    // With a tolerance of 0.001 and distances of 5, 0.0004 and 0, the second surface is kept and
    // the third is not looked at. The surface that stops the loop is also the nearest so far.
    if (distance <= tolerance) break;
  }
}

void QorSheCreateStampCom::ProjectOnSupport(const QorISpecObject_var& iFace, const QorMathPoint& iPoint,
                                            QorMathPoint& oPoint)
{
  // For callers that need only the point; the normal is computed and dropped.
  QorMathDirection normal;
  ProjectOnSupportWithNormal(iFace, iPoint, oPoint, normal);
}

void QorSheCreateStampCom::PlaceOnPoint(const QorISpecObject_var& iStamp, const QorISpecObject_var& iPoint,
                                        QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                                        QorISpecObject_var& oSketch)
{
  // The position comes from a point object directly, or from the first cell of a feature when that
  // cell is a vertex. If neither applies, it stays at the origin.
  QorMathPoint position(0., 0., 0.);
  if (auto* point = dynamic_cast<QorPoint*>(static_cast<QorBaseUnknown*>(iPoint))) position = point->GetMathPoint();
  else if (QorIMfBRep_var brep{static_cast<QorBaseUnknown*>(iPoint)}) {
    QorListPtr<QorCell> cells;
    brep->GetCells(QorISpecObject_var(), cells);
    if (auto* vertex = cells.Size() ? dynamic_cast<QorVertex*>(cells[1]) : nullptr) position = vertex->GetMathPoint();
  }
  QorMathPoint projected;
  // Projected here because CreatePositioningSketch uses the position as given on a planar support,
  // and the picked point may lie off the face.
  ProjectOnSupport(ioFace, position, projected);
  CreatePositioningSketch(iStamp, projected, ioFace, oPlane, oSketch);
  InEdition(oSketch, [&](const QorISketch_var& sketch) {
    QorI2DPoint_var point;
    InitSketchPoint(sketch, point);
    // Ties the sketch point to the picked one, so that the position depends on that point and not
    // just on the coordinates read above.
    Constrain(sketch, static_cast<QorBaseUnknown*>(iPoint), static_cast<QorBaseUnknown*>(point), 7);
  });
}

void QorSheCreateStampCom::PlaceFromEdges(const QorISpecObject_var& iStamp, const QorMathPoint& iPoint,
                                          const QorISpecObject_var& iEdge1, const QorISpecObject_var& iEdge2,
                                          QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                                          QorISpecObject_var& oSketch)
{
  // Must be read before CreatePositioningSketch, which empties ioFace on a planar support.
  const bool planar = IsPlanar(ioFace);
  int mode = 0;
  QorMathPoint centres[2];
  bool centred[2] = {false, false};
  // Classifies an edge: 3 for a circle on a planar support, 1 for any other curve, and -1 when
  // there is no usable curve. For a circular edge it also records the centre in slot i.
  auto circle = [&](const QorISpecObject_var& iEdge, int i) -> int {
    QorEdge* edge = EdgeOf(iEdge);
    QorEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (edge) {
      // A straight edge's line is its math curve here.
      std::unique_ptr<QorMathCurve> math = curve ? curve->GetMathCurve() : nullptr;
      // An edge without a math curve is still accepted when its 3D curve is a line.
      if (!math) return curve && dynamic_cast<QorLine*>(curve->GetCurve3D()) ? 1 : -1;
      // A circle counts as one only on a planar support; elsewhere it is handled like any other
      // curve and returns 1.
      if (std::string(math->IsA()) == "QorMathCircle" && planar) {
        centres[i] = static_cast<QorMathCircle*>(math.get())->GetCenter();
        centred[i] = true;
        return 3;
      }
      return 1;
    }
    if (dynamic_cast<QorConic*>(static_cast<QorBaseUnknown*>(iEdge)) && planar) return 3;
    if (dynamic_cast<QorCurve*>(static_cast<QorBaseUnknown*>(iEdge))) return 1;
    return -1;
  };
  if (!iEdge2) {
    mode = circle(iEdge1, 0);
    centred[0] = false;  // one circular edge: the point goes to its centre directly
  } else {
    // Two edges: each circle on a planar support gives a helper point at its centre.
    mode = 1;
    // Called for the centres it records, not for its answer: mode stays 1, so that each edge gets
    // its own constraint in the loop below.
    circle(iEdge1, 0);
    circle(iEdge2, 1);
  }
  // Refused before the sketch is created.
  if (mode < 0) RaiseInput();

  CreatePositioningSketch(iStamp, iPoint, ioFace, oPlane, oSketch);
  QorMathPoint origin;
  QorMathDirection h, v;
  // The centres are points in space, while the sketcher wants coordinates along the sketch's axes,
  // so its origin and directions are read first.
  QorISketch_var(static_cast<QorBaseUnknown*>(oSketch))->GetAbsoluteAxis(origin, h, v);
  InEdition(oSketch, [&](const QorISketch_var& sketch) {
    QorI2DPoint_var point;
    InitSketchPoint(sketch, point);
    if (mode == 3) {
      // With a single circle the point is tied to the edge itself and needs no helper or second
      // constraint.
      Constrain(sketch, static_cast<QorBaseUnknown*>(iEdge1), static_cast<QorBaseUnknown*>(point), 3);
      return;
    }
    const QorISpecObject_var edges[2] = {iEdge1, iEdge2};
    // Also stops at an empty second edge, so a single straight edge gives one constraint.
    for (int i = 0; i < 2 && edges[i]; ++i) {
      if (centred[i]) {
        const QorMathVector d = centres[i] - origin;
        // Projects the offset on the two axes. With the origin at (10, 0, 0), axes along x and y
        // and a centre at (25, 5, 0), the offset is (15, 5, 0) and the helper lies at (15, 5).
        QorI2DPoint_var helper = sketch->GetWFFactory()->CreatePoint(d.Dot(h.GetVector()), d.Dot(v.GetVector()));
        Constrain(sketch, static_cast<QorBaseUnknown*>(point), static_cast<QorBaseUnknown*>(helper), 1);
        // The helper is bound to the circle, while the constraint before it links the stamp's
        // point to the helper. The point is thus positioned from the circle's centre rather than
        // from its outline.
        Constrain(sketch, static_cast<QorBaseUnknown*>(helper), static_cast<QorBaseUnknown*>(edges[i]), 3);
      } else {
        Constrain(sketch, static_cast<QorBaseUnknown*>(point), static_cast<QorBaseUnknown*>(edges[i]), 1);
      }
    }
  });
}

// An annulus between two circles places the stamp at their centre wherever it was picked.
void QorSheCreateStampCom::PlaceAtPickedPoint(const QorISpecObject_var& iStamp, const QorMathPoint& iPoint,
                                              QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                                              QorISpecObject_var& oSketch)
{
  QorMathPoint position = iPoint;
  if (QorFace* face = FaceOf(ioFace); face && IsPlanar(ioFace)) {
    // Two counters are needed because the walk stops at the first edge that is not a circle. An
    // annulus gives 2 and 2 and the centre replaces the pick. A full disc gives 1 and 1, and a
    // rectangle 1 and 0, and both keep it.
    int walked = 0, circles = 0;
    QorMathPoint centre;
    for (QorEdge* edge : EdgesOf(face)) {
      ++walked;
      QorEdgeCurve* curve = edge->GetCurve();
      std::unique_ptr<QorMathCurve> math = curve ? curve->GetMathCurve() : nullptr;
      if (!math || std::string(math->IsA()) != "QorMathCircle") break;
      ++circles;
      centre = static_cast<QorMathCircle*>(math.get())->GetCenter();
    }
    if (walked == 2 && circles == 2) position = centre;
  }
  CreatePositioningSketch(iStamp, position, ioFace, oPlane, oSketch);
  // The point gets no constraint here: nothing was picked that it could be tied to.
  InEdition(oSketch, [&](const QorISketch_var& sketch) {
    QorI2DPoint_var point;
    InitSketchPoint(sketch, point);
  });
}

// Without a pick point: the mean of the ends of the face's edges on a planar face, the start of its
// first edge on another. A face without edges has no such position.
void QorSheCreateStampCom::PlaceWithoutPick(const QorISpecObject_var& iStamp, QorISpecObject_var& ioFace,
                                            QorISpecObject_var& oPlane, QorISpecObject_var& oSketch)
{
  QorMathPoint position(0., 0., 0.);
  QorFace* face = FaceOf(ioFace);
  if (!face) {
    auto* plane = dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(ioFace));
    if (!plane) RaiseInput();
    // A plane has no edges to average, so its origin is the position. Any other support without a
    // face has been refused just above.
    position = plane->GetMathPlane().GetOrigin();
  } else {
    const std::vector<QorEdge*> edges = EdgesOf(face);
    // Refused here because the mean would divide by zero and there would be no first edge to take.
    if (edges.empty()) RaiseInput();
    if (IsPlanar(ioFace)) {
      double sum[3] = {0., 0., 0.};
      for (QorEdge* edge : edges)
        for (QorVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
          const QorMathPoint p = vertex->GetMathPoint();
          sum[0] += p.GetX(), sum[1] += p.GetY(), sum[2] += p.GetZ();
        }
      // Each edge adds two ends. For a rectangle with corners (0, 0), (10, 0), (10, 4) and (0, 4),
      // the eight ends sum to (40, 16), and dividing by 8 gives the middle, (5, 2).
      const double n = 2. * double(edges.size());
      position = QorMathPoint(sum[0] / n, sum[1] / n, sum[2] / n);
    } else {
      // On a curved face a mean of its vertices could lie away from the surface, so a real vertex
      // is used instead.
      position = edges.front()->GetStartVertex()->GetMathPoint();
    }
  }
  CreatePositioningSketch(iStamp, position, ioFace, oPlane, oSketch);
  InEdition(oSketch, [&](const QorISketch_var& sketch) {
    QorI2DPoint_var point;
    InitSketchPoint(sketch, point);
  });
}

// ---------------------------------------------------------------------------------------------------
// The sketch kinds.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateSketchStampCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateSketchStampCom::QorSheCreateSketchStampCom(const char* iName, int iType, bool iSingleBody,
                                                       QorSheStampValues* iValues, QorStateCommand* iModify)
    : QorSheCreatePunchCom(iName, ClassName(), iType, iValues, iModify), _singleBody(iSingleBody)
{
  // A sketch is the one input of these kinds: it brings its own support, so no face, point or edge
  // is asked for.
  _sketchAgent = QorShePathAgent("Sketch", "QorISketch", 0x00800840);
  AddCSOClient(_sketchAgent);
}

QorSheCreateSketchStampCom::~QorSheCreateSketchStampCom() { _sketchAgent->Release(); }

void QorSheCreateSketchStampCom::BuildGraph()
{
  QorDialogState* pre = GetInitialState("PreInitialState");
  QorDialogState* init = AddDialogState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState1");
  init->AddDialogAgent(_sketchAgent);
  modify->AddDialogAgent(_modify);
  AddTransition(pre, nullptr, Condition(&QorSheCreateSketchStampCom::CheckPreconditions));
  AddTransition(pre, init, NotCondition(&QorSheCreateSketchStampCom::CheckPreconditions));
  // A refused sketch returns to the same state. CheckSketch has reset the agent by then, so the
  // creation below does not fire on it. With nothing picked yet CheckSketch answers true and this
  // loop stays quiet.
  AddTransition(init, init, NotCondition(&QorSheCreateSketchStampCom::CheckSketch));
  AddTransition(init, modify, IsOutputSetCondition(_sketchAgent), Action(&QorSheCreateSketchStampCom::CreateStamp));
  AddTransition(modify, GetCancelState(),
                Condition(&QorSheCreateSketchStampCom::IsSubCommandEnd, reinterpret_cast<void*>(1)));
  AddTransition(modify, nullptr, Condition(&QorSheCreateSketchStampCom::IsSubCommandEnd, reinterpret_cast<void*>(0)));
}

// The sketch lies on a face of the part; a surface stamp's or louver's makes one single body.
bool QorSheCreateSketchStampCom::CheckSketch(void*)
{
  if (!_sketchAgent->IsOutputSet()) return true;
  // Used on both error paths: the selection is emptied and the agent reset, so that another sketch
  // can be picked.
  auto clean = [&] {
    SheetDesignUIServices::EmptySO();
    _sketchAgent->InitializeAcquisition();
  };
  try {
    QorISketch_var sketch(_sketchAgent->GetElementValue());
    QorISpecObject_var support = sketch ? sketch->GetSupport() : QorISpecObject_var();
    QorIMfFsur_var face(static_cast<QorBaseUnknown*>(support));
    // Both a sketch without support and one whose support has no face end here.
    if (!face || !face->GetFirstFace()) QOR_RAISE(QorSheError::Make(0x20018));
    if (_singleBody) {
      QorIShfSketch_var profile(static_cast<QorBaseUnknown*>(sketch));
      // The sketch is updated before its bodies are counted, so that the count reflects its
      // current geometry.
      if (QorISpecObject_var asFeature{static_cast<QorBaseUnknown*>(sketch)}) asFeature->Update(QorIDomain_var());
      // The starting values make the test fail by default: a sketch without the sheet-metal
      // profile interface is refused, as is one that gives two bodies.
      unsigned char single = 0;
      int count = 0;
      if (profile) profile->IsSingleBody(single), profile->GetNbBodies(count);
      if (!single || count != 1) QOR_RAISE(new QorInputError(0x20001, "PrtSketchInp1", "QorPrtErrorMsg"));
    }
  } catch (QorError* e) {
    clean();
    _error->DisplayError(e);
    return false;
  } catch (...) {
    clean();
    throw;
  }
  return true;
}

void QorSheCreateSketchStampCom::CreateSketchStamp(int iType, QorISpecObject_var& oPunch, QorISpecObject_var& oStamp)
{
  // The selection is emptied first, but the sketch is still read from the agent below, which keeps
  // its own output.
  SheetDesignUIServices::EmptySO();
  QorIContainer_var container;
  QorISpecObject_var part = FeatureContainerPart(container);
  QorISpecObject_var sketch(_sketchAgent->GetElementValue());
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
  if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  oPunch = QorISpecObject_var();
  factory->CreatePunch(part, oPunch);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(oPunch));
  if (!punch) QOR_RAISE(new QorPrtInternalError(0x20001, "PrtInt1"));
  punch->SetType(iType);
  oStamp = QorISpecObject_var();
  factory->CreateStamp(part, oPunch, oStamp);
  // Unlike the picked kinds, which create a positioning sketch and attach it, these give the punch
  // the user's own sketch as its shape. No support or reference plane is set here.
  punch->SetSketch(sketch);
  // The orientation is fixed for all sketch kinds and does not depend on the support face.
  punch->SetOrientation(-1);
}

bool QorSheCreateSketchStampCom::CreateStamp(void*)
{
  // The three steps run in the same order as for the picked kinds: create, apply the remembered
  // values, then hand the stamp to the sub-command. Errors are left to QorSheUndoOnError, so this
  // graph has no error state.
  QorSheUndoOnError(this, _error, [&] {
    CreateSketchStamp(_type, _punch, _stamp);
    _values->Apply(_punch);
    QorSheSetStampOf(_modify, _stamp);
  });
  return true;
}

// ---------------------------------------------------------------------------------------------------
// The eight kinds: code, support mode or sketch check, remembered values, sub-command.

namespace {
using V = QorSheStampValues;
// These objects can be modified: Remember overwrites them, so the numbers are just the starting
// values, and later stamps of a kind begin with the last ones used. The first field lists the
// columns in use; a value whose bit is absent is neither applied nor read back.
V gPointStamp{V::Height | V::Radius1 | V::Radius2 | V::Angle1 | V::Length1, 8, 2, 2, 80, 0, 8, 0, 0};
V gExtrudedHole{V::Height | V::Radius1 | V::Angle1 | V::Length1, 6, 2, 0, 60, 0, 10, 0, 0};
// The one kind with the Limits bit, so the last number, 2, is its starting limits option.
V gCurveStamp{V::Height | V::Radius1 | V::Radius2 | V::Angle1 | V::Length1 | V::Limits, 4, 1, 1, 75, 0, 6, 0, 2};
V gSurfaceStamp{V::Height | V::Radius1 | V::Radius2 | V::Angle1, 4, 1, 1, 75, 0, 0, 0, 0};
V gBridge{V::Height | V::Radius1 | V::Radius2 | V::Angle1 | V::Length1 | V::Length2, 4, 1, 1, 80, 0, 4, 10, 0};
// The only kind that remembers Angle2: a height of 12, both radii 2, and angles of 80 and 30.
V gLouver{V::Height | V::Radius1 | V::Radius2 | V::Angle1 | V::Angle2, 12, 2, 2, 80, 30, 0, 0, 0};
// No Height bit is set, so its 0 is not sent to the punch; the rib is described by its radii, an
// angle and a length.
V gStiffeningRib{V::Radius1 | V::Radius2 | V::Angle1 | V::Length1, 0, 2, 4, 80, 0, 30, 0, 0};
V gUserStamp{V::Radius1, 0, 1, 0, 0, 0, 0, 0, 0};
}  // namespace

// Each kind is only a constructor call to one of the two bases, so a new kind needs a values
// object, a line below and its class declaration. Arguments must keep its own parentheses, as it
// is pasted straight after the base's name.
#define QOR_SHE_STAMP_KIND(C, Base, Arguments)                          \
  QOR_IMPLEMENT_CLASS(C, Base, QorKindClass, "QorNull", "SheetDesignUI") \
  QOR_COMMAND(C)                                                        \
  C::C() : Base Arguments {}

// The number after the name is the punch type, and CreateStamp tests 1 and 7 explicitly, so the
// codes must stay in step with it. The next argument is the support mode, 1 for the stiffening rib
// alone, or the single-body check for the sketch kinds. Several kinds share a sub-command class,
// but each command creates its own instance.
QOR_SHE_STAMP_KIND(QorSheCreatePointStampCom, QorSheCreateStampCom,
                   ("QorSheCreatePointStampCom", 1, 0, &gPointStamp, new QorSheModifyPointStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateExtrudedHoleCom, QorSheCreateStampCom,
                   ("QorSheCreateExtrudedHoleCom", 2, 0, &gExtrudedHole, new QorSheModifyPointStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateBridgeStampCom, QorSheCreateStampCom,
                   ("QorSheCreateBridgeStampCom", 5, 0, &gBridge, new QorSheModifyBridgeStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateStiffnessStampCom, QorSheCreateStampCom,
                   ("QorSheCreateStiffnessStampCom", 7, 1, &gStiffeningRib, new QorSheModifyPointStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateUserStampCom, QorSheCreateStampCom,
                   ("QorSheCreateUserStampCom", 8, 0, &gUserStamp, new QorSheModifyUserStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateCurveStampCom, QorSheCreateSketchStampCom,
                   ("QorSheCreateCurveStampCom", 3, false, &gCurveStamp, new QorSheModifyCurveStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateSurfaceStampCom, QorSheCreateSketchStampCom,
                   ("QorSheCreateSurfaceStampCom", 4, true, &gSurfaceStamp, new QorSheModifySurfaceStampCom))
QOR_SHE_STAMP_KIND(QorSheCreateLouverStampCom, QorSheCreateSketchStampCom,
                   ("QorSheCreateLouverStampCom", 6, true, &gLouver, new QorSheModifySurfaceStampCom))
