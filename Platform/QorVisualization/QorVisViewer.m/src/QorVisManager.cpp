// The visualisation manager: attachments of objects to viewpoints and the looks of selection sets.
#include "QorVisualization/QorVisManager.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorCallback.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorViewpoint.h"

#include <algorithm>

namespace
{
// Connects objects to viewpoints and marks the representations that selection sets point at. An
// attachment asks its root object for a visualisation interface, takes the representation it gives
// and adds it to the viewpoint; one made by AttachOnRefresh waits for Refresh to do this. A set
// link stores the set's object paths for one viewpoint, and ApplyLooks resolves them through that
// viewpoint's attachments to switch highlight or preselection on. Both lists hold viewpoints as
// bare pointers, so ForgetViewpoint must run before a viewpoint dies. Objects are compared by
// their implementation, so different interface pointers to one object match.
QorBaseUnknown* Impl(QorBaseUnknown* p) { return p && p->GetImpl() ? p->GetImpl() : p; }

// The visualisation interface of an object (one reference), null when it answers none.
QorIVisu* VisuOf(QorBaseUnknown* object, const IID& iid)
{
  if (!object) return nullptr;
  void* out = nullptr;
  if (FAILED(object->QueryInterface(iid, &out)) || !out) return nullptr;
  return static_cast<QorIVisu*>(static_cast<QorBaseUnknown*>(out));
}

// Order counts: the same interfaces listed in another order make a different attachment. Positions
// in these lists start at 1.
bool SameList(const QorListValIID& a, const QorListValIID& b)
{
  if (a.Size() != b.Size()) return false;
  for (int i = 1; i <= a.Size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void SetLook(QorRep* r, bool highlight, int on)
{
  if (highlight) r->SetHighlightMode(on, 0);
  else r->SetPreselectMode(on);
}
} // namespace

// One root shown in one viewpoint through one interface list. The used field is meaningful only
// when pending is false, and rep may still be null then, if the interface had nothing to give.
struct QorVisManager::Attachment {
  QorBaseUnknown_var root;
  QorViewpoint* viewpoint = nullptr;
  QorListValIID interfaces;
  IID used{};
  QorRep* rep = nullptr; // one reference
  QorBaseUnknown* selectionCommand = nullptr;
  int flags[3] = {0, 0, 0};
  bool pending = false; // not asked yet (AttachOnRefresh)

  // The caller must pass iRootImpl already reduced by Impl; only the stored root is reduced here.
  bool Is(QorViewpoint* iViewpoint, QorBaseUnknown* iRootImpl, const QorListValIID& iInterfaces) const
  {
    return viewpoint == iViewpoint && Impl(root) == iRootImpl && SameList(interfaces, iInterfaces);
  }
};

// Ties one set to one viewpoint. Each link has its own copy of the paths, and looked remembers
// exactly which representations it marked, so the marks can be undone after the paths have
// changed.
struct QorVisManager::SetLink {
  QorBaseUnknown* set = nullptr; // not held: the set's owner detaches it
  QorViewpoint* viewpoint = nullptr;
  bool highlight = true; // HSO: highlight; PSO: preselection
  std::vector<std::vector<QorBaseUnknown_var>> paths;
  std::vector<QorRep*> looked; // one reference each
  std::function<std::vector<std::vector<QorBaseUnknown*>>()> reader; // reads the set (selection sets)
  QorEventSubscriber* subscriber = nullptr; // follows the set's changes (owned)

  // Takes the looks off the representations marked and lets them go.
  void ClearLooks()
  {
    for (QorRep* r : looked) {
      // A destroyed representation is no longer told to change its look, but its reference still
      // has to be given back.
      if (!r->IsDestroyed()) SetLook(r, highlight, 0);
      r->Release();
    }
    looked.clear();
  }
};

void QorVisManager::DropLink(SetLink* iLink)
{
  if (iLink->subscriber) {
    // The callback captures the link as a bare pointer, so it must be unhooked before the link is
    // deleted.
    QorRemoveSubscriberCallbacks(iLink->subscriber, nullptr);
    iLink->subscriber->Release();
  }
  delete iLink;
}

QorVisManager::QorVisManager() {}

QorVisManager* QorVisManager::GetVisManager()
{
  // Never destroyed: attachments may refer to objects of libraries unloaded at exit.
  static QorVisManager* manager = new QorVisManager;
  return manager;
}

HRESULT QorVisManager::AttachTo(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces,
                                QorBaseUnknown* iSelectionCommand, int iFlag1, int iFlag2, int iFlag3)
{
  if (!iRoot || !iViewpoint || iInterfaces.Size() == 0) return E_INVALIDARG;
  QorBaseUnknown* root = Impl(iRoot);
  // A repeated attachment with the same root, viewpoint and interface list changes nothing and
  // returns S_FALSE.
  for (Attachment* a : _attachments)
    if (a->Is(iViewpoint, root, iInterfaces)) return S_FALSE;
  QorIVisu* visu = nullptr;
  IID used{};
  // List order is the priority: the first interface the root answers is kept as used. If none
  // answers, nothing is recorded.
  for (const IID& iid : iInterfaces)
    if ((visu = VisuOf(root, iid))) {
      used = iid;
      break;
    }
  if (!visu) return E_NOINTERFACE;
  auto* a = new Attachment;
  a->root = root;
  a->viewpoint = iViewpoint;
  a->interfaces = iInterfaces;
  a->used = used;
  a->selectionCommand = iSelectionCommand;
  a->flags[0] = iFlag1;
  a->flags[1] = iFlag2;
  a->flags[2] = iFlag3;
  _attachments.push_back(a);
  // The attachment takes its own reference and AddRep takes another for the viewpoint. With no
  // representation yet the attachment stays, and Refresh asks again.
  if (QorRep* r = visu->GetRep()) {
    r->AddRef();
    a->rep = r;
    iViewpoint->AddRep(r);
  }
  visu->Release();
  // A set linked earlier may already hold a path to this object, which can be marked only now.
  ApplyLooks(iViewpoint);
  return S_OK;
}

// Records the request without querying the root, so a missing interface is not reported here.
// Until Refresh resolves it, ApplyLooks passes over the attachment.
HRESULT QorVisManager::AttachOnRefresh(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint,
                                      const QorListValIID& iInterfaces)
{
  if (!iRoot || !iViewpoint || iInterfaces.Size() == 0) return E_INVALIDARG;
  QorBaseUnknown* root = Impl(iRoot);
  for (Attachment* a : _attachments)
    if (a->Is(iViewpoint, root, iInterfaces)) return S_FALSE;
  auto* a = new Attachment;
  a->root = root;
  a->viewpoint = iViewpoint;
  a->interfaces = iInterfaces;
  a->pending = true;
  _attachments.push_back(a);
  return S_OK;
}

// Needs the same interface list, in the same order, as the attaching call; otherwise it returns
// S_FALSE.
HRESULT QorVisManager::DetachFrom(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces)
{
  QorBaseUnknown* root = Impl(iRoot);
  for (auto it = _attachments.begin(); it != _attachments.end(); ++it) {
    Attachment* a = *it;
    if (!a->Is(iViewpoint, root, iInterfaces)) continue;
    _attachments.erase(it);
    if (a->rep) {
      // The viewpoint gives back its own reference first, then the attachment gives back the one
      // it took.
      iViewpoint->RemoveRep(a->rep);
      a->rep->Release();
    }
    delete a;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT QorVisManager::AttachSet(QorBaseUnknown* iSet, QorViewpoint* iViewpoint, bool iHighlight,
                                 std::function<Paths()> iReader)
{
  if (!iSet || !iViewpoint) return E_INVALIDARG;
  // The kind of look is not compared, so a set already linked to this viewpoint for highlighting
  // is not linked again for preselection.
  for (SetLink* l : _sets)
    if (l->set == iSet && l->viewpoint == iViewpoint) return S_FALSE;
  auto* l = new SetLink;
  l->set = iSet;
  l->viewpoint = iViewpoint;
  l->highlight = iHighlight;
  l->reader = std::move(iReader);
  // A set attached elsewhere already brings its content along.
  for (SetLink* o : _sets)
    if (o->set == iSet) {
      l->paths = o->paths;
      break;
    }
  // The link must be listed before SetSetContent runs, because that method finds its targets by
  // walking _sets.
  _sets.push_back(l);
  if (l->reader) {
    l->subscriber = new QorEventSubscriber;
    // On each change the set is read afresh and the result goes to every link of this set, not
    // just this one. The captured link stays valid until DropLink removes the callback.
    QorAddCallback(l->subscriber, iSet, "QorSelectionSetChanged",
                   [this, iSet, l](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                     if (l->reader) SetSetContent(iSet, l->reader());
                   },
                   nullptr);
    SetSetContent(iSet, l->reader());
  } else {
    // Without a reader only this viewpoint needs new looks, drawn from any paths copied above.
    ApplyLooks(iViewpoint);
  }
  return S_OK;
}

HRESULT QorVisManager::AttachHSOTo(QorBaseUnknown* iSet, QorViewpoint* iViewpoint)
{
  // With no reader, the content arrives through SetSetContent or from an earlier link of the same
  // set.
  return AttachSet(iSet, iViewpoint, true, nullptr);
}

HRESULT QorVisManager::AttachPSOTo(QorBaseUnknown* iSet, QorViewpoint* iViewpoint)
{
  return AttachSet(iSet, iViewpoint, false, nullptr);
}

HRESULT QorVisManager::DetachHSOFrom(QorBaseUnknown* iSet, QorViewpoint* iViewpoint)
{
  for (auto it = _sets.begin(); it != _sets.end(); ++it) {
    SetLink* l = *it;
    if (l->set != iSet || l->viewpoint != iViewpoint) continue;
    // Unlisting comes first so that the ApplyLooks below no longer sees this link. That call is
    // needed because clearing also switches off a look that another set wants on the same
    // representation.
    _sets.erase(it);
    l->ClearLooks();
    DropLink(l);
    ApplyLooks(iViewpoint);
    return S_OK;
  }
  return S_FALSE;
}

HRESULT QorVisManager::DetachPSOFrom(QorBaseUnknown* iSet, QorViewpoint* iViewpoint)
{
  // One set has at most one link per viewpoint, whatever its kind, so the same search finds it.
  return DetachHSOFrom(iSet, iViewpoint);
}

// Replaces the content of every link of the set. Null objects and paths left empty are dropped:
// {{A, null}, {null}} becomes {{A}}. If the set has no link, nothing is stored.
void QorVisManager::SetSetContent(QorBaseUnknown* iSet, const std::vector<std::vector<QorBaseUnknown*>>& iPaths)
{
  std::vector<std::vector<QorBaseUnknown_var>> paths;
  for (const auto& p : iPaths) {
    std::vector<QorBaseUnknown_var> held;
    for (QorBaseUnknown* o : p)
      if (o) held.emplace_back(Impl(o));
    if (!held.empty()) paths.push_back(std::move(held));
  }
  std::vector<QorViewpoint*> touched;
  for (SetLink* l : _sets)
    if (l->set == iSet) {
      l->paths = paths;
      touched.push_back(l->viewpoint);
    }
  // Looks are applied only after all links carry the new paths.
  for (QorViewpoint* vp : touched) ApplyLooks(vp);
}

// Walks the path using the interface that answered for this attachment. For a path root, body,
// face where the face gives no representation, the body's is returned. No reference is added, so a
// caller that keeps the result must add one.
QorRep* QorVisManager::RepOfPath(const std::vector<QorBaseUnknown*>& iPath, const Attachment& iAtt) const
{
  // From the leaf up: the first object whose visualisation keeps a representation.
  for (auto it = iPath.rbegin(); it != iPath.rend(); ++it) {
    QorIVisu* visu = VisuOf(*it, iAtt.used);
    if (!visu) continue;
    QorRep* r = visu->GiveRep();
    visu->Release();
    if (r) return r;
  }
  return nullptr;
}

void QorVisManager::ApplyLooks(QorViewpoint* iViewpoint)
{
  std::vector<SetLink*> links;
  for (SetLink* l : _sets)
    if (l->viewpoint == iViewpoint) links.push_back(l);
  // Every look goes off first, so that a representation in two sets keeps both looks.
  for (SetLink* l : links) l->ClearLooks();
  for (SetLink* l : links)
    for (const auto& held : l->paths) {
      std::vector<QorBaseUnknown*> path;
      for (const auto& h : held) path.push_back(h.Ptr());
      for (Attachment* a : _attachments) {
        // A pending attachment has no chosen interface yet, so it cannot resolve a path.
        if (a->viewpoint != iViewpoint || a->pending) continue;
        if (QorRep* r = RepOfPath(path, *a)) {
          SetLook(r, l->highlight, 1);
          // Kept until ClearLooks, which needs the representation to switch the look off later.
          r->AddRef();
          l->looked.push_back(r);
          // One mark per path: the earliest attachment that yields a representation wins.
          break;
        }
      }
    }
}

// Brings the viewpoint in line with what the attached objects answer now. It resolves pending
// attachments, swaps changed representations and then recomputes the looks.
void QorVisManager::Refresh(QorViewpoint* iViewpoint)
{
  if (!iViewpoint) return;
  for (Attachment* a : _attachments) {
    if (a->viewpoint != iViewpoint) continue;
    if (a->pending) {
      // Asked now; a root answering none of the interfaces is asked again at the next refresh.
      for (const IID& iid : a->interfaces)
        if (QorIVisu* v = VisuOf(a->root.Ptr(), iid)) {
          v->Release();
          a->used = iid;
          a->pending = false;
          break;
        }
      if (a->pending) continue;
    }
    QorIVisu* visu = VisuOf(a->root.Ptr(), a->used);
    QorRep* r = visu ? visu->GetRep() : nullptr;
    if (visu) visu->Release();
    // The attachment's reference keeps the old representation allocated, so an equal pointer
    // really means the same one and not a reused address. AddRep does nothing if the viewpoint
    // still lists it.
    if (r == a->rep && r) {
      iViewpoint->AddRep(r); // again, when it was taken out
      continue;
    }
    // Reached when the representation was replaced or is gone. The old one leaves the viewpoint
    // before the new one, if there is one, enters.
    if (a->rep) {
      iViewpoint->RemoveRep(a->rep);
      a->rep->Release();
      a->rep = nullptr;
    }
    if (r) {
      r->AddRef();
      a->rep = r;
      iViewpoint->AddRep(r);
    }
  }
  ApplyLooks(iViewpoint);
}

// Looks at the first attachment of this root and viewpoint, whatever its interfaces. The result is
// null if that one has no live representation, and carries no added reference.
QorRep* QorVisManager::GetAttachedRep(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint) const
{
  QorBaseUnknown* root = Impl(iRoot);
  for (Attachment* a : _attachments)
    if (a->viewpoint == iViewpoint && Impl(a->root) == root) return (a->rep && !a->rep->IsDestroyed()) ? a->rep : nullptr;
  return nullptr;
}

// Pending attachments are counted too, so the number can exceed that of the representations shown.
int QorVisManager::GetAttachmentCount(QorViewpoint* iViewpoint) const
{
  return int(std::count_if(_attachments.begin(), _attachments.end(),
                           [iViewpoint](const Attachment* a) { return a->viewpoint == iViewpoint; }));
}

// Called from the viewpoint's destructor. It gives back only the references held by the manager;
// the viewpoint releases those of its own list itself.
void QorVisManager::ForgetViewpoint(QorViewpoint* iViewpoint)
{
  for (auto it = _attachments.begin(); it != _attachments.end();) {
    Attachment* a = *it;
    if (a->viewpoint != iViewpoint) {
      ++it;
      continue;
    }
    it = _attachments.erase(it);
    if (a->rep) a->rep->Release();
    delete a;
  }
  for (auto it = _sets.begin(); it != _sets.end();) {
    SetLink* l = *it;
    if (l->viewpoint != iViewpoint) {
      ++it;
      continue;
    }
    it = _sets.erase(it);
    // Has to come before DropLink, which deletes the link without releasing the representations in
    // looked.
    l->ClearLooks();
    DropLink(l);
  }
}
