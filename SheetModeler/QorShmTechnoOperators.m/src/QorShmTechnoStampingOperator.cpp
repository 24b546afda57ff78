// The folded result of a stamp: stamped body, formed sheet, scar and their journals.
#include "QorShmTechnoStampingOperator.h"

#include "QorShmOperatorSteps.h"
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorMathematics/QorMathBox.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

#include <memory>

namespace
{
// Allocates the error on the heap with diagnostic id 1 and returns it without throwing; the macro
// below raises it at the point of failure.
QorMfErrUpdate* StampError(const char* iText)
{
  QorMfErrUpdate* e = new QorMfErrUpdate();
  e->SetDiagnostic(1, QorUnicodeString(iText));
  return e;
}
#define QOR_SHM_STAMP_RAISE(text) QOR_RAISE(StampError(text))

// One text can serve several steps. kThickness covers a thickness not above zero, an empty
// thickened punch or formed sheet, a split that leaves nothing and an empty cutting tool. kBoolean
// covers missing input bodies and a tool that does not meet the input, while kBooleen covers the
// bounding body and the booleans after it.
const char* const kThickness = "Error in the Build of the Folded Shape of Stamp (Thickness).";
const char* const kExtractShell = "Error in the Build of the Folded Shape of Stamp (Extract Shell).";
const char* const kBoolean = "Error in the Build of the Folded Shape of Stamp (Boolean).";
const char* const kBooleen = "Error in the Build of the Folded Shape of Stamp (Booleen).";
const char* const kCheckEdge = "Error in the Build of the Folded Shape of Stamp (Check Edge before Fillet).";
const char* const kFillet1 = "Error in the Build of Result (Fillet 1).";
const char* const kFillet2 = "Error in the Build of Result (Fillet 2).";
const char* const kSubtraction = "Error in the Substraction Matrix - Punch.";
const char* const kNoInnerLoop = "Error dans la recuperation de la face sans loop interne.";

// A null target is accepted and nothing is copied, so callers may pass an optional journal
// unchecked.
void CopyInto(QorTpkJournalList& iSource, QorTpkJournalList* iTarget)
{
  if (iTarget) QorShmTopoTools::CopyTpkJournal(&iSource, iTarget);
}

// An operation recording into the target journal, or, when iOwn, into a journal of its own then copied item by
// item into the target.
template <class F>
auto Recorded(bool iOwn, QorTpkJournalList* iTarget, F&& iOperation)
{
  if (!iOwn) return iOperation(iTarget);
  // The target stays untouched while the operation runs. The copy is made even when the operation
  // yields null, so whatever was recorded before a failure still reaches the target.
  QorTpkJournalList own;
  auto result = iOperation(&own);
  CopyInto(own, iTarget);
  return result;
}

// A body holding at least one face (the booleans answer an empty body when nothing is left).
bool HasMatter(QorBody* iBody)
{
  if (!iBody) return false;
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  return faces.Size() > 0;
}

// Builds a new list on each call, and an empty one for a null body. Callers count on this: a step
// that failed and gave null shows up as a list of size 0.
QorListPtrQorCell Faces(QorBody* iBody)
{
  QorListPtrQorCell faces;
  if (iBody) iBody->GetAllCells(faces, 2);
  return faces;
}

// Compares addresses, not shapes: a face rebuilt by an operator no longer matches its predecessor
// and must be found through a journal.
bool Holds(const QorListPtrQorCell& iList, QorGeometry* iObject)
{
  for (QorCell* c : iList)
    if (c == iObject) return true;
  return false;
}

bool Shares(const QorListPtrQorGeometry& iObjects, const QorListPtrQorCell& iList)
{
  for (QorGeometry* g : iObjects)
    if (Holds(iList, g)) return true;
  return false;
}

// Objects that are not cells are passed over, and a cell already in the list is not added twice.
void AppendCells(QorListPtrQorCell& ioList, const QorListPtrQorGeometry& iObjects)
{
  for (QorGeometry* g : iObjects)
    if (QorCell* c = dynamic_cast<QorCell*>(g))
      if (!Holds(ioList, c)) ioList.Append(c);
}

// Active items of a type, or of any type for 0 (nested journals entered), in order.
std::vector<QorTpkJournalItem*> ItemsOf(QorTpkJournalList* iJournal, int iType)
{
  // The result is a snapshot. Callers switch items off and report new entries into the same
  // journal while they loop over it, without meeting the new entries. A null journal gives an
  // empty result.
  std::vector<QorTpkJournalItem*> r;
  if (!iJournal) return r;
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (QorTpkJournalList* l = e->CastToReportList()) {
      const auto sub = ItemsOf(l, iType);
      r.insert(r.end(), sub.begin(), sub.end());
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      if ((iType == 0 || it->GetType() == iType) && it->IsActive()) r.push_back(it);
    }
  }
  return r;
}

// A boolean of two bodies into the journal; the result (completed) or null when nothing is left.
QorBody* Boolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond, QorTpkJournalList* iJournal)
{
  // Null also stands for an operator that failed, so callers cannot tell a failure from an empty
  // result. The operands are not removed here; that is left to the caller.
  QorDynCreateBoolean op(iFactory, iType, iFirst, iSecond, iJournal);
  if (op.Run() != 0) return nullptr;
  QorBody* r = op.GetResult();
  if (!HasMatter(r)) {
    // An empty result body is taken out of the factory, as the caller gets null and would have no
    // handle to remove it.
    if (r) iFactory->Remove(r, 0);
    return nullptr;
  }
  r->Complete();
  return r;
}

// Class of a face of the input: its naming in the input feature's scope, or, without a scope to search, its
// geometry (a plane within the 0.9 cosine of the stamping direction lies on the sheet's top or bottom).
QorShFaceType ClassOf(QorCell* iFace, const QorISpecObject_var& iFeature, const QorMathDirection& iDirection)
{
  // The naming has the first word and geometry is the fallback. There a non-planar face counts as
  // a side face. A plane whose normal is 20 degrees off the direction has cosine 0.94 and counts
  // as top or bottom; at 30 degrees the cosine is 0.87 and it counts as side.
  QorFace* face = dynamic_cast<QorFace*>(iFace);
  if (!face) return QorShUnknownFace;
  QorShFaceType type = QorShUnknownFace;
  if (QorShmTopoTools::IsATopBottomFace(QorFace_var(face), iFeature, type)) return type;
  QorPlane* plane = dynamic_cast<QorPlane*>(face->GetSurface());
  if (!plane) return QorShSideFace;
  const QorMathVector n = plane->GetNormal().GetVector();
  // Dividing by the norm lets the plane's normal have any non-zero length; the direction itself is
  // not normalised here. Testing both signs makes the outcome independent of which way the plane
  // is turned.
  const double c = iDirection.Dot(n) / n.Norm();
  return (c > 0.9 || c < -0.9) ? QorShTopBottomFace : QorShSideFace;
}

// The normal of the face's surface at the middle of its parameter box.
QorMathVector MidNormal(QorFace* iFace)
{
  // This is the normal of the surface, without the face's orientation and not scaled to length 1.
  // The caller applies the orientations itself and reads just the sign of a dot product.
  QorSurface* s = iFace->GetSurface();
  if (QorPlane* plane = dynamic_cast<QorPlane*>(s)) return plane->GetNormal().GetVector();
  QorSurLimits box;
  iFace->GetParamBox(box);
  return s->EvalNormal(box.AtRatio(0.5, 0.5));
}
} // namespace

// The operator starts in the standard mode unless Set is called before Run. The boolean journal
// goes to the base class setter, and later steps read it back with GetBooleanJournal.
QorShmTechnoStampingOperator::QorShmTechnoStampingOperator(
    QorGeoFactory_var& iFactory, QorShfPunchType& iType, QorBody_var& iPunch, QorBody_var& iInput,
    QorISpecObject_var& iInputFeature, QorMathDirection& iDirection, double iThickness, double iHeight,
    QorListPtrQorCell& iOpenedFaces, QorTpkJournalList* iJournal, QorTpkJournalList* iBooleanJournal,
    QorTpkJournalList* iCreationJournal, QorIRelief_var&, double iRimRadius)
    : QorDynOperator(iFactory, iJournal), _type(iType), _punch(iPunch), _input(iInput), _inputFeature(iInputFeature),
      _direction(iDirection), _thickness(iThickness), _height(iHeight), _opened(iOpenedFaces), _rimRadius(iRimRadius),
      _creationJournal(iCreationJournal)
{
  SetBooleanJournal(iBooleanJournal);
}

// Catches the bodies still held at the end: the bounding body of a user-defined run, or the tool
// and work bodies of a run that an error cut short.
QorShmTechnoStampingOperator::~QorShmTechnoStampingOperator()
{
  RemoveBody(_thickPunch);
  RemoveBody(_work);
  RemoveBody(_bounding);
}

// The handle is cleared after the removal, so a second call on the same member does nothing. The
// steps can therefore drop a body early and the destructor can still list it.
void QorShmTechnoStampingOperator::RemoveBody(QorBody_var& ioBody)
{
  if (!ioBody) return;
  if (QorGeoFactory* f = ioBody->GetGeoFactory()) f->Remove(ioBody, 0);
  ioBody = QorBody_var();
}

// Must come before Run, which it switches to the user-defined path. The split is wanted with
// opened faces or a die; cutting faces alone do not ask for it. The opened faces are those given
// to the constructor.
void QorShmTechnoStampingOperator::Set(QorBody_var& iDie, QorSurface_var& iSurface, QorListPtrQorCell& iCuttingFaces)
{
  _dieGiven = !!iDie;
  _die = iDie;
  _surface = iSurface;
  _cutting = iCuttingFaces;
  _splitWanted = _opened.Size() > 0 || _dieGiven;
  _userDefined = true;
}

// Both paths return 1 when they complete and report their failures by raising an error, not
// through the return value.
int QorShmTechnoStampingOperator::Run() { return _userDefined ? RunUserDefined() : RunNotUserDefined(); }

// The scar is built in Cover, so before Run this gives a null body and 0.
int QorShmTechnoStampingOperator::GetScar(QorBody_var& oScar)
{
  oScar = _scar;
  return _scar ? 1 : 0;
}

int QorShmTechnoStampingOperator::GetOrientationOfStampingSurface()
{
  // The surface is judged at the middle of its limits alone. A missing surface and one whose
  // normal there is perpendicular to the direction both give -1. The value picks the side kept by
  // the split and the orientation of the die's opening.
  if (!_surface) return -1;
  const QorSurLimits limits = _surface->GetLimits();
  const QorMathVector n = _surface->EvalNormal(limits.AtRatio(0.5, 0.5));
  return _direction.Dot(n) > 0.0 ? 1 : -1;
}

QorFace_var QorShmTechnoStampingOperator::GetStampFace()
{
  // Takes the first planar face in the input's own order that is nearly perpendicular to the
  // direction, whichever way it is turned. When there is none the null result leads callers to
  // report a creation without origins.
  for (QorCell* c : Faces(_input)) {
    QorFace* face = dynamic_cast<QorFace*>(c);
    QorPlane* plane = face ? dynamic_cast<QorPlane*>(face->GetSurface()) : nullptr;
    if (!plane) continue;
    const QorMathVector n = plane->GetNormal().GetVector();
    const double cosine = _direction.Dot(n) / n.Norm();
    if (cosine > 0.9 || cosine < -0.9) return QorFace_var(face);
  }
  return QorFace_var();
}

int QorShmTechnoStampingOperator::CreateBoundingBody(QorGeoFactory_var& iFactory, QorListPtrQorFace iFaces,
                                                     QorRawCollint iOrientations, QorMathDirection& iDirection,
                                                     double iBase, double iEndOffset, QorBody_var& oBody,
                                                     QorTpkJournalList* iJournal)
{
  // The prisms start at this fraction of the base: a base of 2.0 gives a start of 0.8474.
  const double start = iBase * 0.4237;
  for (int i = 1; i <= iFaces.Size(); ++i) {
    // A prism needs a body as its profile, so the face is wrapped in a shell of its own with its
    // orientation. A face without a matching entry in iOrientations gets 1.
    QorBody_var shell(iFactory->CreateBody());
    QorDomain* domain = shell->CreateDomain(2, 3, 3);
    shell->AddDomain(domain);
    domain->AddCell(iFaces[i], static_cast<short>(i <= iOrientations.Size() ? iOrientations[i] : 1));
    QorBody_var prism;
    {
      QorTopCreatePrism op(iFactory, shell, iDirection, start, iEndOffset, iJournal);
      if (op.Run() == 0) prism = op.GetResult();
    }
    iFactory->Remove(shell, 0);
    // A face whose prism fails is passed over. The return value is 1 in that case too, so the
    // caller has to test oBody.
    if (!prism) continue;
    prism->Complete();
    if (!oBody) {
      oBody = prism;
      continue;
    }
    // The body grows by one prism at a time. Both operands are removed after the union, since it
    // yields a new body.
    QorBody* united = Boolean(iFactory, QorBooleanUnion, oBody, prism, iJournal);
    iFactory->Remove(oBody, 0);
    iFactory->Remove(prism, 0);
    oBody = united;
  }
  return 1;
}

// Walks the nested lists and writes their lines flat into the target, which must not be null. The
// results are multiplied, so a single 0 would stop the walk; a null source gives 1.
int QorShmTechnoStampingOperator::FilterJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget)
{
  int result = 1;
  for (int i = 1; result && iSource && i <= iSource->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iSource->GetElement(i);
    if (QorTpkJournalItem* it = e->CastToReportItem()) result *= FilterJournalLine(it, iTarget);
    else if (QorTpkJournalList* l = e->CastToReportList()) result *= FilterJournal(l, iTarget);
  }
  return result;
}

int QorShmTechnoStampingOperator::FilterJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget)
{
  // Rewrites a line as a creation, from construction objects to the constructed object or from old
  // objects to new ones. Types outside these ranges are left out and still count as success.
  const int type = iItem->GetType();
  QorListPtrQorGeometry first, second;
  if (type == QorTpkCreation) {
    iItem->GetConstructionObjects(first);
    if (QorGeometry* g = iItem->GetConstructedObject()) second.Append(g);
  } else if (type >= QorTpkModification && type <= QorTpkMerge) {
    iItem->GetOldObjects(first);
    iItem->GetNewObjects(second);
  } else {
    return 1;
  }
  iTarget->Report(QorTpkCreation, first, second);
  return 1;
}

void QorShmTechnoStampingOperator::UpdateCells(QorListPtrQorCell& ioCells, QorTpkJournalList& iJournal)
{
  // The new list is built apart and assigned at the end, so the loop does not read a list it is
  // changing. A cell for which the journal gives no face drops out, and one split in two is
  // replaced by both parts.
  QorListPtrQorCell updated;
  for (QorCell* c : ioCells) {
    QorListPtrQorGeometry lasts;
    iJournal.FindLasts(c, lasts, QorTpkRequestWithCreation);
    for (QorGeometry* g : lasts)
      if (QorFace* f = dynamic_cast<QorFace*>(g)) updated.Append(f);
  }
  ioCells = updated;
}

// ---------------------------------------------------------------------------------------------------
// Steps.

void QorShmTechnoStampingOperator::Thicken(QorBody* iPunch)
{
  // Leaves the punch grown by the sheet thickness in _thickPunch. Cover uses it as the tool that
  // marks where the stamp meets the input.
  QorGeoFactory* f = GetFactory();
  QorThick thick(f, iPunch, GetJournal());
  thick.SetDefaultOffsetValue(_thickness);
  if (thick.Run() == 0) _thickPunch = thick.GetResult();
  if (!HasMatter(_thickPunch)) QOR_SHM_STAMP_RAISE(kThickness);
  if (GetJournal()) GetJournal()->Tass();
}

void QorShmTechnoStampingOperator::FormShell(QorBody* iSkinSource)
{
  QorGeoFactory* f = GetFactory();
  // The two offsets, 0.0 and the thickness, put the formed sheet between the punch's skin and its
  // offset by one thickness.
  QorDynCreateShell shell(f, iSkinSource, 0.0, _thickness, GetJournal());
  if (_opened.Size() > 0) {
    // The opened faces must lie on the outer shell of the punch's volume.
    _work = f->CreateBody();
    // Follows the first domain, its first cell and that cell's first bounding domain. Any missing
    // link leaves the work body without cells.
    QorDomain* body = iSkinSource->GetNumberOfDomains() > 0 ? iSkinSource->GetDomain(1) : nullptr;
    QorCell* volume = body && body->GetNumberOfCells() > 0 ? body->GetCell(1) : nullptr;
    QorDomain* outer = volume && volume->GetNumberOfBoundingDomains() > 0 ? volume->GetBoundingDomain(1) : nullptr;
    if (outer) {
      QorDomain* copy = _work->CreateDomain(2, 3, 3);
      for (int i = 1; i <= outer->GetNumberOfCells(); ++i) {
        short o = 1;
        QorCell* c = outer->GetCell(i, &o);
        if (c) copy->AddCell(c, o);
      }
      _work->AddDomain(copy);
    }
    // The copy of the outer shell exists for this test: an opened face that cannot be taken out of
    // it stops the run. Afterwards the copy is dropped and the real opening is left to the shell
    // operator.
    for (QorCell* c : _opened)
      if (!QorShmTopoTools::RemoveCell(QorCell_var(c), _work)) QOR_SHM_STAMP_RAISE(kExtractShell);
    RemoveBody(_work);
    shell.SetOpenFaces(_opened);
  }
  QorBody* formed = shell.Run() == 0 ? shell.GetResult() : nullptr;
  if (!HasMatter(formed)) QOR_SHM_STAMP_RAISE(kThickness);
  SetResult(formed);
}

void QorShmTechnoStampingOperator::Cover(QorBody* iTool, QorBody* iTrimmed)
{
  // Finds the footprint of the stamp and trims the formed sheet to it. The input is intersected
  // with iTool, the sheet faces the punch presses on become the scar, prisms over the scar form
  // the bounding body, and the sheet is intersected with that. The sheet is iTrimmed when given,
  // otherwise the present result.
  QorGeoFactory* f = GetFactory();
  auto trimming = std::make_unique<QorTpkJournalList>();
  QorBody* covered = Boolean(f, QorBooleanIntersection, _input, iTool, trimming.get());
  if (!covered) QOR_SHM_STAMP_RAISE(kBoolean);
  _work = covered;
  trimming->Tass();
  // The origin journal: what the boolean journal and the intersection say, first origins of faces.
  QorTpkJournalList origins;
  // With the earlier boolean history joined to the intersection, a face can be traced past both to
  // the face it first came from, which is the one ClassOf has to name.
  if (GetBooleanJournal()) QorShmTopoTools::CopyTpkJournal(GetBooleanJournal(), &origins);
  QorShmTopoTools::CopyTpkJournal(trimming.get(), &origins);
  origins.Tass();
  QorListPtrQorCell scar;
  QorRawCollint orientations;
  for (QorCell* c : Faces(_work)) {
    QorFace* face = dynamic_cast<QorFace*>(c);
    if (!face) continue;
    QorListPtrQorGeometry firsts;
    origins.FindFirsts(face, firsts, QorTpkRequestSameDimension);
    bool onSheet = false;
    for (QorGeometry* g : firsts) {
      QorCell* origin = dynamic_cast<QorCell*>(g);
      if (!origin || origin->GetDimension() != 2) continue;
      // One origin on the top or bottom is enough, so a face that also descends from other faces
      // is still taken.
      if (ClassOf(origin, _inputFeature, _direction) == QorShTopBottomFace) {
        onSheet = true;
        break;
      }
    }
    if (!onSheet) continue;
    short s = face->GetOrientationOnSurface();
    // Starts at a value that is no orientation, so that a lookup which leaves it unset is noticed
    // below and replaced by 1.
    short k = 2;
    QorShmTopoTools::GetOrientation(QorCell_var(face), _work, k);
    if (k != 1 && k != -1) k = 1;
    // The normal k x s x n points into the matter: the punch presses on faces whose matter lies ahead.
    if (_direction.Dot(double(k * s) * MidNormal(face)) > 0.0) {
      scar.Append(face);
      orientations.Append(k);
    }
  }
  // The scar: one shell per face.
  _scar = f->CreateBody();
  for (int i = 1; i <= scar.Size(); ++i) {
    QorDomain* d = _scar->CreateDomain(2, 3, 3);
    _scar->AddDomain(d);
    d->AddCell(scar[i], static_cast<short>(orientations[i]));
  }
  _scar->Complete();
  QorListPtrQorCell edges;
  QorShmTopoTools::ExtractCell(_scar, edges, 1);
  if (_creationJournal) {
    // Edges are reported first, without origins, and then the faces as created from them. Each
    // face names the full set of scar edges, not just its own.
    for (QorCell* e : edges) {
      QorListPtrQorGeometry l;
      l.Append(e);
      _creationJournal->Report(QorTpkCreation, QorListPtrQorGeometry(), l);
    }
    QorListPtrQorGeometry edgeObjects;
    for (QorCell* e : edges) edgeObjects.Append(e);
    for (QorCell* s : scar) {
      QorListPtrQorGeometry l;
      l.Append(s);
      _creationJournal->Report(QorTpkCreation, edgeObjects, l);
    }
  }
  // The bounding prisms over the scar.
  QorListPtrQorFace scarFaces;
  for (QorCell* c : scar) scarFaces.Append(static_cast<QorFace*>(c));
  QorGeoFactory_var factory(f);
  Recorded(_userDefined, GetJournal(), [&](QorTpkJournalList* j) {
    // The far end lies beyond the stamp's height. With height 10 and thickness 1.5 the end offset
    // is 13 in the standard run and 17.5 in the user-defined one.
    return CreateBoundingBody(factory, scarFaces, orientations, _direction, _thickness,
                              _height + (_userDefined ? 5.0 : 2.0) * _thickness, _bounding, j);
  });
  if (GetJournal()) {
    GetJournal()->Tass();
    QorListPtrQorGeometry objects;
    for (QorCell* c : scar) objects.Append(c);
    // The scar faces served as profiles for the prisms, so the main journal records them as
    // deleted once the prisms are in it.
    if (objects.Size()) GetJournal()->Report(QorTpkDeletion, objects, objects);
    GetJournal()->Tass();
  }
  // Dropped no earlier than here, because the scar faces were read from this body and their
  // orientations measured in it.
  RemoveBody(_work);
  if (!_bounding) QOR_SHM_STAMP_RAISE(kBooleen);
  // The formed sheet trimmed to the footprint.
  auto trimmed = std::make_unique<QorTpkJournalList>();
  QorBody* formed = iTrimmed ? iTrimmed : PeekResult();
  // A journal of its own is used just for a sheet handed in by the die path; otherwise the
  // intersection records straight into the trimming journal.
  QorBody* cut = Recorded(_userDefined && iTrimmed, trimmed.get(), [&](QorTpkJournalList* j) {
    return Boolean(f, QorBooleanIntersection, formed, _bounding, j);
  });
  if (!cut) QOR_SHM_STAMP_RAISE(kBooleen);
  // The standard run drops the bounding body and the untrimmed sheet; the user-defined run leaves the sheet in
  // the factory and holds the bounding body until the operator ends.
  if (_userDefined) GetResult();
  else RemoveBody(_bounding);
  SetResult(cut);
  trimmed->Tass();
  if (GetJournal()) {
    // release() hands the trimming journal over to the main one. Without a main journal the
    // unique_ptr deletes it at the end of the method.
    GetJournal()->InsertJournal(trimmed.release());
    GetJournal()->Tass();
  }
}

void QorShmTechnoStampingOperator::Finish(QorBody* iPunch, const QorListPtrQorCell& iCreated, QorListPtrQorCell& ioK0,
                                          QorListPtrQorCell& ioK1, QorListPtrQorCell& ioK2)
{
  // Takes the punch out of the input, joins the formed sheet to what is left, and sorts the faces
  // of the stamped body for the fillets. ioK2 gets faces from the punch, ioK1 faces from the
  // formed sheet and ioK0 the remaining faces that are not sides of the input.
  QorGeoFactory* f = GetFactory();
  QorTpkJournalList* booleanJournal = GetBooleanJournal();
  // Stands in when the caller gave no boolean journal, since the sorting at the end traces the
  // faces through one.
  QorTpkJournalList local;
  if (!booleanJournal) booleanJournal = &local;
  // Trimmed images of the created cells.
  QorListPtrQorCell trimmedImages;
  // iCreated holds the sheet's faces from before the trimming, so they are followed through the
  // main journal to what Cover left of them. Without that journal the images stay empty.
  for (QorCell* c : iCreated) {
    QorListPtrQorGeometry lasts;
    if (GetJournal()) GetJournal()->FindLasts(c, lasts, QorTpkRequestFollow);
    for (QorGeometry* g : lasts)
      if (QorFace* face = dynamic_cast<QorFace*>(g))
        if (!Holds(trimmedImages, face)) trimmedImages.Append(face);
  }
  // Punch removal.
  // The split punch's removal is recorded apart: a face of it that the formed sheet holds too (the die's room
  // less the punch keeps the punch's faces it does not cut) is not gone, the union takes it over.
  const bool apart = _userDefined && _splitWanted;
  QorTpkJournalList removal;
  QorBody* removed = Boolean(f, QorBooleanSubtraction, _input, iPunch, apart ? &removal : booleanJournal);
  if (apart) {
    const QorListPtrQorCell sheet = Faces(PeekResult());
    // For a deletion of {A, B} where the sheet still holds B, the line is switched off and a
    // deletion of {A} is reported instead. If the sheet holds both, no line replaces it.
    for (QorTpkJournalItem* it : ItemsOf(&removal, QorTpkDeletion)) {
      QorListPtrQorGeometry gone, kept;
      for (QorGeometry* g : it->GetFirstObjs()) (Holds(sheet, g) ? kept : gone).Append(g);
      if (kept.Size() == 0) continue;
      it->SetActiveMode(0);
      if (gone.Size()) removal.Report(QorTpkDeletion, gone, gone);
    }
    // Copies item by item because ItemsOf returns active items alone: the lines switched off above
    // stay behind.
    for (QorTpkJournalItem* it : ItemsOf(&removal, 0)) QorShmTopoTools::CopyTpkJournal(it, booleanJournal);
  }
  if (!removed) QOR_SHM_STAMP_RAISE(kBooleen);
  SetBooleanResult(removed);
  _stamped = removed;
  booleanJournal->Tass();
  // Union with the formed sheet.
  auto unionJournal = std::make_unique<QorTpkJournalList>();
  QorBody* united = Recorded(_userDefined, unionJournal.get(), [&](QorTpkJournalList* j) {
    return Boolean(f, QorBooleanUnion, removed, PeekResult(), j);
  });
  if (!united) QOR_SHM_STAMP_RAISE(kBooleen);
  SetBooleanResult(united);
  _stamped = united;
  unionJournal->Tass();
  QorListPtrQorCell unionImages;
  // Collects what the union made out of the trimmed sheet faces. The sorting below keeps these
  // faces out of ioK1.
  for (QorTpkJournalItem* it : ItemsOf(unionJournal.get(), QorTpkModification)) {
    QorListPtrQorGeometry olds, news;
    it->GetOldObjects(olds);
    it->GetNewObjects(news);
    if (Shares(olds, trimmedImages)) AppendCells(unionImages, news);
  }
  // Merges absorbing faces of the formed sheet become a deletion of those faces and a modification.
  const QorListPtrQorCell sheetFaces = Faces(PeekResult());
  // Say sheet face S and input face F merge into N. The merge is switched off and replaced by a
  // deletion of S and a modification of F into N, so these lines lead from N back to F. When the
  // merge took sheet faces alone, just the deletion is written.
  for (QorTpkJournalItem* it : ItemsOf(unionJournal.get(), QorTpkMerge)) {
    QorListPtrQorGeometry olds, news, common, rest;
    it->GetOldObjects(olds);
    it->GetNewObjects(news);
    for (QorGeometry* g : olds) (Holds(sheetFaces, g) ? common : rest).Append(g);
    if (common.Size() == 0) continue;
    it->SetActiveMode(0);
    unionJournal->Report(QorTpkDeletion, common, common);
    if (rest.Size()) unionJournal->Report(QorTpkModification, rest, news);
  }
  unionJournal->Tass();
  // The union journal is given away here, so its items have to be read and corrected before this
  // line.
  booleanJournal->InsertJournal(unionJournal.release());
  booleanJournal->Tass();
  // Images of the opened faces.
  QorListPtrQorCell openedImages;
  // Covers the punch removal as well as the union, as both are in the journal by now. Punch faces
  // that descend from opened ones are thus kept out of ioK2.
  for (QorTpkJournalItem* it : ItemsOf(booleanJournal, QorTpkModification)) {
    QorListPtrQorGeometry olds, news;
    it->GetOldObjects(olds);
    it->GetNewObjects(news);
    if (Shares(olds, _opened)) AppendCells(openedImages, news);
  }
  // Face classes of the stamped body.
  const QorListPtrQorCell punchFaces = Faces(iPunch);
  for (QorCell* e : Faces(_stamped)) {
    QorListPtrQorGeometry firsts;
    booleanJournal->FindFirsts(e, firsts, QorTpkRequestSameDimension);
    // The punch has priority: a face with one origin on it is settled here, whatever its other
    // origins are.
    if (Shares(firsts, punchFaces)) {
      if (!Holds(openedImages, e)) ioK2.Append(e);
      continue;
    }
    bool fromSheet = false, side = false;
    for (int i = firsts.Size(); i >= 1; --i) {
      QorCell* origin = dynamic_cast<QorCell*>(firsts[i]);
      if (!origin || origin->GetDimension() != 2) continue;
      if (Holds(sheetFaces, origin)) {
        fromSheet = true;
        continue;
      }
      if (ClassOf(origin, _inputFeature, _direction) == QorShSideFace) side = true;
    }
    // A sheet face that the union left unchanged is recognised by itself, without needing an
    // origin in the journal.
    if (Holds(sheetFaces, e)) fromSheet = true;
    // An origin on the input's side faces outweighs one on the formed sheet, and the face joins no
    // list. A face with no known origin that is not a sheet face ends in ioK0.
    if (side) continue;
    if (fromSheet) {
      if (!Holds(unionImages, e)) ioK1.Append(e);
    } else {
      ioK0.Append(e);
    }
  }
}

void QorShmTechnoStampingOperator::Fillets(const QorListPtrQorCell& iK0, const QorListPtrQorCell& iK1,
                                           const QorListPtrQorCell& iK2)
{
  // Rounds the rim where the flat sheet (iK0) meets the stamp, on the formed sheet's side (iK1)
  // with the rim radius and on the punch's side (iK2) with that radius plus the thickness. Both
  // fillets are optional: when one fails the run goes on with the body it has.
  QorGeoFactory* f = GetFactory();
  const double res = f->GetResolution(0);
  QorListPtrQorCell inner, outer;
  QorRawCollint p1, p2;
  _stamped->GetCommonEdges(iK0, iK1, inner, p1, p2);
  _stamped->GetCommonEdges(iK0, iK2, outer, p1, p2);
  // One fillet attempt: the filleted body replaces the stamped body; any error leaves it as it was.
  auto attempt = [&](const QorListPtrQorCell& iEdges, double iRadius, bool iOuter) -> bool {
    try {
      if (iOuter) {
        // The outer edges have to lie in one shell of the stamped body. The first edge sets the
        // shell, and one edge found elsewhere ends the attempt. An empty list passes this test and
        // is turned away by the next one.
        QorShell* shell = iEdges.Size() ? QorTopTools::GetShell(static_cast<QorEdge*>(iEdges[1]), _stamped) : nullptr;
        for (QorCell* e : iEdges)
          if (!shell || QorTopTools::GetShell(static_cast<QorEdge*>(e), _stamped) != shell) QOR_SHM_STAMP_RAISE(kCheckEdge);
      }
      if (iEdges.Size() == 0) QOR_SHM_STAMP_RAISE(iOuter ? kFillet2 : kFillet1);
      auto journal = std::make_unique<QorTpkJournalList>();
      QorTpkJournalList own;
      QorDynCreateFillet fillet(f, _stamped, _userDefined ? &own : journal.get());
      QorDynFilletRadius radius(iRadius);
      QorListPtrQorDynFilletRadius radii;
      radii.Append(&radius);
      fillet.Append(new QorDynEdgeFilletRibbon(iEdges, radii, 1, nullptr, 0));
      QorBody* filleted = fillet.Run() == 0 ? fillet.GetResult() : nullptr;
      if (_userDefined) CopyInto(own, journal.get());
      journal->Tass();
      QorMathBox box;
      if (filleted) filleted->GetBoundingBox(box);
      // A body with an empty bounding box counts as a failed fillet. It is removed before the
      // raise, as no member holds it yet.
      if (!filleted || box.IsEmpty()) {
        if (filleted) f->Remove(filleted, 0);
        QOR_SHM_STAMP_RAISE(iOuter ? kFillet2 : kFillet1);
      }
      filleted->Complete();
      // From here on the filleted body is the boolean result, and _stamped has to follow it
      // because the next attempt starts from _stamped.
      SetBooleanResult(filleted);
      _stamped = filleted;
      if (GetBooleanJournal()) {
        GetBooleanJournal()->InsertJournal(journal.release());
        GetBooleanJournal()->Tass();
      }
      return true;
    } catch (QorError*) {
      return false;
    }
  };
  // A rim radius at or below the factory's resolution means no inner fillet.
  if (res < _rimRadius) attempt(inner, _rimRadius, false);
  // The inner fillet changed the body: the outer rim edges are found again.
  outer.RemoveAll();
  QorListPtrQorCell k0, k2;
  // Faces that the inner fillet replaced are no longer cells of the stamped body, so they are
  // filtered out before the common edges are asked for.
  for (QorCell* c : iK0)
    if (Holds(Faces(_stamped), c)) k0.Append(c);
  for (QorCell* c : iK2)
    if (Holds(Faces(_stamped), c)) k2.Append(c);
  _stamped->GetCommonEdges(k0, k2, outer, p1, p2);
  const bool done = attempt(outer, _rimRadius + _thickness, true);
  // With rim radius 1 and thickness 2 the first try uses 3 and this one 2. With no rim radius the
  // first try already used the thickness, so repeating it would gain nothing.
  if (!done && res < _rimRadius) attempt(outer, _thickness, true);
}

int QorShmTechnoStampingOperator::RunNotUserDefined()
{
  // Tested before anything is built, so bad input leaves no bodies behind. Writing the thickness
  // test as !(t > 0) also rejects a value that is not a number.
  if (!_punch || !_input || !HasMatter(_punch) || !HasMatter(_input)) QOR_SHM_STAMP_RAISE(kBoolean);
  if (!(_thickness > 0.0)) QOR_SHM_STAMP_RAISE(kThickness);
  Thicken(_punch);
  FormShell(_punch);
  // Read before Cover, which replaces the result by the trimmed sheet; Finish needs the untrimmed
  // faces to follow them through the trimming.
  const QorListPtrQorCell created = Faces(PeekResult());
  Cover(_thickPunch);
  QorListPtrQorCell k0, k1, k2;
  Finish(_punch, created, k0, k1, k2);
  Fillets(k0, k1, k2);
  // The tool is dropped; its faces are reported deleted while they still exist (the journal holds them).
  const QorListPtrQorGeometry toolFaces = QorShmOperatorSteps::CellsOf(_thickPunch, 2);
  if (GetJournal() && toolFaces.Size()) GetJournal()->Report(QorTpkDeletion, toolFaces, toolFaces);
  RemoveBody(_thickPunch);
  if (GetJournal()) GetJournal()->Tass();
  // Merges whose first new object is an edge are left out of the readers' view.
  if (QorTpkJournalList* j = GetBooleanJournal()) {
    // The items are switched off, not removed, and this happens after Fillets so that the lines it
    // adds are covered too.
    for (QorTpkJournalItem* it : ItemsOf(j, QorTpkMerge)) {
      QorListPtrQorGeometry news;
      it->GetNewObjects(news);
      if (news.Size() && dynamic_cast<QorEdge*>(news[1])) it->SetActiveMode(0);
    }
    j->Tass();
  }
  // Lets go of the handle alone; the body itself remains the operator's boolean result.
  _stamped = QorBody_var();
  return 1;
}

int QorShmTechnoStampingOperator::RunUserDefined()
{
  // The formed sheet comes from one of two sources: the die's room less the punch when a die was
  // given, otherwise a shell made from the punch. Both then pass through Cover and Finish, and the
  // cutting faces are applied before the fillets.
  QorGeoFactory* f = GetFactory();
  if (!_punch || !_input || !HasMatter(_punch) || !HasMatter(_input)) QOR_SHM_STAMP_RAISE(kBoolean);
  if (!(_thickness > 0.0)) QOR_SHM_STAMP_RAISE(kThickness);
  QorBody* punch = _punch;
  if (_splitWanted && _surface) {
    // The stamping surface comes from the stamp face.
    if (GetJournal()) {
      QorTpkJournalList surfaceJournal;
      QorListPtrQorGeometry origins;
      // Without a stamp face the surface is still reported, with an empty list of origins.
      if (QorFace_var face = GetStampFace()) origins.Append(face);
      surfaceJournal.ReportCreation(origins, static_cast<QorGeometry*>(_surface));
      CopyInto(surfaceJournal, GetJournal());
    }
    // The punch cut by the stamping surface, the opened faces carried through the cut.
    QorTpkJournalList split;
    // The third argument picks the side of the split: 1 when the surface's normal runs with the
    // stamping direction, otherwise 2. Turning the surface round therefore changes the argument as
    // well.
    QorDynCreateSplit op(f, _punch, GetOrientationOfStampingSurface() == 1 ? 1 : 2, &split);
    op.SetSplittingSurface(_surface);
    if (op.Run() == 0) _splitPunch = op.GetResult();
    if (!HasMatter(_splitPunch)) QOR_SHM_STAMP_RAISE(kThickness);
    if (GetJournal()) {
      QorShmTopoTools::CopyTpkJournal(&split, GetJournal());
      GetJournal()->Tass();
    }
    // FormShell looks for the opened faces in the body it is given. The split may have replaced
    // them, so they have to be exchanged for their images before the split punch is used.
    UpdateCells(_opened, split);
    punch = _splitPunch;
  }
  QorListPtrQorCell created;
  if (_dieGiven) {
    DiePrism();
    // The die's room that the punch does not take is the formed sheet.
    QorTpkJournalList subtraction;
    QorBody* rest = Boolean(f, QorBooleanSubtraction, _diePrism, punch, &subtraction);
    CopyInto(subtraction, GetJournal());
    if (!rest) QOR_SHM_STAMP_RAISE(kSubtraction);
    _diePrismMinusPunch = rest;
    // The die prism is the tool and the remainder the sheet to trim. No shell was formed on this
    // path, so created stays empty and Finish finds no trimmed images.
    Cover(_diePrism, _diePrismMinusPunch);
  } else {
    Thicken(punch);
    FormShell(punch);
    created = Faces(PeekResult());
    Cover(_thickPunch);
  }
  QorListPtrQorCell k0, k1, k2;
  Finish(punch, created, k0, k1, k2);
  if (_cutting.Size() > 0) {
    // The sheet cut through along the cutting faces of the punch: each face, turned as it bounds the punch's
    // volume (a face the punch does not bound is taken as it lies), thickened away from the punch by 10 t.
    QorBody_var cuttingShell(f->CreateBody());
    for (QorCell* c : _cutting) {
      QorListPtrQorCell bounded;
      QorRawCollint sides;
      // The sides are read against the punch as it was given, not the split one. A first side of
      // -1 turns the face; any other outcome, including no bounded cell, gives 1.
      c->GetBoundedCells(_punch, bounded, &sides);
      QorDomain* shell = cuttingShell->CreateDomain(2, 3, 3);
      cuttingShell->AddDomain(shell);
      shell->AddCell(c, static_cast<short>(sides.Size() > 0 && sides[1] == -1 ? -1 : 1));
    }
    cuttingShell->Complete();
    {
      // The offset is negative and ten times the thickness: for 1.5 it is -15.
      QorThickenOp thicken(f, cuttingShell, -10.0 * _thickness, GetJournal());
      if (thicken.Run() == 0) _cuttingTool = thicken.GetResult();
    }
    if (GetJournal()) {
      const QorListPtrQorGeometry shellFaces = QorShmOperatorSteps::CellsOf(cuttingShell, 2);
      // Reported before the shell is removed, while its faces can still be listed.
      if (shellFaces.Size()) GetJournal()->Report(QorTpkDeletion, shellFaces, shellFaces);
    }
    RemoveBody(cuttingShell);
    if (!HasMatter(_cuttingTool)) QOR_SHM_STAMP_RAISE(kThickness);
    _cuttingTool->Complete();
    QorTpkJournalList cut;
    QorBody* opened = Boolean(f, QorBooleanSubtraction, _stamped, _cuttingTool, &cut);
    if (!opened) QOR_SHM_STAMP_RAISE(kBooleen);
    CopyInto(cut, GetBooleanJournal());
    // Has to come before SetBooleanResult, which puts the cut body in its place.
    GetBooleanResult(); // the stamped body before the cut stays in the factory
    SetBooleanResult(opened);
    _stamped = opened;
    // The cut may have replaced faces of the three classes. Fillets looks for edges between faces
    // of the present body, so the lists are moved on to their images first.
    UpdateCells(k1, cut);
    UpdateCells(k2, cut);
    UpdateCells(k0, cut);
  }
  Fillets(k0, k1, k2);
  // The tool is dropped; its faces are reported deleted while they still exist (the journal holds them).
  const QorListPtrQorGeometry toolFaces = QorShmOperatorSteps::CellsOf(_dieGiven ? _diePrism : _thickPunch, 2);
  if (GetJournal() && toolFaces.Size()) GetJournal()->Report(QorTpkDeletion, toolFaces, toolFaces);
  RemoveBody(_thickPunch);
  if (GetJournal()) GetJournal()->Tass();
  _stamped = QorBody_var();
  return 1;
}

void QorShmTechnoStampingOperator::DiePrism()
{
  // Builds the room the die leaves for the sheet. The stamping surface is shifted by one thickness
  // and turned into a skin, the die cuts the skin, and the piece that fills the die's opening is
  // extruded up to the die.
  QorGeoFactory* f = GetFactory();
  if (!_surface) QOR_SHM_STAMP_RAISE(kNoInnerLoop);
  // The stamping surface moved by the thickness along the stamping direction.
  QorTransfoManager move(QorMathTransformation(_thickness * _direction.GetVector()), f, 0);
  move.Add(static_cast<QorGeometry*>(_surface));
  QorSurface* offset = move.Run() == 0 ? dynamic_cast<QorSurface*>(move.ReadImage(_surface)) : nullptr;
  if (!offset) QOR_SHM_STAMP_RAISE(kNoInnerLoop);
  QorBody* skin = nullptr;
  {
    QorSkinOperator op(f, offset, nullptr, 1, nullptr);
    if (op.Run() == 0) skin = op.GetResult();
  }
  if (!HasMatter(skin)) QOR_SHM_STAMP_RAISE(kNoInnerLoop);
  skin->Complete();
  {
    QorTpkJournalList created;
    QorBody_var skinBody(skin);
    // Ties the new skin's faces and edges to the stamp face, so that the journal gives them an
    // origin on the input where a stamp face exists.
    ReportFaceCreation(skinBody, &created);
    CopyInto(created, GetJournal());
  }
  // The skin outside the die: the one face without inner loop is the die's opening.
  QorTpkJournalList relimitJournal;
  QorBody* relimited = nullptr;
  {
    QorTopologicalOperator op(f, &relimitJournal);
    relimited = op.RelimitSkin(_die, skin, 0);
  }
  CopyInto(relimitJournal, GetJournal());
  // A failed relimitation gives null and so an empty list, which the size test below turns into an
  // error.
  QorListPtrQorCell faces = Faces(relimited);
  // Runs backwards so that removing a position does not shift those still to be visited. The piece
  // around the opening has an outer and an inner loop and goes; the piece filling the opening has
  // one loop and stays.
  for (int i = faces.Size(); i >= 1; --i)
    if (static_cast<QorFace*>(faces[i])->GetNumberOfLoops() > 1) faces.RemovePosition(i);
  // None left means that no closed opening was found, and several mean that the opening is
  // ambiguous. Both stop the run.
  if (faces.Size() != 1) QOR_SHM_STAMP_RAISE(kNoInnerLoop);
  QorBody_var faceBody(f->CreateBody());
  QorDomain* shell = faceBody->CreateDomain(2, 3, 3);
  faceBody->AddDomain(shell);
  shell->AddCell(faces[1], static_cast<short>(GetOrientationOfStampingSurface() == 1 ? 1 : -1));
  faceBody->Complete();
  // From twice the thickness behind the opening up to the die.
  QorTpkJournalList prismJournal;
  {
    QorTopCreatePrism op(f, faceBody, _direction, 0.0, 0.0, &prismJournal);
    // The two zero offsets given to the constructor are replaced here. The first limit is the die
    // itself and the second a length of minus twice the thickness, so -3 for a thickness of 1.5.
    if (FAILED(op.SetLimit(0, 2, 0, 0.0, nullptr, _die, 2, 0)) ||
        FAILED(op.SetLimit(1, 0, 1, -2.0 * _thickness, nullptr, nullptr, 0, 0)))
      QOR_SHM_STAMP_RAISE(kSubtraction);
    if (op.Run() == 0) _diePrism = op.GetResult();
  }
  // Copied before the result is tested, so the main journal has the prism's lines even when the
  // run stops on the next line.
  CopyInto(prismJournal, GetJournal());
  if (!HasMatter(_diePrism)) QOR_SHM_STAMP_RAISE(kSubtraction);
  _diePrism->Complete();
}

void QorShmTechnoStampingOperator::ReportFaceCreation(QorBody_var& iBody, QorTpkJournalList* iJournal)
{
  // Faces are reported before edges, all with the stamp face as their one origin, or with none
  // when the input has no such face.
  if (!iBody || !iJournal) return;
  QorListPtrQorGeometry origins;
  if (QorFace_var face = GetStampFace()) origins.Append(face);
  for (int dimension : {2, 1}) {
    QorListPtrQorCell cells;
    iBody->GetAllCells(cells, dimension);
    for (QorCell* c : cells) iJournal->ReportCreation(origins, c);
  }
}

void QorShmTechnoStampingOperator::ReportFreeEdges(QorListPtrQorCell& iFaces, QorBody_var& iBody,
                                                   QorTpkJournalList* iJournal)
{
  // Reports the border of a set of faces. For faces A and B in the list and C outside it, the edge
  // between A and C is reported as created from A and C, while the edge between A and B is passed
  // over.
  if (!iBody || !iJournal) return;
  for (QorCell* face : iFaces) {
    for (int l = 1; l <= face->GetNumberOfBoundingDomains(); ++l) {
      QorDomain* loop = face->GetBoundingDomain(l);
      for (int i = 1; loop && i <= loop->GetNumberOfCells(); ++i) {
        QorCell* edge = loop->GetCell(i);
        if (!edge || edge->GetDimension() != 1) continue;
        QorListPtrQorCell bounded;
        edge->GetBoundedCells(iBody, bounded);
        QorCell* other = nullptr;
        // The first other face found decides. An edge with no second face in the body is not
        // reported.
        for (QorCell* c : bounded)
          if (c != face && c->GetDimension() == 2) {
            other = c;
            break;
          }
        if (!other || Holds(iFaces, other)) continue;
        QorListPtrQorGeometry origins;
        origins.Append(face);
        origins.Append(other);
        iJournal->ReportCreation(origins, edge);
      }
    }
  }
}
