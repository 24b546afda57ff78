#pragma once
// Instance factories of the sheet-metal features: stack objects without data, each making one kind
// of feature in a part's feature container. The feature factory of the container (QorIShfFactory)
// hands its operations to them.
#pragma GCC visibility push(default)
#include "QorShfFeatDefinitions.h"
#include "QorShmPlatformTypes.h"

class QorShmRecognizedObject;

class QorShfShePartFactory {
public:
  QorShfShePartFactory& operator=(const QorShfShePartFactory&) = default;
  QorISpecObject_var CreateShePartStartUp(QorIContainer_var iContainer);
  // The sheet-metal parameters feature of the part, with its parameters and the DIN K-factor formula.
  QorISpecObject_var CreateShePart(QorIContainer_var iContainer, QorISpecObject_var iPart);
};

class QorShfWallFactory {
public:
  QorShfWallFactory() = default;
  QorShfWallFactory(const QorShfWallFactory&) = default;
  QorShfWallFactory& operator=(const QorShfWallFactory&) = default;
  virtual ~QorShfWallFactory();

  virtual void GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                 QorListValQorShmAttrMap& oMaps);
  QorISpecObject_var CreateWall(QorIContainer_var iContainer, QorISpecObject_var iPart, QorISpecObject_var iSketch);
  // A wall found in an existing solid: its base face, top and bottom faces, orientation and direction.
  QorISpecObject_var CreateGeneratedWall(QorIContainer_var iContainer, QorISpecObject_var iPart,
                                         const QorShmRecognizedObject& iRecognized);
  // Refreshes a generated wall from a newer recognition (faces replaced, not recorded as descendants).
  long updateGeneratedWall(QorIContainer_var iContainer, QorISpecObject_var iWall,
                           const QorShmRecognizedObject& iRecognized);

protected:
  // The wall of the definition, sharing the part's thickness parameter; the part's reference feature
  // when it has none yet. Raises when the part has no sheet-metal parameters feature.
  QorISpecObject_var CreateEmptyWall(QorIContainer_var iContainer, QorISpecObject_var iPart);
};

class QorShfRolledWallFactory : public QorShfWallFactory {
public:
  void GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                         QorListValQorShmAttrMap& oMaps) override;
  QorISpecObject_var CreateRolledWall(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                      const QorISpecObject_var& iSketch);
  QorISpecObject_var CreateRolledWall(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                      const QorISpecObject_var& iSketch, const QorISpecObject_var& iLength1,
                                      const QorISpecObject_var& iLength2, const QorISpecAttribute_var& iExtrudeType);

protected:
  QorISpecObject_var CreateDefaultRolledWall(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                             const QorISpecObject_var& iSketch);
  void AddDefaultExtrudeLength(const QorIContainer_var& iContainer, QorISpecObject_var& ioWall);
  void AddDefaultExtrudeType(const QorIContainer_var& iContainer, QorISpecObject_var& ioWall);
  QorISpecAttribute_var CreateSpecObjectAttribute(QorISpecObject_var& ioFeature, const QorUnicodeString& iName);
};

class QorShfWallOnEdgeFactory {
public:
  QorISpecObject_var CreateWallOnEdge(QorIContainer_var iContainer, QorISpecObject_var iPart);
};

class QorShfBendFactory {
public:
  QorISpecObject_var CreateBend(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart);
  // A bend found in an existing solid: the recognised radius, its faces, marked as generated.
  QorISpecObject_var CreateGeneratedBend(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                         const QorShmRecognizedObject& iRecognized);

private:
  QorISpecObject_var Create(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                            const QorShmRecognizedObject* iRecognized);
};

class QorShfBendExtremityFactory {
public:
  QorISpecObject_var CreateBendExtremity(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                         const QorISpecObject_var& iBend);
};

class QorShfPunchFactory {
public:
  QorISpecObject_var CreatePunch(const QorIContainer_var& iContainer, const QorISpecObject_var& iUnused);
};

class QorShfStampFactory {
public:
  QorISpecObject_var CreateStamp(const QorIContainer_var& iContainer, const QorISpecObject_var& iPunch,
                                 const QorISpecObject_var& iPart);
  QorISpecObject_var CreateStamp(const QorIContainer_var& iContainer, const QorISpecObject_var& iPunch,
                                 const QorISpecObject_var& iUnused, const QorISpecObject_var& iPart);
};

class QorShfExtrudeFactory {
public:
  QorISpecObject_var CreateExtrude(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                   const QorISpecObject_var& iSketch, int iSketchType);
};

class QorShfBendCreatorFactory {
public:
  QorISpecObject_var CreateBendCreator(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart);
};

class QorShfRecognizeFactory {
public:
  QorISpecObject_var CreateRecognize(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                     const QorISpecObject_var& iReferenceFace);
};

class QorShfFlangeFactory {
public:
  QorISpecObject_var CreateFlange(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                  const QorISpecObject_var& iProfile, const QorISpecObject_var& iGuide);
};

class QorShfSketchGeneratorFactory {
public:
  QorISpecObject_var CreateFlangeSketchGenerator(const QorIContainer_var& iContainer,
                                                 const QorISpecObject_var& iUnused, int iFlangeKind);
};

// Rectangular and circular patterns of a stamp or cut-out, defined in the view the part shows.
class QorShfPatternsFactory {
public:
  int CreateRectangularPattern(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                               const QorISpecObject_var& iItem, QorISpecObject_var& oPattern);
  int CreateCircularPattern(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                            const QorISpecObject_var& iItem, QorISpecObject_var& oPattern);
  int CreateNullFeature(const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature,
                        QorISpecObject_var& oFeature);
};

// Cut-outs through the sheet: part design's pocket made in the view the part shows, its first limit one
// thickness from the profile. Answers the view manager's answer; raises (the out handle empty) when the
// part has no sheet-metal parameters or the cut-out cannot be made.
class QorShfPocketFactory {
public:
  int CreatePocket(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                   const QorISpecObject_var& iProfile, QorISpecObject_var& oPocket);
};

class QorShfReliefFactory {
public:
  QorISpecObject_var CreateRelief(const QorIContainer_var& iContainer);
};
#pragma GCC visibility pop
