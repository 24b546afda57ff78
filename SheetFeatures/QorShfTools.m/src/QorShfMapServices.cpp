// The flatten and unflatten services of the mapping, offered on walls, stamps, rolled walls, bends and
// flanges as QorIShmMapServices.
#include "QorIShmMapServices.h"
#include "QorShmMapServices.h"

#include "Kernbase/QorDictionary.h"
#include "QorIShmMapServicesTie.h"

class QorShfMapServices : public QorShmMapServices {
  QOR_DECLARE_CLASS(QorShfMapServices)
};

QOR_IMPLEMENT_CLASS(QorShfMapServices, QorShmMapServices, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_EXTENSION_OF(QorShfMapServices, "Stamp")
QOR_EXTENSION_OF(QorShfMapServices, "RolledWall")
QOR_EXTENSION_OF(QorShfMapServices, "Bend")
QOR_EXTENSION_OF(QorShfMapServices, "Flange")
QOR_TIE(QorIShmMapServices, QorShfMapServices)
