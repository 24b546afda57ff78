// Fixture of the part-design script tests: the workshop "PrtUIFixtureWorkshop" with the headers
// "PrtPocket" (the part-design pocket command, by class name) and "PrtFixtureBlock", a command that
// pads a 40 x 30 x 10 block from a sketch at z = 0 and sketches a 4 x 5 rectangle at (5, 5) on its
// bottom face, then updates the part and ends.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorCommand.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include "QorPrtTestSketches.h"

namespace {
// Puts a test part and a small workshop in place for scripts to drive. The workshop factory
// answers for one workshop name and hands back the workshop as its configuration interface;
// through that interface the workshop registers two command headers and lays out a toolbar. The
// block command does its modelling in its constructor, using the container of the current editor's
// document. The sketch helper serves both of its rectangles and gives back null when no sketch
// could be made, which the command then checks before it pads.
QorISpecObject_var Rectangle(const QorIContainer_var& iContainer, double x0, double y0, double w, double h)
{
  QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(iContainer), x0, y0, w, h);
  if (!s) return s;
  // The sketch is closed before it is inserted in the part, so the pad built on it afterwards
  // works from a finished profile.
  QorISketch_var(static_cast<QorBaseUnknown*>(s))->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  return s;
}
}  // namespace

class QorPrtFixtureBlockCom : public QorCommand {
  QOR_DECLARE_CLASS(QorPrtFixtureBlockCom)
public:
  // There is no dialog or later step: the constructor does everything, and without an editor or a
  // document it falls through to the destruction request, so the command ends in those cases too.
  QorPrtFixtureBlockCom() : QorCommand("QorPrtFixtureBlockCom", QorCommandModeShared)
  {
    QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
    QorDocument* d = e ? e->GetDocument() : nullptr;
    if (d) {
      QorIContainer* c = d->GetSpecContainer();
      QorIContainer_var cont(c);
      // The variable above was built without QorAdopt and holds its own reference, so the one that
      // came with the raw pointer is given back here.
      if (c) c->Release();
      QorISpecObject_var profile = Rectangle(cont, 0, 0, 40, 30);
      QorIPrtFactory_var factory(static_cast<QorBaseUnknown*>(cont));
      // If the factory or the profile is missing the pad stays null; the later steps still run,
      // and the part lookup is then made with a null pad.
      QorISpecObject_var pad = factory && profile ? factory->CreatePad(profile, 10, 0) : QorISpecObject_var();
      if (pad) QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var());
      // This sketch covers x from 5 to 9 and y from 5 to 10, inside the 40 x 30 outline. No
      // feature here consumes it.
      Rectangle(cont, 5, 5, 4, 5);
      QorISpecObject_var part = QorMfGetPart(static_cast<QorBaseUnknown*>(pad));
      if (part) QorMfUpdatePart(part);
    }
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorPrtFixtureBlockCom, QorCommand, QorKindClass, "QorNull", "QorPrtUITestFixture")
QOR_COMMAND(QorPrtFixtureBlockCom)

#define QorIPrtUIFixtureWorkshopFactory_OPS(X)
QOR_DECLARE_INTERFACE(QorIPrtUIFixtureWorkshopFactory, QorIGenericFactory, QorIPrtUIFixtureWorkshopFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorIPrtUIFixtureWorkshopFactory, QorIGenericFactory, "{5C2E8B41-9D3F-4A70-8E16-2B7D4F9C0A38}",
                        "QorPrtUITestFixture")

class QorPrtUIFixtureWorkshop : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPrtUIFixtureWorkshop)
public:
  void CreateCommands()
  {
    // Class and library are named by strings, so renaming either one elsewhere must be repeated
    // here.
    new QorCommandHeader("PrtPocket", "QorPartDesignUI", "QorPrtCreatePocketCom", nullptr, 0);
    new QorCommandHeader("PrtFixtureBlock", "QorPrtUITestFixture", "QorPrtFixtureBlockCom", nullptr, 0);
  }
  QorCmdWorkbench* CreateWorkbench()
  {
    auto* wb = new QorCmdWorkbench("PrtUIFixtureWorkshop", 1);
    auto* bar = new QorCmdContainer("PrtFixtureBar", 1);
    wb->SetChild(bar);
    auto* pocket = new QorCmdStarter("PrtPocket", 1);
    // The string must equal the header name registered in CreateCommands, since it is the link
    // between the starter and its command. The block command has a header but no starter.
    pocket->SetCommand("PrtPocket", 0);
    bar->SetChild(pocket);
    return wb;
  }
  const char* GetAddinInterface() { return ""; }
  void GetCustomInterfaces(QorListOfIID*, QorListOfIID*) {}
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtUIFixtureWorkshop, QorBaseUnknown, QorKindClass, "QorNull", "QorPrtUITestFixture")
QOR_TIE(QorIPrtWksConfiguration, QorPrtUIFixtureWorkshop)

class QorPrtUIFixtureWorkshopFactory : public QorWorkshopFactory {
  QOR_DECLARE_CLASS(QorPrtUIFixtureWorkshopFactory)
public:
  unsigned char Support(const QorUnicodeString& iName) { return iName == "PrtUIFixtureWorkshop" ? 1 : 0; }
  QorBaseUnknown* Create(const QorUnicodeString&)
  {
    auto* w = new QorPrtUIFixtureWorkshop;
    void* p = nullptr;
    w->QueryInterface("QorIPrtWksConfiguration", &p);
    // The reference taken by QueryInterface keeps the workshop alive and passes to the caller, so
    // the creation reference is dropped here.
    w->Release();
    return static_cast<QorBaseUnknown*>(p);
  }
};
QOR_IMPLEMENT_CLASS(QorPrtUIFixtureWorkshopFactory, QorWorkshopFactory, QorKindDataExtension, "QorApplicationFrame",
                    "QorPrtUITestFixture")
QOR_TIE_PLAIN(QorIPrtUIFixtureWorkshopFactory, QorPrtUIFixtureWorkshopFactory)
