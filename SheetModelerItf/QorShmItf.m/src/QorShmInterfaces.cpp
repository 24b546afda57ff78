// Identifiers, metaobjects and load-time registration of the interfaces of SheetModelerItf, in
// declaration order (the order in which loading the library registers them).
#include "QorIShmFeature.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmComponent.h"
#include "QorIShmUpdateError.h"
#include "QorIShmRefFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapServices.h"
#include "QorIShmMapFactory.h"
#include "QorIShmMapStartUpFactory.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMapTransfoCyl.h"
#include "QorIShmMapTransfoSwept.h"
#include "QorIShmFeatureView.h"
#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShmPart.h"
#include "QorIShmManageView.h"
#include "QorIShmCaution.h"
#include "QorIShmViewSwitch.h"
#include "QorIShmFlattenedView.h"
#include "QorIShmProceduralView.h"
#include "QorIShmFactory.h"
#include "QorIShmStartUpFactory.h"

// The modeler feature interfaces.
QOR_IMPLEMENT_INTERFACE(QorIShmFeature, QorBaseUnknown, "{9DFFA100-3B03-476F-A9CC-0CAE24AB3963}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmAutoFeature, QorBaseUnknown, "{99ECD5A8-9778-47D2-A9FD-73D32B4AA441}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmGenerativeFeature, QorBaseUnknown, "{6E8DB0DA-B527-45DA-8FCA-ED120E4064A7}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmComponent, QorBaseUnknown, "{B2E90794-C6F5-4610-9C20-FCA623F882A5}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmUpdateError, QorBaseUnknown, "{1E073E4C-690C-4880-A112-00F16A9B2CAD}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmRefFeature, QorBaseUnknown, "{6D320B5E-614F-495E-8723-EA6464F4CEC7}", "SheetModelerItf")

// The mapping interfaces.
QOR_IMPLEMENT_INTERFACE(QorIShmMapRequirements, QorBaseUnknown, "{CFCEA058-D741-4D46-B8B6-C01E6CE9F3AB}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapServices, QorBaseUnknown, "{F9AE70A8-04D6-437D-856E-0FFB9DF72AFF}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapFactory, QorBaseUnknown, "{417CA022-1E5F-4A55-8F8B-290B8A3DEBBE}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapStartUpFactory, QorBaseUnknown, "{AFAA597E-45CF-4472-8D29-B173D65FAEDB}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapListTransfo, QorBaseUnknown, "{B4CA2F89-A01A-43FF-AEAB-E447931A22C7}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapTransfo, QorBaseUnknown, "{F3F2B77E-4842-4918-97F5-6EE5BA97F9A9}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapTransfoRig, QorIShmMapTransfo, "{7AF58E51-D052-4126-8079-F6BAB21F03F7}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapTransfoCyl, QorIShmMapTransfo, "{1FEF6853-4BAE-4E09-B436-1EA34968C963}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMapTransfoSwept, QorIShmMapTransfo, "{40B8A48B-2A58-4079-AD7D-E39132005531}", "SheetModelerItf")

// The part and view interfaces.
QOR_IMPLEMENT_INTERFACE(QorIShmFeatureView, QorBaseUnknown, "{81624CBA-3424-4513-82DE-1B109D573F2B}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmMember, QorIShmFeatureView, "{63461FC2-85CA-4D0B-AEA6-175C5D3D48D8}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmShapeFeatureBody, QorBaseUnknown, "{28885060-29DE-41A1-BB24-4CAD6562AA00}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmPart, QorBaseUnknown, "{A03E12A1-986E-484A-81C4-03523E59D53A}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmManageView, QorBaseUnknown, "{D29631AB-2CA0-4A35-99CC-78EF02B4B828}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmCaution, QorBaseUnknown, "{84D8CFA1-DD99-412B-A22A-FE179A4F6345}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmViewSwitch, QorBaseUnknown, "{CA137CA1-FFEF-4E32-94A7-C4CFF53E8CED}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmFlattenedView, QorIShmViewSwitch, "{375FCB62-DA2C-426E-8B18-99091523C77A}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmProceduralView, QorBaseUnknown, "{7004004D-EA33-4930-BA48-B58296D7FD74}", "SheetModelerItf")

// The modeler factory interfaces.
QOR_IMPLEMENT_INTERFACE(QorIShmFactory, QorBaseUnknown, "{B15BF12C-23CB-4354-9F7A-25A3125EE0D9}", "SheetModelerItf")
QOR_IMPLEMENT_INTERFACE(QorIShmStartUpFactory, QorBaseUnknown, "{8A360310-1EE6-4C2D-8085-B8E2B5AAF6D4}", "SheetModelerItf")
