# Resources of the bend panel.
Title = Bend Definition
_Wall1Label.Title = Wall 1:
_Wall2Label.Title = Wall 2:
_RadiusLabel.Title = Radius:
_AngleLabel.Title = Angle:
_StandardButton.Title = Standard
_L1Label.Title = L1:
_L2Label.Title = L2:
More = More>>
Less = <<Less
