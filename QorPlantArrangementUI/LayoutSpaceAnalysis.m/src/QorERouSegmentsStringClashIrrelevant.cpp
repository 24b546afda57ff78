// Clash irrelevance of segments strings: a clash between a run and the product at the other end of one of
// its connections, or a part placed on the run, is expected.
#include "LayoutSpaceAnalysisTraces.h"
#include "QorArrProductServices/QorArrPartCtrUtilities.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouPartConnection.h"
#include "QorIRouProduct.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorIntCollision/QorIClashIrrelevant.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorProductStructure/QorIProduct.h"

// Extension of a segments string that answers whether a clash with another object is to be
// ignored. It looks first at the run's connections, then at the parts placed on it, and supplies a
// reason text with a positive answer.
class QorERouSegmentsStringClashIrrelevant : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorERouSegmentsStringClashIrrelevant)
public:
  QorERouSegmentsStringClashIrrelevant() { HixSpaceAnl(1).TraPrint(1, "<-> QorERouSegmentsStringClashIrrelevant()"); }
  ~QorERouSegmentsStringClashIrrelevant() override
  {
    HixSpaceAnl(1).TraPrint(1, "<-> ~QorERouSegmentsStringClashIrrelevant()");
  }

  // Returns 1 when the clash is expected, else 0. A null iOther, or an object that is no segments
  // string, skips both searches and gives 0.
  int IsClashIrrelevant(const QorBaseUnknown_var& iOther, QorUnicodeString& oReason)
  {
    HixSpaceAnl(2).TraPrint(2, "-> QorERouSegmentsStringClashIrrelevant::IsClashIrrelevant");
    // A single blank is the reason for a clash that stays relevant; Explain replaces it otherwise.
    oReason = QorUnicodeString(" ");
    int answer = 0;
    try {
      QorIRouSegmentsString_var self(GetImpl());
      QorBaseUnknown* other = iOther ? iOther->GetImpl() : nullptr;
      QorListValQorIRouConnection_var connections;
      if (self && other) self->ListNetworkConnections(connections);
      QorBaseUnknown_var found;
      // Stops at the first connection that has the other product as master or slave. Elements that
      // are not network connections are passed over.
      for (int i = 1; i <= connections.Size() && !found; ++i) {
        QorIRouNetworkConnection_var c(static_cast<QorBaseUnknown*>(connections[i]));
        if (!c) continue;
        QorIProduct_var master, slave;
        c->GetMasterProduct(master);
        // The master is tested first. The else branch uses the comma operator to fetch the slave
        // just before comparing it, so the slave is not queried when the master already matches.
        if (Same(master, other)) found = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(c));
        else if (c->GetSlaveProduct(slave), Same(slave, other)) found = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(c));
      }
      if (found) {
        answer = 1;
        // The tests run in order and the first interface that fits names the message: branch, end,
        // then part. Any other connection leaves a null key and gets the fixed text.
        const char* key = QorIRouBranchConnection_var(found) ? "BranchConnection"
                          : QorIRouEndConnection_var(found)  ? "EndConnection"
                          : QorIRouPartConnection_var(found) ? "PartConnection"
                                                             : nullptr;
        Explain(key, "Master/Slave connection", oReason);
      } else if (self && other) {
        QorListValQorBaseUnknown_var products, subObjects, connectors;
        // Reached when no connection matched. A part counts as placed on the run when one of the
        // subobjects it is placed on has this segments string as parent.
        QorArrPartCtrUtilities::ListPlacementObjects(iOther, products, subObjects, connectors);
        for (int i = 1; i <= subObjects.Size(); ++i) {
          QorIRouSubObject_var sub(subObjects[i]);
          QorIRouProduct_var owner;
          if (sub) sub->Parent(owner);
          QorIRouSegmentsString_var run(static_cast<QorBaseUnknown*>(owner));
          // Compares implementations, so a part placed on a different run does not count.
          if (run && Same(run, GetImpl())) {
            answer = 1;
            Explain("PartOnRun", nullptr, oReason);
            break;
          }
        }
      }
    } catch (QorError* error) {
      // The error is flushed and not passed on. The answer set so far is returned, so an error
      // raised while building the reason still leaves 1.
      HixSpaceAnl(2).TraPrint(2, "    ERROR IN: QorERouSegmentsStringClashIrrelevant::IsClashIrrelevant");
      error->Flush();
    }
    HixSpaceAnl(2).TraPrint(2, "<- QorERouSegmentsStringClashIrrelevant::IsClashIrrelevant");
    return answer;
  }

private:
  static bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
  // The catalogue's message of iKey (kept when empty); iText without a key.
  static void Explain(const char* iKey, const char* iText, QorUnicodeString& ioReason)
  {
    // The catalogue is loaded before the key is looked at, so a failed load replaces even the
    // fixed text. The caller's answer does not depend on it.
    QorMsgCatalog catalog;
    if (FAILED(catalog.LoadMsgCatalog("QorERouSegmentsStringClashIrrelevant"))) {
      ioReason = QorUnicodeString("LoadMsgCatalog failed");
      return;
    }
    if (!iKey) {
      ioReason = QorUnicodeString(iText);
      return;
    }
    QorUnicodeString message = catalog.BuildMessage(iKey);
    // An empty message leaves the reason as the caller set it, here the blank.
    if (message.GetLengthInChar() > 0) ioReason = message;
  }
};
// Attaches the class to segments strings as a data extension, which is why GetImpl() above is
// queried for QorIRouSegmentsString.
QOR_IMPLEMENT_CLASS(QorERouSegmentsStringClashIrrelevant, QorBaseUnknown, QorKindDataExtension,
                    "RoutableSegmentsString", "QorPlantArrangementUI")
QOR_TIE(QorIClashIrrelevant, QorERouSegmentsStringClashIrrelevant)
