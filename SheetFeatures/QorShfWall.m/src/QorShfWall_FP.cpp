// The flat-pattern build of the wall: the wall's mapping fills its unmerged folded, unmerged flattened and
// flattened bodies and its transformations; the build stores the three bodies as the outputs of views 2,
// 3 and 1, each with its own journal.
#include "QorShfWallBuilds.h"

#include "QorShfTools.h"
#include "QorShmTraces.h"

#include "QorIShmComponent.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorIWall.h"

#include "Kernbase/QorDictionary.h"

QOR_IMPLEMENT_CLASS(QorShfWall_FP, QorMfShapeFeature, QorKindDataExtension, "Wall_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfWall_FP)

namespace {
struct ViewIO {
  QorISpecObject_var in, out;
  QorBody_var inBody;
  QorBody_var made;
  QorTpkJournalList* journal = nullptr;
};
}  // namespace

int QorShfWall_FP::Build()
{
  QorISpecObject_var self(GetImpl());
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(self));
  QorShfFlatRun run(factory);
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    if (!component) (new QorMfErrNullPointerAccess("QorIShmComponent"))->Throw(__FILE__, __LINE__);
    QorISpecObject_var folded;
    component->GetDual(folded);
    QorISpecObject_var wall = QorShmFather(self);
    QorIWall_var data(static_cast<QorBaseUnknown*>(wall));
    QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(wall));
    if (!data || !services) (new QorMfErrNullPointerAccess("QorIShmMapServices"))->Throw(__FILE__, __LINE__);

    QorBody_var foldedBody = QorShfSingleBody(folded);
    QorBody_var fourth(run.NewBody());
    QorTpkJournalList* fourthJournal = run.NewJournal();
    ViewIO io[3];
    const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
    for (int i = 0; i < 3; ++i) {
      component->GetResultIN(views[i], io[i].in);
      io[i].inBody = QorShfSingleBody(io[i].in);
      component->GetResultOUT(views[i], io[i].out);
      io[i].made = QorBody_var(run.NewBody());
      io[i].journal = run.NewJournal();
    }
    QorIShmMapListTransfo_var list;
    data->GetListTransfo(list);
    if (list) list->RemoveAllTransfos();
    QorIContainer_var container = c.container;
    services->FlatWall(container, foldedBody, io[0].inBody, io[1].inBody, io[2].inBody, io[0].made, io[0].journal,
                       io[1].made, io[1].journal, io[2].made, io[2].journal, fourth, fourthJournal, list);

    for (int i = 0; i < 3; ++i) {
      // An output the mapping left empty (no folded body to flatten) passes the view's input on, so that the
      // flat pattern of the features before stays.
      if (io[i].made->GetNumberOfDomains() == 0) {
        if (io[i].out) QorMfSetResultBodies(io[i].out, io[i].in ? QorMfGetResultBodies(io[i].in) : QorListValQorBaseUnknown_var());
        continue;
      }
      // Each output is checked against its view's input and the output before it (the folded body first).
      QorShfCheckJournal(io[i].journal, io[i].made, {{io[i].inBody, 1}, {i == 0 ? foldedBody : io[i - 1].made, i == 0 ? 1 : 0}});
      c.OpenReport({{io[i].in, MfKeyNone()}, {i == 0 ? folded : io[i - 1].out, MfKeyNone()}}, 0);
      c.report->GetProcJournal()->InsertJournal(io[i].journal);
      run.Keep(io[i].journal);
      HRESULT stored = E_FAIL;
      if (i == 0) {
        stored = c.report->StoreProcReport(io[i].made, 0, 2, io[i].out);
      } else {
        QorListValQorISpecObject_var previous;
        QorListValQorUnicodeString keys;
        previous.Append(io[i - 1].out);
        keys.Append(MfKeyNone());
        stored = c.report->StoreProcReport(io[i].made, previous, keys, 2, io[i].out);
      }
      if (FAILED(stored)) (new QorMfErrNullPointerAccess("Wall_FP: result not stored"))->Throw(__FILE__, __LINE__);
      run.Keep(io[i].made);
    }
    QorShfBuildDone(self);
  });
  return 0;
}
