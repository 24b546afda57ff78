#pragma once
// Base of visualisation extensions. A derived class overrides BuildRep (a new representation, null
// allowed) and binds itself to a visualisation interface with QOR_TIE (QorI3DGeoVisu, QorI2DGeoVisu or
// one derived from QorIVisu).
//
// Caching: GetRep keeps the representation BuildRep made, sets its model identificator to the extended
// object unless BuildRep set one, hides it when the object's graphic properties say so, gives it the look of
// a product instance (QorVisApplyProductLook), and subscribes to
// the object's model events (QorIModelEvents) and redraw requests. A QorModify, QorCreate or redraw event
// delivered for the object (or propagated from an object connected below it) unreferences the
// representation; a QorDelete of the object destroys it; the constraint events set the recorded
// "constraints shown" flag. The modify signal of a dialog agent ("QorAgentModified" published by the agent)
// unreferences it too. Viewers rebuild what they show on their next Draw.
//
// Ownership: the kept representation belongs to the extension; UnreferenceRep destroys it unless a bag
// holds it (the bag then owns it).
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorImplementationAdapter.h"

class QorRep;
class QorRepPath;

class QorExtIVisu : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorExtIVisu)
public:
  QorExtIVisu();
  ~QorExtIVisu() override;

  virtual QorRep* GiveRep();
  virtual QorRep* GetRep();
  // The base builds nothing.
  virtual QorRep* BuildRep();
  virtual void ModifyRep();
  virtual void UnreferenceRep();
  virtual QorRepPath* BuildRepPath();
  // Sets the highlight look on iRep (the kept representation when null).
  virtual HRESULT BuildHighlightLook(QorRep* iRep);
  // Reacts to a model event as described above; iRep is the kept representation.
  virtual HRESULT DecodeGraphic(QorNotification* iEvent, QorRep* iRep);

  // Number of representations built through GetRep (tests and traces).
  int GetBuildCount() const { return _builds; }

  // Called by a kept representation that is destroyed by someone else.
  void ForgetRep(QorRep* iRep);

private:
  void Subscribe();
  void Unsubscribe();
  void OnEvent(QorCallbackEvent iName, QorNotification* iEvent);

  QorRep* _rep = nullptr;
  bool _borrowed = false;             // kept by another extension: one reference held here
  QorBaseUnknown* _object = nullptr;  // the extended object, recorded at the first build (not held)
  QorCallback _eventId = 0, _redrawId = 0, _agentId = 0;
  int _builds = 0;
  bool _inBuild = false;
};

// The look a product instance asks for (QorIAsmGraphicProperties): show state 0 hides iRep; a colour set on
// the instance is imposed on iRep's subtree, with its opacity when one was given. Nothing for other objects.
void QorVisApplyProductLook(QorBaseUnknown* iObject, QorRep* iRep);

// Clears the model identificator of every live representation naming iObject (its implementation).
// Called when the object goes.
void QorVisForgetObject(QorBaseUnknown* iObject);
#pragma GCC visibility pop
