# Resources of the wall panel.
Title = Wall Definition
_WallLengthLabel.Title = Length:
_AngleLabel.Title = Angle:
_InvertPushButton.Title = Invert Material Side
_ReversePushButton.Title = Reverse Side
