// Tool insertion plugs: links at the ends of a tool's sheet-metal chain.
#include "QorIShmToolInOutPlugs.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorIShmFeature.h"
#include "QorIShmMember.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Keeps the attribute links between a mechanical tool and the features at the ends of its
// sheet-metal chain. An insertion comes in through UpdateAfterInsertion, which links inputs and
// outputs next to neighbours that are not members and then calls the virtual
// SpecialUpdateAfterInsertion for the folded output. The variant for ShmTool extends that hook.
// Separately, SetBehaviour records the plug kind of a new ShmTool and lets UpdateIfEmpty connect
// the outputs straight to the inputs while the tool has no children.
QOR_IMPLEMENT_INTERFACE(QorIShmToolInOutPlugs, QorBaseUnknown, "{6B1D4E27-93A5-4C8F-B2E0-5F7A1C39D846}", "SheetModeler")

class QorEShmToolInOutPlugs : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmToolInOutPlugs)
public:
  virtual int UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iInserted,
                                   const QorISpecObject_var& iNext);
  virtual int SetBehaviour(int iBehaviour);
  virtual int UpdateIfEmpty();
  virtual int SpecialUpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iInserted,
                                          const QorISpecObject_var& iNext);

protected:
  QorISpecObject_var Tool() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorEShmToolInOutPlugs, QorExtensionAdapter, QorKindCodeExtension, "MechanicalTool", "SheetModeler")
QOR_TIE(QorIShmToolInOutPlugs, QorEShmToolInOutPlugs)

class QorEShmGenToolInOutPlugs : public QorEShmToolInOutPlugs {
  QOR_DECLARE_CLASS(QorEShmGenToolInOutPlugs)
public:
  int SpecialUpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iInserted,
                                  const QorISpecObject_var& iNext) override;
  virtual int GetShapeFeatures(QorListValQorISpecObject_var& oFeatures);
};
QOR_IMPLEMENT_CLASS(QorEShmGenToolInOutPlugs, QorEShmToolInOutPlugs, QorKindCodeExtension, "ShmTool", "SheetModeler")
QOR_TIE(QorIShmToolInOutPlugs, QorEShmGenToolInOutPlugs)
QOR_TIE(QorIMfShapeAccess, QorEShmGenToolInOutPlugs)

namespace {
bool LinkedTo(const QorISpecAttribute_var& iTarget, const QorISpecAttribute_var& iSource)
{
  // GetLinkedAttribute returns a counted reference, which the temporary handle adopts and
  // releases.
  return QorISpecAttribute_var(iTarget->GetLinkedAttribute(), QorAdopt) == iSource;
}
}  // namespace

// Pass 0 treats the previous feature and the input attributes, pass 1 the next feature and the
// output attributes. The tool and the inserted feature carry each attribute under the same name,
// so one name finds both ends of a link.
int QorEShmToolInOutPlugs::UpdateAfterInsertion(const QorISpecObject_var& iPrevious,
                                                const QorISpecObject_var& iInserted, const QorISpecObject_var& iNext)
{
  QorShmTraceFrame frame("QorEShmToolInOutPlugs::UpdateAfterInsertion");
  QorISpecObject_var tool = Tool();
  for (int pass = 0; pass < 2; ++pass) {
    const QorISpecObject_var& neighbour = pass == 0 ? iPrevious : iNext;
    // Links are needed where the sheet-metal chain begins or ends. A missing neighbour, or one
    // that is itself a member, leaves that side as it is.
    if (!neighbour || QorShmOffers(neighbour, IID_QorIShmMember)) continue;
    const int quality = pass == 0 ? 1 : 2;
    const QorUnicodeString* names[3] = {pass == 0 ? &Keys::strShmRI_UMFD : &Keys::strShmRO_UMFD,
                                        pass == 0 ? &Keys::strShmRI_UMFP : &Keys::strShmRO_UMFP,
                                        pass == 0 ? &Keys::strShmRI_FP : &Keys::strShmRO_FP};
    for (const QorUnicodeString* name : names) {
      QorISpecAttribute_var onTool = QorShmAttr(tool, *name);
      if (!onTool) {
        // The tool gets the attribute on first use, with quality 1 for an input and 2 for an
        // output. The inserted feature must already have its own, otherwise the method raises.
        onTool = QorISpecAttribute_var(tool->AddAttribute(*name, 23, quality), QorAdopt);
        if (!onTool) QOR_SHM_RAISE();
      }
      QorISpecAttribute_var onInserted = QorShmAttr(iInserted, *name);
      if (!onInserted) QOR_SHM_RAISE();
      // Input pass: the inserted feature reads the tool; output pass: the tool reads the feature.
      const QorISpecAttribute_var& j = pass == 0 ? onInserted : onTool;
      const QorISpecAttribute_var& h = pass == 0 ? onTool : onInserted;
      // An existing correct link is not set again, so repeating the call with the same features
      // changes nothing here.
      if (LinkedTo(j, h)) {
        if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), " NOTHING TO DO");
      } else {
        if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), " to UPDATE ");
        j->Link(h, 0);
      }
    }
  }
  // The hook runs after both passes, and its return code becomes that of the whole update.
  const int rc = SpecialUpdateAfterInsertion(iPrevious, iInserted, iNext);
  frame.Done();
  return rc;
}

int QorEShmToolInOutPlugs::SpecialUpdateAfterInsertion(const QorISpecObject_var&, const QorISpecObject_var&,
                                                       const QorISpecObject_var& iNext)
{
  // When the next feature is not a sheet-metal one, the chain ends at the inserted feature, and
  // the tool's folded output must no longer keep its former value.
  if (iNext && !QorShmOffers(iNext, IID_QorIShmFeature)) {
    if (QorISpecAttribute_var out = QorShmAttr(Tool(), Keys::strShmRO_FD)) {
      QorShmTraceNote("QorEShmToolInOutPlugs::UpdateAfterInsertion - UNSET TO DO");
      out->Unset();
    }
  }
  return 0;
}

// The behaviour can be recorded once, on a ShmTool: a second call raises because InOutPlugsKind
// already exists. Other tools return 0 unchanged, but the value 2 is refused for them too, since
// it is tested first.
int QorEShmToolInOutPlugs::SetBehaviour(int iBehaviour)
{
  QorShmTraceFrame frame("QorEShmToolInOutPlugs::SetBehaviour");
  if (iBehaviour == 2) QOR_SHM_RAISE();
  QorISpecObject_var tool = Tool();
  if (!tool->IsSubTypeOf(Keys::strShmTool)) {
    frame.Done();
    return 0;
  }
  if (QorShmAttr(tool, Keys::InOutPlugsKind)) QOR_SHM_RAISE();
  QorShmEasyObject(tool)._SetInteger_(Keys::InOutPlugsKind, iBehaviour);
  const int rc = UpdateIfEmpty();
  frame.Done();
  return rc;
}

int QorEShmToolInOutPlugs::UpdateIfEmpty()
{
  QorShmTraceFrame frame("QorEShmToolInOutPlugs::UpdateIfEmpty");
  QorISpecObject_var tool = Tool();
  QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(tool));
  // A tool with children gets its outputs from them, so the direct links are made for an empty
  // one.
  if (!tool->IsSubTypeOf(Keys::strShmTool) || (descendants && descendants->GetChildrenCount() > 0)) {
    frame.Done();
    return 0;
  }
  QorShmTraceNote("QorEShmToolInOutPlugs::UpdateIfEmpty - Check InOut Links");
  // Kind 1 asks for outputs that pass the inputs through; with another kind the empty tool stays
  // unlinked.
  if (QorShmEasyObject(tool)._GetInteger_(Keys::InOutPlugsKind) != 1) {
    frame.Done();
    return 0;
  }
  QorListValQorISpecAttribute_var in, out;
  QorShmProcAttr(tool, 0).ListINAttributes(in);
  QorShmProcAttr(tool, 0).ListOUTAttributes(out);
  // The lists count from 1 and are paired by position up to the shorter one. With three outputs
  // and two inputs, out[1] and out[2] are linked and out[3] is left alone.
  for (int i = 1; i <= out.Size() && i <= in.Size(); ++i) {
    // An output that already has a value keeps it.
    if (out[i]->IsValuated()) continue;
    QorShmTraceNote("QorEShmToolInOutPlugs::UpdateIfEmpty - 1 SPA");
    out[i]->Link(in[i], 0);
  }
  frame.Done();
  return 0;
}

int QorEShmGenToolInOutPlugs::SpecialUpdateAfterInsertion(const QorISpecObject_var& iPrevious,
                                                          const QorISpecObject_var& iInserted,
                                                          const QorISpecObject_var& iNext)
{
  const int rc = QorEShmToolInOutPlugs::SpecialUpdateAfterInsertion(iPrevious, iInserted, iNext);
  // A member that is not a sheet-metal feature is an adapted part-design feature, whose result
  // lies under ResultOUT. When it is inserted last, the folded output of the tool has to read that
  // result.
  if (!iNext && QorShmOffers(iInserted, IID_QorIShmMember) && !QorShmOffers(iInserted, IID_QorIShmFeature)) {
    QorISpecAttribute_var out = QorShmAttr(Tool(), Keys::strShmRO_FD);
    QorISpecAttribute_var last = QorShmAttr(iInserted, Keys::ResultOUT);
    if (out && last) {
      QorShmTraceNote("QorEShmGenToolInOutPlugs::UpdateAfterInsertion - Adapted PDF Feature Inserted As Last in ShmTool");
      out->Link(last, 0);
    }
  }
  return rc;
}

int QorEShmGenToolInOutPlugs::GetShapeFeatures(QorListValQorISpecObject_var& oFeatures)
{
  // Earlier content is dropped; the answer is a single entry, the father of the tool's father.
  oFeatures.RemoveAll();
  oFeatures.Append(QorShmFather(QorShmFather(Tool())));
  return 0;
}
