# Resources of the flange panel.
LabelSpine.Title = Spine:
LabelProfile.Title = Profile:
RadiusLabel.Title = Radius:
LengthLabel.Title = Length:
AngleLabel.Title = Angle:
Edge = Edge
Edges = Edges
