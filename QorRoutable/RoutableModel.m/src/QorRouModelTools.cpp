// Helpers shared by the sources of the routable model.
#include "QorRouModelTools.h"

#include "QorProductStructure/QorIProduct.h"
#include "QorRouEarlyData.h"

namespace QorRouTools {
// Gives the model's sources null-tolerant access to feature attributes and to what they reference.
// Attr is the base: EnsureAttr adds what it doesn't find, Link follows the reference, and Record
// builds on Attr and EnsureAttr to reach or create an early-data record. Handles built with
// QorAdopt take over the reference returned by the platform call, so no Release follows them.
QorTrace& Trace(int iChannel)
{
  static QorTrace t1("RoutableModel1", "RoutableModel1 Trace ");
  static QorTrace t2("RoutableModel2", "RoutableModel2 Trace ");
  static QorTrace t3("RoutableModel3", "RoutableModel3 Trace ");
  // Out-of-range channels are clamped: 0 or less gives the first trace, 4 or more the third.
  return iChannel <= 1 ? t1 : iChannel == 2 ? t2 : t3;
}

QorISpecAttribute_var Attr(const QorISpecObject_var& iFeature, const char* iName)
{
  return iFeature ? QorISpecAttribute_var(iFeature->GetAttribute(iName), QorAdopt) : QorISpecAttribute_var();
}

QorISpecAttribute_var EnsureAttr(const QorISpecObject_var& iFeature, const char* iName, int iKind)
{
  QorISpecAttribute_var a = Attr(iFeature, iName);
  if (a || !iFeature) return a;
  QorISpecAttribute* made = iFeature->AddAttribute(iName, iKind, 1);
  // The returned reference is dropped because the attribute is read again through Attr, whose
  // handle holds its own; that second read decides the result, empty if the attribute is still
  // absent.
  if (made) made->Release();
  return Attr(iFeature, iName);
}

QorISpecObject_var Link(const QorISpecObject_var& iFeature, const char* iName)
{
  QorISpecAttribute_var a = Attr(iFeature, iName);
  return a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
}

QorIEarlySpec_var Record(const QorISpecObject_var& iFeature, const char* iName, bool iCreate)
{
  QorISpecAttribute_var a = Attr(iFeature, iName);
  if (!a && iCreate) a = EnsureAttr(iFeature, iName, tk_specobject);
  if (!a) return QorIEarlySpec_var();
  QorISpecObject_var held(a->GetSpecObject(0), QorAdopt);
  QorIEarlySpec_var r(static_cast<QorBaseUnknown*>(held));
  // A held object that isn't an early-data record counts as missing: with iCreate it's replaced
  // below by a new record.
  if (r || !iCreate) return r;
  QorIContainer_var c(iFeature->GetFeatContainer(), QorAdopt);
  if (!c) return r;
  QorRouEarlyFactory factory(c);
  std::string name(iName);
  QorIEarlySpec* made = nullptr;
  if (name == "SegmentDataIN") made = factory.CreateSegment("SegmentIN");
  else if (name == "SegmentDataOUT") made = factory.CreateSegment("SegmentOUT");
  else if (name == "NodeDataIN") made = factory.CreateNode("NodeIN");
  else if (name == "NodeDataOUT") made = factory.CreateNode("NodeOUT");
  else if (name == "PrismData") made = factory.CreatePrism("Prism");
  // A name outside the five above makes nothing and returns the empty handle.
  if (!made) return r;
  r = QorIEarlySpec_var(made, QorAdopt);
  a->SetSpecObject(made->GetImpl(), 0, 0, 0);
  return r;
}

std::vector<QorISpecObject_var> Pointing(const QorISpecObject_var& iFeature)
{
  std::vector<QorISpecObject_var> out;
  QorISpecAttrAccess_var access(static_cast<QorBaseUnknown*>(iFeature));
  QorListValQorBaseUnknown_var* l = access ? access->ListPointingObjects("QorISpecObject") : nullptr;
  if (!l) return out;
  for (int i = 1; i <= l->Size(); ++i) {
    QorISpecObject_var s((*l)[i].Ptr());
    if (s) out.push_back(s);
  }
  // The list belongs to this function; the handles in out keep the features alive after it's gone.
  delete l;
  return out;
}

QorISpecObject_var ReferenceProduct(QorBaseUnknown* iProduct)
{
  QorIProduct_var p(iProduct);
  QorIProduct* r = p ? p->GetReferenceProduct() : nullptr;
  return QorISpecObject_var(r ? static_cast<QorBaseUnknown*>(r) : nullptr, QorAdopt);
}
}  // namespace QorRouTools
