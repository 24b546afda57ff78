# Resources of the extrude panel.
Title = Extrusion Definition
_Length1Label.Title = Length 1:
_Length2Label.Title = Length 2:
_MirrorButton.Title = Mirrored extent
_InvertPushButton.Title = Invert Material Side
_SymetricButton.Title = Symmetrical thickness
Manipulator1.Title = Extremity 1
Manipulator2.Title = Extremity 2
