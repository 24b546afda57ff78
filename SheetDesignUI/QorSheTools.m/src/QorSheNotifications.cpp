// The notifications of the sheet-metal panels, handles and translator.
#include "SheetDesignUI/QorSheTools.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Generates the class data and destructors of the notifications listed by QOR_SHE_NOTIFICATIONS,
// and passes a notification from a command to its father.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheNotification, QorNotification, QorKindClass, "QorNull", "SheetDesignUI")
QorSheNotification::~QorSheNotification() = default;

#define QOR_SHE_IMPLEMENT(C, Base)                                                 \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, Base, QorKindClass, "QorNull", "SheetDesignUI") \
  C::~C() = default;
// Mode is dropped; the parameter only lets the macro fit the list's two-argument entries.
#define QOR_SHE_IMPLEMENT_DIRECT(C, Mode) QOR_SHE_IMPLEMENT(C, QorNotification)
#define QOR_SHE_IMPLEMENT_SUB(C) QOR_SHE_IMPLEMENT(C, QorSheNotification)
QOR_SHE_NOTIFICATIONS(QOR_SHE_IMPLEMENT_DIRECT, QOR_SHE_IMPLEMENT_SUB)

void QorSheSendToFather(QorCommand* iSender, QorNotification* iNotification)
{
  if (!iNotification) return;
  QorCommand* father = iSender ? iSender->GetExplicitFather() : nullptr;
  // Without a father distinct from the sender the notification is released here, so callers must
  // not use it afterwards.
  if (father && father != iSender)
    iSender->SendNotification(father, iNotification);
  else
    iNotification->Release();
}
