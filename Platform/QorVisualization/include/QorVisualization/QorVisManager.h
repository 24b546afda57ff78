#pragma once
// The visualisation manager: attaches objects to viewpoints and keeps their representations shown, and
// applies the highlight and preselection looks of selection sets.
//
// AttachTo asks the root for its representation under the first listed visualisation interface it
// answers (GetRep, so its extension builds the tree top-down) and shows it in the viewpoint; viewers
// rebuild attached representations that were forgotten on each Draw. Highlight and preselection: a set
// (the editor's HSO or PSO) is attached to viewpoints; whenever its content changes, its owner hands the
// object paths it holds (top to leaf) to SetSetContent, and the representation of each path's leaf (or of
// the nearest object above it that has one) gets the look; looks are applied again after each rebuild.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorList.h"
#include <functional>
#include <vector>

class QorViewpoint;
class QorRep;

using QorListValIID = QorListVal<IID>;

class QorVisManager {
public:
  static QorVisManager* GetVisManager();

  // Attaches iRoot (held by one reference until detached). E_INVALIDARG for a null root or viewpoint or
  // an empty list; E_NOINTERFACE when the root answers none of the interfaces (nothing is attached);
  // S_FALSE when the attachment exists already. The selection command and flags are recorded.
  HRESULT AttachTo(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces,
                   QorBaseUnknown* iSelectionCommand = nullptr, int iFlag1 = 0, int iFlag2 = 0, int iFlag3 = 0);
  HRESULT DetachFrom(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces);
  // Attaches iRoot without asking it anything now: it is asked for its visualisation (and its
  // representation built) when the viewpoint is next refreshed (Draw, Render, Reframe). Held by one
  // reference until detached; E_INVALIDARG as AttachTo, S_FALSE when the attachment exists already.
  HRESULT AttachOnRefresh(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces);
  // Object paths: the path's top object is attached.
  template <class Path>
    requires requires(Path* p) { p->InitToTopElement(); p->NextChildElement(); p->CurrentElement(); }
  HRESULT AttachTo(Path* iPath, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces,
                   QorBaseUnknown* iSelectionCommand = nullptr, int iFlag1 = 0, int iFlag2 = 0, int iFlag3 = 0)
  {
    return AttachTo(PathTop(iPath), iViewpoint, iInterfaces, iSelectionCommand, iFlag1, iFlag2, iFlag3);
  }
  template <class Path>
    requires requires(Path* p) { p->InitToTopElement(); p->NextChildElement(); p->CurrentElement(); }
  HRESULT DetachFrom(Path* iPath, QorViewpoint* iViewpoint, const QorListValIID& iInterfaces)
  {
    return DetachFrom(PathTop(iPath), iViewpoint, iInterfaces);
  }

  // Sets whose owner hands their content over with SetSetContent.
  HRESULT AttachHSOTo(QorBaseUnknown* iSet, QorViewpoint* iViewpoint);
  HRESULT AttachPSOTo(QorBaseUnknown* iSet, QorViewpoint* iViewpoint);
  // Selection sets of the editor (GetSize, GetElement(1..n) giving object paths): their content is read
  // now and again whenever the set publishes "QorSelectionSetChanged".
  template <class Set>
    requires requires(Set* s) { s->GetSize(); s->GetElement(1)->InitToTopElement(); s->GetElement(1)->NextChildElement(); }
  HRESULT AttachHSOTo(Set* iSet, QorViewpoint* iViewpoint)
  {
    return AttachSet(iSet, iViewpoint, true, [iSet]() { return SetPaths(iSet); });
  }
  template <class Set>
    requires requires(Set* s) { s->GetSize(); s->GetElement(1)->InitToTopElement(); s->GetElement(1)->NextChildElement(); }
  HRESULT AttachPSOTo(Set* iSet, QorViewpoint* iViewpoint)
  {
    return AttachSet(iSet, iViewpoint, false, [iSet]() { return SetPaths(iSet); });
  }
  HRESULT DetachHSOFrom(QorBaseUnknown* iSet, QorViewpoint* iViewpoint);
  HRESULT DetachPSOFrom(QorBaseUnknown* iSet, QorViewpoint* iViewpoint);
  // The object paths a set holds now (each from its top to its leaf); an empty list clears its looks.
  void SetSetContent(QorBaseUnknown* iSet, const std::vector<std::vector<QorBaseUnknown*>>& iPaths);

  // Brings the attachments of a viewpoint up to date and applies the looks again (viewers call it in Draw).
  void Refresh(QorViewpoint* iViewpoint);
  // The representation shown for an attached root (null when not attached).
  QorRep* GetAttachedRep(QorBaseUnknown* iRoot, QorViewpoint* iViewpoint) const;
  int GetAttachmentCount(QorViewpoint* iViewpoint) const;
  // Drops everything about a viewpoint (called when it goes).
  void ForgetViewpoint(QorViewpoint* iViewpoint);

private:
  QorVisManager();
  template <class Path> static QorBaseUnknown* PathTop(Path* iPath)
  {
    if (!iPath) return nullptr;
    iPath->InitToTopElement();
    iPath->NextChildElement();
    return iPath->CurrentElement();
  }
  using Paths = std::vector<std::vector<QorBaseUnknown*>>;
  template <class Set> static Paths SetPaths(Set* iSet)
  {
    Paths paths;
    for (int i = 1; i <= iSet->GetSize(); ++i) {
      auto* path = iSet->GetElement(i);
      if (!path) continue;
      std::vector<QorBaseUnknown*> objects;
      path->InitToTopElement();
      while (QorBaseUnknown* o = path->NextChildElement()) objects.push_back(o);
      paths.push_back(std::move(objects));
    }
    return paths;
  }
  HRESULT AttachSet(QorBaseUnknown* iSet, QorViewpoint* iViewpoint, bool iHighlight, std::function<Paths()> iReader);
  struct Attachment;
  struct SetLink;
  static void DropLink(SetLink* iLink);
  void ApplyLooks(QorViewpoint* iViewpoint);
  QorRep* RepOfPath(const std::vector<QorBaseUnknown*>& iPath, const Attachment& iAtt) const;
  std::vector<Attachment*> _attachments;
  std::vector<SetLink*> _sets;
};
#pragma GCC visibility pop
