QorTPS.75a60f82400611d3a92c006094b99c4b = I_TPSFlatness
# Kinds offered by the filter dialog, in this order.
QorTPS.type = QorTPS.75a60f82400611d3a92c006094b99c4b
QorTPS.supertype = QorTPS.75a60f7a400611d3a92c006094b99c4b
