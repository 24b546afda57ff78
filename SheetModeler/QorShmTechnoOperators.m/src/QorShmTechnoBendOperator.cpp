// The folded bend operator, its limit options and relief shells.
#include "QorShmTechnoBendOperator.h"

#include "QorShmErrors.h"
#include "QorShmLinkedCellAttr.h"
#include "QorShmOperatorSteps.h"
#include "QorShmTopoTools.h"

#include "QorIBendExtremity.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"
#include "Kernbase/QorError.h"
#include "QorMathematics/QorMathConstants.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QorShmOperatorSteps;

namespace
{
// Process-wide state read by the relief callback.
double gThickness = 0.0;
// The constructor fills this list because CreateReliefShell is handed to the ribbon as a static
// callback and receives no operator. It holds the extremities of the operator constructed last, so
// an operator has to run before the next one is constructed.
QorListValQorISpecObject_var gExtremities;

// The first extremity's type and relief lengths; false without an extremity answering the interface.
bool FirstExtremity(const QorListValQorISpecObject_var& iExtremities, int& oType, double& oRadial, double& oAxial)
{
  // Type -1 matches no case of SetLimitOptions and no relief type of CreateReliefShell, so a
  // failed read leads to the plain behaviour in both.
  oType = -1;
  oRadial = oAxial = 0.0;
  if (iExtremities.Size() < 1) return false;
  // The lists count from 1, and the limits come from the first entry alone; further entries show
  // only in the size that ValuesRead reports.
  QorIBendExtremity_var e(static_cast<QorBaseUnknown*>(iExtremities[1]));
  if (!e) return false;
  e->GetBendExtremityType(oType);
  e->GetReliefRadialLength(oRadial);
  e->GetReliefAxialLength(oAxial);
  return true;
}

// The faces of a domain, as faces.
QorListPtrQorFace FacesOfDomain(QorDomain* iDomain)
{
  // Cells of another dimension are dropped by the cast, so a domain without faces gives an empty
  // list, which RunNonGenerated takes as the sign to skip it.
  QorListPtrQorFace faces;
  for (int i = 1; i <= iDomain->GetNumberOfCells(); ++i)
    if (QorFace* f = dynamic_cast<QorFace*>(iDomain->GetCell(i))) faces.Append(f);
  return faces;
}

// A completed body holding the faces, each in its own shell with its orientation in the source.
QorBody* SkinOf(QorGeoFactory* iFactory, const QorListPtrQorCell& iFaces, const QorBody_var& iSource)
{
  // An empty face list still gives a completed body without faces, not null. The caller has to
  // remove the body; the operator keeps it in a member for that.
  QorBody_var skin(iFactory->CreateBody());
  for (QorCell* c : iFaces) QorShmTopoTools::AddCell(QorCell_var(c), iSource, skin);
  skin->Complete();
  return skin;
}

// The edges of the faces (each once) that are not in the exception list.
QorListPtrQorGeometry EdgesOf(const QorListPtrQorCell& iFaces, const QorListPtrQorCell& iExcept)
{
  // An edge shared by two of the faces is extracted twice; the lookup keeps one, so the deletion
  // report built from this list names it once.
  QorListPtrQorGeometry edges;
  for (QorCell* f : iFaces) {
    QorListPtrQorCell uses;
    QorShmTopoTools::ExtractCell(QorCell_var(f), uses, 1);
    for (QorCell* e : uses)
      if (!iExcept.Locate(e) && !edges.Locate(e)) edges.Append(e);
  }
  return edges;
}

QorListPtrQorGeometry AsGeometries(const QorListPtrQorCell& iCells)
{
  // Only the list type changes; the cells stay the same objects, which a journal report needs to
  // recognise them.
  QorListPtrQorGeometry g;
  for (QorCell* c : iCells) g.Append(c);
  return g;
}

// The faces that the faces of a wall become through the journal with the request.
QorListPtrQorCell FollowedFaces(const QorBody_var& iWall, QorTpkJournalList* iJournal, QorTpkJournalRequest iRequest)
{
  // The request decides what counts as an image: RunNonGenerated calls this with two requests on
  // the same wall and tells the fillet faces from the wall pieces by the difference.
  QorListPtrQorCell faces;
  iWall->GetAllCells(faces, 2);
  QorListPtrQorGeometry found;
  QorShmTopoTools::FindFromTpkJournal(faces, iJournal, found, iRequest, QorShmTopoTools::QorExtractLasts);
  return FacesAmong(found);
}

void Remove(QorBody_var& ioBody, int iMode = 0)
{
  // A null handle is accepted and the handle is cleared after the removal, so a second call on the
  // same member does nothing.
  if (!ioBody) return;
  ioBody->GetGeoFactory()->Remove(ioBody, iMode);
  ioBody = QorBody_var();
}
} // namespace

// The value is that of the operator constructed last, and 0 as soon as any operator has been
// destroyed.
double QorShmTechnoBendOperator::GetCurrentThickness() { return gThickness; }

const QorListValQorISpecObject_var& QorShmTechnoBendOperator::GetCurrentExtremities() { return gExtremities; }

// The left and right journals stay the caller's: the operator writes into them but deletes only
// its work and pair journals.
QorShmTechnoBendOperator::QorShmTechnoBendOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iFirstWall,
                                                   const QorBody_var& iSecondWall, const QorBody_var& iInputSolid,
                                                   const QorBody_var& iFirstTrimming, const QorBody_var& iSecondTrimming,
                                                   double iRadius, double iThickness,
                                                   const QorListValQorISpecObject_var& iExtremities,
                                                   QorTpkJournalList* iJournal, QorTpkJournalList* iLeftJournal,
                                                   QorTpkJournalList* iRightJournal, QorTpkJournalList* iBooleanJournal,
                                                   unsigned char iGenerated, const QorBody_var& iGeneratedSkin)
    : QorDynOperator(iFactory, iJournal), _firstWall(iFirstWall), _secondWall(iSecondWall), _inputSolid(iInputSolid),
      _generated(iGenerated), _generatedSkin(iGeneratedSkin), _radius(iRadius), _thickness(iThickness),
      _extremities(iExtremities), _firstTrimming(iFirstTrimming), _secondTrimming(iSecondTrimming),
      _leftJournal(iLeftJournal), _rightJournal(iRightJournal)
{
  // The thickness and extremities are published at construction, before Run, since the relief
  // callback is called from inside the fillet and can read them only there.
  gThickness = iThickness;
  gExtremities = iExtremities;
  SetBooleanJournal(iBooleanJournal);
}

// Work bodies, nulls and tools are left out of the list, so a copy has to run itself before it has
// any of them. The process-wide values are not written again either.
QorShmTechnoBendOperator::QorShmTechnoBendOperator(const QorShmTechnoBendOperator& iOther)
    : QorDynOperator(iOther), _firstWall(iOther._firstWall), _secondWall(iOther._secondWall),
      _inputSolid(iOther._inputSolid), _generated(iOther._generated), _generatedSkin(iOther._generatedSkin),
      _radius(iOther._radius), _thickness(iOther._thickness), _extremities(iOther._extremities),
      _firstTrimming(iOther._firstTrimming), _secondTrimming(iOther._secondTrimming), _leftJournal(iOther._leftJournal),
      _rightJournal(iOther._rightJournal), _withoutPart(iOther._withoutPart)
{
  // The copy owns none of the original's temporaries or results.
  _leftNullOwned = _rightNullOwned = 0;
}

QorShmTechnoBendOperator& QorShmTechnoBendOperator::operator=(const QorShmTechnoBendOperator& iOther)
{
  // Without this test, assigning an operator to itself would clear its own nulls and their
  // ownership flags below.
  if (this == &iOther) return *this;
  QorDynOperator::operator=(iOther);
  _firstWall = iOther._firstWall;
  _secondWall = iOther._secondWall;
  _inputSolid = iOther._inputSolid;
  _generated = iOther._generated;
  _generatedSkin = iOther._generatedSkin;
  _radius = iOther._radius;
  _thickness = iOther._thickness;
  _extremities = iOther._extremities;
  _firstTrimming = iOther._firstTrimming;
  _secondTrimming = iOther._secondTrimming;
  _leftJournal = iOther._leftJournal;
  _rightJournal = iOther._rightJournal;
  _withoutPart = iOther._withoutPart;
  _leftNull = _rightNull = QorBody_var();
  _leftNullOwned = _rightNullOwned = 0;
  return *this;
}

QorShmTechnoBendOperator::~QorShmTechnoBendOperator()
{
  // A generated run makes no nulls and disposes of its tools and of the given skin itself, so only
  // the other mode has bodies to release here.
  if (!_generated) {
    RemoveTemporaries();
    // A null is removed only while its flag is set. GetLeftNull and GetRightNull clear the flag,
    // and from then on the body belongs to whoever asked for it.
    if (_leftNullOwned) Remove(_leftNull);
    if (_rightNullOwned) Remove(_rightNull);
    gExtremities.RemoveAll();
  }
  gThickness = 0.0;
}

void QorShmTechnoBendOperator::RemoveTemporaries()
{
  // This may run several times: Remove skips null handles and the pointers are reset after their
  // deletion. RunNonGenerated calls it before it returns, and the destructor calls it again for
  // whatever an exception left in the members.
  for (QorBody_var* b : {&_work, &_pair, &_leftFaces, &_rightFaces, &_filletFaces}) Remove(*b);
  delete _workJournal;
  delete _pairJournal;
  delete _fillet;
  delete _thicken;
  delete _boolean;
  _workJournal = _pairJournal = nullptr;
  _fillet = nullptr;
  _thicken = nullptr;
  _boolean = nullptr;
}

std::vector<double> QorShmTechnoBendOperator::ValuesRead() const
{
  int type = -1;
  double radial = 0.0, axial = 0.0;
  FirstExtremity(_extremities, type, radial, axial);
  // The order is fixed: radius, thickness, number of extremities, type, radial length, axial
  // length, without-part flag. Radius 3 and thickness 2 without extremities give {3, 2, 0, -1, 0,
  // 0, 0}. The extremities are the operator's own, not the process-wide ones.
  return {_radius, _thickness, double(_extremities.Size()), double(type), radial, axial, _withoutPart ? 1.0 : 0.0};
}

// The generated mode returns 1 in all cases; the other returns 0 when no pair of wall shells gave
// a fillet, and raises an error when the final union fails.
int QorShmTechnoBendOperator::Run() { return _generated ? RunGenerated() : RunNonGenerated(); }

int QorShmTechnoBendOperator::GetShape(QorBody_var& oBody)
{
  // Clearing the flag passes the body to the caller, who must then remove it; the operator keeps
  // only a reference.
  _resultOwned = 0;
  oBody = GetResult();
  return oBody ? 1 : 0;
}

int QorShmTechnoBendOperator::GetBooleanBody(QorBody_var& oBody)
{
  // Ownership passes as in GetShape. After a non-generated run there is a body here only if the
  // part was changed, and none when the operator works without the part.
  _booleanOwned = 0;
  oBody = GetBooleanResult();
  return oBody ? 1 : 0;
}

int QorShmTechnoBendOperator::GetLeftNull(QorBody_var& oBody)
{
  // The destructor will no longer remove the left null after this call. The answer is 0 when there
  // was no left piece to thicken into a solid.
  _leftNullOwned = 0;
  oBody = _leftNull;
  return oBody ? 1 : 0;
}

int QorShmTechnoBendOperator::GetRightNull(QorBody_var& oBody)
{
  // The right null passes to the caller in the same way, independently of the left one.
  _rightNullOwned = 0;
  oBody = _rightNull;
  return oBody ? 1 : 0;
}

int QorShmTechnoBendOperator::RunGenerated()
{
  // The bend faces are given here, so no fillet is computed and no relief is made: the skin is
  // thickened directly and the bend united with the input solid.
  QorGeoFactory* factory = GetFactory();
  // This is a second handle on the given skin, not a copy of it.
  _filletFaces = _generatedSkin;
  _filletFaces->Freeze();
  // The negative sign puts the material on the same side as in RunNonGenerated, opposite to the
  // positive thickness used for the nulls.
  _thicken = new QorThickenOp(factory, _generatedSkin, -_thickness, GetJournal());
  _thicken->Run();
  if (QorBody* bend = _thicken->GetResult()) {
    bend->Complete();
    SetResult(bend);
  }
  delete _thicken;
  _thicken = nullptr;
  Remove(_generatedSkin);
  // The skin was just removed through the other handle; clearing this one keeps a later cleanup
  // from removing the same body twice.
  _filletFaces = QorBody_var();
  _boolean = new QorDynCreateBoolean(factory, QorBooleanUnion, _inputSolid, PeekResult(), GetBooleanJournal());
  _boolean->Run();
  QorBody* whole = _boolean->GetResult();
  if (whole) whole->Complete();
  delete _boolean;
  _boolean = nullptr;
  // The return value does not tell whether the bodies were made; GetShape and GetBooleanBody do.
  SetBooleanResult(whole);
  return 1;
}

// Thickens the pieces that the bend takes from one wall into a solid, the null, which is later cut
// out of the part. For this the null must end exactly where the wall ends, so each edge of the
// wall is traced through the journal to the side surface it came from and to its images on the
// pieces.
QorBody_var QorShmTechnoBendOperator::Null(const QorBody_var& iFaces, const QorBody_var& iWall,
                                           QorTpkJournalList* iJournal, bool iBothLists)
{
  QorGeoFactory* factory = GetFactory();
  _thicken = new QorThickenOp(factory, iFaces, _thickness, iJournal);
  QorListPtrQorCell edges;
  iWall->GetAllCells(edges, 1);
  for (QorCell* e : edges) {
    QorListPtrQorGeometry origins;
    QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(e), iJournal, origins, QorTpkRequestWithCreation,
                                        QorShmTopoTools::QorExtractFirsts);
    // A surface is imposed only when the edge goes back to exactly one face. With no origin,
    // several origins or an origin that is no face, the thickening chooses the side surface
    // itself.
    QorFace* origin = origins.Size() == 1 ? dynamic_cast<QorFace*>(origins[1]) : nullptr;
    if (!origin) continue;
    QorListPtrQorGeometry images;
    QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(e), iJournal, images, QorTpkRequestWithCreation,
                                        QorShmTopoTools::QorExtractLasts);
    // The fillet may have split the wall's edge into several, and each image gets the same
    // surface. This has to happen before Run, which uses the surfaces.
    for (QorGeometry* g : images)
      if (QorEdge* image = dynamic_cast<QorEdge*>(g)) _thicken->SetSurfaceForEdge(image, origin->GetSurface());
  }
  _thicken->Run();
  // The handle is null when the thickening gives nothing; the later steps test for that and go on
  // without this null.
  QorBody_var null(_thicken->GetResult());
  if (null) null->Complete();
  // The thickened faces are only a construction stage and the caller removes their body next, so
  // the journal has to record them as deleted while they can still be listed.
  const QorListPtrQorGeometry faces = CellsOf(iFaces, 2);
  iJournal->Report(QorTpkDeletion, faces, iBothLists ? faces : QorListPtrQorGeometry(), nullptr);
  delete _thicken;
  _thicken = nullptr;
  return null;
}

void QorShmTechnoBendOperator::Trim(QorBody_var& ioBody, const QorBody_var& iTool)
{
  // Either body missing means nothing to trim, and ioBody stays as it was.
  if (!ioBody || !iTool) return;
  // The cut is recorded in a journal of its own, so that its entries can be filtered before they
  // join the boolean journal.
  QorTpkJournalList* journal = new QorTpkJournalList;
  _boolean = new QorDynCreateBoolean(GetFactory(), QorBooleanSubtraction, ioBody, iTool, journal);
  _boolean->Run();
  QorBody_var trimmed(_boolean->GetResult());
  delete _boolean;
  _boolean = nullptr;
  if (trimmed) trimmed->Complete();
  // The body passed in is replaced, not kept: after this call only the trimmed one remains in the
  // caller's handle.
  ioBody->GetGeoFactory()->Remove(ioBody, 0);
  ioBody = trimmed;
  journal->Tass();
  // The faces of the trimmed body are taken out of the journal, and the list is tidied again
  // afterwards, so only what is left reaches the boolean journal.
  journal->ForgetObjects(CellsOf(trimmed, 2));
  journal->Tass();
  // InsertJournal takes the journal over, so it is deleted here only when it was not inserted.
  if (journal->GetNumberOfItems() > 0 && GetBooleanJournal())
    GetBooleanJournal()->InsertJournal(journal);
  else
    delete journal;
}

namespace {
// Two volumes removed from a part are one (to a relative 1e-4, or the part's noise); the part's volume is
// measured only when the first test fails.
bool SameRemoved(double iA, double iB, const QorBody* iPart)
{
  // For a null of volume 1000, a cut that removed 999.95 passes, as 0.05 is below 0.1. If iB is 0,
  // this test passes only for iA equal to 0.
  if (std::fabs(iA - iB) <= 1e-4 * std::fabs(iB)) return true;
  // This catches small nulls in a large part: with iB = 5 a difference of 0.0008 fails the first
  // test (limit 0.0005), but a part of volume 1e6 allows 0.001.
  return iPart && std::fabs(iA - iB) <= 1e-9 * std::fabs(iPart->GetVolume());
}
}  // namespace

// Subtracts the two nulls from the input solid one after the other. The entries of oRemoved follow
// the order of the cuts, not the sides: with iRightFirst, entry 0 belongs to the right null.
// CutsWhole has to be called with the same flag.
QorBody_var QorShmTechnoBendOperator::CutNulls(bool iRightFirst, double oRemoved[2], QorTpkJournalList* iJournal)
{
  QorGeoFactory* factory = GetFactory();
  QorBody_var part = _inputSolid;
  oRemoved[0] = oRemoved[1] = 0.0;
  int k = 0;
  for (QorBody_var* null : {iRightFirst ? &_rightNull : &_leftNull, iRightFirst ? &_leftNull : &_rightNull}) {
    ++k;
    // An absent null leaves its entry at 0, which agrees with the volume 0 that CutsWhole assumes
    // for it.
    if (!*null) continue;
    _boolean = new QorDynCreateBoolean(factory, QorBooleanSubtraction, part, *null, iJournal);
    _boolean->Run();
    QorBody_var next(_boolean->GetResult());
    delete _boolean;
    _boolean = nullptr;
    if (next) {
      next->Complete();
      // The volume is measured against the solid before this cut, so it must be taken before that
      // solid is removed below.
      oRemoved[k - 1] = next->GetVolumeRemovedFrom(part);
    }
    // Only the intermediate solid of the first cut is removed here; the input solid is the
    // caller's and has to survive for a second attempt.
    if (part.Ptr() != _inputSolid.Ptr()) factory->Remove(part, 1);
    if (!next) return QorBody_var();
    part = next;
  }
  // With neither null present this is the input solid itself, which is why later steps compare
  // pointers before they remove or store the part.
  return part;
}

bool QorShmTechnoBendOperator::CutsWhole(bool iRightFirst, const double iRemoved[2], double& ioBoth)
{
  const QorBody_var& first = iRightFirst ? _rightNull : _leftNull;
  const QorBody_var& second = iRightFirst ? _leftNull : _rightNull;
  // The volumes are put in the order of the cuts to match iRemoved.
  const double v1 = first ? first->GetVolume() : 0.0, v2 = second ? second->GetVolume() : 0.0;
  auto same = [&](double a, double b) { return SameRemoved(a, b, _inputSolid.Ptr()); };
  // Nothing was removed before the first cut, so it must take away its whole null; an overlap can
  // reduce only the second one.
  if (!same(iRemoved[0], v1)) return false;
  if (same(iRemoved[1], v2)) return true;
  // The nulls overlap (a sharply closed bend): together the cuts remove the nulls' union.
  if (ioBoth < 0.0 && first && second) {
    // The union is computed once, since its volume does not depend on the order: a negative ioBoth
    // means not yet known, and the call for the other order reuses the value. Nulls of 100 and 80
    // that overlap by 10 remove 100 and then 70; 70 is not 80, but 170 is the volume of the union,
    // so the cuts are whole.
    QorDynCreateBoolean fuse(GetFactory(), QorBooleanUnion, first, second, nullptr);
    fuse.Run();
    QorBody_var both(fuse.GetResult());
    if (both) {
      both->Complete();
      ioBoth = both->GetVolume();
      GetFactory()->Remove(both, 1);
    }
  }
  // A failed union leaves ioBoth negative, and the cuts then count as not whole.
  return ioBoth >= 0.0 && same(iRemoved[0] + iRemoved[1], ioBoth);
}

int QorShmTechnoBendOperator::RunNonGenerated()
{
  // Set again only if the final union fails, so that the caller can tell a refused part from other
  // errors.
  _partRefused = 0;
  QorGeoFactory* factory = GetFactory();
  QorTpkJournalList* opJournal = GetJournal();

  // 1-2. One fillet per pair of wall shells, gathered into the work body and journal.
  _work = factory->CreateBody();
  // Body and journal are members, as are the tools below, so that RemoveTemporaries can free them
  // if an exception leaves this method.
  _workJournal = new QorTpkJournalList;
  for (int i = 1; i <= _firstWall->GetNumberOfDomains(); ++i) {
    QorListPtrQorFace faces1 = FacesOfDomain(_firstWall->GetDomain(i));
    if (faces1.Size() == 0) continue;
    for (int j = 1; j <= _secondWall->GetNumberOfDomains(); ++j) {
      QorListPtrQorFace faces2 = FacesOfDomain(_secondWall->GetDomain(j));
      if (faces2.Size() == 0) continue;
      _pairJournal = new QorTpkJournalList;
      // Not every pair of shells needs to meet in a bend; an error in one pair is caught so that
      // the others still get their fillets.
      try {
        // The fillet is built on the far side of the sheet, so its radius is the bend radius plus
        // the thickness. With radius 3 and thickness 2 the fillet has radius 5, and thickening it
        // inwards by 2 leaves 3 inside.
        QorDynFilletRadius radius(_radius + _thickness);
        QorListPtrQorDynFilletRadius radii;
        radii.Append(&radius);
        auto* ribbon = new QorDynFaceFaceFilletRibbon(_firstWall, _firstWall->GetDomain(i), 1, faces1, _secondWall,
                                                      _secondWall->GetDomain(j), 1, faces2, radii);
        SetLimitOptions(ribbon, gExtremities);
        // The callback shapes the ends of the fillet and reads its thickness and relief lengths
        // from the process-wide state.
        ribbon->SetQorCreateEndingShell(&CreateReliefShell);
        ribbon->SetSewingOption(1);
        ribbon->SetEdgeReportingOption(1);
        _fillet = new QorDynCreateFillet(factory, _pairJournal);
        _fillet->Append(ribbon);
        _fillet->Run();
        _pair = _fillet->GetResult();
        if (_pair) {
          // The pair's journal is merged only when the pair gave a body, so a failed pair leaves
          // no entries for faces that do not exist.
          QorShmTopoTools::CopyTpkJournal(_pairJournal, _workJournal);
          // The domains are copied because the pair's body is removed at the end of this turn.
          for (int d = 1; d <= _pair->GetNumberOfDomains(); ++d) QorShmTopoTools::Copy(QorDomain_var(_pair->GetDomain(d)), _work);
        }
      } catch (QorError* e) {
        // That pair gives no fillet.
        e->Flush();
      }
      // Reached after success and after a caught error alike, so each pair starts with empty
      // members.
      delete _fillet;
      _fillet = nullptr;
      Remove(_pair);
      delete _pairJournal;
      _pairJournal = nullptr;
    }
  }

  // 3. Nothing made: no result.
  _work->Freeze();
  // No pair produced a fillet, so there is no bend to make; the part is left untouched.
  if (_work->GetNumberOfDomains() == 0) {
    RemoveTemporaries();
    return 0;
  }

  // 4-5. The walls' pieces and the fillet faces.
  QorListPtrQorCell left = FollowedFaces(_firstWall, _workJournal, QorTpkRequestFollow);
  QorListPtrQorCell right = FollowedFaces(_secondWall, _workJournal, QorTpkRequestFollow);
  QorListPtrQorCell fromFirst = FollowedFaces(_firstWall, _workJournal, QorTpkRequestSameDimension);
  QorListPtrQorCell fromSecond = FollowedFaces(_secondWall, _workJournal, QorTpkRequestSameDimension);
  // The second request returns more than the pieces of the walls. Without the pieces, the rest are
  // new faces derived from a wall, and a fillet face is one derived from both walls, hence the
  // intersection.
  fromFirst.RemoveList(left);
  fromSecond.RemoveList(right);
  QorListPtrQorCell fillets = QorListPtrQorCell::Intersection(fromFirst, fromSecond);
  // The three sets go into separate bodies because each is thickened on its own: the pieces into
  // the walls, the fillet faces inwards.
  _leftFaces = SkinOf(factory, left, _work);
  _rightFaces = SkinOf(factory, right, _work);
  _filletFaces = SkinOf(factory, fillets, _work);

  // 6. Tangent edges.
  QorListPtrQorCell tangentLeft, tangentRight;
  {
    QorRawCollint p1, p2;
    // A tangent edge is shared by a wall piece and a fillet face. It is where the bend solid and
    // the wall's new end face will meet, so its history is followed in two journals in step 12.
    _work->GetCommonEdges(left, fillets, tangentLeft, p1, p2);
    _work->GetCommonEdges(right, fillets, tangentRight, p1, p2);
  }

  // 7. Each journal keeps one face set with its edges.
  for (QorTpkJournalList* j : {_leftJournal, opJournal, _rightJournal})
    if (j) QorShmTopoTools::CopyTpkJournal(_workJournal, j);
  // Missing journals are skipped, and an empty list reports nothing.
  auto deleteIn = [](std::initializer_list<QorTpkJournalList*> iJournals, const QorListPtrQorGeometry& iObjects) {
    if (iObjects.Size() == 0) return;
    for (QorTpkJournalList* j : iJournals)
      if (j) j->Report(QorTpkDeletion, iObjects, QorListPtrQorGeometry(), nullptr);
  };
  deleteIn({opJournal, _rightJournal}, AsGeometries(left));
  deleteIn({_leftJournal, _rightJournal}, AsGeometries(fillets));
  deleteIn({_leftJournal, opJournal}, AsGeometries(right));
  // The left tangent edges are excepted because they also bound the fillet, whose journal must
  // keep them. The right journal loses them two lines below, as fillet edges.
  deleteIn({opJournal, _rightJournal}, EdgesOf(left, tangentLeft));
  // This list includes the right tangent edges, so the last call has to except them; otherwise the
  // left journal would report them deleted twice.
  deleteIn({_leftJournal}, EdgesOf(fillets, tangentLeft));
  deleteIn({_rightJournal}, EdgesOf(fillets, tangentRight));
  deleteIn({_leftJournal, opJournal}, EdgesOf(right, tangentRight));

  // 8-9. The nulls: the pieces thickened into the walls, their side faces on the walls' side faces.
  QorTpkJournalList scratchLeft, scratchRight;
  // Null and step 12 need a journal to follow edges even when the caller gave none. The scratch
  // journals stand in, filled from the work journal and gone at the end of this method.
  QorTpkJournalList* leftJ = _leftJournal ? _leftJournal : &scratchLeft;
  QorTpkJournalList* rightJ = _rightJournal ? _rightJournal : &scratchRight;
  if (!_leftJournal) QorShmTopoTools::CopyTpkJournal(_workJournal, leftJ);
  if (!_rightJournal) QorShmTopoTools::CopyTpkJournal(_workJournal, rightJ);
  // Each piece body can go as soon as its null exists. The journals keep the link from the tangent
  // edges to the faces of the nulls.
  _leftNull = Null(_leftFaces, _firstWall, leftJ, false);
  Remove(_leftFaces);
  _rightNull = Null(_rightFaces, _secondWall, rightJ, true);
  Remove(_rightFaces);

  // 10. Trimming bodies. What they are cut into is the operator's own, read no further.
  const QorBody* given[2] = {_firstTrimming.Ptr(), _secondTrimming.Ptr()};
  // The order matters: each trimming body first loses the null of its own side, and only what
  // remains is cut out of the opposite null.
  if (_secondTrimming && _rightNull) Trim(_secondTrimming, _rightNull);
  if (_firstTrimming && _leftNull) Trim(_firstTrimming, _leftNull);
  if (_leftNull && _secondTrimming) Trim(_leftNull, _secondTrimming);
  if (_rightNull && _firstTrimming) Trim(_rightNull, _firstTrimming);
  // A changed pointer means the body is a result of Trim and no longer needed; a trimming body
  // that was not cut is still the one passed in and is left alone.
  if (_firstTrimming.Ptr() != given[0]) Remove(_firstTrimming, 1);
  if (_secondTrimming.Ptr() != given[1]) Remove(_secondTrimming, 1);

  // 11. The part's solid without the nulls. Each null lies in its wall: cuts that remove less than the
  // nulls (the kernel took some of a null's material for outside it, as it may next to a bend of radius
  // 1e-4 elsewhere on the part) are made again in the other order, which replaces them when it removes the
  // nulls whole. Both orders removing the same (the part had less material there) keep the first; orders
  // that disagree, or a failed boolean, refuse the part. Without the part, nothing.
  QorTpkJournalList* booleans = GetBooleanJournal();
  // The number of entries before the cuts, including those added by Trim, marks the point to go
  // back to if the first attempt is replaced.
  const int reported = booleans ? booleans->GetNumberOfElements() : 0;
  // The value -1 says that the union's volume is not known; both calls of CutsWhole share the
  // variable.
  double removed[2] = {0, 0}, both = -1.0;
  QorBody_var part = _withoutPart ? QorBody_var() : CutNulls(false, removed, booleans);
  if (!_withoutPart && (!part || !CutsWhole(false, removed, both))) {
    double again[2] = {0, 0};
    // The second attempt is recorded apart, so the first attempt's entries stay usable until one
    // of the two is chosen.
    QorTpkJournalList* scratch = booleans ? new QorTpkJournalList : nullptr;
    QorBody_var other = CutNulls(true, again, scratch);
    const double total = removed[0] + removed[1], totalAgain = again[0] + again[1];
    // If the nulls measure 100 and 80 but both orders remove 140 in all, the part simply had less
    // material there, and the first result is kept.
    const bool agree = part && other && SameRemoved(totalAgain, total, _inputSolid.Ptr());
    auto drop = [&](QorBody_var& ioBody) {
      // The input solid can come back unchanged from CutNulls and must not be removed.
      if (ioBody && ioBody.Ptr() != _inputSolid.Ptr()) factory->Remove(ioBody, 1);
      ioBody = QorBody_var();
    };
    if (other && CutsWhole(true, again, both)) {
      drop(part);
      part = other;
      if (booleans) {
        // The entries of the rejected first attempt are cut off before those of the second are
        // added; with both, the journal would describe faces of a removed solid.
        booleans->KeepFirst(reported);
        booleans->InsertJournal(scratch);
        // The journal list now owns these entries, so the deletion below must find a null pointer.
        scratch = nullptr;
      }
    } else {
      drop(other);
      // The second result is dropped in any case here; the first survives only if both orders
      // removed the same volume.
      if (!agree) drop(part);
    }
    delete scratch;
  }
  // 12. The bend solid: the fillet faces thickened inwards, its side faces on the walls' new end faces
  // (without the part, on the null's face made from the tangent edge: the cut puts the new end face on its
  // surface. The trimming leaves that face whole: the other wall's material stays the bend radius away
  // from it).
  _filletFaces->Freeze();
  _thicken = new QorThickenOp(factory, _filletFaces, -_thickness, opJournal);
  // Filled with the left tangent edges first and then the right ones; bendSide is filled in the
  // same order so that the two can be paired by index.
  QorListPtrQorCell wallSide;
  for (auto side : {std::make_pair(&tangentLeft, leftJ), std::make_pair(&tangentRight, rightJ)})
    for (QorCell* e : *side.first) {
      QorListPtrQorGeometry images, faces;
      // The tangent edge leads to the face of the null made from it, and the boolean journal leads
      // from there to the end face which the cut left on the part.
      QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(e), side.second, images, QorTpkRequestWithCreation,
                                          QorShmTopoTools::QorExtractLasts);
      if (_withoutPart)
        faces = images;
      else if (GetBooleanJournal())
        QorShmTopoTools::FindFromTpkJournal(images, GetBooleanJournal(), faces, QorTpkRequestWithCreation,
                                            QorShmTopoTools::QorExtractLasts);
      for (QorCell* f : FacesAmong(faces)) {
        // Building the bend's side on the very surface of the wall's end face makes the two solids
        // touch without gap or overlap in the union.
        _thicken->SetSurfaceForEdge(static_cast<QorEdge*>(e), static_cast<QorFace*>(f)->GetSurface());
        wallSide.Append(f);
      }
    }
  _thicken->Run();
  QorBody_var bend(_thicken->GetResult());
  if (bend) {
    bend->Complete();
    SetResult(bend);
  }
  if (opJournal) {
    // The faces are listed while their body still exists; it is removed a few lines below.
    const QorListPtrQorGeometry skin = CellsOf(_filletFaces, 2);
    opJournal->Report(QorTpkDeletion, skin, skin, nullptr);
  }
  delete _thicken;
  _thicken = nullptr;
  Remove(_filletFaces);
  if (opJournal) {
    opJournal->Tass();
    ForgetOffsetFaceOrigins(opJournal);
  }
  if (bend) {
    QorBody_var whole;
    // The union is prepared here but runs only after the linked cells have been set on the faces
    // of both solids.
    if (!_withoutPart) _boolean = new QorDynCreateBoolean(factory, QorBooleanUnion, part, bend, GetBooleanJournal());
    QorListPtrQorCell bendSide;
    if (opJournal)
      for (QorListPtrQorCell* tangents : {&tangentLeft, &tangentRight})
        for (QorCell* e : *tangents) {
          QorListPtrQorGeometry images;
          QorShmTopoTools::FindFromTpkJournal(QorGeometry_var(e), opJournal, images, QorTpkRequestWithCreation,
                                              QorShmTopoTools::QorExtractLasts);
          bendSide.Append(FacesAmong(images));
        }
    // Pairing by index is valid only with equal counts. With one tangent edge per side, entry 1
    // links the left faces and entry 2 the right ones; if an edge gave no face or several, the
    // counts differ and nothing is linked.
    if (bendSide.Size() == wallSide.Size())
      for (int i = 1; i <= bendSide.Size(); ++i)
        QorShmTopoAttrTools::SetLinkedCell(QorCell_var(bendSide[i]), QorCell_var(wallSide[i]));
    if (_withoutPart) {
      // Without the part the work ends here: the bend and the nulls stay available through their
      // accessors.
      RemoveTemporaries();
      return 1;
    }
    _boolean->Run();
    whole = _boolean->GetResult();
    delete _boolean;
    _boolean = nullptr;
    if (whole) {
      whole->Complete();
      // The cut part has been absorbed by the union; only an intermediate solid is removed, not
      // the input.
      if (part.Ptr() != _inputSolid.Ptr()) factory->Remove(part, 1);
      part = whole;
    } else {
      // The part without the bend zone is no folded part: a failed boolean, the caller's error. The results
      // made so far are the operator's, removed when it is deleted.
      if (part.Ptr() != _inputSolid.Ptr()) factory->Remove(part, 1);
      _partRefused = 1;
      // Temporaries go before the error is raised, since the call at the end of the method is not
      // reached.
      RemoveTemporaries();
      QOR_RAISE(new QorShmTopoError(0x50001, QorShmTopoErrDefs::ShmTopoErr1, "QorShmTopoErrorMsg"));
    }
  }
  // Storing the input solid as a result would make the operator the owner of a body that belongs
  // to the caller.
  if (part && part.Ptr() != _inputSolid.Ptr()) SetBooleanResult(part);

  // 13.
  RemoveTemporaries();
  return 1;
}

int QorShmTechnoBendOperator::SetLimitOptions(QorDynFaceFaceFilletRibbon* iRibbon,
                                              const QorListValQorISpecObject_var& iExtremities)
{
  int type = -1;
  double radial = 0.0, axial = 0.0;
  if (!FirstExtremity(iExtremities, type, radial, axial)) {
    // Without an extremity all three settings are written explicitly, so the ribbon does not
    // depend on its defaults.
    iRibbon->SetSegmentationMode(0);
    iRibbon->SetRelimitationMode(0);
    iRibbon->SetMaxOption(0);
    return 1;
  }
  switch (type) {
  case 0:
  case 1:
  case 2:
    // Types 0 to 2 end the fillet by relimitation; the shell comes from CreateReliefShell, a
    // relief for 1 and 2 and a plane for 0.
    iRibbon->SetSegmentationMode(0);
    iRibbon->SetRelimitationMode(1);
    break;
  case 3:
  case 4:
  case 5:
    iRibbon->SetSegmentationMode(0);
    iRibbon->SetRelimitationMode(0);
    // Type 3 gives option 1, type 4 gives 2 and type 5 gives 0.
    iRibbon->SetMaxOption(type == 3 ? 1 : type == 4 ? 2 : 0);
    break;
  // An unknown type leaves the ribbon as it was constructed, and the method still returns 1.
  default:
    break;
  }
  return 1;
}

int QorShmTechnoBendOperator::CreateReliefProfile(const QorGeoFactory_var& iFactory, const int& iType,
                                                  const double& iRadial, const double& iAxial, const double& iRunOut,
                                                  const QorMathPoint& iPoint, const QorMathDirection& iFirst,
                                                  const QorMathDirection& iSecond, QorListPtrQorCurve& oCurves)
{
  // The curves are appended end to end, starting at iPoint, as the wire is made from them in this
  // order. With iPoint at the origin, d1 along x, d2 along y, radial 2, axial 4 and run-out 100,
  // the profile goes from (0,0) to (-2,0), on to (-2,4) and out to (98,4).
  oCurves.RemoveAll();
  // No axial length means no relief: the list stays empty and the return value is still 1. Written
  // this way, the test also stops a value that is not a number.
  if (!(iAxial > 0.0)) return 1;
  const QorMathVector d1 = iFirst, d2 = iSecond;
  QorMathPoint p0 = iPoint;
  // With a radial length of 0 the first line would have no length, so it is left out and the
  // profile starts directly with its bottom.
  if (iRadial > 0.0) {
    p0 = iPoint - iRadial * d1;
    oCurves.Append(iFactory->CreateLine(iPoint, p0));
  }
  const QorMathPoint p1 = p0 + iAxial * d2;
  if (iType == 1) {
    oCurves.Append(iFactory->CreateLine(p0, p1));
  } else {
    // Centre C, first axis -d2 (angle 0 at p0), second axis -d1: from p0 to p1 through C - (A/2) d1.
    const QorMathPoint c = p0 + (iAxial / 2.0) * d2;
    const QorMathPlane plane(c, QorMathDirection(-d2), QorMathDirection(-d1));
    // The half circle has the axial length as its diameter, so it ends at p1 like the straight
    // bottom does; for an axial length of 4 its radius is 2.
    oCurves.Append(iFactory->CreateHalfCircle(plane, iAxial / 2.0, 0.0));
  }
  oCurves.Append(iFactory->CreateLine(p1, p1 + iRunOut * d1));
  return 1;
}

void QorShmTechnoBendOperator::CreateReliefShell(const QorMathPoint& iPoint, const QorMathVector& iFirst,
                                                 const QorMathVector& iSecond, unsigned char iFlag, QorBody* iSizingBody,
                                                 QorBody* iTargetBody, QorShell*& oShell, QorFace*& oFace,
                                                 QorSurParam& oParam, QorMathVector& oVector)
{
  // No operator is passed in, so the factory is taken from the body that receives the shell.
  QorGeoFactory* factory = iTargetBody->GetGeoFactory();
  int type = -1;
  double radial = 0.0, axial = 0.0;
  FirstExtremity(gExtremities, type, radial, axial);
  // A relief of axial length 0 or less would give no shell: such an end is closed by a plane.
  if ((type == 1 || type == 2) && axial > 0.0) {
    const QorMathBox box = iSizingBody->GetBoundingBox();
    // Twice the largest side of the box takes the open end of the profile past the body: a box of
    // 100 by 50 by 2 gives a run-out of 200.
    const double runOut = 2.0 * std::max({box.GetDx(), box.GetDy(), box.GetDz(), 0.0});
    const QorMathDirection d1(iFirst);
    // The axial direction is perpendicular to both given vectors; with the first along x and the
    // second along z it is y, and the flag turns it to the other side.
    QorMathDirection d2(iSecond.Cross(iFirst));
    if (iFlag) d2 = d2.Reversed();
    QorListPtrQorCurve curves;
    CreateReliefProfile(QorGeoFactory_var(factory), type, radial, axial, runOut, iPoint, d1, d2, curves);
    std::vector<QorCurve*> list(curves.begin(), curves.end());
    QorWireOperator* wire = new QorWireOperator(factory, static_cast<int>(list.size()), list.data(), nullptr, nullptr, 1,
                                                nullptr);
    wire->Run();
    QorBody_var profile(wire->GetResult());
    delete wire;
    for (QorCurve* c : list) factory->Remove(c, 0);
    // The profile is swept by the thickness to both sides of its plane, so the shell crosses the
    // whole sheet whichever side the material lies on.
    QorTopCreatePrism* prism = new QorTopCreatePrism(factory, profile, QorMathDirection(iSecond), gThickness, -gThickness, nullptr);
    prism->SetFreezeMode(0);
    prism->Run();
    QorBody_var swept(prism->GetResult());
    delete prism;
    factory->Remove(profile, 1);
    oShell = swept ? dynamic_cast<QorShell*>(swept->GetDomain(1)) : nullptr;
    // The shell must join the target body before the swept body is removed, as it is returned to
    // the fillet.
    if (oShell) iTargetBody->AddDomain(oShell);
    if (swept) factory->Remove(swept, 1);
    oFace = oShell ? oShell->GetFace(1) : nullptr;
    if (oFace) oFace->GetSurface()->GetParam(iPoint, oParam);
    // This is the direction in which the profile leaves iPoint. A radial line, and likewise a half
    // circle, starts against iFirst; only a straight bottom without a radial line starts along d2.
    oVector = type == 1 && radial == 0.0 ? QorMathVector(d2) : -iFirst;
    return;
  }
  // The plain ending is a plane through the point, sized by the box of the sizing body. As the
  // face lies on this plane, the parameters can be read from the plane itself.
  QorPlane* plane = factory->CreatePlane(iPoint, iFirst, iSecond);
  QorSkinOperator skin(factory, plane, iSizingBody->GetBoundingBox(), iTargetBody, 0, nullptr);
  skin.Run();
  oShell = skin.GetShell();
  oFace = oShell ? oShell->GetFace(1) : nullptr;
  plane->GetParam(iPoint, oParam);
  oVector = iFirst;
}
