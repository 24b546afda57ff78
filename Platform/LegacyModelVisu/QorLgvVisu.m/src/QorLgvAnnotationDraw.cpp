// Draws the drafting annotations of the current legacy model into 2D annotation representations: the
// drawn lines and texts of the element go into the annotation's text block, whose box is the one the model
// gives, else the box of the drawing. Installed when the library is loaded.
#include "LegacyModel/LgvStore.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorVisualization/Qor2DRep.h"

namespace {

void DrawLegacyAnnotation(Qor2DAnnotationRep* ioAnnotation, int iElement, int)
{
  Qor2DBagRep* block = ioAnnotation ? ioAnnotation->TextBlocRep() : nullptr;
  Lgv::Model* model = Lgv::Session::Get().Current();
  const Lgv::Element* e = model ? model->Find(iElement) : nullptr;
  if (!block || !e) return;
  for (const std::vector<float>& line : e->drawnLines)
    if (line.size() >= 4) block->AddChild(new Qor2DPolygonRep(line.data(), int(line.size() / 2), 1));
  for (const Lgv::DrawnText& t : e->drawnTexts) {
    const float position[2] = {t.x, t.y};
    block->AddChild(new Qor2DAnnotationTextRep(position, QorUnicodeString(t.text.c_str()), 0, t.size));
  }
  if (e->textBox) {
    const std::array<float, 4>& b = *e->textBox;
    block->SetBoundingElement(Qor2DBoundingBox(b[0], b[1], b[2], b[3]));
  }
}

struct InstallDrawer {
  InstallDrawer() { Qor2DAnnotationRep::SetLegacyDrawer(&DrawLegacyAnnotation); }
  ~InstallDrawer()
  {
    if (Qor2DAnnotationRep::GetLegacyDrawer() == &DrawLegacyAnnotation) Qor2DAnnotationRep::SetLegacyDrawer(nullptr);
  }
} gInstallDrawer;

}  // namespace
