// Copy and deletion of the sheet-metal parameters feature.
#include "QorEShmCCP.h"
#include "QorShmTraces.h"

#include "Kernbase/QorDictionary.h"

#include <memory>

// Chooses how the boundary of the sheet-metal parameters feature is handled on copy and on
// deletion. Extraction goes to the default mechanical behaviour, whereas removal depends on
// whether the main tool of the part still lists sheet-metal features.
QOR_IMPLEMENT_CLASS(QorEShmSheetMetalParmCCP, QorMfDefaultObjectCCP, QorKindDataExtension, "QorNull", "SheetModeler")

QorEShmSheetMetalParmCCP::QorEShmSheetMetalParmCCP() {}
QorEShmSheetMetalParmCCP::~QorEShmSheetMetalParmCCP() {}

int QorEShmSheetMetalParmCCP::BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects,
                                              const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                                              const QorFormat* iFormat)
{
  QorShmTraceNote(" -> <- QorEShmSheetMetalParmCCP::BoundaryExtract - No Copy");
  return QorMfDefaultObjectCCP::BoundaryExtract(ioObjects, iAlreadyInBoundary, iFormat);
}

int QorEShmSheetMetalParmCCP::BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary,
                                             const QorListValQorBaseUnknown_var* iObjects, const QorFormat* iFormat)
{
  QorShmTraceNote(" -> <- QorEShmSheetMetalParmCCP::BoundaryRemove - Delete?");
  // The part of the parameters feature (through its container when it is no mechanical feature).
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorISpecObject_var partObject = mechanical ? mechanical->GetPart() : QorISpecObject_var();
  if (!partObject) {
    QorISpecObject_var self(GetImpl());
    // QorAdopt takes over the reference returned by GetFeatContainer, so no further release is
    // needed.
    QorIContainer_var container(self ? self->GetFeatContainer() : nullptr, QorAdopt);
    QorIPrtContainer_var prt(static_cast<QorBaseUnknown*>(container));
    if (prt) partObject = prt->GetPart();
  }
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(partObject));
  QorINewDescendants_var body(static_cast<QorBaseUnknown*>(part ? part->GetMainTool() : QorIBasicTool_var()));
  // The list belongs to this method, and the unique_ptr frees it on both returns. If the part or
  // its main tool cannot be reached, body is null and so is the list.
  std::unique_ptr<QorListValQorBaseUnknown_var> members(body ? body->ListChildren("QorIShmFeature") : nullptr);
  // A null list counts as an empty one: with no sheet-metal feature left, the removal skips
  // QorMfDefaultObjectCCP and goes to ObjectCCP_SPEC. A single remaining feature is enough to keep
  // the default behaviour.
  if (!members || members->Size() == 0) return ObjectCCP_SPEC::BoundaryRemove(ioBoundary, iObjects, iFormat);
  return QorMfDefaultObjectCCP::BoundaryRemove(ioBoundary, iObjects, iFormat);
}
