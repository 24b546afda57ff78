// The build shared by the rectangular and circular patterns of a sheet-metal part.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuildPocket.h"
#include "QorShfPattern.h"

#include "QorIStamp.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

#include <utility>

QOR_IMPLEMENT_CLASS_NOCREATE(QorEShfPatternSpec, QorEShfAdaptedSpec, QorKindDataExtension, "QorNull", "SheetFeatures")

QorISpecObject_var QorEShfPatternSpec::Item()
{
  QorIPrtPattern_var pattern(GetImpl());
  return pattern ? pattern->GetItem() : QorISpecObject_var();
}

void QorEShfPatternSpec::FirstBuild()
{
  QorIPrtPattern_var pattern(GetImpl());
  if (!pattern) return;
  QorISpecObject_var item = pattern->GetItem();
  if (QorIStamp_var(static_cast<QorBaseUnknown*>(item))) {
    QorShfPattern stamping;
    stamping.SetPattern(QorISpecObject_var(GetImpl()));
    try {
      stamping.BuildStampingPattern();
    } catch (...) {
      stamping.Cleaning();
      throw;
    }
    stamping.Cleaning();
    return;
  }
  // A stamp whose feature offers no stamp services cannot be stamped again; part design cannot repeat it.
  if (item && item->IsSubTypeOf("Stamp")) RaiseUpdate("The stamp cannot be patterned: it offers no stamp build.");
  _copies = CopiesOnPieces();
  if (_copies) return;
  QorPrtSpec::Build();
  QorShfPattern::NumberedAsItsInput(QorISpecObject_var(GetImpl()));
}

QorBody* QorEShfPatternSpec::CopiesOnPieces()
{
  const QorISpecObject_var self(GetImpl());
  QorIPrtPattern_var pattern(GetImpl());
  QorIPrtToolShape_var item(static_cast<QorBaseUnknown*>(Item()));
  if (!pattern || !item || IsInactive() || !QorShfBuildPocket::PiecesToCut(self)) return nullptr;
  // The size refused as part design's pattern refuses it, before any copy is made.
  int n1 = 1, n2 = 1;
  pattern->GetGridCounts(n1, n2);
  QorBody* tool = item->MakeToolBody();
  if (!tool) return nullptr;
  try {
    QorPrtCheckPatternSize(self, tool, static_cast<long long>(n1) * n2);
  } catch (...) {
    tool->GetGeoFactory()->Remove(tool);
    throw;
  }
  tool->GetGeoFactory()->Remove(tool);
  return QorPrtPatternCopies(self);
}

int QorEShfPatternSpec::BuildDual()
{
  QorIPrtPattern_var pattern(GetImpl());
  if (!pattern) return 0;
  Protect([&] {
    QorISpecObject_var self(GetImpl());
    if (QorIStamp_var(static_cast<QorBaseUnknown*>(pattern->GetItem()))) {
      // Every instance of the stamp leaves its trace in the flat views, as the stamp itself does.
      QorShfPattern traces;
      traces.SetPattern(self);
      traces.BuildStampingPatternDual();
    } else if (QorBody* copies = std::exchange(_copies, nullptr)) {
      QorShfBuildPocket::BuildNegativeFeature(self, copies);
    } else {
      QorShfBuildPocket::BuildNegativeFeature(self);
    }
  });
  if (_copies && _copies->GetGeoFactory()) _copies->GetGeoFactory()->Remove(_copies);
  _copies = nullptr;
  return 0;
}
