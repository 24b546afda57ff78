# Resources of the dialog library's test panel.
Title = Test Panel
_Frame._Label.Title = Dotted Label
_Push.Title = Push Me
