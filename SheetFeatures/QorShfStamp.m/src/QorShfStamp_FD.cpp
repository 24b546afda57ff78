// The folded build of the stamp: the punch's tool body pressed into the wall along the stamping axis.
// The formed sheet is the component's own result, the stamped wall its folded output and the scar (the
// trace on the wall) the result of the stamp's scar feature.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfStampPlacement.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorIRelief.h"
#include "QorIShmComponent.h"
#include "QorIStamp.h"
#include "QorShmJournalTools.h"
#include "QorShmTechnoStampingOperator.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include <memory>

namespace P = QorShfStampPlacement;

class QorShfStamp_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfStamp_FD)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfStamp_FD, QorShfFoldedBuild, QorKindDataExtension, "Stamp_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfStamp_FD)

int QorShfStamp_FD::Build()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    std::unique_ptr<QorTpkJournalList> booleanJournal, creationJournal;
    const double t = P::Thickness(c.feature);
    if (!(t > 0.0)) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Thickness <= 0.");
    QorIStamp_var stamp(static_cast<QorBaseUnknown*>(c.feature));
    QorISpecObject_var punchFeature;
    if (stamp) stamp->GetPunch(punchFeature);
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
    if (!punch) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : No Punch defined.");
    int type = 0;
    punch->GetType(type);
    const QorListValQorBaseUnknown_var punchBodies = QorMfGetResultBodies(punchFeature);
    QorBody_var punchBody(punchBodies.Size() == 1 ? dynamic_cast<QorBody*>(static_cast<QorBaseUnknown*>(punchBodies[1]))
                                                  : nullptr);
    if (!punchBody) QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the associated Punch...");
    QorMathPoint origin(0, 0, 0);
    QorMathDirection direction(1, 0, 0);
    punch->GetStampingAxis(origin, direction);
    if (direction.GetVector().Dot(direction.GetVector()) == 0.0)
      QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the Stamping Direction...");

    // The faces that open the stamp: the user's when chosen, else the punch's own.
    QorListValQorISpecObject_var openedFaces;
    punch->GetUserOpenedFaces(openedFaces);
    if (openedFaces.Size() == 0) punch->GetOpenedFaces(openedFaces);
    QorListPtrQorCell opened;
    for (int k = 1; k <= openedFaces.Size(); ++k)
      if (QorIMfBRep_var face{static_cast<QorBaseUnknown*>(openedFaces[k])}) {
        QorListPtr<QorCell> cells;
        face->GetCells(punchFeature, cells);
        opened.Append(cells);
      }
    QorISpecObject_var reliefFeature, scarFeature;
    if (stamp) stamp->GetRelief(reliefFeature);
    QorIRelief_var relief(static_cast<QorBaseUnknown*>(reliefFeature));
    double height = 0.0, radius = 0.0;
    punch->GetHeight(height);
    punch->GetRadius1(radius);
    QorIStamp_var owner(static_cast<QorBaseUnknown*>(QorShmFather(c.feature)));
    if (owner) owner->GetFoldedScar(scarFeature);
    QorISpecObject_var inputResult = FoldedResultIN();
    QorBody_var wall(inputResult ? QorMfGetResultBody(inputResult) : nullptr);
    if (!wall) QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the Body of the ResultIN...");

    c.OpenReport({{punchFeature, MfKeyNone()}}, 0);
    booleanJournal = std::make_unique<QorTpkJournalList>();
    creationJournal = std::make_unique<QorTpkJournalList>();
    QorGeoFactory_var factory(c.factory);
    QorShfPunchType kind = QorShfPunchType(type);
    auto* op = Hold(new QorShmTechnoStampingOperator(factory, kind, punchBody, wall, inputResult, direction, t, height,
                                                     opened, c.Journal(), booleanJournal.get(),
                                                     creationJournal.get(), relief, radius));
    if (op->Run() == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    QorBody* formed = TakeResult();
    if (!formed) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    QorMfDeleteScope(c.scopeContainer, c.feature);
    Store(c, formed, 1, 0);

    // The stamped wall: the folded output.
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    for (const QorISpecObject_var& input : {inputResult, punchFeature, c.feature}) {
      inputs.Append(input);
      keys.Append(MfKeyNone());
    }
    c.report->CreateProcReport(inputs, keys, 1, QorISpecObject_var());
    c.report->SetProcJournal(booleanJournal.release());
    QorBody* stamped = op->GetBooleanResult();
    if (!stamped) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    const QorISpecObject_var output = FoldedResultOUT();
    QorIGeometricalElement_var outputElement(static_cast<QorBaseUnknown*>(output));
    QorIGeometricalElement_var ownElement(static_cast<QorBaseUnknown*>(c.feature));
    if (outputElement && outputElement->GetScope() &&
        (!ownElement || outputElement->GetScope() != ownElement->GetScope()))
      QorMfDeleteScope(c.scopeContainer, output);
    Store(c, stamped, 0, 2, output);

    // The scar, tied to the formed sheet by one journal item.
    QorBody_var scar;
    op->GetScar(scar);
    if (!scar || !scarFeature) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    QorListValQorISpecObject_var self;
    QorListValQorUnicodeString selfKey;
    self.Append(c.feature);
    selfKey.Append(MfKeyNone());
    c.report->CreateProcReport(self, selfKey, 2, scarFeature);
    creationJournal.reset();
    QorListPtrQorGeometry from, to;
    QorShmJournalTools::GetFollowedCells(formed, from);
    QorShmJournalTools::GetFollowedCells(scar, to);
    if (QorTpkJournalList* journal = c.report->GetProcJournal()) journal->Report(23, from, to);
    QorShfCheckJournal(c.report->GetProcJournal(), scar, {{formed, 0}});
    c.report->StoreProcReport(scar, 1, 2, scarFeature);
  });
  QorShfBuildDone(Self());
  return 0;
}
