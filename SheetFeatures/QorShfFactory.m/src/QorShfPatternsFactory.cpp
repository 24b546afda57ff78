// Rectangular and circular patterns of sheet-metal items: the item is checked against the part's
// current view, the pattern is made as an adapted feature and given its defaults.
#include "QorShfError.h"
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIShmFactory.h"
#include "QorIShmManageView.h"
#include "QorIShmMember.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
// Both pattern creators follow one path. Create reads the part's current view, checks the item
// against it, has the modeler build the feature and links the item to it. The creator then fills
// in counts, steps and positions, SiteAndShape attaches the site and the shape, and Insert comes
// last, once the attributes are set. No state is kept between calls; everything travels through
// the arguments. Bad input leaves by an exception, so the returned 1 carries no error information.
[[noreturn]] void RaiseInput(unsigned int iId, const char* iKey)
{
  (new QorShfError(iId, iKey, "QorShfErrorMsg"))->Throw(__FILE__, __LINE__);
}

// A sheet-metal member that is no pattern, defined in the view the part shows.
void CheckItem(const QorISpecObject_var& iItem, QorShmViewKind iView)
{
  // The typed handle is null when the item does not support the member interface, so this test has
  // to stay ahead of the GetDefinitionView call below.
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(iItem));
  if (!member) RaiseInput(0x20007, "ShfInp7");
  // A pattern of a pattern is refused with the same error as an item that is no sheet-metal
  // member.
  if (QorIPrtPattern_var(static_cast<QorBaseUnknown*>(iItem))) RaiseInput(0x20007, "ShfInp7");
  if (member->GetDefinitionView() != iView) RaiseInput(0x20006, "ShfInp6");
}

void SetInt(const QorISpecObject_var& iPattern, const char* iName, int iValue)
{
  QorShfSetInteger(iPattern, iName, iValue);
}

// The item stands at the first instance of the grid: "i" and "j" count instances from 0, as the
// part-design pattern build reads them (1 would put the item outside the grid and every instance off it).
void ItemAtFirstInstance(const QorISpecObject_var& iPattern)
{
  for (const char* name : {"i", "j"}) QorShfSetInteger(iPattern, name, 0);
}

void SetDouble(const QorISpecObject_var& iPattern, const char* iName, double iValue)
{
  // An attribute the feature does not have is skipped silently, so a misspelt name shows up only
  // as a value that was never set.
  QorISpecAttribute_var a = QorShmAttr(iPattern, iName);
  if (a) a->SetDouble(iValue, 0);
}

// The default a user setting may override, by the pattern kind and the attribute.
double Default(const QorISpecObject_var& iPattern, const char* iKind, const char* iName, double iFallback)
{
  // The setting's key is the kind, an underscore and the attribute, for example "RectPattern_Nb1".
  // A pattern without the shape interface cannot be asked, and the fallback is used as it is.
  QorIShape_var shape(static_cast<QorBaseUnknown*>(iPattern));
  if (!shape) return iFallback;
  return shape->GetDefaultValue(QorUnicodeString(iKind) + "_" + iName, iFallback);
}

// The site is stored in the attribute in either case; iSiteDescendant decides whether it is also
// recorded among the pattern's descendants. The circular pattern asks for that, the rectangular
// one does not.
void SiteAndShape(const QorIContainer_var& iContainer, const QorISpecObject_var& iPattern, bool iSiteDescendant)
{
  QorIPrtFactory_var part(static_cast<QorBaseUnknown*>(iContainer));
  // A container that offers no part-design factory gives a null site, and the pattern is still
  // completed.
  QorISpecObject_var site = part ? part->CreateSite() : QorISpecObject_var();
  QorShfSetObject(iPattern, "Site", site);
  if (iSiteDescendant) QorShfAddDescendant(iPattern, site);
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", "MfShapeFeature", "MfShapeFeature", iContainer), QorAdopt);
  QorISpecObject_var shape = startUp ? QorISpecObject_var(startUp->Instanciate(" ", iContainer, 0), QorAdopt)
                                     : QorISpecObject_var();
  QorShfSetObject(iPattern, "Shape", shape);
}

// The two kinds of pattern differ here only in iDefinition, the member function that fills in the
// feature definition. A new kind can reuse this function by passing its own.
QorISpecObject_var Create(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                          const QorISpecObject_var& iItem, void (QorShfFeatDefinitions::*iDefinition)(QorShmObjDef&))
{
  // View 4 applies when the part has no view manager. The same value is used for checking the item
  // and for creating the feature, so both refer to one view.
  QorShmViewKind view = 4;
  QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(iPart));
  if (manager) manager->GetCurrentView(view);
  // The check runs before the modeler is called, so a refused item leaves no half-made pattern in
  // the part.
  CheckItem(iItem, view);
  QorShmObjDef definition;
  QorShfFeatDefinitions definitions;
  (definitions.*iDefinition)(definition);
  QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var pattern;
  // The order matters: the modeler is tested before it is used, and the pattern is tested even
  // after a successful return code.
  if (!modeler || FAILED(modeler->CreateAdaptedFeature(iPart, definition, view, pattern)) || !pattern)
    QOR_SHF_RAISE_MISSING("QorShfPatternsFactory: pattern not created");
  QorShfSetObject(pattern, "Item", iItem);
  // The item always goes into the "Item" attribute, but it becomes a descendant of the pattern
  // only if it supports the QorIMfBRep interface.
  if (QorIMfBRep_var(static_cast<QorBaseUnknown*>(iItem))) QorShfAddDescendant(pattern, iItem);
  return pattern;
}

void Insert(const QorISpecObject_var& iPattern)
{
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(iPattern));
  if (view) view->Insert(QorISpecObject_var());
}
}  // namespace

int QorShfPatternsFactory::CreateRectangularPattern(const QorIContainer_var& iContainer,
                                                    const QorISpecObject_var& iPart, const QorISpecObject_var& iItem,
                                                    QorISpecObject_var& oPattern)
{
  // The output is cleared first, so a caller's old object does not survive when Create raises.
  oPattern = QorISpecObject_var();
  QorISpecObject_var pattern =
      Create(iContainer, iPart, iItem, &QorShfFeatDefinitions::GetRectangularPatternDefinition);
  oPattern = pattern;
  // Both direction references start empty; only the numbers get defaults here.
  QorShfSetObject(pattern, "Line1", nullptr);
  QorShfSetObject(pattern, "Line2", nullptr);
  SetInt(pattern, "Sens1", 1);
  SetInt(pattern, "Sens2", 1);
  // Settings are read as doubles and cut to integers, so 3.7 would give 3. Without settings the
  // grid is 2 by 1, with a step of 20.0 both ways.
  SetInt(pattern, "Nb1", int(Default(pattern, "RectPattern", "Nb1", 2)));
  SetInt(pattern, "Nb2", int(Default(pattern, "RectPattern", "Nb2", 1)));
  SetDouble(pattern, "Step1", Default(pattern, "RectPattern", "Step1", 20.0));
  SetDouble(pattern, "Step2", Default(pattern, "RectPattern", "Step2", 20.0));
  for (const char* name : {"Nu", "Nv"}) SetInt(pattern, name, 1);
  ItemAtFirstInstance(pattern);
  SetDouble(pattern, "AngleXY", 0.0);
  SiteAndShape(iContainer, pattern, false);
  Insert(pattern);
  return 1;
}

int QorShfPatternsFactory::CreateCircularPattern(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                                 const QorISpecObject_var& iItem, QorISpecObject_var& oPattern)
{
  oPattern = QorISpecObject_var();
  QorISpecObject_var pattern = Create(iContainer, iPart, iItem, &QorShfFeatDefinitions::GetCircularPatternDefinition);
  oPattern = pattern;
  // The direction and the origin point are left empty, as the lines of the rectangular pattern
  // are.
  QorShfSetObject(pattern, "Direction", nullptr);
  QorShfSetObject(pattern, "OriginPoint", nullptr);
  // Without settings this gives 1 radially and 2 angularly, with steps of 20.0 and 45.0. The
  // counts are truncated to integers as in the rectangular case.
  SetInt(pattern, "RadialNumber", int(Default(pattern, "CircPattern", "RadialNumber", 1)));
  SetInt(pattern, "AngularNumber", int(Default(pattern, "CircPattern", "AngularNumber", 2)));
  SetDouble(pattern, "RadialStep", Default(pattern, "CircPattern", "RadialStep", 20.0));
  SetDouble(pattern, "AngularStep", Default(pattern, "CircPattern", "AngularStep", 45.0));
  for (const char* name : {"RadialPosition", "AngularPosition"}) SetInt(pattern, name, 1);
  ItemAtFirstInstance(pattern);
  SetInt(pattern, "AxialSens", 1);
  SetDouble(pattern, "AngleXY", 0.0);
  SetInt(pattern, "InstanceRotation", 1);
  SetInt(pattern, "CompleteCrown", 0);
  SiteAndShape(iContainer, pattern, true);
  Insert(pattern);
  return 1;
}

// The return value is the same 1 as for a real pattern, so a caller has to test oFeature to learn
// that nothing was made.
int QorShfPatternsFactory::CreateNullFeature(const QorIContainer_var&, const QorISpecObject_var&,
                                             QorISpecObject_var& oFeature)
{
  oFeature = QorISpecObject_var();
  return 1;
}
