// Identifiers of the knowledge interfaces and the value-change notification class.
#include "QorLiteralFeatures/QorKweInterfaces.h"

// Ties each interface of the library to its base, its identifier string and the library name, and
// implements the notification sent when a parameter's value changes. QorIRweRelationExp and
// QorIDesignTable extend QorIRweRelation, while the other interfaces sit directly on
// QorBaseUnknown. The notification carries the parameter with its old and new values, and it holds
// a reference on that parameter from its constructor to its destructor.
QOR_IMPLEMENT_INTERFACE(QorIRweMagnitude, QorBaseUnknown, "{B3030731-65E5-4FB1-AAF8-A83DEB1B20F1}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIParmManipulator, QorBaseUnknown, "{AA7142BB-AE22-42D4-B2F5-176DA4D1A7A8}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIRweParm, QorBaseUnknown, "{77F427FD-806E-49EC-9B3B-5BEFCA8EB646}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIParmAsStored, QorBaseUnknown, "{87990DB6-776D-4DA7-9B58-8AC8EF7547E2}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIParmEvents, QorBaseUnknown, "{CFE2FB13-ABAD-4A97-9D24-2AFC585B8847}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIRweRelation, QorBaseUnknown, "{85F98E5D-7663-492A-AD5F-53A2C551FCED}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIRweRelationExp, QorIRweRelation, "{69EB02A8-6C7A-436D-A6B5-61431A76A8A4}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIDataSheet, QorBaseUnknown, "{69E38903-EB64-4FCF-B4EA-C6E84C9D8A65}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIDesignTable, QorIRweRelation, "{66C99150-450D-4321-A41A-B6791C83EB8A}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIParmPublisher, QorBaseUnknown, "{A09F38FC-BF09-4EB9-8006-48A342F86C2D}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIRelationSet, QorBaseUnknown, "{EB9FCB9F-5A8F-4419-8320-25501602F0AF}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorILiteralsRoot, QorBaseUnknown, "{9304C193-0798-47A7-8870-437246B1221E}", "QorLiteralFeatures")
QOR_IMPLEMENT_INTERFACE(QorIRweParmFactory, QorBaseUnknown, "{AEEDEAB5-7AB0-42B8-BB20-59CDC25056C0}", "QorLiteralFeatures")

QOR_IMPLEMENT_CLASS_NOCREATE(QorKweValueChange, QorNotification, QorKindClass, "QorNull", "QorLiteralFeatures")

QorKweValueChange::QorKweValueChange(QorBaseUnknown* iParm, double iOld, double iNew, int iMode)
    : QorNotification(iMode), _parm(iParm), _old(iOld), _new(iNew)
{
  // Takes the notification's own reference, so the parameter stays valid for as long as the event
  // is held. A null parameter is accepted and not counted.
  if (_parm) _parm->AddRef();
}

QorKweValueChange::~QorKweValueChange()
{
  // Balances the AddRef of the constructor under the same null test.
  if (_parm) _parm->Release();
}
