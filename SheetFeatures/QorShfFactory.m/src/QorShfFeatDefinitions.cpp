// The attribute layouts of the sheet-metal feature types made by the modeler.
#include "QorShfFeatDefinitions.h"

#include <initializer_list>

QorShfFeatDefinitions::~QorShfFeatDefinitions() = default;

namespace {
// Placements: 0 feature, 1 folded build or generator, 2 flat-pattern build, 3 both builds, 4 none.
struct Row {
  const char* name;
  int kind;
  int element;
  int firstPlace;
  int firstQuality;
  int secondPlace;
  int secondQuality;
};

QorShmObjDef Def(const char* iType, const char* iSuper) { return QorShmObjDef(iType, iType, iSuper, iSuper); }

void Append(QorListValQorShmAttrMap& oMaps, std::initializer_list<Row> iRows)
{
  for (const Row& r : iRows)
    oMaps.Append(QorShmAttrMap(r.kind, r.element, r.firstPlace, r.name, r.firstQuality, r.secondPlace, r.name,
                               r.secondQuality));
}

void Triple(const char* iType, QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat)
{
  const QorUnicodeString type(iType);
  oFeature = Def(iType, "ShmRoot");
  oFolded = QorShmObjDef(type + "_FD", type + "_FD", "ShmSubRoot", "ShmSubRoot");
  oFlat = QorShmObjDef(type + "_FP", type + "_FP", "ShmSubRoot", "ShmSubRoot");
}
}  // namespace

void QorShfFeatDefinitions::GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                              QorListValQorShmAttrMap& oMaps)
{
  Triple("Wall", oFeature, oFolded, oFlat);
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"Sketch", 23, 23, 0, 1, 1, 1},
                 {"Direction", 23, 23, 0, 1, 1, 1},
                 {"Profile", 23, 23, 0, 1, 1, 1},
                 {"WallOnEdge", 8, 8, 0, 0, 1, 0},
                 {"Angle", 23, 23, 0, 0, 1, 0},
                 {"ListTransfo", 26, 26, 0, 0, 4, 0},
                 {"OldBottomFace", 23, 23, 0, 0, 3, 0},
                 {"BottomFacesList", 25, 23, 0, 0, 3, 0},
                 {"TopFacesList", 25, 23, 0, 0, 3, 0},
                 {"RShapeFD", 23, 23, 0, 1, 3, 1},
                 {"Orientation", 28, 28, 0, 1, 3, 1}});
}

void QorShfFeatDefinitions::GetRolledWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded,
                                                    QorShmObjDef& oFlat, QorListValQorShmAttrMap& oMaps)
{
  Triple("RolledWall", oFeature, oFolded, oFlat);
  // The extrusion type is a feature reference here, unlike the extrusion's integer.
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"Sketch", 23, 23, 0, 1, 1, 1},
                 {"Direction", 23, 23, 0, 1, 1, 1},
                 {"Profile", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeLength1", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeLength2", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeType", 23, 23, 0, 1, 1, 1},
                 {"ListTransfo", 26, 26, 0, 0, 4, 0},
                 {"Orientation", 28, 28, 0, 1, 3, 1}});
}

void QorShfFeatDefinitions::GetBendDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                              QorListValQorShmAttrMap& oMaps)
{
  Triple("Bend", oFeature, oFolded, oFlat);
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"BendRadius", 23, 23, 0, 1, 1, 1},
                 {"Angle", 23, 23, 0, 2, 1, 2},
                 {"KFactor", 23, 23, 0, 1, 1, 1},
                 {"Allowance", 23, 23, 0, 2, 1, 2},
                 {"Wall1", 23, 23, 0, 1, 1, 1},
                 {"Wall2", 23, 23, 0, 1, 1, 1},
                 {"Orientation1", 28, 28, 0, 1, 1, 1},
                 {"Orientation2", 28, 28, 0, 1, 1, 1},
                 {"BendExtremity", 25, 23, 0, 1, 1, 1},
                 {"NegShapeWall1", 23, 23, 1, 2, 2, 1},
                 {"NegShapeWall2", 23, 23, 1, 2, 2, 1},
                 {"ListTransfo", 26, 26, 0, 0, 4, 0}});
}

void QorShfFeatDefinitions::GetStampDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                               QorListValQorShmAttrMap& oMaps)
{
  Triple("Stamp", oFeature, oFolded, oFlat);
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"Punch", 23, 23, 0, 1, 1, 1},
                 {"Relief", 23, 23, 0, 1, 1, 1},
                 {"FoldedScar", 23, 23, 0, 2, 1, 2},
                 {"ListTransfo", 26, 26, 0, 0, 4, 0}});
}

void QorShfFeatDefinitions::GetFlangeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                                QorListValQorShmAttrMap& oMaps)
{
  Triple("Flange", oFeature, oFolded, oFlat);
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"OrientThickFlange", 28, 28, 0, 2, 1, 2},
                 {"Sketch_Profile", 23, 23, 0, 1, 1, 1},
                 {"ListGuideCurve", 25, 23, 0, 1, 1, 1},
                 {"ListTransfo", 26, 26, 0, 0, 4, 0},
                 {"StrDirSweep", 25, 7, 0, 0, 1, 0}});
}

void QorShfFeatDefinitions::GetBendCreatorDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                     QorListValQorShmAttrMap& oMaps)
{
  oFeature = Def("BendCreator", "ShmEvolutive");
  oGenerator = Def("BendGenerator", "ShmGenerator");
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1}});
}

void QorShfFeatDefinitions::GetExtrudeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                 QorListValQorShmAttrMap& oMaps)
{
  oFeature = Def("EvolutiveExtrude", "ShmEvolutive");
  oGenerator = Def("Extrude", "ShmGenerator");
  Append(oMaps, {{"Thickness", 23, 23, 0, 1, 1, 1},
                 {"Sketch", 23, 23, 0, 1, 1, 1},
                 {"Direction", 23, 23, 0, 1, 1, 1},
                 {"Profile", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeLength1", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeLength2", 23, 23, 0, 1, 1, 1},
                 {"ExtrudeType", 28, 28, 0, 1, 1, 1},
                 {"ExtrudeShape", 23, 23, 1, 0, 4, 0}});
}

void QorShfFeatDefinitions::GetRecognizeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                   QorListValQorShmAttrMap& oMaps)
{
  oFeature = Def("Recognize", "ShmEvolutive");
  oGenerator = Def("RecognizeGenerator", "ShmGenerator");
  Append(oMaps, {{"ReferenceFace", 28, 28, 0, 1, 1, 1}, {"Thickness", 23, 23, 0, 1, 1, 1}});
}

void QorShfFeatDefinitions::GetWallOnEdgeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                    QorListValQorShmAttrMap& oMaps)
{
  oFeature = Def("WallOnEdge", "ShmEvolutive");
  oGenerator = Def("WallOnEdgeCreator", "ShmGenerator");
  Append(oMaps, {{"ListOfSpecEdge", 25, 23, 0, 1, 1, 1},
                 {"ListVertex", 25, 23, 0, 0, 4, 0},
                 {"Height", 23, 23, 0, 1, 1, 1},
                 {"Length1", 23, 23, 0, 1, 1, 1},
                 {"Length2", 23, 23, 0, 1, 1, 1},
                 {"FirstConstraint", 23, 23, 0, 0, 4, 0},
                 {"SecondConstraint", 23, 23, 0, 0, 4, 0},
                 {"Angle", 23, 23, 0, 1, 1, 1},
                 {"OML", 28, 28, 0, 1, 1, 1},
                 {"RefCotation", 28, 28, 0, 1, 1, 1},
                 {"SketchDirection", 28, 28, 0, 1, 1, 1},
                 {"MatterSide", 28, 28, 0, 1, 1, 1},
                 {"UserBend", 28, 28, 0, 1, 1, 1},
                 {"BendExtremity", 25, 23, 0, 0, 4, 0},
                 {"BendRadius", 23, 23, 0, 0, 4, 0}});
}

void QorShfFeatDefinitions::GetPocketDefinition(QorShmObjDef& oFeature) { oFeature = Def("ShePocket", "Pocket"); }

void QorShfFeatDefinitions::GetRectangularPatternDefinition(QorShmObjDef& oFeature)
{
  oFeature = Def("SheRectPatt", "RectPattern");
}

void QorShfFeatDefinitions::GetCircularPatternDefinition(QorShmObjDef& oFeature)
{
  oFeature = Def("SheCircPatt", "CircPattern");
}
