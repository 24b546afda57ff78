// Document types with an editor, as the platform's document libraries declare them: the classes "QorPart"
// and "QorDrawing" implement "QorIEditor".
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorIEditor, QorBaseUnknown, QOR_NO_OPS)
QOR_IMPLEMENT_INTERFACE(QorIEditor, QorBaseUnknown, "{6B1E0002-51A2-4C7E-9D10-3A5500000001}", "PdmEditorFixture")

class QorPart : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPart)
};
QOR_IMPLEMENT_CLASS(QorPart, QorBaseUnknown, QorKindCodeExtension, "PdmFixturePart", "PdmEditorFixture")
QOR_TIE(QorIEditor, QorPart)

class QorDrawing : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDrawing)
};
QOR_IMPLEMENT_CLASS(QorDrawing, QorBaseUnknown, QorKindCodeExtension, "PdmFixtureDrawing", "PdmEditorFixture")
QOR_TIE(QorIEditor, QorDrawing)
