#pragma once
// Helpers shared by the 2D and 3D displays of legacy tolerancing objects.
#include "Kernbase/QorDictionary.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorTPSLgvBinding.h"
#include "QorVisualization/Qor2DRep.h"

namespace QorTPSVisuTools {

// The legacy drawer of drafting annotations lives in the legacy visualisation library, reached by name.
inline void EnsureAnnotationDrawer()
{
  if (!Qor2DAnnotationRep::GetLegacyDrawer()) QorLoadLibrary("LegacyModelVisu");
}

// The tolerance objects of a set are drawn for a product document and for the legacy model's own document.
inline bool ShowsModelContent()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorDocument* document = editor ? editor->GetDocument() : nullptr;
  if (!document) return false;
  QorUnicodeString type = document->GetDocumentType();
  return type == QorUnicodeString("QorProduct") || type == QorUnicodeString("model");
}

inline void MakeModelCurrent(QorBaseUnknown* iObject)
{
  QorImplementationOrvex* orvex = QorTPSLgv::Orvex(iObject);
  if (orvex && QorIAModel::CheckAdress(orvex->GetSlot())) QorIAModel::FromSlot(orvex->GetSlot())->MakeCurrent();
}

// A child added to the display of its parent: its model events reach the parent again.
inline void Reconnect(QorBaseUnknown* iParent, QorBaseUnknown* iChild)
{
  QorIModelEvents_var events(iParent);
  if (!events) return;
  events->DeconnectFrom(iChild);
  events->ConnectTo(iChild);
}

}  // namespace QorTPSVisuTools
