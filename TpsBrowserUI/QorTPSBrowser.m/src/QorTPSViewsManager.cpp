// Cameras of the named legacy views of the sets' models and the tolerancing objects of each view.
#include "TpsBrowserUI/QorTPSViewsManager.h"

#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "QorTPSBrowserTools.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorVisualization/QorICamera.h"
#include "QorVisualization/QorViewer.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

// Turns the named views of the legacy models behind the tolerancing sets into cameras, each paired
// with the list of objects recorded for its view. The constructor reads the sets from the update
// manager, so that manager must already hold them; without it there are no cameras. Two parallel
// arrays carry the result, and the lookups by camera or by name rely on equal indexes. One
// instance at a time is installed as the view source of the filters. When the filter chain
// changes, the camera of its last View filter is applied to the layout's 3D windows.
QOR_IMPLEMENT_CLASS(QorTPSViewsManager, QorEventSubscriber, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_EXPORT QorBaseUnknown* fctCreateQorTPSViewsManager() { return new QorTPSViewsManager; }

namespace {

QorTPSViewsManager* gManager = nullptr;

using QorTPSBrowserTools::LayoutCallbacks;

QorUnicodeString NameOf(QorICamera* iCamera)
{
  QorUnicodeString name;
  if (iCamera) iCamera->GetName(name);
  return name;
}

}  // namespace

QorTPSViewsManager* QorTPSViewsManager::CreateViewsManager()
{
  // Any earlier manager is deleted first, so cameras handed out before belong to the old one. The
  // new one reads the sets in its constructor, before it is installed for the filters.
  DeleteViewsManager();
  gManager = new QorTPSViewsManager;
  QorTPSFilterViews::Set(gManager);
  return gManager;
}

QorTPSViewsManager* QorTPSViewsManager::GetViewsManager() { return gManager; }

void QorTPSViewsManager::DeleteViewsManager()
{
  if (!gManager) return;
  // The filters' pointer is cleared before the release, and only when it designates this manager,
  // so that another installed source stays in place.
  if (QorTPSFilterViews::Get() == gManager) QorTPSFilterViews::Set(nullptr);
  gManager->Release();
  gManager = nullptr;
}

QorTPSViewsManager::QorTPSViewsManager()
{
  Build();
  if (QorCallbackManager* callbacks = LayoutCallbacks())
    _filterChange = AddCallback(callbacks, QorTPSFilterModifEvent::ClassName(), &QorTPSViewsManager::OnFilterChange, nullptr);
}

QorTPSViewsManager::~QorTPSViewsManager()
{
  Clear();
  if (QorCallbackManager* callbacks = LayoutCallbacks(); callbacks && _filterChange) RemoveCallback(callbacks, _filterChange);
  if (QorTPSFilterViews::Get() == this) QorTPSFilterViews::Set(nullptr);
}

void QorTPSViewsManager::Clear()
{
  // The manager holds one reference on each camera and owns each object list outright, hence
  // Release for the former and delete for the latter.
  for (QorICamera* c : _cameras) c->Release();
  for (QorListValQorBaseUnknown_var* l : _objects) delete l;
  _cameras.clear();
  _objects.clear();
}

void QorTPSViewsManager::Build()
{
  QorTPSUpdateManager* manager = QorTPSUpdateManager::GetUpdateManager();
  if (manager) BuildFromSets(manager->GetTolSetList());
}

void QorTPSViewsManager::BuildFromSets(const QorListValQorBaseUnknown_var& iSets)
{
  for (int s = 1; s <= iSets.Size(); ++s) {
    QorBaseUnknown* set = iSets[s].Ptr();
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(set ? set->GetImpl() : nullptr);
    // A set that is not of this implementation, or whose slot CheckAdress turns into 0, is skipped
    // and gives no camera.
    int32_t slot = orvex ? QorIAModel::CheckAdress(orvex->GetSlot()) : 0;
    if (!slot) continue;
    QorIAModel* model = QorIAModel::FromSlot(slot);
    model->MakeCurrent();
    std::string file = model->GetPathName();
    // Keeps the bare file name: "/parts/ARM.model" becomes "ARM". Without a slash, find_last_of
    // gives npos and adding 1 wraps to 0, so the whole name is kept. A name that is just ".model"
    // is left as it is.
    file = file.substr(file.find_last_of('/') + 1);
    if (file.size() > 6 && file.compare(file.size() - 6, 6, ".model") == 0) file.resize(file.size() - 6);
    QorIAEntity* window = nullptr;
    // The window is both the cursor and the result of the scan, so each "continue" below simply
    // moves on to the next one.
    while (model->ScanWindows(window, window) == 0 && window) {
      // One byte more than the 72 asked for keeps the text terminated. Trailing blanks are then
      // dropped, as the trimmed name and its length are the key of the record lookup below.
      char text[73] = {};
      window->GetBasicProperty(0, text, 72);
      std::string name(text, strnlen(text, 72));
      while (!name.empty() && name.back() == ' ') name.pop_back();
      int32_t type = 0;
      double eye[3], sight[3], up[3], distance = 0, angle = 0, zoom = 1;
      if (model->ReadWindow(window, type, eye, sight, up, distance, angle, zoom) || type == 4) continue;
      // Only the views named by a user record of the set give a camera.
      int32_t element = orvex->GetJele(), length = int32_t(name.size()), record = 0, error = 0;
      // An odd return code from these routines means failure, hence the tests on the lowest bit.
      if ((gt3rudb(&slot, &element, &length, name.c_str(), &record, &error, length) & 1) || !record) continue;
      QorMathDirection s(sight[0], sight[1], sight[2]), u(up[0], up[1], up[2]);
      auto* camera = new QorFrm3DCamera(QorUnicodeString((name + "   " + file).c_str()),
                                        QorMathPoint(eye[0], eye[1], eye[2]), s, u);
      // The target lies at the given distance along the sight: an eye at (0, 0, 100) looking along
      // (0, 0, -1) with distance 40 aims at (0, 0, 60).
      camera->SetTarget(QorMathPoint(eye[0] + sight[0] * distance, eye[1] + sight[1] * distance,
                                     eye[2] + sight[2] * distance));
      if (type == 1) {
        camera->SetType(1);
        camera->SetZoom(zoom);
      } else if (type == 2) {
        camera->SetType(0);
        camera->SetViewAngle(angle);
      }
      // The list is made even when its members cannot be read, so a view without objects still
      // gets a camera and an empty list. Members that fail to resolve are left out one by one.
      auto* objects = new QorListValQorBaseUnknown_var;
      int32_t count = 0, stack = 0, kind = record;
      error = 0;
      if (!(gt3xael(&slot, &element, &kind, &count, &stack, &error) & 1) && !error) {
        for (int32_t i = 1; i <= count; ++i) {
          int32_t target = 0, satellite = 0, owner = 0;
          if (gusrea(&stack, &i, &target, &error) & 1) continue;
          if ((gt3rst(&slot, &target, &satellite, &owner, &error) & 1) || !satellite) continue;
          if (QorBaseUnknown* bound = QorIABindInterface(satellite, "QorBaseUnknown", slot))
            objects->Append(QorBaseUnknown_var(bound, QorAdopt));
        }
      }
      // The stack is closed whenever one was opened, even if reading it reported an error.
      if (stack) gusend(&stack, &error);
      // Both arrays grow together here; adding to one alone would shift every later view onto the
      // wrong objects.
      _cameras.push_back(camera);
      _objects.push_back(objects);
    }
  }
}

QorListValQorBaseUnknown_var* QorTPSViewsManager::GetCameras() const
{
  auto* out = new QorListValQorBaseUnknown_var;
  // The implementation object is listed when there is one, which is also the identity
  // GetViewObjects compares. The caller owns the returned list.
  for (QorICamera* c : _cameras) out->Append(QorBaseUnknown_var(c->GetImpl() ? c->GetImpl() : c));
  return out;
}

QorListValQorBaseUnknown_var* QorTPSViewsManager::GetViewObjects(QorBaseUnknown* iCamera) const
{
  QorBaseUnknown* impl = iCamera ? (iCamera->GetImpl() ? iCamera->GetImpl() : iCamera) : nullptr;
  for (size_t i = 0; i < _cameras.size(); ++i) {
    QorBaseUnknown* own = _cameras[i]->GetImpl() ? _cameras[i]->GetImpl() : _cameras[i];
    // The caller gets its own copy to delete. An unknown or null camera gives an empty list, never
    // null.
    if (impl && own == impl) return new QorListValQorBaseUnknown_var(*_objects[i]);
  }
  return new QorListValQorBaseUnknown_var;
}

bool QorTPSViewsManager::GetViewObjects(const QorUnicodeString& iName, QorListValQorBaseUnknown_var& oObjects)
{
  // Testing before decrementing lets the unsigned index run down to 0 without wrapping. When no
  // name matches, oObjects is left untouched.
  for (size_t i = _cameras.size(); i-- > 0;)
    if (NameOf(_cameras[i]) == iName) {
      oObjects = *_objects[i];
      return true;
    }
  return false;
}

void QorTPSViewsManager::OnFilterChange(QorCallbackEvent, void*, QorNotification*, void*, QorCallback)
{
  QorRawCollPV* chain = QorTPSFilter::LISTE_DE_FILTRES_COURANT;
  QorTPSFilter* view = nullptr;
  // Walks the chain from its end: with View "A", a Type filter and View "B", the camera of "B" is
  // wanted. A null chain counts as empty, and without a View filter the windows keep their
  // cameras.
  for (int i = chain ? chain->Size() : 0; i >= 1 && !view; --i) {
    auto* f = static_cast<QorTPSFilter*>((*chain)[i]);
    if (f->GetChoice() == QorTPSFilterChoiceView) view = f;
  }
  if (!view) return;
  QorICamera* camera = nullptr;
  for (QorICamera* c : _cameras)
    if (NameOf(c) == view->GetDetail()) {
      camera = c;
      break;
    }
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  if (!camera || !layout) return;
  for (QorFrmWindow* w : layout->GetWindowList())
    if (w->GetViewer() && w->GetViewer()->IsAKindOf("Qor3DViewer")) w->SetCurrentCamera(camera);
}
