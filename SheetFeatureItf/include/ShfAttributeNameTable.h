#pragma once
// The shared vocabulary of the sheet-metal family: the late types of the features and of their folded
// ("_FD") and flat-pattern ("_FP") builds, the keys of the attributes they carry, and the texts of the
// family's three formulas. Keys and type names are compared by text, case-sensitive.
//
// Every source file that includes this header holds its own set of the constants
// (ShfAttributeNameTable.Wall, ShfAttributeNameTable.Thickness, ...): the set is built when its
// library loads, entry 1 first, before any other code of that file runs, and destroyed when the
// library unloads, entry 152 first.
//
// Formulas, in the platform's formula language, arguments a1, a2, ... in the order the relation binds
// them (stored in parts with the relations made from them, so their texts never change):
//   DefaultValueFormula  "a1": the sheet-metal parameter's value, as a feature parameter's default.
//   DINKFactorFormula    K-factor from the bend radius a1 and the thickness a2 (DIN): between 0 and
//                        0.5; 0 while 20*a1 <= a2, 0.5 once a1 >= 5*a2.
//   AllowanceFormula     bend allowance from the bend radius a1, the thickness a2, the K-factor a3 and
//                        the bend angle a4.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

// The table: X(member, text), in table order.
#define QOR_SHF_ATTRIBUTE_NAMES(X) \
  X(Wall, "Wall") /* 1 */ \
  X(Wall_FD, "Wall_FD") /* 2 */ \
  X(Wall_FP, "Wall_FP") /* 3 */ \
  X(RolledWall, "RolledWall") /* 4 */ \
  X(RolledWall_FD, "RolledWall_FD") /* 5 */ \
  X(RolledWall_FP, "RolledWall_FP") /* 6 */ \
  X(Bend, "Bend") /* 7 */ \
  X(Bend_FD, "Bend_FD") /* 8 */ \
  X(Bend_FP, "Bend_FP") /* 9 */ \
  X(BendExtremity, "BendExtremity") /* 10 */ \
  X(DefaultValueFormula, "a1") /* 11 */ \
  X(DINKFactorFormula, "log(min(100,max(20*a1,a2)/a2))/log(100)/2") /* 12 */ \
  X(AllowanceFormula, "(a1+a2*a3)*(PI-abs(a4))-2*(a1+a2)*tan(min((PI-abs(a4)),(PI/2))/2)") /* 13 */ \
  X(CornerRelief, "CornerRelief") /* 14 */ \
  X(CornerRelief_FD, "CornerRelief_FD") /* 15 */ \
  X(CornerRelief_FP, "CornerRelief_FP") /* 16 */ \
  X(EvolutiveExtrude, "EvolutiveExtrude") /* 17 */ \
  X(Extrude, "Extrude") /* 18 */ \
  X(ConstructionEdges, "ConstructionEdges") /* 19 */ \
  X(FirstLine, "FirstLine") /* 20 */ \
  X(SecondLine, "SecondLine") /* 21 */ \
  X(ThirdLine, "ThirdLine") /* 22 */ \
  X(FourthLine, "FourthLine") /* 23 */ \
  X(Recognize, "Recognize") /* 24 */ \
  X(RecognizeGenerator, "RecognizeGenerator") /* 25 */ \
  X(ReferenceFace, "ReferenceFace") /* 26 */ \
  X(ReferenceRFace, "ReferenceRFace") /* 27 */ \
  X(BendCreator, "BendCreator") /* 28 */ \
  X(BendGenerator, "BendGenerator") /* 29 */ \
  X(Line, "Line") /* 30 */ \
  X(Cercle, "Cercle") /* 31 */ \
  X(Point1, "Point1") /* 32 */ \
  X(Point2, "Point2") /* 33 */ \
  X(ShePocket, "ShePocket") /* 34 */ \
  X(Pocket, "Pocket") /* 35 */ \
  X(OpenedFaces, "OpenedFaces") /* 36 */ \
  X(UserOpenedFaces, "UserOpenedFaces") /* 37 */ \
  X(SheRectPatt, "SheRectPatt") /* 38 */ \
  X(RectPattern, "RectPattern") /* 39 */ \
  X(SheCircPatt, "SheCircPatt") /* 40 */ \
  X(CircPattern, "CircPattern") /* 41 */ \
  X(Site, "Site") /* 42 */ \
  X(ListTransfo, "ListTransfo") /* 43 */ \
  X(RShapeFD, "RShapeFD") /* 44 */ \
  X(TopFacesList, "TopFacesList") /* 45 */ \
  X(BottomFacesList, "BottomFacesList") /* 46 */ \
  X(InternFacesList, "InternFacesList") /* 47 */ \
  X(Orientation, "Orientation") /* 48 */ \
  X(InvertOrientation, "InvertOrientation") /* 49 */ \
  X(NegShapeWall1, "NegShapeWall1") /* 50 */ \
  X(NegShapeWall2, "NegShapeWall2") /* 51 */ \
  X(SpecObjectInterface, "QorISpecObject") /* 52 */ \
  X(Length1, "Length1") /* 53 */ \
  X(Height, "Height") /* 54 */ \
  X(Angle1, "Angle1") /* 55 */ \
  X(Angle2, "Angle2") /* 56 */ \
  X(Radius1, "Radius1") /* 57 */ \
  X(Radius2, "Radius2") /* 58 */ \
  X(Length2, "Length2") /* 59 */ \
  X(Thickness, "Thickness") /* 60 */ \
  X(RadiusTable, "RadiusTable") /* 61 */ \
  X(RadiusTableParm, "RadiusTableParm") /* 62 */ \
  X(BendTable, "BendTable") /* 63 */ \
  X(BendTableParm, "BendTableParm") /* 64 */ \
  X(BendRadius, "BendRadius") /* 65 */ \
  X(OpenAngle, "OpenAngle") /* 66 */ \
  X(KFactor, "KFactor") /* 67 */ \
  X(Allowance, "Allowance") /* 68 */ \
  X(WallOnEdge, "WallOnEdge") /* 69 */ \
  X(WallPerLength, "WallPerLength") /* 70 */ \
  X(Plane, "Plane") /* 71 */ \
  X(Sketch, "Sketch") /* 72 */ \
  X(Direction, "Direction") /* 73 */ \
  X(Profile, "Profile") /* 74 */ \
  X(ProfileList, "ProfileList") /* 75 */ \
  X(Axis, "Axis") /* 76 */ \
  X(Angle, "Angle") /* 77 */ \
  X(ExtrudeLength1, "ExtrudeLength1") /* 78 */ \
  X(ExtrudeLength2, "ExtrudeLength2") /* 79 */ \
  X(ExtrudeType, "ExtrudeType") /* 80 */ \
  X(ExtrudeShape, "ExtrudeShape") /* 81 */ \
  X(ExtrudeSketchType, "ExtrudeSketchType") /* 82 */ \
  X(StartLimit, "StartLimit") /* 83 */ \
  X(EndLimit, "EndLimit") /* 84 */ \
  X(LateralLine1, "LateralLine1") /* 85 */ \
  X(LateralLine2, "LateralLine2") /* 86 */ \
  X(StartListOfGeom2d, "StartListOfGeom2d") /* 87 */ \
  X(EndListOfGeom2d, "EndListOfGeom2d") /* 88 */ \
  X(Wall1, "Wall1") /* 89 */ \
  X(Orientation1, "Orientation1") /* 90 */ \
  X(Wall2, "Wall2") /* 91 */ \
  X(Orientation2, "Orientation2") /* 92 */ \
  X(BendExtremityType, "BendExtremityType") /* 93 */ \
  X(ReliefRadialLength, "ReliefRadialLength") /* 94 */ \
  X(ReliefAxialLength, "ReliefAxialLength") /* 95 */ \
  X(Stamp, "Stamp") /* 96 */ \
  X(Stamp_FD, "Stamp_FD") /* 97 */ \
  X(Stamp_FP, "Stamp_FP") /* 98 */ \
  X(Relief, "Relief") /* 99 */ \
  X(ReliefType, "ReliefType") /* 100 */ \
  X(Punch, "Punch") /* 101 */ \
  X(Type, "Type") /* 102 */ \
  X(LimitsOption, "LimitsOption") /* 103 */ \
  X(RefPlane, "RefPlane") /* 104 */ \
  X(Body, "Body") /* 105 */ \
  X(CuttingFaces, "CuttingFaces") /* 106 */ \
  X(UserCuttingFaces, "UserCuttingFaces") /* 107 */ \
  X(UserDirection, "UserDirection") /* 108 */ \
  X(Matrix, "Matrix") /* 109 */ \
  X(Edge, "Edge") /* 110 */ \
  X(StampingDirection, "StampingDirection") /* 111 */ \
  X(FoldedScar, "FoldedScar") /* 112 */ \
  X(Bend1, "Bend1") /* 113 */ \
  X(Bend2, "Bend2") /* 114 */ \
  X(Flange, "Flange") /* 115 */ \
  X(Flange_FD, "Flange_FD") /* 116 */ \
  X(Flange_FP, "Flange_FP") /* 117 */ \
  X(Sketch_Profile, "Sketch_Profile") /* 118 */ \
  X(ListGuideCurve, "ListGuideCurve") /* 119 */ \
  X(OrientThickFlange, "OrientThickFlange") /* 120 */ \
  X(StrDirSweep, "StrDirSweep") /* 121 */ \
  X(SketchGenerator, "SketchGenerator") /* 122 */ \
  X(SketchGeneratorAngle, "SketchGeneratorAngle") /* 123 */ \
  X(SketchGeneratorLength, "SketchGeneratorLength") /* 124 */ \
  X(SketchGeneratorRadius, "SketchGeneratorRadius") /* 125 */ \
  X(SketchGeneratorDirection, "SketchGeneratorDirection") /* 126 */ \
  X(SketchGeneratorProfile, "SketchGeneratorProfile") /* 127 */ \
  X(SketchGeneratorType, "SketchGeneratorType") /* 128 */ \
  X(Length, "Length") /* 129 */ \
  X(Radius, "Radius") /* 130 */ \
  X(Support, "Support") /* 131 */ \
  X(CornerReliefType, "CornerReliefType") /* 132 */ \
  X(CornerReliefRuleSet, "CornerReliefRuleSet") /* 133 */ \
  X(CornerReliefRule, "CornerReliefRule") /* 134 */ \
  X(CornerReliefRadius, "CornerReliefRadius") /* 135 */ \
  X(ManageCornerRelieves, "ManageCornerRelieves") /* 136 */ \
  X(Bends, "Bends") /* 137 */ \
  X(CornerRelieves, "CornerRelieves") /* 138 */ \
  X(BuildCornerRelieves, "BuildCornerRelieves") /* 139 */ \
  X(CornerRelievesMode, "CornerRelievesMode") /* 140 */ \
  X(DualShape, "DualShape") /* 141 */ \
  X(ForceUpdate, "ForceUpdate") /* 142 */ \
  X(WallOnEdgeCreator, "WallOnEdgeCreator") /* 143 */ \
  X(ListOfSpecEdge, "ListOfSpecEdge") /* 144 */ \
  X(FirstConstraint, "FirstConstraint") /* 145 */ \
  X(SecondConstraint, "SecondConstraint") /* 146 */ \
  X(OML, "OML") /* 147 */ \
  X(RefCotation, "RefCotation") /* 148 */ \
  X(MatterSide, "MatterSide") /* 149 */ \
  X(SketchDirection, "SketchDirection") /* 150 */ \
  X(ListVertex, "ListVertex") /* 151 */ \
  X(UserBend, "UserBend") /* 152 */

// One set of the constants, members in table order (so built in table order and destroyed in reverse).
template <class S>
struct QorShfAttributeNames {
#define QOR_SHF_ATTRIBUTE_NAME_MEMBER(member, text) const S member{text};
  QOR_SHF_ATTRIBUTE_NAMES(QOR_SHF_ATTRIBUTE_NAME_MEMBER)
#undef QOR_SHF_ATTRIBUTE_NAME_MEMBER
};

// This source file's set.
static const QorShfAttributeNames<QorUnicodeString> ShfAttributeNameTable;
#pragma GCC visibility pop
