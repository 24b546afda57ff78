// 2D display of legacy tolerancing: products and model masters gather the displays of their children, a set
// shows one block (one framed row per related surface carrying tolerances, the tolerances' annotations in
// their rows), a tolerance its drafting annotations centred on their text; surfaces and views draw nothing.
#include "QorTPS2DGeoVisu.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "LegacyModel/LgvProcedural.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTPSVisuTools.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorManipulator.h"
#include "TpsLegacyFeatures/QorTPS2DReps.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

using QorTPSLgv::kCurrentModel;
using namespace QorTPSVisuTools;

namespace {

QorRep* RepOf(QorBaseUnknown* iObject)
{
  QorITPS2DGeoVisu_var visu(iObject);
  return !!visu ? visu->GetRep() : nullptr;
}

// The layout code looks up reps through GiveRep, while the BuildRep methods collect their children
// through GetRep.
QorRep* KeptRepOf(QorBaseUnknown* iObject)
{
  QorITPS2DGeoVisu_var visu(iObject);
  return !!visu ? visu->GiveRep() : nullptr;
}

// Interface pointers to one object can differ, so objects are compared and queried through their
// implementation.
QorBaseUnknown* ImplOf(QorBaseUnknown* iObject) { return iObject ? iObject->GetImpl() : nullptr; }

// Replaces the whole matrix by a pure translation; a rotation or scale set earlier is lost.
void SetOrigin(Qor2DBagRep* ioRep, float iX, float iY)
{
  ioRep->SetMatrix(Qor3x3Matrix(QorMathVector2Df(1, 0), QorMathVector2Df(0, 1), QorMathPoint2Df(iX, iY)));
}

QorUnicodeString AliasOf(QorBaseUnknown* iObject)
{
  QorIAlias_var alias(iObject);
  return !!alias ? alias->GetAlias() : QorUnicodeString();
}

// The tolerancing side of the current document: the document itself (products), else its root (a legacy
// model's master).
QorITPSDocument_var CurrentTolerancingDocument()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorDocument* document = editor ? editor->GetDocument() : nullptr;
  if (!document) return QorITPSDocument_var();
  QorITPSDocument_var tps(document);
  if (!tps) {
    // Only the first root is tried, and the list counts from 1. The result can be null, which
    // callers have to test.
    QorListValQorBaseUnknown_var roots = document->GetRoots();
    if (roots.Size() > 0) tps = QorITPSDocument_var(roots[1].Ptr());
  }
  return tps;
}

// The block of the set displayed before iSet in the current document, when it is a tolerancing bag.
QorTPS2DBagRep* PreviousBlock(QorBaseUnknown* iSet)
{
  QorITPSDocument_var document = CurrentTolerancingDocument();
  if (!document) return nullptr;
  QorITPSList* sets = nullptr;
  if (FAILED(document->GetSets(&sets)) || !sets) return nullptr;
  QorTPS2DBagRep* found = nullptr;
  int count = 0;
  sets->Count(&count);
  // previous carries one reference from Item to the next round, released when the following item
  // replaces it or after the loop. For sets A, B, C and iSet C the result is the block of B; for A
  // there is no previous set and the result is null.
  QorBaseUnknown* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    QorBaseUnknown* item = nullptr;
    if (FAILED(sets->Item(i, &item)) || !item) continue;
    const bool same = ImplOf(item) == ImplOf(iSet);
    // The rep is looked up while previous is still referenced, before the release below.
    if (same && previous) found = dynamic_cast<QorTPS2DBagRep*>(KeptRepOf(previous));
    if (previous) previous->Release();
    previous = item;
    if (same) break;
  }
  if (previous) previous->Release();
  sets->Release();
  return found;
}

// Frame and title of the block around (x0, x1, y0, y1); a block without rows keeps its box, unframed.
void FrameBlock(QorTPS2DBagRep* ioBlock, QorBaseUnknown* iSet, float iX0, float iX1, float iY0, float iY1,
                int iRowSpacing)
{
  ioBlock->SetShowMode(0, 0);
  ioBlock->minX = iX0, ioBlock->maxX = iX1, ioBlock->minY = iY0, ioBlock->maxY = iY1;
  const float points[8] = {iX0, iY0, iX0, iY1, iX1, iY1, iX1, iY0};
  auto* frame = new Qor2DPolygonRep(points, 4, 0);
  frame->SetColor(249);
  frame->SetThickness(2);
  const float position[2] = {iX0, iY1};
  auto* title = new QorTPS2DTextRep(position, AliasOf(ImplOf(iSet)), 0, (iX1 - iX0) * 0.06666667f);
  title->SetColor(249);
  // Frames and titles from an earlier layout are taken out so that they do not pile up. The loop
  // runs backwards because a removal shifts the children after it. The new pair is added only
  // afterwards, or it would be removed here too.
  for (int i = ioBlock->GetChildCount(); i >= 1; --i) {
    QorRep* child = ioBlock->GetChild(i);
    if (child->IsAKindOf("Qor2DPolygonRep") || child->IsAKindOf("QorTPS2DTextRep")) {
      ioBlock->RemoveChild(child);
      child->Destroy();
    }
  }
  // Without rows the height is exactly one row spacing: with spacing 8, iY0 is -8 and iY1 is 0, so
  // the difference is 0 and the pair is discarded.
  if (std::fabs(iY1 - iY0 - float(iRowSpacing)) > 0.001f) {
    ioBlock->AddChild(frame);
    ioBlock->AddChild(title);
  } else {
    frame->Destroy();
    title->Destroy();
  }
}

}  // namespace

// Stacks the rows of the set downwards, moves their tolerances along with them, frames the result
// and places it under the previous set's block. It works on reps that exist already and creates
// only frames and titles. A missing service, set or related list leaves the block as it was.
void QorTPSLayOutSetBlock(QorTPS2DBagRep* ioBlock, QorBaseUnknown* iSet, int iRowSpacing,
                          const std::function<void(QorTPS2DBagRep*)>& iReorder)
{
  if (!ioBlock) return;
  QorITPSServices* services = nullptr;
  QorITPSSet_var set(ImplOf(iSet));
  if (FAILED(QorCreateClassInstance(QOR_TPS_SERVICES_CLASS, IID_QorITPSServices, reinterpret_cast<void**>(&services))) ||
      !services || !set) {
    if (services) services->Release();
    return;
  }
  QorITTRSList* related = nullptr;
  HRESULT rc = services->GetTTRSOfSet(set.operator->(), &related);
  services->Release();
  if (FAILED(rc) || !related) {
    if (related) related->Release();
    return;
  }
  // y is the distance from the block's top to the next row, starting with one spacing. With
  // spacing 8 and rows 20 and 10 high, the rows go to -8 and -36 and the block ends at -54.
  double y = iRowSpacing, left = 0.0, right = 0.0;
  std::vector<QorBaseUnknown_var> rows;
  int count = 0;
  related->Count(&count);
  for (int i = 0; i < count; ++i) {
    QorITTRS* item = nullptr;
    if (FAILED(related->Item(i, &item)) || !item) continue;
    QorBaseUnknown_var ttrs(item, QorAdopt);
    auto* row = dynamic_cast<QorTPS2DBagRep*>(KeptRepOf(ImplOf(ttrs.Ptr())));
    if (!row) continue;
    SetOrigin(row, 0.0f, float(-y));
    QorListValQorBaseUnknown_var tolerances = QorTPSTTRSServices::GetUserTolerances(ImplOf(ttrs.Ptr()));
    // A row without user tolerances takes no space and gets no frame.
    if (tolerances.Size() == 0) continue;
    rows.push_back(ttrs);
    // Reordering must come before the height is read, since the row's bounds are taken from its
    // result.
    if (iReorder) iReorder(row);
    else row->Reorder();
    for (int t = tolerances.Size(); t >= 1; --t) {
      QorBaseUnknown* tolerance = tolerances[t].Ptr();
      if (!tolerance || !!QorITPSDatumTarget_var(tolerance)) continue;
      auto* rep = dynamic_cast<Qor2DBagRep*>(KeptRepOf(tolerance));
      if (!rep) continue;
      const Qor3x3Matrix& m = rep->GetMatrix();
      // In a set's block the tolerances hang in a bag of their own beside the rows, so the row's
      // offset does not reach them and is added to their own position. x is kept.
      SetOrigin(rep, m.Get(0, 2), float(m.Get(1, 2) - y));
    }
    const double h = row->maxY - row->minY;
    // A flat row adds neither height nor spacing, and the next row takes the same y.
    if (std::fabs(h) > 0.001) {
      y += h + iRowSpacing;
      left = std::min(left, row->minX);
      right = std::max(right, row->maxX);
    }
  }
  FrameBlock(ioBlock, iSet, float(left - 5), float(right + 5), float(-y), 0.0f, iRowSpacing);
  // Row frames need a second pass because the common width is known only after the last row. With
  // left 0 and right 100 the rows span -3 to 103 inside a block from -5 to 105.
  for (const QorBaseUnknown_var& ttrs : rows)
    if (auto* row = dynamic_cast<QorTPS2DBagRep*>(KeptRepOf(ImplOf(ttrs.Ptr())))) row->BuildCadre(left - 3, right + 3, 0, 0);
  if (QorTPS2DBagRep* previous = PreviousBlock(iSet)) {
    // The previous block's minY already includes its own offset, so blocks follow each other down
    // the document. If it is -54 and the spacing is 8, this block moves by -66, and its bounds
    // must move by the same amount for the set after it.
    const float offset = float(previous->minY) - 1.5f * float(iRowSpacing);
    SetOrigin(ioBlock, 0.0f, offset);
    ioBlock->minY += offset;
    ioBlock->maxY += offset;
  }
  related->Release();
}

// ---------------------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSSetDummyCommand, QorCommand, QorKindClass, "QorNull", "TpsLegacyFeatures")

QorTPSSetDummyCommand::QorTPSSetDummyCommand(QorTPS2DBagRep* iBlock) : QorCommand(nullptr, QorString())
{
  // The manipulator makes the block react to edits: its edit notification is routed to OnEdit. The
  // command holds it until the destructor.
  _manipulator = new Qor2DManipulator(this, QorString("TPSSetDummyManipulator"), iBlock, 0, 0);
  AddAnalyseNotificationCB(_manipulator, _manipulator->GetEditNotification(), &QorTPSSetDummyCommand::OnEdit, nullptr);
}

QorTPSSetDummyCommand::~QorTPSSetDummyCommand()
{
  // Detached before the release, so that the manipulator is no longer tied to the block when the
  // command gives it up.
  if (_manipulator) {
    _manipulator->DetachFrom();
    _manipulator->Release();
  }
}

// ---------------------------------------------------------------------------------------------------------
class QorETPS2DGeoVisuProd : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorETPS2DGeoVisuProd)
public:
  QorETPS2DGeoVisuProd() { QorTPSPurifyProbe("QorETPS2DGeoVisuProd", 1); }
  ~QorETPS2DGeoVisuProd() override { QorTPSPurifyProbe("QorETPS2DGeoVisuProd", 0); }
  // Gathers the reps of the direct children; children without one are passed over and not
  // connected. An object that is no product yields an empty bag, not null.
  QorRep* BuildRep() override
  {
    auto* bag = new Qor2DBagRep;
    QorIAsmNavigateStruct_var product(GetImpl());
    if (!product) return bag;
    // The list belongs to the caller, so the unique_ptr frees it on return.
    std::unique_ptr<QorListValQorBaseUnknown_var> children(product->ListChildren());
    for (int i = 1; children && i <= children->Size(); ++i) {
      QorBaseUnknown* child = (*children)[i].Ptr();
      if (QorRep* rep = RepOf(child)) {
        bag->AddChild(rep);
        Reconnect(GetImpl(), child);
      }
    }
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorETPS2DGeoVisuProd, QorExtIVisu, QorKindDataExtension, "ASMPRODUCT", "TpsLegacyFeatures")
QOR_TIE(QorITPS2DGeoVisu, QorETPS2DGeoVisuProd)

// The members of a model master: its sets show their rows and tolerances in their blocks, so what a set
// block holds already is not added a second time at the master's origin.
class QorTPS2DGeoVisuMaster : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS2DGeoVisuMaster)
public:
  // Works in two passes because building a set's block gives parents to the reps of its tolerances
  // and rows. A tolerance listed before its set has no parent yet when its rep is fetched; in a
  // single pass it would be added here as well as in the block.
  QorRep* BuildRep() override
  {
    QorIContainer_var container(GetImpl());
    if (!container) return nullptr;
    int count = 0;
    QorBaseUnknown** members = nullptr;
    if (FAILED(container->ListMembersHere("QorITPS2DGeoVisu", count, members))) return nullptr;
    std::vector<std::pair<QorBaseUnknown_var, QorRep*>> shown;
    for (int i = 0; i < count; ++i) {
      QorITPS2DGeoVisu_var member(members[i]);
      // The array and its references belong to this method, so each member is released even when
      // it is not used further.
      members[i]->Release();
      if (!member) continue;
      if (QorRep* rep = member->GetRep()) shown.emplace_back(QorBaseUnknown_var(member.Ptr()), rep);
    }
    delete[] members;
    Qor2DBagRep* bag = nullptr;
    for (auto& [member, rep] : shown) {
      // Checked after all members have been built, when a rep may have gained a parent or been
      // destroyed. The bag is created for the first rep that passes, so a master with nothing of
      // its own to show returns null.
      if (rep->IsDestroyed() || rep->GetParentCount() > 0) continue;
      if (!bag) bag = new Qor2DBagRep;
      bag->AddChild(rep);
      Reconnect(GetImpl(), member.Ptr());
    }
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorTPS2DGeoVisuMaster, QorExtIVisu, QorKindDataExtension, "Qor_1000_1", "TpsLegacyFeatures")
QOR_TIE(QorITPS2DGeoVisu, QorTPS2DGeoVisuMaster)

class QorETPS2DGeoVisuSet : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorETPS2DGeoVisuSet)
public:
  QorETPS2DGeoVisuSet() { QorTPSPurifyProbe("QorETPS2DGeoVisuSet", 1); }
  ~QorETPS2DGeoVisuSet() override
  {
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(_administrator);
    QorTPSPurifyProbe("QorETPS2DGeoVisuSet", 0);
  }
  // A copy would pass the same administrator to ReleaseLgvAdministrator a second time.
  QorETPS2DGeoVisuSet(const QorETPS2DGeoVisuSet&) = delete;
  QorETPS2DGeoVisuSet& operator=(const QorETPS2DGeoVisuSet&) = delete;
  // Builds the children's reps first and lays them out afterwards. Without a valid project or a
  // current editor there is no block at all; when the model content is not shown, the block is
  // still built, with empty bags.
  QorRep* BuildRep() override
  {
    if (!_administrator) _administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(GetImpl());
    if (!_administrator || !_administrator->projectValid || !QorFrmEditor::GetCurrentEditor()) return nullptr;
    auto* block = new QorTPS2DBagRep;
    auto* tolerances = new Qor2DBagRep;
    auto* rows = new Qor2DBagRep;
    if (ShowsModelContent()) {
      // The children read the legacy model while they build, so the model and the drafting state
      // are set before the two loops, and the drafting state is set back to 0 after them.
      MakeModelCurrent(_administrator->key ? _administrator->key->object : GetImpl());
      ResetDraftingPRJ(2);
      for (TPSLgvToleranceLink* l = _administrator->toleranceLinks; l; l = l->next) {
        // Datum targets and datum systems get no annotation in the block.
        if (!l->object || !!QorITPSDatumTarget_var(l->object) || !!QorITPSDatumSystem_var(l->object)) continue;
        if (QorRep* rep = RepOf(l->object)) {
          tolerances->AddChild(rep);
          Reconnect(GetImpl(), l->object);
        }
      }
      for (TPSLgvTTRSLink* l = _administrator->ttrsLinks; l; l = l->next)
        if (QorRep* rep = l->object ? RepOf(l->object) : nullptr) {
          rows->AddChild(rep);
          Reconnect(GetImpl(), l->object);
        }
      ResetDraftingPRJ(0);
    }
    block->AddChild(tolerances);
    block->AddChild(rows);
    block->HoldCommand(new QorTPSSetDummyCommand(block));
    // Comes last because the layout positions the row and tolerance reps built above. The block is
    // passed in directly, as it is not yet returned from BuildRep.
    QorTPSLayOutSetBlock(block, GetImpl(), _rowSpacing);
    return block;
  }

private:
  TPSLgvAdministrator* _administrator = nullptr;
  int _rowSpacing = 8;
};
QOR_IMPLEMENT_CLASS(QorETPS2DGeoVisuSet, QorExtIVisu, QorKindDataExtension, "Qor_*TOLERANC_TOLP", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPS2DGeoVisuSet, "Qor_*TOLERANC_TOLA")
QOR_TIE(QorITPS2DGeoVisu, QorETPS2DGeoVisuSet)

// A row of a set block; the set lays it out and frames it.
class QorTPS2DGeoVisuTTRS : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS2DGeoVisuTTRS)
public:
  QorTPS2DGeoVisuTTRS() { QorTPSPurifyProbe("QorTPS2DGeoVisuTTRS", 1); }
  ~QorTPS2DGeoVisuTTRS() override { QorTPSPurifyProbe("QorTPS2DGeoVisuTTRS", 0); }
  // The type matters: the layout casts the rep to QorTPS2DBagRep and leaves out a row where the
  // cast fails.
  QorRep* BuildRep() override { return new QorTPS2DBagRep; }
};
QOR_IMPLEMENT_CLASS(QorTPS2DGeoVisuTTRS, QorBaseUnknown, QorKindDataExtension, "Qor_*TOLERANC_SING", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorTPS2DGeoVisuTTRS, "Qor_*TOLERANC_PROF")
QOR_TIE(QorITPS2DGeoVisu, QorTPS2DGeoVisuTTRS)

class QorTPS2DGeoVisuSurf : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS2DGeoVisuSurf)
public:
  // An empty rep instead of null, so a parent still adds and connects the element.
  QorRep* BuildRep() override { return new Qor2DRep; }
};
QOR_IMPLEMENT_CLASS(QorTPS2DGeoVisuSurf, QorExtIVisu, QorKindDataExtension, "Qor_36_1", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorTPS2DGeoVisuSurf, "Qor_1_1")
QOR_EXTENSION_OF(QorTPS2DGeoVisuSurf, "Qor_2_1")
QOR_EXTENSION_OF(QorTPS2DGeoVisuSurf, "Qor_4_1")
QOR_EXTENSION_OF(QorTPS2DGeoVisuSurf, "Qor_1001_1")
QOR_TIE(QorITPS2DGeoVisu, QorTPS2DGeoVisuSurf)

// ---------------------------------------------------------------------------------------------------------
// A legacy tolerance: its own drafting annotation, those it points at, and for positions of lines and
// surfaces with three values the third graphic; hidden when the browser's filter took it out.
class QorTPS2DGeoVisuTole : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorTPS2DGeoVisuTole)
public:
  QorTPS2DGeoVisuTole() { QorTPSPurifyProbe("QorTPS2DGeoVisuTole", 1); }
  ~QorTPS2DGeoVisuTole() override { QorTPSPurifyProbe("QorTPS2DGeoVisuTole", 0); }
  QorRep* BuildRep() override;

private:
  std::vector<int32_t> Graphics() const;
  int FurtherAnnotations(Qor2DBagRep* ioBag) const;
  int ThirdGraphicAnnotation(Qor2DBagRep* ioBag) const;
  // Set at the start of BuildRep and read by the three helpers, which therefore depend on that
  // call; 0 stands for no legacy element.
  int32_t _element = 0;
};
QOR_IMPLEMENT_CLASS(QorTPS2DGeoVisuTole, QorExtIVisu, QorKindDataExtension, "Qor_151_1", "TpsLegacyFeatures")
QOR_TIE(QorITPS2DGeoVisu, QorTPS2DGeoVisuTole)

namespace {

// A plain bag with the annotation of element e, moved so that its text block is centred on x = 0.
Qor2DBagRep* AnnotationBag(int32_t iElement)
{
  auto* annotation = new Qor2DAnnotationRep(QorModelIdentificator(), iElement, 1, nullptr);
  annotation->FilterDisplay(300);
  // For a text block from x = 10 to 30 the centre is 20 and the bag moves to -20. The shift goes
  // on the outer bag, leaving the annotation's own matrix untouched.
  float cx = 0.0f;
  if (Qor2DBagRep* block = annotation->TextBlocRep()) {
    Qor2DBoundingBox box = block->GetBoundingElement();
    // An annotation without drawing has an empty block: it stays where it is.
    if (box.IsValid() && std::isfinite(box.GetXMin()) && std::isfinite(box.GetXMax()))
      cx = 0.5f * (box.GetXMin() + box.GetXMax());
  }
  auto* bag = new Qor2DBagRep;
  bag->AddChild(annotation);
  SetOrigin(bag, -cx, 0.0f);
  return bag;
}

}  // namespace

// Annotation elements of the tolerance, the main one first. A failed query gives an empty list,
// and the count is limited to the 11 places of the array.
std::vector<int32_t> QorTPS2DGeoVisuTole::Graphics() const
{
  int32_t model = kCurrentModel, element = _element, annotations[11] = {}, count = 0, error = 0;
  if ((gt3rg2(&model, &element, annotations, &count, &error) & 1) || error) return {};
  return std::vector<int32_t>(annotations, annotations + std::clamp<int32_t>(count, 0, 11));
}

// Returns 1 when the tolerance has anchors, even if no annotation was added; BuildRep then does
// not try the third graphic.
int QorTPS2DGeoVisuTole::FurtherAnnotations(Qor2DBagRep* ioBag) const
{
  int32_t model = kCurrentModel, element = _element, hasAnchors = 10, pointed[2] = {}, anchors[2] = {};
  int32_t anchorCount = 0, further[4] = {}, furtherCount = 0, error = 0;
  t3grptz(&model, &element, &hasAnchors, pointed, anchors, &anchorCount, further, &furtherCount, &error);
  // The start value 10 is different from 1, so a query that leaves hasAnchors alone counts as no
  // anchors.
  if (hasAnchors != 1) return 0;
  for (int32_t i = 0; i < std::clamp<int32_t>(furtherCount, 0, 4); ++i)
    if (further[i]) ioBag->AddChild(AnnotationBag(further[i]));
  return 1;
}

int QorTPS2DGeoVisuTole::ThirdGraphicAnnotation(Qor2DBagRep* ioBag) const
{
  int32_t model = kCurrentModel, element = _element, owner = 0, family = 0, kind = 0, ni = 0, nr = 0, nw = 0;
  int32_t ints[5] = {}, error = 0;
  double reals[3] = {};
  char words[24 * 8];
  if ((gt3rto(&model, &element, &owner, &family, &kind, &ni, ints, &nr, reals, &nw, words, &error, 8) & 1) || error)
    return 0;
  // The conditions go together: family 4 with kind 7 or 8, at least three real values, and below
  // that exactly three graphics with the last one set. If one fails, nothing is added and the
  // result is 0.
  if (family != 4 || (kind != 7 && kind != 8) || nr < 3) return 0;
  std::vector<int32_t> graphics = Graphics();
  if (graphics.size() != 3 || !graphics[2]) return 0;
  ioBag->AddChild(AnnotationBag(graphics[2]));
  return 1;
}

// Chooses among three forms: a bag with the children's reps and the own annotation, a bag with
// further annotations, or the own annotation alone. It returns null when there is neither a main
// annotation nor a simple datum.
QorRep* QorTPS2DGeoVisuTole::BuildRep()
{
  QorBaseUnknown* self = GetImpl();
  _element = QorTPSLgv::ElementOf(self);
  // Has to precede Graphics and the other helpers, which query kCurrentModel.
  MakeModelCurrent(self);
  EnsureAnnotationDrawer();
  std::vector<int32_t> graphics = _element ? Graphics() : std::vector<int32_t>();
  const int32_t main = graphics.empty() ? 0 : graphics[0];
  const bool simple = !!QorITPSDatumSimple_var(self);
  if (!main && !simple) return nullptr;
  Qor2DBagRep* own = main ? AnnotationBag(main) : nullptr;
  QorITPSFilteredElement_var mark(self);
  // An IsFiltered result of 0 means taken out; an object without the interface stays visible.
  const bool filteredOut = !!mark && mark->IsFiltered() == 0;

  auto* bag = new QorTPS2DBagRep;
  SetOrigin(bag, 0.0f, 0.0f);
  int children = 0;
  if (QorINavigateModel_var navigation(self); !!navigation) {
    std::unique_ptr<QorListValQorBaseUnknown_var> list(navigation->GetChildren());
    children = list ? list->Size() : 0;
    // Children are added from the last to the first, and those without a rep are passed over.
    for (int i = children; i >= 1; --i)
      if (QorRep* rep = RepOf((*list)[i].Ptr())) bag->AddChild(rep);
  }
  if (children > 0) {
    if (own) {
      // Only the tolerance's own annotation is hidden here; the children's reps stay visible,
      // since each applies its own filter state.
      if (filteredOut) own->SetShowMode(1, 0);
      bag->AddChild(own);
    }
    return bag;
  }
  int r = _element ? FurtherAnnotations(bag) : 0;
  // The third graphic is a fallback, tried only when FurtherAnnotations returned 0.
  if (!r && _element) r = ThirdGraphicAnnotation(bag);
  if (r) {
    if (own) bag->AddChild(own);
    // Here the bag holds only annotations of this tolerance, so it is hidden as a whole.
    if (filteredOut) bag->SetShowMode(1, 0);
    return bag;
  }
  // Nothing was added to the bag, so it is destroyed and the annotation bag is returned directly.
  // For a simple datum without a main annotation own is null, and so is the result.
  bag->Destroy();
  if (own && filteredOut) own->SetShowMode(1, 0);
  return own;
}
