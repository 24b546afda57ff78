// Clash irrelevance: the interface and the question asked of both objects.
#include "QorIntCollision/QorIClashIrrelevant.h"

// Asks each of two objects in turn whether a clash with the other is irrelevant, and stops at the
// first yes, whose reason is passed on.
QOR_IMPLEMENT_INTERFACE(QorIClashIrrelevant, QorBaseUnknown, "{3B7E9C21-5D84-4A6F-9E12-C8A4F07D2B63}", "QorIntCollision")

int QorSiIsClashIrrelevant(QorBaseUnknown* iFirst, QorBaseUnknown* iSecond, QorUnicodeString& oReason)
{
  oReason = QorUnicodeString();
  if (!iFirst || !iSecond) return 0;
  const QorBaseUnknown_var first(iFirst), second(iSecond);
  for (const auto& [asked, other] : {std::pair{first, second}, std::pair{second, first}}) {
    QorIClashIrrelevant_var rule(asked);
    // Local, so text left by an object that answers no does not reach oReason.
    QorUnicodeString reason;
    if (rule && rule->IsClashIrrelevant(other, reason)) {
      oReason = reason;
      return 1;
    }
  }
  return 0;
}
