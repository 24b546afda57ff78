# Resources of the sheet-metal parameters panel.
Title = Sheet Metal Parameters
_ParametersTabPage.Title = Parameters
_BendExtremitiesTabPage.Title = Bend Extremities
_BendAlowanceTabPage.Title = Bend Allowance
_ThicknessLabel.Title = Thickness:
_BendRadiusLabel.Title = Default Bend Radius:
_StandardsFilesPushButton.Title = Sheet Standards Files...
_Length1Label.Title = L1:
_Length2Label.Title = L2:
_KFactorLabel.Title = K Factor:
_DINNormaPushButton.Title = Apply DIN
MiniNoRelief = Minimum with no relief
MiniSquareRelief = Minimum with square relief
MiniRoundRelief = Minimum with round relief
LimitedLinear = Linear
LimitedCurved = Curved
Maxi = Maximum
