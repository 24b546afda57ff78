// The attribute layouts of the sheet-metal feature types made by the modeler.
#include "QorShfFeatDefinitions.h"

#include <initializer_list>

QorShfFeatDefinitions::~QorShfFeatDefinitions() = default;

namespace {
// How a row's attribute is kept: its kind and element kind, then the place and quality of the feature's
// attribute and of its build's. Places: 0 feature, 1 folded build or generator, 2 flat-pattern build, 3 both
// builds, 4 none. Qualities: 0 neutral, 1 input, 2 output.
struct Layout {
  int kind, element, firstPlace, firstQuality, secondPlace, secondQuality;
};

// An object, an integer, a list of objects the feature holds and its folded build (or generator) reads.
constexpr Layout kIn{23, 23, 0, 1, 1, 1};
constexpr Layout kInInteger{28, 28, 0, 1, 1, 1};
constexpr Layout kInList{25, 23, 0, 1, 1, 1};
// An object the folded build gives back to the feature.
constexpr Layout kOut{23, 23, 0, 2, 1, 2};
// An object, a list of objects kept on the feature alone.
constexpr Layout kKept{23, 23, 0, 0, 4, 0};
constexpr Layout kKeptList{25, 23, 0, 0, 4, 0};
// The unfolding's transformation list, kept on the feature alone.
constexpr Layout kTransfos{26, 26, 0, 0, 4, 0};
// The integer orientation of a wall's sheet, read by both builds.
constexpr Layout kOrientation{28, 28, 0, 1, 3, 1};

// The attributes of a prism: the sheet thickness, its sketch, direction and profile.
const std::initializer_list<const char*> kPrism = {"Thickness", "Sketch", "Direction", "Profile"};

// Appends rows in order, each call a run of attributes of one layout (the same name for both attributes).
class Rows {
public:
  explicit Rows(QorListValQorShmAttrMap& oMaps) : _maps(oMaps) {}
  Rows& Add(const Layout& iLayout, std::initializer_list<const char*> iNames)
  {
    for (const char* name : iNames)
      _maps.Append(QorShmAttrMap(iLayout.kind, iLayout.element, iLayout.firstPlace, name, iLayout.firstQuality,
                                 iLayout.secondPlace, name, iLayout.secondQuality));
    return *this;
  }

private:
  QorListValQorShmAttrMap& _maps;
};

QorShmObjDef Def(const char* iType, const char* iSuper) { return QorShmObjDef(iType, iType, iSuper, iSuper); }

void Triple(const char* iType, QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat)
{
  const QorUnicodeString type(iType);
  oFeature = Def(iType, "ShmRoot");
  oFolded = QorShmObjDef(type + "_FD", type + "_FD", "ShmSubRoot", "ShmSubRoot");
  oFlat = QorShmObjDef(type + "_FP", type + "_FP", "ShmSubRoot", "ShmSubRoot");
}

void Evolutive(const char* iType, const char* iGeneratorType, QorShmObjDef& oFeature, QorShmObjDef& oGenerator)
{
  oFeature = Def(iType, "ShmEvolutive");
  oGenerator = Def(iGeneratorType, "ShmGenerator");
}
}  // namespace

void QorShfFeatDefinitions::GetWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                              QorListValQorShmAttrMap& oMaps)
{
  Triple("Wall", oFeature, oFolded, oFlat);
  Rows(oMaps)
      .Add(kIn, kPrism)
      .Add({8, 8, 0, 0, 1, 0}, {"WallOnEdge"})
      .Add({23, 23, 0, 0, 1, 0}, {"Angle"})
      .Add(kTransfos, {"ListTransfo"})
      .Add({23, 23, 0, 0, 3, 0}, {"OldBottomFace"})
      .Add({25, 23, 0, 0, 3, 0}, {"BottomFacesList", "TopFacesList"})
      .Add({23, 23, 0, 1, 3, 1}, {"RShapeFD"})
      .Add(kOrientation, {"Orientation"});
}

void QorShfFeatDefinitions::GetRolledWallDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded,
                                                    QorShmObjDef& oFlat, QorListValQorShmAttrMap& oMaps)
{
  Triple("RolledWall", oFeature, oFolded, oFlat);
  // The extrusion type is a feature reference here, unlike the extrusion's integer.
  Rows(oMaps)
      .Add(kIn, kPrism)
      .Add(kIn, {"ExtrudeLength1", "ExtrudeLength2", "ExtrudeType"})
      .Add(kTransfos, {"ListTransfo"})
      .Add(kOrientation, {"Orientation"});
}

void QorShfFeatDefinitions::GetBendDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                              QorListValQorShmAttrMap& oMaps)
{
  Triple("Bend", oFeature, oFolded, oFlat);
  // The negative shapes are made by the folded build and read by the flat-pattern build.
  Rows(oMaps)
      .Add(kIn, {"Thickness", "BendRadius"})
      .Add(kOut, {"Angle"})
      .Add(kIn, {"KFactor"})
      .Add(kOut, {"Allowance"})
      .Add(kIn, {"Wall1", "Wall2"})
      .Add(kInInteger, {"Orientation1", "Orientation2"})
      .Add(kInList, {"BendExtremity"})
      .Add({23, 23, 1, 2, 2, 1}, {"NegShapeWall1", "NegShapeWall2"})
      .Add(kTransfos, {"ListTransfo"});
}

void QorShfFeatDefinitions::GetStampDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                               QorListValQorShmAttrMap& oMaps)
{
  Triple("Stamp", oFeature, oFolded, oFlat);
  Rows(oMaps).Add(kIn, {"Thickness", "Punch", "Relief"}).Add(kOut, {"FoldedScar"}).Add(kTransfos, {"ListTransfo"});
}

void QorShfFeatDefinitions::GetFlangeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oFolded, QorShmObjDef& oFlat,
                                                QorListValQorShmAttrMap& oMaps)
{
  Triple("Flange", oFeature, oFolded, oFlat);
  Rows(oMaps)
      .Add(kIn, {"Thickness"})
      .Add({28, 28, 0, 2, 1, 2}, {"OrientThickFlange"})
      .Add(kIn, {"Sketch_Profile"})
      .Add(kInList, {"ListGuideCurve"})
      .Add(kTransfos, {"ListTransfo"})
      .Add({25, 7, 0, 0, 1, 0}, {"StrDirSweep"});
}

void QorShfFeatDefinitions::GetBendCreatorDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                     QorListValQorShmAttrMap& oMaps)
{
  Evolutive("BendCreator", "BendGenerator", oFeature, oGenerator);
  Rows(oMaps).Add(kIn, {"Thickness"});
}

void QorShfFeatDefinitions::GetExtrudeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                 QorListValQorShmAttrMap& oMaps)
{
  Evolutive("EvolutiveExtrude", "Extrude", oFeature, oGenerator);
  Rows(oMaps)
      .Add(kIn, kPrism)
      .Add(kIn, {"ExtrudeLength1", "ExtrudeLength2"})
      .Add(kInInteger, {"ExtrudeType"})
      .Add({23, 23, 1, 0, 4, 0}, {"ExtrudeShape"});
}

void QorShfFeatDefinitions::GetRecognizeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                   QorListValQorShmAttrMap& oMaps)
{
  Evolutive("Recognize", "RecognizeGenerator", oFeature, oGenerator);
  Rows(oMaps).Add(kInInteger, {"ReferenceFace"}).Add(kIn, {"Thickness"});
}

void QorShfFeatDefinitions::GetWallOnEdgeDefinition(QorShmObjDef& oFeature, QorShmObjDef& oGenerator,
                                                    QorListValQorShmAttrMap& oMaps)
{
  Evolutive("WallOnEdge", "WallOnEdgeCreator", oFeature, oGenerator);
  Rows(oMaps)
      .Add(kInList, {"ListOfSpecEdge"})
      .Add(kKeptList, {"ListVertex"})
      .Add(kIn, {"Height", "Length1", "Length2"})
      .Add(kKept, {"FirstConstraint", "SecondConstraint"})
      .Add(kIn, {"Angle"})
      .Add(kInInteger, {"OML", "RefCotation", "SketchDirection", "MatterSide", "UserBend"})
      .Add(kKeptList, {"BendExtremity"})
      .Add(kKept, {"BendRadius"});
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
