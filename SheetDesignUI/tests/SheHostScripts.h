// qorhost scripts that make the sheet-metal parts the process tests start from.
#pragma once

#include <string>

namespace she_scripts {
// A part of the default parameters (t 2) with a 100 x 60 base wall on xy.
inline const std::string BaseWall = R"(open part
workbench SheWorkshop
start ShePart
ok PartPanel
sketch xy rect 0,0 100,60
start Wall
pick PartBody/Sketch.1
ok WallPanel
)";
// A 60 x 40 wall on yz, then the bend between it and the base wall.
inline const std::string SideWall = "sketch yz rect 0,0 60,40\nstart Wall\npick PartBody/Sketch.2\nok WallPanel\n";
inline const std::string Bend = "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\nok BendPanel\n";
inline const std::string BentL = BaseWall + SideWall + Bend;
}  // namespace she_scripts
