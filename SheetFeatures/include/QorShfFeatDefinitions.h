#pragma once
// Object definitions and attribute rows of the sheet-metal feature types made through the modeler's
// startup factory: the persistent layout of every saved feature of these types.
#pragma GCC visibility push(default)
#include "QorShmAttrMap.h"
#include "QorShmObjDef.h"

class QorShfFeatDefinitions {
public:
  QorShfFeatDefinitions() = default;
  virtual ~QorShfFeatDefinitions();

  // Feature, folded build, flat-pattern build; rows appended to oMaps.
  void GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                         QorListValQorShmAttrMap& oMaps);
  void GetRolledWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                               QorListValQorShmAttrMap& oMaps);
  void GetBendDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                         QorListValQorShmAttrMap& oMaps);
  void GetStampDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                          QorListValQorShmAttrMap& oMaps);
  void GetFlangeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                           QorListValQorShmAttrMap& oMaps);
  // Evolutive feature and its generator.
  void GetBendCreatorDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator, QorListValQorShmAttrMap& oMaps);
  void GetExtrudeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator, QorListValQorShmAttrMap& oMaps);
  void GetRecognizeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator, QorListValQorShmAttrMap& oMaps);
  void GetWallOnEdgeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator, QorListValQorShmAttrMap& oMaps);
  // Types adapted from part-design types.
  void GetPocketDefinition(QorShmObjDef& oFeature);
  void GetRectangularPatternDefinition(QorShmObjDef& oFeature);
  void GetCircularPatternDefinition(QorShmObjDef& oFeature);
};
#pragma GCC visibility pop
