// Corner-relief settings and data, on the sheet-metal parameters, on every bend and on every corner
// relief: type, mode, radius, the bends that meet, the folded dual shape and the bend that builds it.
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorShmResultAdapter.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

// One implementation serves three types, "ShePart", "Bend" and "CornerRelief". It has no fields:
// everything is read from and written to attributes of the object it extends. Which methods find
// something therefore depends on that object, and a getter returns 0 when the attribute it needs
// is absent.
class QorShfCornerRelief : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfCornerRelief)
public:
  virtual int GetCornerReliefTypeParm(QorISpecObject_var& oParm);
  virtual int GetCornerReliefType(int& oType);
  virtual int SetCornerReliefType(const int& iType);
  virtual int GetCornerRelievesModeParm(QorISpecObject_var& oParm);
  virtual int GetCornerRelievesMode(int& oMode);
  virtual int SetCornerRelievesMode(const int& iMode);
  virtual int GetBends(QorListValQorISpecObject_var& oBends);
  virtual int CreateBends(const QorListValQorISpecObject_var& iBends);
  virtual int ClearBends();
  virtual int SetBends(const QorListValQorISpecObject_var& iBends);
  virtual int RemoveBend(const QorBaseUnknown_var& iBend);
  virtual int RemoveBuildCornerRelief(const QorBaseUnknown_var& iRelief);
  virtual int GetCornerReliefRadiusParm(QorISpecObject_var& oParm);
  virtual int GetCornerReliefRadius(double& oRadius);
  virtual int GetDualShape(QorBody_var& oBody);
  virtual int SetForceUpdate();
  virtual int GetBuildingBend(QorISpecObject_var& oBend);
  virtual int SetBends(const QorISpecObject_var& iBend);
  virtual int GetDualShape(QorISpecObject_var& oSolid);

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  int Parm(const QorUnicodeString& iKey, QorISpecObject_var& oParm);
  int IntegerOf(const QorUnicodeString& iKey, int& oValue);
  // Adds the list attribute when it is missing, so a first write works on an object that has never
  // held bends.
  QorISpecAttribute_var BendsAttribute() { return QorShfAttrOrAdd(Self(), ShfAttributeNameTable.Bends, 25, 1, 23); }
};

QOR_IMPLEMENT_CLASS(QorShfCornerRelief, QorExtensionAdapter, QorKindDataExtension, "ShePart", "SheetFeatures")
QOR_EXTENSION_OF(QorShfCornerRelief, "Bend")
QOR_EXTENSION_OF(QorShfCornerRelief, "CornerRelief")
QOR_TIE(QorICornerRelief, QorShfCornerRelief)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }
}  // namespace

// Returns 1 when the attribute exists and holds an object. oParm is overwritten in either case, so
// a value the caller put there beforehand is lost.
int QorShfCornerRelief::Parm(const QorUnicodeString& iKey, QorISpecObject_var& oParm)
{
  QorISpecAttribute_var a = QorShmAttr(Self(), iKey);
  oParm = QorShmHeld(a);
  return a && oParm ? 1 : 0;
}

// On failure oValue is left untouched, so callers give it a value before the call.
int QorShfCornerRelief::IntegerOf(const QorUnicodeString& iKey, int& oValue)
{
  QorISpecObject_var held;
  if (!Parm(iKey, held)) return 0;
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(held));
  if (!parm) return 0;
  oValue = parm->GetIntegerValue();
  return 1;
}

int QorShfCornerRelief::GetCornerReliefTypeParm(QorISpecObject_var& oParm) { return Parm(Keys().CornerReliefType, oParm); }
int QorShfCornerRelief::GetCornerRelievesModeParm(QorISpecObject_var& oParm) { return Parm(Keys().CornerRelievesMode, oParm); }
int QorShfCornerRelief::GetCornerReliefRadiusParm(QorISpecObject_var& oParm) { return Parm(Keys().CornerReliefRadius, oParm); }

// Types 1 to 3; anything else stored reads as 1.
int QorShfCornerRelief::GetCornerReliefType(int& oType)
{
  // Set before the read, so oType is usable even on failure. A missing parameter returns 0 with
  // type 1, while a stored 7 returns 1 with type 1; the return value alone tells the two apart.
  oType = 1;
  int stored = 0;
  if (!IntegerOf(Keys().CornerReliefType, stored)) return 0;
  if (stored >= 1 && stored <= 3) oType = stored;
  return 1;
}

int QorShfCornerRelief::SetCornerReliefType(const int& iType)
{
  QorISpecObject_var held;
  Parm(Keys().CornerReliefType, held);
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(held));
  if (!parm) return 0;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  // A relation that computes this parameter could put its own value back over the one written
  // next, so it is switched off first.
  if (relations.Size() > 0 && relations[1]) relations[1]->Deactivate();
  // A type outside 1 to 3 is stored as 0, which GetCornerReliefType reads back as 1.
  parm->ValuateInteger(iType >= 1 && iType <= 3 ? iType : 0);
  return 1;
}

// Stored 1 is mode 0, stored 2 mode 1; anything else reads as 0.
int QorShfCornerRelief::GetCornerRelievesMode(int& oMode)
{
  oMode = 0;
  int stored = 0;
  if (!IntegerOf(Keys().CornerRelievesMode, stored)) return 0;
  if (stored == 2) oMode = 1;
  return 1;
}

// A bend whose mode changes loses its corner reliefs.
int QorShfCornerRelief::SetCornerRelievesMode(const int& iMode)
{
  int current = 0;
  GetCornerRelievesMode(current);
  QorISpecObject_var held;
  Parm(Keys().CornerRelievesMode, held);
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(held));
  // Setting the mode already in force stops here, so a bend keeps its corner reliefs. An object
  // without the parameter also leaves with 1, so the result does not prove that something was
  // written.
  if (current == iMode || !parm) return 1;
  // The reverse of the reading above: mode 0 is stored as 1 and mode 1 as 2. Another mode is
  // stored as 0 and reads back as mode 0.
  parm->ValuateInteger(iMode == 0 ? 1 : iMode == 1 ? 2 : 0);
  // On the parameters or on a corner relief this cast gives null, and the mode changes without
  // touching any relief.
  QorIBend_var bend(static_cast<QorBaseUnknown*>(Self()));
  if (bend) bend->RemoveAllCornerRelieves();
  return 1;
}

int QorShfCornerRelief::GetBends(QorListValQorISpecObject_var& oBends) { return QorShfListOf(Self(), Keys().Bends, oBends); }

// Hands the bends one by one to the single-bend SetBends. ClearBends is not called, so a caller
// who wants to start from an empty list must call it first.
int QorShfCornerRelief::CreateBends(const QorListValQorISpecObject_var& iBends)
{
  for (int i = 1; i <= iBends.Size(); ++i) SetBends(iBends[i]);
  // An empty input still creates the attribute, so the object then has a list rather than none.
  if (iBends.Size() == 0) BendsAttribute();
  return 1;
}

int QorShfCornerRelief::SetBends(const QorListValQorISpecObject_var& iBends) { return CreateBends(iBends); }

int QorShfCornerRelief::SetBends(const QorISpecObject_var& iBend)
{
  QorISpecAttribute_var a = BendsAttribute();
  // A null bend is skipped, yet the attribute has already been created and the method still
  // returns 1.
  if (a && iBend) a->SetSpecObject(iBend, 0, 0, 0);
  return 1;
}

int QorShfCornerRelief::ClearBends()
{
  // A plain lookup, unlike BendsAttribute: clearing an object that has no list returns 0 and does
  // not create one.
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().Bends);
  if (!a) return 0;
  a->RemoveAll();
  return 1;
}

int QorShfCornerRelief::RemoveBend(const QorBaseUnknown_var& iBend)
{
  return QorShfRemoveFromList(Self(), Keys().Bends, iBend);
}

// On a bend: the relief leaves the bend's "BuildCornerRelieves".
int QorShfCornerRelief::RemoveBuildCornerRelief(const QorBaseUnknown_var& iRelief)
{
  return QorShfRemoveFromList(Self(), Keys().BuildCornerRelieves, iRelief);
}

int QorShfCornerRelief::GetCornerReliefRadius(double& oRadius)
{
  // A missing parameter leaves a radius of 0.0 along with the result 0.
  oRadius = 0.0;
  QorISpecObject_var held;
  if (!Parm(Keys().CornerReliefRadius, held)) return 0;
  oRadius = QorShfStoredValue(held);
  return 1;
}

// Finds the solid through the relief's dual shape attribute and returns 0 when either the
// attribute or the solid is missing. The folding step of the build stores its body in this solid.
int QorShfCornerRelief::GetDualShape(QorISpecObject_var& oSolid)
{
  oSolid = QorISpecObject_var();
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().DualShape);
  if (!a) return 0;
  oSolid = QorShmSolidAdapter().GetSolid(a, Self());
  return oSolid ? 1 : 0;
}

// Goes through the overload above to reach the solid, then takes its body.
int QorShfCornerRelief::GetDualShape(QorBody_var& oBody)
{
  oBody = QorBody_var();
  QorISpecObject_var solid;
  if (!GetDualShape(solid)) return 0;
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(solid));
  if (element) oBody = QorBody_var(element->GetBody());
  // The result 1 says that the solid exists, not that it has a body: before the first folded
  // result is stored oBody may be null, so callers must test it as well.
  return 1;
}

// Writing the same value again changes nothing: the feature is also marked out of date.
int QorShfCornerRelief::SetForceUpdate()
{
  QorISpecAttribute_var a = QorShfAttrOrAdd(Self(), Keys().ForceUpdate, 8, 1);
  if (a) a->SetBoolean(1, 0);
  Self()->SetUpToDate(0);
  return 1;
}

// The one bend whose "BuildCornerRelieves" holds the relief; none when no bend or several do.
int QorShfCornerRelief::GetBuildingBend(QorISpecObject_var& oBend)
{
  oBend = QorISpecObject_var();
  // Follows the link backwards, from the relief to the attributes that point at it. The list
  // returned belongs to this method, which deletes it before leaving; it may be null.
  QorListValQorISpecAttribute_var* pointing = Self()->InverseAttrLink("QorISpecAttribute", Keys().BuildCornerRelieves);
  if (pointing && pointing->Size() == 1 && (*pointing)[1]) oBend = QorISpecObject_var((*pointing)[1]->GetOwner(), QorAdopt);
  delete pointing;
  return oBend ? 1 : 0;
}
