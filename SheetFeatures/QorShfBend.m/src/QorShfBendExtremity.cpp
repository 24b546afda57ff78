// Bend-extremity values (type, radial and axial relief lengths) of the parameters feature, which holds
// the part's defaults, and of the extremities hung on bends.
#include "QorShfInternal.h"

#include "QorIBendExtremity.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

// The parameter getters answer 1 with an empty handle when the feature lacks the parameter.
class QorShfBendExtremity : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfBendExtremity)
public:
  virtual int GetBendExtremityTypeParm(QorISpecObject_var& oParm);
  virtual int GetBendExtremityType(int& oType);
  virtual int SetBendExtremityType(const int& iType);
  virtual int GetReliefRadialLengthParm(QorISpecObject_var& oParm);
  virtual int GetReliefRadialLength(double& oLength);
  virtual int GetReliefAxialLengthParm(QorISpecObject_var& oParm);
  virtual int GetReliefAxialLength(double& oLength);

private:
  QorISpecObject_var Held(const QorUnicodeString& iKey) { return QorShfGetObject(QorISpecObject_var(GetImpl()), iKey); }
};

QOR_IMPLEMENT_CLASS(QorShfBendExtremity, QorExtensionAdapter, QorKindDataExtension, "BendExtremity", "SheetFeatures")
QOR_EXTENSION_OF(QorShfBendExtremity, "ShePart")
QOR_TIE(QorIBendExtremity, QorShfBendExtremity)

int QorShfBendExtremity::GetBendExtremityTypeParm(QorISpecObject_var& oParm)
{
  oParm = Held(ShfAttributeNameTable.BendExtremityType);
  return 1;
}

// Stored codes 1 to 6 are types 0 to 5; any other stored value reads as type 0.
int QorShfBendExtremity::GetBendExtremityType(int& oType)
{
  oType = 0;
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(Held(ShfAttributeNameTable.BendExtremityType)));
  const int code = parm ? parm->GetIntegerValue() : 0;
  if (code >= 1 && code <= 6) oType = code - 1;
  return 1;
}

// The extremity keeps its own value: the relation tying it to the part's default is switched off. Types
// outside 0 to 5 store 0. Without a type parameter nothing is stored: 0.
int QorShfBendExtremity::SetBendExtremityType(const int& iType)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(Held(ShfAttributeNameTable.BendExtremityType)));
  if (!parm) return 0;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  if (relations.Size() > 0 && relations[1]) relations[1]->Deactivate();
  parm->ValuateInteger(iType >= 0 && iType <= 5 ? iType + 1 : 0);
  return 1;
}

int QorShfBendExtremity::GetReliefRadialLengthParm(QorISpecObject_var& oParm)
{
  oParm = Held(ShfAttributeNameTable.ReliefRadialLength);
  return 1;
}

int QorShfBendExtremity::GetReliefRadialLength(double& oLength)
{
  QorISpecObject_var parm = Held(ShfAttributeNameTable.ReliefRadialLength);
  if (parm) oLength = QorShfStoredValue(parm);
  return 1;
}

int QorShfBendExtremity::GetReliefAxialLengthParm(QorISpecObject_var& oParm)
{
  oParm = Held(ShfAttributeNameTable.ReliefAxialLength);
  return 1;
}

int QorShfBendExtremity::GetReliefAxialLength(double& oLength)
{
  oLength = 0;
  QorISpecObject_var parm = Held(ShfAttributeNameTable.ReliefAxialLength);
  if (parm) oLength = QorShfStoredValue(parm);
  return 1;
}
