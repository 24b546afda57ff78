#pragma once
// Representations: the display data of objects, arranged in trees of bags.
//
// Ownership. A new representation has one reference, its existence reference, held by its creator.
// Adding it to a bag (AddChild) hands it to the bag: the bag destroys it when the bag goes, unless the
// representation has another owning parent or is kept by a visualisation extension. A representation kept
// by an extension (GetRep) belongs to the extension, which destroys it when it forgets it (UnreferenceRep)
// and no bag holds it. Destroy() ends a representation at once: it leaves its parents, tells its keeper,
// destroys the children only it owned and releases its existence reference. Viewers and paths hold
// ordinary references (AddRef/Release) and never destroy what they did not build; a destroyed
// representation stays readable while such references remain and reports IsDestroyed().
//
// Hierarchy positions (GetParent, GetChild) run from 1. Everything runs on the main thread.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "QorVisualization/QorGraphicAttributeSet.h"
#include "QorVisualization/QorModelIdentificator.h"
#include <vector>

class QorExtIVisu;
class QorVisCollector;

class QorRep : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRep)
public:
  QorRep();
  ~QorRep() override;
  QorRep(const QorRep&) = delete;
  QorRep& operator=(const QorRep&) = delete;

  // Life.
  virtual void Destroy();
  int IsDestroyed() const { return _destroyed ? 1 : 0; }

  // Graphic attributes of the representation itself.
  QorGraphicAttributeSet& GetGraphicAttributeSet() { return _attr; }
  const QorGraphicAttributeSet& GetGraphicAttributeSet() const { return _attr; }
  void SetGraphicAttributeSet(const QorGraphicAttributeSet& iAttributes);
  void SetColor(int iIndex) { _attr.SetColor(iIndex); }
  void SetColorRGBA(int iRed, int iGreen, int iBlue, int iAlpha = 255) { _attr.SetColorRGBA(iRed, iGreen, iBlue, iAlpha); }
  void SetInheritanceMode(int iMode) { _attr.SetInheritanceMode(iMode); }
  void SetThickness(int iThickness) { _attr.SetThickness(iThickness); }
  void SetLineType(int iLineType) { _attr.SetLineType(iLineType); }

  // Show mode: (1, 0) hidden, (0, 0) shown. A hidden representation and its subtree are not drawn.
  void SetShowMode(int iHidden, int iReserved = 0);
  int GetShowMode() const { return _attr.IsHidden(); }
  int IsHidden() const { return _attr.IsHidden(); }
  // Pick mode: 1 pickable, 0 not.
  void SetPickMode(int iPickable) { _pick = iPickable; }
  int GetPickMode() const { return _pick; }
  // Highlight (1 on, 0 off) and preselection looks; a look applies to the whole subtree.
  void SetHighlightMode(int iOn, int iReserved = 0) { _highlight = iOn ? 1 : 0; }
  int GetHighlightMode() const { return _highlight; }
  void SetPreselectMode(int iOn) { _preselect = iOn ? 1 : 0; }
  int GetPreselectMode() const { return _preselect; }
  // Recorded flags: constraints shown (constraint events), constraint diagnosis (sketch check mode).
  void SetConstraintsShown(int iOn) { _constraints = iOn; }
  int GetConstraintsShown() const { return _constraints; }
  void SetCheckMode(int iOn) { _checkMode = iOn; }
  int GetCheckMode() const { return _checkMode; }

  // Parents: the bags holding it (owning) and the parents recorded with AddParent (not owning), in the
  // order they were made.
  int GetParentCount() const { return int(_parents.size()); }
  QorRep* GetParent(int iPosition) const;
  QorRep* GetFirstParent() const { return _parents.empty() ? nullptr : _parents.front().rep; }
  QorRep* GetLastParent() const { return _parents.empty() ? nullptr : _parents.back().rep; }
  // Records iParent as a parent without making it a child of iParent (paths climb through it).
  void AddParent(QorRep* iParent);
  void RemoveParent(QorRep* iParent);
  int OwningParentCount() const;

  // Children (bags and composite representations).
  int GetChildCount() const { return int(_children.size()); }
  QorRep* GetChild(int iPosition) const;
  // 1 when iRep is a child of this representation.
  int HasChild(const QorRep* iRep) const;

  // The represented object.
  const QorModelIdentificator& GetModelIdentificator() const { return _ident; }
  void SetModelIdentificator(const QorModelIdentificator& iIdent);
  int HasModelIdentificator() const { return _ident.IsSet(); }

  // 3D representations draw in space, 2D ones in a plane (a 2D viewer, or a 3D plane through Qor2DTo3DRep).
  virtual int Is3D() const { return 0; }
  virtual int Is2D() const { return 0; }

  // Keeping visualisation extension (set by the extension).
  QorExtIVisu* GetKeeper() const { return _keeper; }
  void SetKeeper(QorExtIVisu* iKeeper) { _keeper = iKeeper; }

  // Drawing: the representation gives its primitives to the collector (library use).
  virtual void Collect(QorVisCollector& ioCollector) const;

protected:
  // Child management for bags and composite representations. AttachChild takes its own reference on
  // iChild and makes this representation its owning parent; DetachChild undoes it and answers 1 when
  // iChild was a child (the existence reference then belongs to the caller).
  int AttachChild(QorRep* iChild);
  int DetachChild(QorRep* iChild);
  // Gives every child to the collector.
  void CollectChildren(QorVisCollector& ioCollector) const;

private:
  struct ParentLink {
    QorRep* rep;
    bool owning;
  };
  void DropChildren();
  void LeaveParents();

  QorGraphicAttributeSet _attr;
  QorModelIdentificator _ident;
  std::vector<ParentLink> _parents;
  std::vector<QorRep*> _children;        // one reference each
  std::vector<QorRep*> _recordedChildren; // reps that recorded this one with AddParent
  QorExtIVisu* _keeper = nullptr;
  int _pick = 1;
  int _highlight = 0;
  int _preselect = 0;
  int _constraints = 0;
  int _checkMode = 0;
  bool _destroyed = false;
};
#pragma GCC visibility pop
