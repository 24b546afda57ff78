// The part-design profile.
#include "QorPrtInternal.h"

#include "QorGeometricObjects/QorGeoTypes.h"

#include <vector>

using namespace QorMf;
using namespace prt;

// A part-design profile: ordered elements, sketches first; the contours of its elements in turn.
class QorPrtProfileExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtProfileExt)
public:
  int Build() override { return 1; }
  std::vector<QorISpecObject_var> Elements()
  {
    std::vector<QorISpecObject_var> r;
    auto a = QorMfAttr(Self(), "Elements");
    if (!a) return r;
    // List entries that give no object are skipped, so positions in the result can be lower than
    // those in the attribute.
    for (int i = 1; i <= a->Size(); ++i)
      if (QorISpecObject_var e = Spec(a->GetSpecObject(i))) r.push_back(e);
    return r;
  }
  int GetElementCount() { return int(Elements().size()); }
  QorISpecObject_var GetElement(int i)
  {
    auto l = Elements();
    // Indices start at 1; anything outside the range gives a null object.
    return i >= 1 && i <= int(l.size()) ? l[size_t(i - 1)] : QorISpecObject_var();
  }
  HRESULT AddElement(const QorISpecObject_var& e)
  {
    if (!e) return E_FAIL;
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "Elements", tk_list, QorAttrIn, tk_specobject);
    // Sketches first.
    int pos = a->Size() + 1;
    // A sketch goes before the first element that is not one: added to sketch, sketch, curve it
    // takes position 3 and the curve moves to 4. Other elements go to the end.
    if (e->IsSubTypeOf("PRTSketch"))
      for (int i = 1; i <= a->Size(); ++i)
        if (QorISpecObject_var x = Spec(a->GetSpecObject(i)); x && !x->IsSubTypeOf("PRTSketch")) {
          pos = i;
          break;
        }
    return pos > a->Size() ? a->SetSpecObject(e, pos, 0, 0) : a->InsertSpecObject(e, pos);
  }
  template <class F>
  void EachContourOwner(F&& fn)
  {
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)})
        if (!fn(p)) return;
  }
  int GetContourCount()
  {
    int n = 0;
    // The comma expression adds the count and then returns true, which keeps the walk going.
    EachContourOwner([&](QorIPrtProfile_var& p) { return n += p->GetContourCount(), true; });
    return n;
  }
  HRESULT GetContour(int i, QorListPtrQorCell& oEdges, QorRawCollint& oOrient, int& oCount)
  {
    HRESULT hr = E_FAIL;
    oCount = 0;
    EachContourOwner([&](QorIPrtProfile_var& p) {
      int n = p->GetContourCount();
      // The index runs on across elements: if the first has 2 contours, index 3 becomes contour 1
      // of the next. Past the last contour E_FAIL remains and the count is 0.
      if (i > n) {
        i -= n;
        return true;
      }
      hr = p->GetContour(i, oEdges, oOrient, oCount);
      return false;
    });
    return hr;
  }
  HRESULT GetProfilePlane(QorMathPlane& oPlane)
  {
    // The first element that is a profile decides, even when its own call fails.
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)}) return p->GetProfilePlane(oPlane);
    return E_FAIL;
  }
  QorBody* GetProfileBody()
  {
    // Picks the same element as GetProfilePlane, so the body and the plane belong together.
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)}) return p->GetProfileBody();
    return nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtProfileExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtProfile", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtProfileExt)
QOR_TIE(QorIPrtProfile, QorPrtProfileExt)
