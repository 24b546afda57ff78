// Automatic features: their generated features, folded component and result behaviours; the axis request
// gathered from the generated features; and their update and build.
#include "QorIShmToolInOutPlugs.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmUpdateError.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "Kernbase/QorDictionary.h"

#include <memory>

using Keys = QorShmPrivateStringDefs;

// Serves an automatic feature through its folded component, which lists the generated features,
// holds the generated tool and carries the plug behaviour. Calls start at
// QorIShmFeature::GetComponent and go on to that component, so a feature without one ends in a
// raise wherever the component is needed. Setting a behaviour writes its kind on the component and
// links the OUT attribute of a view to its IN. The axis request is passed on to the generated
// features and their answers are joined. An update marks a stale generator, runs the inherited
// update and then updates the tool, while a build prunes relays.
class QorEShmAutoFeature : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmAutoFeature)
public:
  // Asks the folded component for its results by interface name. A component that is null or not
  // generative raises, and the list is emptied before the error goes on, so a caller that catches
  // it finds no partial list.
  virtual HRESULT ListGeneratedFeatures(const char* iInterfaceName, QorListValQorISpecObject_var& oFeatures);
  virtual int GetFoldedComponent(QorISpecObject_var& oComponent);
  virtual HRESULT SetGeometricalBehaviour(int iGeneratorBehaviour, int iToolBehaviour);
  virtual QorISpecObject_var GetGeneratedTool();
  virtual int SetGeneratorBehaviour(int iBehaviour);
};
QOR_IMPLEMENT_CLASS(QorEShmAutoFeature, QorExtensionAdapter, QorKindCodeExtension, "ShmEvolutive", "SheetModeler")
QOR_TIE(QorIShmAutoFeature, QorEShmAutoFeature)

HRESULT QorEShmAutoFeature::ListGeneratedFeatures(const char* iInterfaceName, QorListValQorISpecObject_var& oFeatures)
{
  QorShmTraceFrame frame("QorEShmAutoFeature::ListGeneratedFeatures");
  try {
    QorIShmFeature_var feature(GetImpl());
    if (!feature) QOR_SHM_RAISE();
    QorISpecObject_var component;
    feature->GetComponent(QorShmViewFolded, component);
    // GetComponent leaves the component null when its attribute has no value; the handle is then
    // null too and the test below raises.
    QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(component));
    if (!generator) QOR_SHM_RAISE();
    generator->ListResults(iInterfaceName, oFeatures);
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    oFeatures = QorListValQorISpecObject_var();
    throw;
  }
  frame.Done();
  return S_OK;
}

// The returned 0 says nothing about the component: GetComponent succeeds with a null handle when
// the attribute is empty. Callers have to test oComponent themselves, as SetGeneratorBehaviour
// does.
int QorEShmAutoFeature::GetFoldedComponent(QorISpecObject_var& oComponent)
{
  QorIShmFeature_var feature(GetImpl());
  if (!feature) QOR_SHM_RAISE();
  feature->GetComponent(QorShmViewFolded, oComponent);
  return 0;
}

// Goes from the feature to its folded component, then to the object held by the component's
// strShmGeneratedTool attribute. A missing attribute or an empty one raises, so a returned tool is
// not null and SetGeometricalBehaviour tests just its interface.
QorISpecObject_var QorEShmAutoFeature::GetGeneratedTool()
{
  QorISpecObject_var component;
  GetFoldedComponent(component);
  QorISpecAttribute_var a = QorShmAttr(component, Keys::strShmGeneratedTool);
  if (!a) QOR_SHM_RAISE();
  QorISpecObject_var tool = QorShmHeld(a);
  if (!tool) QOR_SHM_RAISE();
  return tool;
}

// The generator comes first: if it refuses its behaviour, the raise leaves before the tool is
// fetched or changed. The answer returned is the one the tool gives to SetBehaviour.
HRESULT QorEShmAutoFeature::SetGeometricalBehaviour(int iGeneratorBehaviour, int iToolBehaviour)
{
  QorShmTraceFrame frame("QorEShmAutoFeature::SetGeometricalBehaviour");
  HRESULT answer = S_OK;
  try {
    SetGeneratorBehaviour(iGeneratorBehaviour);
    QorIShmToolInOutPlugs_var tool(static_cast<QorBaseUnknown*>(GetGeneratedTool()));
    if (!tool) QOR_SHM_RAISE();
    answer = tool->SetBehaviour(iToolBehaviour);
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    throw;
  }
  frame.Done();
  return answer;
}

// Decides view by view whether the component passes its input straight to its output. With
// behaviour 1 the OUT of all four views is linked to its IN; with behaviour 2 the folded OUT stays
// unlinked and the other three are linked. Behaviour 0 is refused.
int QorEShmAutoFeature::SetGeneratorBehaviour(int iBehaviour)
{
  QorShmTraceFrame frame("QorEShmAutoFeature::SetGeneratorBehaviour");
  try {
    if (iBehaviour == 0) QOR_SHM_RAISE();
    QorISpecObject_var component;
    GetFoldedComponent(component);
    if (!component) QOR_SHM_RAISE();
    // The presence of the attribute is tested, not its value. Once the component has it, a further
    // call raises, even with the same behaviour.
    if (QorShmAttr(component, Keys::InOutPlugsKind)) {
      QorShmTraceNote("QorEShmAutoFeature::SetGeneratorBehaviour - Base Restriction ZEB2 !!!!!!!!!");
      QOR_SHM_RAISE();
    }
    // Every view is checked before the behaviour and the first link are written.
    struct Pass {
      QorISpecAttribute_var in, out;
      // True when OUT has to be linked to IN in this view; false for the folded view under
      // behaviour 2.
      bool through;
    };
    std::vector<Pass> passes;
    QorShmProcAttr attributes(component, 0);
    for (QorShmViewKind view : {QorShmViewFolded, QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
      Pass p{QorShmAttr(component, attributes.GetINAttrName(view)), QorShmAttr(component, attributes.GetOUTAttrName(view)),
             !(view == QorShmViewFolded && iBehaviour == 2)};
      if (!p.in || !p.out) QOR_SHM_RAISE();
      QorISpecAttribute_var linked(p.out->GetLinkedAttribute(), QorAdopt);
      // A view to be passed through accepts an OUT that has no value or is already linked to its
      // own IN; a value from elsewhere would be lost by linking, so it raises. A view not passed
      // through refuses an OUT linked to anything, but accepts a value that comes without a link.
      if (p.through) {
        if (p.out->IsValuated() && linked != p.in) {
          QorShmTraceNote("QorEShmAutoFeature::SetGeneratorBehaviour - 1ere Restriction ZEB2 !!!!!!! ");
          QOR_SHM_RAISE();
        }
      } else if (linked) {
        QorShmTraceNote("QorEShmAutoFeature::SetGeneratorBehaviour - 2eme Restriction ZEB2 !!!!!!! ");
        QOR_SHM_RAISE();
      }
      passes.push_back(p);
    }
    QorShmEasyObject(component)._SetInteger_(Keys::InOutPlugsKind, iBehaviour);
    for (Pass& p : passes) {
      // An OUT with a value got past the check above because it is already linked to its IN, so
      // linking it again is skipped.
      if (!p.through || p.out->IsValuated()) continue;
      p.out->Link(p.in, 0);
      QorShmTraceNote("QorEShmAutoFeature::SetGeneratorBehaviour - SetSpecAttribute OK");
    }
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    throw;
  }
  frame.Done();
  return 0;
}

// ---------------------------------------------------------------------------------------------
class QorEShmEvolutiveAxis : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmEvolutiveAxis)
public:
  // Joins the axes of the generated features, in the order of their list. oAxes is not emptied
  // first: with one axis already in it, and two features answering two and one, it ends with four.
  // An object that is not an automatic feature adds nothing and still returns 0.
  virtual HRESULT GetAdditionalAxis(const QorUnicodeString& iRequest, QorListPtr<QorMathLine>& oAxes);
};
QOR_IMPLEMENT_CLASS(QorEShmEvolutiveAxis, QorExtensionAdapter, QorKindCodeExtension, "ShmEvolutive", "SheetModeler")
QOR_TIE(QorIGenFeatureRequest, QorEShmEvolutiveAxis)

HRESULT QorEShmEvolutiveAxis::GetAdditionalAxis(const QorUnicodeString& iRequest, QorListPtr<QorMathLine>& oAxes)
{
  QorShmTraceEntry("-> QorEShmEvolutiveAxis::GetAdditionalAxis");
  QorListValQorISpecObject_var generated;
  if (QorIShmAutoFeature_var automatic{GetImpl()})
    automatic->ListGeneratedFeatures(QorIGenFeatureRequest::ClassName(), generated);
  for (int i = 1; i <= generated.Size(); ++i) {
    QorIGenFeatureRequest_var request(static_cast<QorBaseUnknown*>(generated[i]));
    QorListPtr<QorMathLine> lines;
    // The lines list is new for each feature, so whatever a feature put there before answering
    // with a non-zero code is dropped.
    if (request && request->GetAdditionalAxis(iRequest, lines) == 0)
      for (int j = 1; j <= lines.Size(); ++j) oAxes.Append(lines[j]);
  }
  QorShmTraceExit("<- QorEShmEvolutiveAxis::GetAdditionalAxis");
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The specification behaviour of automatic features: the update also updates the generated tool, a
// build drops the relays nothing uses any more; other errors become the feature's update error.
class QorEShmEvolutive : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShmEvolutive)
public:
  int Update(const QorIDomain_var& iDomain) override;
  int Build() override;
  virtual QorISpecObject_var GetGeneratedTool();

private:
  void RebuildGeneratorIfChanged();
};
QOR_IMPLEMENT_CLASS(QorEShmEvolutive, QorMfShapeFeature, QorKindDataExtension, "ShmEvolutive", "SheetModeler")
QOR_TIE(QorISpecObject, QorEShmEvolutive)

namespace {
// Leaves by an exception on both paths. The caught error is attached to the feature's own update
// error, which is thrown in its place; when the feature cannot carry one, the caught error itself
// goes on.
[[noreturn]] void ThrowUpdateError(QorError* iCaught, const QorBaseUnknown* iFeature, const QorISpecObject_var& iSickTool)
{
  QorIShmUpdateError_var carrier(const_cast<QorBaseUnknown*>(iFeature));
  QorMfErrUpdate* update = carrier ? carrier->SetUpdateError(iCaught) : nullptr;
  if (!update) throw iCaught;
  // Update passes the tool here when the tool itself is in error; Build passes null, so its errors
  // name no sick feature.
  if (iSickTool) {
    QorShmTraceException("QorEShmEvolutive::Update - Tool is Sick");
    update->AddSickFeature(iSickTool);
  }
  update->Throw(__FILE__, __LINE__);
}
}  // namespace

// Takes the same path as the automatic feature's own method, but reaches the component through
// QorIShmAutoFeature because this class is a separate extension. Each missing link raises, so
// Update can call the tool without a test.
QorISpecObject_var QorEShmEvolutive::GetGeneratedTool()
{
  QorIShmAutoFeature_var automatic(GetImpl());
  if (!automatic) QOR_SHM_RAISE();
  QorISpecObject_var component;
  automatic->GetFoldedComponent(component);
  QorISpecAttribute_var a = QorShmAttr(component, Keys::strShmGeneratedTool);
  if (!a) QOR_SHM_RAISE();
  QorISpecObject_var tool = QorShmHeld(a);
  if (!tool) QOR_SHM_RAISE();
  return tool;
}

// The generator, aggregated under the feature, reads the feature's own values (a wall's side, a wall on
// edge's angle or bend) while the engine never counts a father among an object's dependencies. When the
// feature changed since its own last build and since the generator's, whatever the path (a setter, undo,
// redo), the generator is marked out of date; a feature not changed leaves its generator as built.
void QorEShmEvolutive::RebuildGeneratorIfChanged()
{
  QorBaseUnknown* self = GetImpl();
  const unsigned long long changed = QorSpecGetChangeStamp(self);
  // Take a change stamp of 12. A feature built at 12 returns here. A feature built at 10 with a
  // generator built at 8 marks the generator, while a generator built at 15 has already seen the
  // change and is left alone.
  if (changed <= QorSpecGetBuildStamp(self)) return;
  QorISpecObject_var generator;
  if (QorIShmAutoFeature_var automatic{self}) automatic->GetFoldedComponent(generator);
  if (generator && changed > QorSpecGetBuildStamp(generator)) generator->SetUpToDate(0);
}

// Order matters: fetch the tool, clear the old error, mark the generator, update the feature, then
// update the tool with the same domain. Cycle and relaunch errors pass through unchanged; other
// QorError exceptions go to ThrowUpdateError.
int QorEShmEvolutive::Update(const QorIDomain_var& iDomain)
{
  QorShmTraceFrame frame("QorEShmEvolutive::Update");
  QorISpecObject_var tool;
  try {
    QorShmTraceNote("QorEShmEvolutive::Update .......................");
    QorIShmUpdateError_var errors(GetImpl());
    // Fetched before the old error is cleared. If this raises, the earlier update error is still
    // in place and tool is null, so the handler names no sick tool.
    tool = GetGeneratedTool();
    if (errors) errors->UnsetUpdateError();
    // Has to come before the two updates below; marked after them, the generator would wait for
    // another update to take in the change.
    RebuildGeneratorIfChanged();
    // The class name selects the inherited version; a plain Update call would enter this method
    // again without end.
    QorMfMechanicalFeature::Update(iDomain);
    QorShmTraceObject("QorEShmEvolutive::Update - Update required for", tool);
    tool->Update(iDomain);
  } catch (QorMfErrUpdateCycle*) {
    QorShmTraceException("QorEShmEvolutive::Update - Cycle Error");
    // Handlers are tried in order, so this one and the next stand before the general QorError one.
    // The bare throw passes the same error on instead of wrapping it in the feature's update
    // error.
    throw;
  } catch (QorMfErrRelaunchUpdate*) {
    QorShmTraceException("QorEShmEvolutive::Update - ManageCornerRelieves");
    throw;
  } catch (QorError* caught) {
    QorShmTraceException(frame.Name());
    QorIUpdateError_var toolErrors(static_cast<QorBaseUnknown*>(tool));
    // A failure in the feature's own update leaves the tool out of the report; the tool is named
    // when it reports an error itself.
    ThrowUpdateError(caught, GetImpl(), toolErrors && toolErrors->IsInError() ? tool : QorISpecObject_var());
  } catch (...) {
    QorShmTraceException("QorEShmEvolutive::Update - Unspecified Error");
    throw;
  }
  frame.Done();
  return 0;
}

// A relay is dropped when its strThrough has no value and no object other than this feature refers
// to it. Relays that still lead somewhere are kept without looking at their users.
int QorEShmEvolutive::Build()
{
  QorShmTraceFrame frame("QorEShmEvolutive::Build");
  try {
    QorShmTraceNote("QorEShmEvolutive::Build .......................");
    QorISpecObject_var self(GetImpl());
    QorISpecAttribute_var relays = QorShmAttr(self, Keys::strRelays);
    if (!relays) QOR_SHM_RAISE();
    // The returned list belongs to this method and is freed by the unique_ptr. A null list is
    // treated as having no relays.
    std::unique_ptr<QorListValQorISpecObject_var> values(relays->ListValues());
    // Relays are gathered first and removed after the loop, so a raise on a later relay leaves the
    // attribute with all its values.
    std::vector<QorISpecObject_var> unused;
    for (int i = 1; values && i <= values->Size(); ++i) {
      QorISpecObject_var relay = (*values)[i];
      if (!relay) QOR_SHM_RAISE();
      QorISpecAttribute_var through = QorShmAttr(relay, Keys::strThrough);
      if (!through) QOR_SHM_RAISE();
      if (through->IsValuated()) continue;
      QorShmTraceNote("QorEShmEvolutive::Build - Relay Attribute Unset");
      std::unique_ptr<QorListValQorISpecAttribute_var> users(relay->InverseAttrLink(Keys::strISO.ToUtf8().c_str(), ""));
      // The automatic feature's own list is no use of the relay.
      int used = 0;
      for (int j = 1; users && j <= users->Size(); ++j)
        if (QorISpecObject_var((*users)[j]->GetOwner(), QorAdopt) != self) {
          if (!used) QorShmTraceObject("QorEShmEvolutive::Build - Attribute minimum used by",
                                       QorISpecObject_var((*users)[j]->GetOwner(), QorAdopt));
          ++used;
        }
      // A relay referred to by this feature and one other object has a count of 1 and stays; one
      // referred to by this feature alone has 0 and goes.
      if (!used) {
        QorShmTraceNote("QorEShmEvolutive::Build - Relay Attribute Not Used");
        unused.push_back(relay);
      }
    }
    for (const QorISpecObject_var& relay : unused) {
      QorShmTraceNote("QorEShmEvolutive::Build - Removing Relay");
      relays->RemoveValue(relay);
    }
    // Sent whether or not a relay was removed, and after the removals, so listeners see the final
    // list.
    if (QorIModelEvents_var events{GetImpl()}) events->Dispatch(new QorModify(GetImpl(), QorModify::ClassId(), 1));
  } catch (QorError* caught) {
    QorShmTraceException(frame.Name());
    ThrowUpdateError(caught, GetImpl(), QorISpecObject_var());
  }
  frame.Done();
  return 0;
}
