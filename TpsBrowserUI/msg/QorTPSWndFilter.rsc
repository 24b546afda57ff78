# Resources of the tolerancing filter dialog: the names of the filter choices and the list the choice combo offers.
Title = Tolerancing filter
TypeAll = All
TypeNone = None
TypeType = Type
TypeSType = Super type
TypeValue = Value
TypeDefTole = Default tolerance
TypeFeat = Feature
TypeView = View
_FrameGlobal._FrameDefinition._ComboFilterChoice.Liste = All,None,Type,Super type,Value,Default tolerance,Feature,View
_FrameGlobal._FrameDefinition._ComboFilterDetail.NotAvailable = Not available
NoTolerance = No tolerance
