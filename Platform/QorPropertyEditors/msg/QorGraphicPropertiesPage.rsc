# Resources of the graphic-properties page.
TabPage.Title = Graphic
_FrameLineic.Title = Lines and colour
_ColorLabel.Title = Colour (red green blue)
_LineTypeLabel.Title = Line type
_ThicknessLabel.Title = Thickness
_ShowCheck.Title = Shown
