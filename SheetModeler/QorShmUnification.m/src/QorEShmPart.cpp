// The sheet-metal part: its parameters feature, reference feature, and the current feature chosen after
// a view swap.
#include "QorIShmEditorLink.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmMember.h"
#include "QorIShmPartTie.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Keeps the sheet-metal data of a mechanical part in a parameters feature, which the part
// references under strShePart. The reference feature and the current features remembered per view
// are stored on that parameters feature, so it has to be set before a reference feature can be.
// SetCurrentFeature runs once the part has changed view: it reads the new view, elects a feature
// that suits it, makes it current and records both the elected feature and the one it replaces for
// the next swap.
class QorEShmPart : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmPart)
public:
  virtual HRESULT SetSheetMetalParametersFeature(const QorISpecObject_var& iParameters);
  virtual QorISpecObject_var GetSheetMetalParametersFeature();
  virtual HRESULT SetReferenceFeature(const QorISpecObject_var& iFeature);
  virtual QorISpecObject_var GetReferenceFeature();
  virtual HRESULT SetCurrentFeature();

private:
  QorISpecObject_var Part() { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorEShmPart, QorExtensionAdapter, QorKindCodeExtension, "MechanicalPart", "SheetModeler")
QOR_TIE(QorIShmPart, QorEShmPart)

namespace {
void Case(const char* iText)
{
  if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), iText);
}
}  // namespace

// The parameters feature can be set once: a second call raises, as does a null argument.
HRESULT QorEShmPart::SetSheetMetalParametersFeature(const QorISpecObject_var& iParameters)
{
  if (GetSheetMetalParametersFeature()) QOR_SHM_RAISE();
  if (!iParameters) QOR_SHM_RAISE();
  QorShmEasyObject(Part())._SetObject_(Keys::strShePart, iParameters);
  if (QorINewDescendants_var descendants{GetImpl()}) {
    descendants->AddChild(iParameters);
    descendants->SetChildMode(iParameters, 4);
  }
  // The availability of the workbench's commands follows the part's new kind.
  QorIShmEditorLink_var link = QorShmEditorLink();
  // The refresh is optional. Without an editor, or when UpdateHeaders fails, the parameters stay
  // set and the method still returns 0.
  if (link && link->HasCurrentEditor() && SUCCEEDED(link->UpdateHeaders(Part())))
    QorShmTraceNote(" QorEShmPart::SetSheetMetalParametersFeature - Icones Availability Update OK ");
  return 0;
}

QorISpecObject_var QorEShmPart::GetSheetMetalParametersFeature()
{
  return QorShmEasyObject(Part())._GetObject_(Keys::strShePart);
}

// A null feature is let through, but one that is not a sheet-metal feature is refused, and so is
// an automatic feature. The part must already have its parameters feature, which carries the
// reference.
HRESULT QorEShmPart::SetReferenceFeature(const QorISpecObject_var& iFeature)
{
  if (iFeature && !QorShmOffers(iFeature, IID_QorIShmFeature)) QOR_SHM_RAISE();
  if (QorShmOffers(iFeature, IID_QorIShmAutoFeature)) QOR_SHM_RAISE();
  QorISpecObject_var parameters = GetSheetMetalParametersFeature();
  if (!parameters) QOR_SHM_RAISE();
  QorShmEasyObject(parameters)._SetObject_(Keys::strWallRef, iFeature);
  return 0;
}

QorISpecObject_var QorEShmPart::GetReferenceFeature()
{
  QorISpecObject_var parameters = GetSheetMetalParametersFeature();
  return parameters ? QorShmEasyObject(parameters)._GetObject_(Keys::strWallRef) : QorISpecObject_var();
}

HRESULT QorEShmPart::SetCurrentFeature()
{
  QorISpecObject_var parameters = GetSheetMetalParametersFeature();
  // A part without sheet-metal parameters has nothing to elect, which is not an error.
  if (!parameters) return 0;
  // Starting from the not-chosen value makes a part that has no view manager fail the test below.
  QorShmViewKind view = QorShmViewNotChosen;
  if (QorIShmManageView_var manager{GetImpl()}) manager->GetCurrentView(view);
  if (view != QorShmViewFolded && view != QorShmViewFlat) QOR_SHM_RAISE();
  QorIPrtPart_var prt(GetImpl());
  QorIPrtManagement_var management(GetImpl());
  if (!prt || !management) QOR_SHM_RAISE();
  QorISpecObject_var current = prt->GetCurrentFeature();
  if (!current) QOR_SHM_RAISE();
  QorShmEasyObject records(parameters);
  // beforeKey belongs to the view being entered and afterKey to the one being left. Swapping to
  // flat with A current stores A under the FD key; on the way back to folded, beforeKey is that FD
  // key and A is found again.
  const QorUnicodeString& beforeKey = view == QorShmViewFlat ? Keys::OldCurrentFeatureFP : Keys::OldCurrentFeatureFD;
  const QorUnicodeString& afterKey = view == QorShmViewFlat ? Keys::OldCurrentFeatureFD : Keys::OldCurrentFeatureFP;
  // Entering the flat view starts a new pair of records, so nothing from an earlier round trip can
  // be restored later.
  if (view == QorShmViewFlat) {
    records._SetObject_(Keys::OldCurrentFeatureFP, QorISpecObject_var());
    records._SetObject_(Keys::OldCurrentFeatureFD, QorISpecObject_var());
    Case("-> <- QorEShmPartManageView::SetCurrentFeature: Reset OK");
  }
  QorISpecObject_var before = records._GetObject_(beforeKey);
  QorISpecObject_var chosen;
  const bool currentIsShape = QorShmOffers(current, IID_QorIShapeFeatureBody);
  const bool currentIsMember = QorShmOffers(current, IID_QorIShmMember);
  // Going back to folded restores the remembered feature if it is a shape but not a sheet-metal
  // member, the kind that case 4 replaces on the way to flat.
  if (view == QorShmViewFolded && QorShmOffers(before, IID_QorIShapeFeatureBody) && !QorShmOffers(before, IID_QorIShmMember)) {
    Case("-> <- CCFAS - Case 1 - Optimization: Old Current Feature Found");
    chosen = before;
  } else if (QorShmOffers(current, IID_QorIBasicTool)) {
    Case("-> <- CCFAS - Case 2 - Invariant Tool");
    chosen = current;
  } else if (currentIsShape && currentIsMember) {
    Case("-> <- CCFAS - Case 3 - Invariant SHM");
    chosen = current;
  } else if (view == QorShmViewFlat && currentIsShape) {
    Case("-> <- CCFAS - Case 4 - 1st Previous SHM ");
    QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(current));
    if (!body) QOR_SHM_RAISE();
    // A shape that is not a member gives way to the nearest member before it. If there is none,
    // chosen stays null and the default below applies.
    QorIShmShapeFeatureBody_var previous = body->GetClosestPreviousShape("QorIShmMember");
    if (previous) chosen = QorISpecObject_var(static_cast<QorBaseUnknown*>(previous));
  }
  if (!chosen) {
    if (QorIBasicTool_var tool = prt->GetCurrentTool()) {
      Case("-> <- CCFAS - Case 5 - Default Behaviour Current Tool into Flattened View");
      chosen = QorISpecObject_var(static_cast<QorBaseUnknown*>(tool));
    } else {
      Case("-> <- CCFAS - Case 5bis - Default Behaviour MainBody into Flattened View");
      chosen = QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
    }
  }
  if (!chosen) QOR_SHM_RAISE();
  management->SetCurrentFeature(chosen);
  // The records are written after the swap of current feature, and from the current feature read
  // at the start, not from the new one.
  records._SetObject_(beforeKey, chosen);
  records._SetObject_(afterKey, current);
  return 0;
}
