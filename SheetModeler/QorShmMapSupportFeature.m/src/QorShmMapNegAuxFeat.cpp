// Cut-out flattening: the tool's pieces in each support, carried by the support's stored transformation.
#include "QorShmMapNegAuxFeat.h"
#include "QorShmJournalTools.h"
#include "QorShmMapSupport.h"
#include "QorShmMovedCopy.h"

#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfoSwept.h"

#include "QorGeometricObjects/QorCopies.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathTransformation.h"

#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

#include <memory>
#include <unordered_map>

using namespace QorShmMapSupport;

// Cuts a tool out of a sheet part in its folded and flattened views, one support at a time, where
// a support is the feature marked on a domain. The longer Flat fuses the tool with Simplify, takes
// its share in a support with Piece, cuts the folded support, sends the share through Carry and
// cuts the flattened bodies with the outcome. Where the flattened support is the folded one
// rigidly moved, MoveCut moves the finished cut instead. The shorter Flat stops after Carry and
// fuses the carried pieces into its result. Simplified tools stay in _kept until destruction, and
// swept supports whose thickening failed are listed in _uncarried.
QorShmMapNegAuxFeat::QorShmMapNegAuxFeat(const QorIContainer_var& iContainer, QorGeoFactory* iFactory)
    : _container(iContainer), _factory(iFactory)
{
}

QorShmMapNegAuxFeat::QorShmMapNegAuxFeat(const QorShmMapNegAuxFeat& iOther) = default;
QorShmMapNegAuxFeat& QorShmMapNegAuxFeat::operator=(const QorShmMapNegAuxFeat& iOther) = default;

QorShmMapNegAuxFeat::~QorShmMapNegAuxFeat()
{
  // The simplified tools can serve directly as the piece of a support, so they are released here
  // and not at the end of Flat.
  for (QorBody* body : _kept) Remove(_factory, body, 0);
}

// Rebuilds iBody with the cells of each domain fused together. A one-cell domain is added as it
// is. Otherwise each cell becomes a body of its own and is united with the accumulator: three
// faces take two unions, the first cell merely seeding it. The fused domains are added to
// ioResult, which is created when null and extended when not.
int QorShmMapNegAuxFeat::Simplify(QorGeoFactory* iFactory, QorBody_var iBody, QorBody_var& ioResult,
                                  QorTpkJournalList* iJournal)
{
  if (!ioResult) ioResult = iFactory->CreateBody();
  QorListPtrQorBody accumulators;
  for (int d = 1; iBody && d <= iBody->GetNumberOfDomains(); ++d) {
    QorDomain* domain = iBody->GetDomain(d);
    if (domain->GetNumberOfCells() == 1) {
      QorShmMapTools::AddDomain(iBody, d, ioResult, QorISpecObject_var(), nullptr);
      continue;
    }
    // The definition of the source domain is read so that the one-cell domains below are created
    // with the same dimension and kinds.
    int dimension = 0, kind1 = 3, kind2 = 3;
    domain->GetDefinition(dimension, kind1, kind2);
    QorBody* accumulator = nullptr;
    for (int c = 1; c <= domain->GetNumberOfCells(); ++c) {
      short orientation = 1;
      QorCell* cell = domain->GetCell(c, &orientation);
      QorBody* single = iFactory->CreateBody();
      QorDomain* own = single->CreateDomain(dimension, kind1, kind2);
      own->AddCell(cell, orientation);
      single->AddDomain(own);
      single->Complete();
      if (!accumulator) {
        accumulator = single;
        continue;
      }
      QorBody* fused = Boolean(iFactory, 1, accumulator, single, iJournal);
      // Both operands are dropped once the union exists, so at most one intermediate body is
      // carried from one cell to the next.
      Remove(iFactory, accumulator, 0);
      Remove(iFactory, single, 0);
      accumulator = fused;
    }
    if (!accumulator) continue;
    QorShmMapTools::AddDomains(_container, QorBody_var(accumulator), ioResult, QorISpecObject_var(), nullptr);
    accumulators.Append(accumulator);
  }
  ioResult->Complete();
  // The accumulators are removed after ioResult has received their domains and been completed, not
  // inside the loop.
  for (QorBody* body : accumulators) Remove(iFactory, body, 0);
  return 1;
}

// Gives the part of the tool that lies in a support: an intersection for a volume support, a
// relimitation by the support for a surface one. Any other dimension yields null. The result may
// also be a body with no domains, so callers test for both before using it.
QorBody_var QorShmMapNegAuxFeat::Piece(QorBody* iTool, QorBody* iSupport, QorTpkJournalList* iJournal)
{
  QorBody_var piece;
  const int dimension = iSupport->GetHighestDimension();
  if (dimension == 3) {
    piece = Boolean(_factory, 2, iSupport, iTool, iJournal);
  } else if (dimension == 2) {
    QorTopBooleanOperator relimit(_factory, iJournal);
    // Side 1 keeps the part of the tool within the support; the cuts in Flat pass -1 with the same
    // operands order to get the complementary result.
    piece = relimit.RelimitBody(iTool, iSupport, 1);
  }
  if (piece && piece->GetNumberOfDomains() > 0) piece->Complete();
  return piece;
}

namespace {
// The carried skin thickened through the sheet: by the thickness to both sides, whichever side of the sheet it
// lies on. Where the skin bends tighter than the thickness on one side (a bend whose radius is below it), that
// offset folds over and the thickening fails: the offset of that side is brought down a tenth of the thickness at
// a time until it holds, the other side kept whole. Null when none holds.
QorBody* ThickenedThroughTheSheet(QorGeoFactory* iFactory, QorBody* iSkin, double iThickness,
                                  QorTpkJournalList* ioJournal)
{
  // Runs one attempt with its own journal, which is copied to ioJournal on success. A failed
  // attempt therefore leaves no history behind, and a body it may have produced is removed.
  auto thicken = [&](double iInner, double iOuter) -> QorBody* {
    QorTpkJournalList attempt;
    QorThickenOp op(iFactory, iSkin, iInner, iOuter, &attempt);
    QorBody* result = op.Run() == 0 ? op.GetResult() : nullptr;
    if (result) attempt.Duplicate(ioJournal);
    else if (op.GetResult()) iFactory->Remove(op.GetResult());
    return result;
  };
  {
    // The symmetric attempt comes first and writes straight into ioJournal, which is why that
    // journal must be emptied before the reduced attempts start. The caller passes a journal
    // dedicated to this step, so clearing it loses nothing else.
    QorThickenOp whole(iFactory, iSkin, -iThickness, iThickness, ioJournal);
    if (whole.Run() == 0 && whole.GetResult()) return whole.GetResult();
    if (whole.GetResult()) iFactory->Remove(whole.GetResult());
    ioJournal->Clear();
  }
  // The reduction grows step by step, so the first success is the one closest to full thickness.
  // With a thickness of 2, the first pass tries -1.8 to 2, then -2 to 1.8; the last tries 0 to 2,
  // then -2 to 0. At least one side thus keeps the whole thickness.
  for (int tenths = 9; tenths >= 0; --tenths) {
    const double reduced = iThickness * tenths / 10.0;
    if (QorBody* inner = thicken(-reduced, iThickness)) return inner;
    if (QorBody* outer = thicken(-iThickness, reduced)) return outer;
  }
  return nullptr;
}
}  // namespace

// Transforms a piece from one view to the other with the transformation stored for iSupport. A
// non-swept transformation gives the carried body directly. A swept one gives a skin, which also
// needs the flattened support and is then thickened here. The result can be null, and callers must
// then leave the flattened geometry uncut.
QorBody_var QorShmMapNegAuxFeat::Carry(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView,
                                       const QorISpecObject_var& iSupport, QorBody* iPiece, QorBody* iFlatSupport,
                                       QorTpkJournalList* iJournal)
{
  QorIShmMapTransfo_var t;
  if (iRequirements) iRequirements->GetTransfo(iSupport, t);
  // A support without stored transformation cannot carry its piece: the build fails with its error.
  if (!t) QOR_SHM_MAP_RAISE("Internal Error");
  QorShmMapTransfoType type = 0;
  t->GetType(type);
  QorBody_var carried;
  if (type != QorShmTransfoSwept) {
    QorListPtrQorFace faces;
    QorListPtrQorSurface surfaces;
    t->GetResultBody(iView, QorBody_var(iPiece), carried, iJournal, nullptr, nullptr, &faces, &surfaces);
  } else {
    QorIShmMapTransfoSwept_var swept(t);
    QorBody_var skin;
    if (swept) swept->GetResultBody(iView, QorBody_var(iPiece), skin, QorBody_var(iFlatSupport), iJournal);
    double thickness = 0.0;
    // iRequirements is set at this point: without it t stays null and the error above is raised.
    iRequirements->GetThickness(thickness);
    if (skin) {
      std::unique_ptr<QorTpkJournalList> jt(new QorTpkJournalList);
      carried = ThickenedThroughTheSheet(_factory, skin.Ptr(), thickness, jt.get());
      // A skin that cannot be thickened at any offset is not an error here: the support is
      // recorded and null is returned.
      if (!carried) _uncarried.push_back(iSupport);
      Remove(_factory, skin, 0);
      for (int i = 1; i <= jt->GetNumberOfElements(); ++i) {
        QorTpkJournalItem* item = jt->GetElement(i)->CastToReportItem();
        if (!item) continue;
        // The thickening reports its faces as created from the skin. The caller's history has to
        // continue from the skin's cells to the thickened ones, so each creation is reported again
        // as a modification from its construction objects to the constructed one. The original
        // item is then made inactive so that the same face is not also seen as new.
        if (item->GetType() == QorTpkCreation) {
          QorListPtrQorGeometry origins, results;
          item->GetConstructionObjects(origins);
          if (QorGeometry* g = item->GetConstructedObject()) results.Append(g);
          if (iJournal) iJournal->Report(QorTpkModification, origins, results);
          item->SetActiveMode(0);
        } else if (item->GetType() == QorTpkDeletion) {
          // Deletions of the thickening step are silenced too, so they do not contradict the
          // modifications reported from the same cells.
          item->SetActiveMode(0);
        }
      }
      // The inserted journal passes to iJournal, hence the release; without iJournal, jt frees it
      // at the end of the block.
      if (iJournal) iJournal->InsertJournal(jt.release());
    }
  }
  if (carried) carried->Complete();
  return carried;
}

// Subtracts the tool with each of its domains as a separate operand, which suits a tool made of
// copies. Null is returned for a tool without domains, for a failed operation and for a cut that
// leaves nothing, so the caller cannot tell these cases apart.
QorBody_var QorShmMapNegAuxFeat::CutByEachDomain(QorBody* iBody, QorBody* iTool, QorTpkJournalList* iJournal)
{
  // The domains as bodies of their own, cut away as the pattern boolean cuts its copies: all but the last in
  // one multi-tool boolean run in parallel, then the last.
  std::vector<QorBody_var> pieces;
  for (int d = 1; iTool && d <= iTool->GetNumberOfDomains(); ++d) {
    QorBody_var piece = _factory->CreateBody();
    QorShmMapTools::AddDomain(QorBody_var(iTool), d, piece, QorISpecObject_var(), nullptr);
    piece->Complete();
    pieces.push_back(piece);
  }
  std::vector<QorBody*> tools;
  for (const QorBody_var& piece : pieces) tools.push_back(piece.Ptr());
  QorBody_var cut;
  if (!tools.empty()) {
    QorDynCreateMultiBoolean op(_factory, QorBooleanSubtraction, iBody, tools, iJournal);
    if (op.Run() == 0) cut = op.GetResult();
  }
  // The one-domain bodies were made for this operation alone and are removed whether or not it
  // succeeded.
  for (const QorBody_var& piece : pieces) Remove(_factory, piece, 0);
  if (cut && cut->GetNumberOfDomains() == 0) {
    Remove(_factory, cut, 1);
    cut = QorBody_var();
  }
  return cut;
}

// Derives the flattened results from the folded cut by a rigid move, with no further boolean. It
// returns false before touching any output or journal when the move gives no usable body, so the
// caller can go on with the ordinary carry using the same cut. On success it fills both unmerged
// bodies and replaces ioFlat.
bool QorShmMapNegAuxFeat::MoveCut(const QorISpecObject_var& iSupport, const QorBody_var& iCut,
                                  const QorMathTransformation& iMove, const QorShmCellMap& iPairs,
                                  const QorShmCellMap* iFlatPairs, const QorTpkJournalList& iCutJournal,
                                  QorBody_var& oUMFolded, QorBody_var& oUMFlat, QorBody_var& ioFlat,
                                  std::unique_ptr<QorTpkJournalList>& ioSimplified, QorTpkJournalList* iJ2,
                                  QorTpkJournalList* iJ3)
{
  QorTransfoManager images(iMove, _factory, 0);
  images.Add(iCut.Ptr());
  QorBody* image = images.Run() == 0 ? dynamic_cast<QorBody*>(images.ReadImage(iCut.Ptr())) : nullptr;
  if (!image || image->GetNumberOfDomains() == 0) return false;
  image->Completed(0, "");
  const QorShmCellMap cellImages = QorShmMovedCopy::CellImages(iCut.Ptr(), images);
  // The cut's items carried over to the moved cells, from the cells paired in a view's input.
  QorTpkJournalList flat, flatPart;
  // iPairs links folded cells to those of the flattened support. When the flattened part has cells
  // of its own, iFlatPairs gives a second journal expressed in those cells; otherwise one journal
  // serves both flattened views.
  QorShmMovedCopy::MoveJournal(iCut.Ptr(), iCutJournal, iPairs, cellImages, flat);
  if (iFlatPairs) QorShmMovedCopy::MoveJournal(iCut.Ptr(), iCutJournal, *iFlatPairs, cellImages, flatPart);
  // The tool's simplification history must precede the cut's in the flattened journals and appear
  // once in each. Resetting the pointer tells the caller's loop that it has been delivered.
  if (ioSimplified) {
    ioSimplified->Duplicate(iJ2);
    ioSimplified->Duplicate(iJ3);
    ioSimplified.reset();
  }
  if (iJ2) flat.Duplicate(iJ2);
  if (iJ3) (iFlatPairs ? flatPart : flat).Duplicate(iJ3);
  QorBody_var folded = _factory->CreateBody(), unmerged = _factory->CreateBody(), merged = _factory->CreateBody();
  QorShmMapTools::AddDomains(_container, iCut, folded, iSupport, nullptr);
  QorShmMapTools::AddDomains(_container, QorBody_var(image), unmerged, iSupport, nullptr);
  // The moved cut is added twice: above with the support's mark for the unmerged view, here
  // without a mark for the merged part.
  QorShmMapTools::AddDomains(_container, QorBody_var(image), merged, QorISpecObject_var(), nullptr);
  for (QorBody* b : {folded.Ptr(), unmerged.Ptr(), merged.Ptr()}) b->Complete();
  oUMFolded = folded;
  oUMFlat = unmerged;
  if (ioFlat) Remove(_factory, ioFlat, 0);
  ioFlat = merged;
  ++_movedSupports;
  return true;
}

// Cuts the tool out of the unmerged folded body, the unmerged flattened body and the flattened
// part, with iJ1, iJ2 and iJ3 as their respective journals. Supports the tool does not reach are
// copied through unchanged. A null tool or factory returns at once with the outputs untouched.
int QorShmMapNegAuxFeat::Flat(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView, QorBody_var iTool,
                              QorBody_var iUMFolded, QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var iUMFlat,
                              QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var iFlat, QorBody_var& oFlat,
                              QorTpkJournalList* iJ3, QorListPtrQorFace*, QorListPtrQorFace*)
{
  if (!iTool || !_factory) return 1;
  QorListPtrQorGeometry followed;
  QorShmJournalTools::GetFollowedCells(iTool, followed);
  if (iJ1 && followed.Size() > 0) iJ1->ReportDeletion(followed);
  auto js = std::make_unique<QorTpkJournalList>();
  QorBody_var s;
  Simplify(_factory, iTool, s, js.get());
  _kept.Append(s.Ptr());
  // iJ1 gets the simplification history now. iJ2 and iJ3 get it later, at the first support that
  // changes a flattened body, and js is reset then.
  if (iJ1) js->Duplicate(iJ1);

  // Collects each support once, in order of first appearance, from both bodies: folded domains
  // marked A, B, A and a flattened one marked C give A, B, C. Domains without a mark are skipped.
  std::vector<QorISpecObject_var> supports;
  for (const QorBody_var* body : {&iUMFolded, &iUMFlat})
    for (int i = 1; *body && i <= (*body)->GetNumberOfDomains(); ++i) {
      QorISpecObject_var mark = QorShmMapTools::GetFeature(_container, (*body)->GetDomain(i));
      bool seen = !mark;
      for (const QorISpecObject_var& k : supports) seen = seen || k.Ptr() == mark.Ptr();
      if (!seen) supports.push_back(mark);
    }

  for (const QorISpecObject_var& k : supports) {
    QorBody_var fb = Marked(_container, _factory, k, iUMFolded, 1);
    QorBody_var fd = Marked(_container, _factory, k, iUMFlat, 1);
    auto jk = std::make_unique<QorTpkJournalList>();
    // A support that is the whole unmerged folded part holds all of a tool lying inside it.
    const bool whole = _toolInside && supports.size() == 1 && fb->GetHighestDimension() == 3 && iUMFolded &&
                       fb->GetNumberOfDomains() == iUMFolded->GetNumberOfDomains();
    // When the tool is known to lie inside the single volume support, the simplified tool is the
    // piece itself and the intersection is saved. A support with no folded domain gets no piece
    // and goes to the outputs as it is.
    QorBody_var piece = whole ? s : fb->GetNumberOfDomains() > 0 ? Piece(s, fb, jk.get()) : QorBody_var();
    if (piece && piece->GetNumberOfDomains() > 0) {
      const bool volume = fb->GetHighestDimension() == 3;
      // A whole part of one rigid support whose flattened body is the folded one moved: the flattened views
      // are the folded cut moved, their journals the cut's, without cutting them again. Only from the folded
      // view: from the flattened one, the folded result's hole faces were named otherwise.
      QorMathTransformation move;
      QorIShmMapTransfo_var transfo;
      if (iRequirements) iRequirements->GetTransfo(k, transfo);
      // The flattened part is the flattened support itself, or a copy of it (a part put together from its
      // pieces when read): each of its cells paired with the folded one it moves.
      QorShmCellMap pairs, flatPairs;
      // Once an earlier support has set oFlat, it is the current state of the flattened part and
      // takes the place of iFlat.
      QorBody* flatPart = oFlat ? oFlat.Ptr() : iFlat.Ptr();
      const double resolution = _factory->GetResolution();
      // The tests run from cheap to costly and stop at the first failure. PairCells fills pairs
      // for the support; flatPairs is filled when the flattened part does not share the support's
      // cells, and its emptiness later tells MoveCut that one journal is enough.
      const bool moved =
          whole && volume && iView == QorShmViewFolded && fd->GetHighestDimension() == 3 &&
          fd->GetNumberOfDomains() == fb->GetNumberOfDomains() && flatPart && RigidMove(transfo, iView, move) &&
          QorShmMovedCopy::PairCells(fb, fd, move, resolution, pairs) &&
          (QorShmMapTools::SameCells(fd, flatPart) ||
           QorShmMovedCopy::PairCells(fb, flatPart, move, resolution, flatPairs));
      // The cut needs a journal of its own for a move, because MoveCut translates its items cell
      // by cell and must not meet the other entries of iJ1.
      std::unique_ptr<QorTpkJournalList> jcut(moved ? new QorTpkJournalList : nullptr);
      QorBody_var cut;
      if (moved && _toolCopies && _toolCut) {
        // A cut prepared beforehand is used up by the first support that takes it. The member is
        // cleared so that a later call computes its own cut.
        cut = _toolCut;
        _toolCut = QorBody_var();
        if (_toolCutJournal) _toolCutJournal->Duplicate(jcut.get());
      } else if (moved && _toolCopies) {
        cut = CutByEachDomain(fb, s, jcut.get());
      } else if (volume) {
        cut = Boolean(_factory, 3, fb, s, moved ? jcut.get() : iJ1);
      } else {
        QorTopBooleanOperator relimit(_factory, iJ1);
        cut = relimit.RelimitBody(s, fb, -1);
      }
      const bool carried = moved && cut &&
                           MoveCut(k, cut, move, pairs, flatPairs.empty() ? nullptr : &flatPairs, *jcut, fb, fd,
                                   oFlat, js, iJ2, iJ3);
      // The cut's journal is handed to iJ1 after MoveCut has read it, since the release gives up
      // ownership.
      if (jcut && iJ1) iJ1->InsertJournal(jcut.release());
      if (!carried) {
        // The cut is put in a fresh body so that its domains bear the mark k again. A null cut
        // leaves this body empty, and the support then adds nothing to the folded output.
        QorBody_var marked = _factory->CreateBody();
        if (cut) QorShmMapTools::AddDomains(_container, cut, marked, k, nullptr);
        marked->Complete();
        fb = marked;
        if (fd->GetNumberOfDomains() > 0) {
          if (js) {
            js->Duplicate(iJ2);
            js->Duplicate(iJ3);
            js.reset();
          }
          QorListPtrQorGeometry cells;
          QorShmJournalTools::GetFollowedCells(fb, cells);
          // Cells followed in the folded support are taken out of jk, which ends up in the
          // journals of the flattened views.
          jk->ForgetObjects(cells);
          QorBody_var p = Carry(iRequirements, iView, k, piece, fd, jk.get());
          if (iJ2) jk->Duplicate(iJ2);
          if (p) {
            QorBody* base = oFlat ? oFlat.Ptr() : iFlat.Ptr();
            // The flattened support and the flattened part holding the same cells (a part of one support) are
            // cut once: both views take the result's cells, each with the cut's history.
            const bool volume = fd->GetHighestDimension() == 3, shared = volume && QorShmMapTools::SameCells(fd, base);
            QorBody_var fdCut;
            // With shared cells the boolean writes to jc, which is copied to iJ2 and then inserted
            // in iJ3, so both views get the same history from one operation.
            std::unique_ptr<QorTpkJournalList> jc(shared ? new QorTpkJournalList : nullptr);
            // The flattened views keep the faces split on them (a stamp's trace on the sheet).
            if (volume) {
              fdCut = Boolean(_factory, 3, fd, p, shared ? jc.get() : iJ2, false, true);
              if (jc && iJ2) jc->Duplicate(iJ2);
            } else {
              QorTopBooleanOperator relimit(_factory, iJ2);
              fdCut = relimit.RelimitBody(p, fd, -1);
            }
            QorBody_var markedFd = _factory->CreateBody();
            if (fdCut) QorShmMapTools::AddDomains(_container, fdCut, markedFd, k, nullptr);
            markedFd->Complete();
            fd = markedFd;
            QorBody_var g;
            if (shared) {
              if (fdCut) {
                g = _factory->CreateBody();
                QorShmMapTools::AddDomains(_container, fdCut, g, QorISpecObject_var(), nullptr);
                g->Complete();
              }
              if (iJ3) iJ3->InsertJournal(jc.release());
            } else if (base) {
              // The flattened part has other cells than the support, so it is cut by the same
              // carried piece in a second boolean with its own journal. Since base is oFlat when
              // set, the cuts of successive supports add up.
              g = Boolean(_factory, 3, base, p, iJ3, false, true);
            }
            if (g) {
              // The previous oFlat is replaced and removed; iFlat belongs to the caller and is
              // left alone.
              if (oFlat) Remove(_factory, oFlat, 0);
              oFlat = g;
            }
          }
          // jk was copied to iJ2 earlier, so its last use can hand over the journal itself.
          if (iJ3) iJ3->InsertJournal(jk.release());
        }
      }
    }
    if (!oUMFolded) oUMFolded = _factory->CreateBody();
    if (!oUMFlat) oUMFlat = _factory->CreateBody();
    QorShmMapTools::AddDomains(_container, fb, oUMFolded, QorISpecObject_var(), nullptr);
    QorShmMapTools::AddDomains(_container, fd, oUMFlat, QorISpecObject_var(), nullptr);
    // If the first support leaves the flattened part uncut, oFlat becomes a copy of iFlat. Later
    // supports then cut that copy, and a result exists even when the tool meets nothing.
    if (!oFlat) {
      oFlat = _factory->CreateBody();
      QorShmMapTools::AddDomains(_container, iFlat, oFlat, QorISpecObject_var(), nullptr);
      oFlat->Complete();
    }
  }
  if (oUMFolded) oUMFolded->Complete();
  if (oUMFlat) oUMFlat->Complete();
  // Cleaning waits until every support has been reported, because followed holds the cells of the
  // original tool, which the entries of any support may refer to.
  for (QorTpkJournalList* j : {iJ1, iJ2, iJ3})
    if (j) {
      QorShmJournalTools::Clean(j, followed);
      j->Tass();
    }
  return 1;
}

// Gives the tool itself in the other view, not a cut part: the piece in each support is carried
// and united into ioResult. A support counts when its mark is found in both iFolded and iFlat. The
// tool is used as given, without Simplify.
int QorShmMapNegAuxFeat::Flat(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView, QorBody_var iTool,
                              QorBody_var& ioResult, QorTpkJournalList* iJournal, QorBody_var iFolded,
                              QorBody_var iFlat, QorListPtrQorFace*, QorListPtrQorFace*)
{
  if (!iTool || !iFolded || !_factory) return 1;
  QorListPtrQorGeometry followed;
  QorShmJournalTools::GetFollowedCells(iTool, followed);
  for (int i = 1; i <= iFolded->GetNumberOfDomains(); ++i) {
    const QorISpecObject_var k = QorShmMapTools::GetFeature(_container, iFolded->GetDomain(i));
    if (!k) continue;
    bool inFlat = false;
    for (int j = 1; iFlat && j <= iFlat->GetNumberOfDomains() && !inFlat; ++j)
      inFlat = QorShmMapTools::GetFeature(_container, iFlat->GetDomain(j)).Ptr() == k.Ptr();
    if (!inFlat) continue;
    QorBody_var fb = Marked(_container, _factory, k, iFolded, 0);
    auto jk = std::make_unique<QorTpkJournalList>();
    QorBody_var piece = Piece(iTool, fb, jk.get());
    // A support the tool misses is skipped, and the journal of its empty piece is dropped with jk.
    if (!piece || piece->GetNumberOfDomains() == 0) {
      Remove(_factory, fb, 0);
      continue;
    }
    QorListPtrQorGeometry cells;
    QorShmJournalTools::GetFollowedCells(fb, cells);
    jk->ForgetObjects(cells);
    QorBody_var fd = Marked(_container, _factory, k, iFlat, 0);
    QorBody_var p = Carry(iRequirements, iView, k, piece, fd, jk.get());
    Remove(_factory, fd, 0);
    // The carry's history goes in before the union below writes to the same journal, so the
    // entries follow the order of the operations.
    if (iJournal) iJournal->InsertJournal(jk.release());
    Remove(_factory, piece, 0);
    if (p) {
      if (!ioResult || ioResult->GetNumberOfDomains() == 0) {
        // The first carried piece becomes the result directly and must not be removed; later ones
        // are fused in, after which both operands are released.
        ioResult = p;
      } else {
        QorBody* fused = Boolean(_factory, 1, ioResult, p, iJournal);
        if (fused) {
          Remove(_factory, ioResult, 0);
          Remove(_factory, p, 0);
          ioResult = fused;
        }
      }
    }
    Remove(_factory, fb, 0);
  }
  if (iJournal) {
    QorShmJournalTools::Clean(iJournal, followed);
    iJournal->Tass();
  }
  return 1;
}

QorShmMapPosAuxFeat::~QorShmMapPosAuxFeat() = default;

// Ignores its arguments, leaves bodies and journals as they are and returns 1, the value the
// cutting versions also return.
int QorShmMapPosAuxFeat::Flat(QorGeoFactory*, const QorIShmMapRequirements_var&, int, QorBody_var, QorTpkJournalList*,
                              QorBody_var, QorTpkJournalList*, QorBody_var, QorTpkJournalList*, QorBody_var,
                              QorTpkJournalList*)
{
  return 1;
}
