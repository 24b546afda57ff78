// Identifiers of the visualisation interfaces.
#include "QorVisualization/QorICamera.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "QorVisualization/QorIVisu.h"

// Binds the visualisation interfaces to their identifiers and parents. The 3D and 2D geometry
// interfaces derive from QorIVisu, the others directly from QorBaseUnknown. An identifier must
// stay unique, since two interfaces sharing one could not be told apart by it.
QOR_IMPLEMENT_INTERFACE(QorIVisu, QorBaseUnknown, "{D366A125-3FF7-4099-B8AD-DACDFDF553FE}", "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorI3DGeoVisu, QorIVisu, "{863F0AAC-C084-441A-BDC3-684839892850}", "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorI2DGeoVisu, QorIVisu, "{CCCCA2AB-778E-4C9C-866A-221D84656DBD}", "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorIGraphicProperties, QorBaseUnknown, "{DCE0901E-7CCD-4CCE-8116-23CAA68E9C84}",
                        "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorILineicGraphicProperties, QorBaseUnknown, "{721DD676-10E5-43C8-B5E0-3BE69DC22B1F}",
                        "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorICamera, QorBaseUnknown, "{122178D7-18B5-412D-88BC-E542B135597A}", "QorVisualization")
