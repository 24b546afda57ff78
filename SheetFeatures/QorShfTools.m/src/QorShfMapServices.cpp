// The flatten and unflatten services of the mapping, offered on walls, stamps, rolled walls, bends and
// flanges as QorIShmMapServices.
#include "QorIShmMapServices.h"
#include "QorShmMapServices.h"
#include "QorShfTools.h"

#include "Kernbase/QorDictionary.h"
#include "QorIShmMapServicesTie.h"

namespace {
// A wall's unfolding, which knows its reference wall from the part without making its map graph.
class QorShfMapWall : public QorShmMapWall {
public:
  bool IsReference(const QorISpecObject_var& iWall) override { return QorShfTools::IsMapRoot(iWall); }
};
} // namespace

class QorShfMapServices : public QorShmMapServices {
  QOR_DECLARE_CLASS(QorShfMapServices)
public:
  int FlatWall(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn,
               QorBody_var iFlatIn, QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat,
               QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
               QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo) override
  {
    QorShfMapWall wall;
    return wall.FlatWall(iContainer, Self(), iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iJ1, oUMFlat, iJ2,
                         oFlat, iJ3, oFourth, iJ4, oListTransfo);
  }
};

QOR_IMPLEMENT_CLASS(QorShfMapServices, QorShmMapServices, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_EXTENSION_OF(QorShfMapServices, "Stamp")
QOR_EXTENSION_OF(QorShfMapServices, "RolledWall")
QOR_EXTENSION_OF(QorShfMapServices, "Bend")
QOR_EXTENSION_OF(QorShfMapServices, "Flange")
QOR_TIE(QorIShmMapServices, QorShfMapServices)
