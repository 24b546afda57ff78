// The build shared by the rectangular and circular patterns of a sheet-metal part.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuildPocket.h"
#include "QorShfPattern.h"
#include "QorShfTools.h"

#include "QorIStamp.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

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
  QorPrtSpec::Build();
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
    } else {
      QorShfBuildPocket::BuildNegativeFeature(self);
    }
  });
  return 0;
}
