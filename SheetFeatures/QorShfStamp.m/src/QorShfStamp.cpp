// The stamp: its punch, die, relief and folded scar on the feature's attributes (answered by the stamp
// and both its components), what the unfolding asks of it, its build and result (its folded component's)
// and its build record (the platform's).
#include "QorShfInternal.h"
#include "QorShfStampPlacement.h"
#include "QorShfTools.h"

#include "QorIShmFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIStamp.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

#include <string>

namespace P = QorShfStampPlacement;

namespace {
const auto& Keys() { return ShfAttributeNameTable; }
}  // namespace

class QorShfStamp : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfStamp)
public:
  // QorIStamp
  virtual int SetPunch(const QorISpecObject_var& iPunch) { return Set(Keys().Punch, iPunch, false); }
  virtual int GetPunch(QorISpecObject_var& oPunch) { return Get(Keys().Punch, oPunch); }
  virtual int SetMatrix(const QorISpecObject_var& iMatrix) { return Set(Keys().Matrix, iMatrix, true); }
  virtual int GetMatrix(QorISpecObject_var& oMatrix) { return Get(Keys().Matrix, oMatrix); }
  virtual int SetRelief(const QorISpecObject_var& iRelief) { return Set(Keys().Relief, iRelief, false); }
  virtual int GetRelief(QorISpecObject_var& oRelief) { return Get(Keys().Relief, oRelief); }
  virtual int GetFoldedScar(QorISpecObject_var& oScar) { return Get(Keys().FoldedScar, oScar); }

  // QorIShmMapRequirements: a stamp moves nothing of its own; the walls and bends answer for it.
  virtual int GetTransfoType(int& oType)
  {
    oType = 0;
    return 1;
  }
  virtual int GetMapGraph(QorShmGraph* ioGraph) { return QorShfTools::GetMapGraph(Self(), ioGraph, QorISpecObject_var()); }
  virtual int GetAxis(QorMathAxis&) { return 0; }
  virtual int GetThickness(double&) { return 0; }
  virtual int GetTopFaces(QorListPtrQorFace&) { return 0; }
  virtual int GetBottomFaces(QorListPtrQorFace&) { return 0; }
  virtual int GetWall1(QorISpecObject_var&) { return 0; }
  virtual int GetWall2(QorISpecObject_var&) { return 0; }
  virtual int GetBendAngle(double&) { return 0; }
  virtual int GetBendLength(double&) { return 0; }
  virtual int GetFirstOrientation(int&) { return 0; }
  virtual int GetSecondOrientation(int&) { return 0; }
  virtual int IsALinkedFace(QorFace*, const QorISpecObject_var&, unsigned char&) { return 0; }
  virtual int GetListTransfo(QorIShmMapListTransfo_var&) { return 0; }
  virtual int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
  {
    return QorShfTools::GetTransfo(Self(), iFeature, oTransfo);
  }
  virtual int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo)
  {
    return QorShfTools::GetListTransfo(Self(), iFeature, oListTransfo);
  }

private:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  int Get(const QorUnicodeString& iKey, QorISpecObject_var& oObject)
  {
    QorISpecAttribute_var a = QorShmAttr(Self(), iKey);
    if (!a) return 0;
    oObject = QorShmHeld(a);
    return 1;
  }
  // The former object leaves the document unless it is the new one; the new one becomes a descendant.
  int Set(const QorUnicodeString& iKey, const QorISpecObject_var& iObject, bool iCreate)
  {
    if (iCreate) QorShfAttrOrAdd(Self(), iKey, 23, 1);
    QorISpecObject_var former = QorShfGetObject(Self(), iKey);
    if (!P::ReplaceOwned(Self(), iKey, iObject)) return 0;
    if (iObject && former != iObject) QorShfAddDescendant(Self(), static_cast<QorBaseUnknown*>(iObject));
    return 1;
  }
};

QOR_IMPLEMENT_CLASS(QorShfStamp, QorExtensionAdapter, QorKindDataExtension, "Stamp", "SheetFeatures")
QOR_EXTENSION_OF(QorShfStamp, "Stamp_FD")
QOR_EXTENSION_OF(QorShfStamp, "Stamp_FP")
QOR_TIE(QorIStamp, QorShfStamp)
QOR_TIE(QorIShmMapRequirements, QorShfStamp)

// The stamp feature builds and answers through its folded component.
class QorEShfStampSpecObject : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShfStampSpecObject)
public:
  // The folded component brought up to date (built when it is not); without one, what the component
  // query answered.
  int BuildShape() override
  {
    QorISpecObject_var folded;
    const int found = Folded(folded);
    return folded ? folded->Update(QorIDomain_var()) : found;
  }
  // The folded component's objects of the kind; the body stays the stamp's result in the view shown (the
  // stamped part): the component's own body is the formed sheet alone, whose cells are none of the part's.
  QorListValQorBaseUnknown_var* GetImplementationValue(const char* iType) override
  {
    if (iType && std::string(iType) == "QorBody") return QorMfShapeFeature::GetImplementationValue(iType);
    QorISpecObject_var folded;
    Folded(folded);
    return folded ? folded->GetImplementationValue(iType) : new QorListValQorBaseUnknown_var;
  }

private:
  int Folded(QorISpecObject_var& oFolded)
  {
    QorIShmFeature_var stamp(GetImpl());
    return stamp ? stamp->GetComponent(QorShmViewFolded, oFolded) : 0;
  }
};
QOR_IMPLEMENT_CLASS(QorEShfStampSpecObject, QorMfShapeFeature, QorKindDataExtension, "Stamp", "SheetFeatures")
QOR_TIE(QorISpecObject, QorEShfStampSpecObject)

// The platform's build record, for the stamp and both its components.
class QorEShfStampManageFeatBuild : public QorPrtManageFeatBuildExt {
  QOR_DECLARE_CLASS(QorEShfStampManageFeatBuild)
};
QOR_IMPLEMENT_CLASS(QorEShfStampManageFeatBuild, QorPrtManageFeatBuildExt, QorKindDataExtension, "Stamp",
                    "SheetFeatures")
QOR_EXTENSION_OF(QorEShfStampManageFeatBuild, "Stamp_FD")
QOR_EXTENSION_OF(QorEShfStampManageFeatBuild, "Stamp_FP")
QOR_TIE(QorIPrtManageFeatBuild, QorEShfStampManageFeatBuild)
