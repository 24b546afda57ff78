// Identifiers, metaobjects and load-time registration of the interfaces of SheetFeatureItf, in
// declaration order (the order in which loading the library registers them).
#include "QorIShfFactory.h"
#include "QorIShfStartUpFactory.h"
#include "QorISheetMetalParameters.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"
#include "QorIRolledWall.h"
#include "QorIExtrude.h"
#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShfSolid.h"
#include "QorIBend.h"
#include "QorIBendExtremity.h"
#include "QorICornerRelief.h"
#include "QorIRecognizeGenerator.h"
#include "QorIStamp.h"
#include "QorIPunch.h"
#include "QorIMatrix.h"
#include "QorIRelief.h"
#include "QorIABend.h"
#include "QorIASheetMetalFactory.h"
#include "QorIASheetMetalMfgEdge.h"
#include "QorIASheetMetalMfgFace.h"
#include "QorIASheetMetalMfgLoop.h"
#include "QorIASheetMetalMfgSpine.h"
#include "QorIASheetMetalParameters.h"
#include "QorIASheetMetalPart.h"

// The factory and parameter interfaces.
QOR_IMPLEMENT_INTERFACE(QorIShfFactory, QorBaseUnknown, "{1D57781A-63E9-4497-9300-92295F9538F5}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShfStartUpFactory, QorBaseUnknown, "{EC44EC48-34E8-44A1-A4CF-10073B8C8254}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorISheetMetalParameters, QorBaseUnknown, "{E680BCCB-144C-459D-86CE-3BE482018623}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShePart, QorISheetMetalParameters, "{016BF7B0-66E9-4009-A3F3-69F392575BB0}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShfBreakSamples, QorBaseUnknown, "{2C5BB215-D2F6-4389-BB37-1955A429B5DA}", "SheetFeatureItf")

// The wall interfaces.
QOR_IMPLEMENT_INTERFACE(QorIWall, QorBaseUnknown, "{37F3AD5E-E79E-4454-B7F9-4006E3529397}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIWallOnEdge, QorBaseUnknown, "{AA8EAB0A-9EAD-4C30-9389-F4E54392075D}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIRolledWall, QorBaseUnknown, "{05E473A8-1F97-4CF9-B074-CAF3B91E5ACF}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIExtrude, QorBaseUnknown, "{BB3E9968-8E5F-4263-BCA8-FFC15E96572F}", "SheetFeatureItf")

// The flange and geometry interfaces.
QOR_IMPLEMENT_INTERFACE(QorIFlange, QorBaseUnknown, "{87B39C31-A9B9-48B9-9B65-C92C6D2BA643}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIFlangeSketchGenerator, QorBaseUnknown, "{6A2E41E0-BD47-4773-801C-D7C31D371803}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShfPrism, QorBaseUnknown, "{C0386FBF-9C34-4BA8-B4E1-5AB25CD4628D}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShfSketch, QorBaseUnknown, "{AB3E07DB-37B6-4D59-90CC-56654BCDE94C}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIShfSolid, QorBaseUnknown, "{1CC38BF7-82A2-4E02-BC9B-05DCCAE1C0F5}", "SheetFeatureItf")

// The bend and corner-relief interfaces.
QOR_IMPLEMENT_INTERFACE(QorIBend, QorBaseUnknown, "{DB60282B-8A9E-4C45-A67C-1B03B6FF4FBC}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIBendExtremity, QorBaseUnknown, "{EAA34215-29BF-4B63-B445-B9637C8B9952}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorICornerRelief, QorBaseUnknown, "{8186F075-9C8D-4016-B7D2-C8F89FAB22A7}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIRecognizeGenerator, QorBaseUnknown, "{CF0A80EF-7AC0-49C4-A5B3-163086830A0A}", "SheetFeatureItf")

// The stamp and automation interfaces.
QOR_IMPLEMENT_INTERFACE(QorIStamp, QorBaseUnknown, "{2A65C29E-2A0C-11D3-BF82-0008C725CA7E}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIPunch, QorBaseUnknown, "{5BB9C81E-2A0C-11D3-BF82-0008C725CA7E}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIMatrix, QorBaseUnknown, "{6F4E8AEA-F048-11D3-A250-006094EB7FC1}", "SheetFeatureItf")
QOR_IMPLEMENT_INTERFACE(QorIRelief, QorBaseUnknown, "{EA42CEE6-D5F2-4CEA-B374-8667824BBDEA}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIABend, QorIABase, "{6B05D26D-A376-4F87-8D9D-71518CB81889}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalFactory, QorIAFactory, "{832D624E-EE86-48C4-836A-2D452B15796E}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalMfgEdge, QorIABase, "{748C2082-6967-4F81-9A7D-939D4784C44C}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalMfgFace, QorIABase, "{891E0A99-C06E-4A61-81E1-730FD6893EA1}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalMfgLoop, QorIABase, "{ED38852B-FE6D-41B2-9CFE-85924298D90D}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalMfgSpine, QorIABase, "{9AE5D156-5E3D-41D9-BA37-52930EBC5FD6}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalParameters, QorIABase, "{792B4641-3C00-4C60-AE0B-EE7110F3B6FB}", "SheetFeatureItf")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIASheetMetalPart, QorIABase, "{689F48C7-A6C6-43E2-B820-0EEAB3DF874B}", "SheetFeatureItf")
