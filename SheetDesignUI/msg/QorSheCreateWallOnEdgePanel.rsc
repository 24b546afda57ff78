# Resources of the wall-on-edge panel.
Title = Wall On Edge Definition
_SketchFrame.Title = Sketch
_HeightLabel.Title = Height:
_Length1Label.Title = Length 1:
_Length2Label.Title = Length 2:
_WallCaracteristicsFrame.Title = Wall
_AngleLabel.Title = Angle:
_SketchDirectionPushButton.Title = Reverse Position
_MatterSidePushButton.Title = Invert Material Side
_WallOnEdgeModeFrame.Title = Mode
_WithBendCheckButton.Title = With Bend
Manipulator1.Title = Extremity 1
Manipulator2.Title = Extremity 2
