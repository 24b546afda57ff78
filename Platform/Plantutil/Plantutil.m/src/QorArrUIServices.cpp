// Services of the current editor for the arrangement commands.
#include "Plantutil/QorArrUIServices.h"
#include "Plantitf/QorIArrProduct.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorVisualization/QorIVisu.h"

#include <algorithm>
#include <iterator>
#include <map>

#include <set>
#include <string>

// Answers what arrangement commands ask about the current editor, its products and their display.
// Most services start from an object or the active path, query it for the interface they need, and
// quietly do nothing or return an empty result when it is absent. Product changes go through the
// product structure, while creation and modification are announced as model events. The display
// data is the only state kept between calls.
QorIProduct_var QorArrUIServices::GetCurrentProduct()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  if (!editor) return QorIProduct_var();
  QorPathElement path = editor->GetUIActivePath();
  // Walks from the leaf back to the root, so the deepest product wins. Path positions count from
  // 1.
  for (int i = path.GetSize(); i >= 1; --i) {
    QorIProduct_var p(path[i]);
    if (p) return p;
  }
  return QorIProduct_var(PrdGiveDocRootProduct(editor->GetDocument()), QorAdopt);
}

QorIMovable_var QorArrUIServices::GetCurrentAxis()
{
  return QorIMovable_var(static_cast<QorBaseUnknown*>(GetCurrentProduct()));
}

QorMathPlane QorArrUIServices::GetProductMathPlane(const QorIProduct_var& iProduct)
{
  QorIMovable_var m(static_cast<QorBaseUnknown*>(iProduct));
  QorMathTransformation t;
  if (m) m->GetAbsPosition(t);
  // The transformed origin carries the translation, while the transformed vectors carry only the
  // directions.
  return QorMathPlane(t * QorMathPoint(0, 0, 0), QorMathDirection(t * QorMathVector(1, 0, 0)),
                      QorMathDirection(t * QorMathVector(0, 1, 0)));
}

QorMathPlane QorArrUIServices::GetCurrentProductMathPlane() { return GetProductMathPlane(GetCurrentProduct()); }

void QorArrUIServices::SetAutoUserName(const QorIProduct_var& iProduct)
{
  QorIPrdProperties_var props(static_cast<QorBaseUnknown*>(iProduct));
  QorIProduct_var ref(iProduct ? iProduct->GetReferenceProduct() : nullptr, QorAdopt);
  QorISpecObject_var refFeature(static_cast<QorBaseUnknown*>(ref));
  QorIProduct_var father(iProduct ? iProduct->GetFatherProduct() : nullptr, QorAdopt);
  if (!props || !refFeature) return;
  const std::string base = refFeature->GetName().ToUtf8();
  std::set<std::string> taken;
  QorListValQorBaseUnknown_var* siblings = father ? father->ListChildren(nullptr) : nullptr;
  for (int i = 1; siblings && i <= siblings->Size(); ++i) {
    QorIPrdProperties_var other((*siblings)[i]);
    QorUnicodeString name;
    // The product itself is skipped by comparing implementations, so its present name does not
    // count as taken and may be given again.
    if (other && other->GetImpl() != props->GetImpl() && SUCCEEDED(other->GetInstanceName(name))) taken.insert(name.ToUtf8());
  }
  delete siblings;
  // Ends because the taken names are finite: with siblings "Base.1" and "Base.3", n = 1 is refused
  // and "Base.2" is set. Without a father nothing is taken and the result is "Base.1".
  for (int n = 1;; ++n) {
    std::string name = base + "." + std::to_string(n);
    if (!taken.count(name)) {
      props->SetInstanceName(QorUnicodeString(name.c_str()));
      return;
    }
  }
}

void QorArrUIServices::CreateEventW(QorBaseUnknown* iObject, QorBaseUnknown* iFather)
{
  QorIModelEvents_var events(iFather);
  if (events && iObject) events->Dispatch(new QorCreate(iObject->GetImpl(), iFather->GetImpl()));
}

int QorArrUIServices::GetNomenclatureInfo(int iMode, const QorString& iClassName, const QorString&,
                                          QorListValQorUnicodeString& oTypes, QorListValQorUnicodeString& oNames)
{
  // For modes other than 1 the two lists are left untouched, so callers should rely on the
  // returned count.
  if (iMode != 1) return 0;
  return QorArrListNomenclature(iClassName.CastToCharPtr(), oTypes, oNames);
}

QorBaseUnknown_var QorArrUIServices::GetSelectedObj(const QorPathElement* iPath)
{
  return QorBaseUnknown_var(iPath ? iPath->GetLeaf() : nullptr);
}

int QorArrUIServices::UpdateObject(QorBaseUnknown* iObject, int iRedisplay)
{
  QorISpecObject_var feature(iObject);
  if (!feature) return -1;
  // A non-zero result from Update counts as failure, and then no change is announced even when a
  // redisplay was asked for.
  if (feature->Update(QorIDomain_var())) return -1;
  if (iRedisplay) {
    QorIModelEvents_var events(iObject);
    if (events) events->Dispatch(new QorModify(iObject->GetImpl(), QorModify::ClassId(), 1));
  }
  return 0;
}

void QorArrUIServices::DeleteProduct(const QorIProduct_var& iProduct)
{
  if (!iProduct) return;
  // The father is fetched first because removal is its operation; a product without one is left as
  // it is.
  QorIProduct_var father(iProduct->GetFatherProduct(), QorAdopt);
  if (father) father->RemoveProduct(iProduct);
}

QorPathElement* QorArrUIServices::CreatePath(QorBaseUnknown* iProduct)
{
  QorIProduct_var p(iProduct);
  if (!p) return nullptr;
  auto* path = new QorPathElement();
  // The bound stops the climb after 1000 levels, so a father chain that loops back on itself
  // cannot hang the session.
  for (int guard = 0; p && guard < 1000; ++guard) {
    path->AddFatherElement(p);
    // Held in its own variable so that the father is obtained before p lets go of the child it was
    // asked from.
    QorIProduct_var father(p->GetFatherProduct(), QorAdopt);
    p = father;
  }
  return path;
}

// The display data of one editor.
class QorArrEditorVisuData : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorArrEditorVisuData)
public:
  HRESULT GetDisplayMode(int& oMode)
  {
    oMode = _mode;
    return S_OK;
  }
  HRESULT SetDisplayMode(int iMode)
  {
    _mode = iMode;
    return S_OK;
  }

private:
  int _mode = 0;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrEditorVisuData, QorBaseUnknown, QorKindClass, "QorNull", "Plantutil")
QOR_TIE(QorIArrVisuData, QorArrEditorVisuData)

QorIArrVisuData_var QorArrUIServices::GetArrEditorData()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  if (!editor) return QorIArrVisuData_var();
  // One per open editor: the data of editors closed since go (a new editor never finds an old one's).
  struct EditorData {
    const QorDocument* document = nullptr;
    QorIArrVisuData_var data;
  };
  // Keyed by editor address. The entries live for the whole process, so closed editors have to be
  // dropped by hand on each call.
  static std::map<const QorFrmEditor*, EditorData> data;
  const std::vector<QorFrmEditor*>& open = QorApplicationFrame::GetFrame()->GetEditors();
  for (auto it = data.begin(); it != data.end();)
    it = std::find(open.begin(), open.end(), it->first) == open.end() ? data.erase(it) : std::next(it);
  EditorData& entry = data[editor];
  // A new editor can be allocated at the address of a closed one before the clean-up above has
  // run. The differing document reveals this, and the entry starts afresh. A new entry has a null
  // document and is filled in the same way.
  if (entry.document != editor->GetDocument()) entry = EditorData{editor->GetDocument(), QorIArrVisuData_var()};
  QorIArrVisuData_var& d = entry.data;
  if (!d) {
    auto* made = new QorArrEditorVisuData();
    d = QorIArrVisuData_var(made);
    // Drops the creation reference; the handle in the map keeps the object alive until its entry
    // is erased or replaced.
    made->Release();
  }
  return d;
}

Qor4x4Matrix QorArrUIServices::ConvertTransfTo4x4(const QorMathTransformation& iTransformation)
{
  return Qor4x4Matrix(iTransformation);
}

QorRep* QorArrVisuServices::GetAssemblyBaseRep(QorBaseUnknown* iObject)
{
  QorI3DGeoVisu_var visu(iObject);
  return visu ? visu->GetRep() : nullptr;
}
