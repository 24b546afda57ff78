// Stacking bag and title text of the tolerancing 2D display.
#include "TpsLegacyFeatures/QorTPS2DReps.h"

#include <algorithm>
#include <cmath>

#include "Kernbase/QorDictionary.h"
#include "QorDialogEngine/QorCommand.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvBinding.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"
#include "QorTPSVisuTools.h"

// Stacks the reps of a tolerancing block downwards from y = 0 and draws a titled frame round them.
// Reorder passes the reps one by one to PlaceChild, which takes the depth used so far, moves the
// rep below it and returns the new depth. The bounds gathered on the way are what BuildCadre falls
// back on, so Reorder has to run first. QorTPSPropertiesRep builds and measures the annotation of
// a single tolerance.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPS2DBagRep, Qor2DBagRep, QorKindClass, "QorNull", "TpsLegacyFeatures")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPS2DTextRep, Qor2DRep, QorKindClass, "QorNull", "TpsLegacyFeatures")

namespace {
// The matrix keeps its direction vectors and x translation; only the y translation changes.
void SetYTranslation(Qor2DBagRep* ioRep, float iY)
{
  const Qor3x3Matrix& m = ioRep->GetMatrix();
  ioRep->SetMatrix(Qor3x3Matrix(QorMathVector2Df(m.Get(0, 0), m.Get(1, 0)), QorMathVector2Df(m.Get(0, 1), m.Get(1, 1)),
                                QorMathPoint2Df(m.Get(0, 2), iY)));
}
}  // namespace

QorTPS2DBagRep::QorTPS2DBagRep() { QorTPSPurifyProbe("QorTPS2DBagRep", 1); }
QorTPS2DBagRep::~QorTPS2DBagRep()
{
  // Covers a bag deleted without Destroy; after Destroy the command is already null and this does
  // nothing.
  HoldCommand(nullptr);
  QorTPSPurifyProbe("QorTPS2DBagRep", 0);
}

void QorTPS2DBagRep::HoldCommand(QorCommand* iCommand)
{
  // The bag takes over the caller's reference without adding one. The member changes before the
  // release, so code run by Release finds the new command here.
  QorCommand* previous = _command;
  _command = iCommand;
  if (previous) previous->Release();
}

void QorTPS2DBagRep::Destroy()
{
  // The command's handles hold this bag: they let go of it before it ends.
  HoldCommand(nullptr);
  Qor2DBagRep::Destroy();
}

double QorTPS2DBagRep::CasTPS2DBagRep(QorTPS2DBagRep* iChild, double iY)
{
  // The child is laid out first because its bounds are read next. Its top is at 0, so moving it by
  // -iY puts it right below the earlier ones: with iY 10 and a child minY of -25 it starts at -10
  // and 35 is returned.
  iChild->Reorder();
  double height = iChild->maxY - iChild->minY;
  minX = std::min(minX, iChild->minX);
  maxX = std::max(maxX, iChild->maxX);
  SetYTranslation(iChild, float(-iY));
  return iY + height;
}

double QorTPS2DBagRep::Cas2DBagRep(Qor2DBagRep* iChild, double iY)
{
  if (iChild->GetChildCount() < 1) return iY;
  auto* annotation = dynamic_cast<Qor2DAnnotationRep*>(iChild->GetChild(1));
  if (!annotation || !annotation->TextBlocRep()) return iY;
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  annotation->TextBlocRep()->GetBoundingElement().GetParameters(p1, p2, p3, p4);
  double height = p4 - p3, width = p2 - p1;
  // An empty text block (min above max) takes no room.
  if (!std::isfinite(height) || !std::isfinite(width) || height < 0 || width < 0) return iY;
  minX = std::min(minX, -width * 0.5);
  maxX = std::max(maxX, width * 0.5);
  // The text is centred in a slot twice its height, which leaves half a height free above and
  // below. With p3 = 2, p4 = 6 and iY = 10 the shift is -18, the text covers -16 to -12 and the
  // next depth is 18.
  SetYTranslation(iChild, float(-(p3 + p4) * 0.5 - (iY + height)));
  return iY + 2 * height;
}

double QorTPS2DBagRep::PlaceChild(QorRep* iChild, double iY)
{
  if (!iChild || iChild->IsHidden()) return iY;
  const char* name = iChild->IsA();
  if (!name) return iY;
  // The exact class name decides, so derived classes take no room. This also keeps the frame and
  // title added by BuildCadre out of the stacking.
  if (std::string(name) == "QorTPS2DBagRep") return CasTPS2DBagRep(static_cast<QorTPS2DBagRep*>(iChild), iY);
  if (std::string(name) == "Qor2DBagRep") return Cas2DBagRep(static_cast<Qor2DBagRep*>(iChild), iY);
  return iY;
}

void QorTPS2DBagRep::Reorder()
{
  QorBaseUnknown* object = GetModelIdentificator().GetObject();
  QorITTRS_var ttrs(object);
  if (!!ttrs) ReorderTTRS(object);
  else ReorderTolerance();
}

void QorTPS2DBagRep::ReorderTolerance()
{
  minX = maxX = maxY = 0.0;
  double y = 0.0;
  // Children are numbered from 1 and the last one ends up at the top.
  for (int i = GetChildCount(); i >= 1; --i) y = PlaceChild(GetChild(i), y);
  minY = -y;
  minX -= 6;
  maxX += 6;
}

void QorTPS2DBagRep::ReorderTTRS(QorBaseUnknown* iTTRS)
{
  minX = maxX = maxY = 0.0;
  double y = 0.0;
  QorListValQorBaseUnknown_var tolerances = QorTPSTTRSServices::GetUserTolerances(iTTRS);
  // The order comes from the tolerance list of the TTRS, not from the child order of this bag;
  // datum targets and tolerances without a 2D display are passed over.
  for (int i = tolerances.Size(); i >= 1; --i) {
    QorBaseUnknown* tolerance = tolerances[i].Ptr();
    if (!tolerance) continue;
    QorITPSDatumTarget_var target(tolerance);
    if (!!target) continue;
    QorITPS2DGeoVisu_var visu(tolerance);
    if (!visu) continue;
    y = PlaceChild(visu->GiveRep(), y);
  }
  if (tolerances.Size() > 0) {
    minY = -y;
    minX -= 6;
    maxX += 6;
  }
}

void QorTPS2DBagRep::BuildCadre(double iLeft, double iRight, double iBottom, double iTop)
{
  // A limit of 0 means the bound computed by Reorder.
  double x0 = iLeft != 0 ? iLeft : minX, x1 = iRight != 0 ? iRight : maxX;
  double y0 = iBottom != 0 ? iBottom : minY, y1 = iTop != 0 ? iTop : maxY;
  const float points[8] = {float(x0), float(y0), float(x0), float(y1), float(x1), float(y1), float(x1), float(y0)};
  auto* frame = new Qor2DPolygonRep(points, 4, 0);
  frame->SetColor(249);
  frame->SetThickness(2);
  QorUnicodeString alias;
  QorIAlias_var named(GetModelIdentificator().GetObject());
  if (!!named) alias = named->GetAlias();
  const float position[2] = {float(x0), float(y1)};
  // The title starts at the top left corner and its size is a fifteenth of the frame width, so 4
  // for a width of 60.
  auto* title = new QorTPS2DTextRep(position, alias, 0, float((x1 - x0) * 0.06666666666666667));
  title->SetColor(249);
  // The former frame and title go before the new ones are added, or the new ones would be removed
  // too. Counting down keeps the remaining indices valid after a removal.
  for (int i = GetChildCount(); i >= 1; --i) {
    QorRep* child = GetChild(i);
    if (child->IsAKindOf("Qor2DPolygonRep") || child->IsAKindOf("QorTPS2DTextRep")) {
      RemoveChild(child);
      child->Destroy();
    }
  }
  if (y1 != y0) {
    AddChild(frame);
    AddChild(title);
  } else {
    // A block without height gets no frame; the two reps were never added, so they are ended here.
    frame->Destroy();
    title->Destroy();
  }
}

Qor2DRep* QorTPSPropertiesRep::BuildPropertyRep(const QorBaseUnknown_var& iTolerance)
{
  QorBaseUnknown* object = iTolerance.Ptr();
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(impl ? impl : object);
  if (!orvex) return nullptr;
  int32_t slot = QorIAModel::CheckAdress(orvex->GetSlot()), element = orvex->GetJele();
  if (!slot || !element) return nullptr;
  int32_t graphics[11] = {}, count = 0, error = 0;
  // An odd return value counts as failure, as does a non-zero error. Only the first graphic
  // element is used.
  if ((gt3rg2(&slot, &element, graphics, &count, &error) & 1) || error || count < 1 || !graphics[0]) return nullptr;
  QorTPSVisuTools::EnsureAnnotationDrawer();
  // The early returns all lie before this call, so the matching call with 0 below is reached
  // whenever this one was made.
  ResetDraftingPRJ(2);
  auto* annotation = new Qor2DAnnotationRep(QorModelIdentificator(), graphics[0], 0, nullptr, 0);
  annotation->FilterDisplay(300);
  ResetDraftingPRJ(0);
  return annotation;
}

void QorTPSPropertiesRep::GetLimits(Qor2DRep* iRep, double* oP1, double* oP2, double* oP3, double* oP4)
{
  auto* annotation = dynamic_cast<Qor2DAnnotationRep*>(iRep);
  // Without a text block the outputs stay untouched, so the caller has to initialise them.
  if (!annotation || !annotation->TextBlocRep()) return;
  annotation->TextBlocRep()->GetBoundingElement().GetParameters(*oP1, *oP2, *oP3, *oP4);
}

QorTPS2DTextRep::QorTPS2DTextRep(const float iPosition[2], const QorUnicodeString& iText, int iAnchor, float iSize)
    : Qor2DAnnotationTextRep(iPosition, iText, iAnchor, iSize, 0, nullptr, nullptr)
{
  QorTPSPurifyProbe("QorTPS2DTextRep", 1);
  SetBoundingElement(Qor2DBoundingBox(iPosition[0], 10.0f, iPosition[1], 10.0f));
}

QorTPS2DTextRep::~QorTPS2DTextRep() { QorTPSPurifyProbe("QorTPS2DTextRep", 0); }
