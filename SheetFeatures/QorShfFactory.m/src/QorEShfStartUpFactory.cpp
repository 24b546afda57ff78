// The startup factory of a feature container: each sheet-metal feature type's startup, found in the
// container or its catalogues, else created there.
#include "QorShfFeatDefinitions.h"
#include "QorShfInternal.h"

#include "QorIShfStartUpFactory.h"
#include "QorIShmStartUpFactory.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorIShfStartUpFactoryTie.h"

#include <initializer_list>

// The getters hold no logic of their own. Each picks one of two routes: Direct, for a startup
// described by a literal attribute list in this file, or FromTriple, FromPair and FromSingle, for
// one described by a method of QorShfFeatDefinitions and made by the modeler's startup factory.
// GetNullStartUp takes neither.
class QorEShfStartUpFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfStartUpFactory)
public:
  QorEShfStartUpFactory();
  ~QorEShfStartUpFactory() override;

  virtual QorISpecObject_var GetShePartStartUp();
  virtual QorISpecObject_var GetPunchStartUp();
  virtual QorISpecObject_var GetReliefStartUp();
  virtual QorISpecObject_var GetWallStartUp();
  virtual QorISpecObject_var GetRolledWallStartUp();
  virtual QorISpecObject_var GetWallOnEdgeStartUp();
  virtual QorISpecObject_var GetBendStartUp();
  virtual QorISpecObject_var GetBendExtremityStartUp();
  virtual QorISpecObject_var GetNullStartUp();
  virtual QorISpecObject_var GetExtrudeStartUp();
  virtual QorISpecObject_var GetRecognizeStartUp();
  virtual QorISpecObject_var GetBendCreatorStartUp();
  virtual QorISpecObject_var GetPocketStartUp();
  virtual QorISpecObject_var GetStampStartUp();
  virtual QorISpecObject_var GetRectangularPatternStartUp();
  virtual QorISpecObject_var GetCircularPatternStartUp();
  virtual QorISpecObject_var GetFlangeStartUp();
  virtual QorISpecObject_var GetSketchGeneratorStartUp();
  virtual QorISpecObject_var GetMatrixStartUp();
  // The result of opening the modeler's prerequisite catalogues when that was done now, else 0.
  virtual HRESULT LoadCatalogs();

private:
  // One row of a literal attribute list. The element field is read only when kind is 25; in the
  // other rows it repeats the kind and has no effect.
  struct AttrDef {
    const char* name;
    int kind;
    int element;
    int quality;
  };
  QorIContainer_var Container() { return QorIContainer_var(GetImpl()); }
  // A directly made startup: found, else created under its super type with its attributes.
  QorISpecObject_var Direct(const char* iType, const char* iSuper, bool iNeedsSuper, bool iReady,
                            std::initializer_list<AttrDef> iAttributes);
  // The three pointer types differ in how many object descriptions the definition method fills:
  // three for a feature with its folded and flat objects, two for a feature with its generator,
  // one for a feature alone, which also gets no attribute maps.
  typedef void (QorShfFeatDefinitions::*Triple)(QorShmObjDef&, QorShmObjDef&, QorShmObjDef&, QorListValQorShmAttrMap&);
  typedef void (QorShfFeatDefinitions::*Pair)(QorShmObjDef&, QorShmObjDef&, QorListValQorShmAttrMap&);
  typedef void (QorShfFeatDefinitions::*Single)(QorShmObjDef&);
  QorISpecObject_var FromTriple(Triple iDefinition);
  QorISpecObject_var FromPair(Pair iDefinition);
  QorISpecObject_var FromSingle(Single iDefinition);

  // Both flags start at 0 and are set by LoadCatalogs, which the constructor calls, so a later
  // call does only what is still open.
  int _prerequisitesOpened = 0;
  int _catalogOpened = 0;
};

QOR_IMPLEMENT_CLASS(QorEShfStartUpFactory, QorExtensionAdapter, QorKindDataExtension, "QorFeatCont", "SheetFeatures")
QOR_TIE(QorIShfStartUpFactory, QorEShfStartUpFactory)

QorEShfStartUpFactory::QorEShfStartUpFactory() { LoadCatalogs(); }

QorEShfStartUpFactory::~QorEShfStartUpFactory() = default;

HRESULT QorEShfStartUpFactory::LoadCatalogs()
{
  // Carries the outcome of the prerequisite catalogues alone: a result of 0 does not tell whether
  // the sheet-metal catalogue was opened.
  HRESULT result = 0;
  QorIContainer_var container = Container();
  if (!_prerequisitesOpened) {
    QorIShmStartUpFactory_var modeler(static_cast<QorBaseUnknown*>(container));
    if (modeler) result = modeler->OpenPrerequisiteCatalogs();
    // Set even when the modeler's factory was not found or reported a failure, so this step is
    // tried once per object.
    _prerequisitesOpened = 1;
  }
  if (!_catalogOpened) {
    QorICatalogManager_var manager(static_cast<QorBaseUnknown*>(container));
    if (manager) {
      QorIContainer_var catalog(manager->OpenCatalog("SheetFeatures.feat", "QorIContainer"), QorAdopt);
      // Set only once a catalogue was really obtained; until then each further call of
      // LoadCatalogs tries again.
      if (catalog) _catalogOpened = 1;
    }
  }
  return result;
}

QorISpecObject_var QorEShfStartUpFactory::Direct(const char* iType, const char* iSuper, bool iNeedsSuper, bool iReady,
                                                 std::initializer_list<AttrDef> iAttributes)
{
  QorIContainer_var container = Container();
  QorISpecObject_var startUp(FindStartUp("QorISpecObject", iType, iType, container), QorAdopt);
  // A startup that is found is returned as it stands. The attribute list is applied only on
  // creation, so adding a row to a list does not change startups that already exist.
  if (startUp) return startUp;
  QorISpecObject_var super;
  // A null or empty super type skips the search and leaves the handle null, which is how Relief
  // and BendExtremity are made without a parent.
  if (iSuper && *iSuper) super = QorISpecObject_var(FindStartUp("QorISpecObject", iSuper, iSuper, container), QorAdopt);
  // Decides what a failed search for the super type means: Punch gives up and returns null without
  // MfShapeFeature, while ShePart is still created without MfRoot.
  if (iNeedsSuper && !super) return QorISpecObject_var();
  startUp = QorISpecObject_var(
      CreateStartUp(iType, iType, "QorISpecObject", container, iSuper ? iSuper : "", super), QorAdopt);
  if (!startUp) return startUp;
  for (const AttrDef& a : iAttributes) {
    // Kind 25 needs the four-argument form, which also takes the element kind. So {"OpenedFaces",
    // 25, 23, 2} becomes AddAttribute("OpenedFaces", 25, 23, 2), whereas {"Thickness", 23, 23, 0}
    // becomes AddAttribute("Thickness", 23, 0).
    QorISpecAttribute_var added(a.kind == 25 ? startUp->AddAttribute(a.name, 25, a.element, a.quality)
                                             : startUp->AddAttribute(a.name, a.kind, a.quality),
                                QorAdopt);
  }
  // Comes after the loop, so the definition is declared ready with its attributes already on it.
  // ShePart and BendExtremity ask for this, the other direct startups do not.
  if (iReady) startUp->MakeDefinitionReady();
  return startUp;
}

// Lets the given definition method fill the three descriptions and the attribute maps, then hands
// them all to the modeler. The folded and flat startups come back too, but only the feature's is
// returned.
QorISpecObject_var QorEShfStartUpFactory::FromTriple(Triple iDefinition)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, folded, flat;
  QorListValQorShmAttrMap maps;
  (definitions.*iDefinition)(feature, folded, flat, maps);
  QorISpecObject_var oFeature, oFolded, oFlat;
  QorIShmStartUpFactory_var modeler(static_cast<QorBaseUnknown*>(Container()));
  // The return code is dropped, so the returned handle is all a caller can test. It stays null
  // when the container has no modeler factory.
  if (modeler) (void)modeler->CreateFeatureStartUp(feature, folded, flat, maps, oFeature, oFolded, oFlat);
  return oFeature;
}

// Same course as FromTriple for a feature whose second object is a generator: the modeler receives
// two descriptions and the maps, and the generator's startup is not handed back.
QorISpecObject_var QorEShfStartUpFactory::FromPair(Pair iDefinition)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, generator;
  QorListValQorShmAttrMap maps;
  (definitions.*iDefinition)(feature, generator, maps);
  QorISpecObject_var oFeature, oGenerator;
  QorIShmStartUpFactory_var modeler(static_cast<QorBaseUnknown*>(Container()));
  if (modeler) (void)modeler->CreateEvolutiveFeatureStartUp(feature, generator, maps, oFeature, oGenerator);
  return oFeature;
}

// The shortest course: one description, no attribute maps, and the modeler's call for adapted
// features.
QorISpecObject_var QorEShfStartUpFactory::FromSingle(Single iDefinition)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature;
  (definitions.*iDefinition)(feature);
  QorISpecObject_var oFeature;
  QorIShmStartUpFactory_var modeler(static_cast<QorBaseUnknown*>(Container()));
  if (modeler) (void)modeler->CreateAdaptedFeatureStartUp(feature, oFeature);
  return oFeature;
}

QorISpecObject_var QorEShfStartUpFactory::GetShePartStartUp()
{
  // MfRoot is wanted but not required, and the finished definition is made ready.
  return Direct("ShePart", "MfRoot", false, true,
                {{"Thickness", 23, 23, 0},
                 {"BendRadius", 23, 23, 0},
                 {"KFactor", 23, 23, 0},
                 {"BendExtremityType", 23, 23, 0},
                 {"ReliefRadialLength", 23, 23, 0},
                 {"ReliefAxialLength", 23, 23, 0},
                 {"WallPerLength", 23, 23, 0}});
}

QorISpecObject_var QorEShfStartUpFactory::GetPunchStartUp()
{
  return Direct("Punch", "MfShapeFeature", true, false,
                {{"Type", 28, 28, 1},
                 {"LimitsOption", 28, 28, 1},
                 {"Support", 23, 23, 1},
                 {"RefPlane", 23, 23, 1},
                 {"Sketch", 23, 23, 1},
                 {"Orientation", 28, 28, 1},
                 {"Edge", 23, 23, 1},
                 {"Bend", 23, 23, 0},
                 {"Length1", 23, 23, 1},
                 {"Length2", 23, 23, 1},
                 {"Height", 23, 23, 1},
                 {"Angle1", 23, 23, 1},
                 {"Angle2", 23, 23, 1},
                 {"Radius1", 23, 23, 1},
                 {"Radius2", 23, 23, 1},
                 {"StampingDirection", 23, 23, 2},
                 {"OpenedFaces", 25, 23, 2}});
}

QorISpecObject_var QorEShfStartUpFactory::GetReliefStartUp()
{
  // Has the same three attributes as BendExtremity below, but is not made ready.
  return Direct("Relief", "", false, false,
                {{"ReliefType", 26, 26, 1}, {"ReliefRadialLength", 26, 26, 1}, {"ReliefAxialLength", 26, 26, 1}});
}

QorISpecObject_var QorEShfStartUpFactory::GetBendExtremityStartUp()
{
  return Direct("BendExtremity", "", false, true,
                {{"BendExtremityType", 26, 26, 1},
                 {"ReliefRadialLength", 26, 26, 1},
                 {"ReliefAxialLength", 26, 26, 1}});
}

QorISpecObject_var QorEShfStartUpFactory::GetSketchGeneratorStartUp()
{
  return Direct("SketchGenerator", "MfInternalFeature", true, false,
                {{"SketchGeneratorAngle", 23, 23, 1},
                 {"SketchGeneratorLength", 23, 23, 1},
                 {"SketchGeneratorRadius", 23, 23, 1},
                 {"SketchGeneratorDirection", 28, 28, 1},
                 {"SketchGeneratorType", 28, 28, 1},
                 {"SketchGeneratorProfile", 23, 23, 2},
                 {"ListGuideCurve", 25, 23, 1},
                 {"Support", 23, 23, 1}});
}

QorISpecObject_var QorEShfStartUpFactory::GetMatrixStartUp()
{
  // These seven attributes also occur in the Punch list with the same kinds and qualities, so a
  // change to one of them there probably has to be weighed here too.
  return Direct("Matrix", "MfShapeFeature", true, false,
                {{"Support", 23, 23, 1},
                 {"RefPlane", 23, 23, 1},
                 {"Sketch", 23, 23, 1},
                 {"Orientation", 28, 28, 1},
                 {"Edge", 23, 23, 1},
                 {"Angle2", 23, 23, 1},
                 {"StampingDirection", 23, 23, 2}});
}

// No startup is searched or created for this type; callers have to expect a null handle.
QorISpecObject_var QorEShfStartUpFactory::GetNullStartUp() { return QorISpecObject_var(); }

// Wall, rolled wall, bend, stamp and flange come as triples, so their definition methods must have
// the Triple signature; a method with other parameters does not compile here.
QorISpecObject_var QorEShfStartUpFactory::GetWallStartUp() { return FromTriple(&QorShfFeatDefinitions::GetWallDefinition); }
QorISpecObject_var QorEShfStartUpFactory::GetRolledWallStartUp()
{
  return FromTriple(&QorShfFeatDefinitions::GetRolledWallDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetBendStartUp() { return FromTriple(&QorShfFeatDefinitions::GetBendDefinition); }
QorISpecObject_var QorEShfStartUpFactory::GetStampStartUp() { return FromTriple(&QorShfFeatDefinitions::GetStampDefinition); }
QorISpecObject_var QorEShfStartUpFactory::GetFlangeStartUp()
{
  return FromTriple(&QorShfFeatDefinitions::GetFlangeDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetExtrudeStartUp()
{
  // The extrude, the recognition, the bend creator and the wall on edge are described with a
  // generator in place of folded and flat objects.
  return FromPair(&QorShfFeatDefinitions::GetExtrudeDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetRecognizeStartUp()
{
  return FromPair(&QorShfFeatDefinitions::GetRecognizeDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetBendCreatorStartUp()
{
  return FromPair(&QorShfFeatDefinitions::GetBendCreatorDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetWallOnEdgeStartUp()
{
  return FromPair(&QorShfFeatDefinitions::GetWallOnEdgeDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetPocketStartUp()
{
  // The pocket and the two patterns need only the feature's own description.
  return FromSingle(&QorShfFeatDefinitions::GetPocketDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetRectangularPatternStartUp()
{
  return FromSingle(&QorShfFeatDefinitions::GetRectangularPatternDefinition);
}
QorISpecObject_var QorEShfStartUpFactory::GetCircularPatternStartUp()
{
  return FromSingle(&QorShfFeatDefinitions::GetCircularPatternDefinition);
}
