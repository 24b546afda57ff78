/*
 * Lists the library's interfaces once, as a macro that applies a caller's macro X to every row.
 * InterfaceGlueTest.cpp expands it twice: with QOR_ITF_SHAPE for compile-time checks of the class
 * layout, and with QOR_ITF_ROW to fill an array that is checked at run time. The headers are
 * included here because both expansions name the interfaces, their handles and their identifiers.
 * Row order matters, as it is compared with the order of registration at load and with the order
 * in the library's dictionary file.
 */
#pragma once
// Every interface of SheetFeatureItf, in declaration order:
//   X(interface, parent, identifier, automation name, own operations: contractual + further)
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

// A new row also needs its header above and a higher count in the test, which expects 30 rows. The
// identifier must be unique and parse as a GUID. An empty automation name means the metaobject's
// alias must be empty as well. The last argument counts only operations the interface lists
// itself: QorIWallOnEdge gives 41 + 1 = 42, while QorIShePart gives 0 and is abstract only through
// its parent. Rows carry no commas between them because QOR_ITF_ROW adds its own, and the
// backslash must be the last character on its line.
#define SHF_INTERFACES(X) \
  X(QorIShfFactory, QorBaseUnknown, "{1D57781A-63E9-4497-9300-92295F9538F5}", "", 24) \
  X(QorIShfStartUpFactory, QorBaseUnknown, "{EC44EC48-34E8-44A1-A4CF-10073B8C8254}", "", 18 + 1) \
  X(QorISheetMetalParameters, QorBaseUnknown, "{E680BCCB-144C-459D-86CE-3BE482018623}", "", 16) \
  X(QorIShePart, QorISheetMetalParameters, "{016BF7B0-66E9-4009-A3F3-69F392575BB0}", "", 0) \
  X(QorIShfBreakSamples, QorBaseUnknown, "{2C5BB215-D2F6-4389-BB37-1955A429B5DA}", "", 15 + 2) \
  X(QorIWall, QorBaseUnknown, "{37F3AD5E-E79E-4454-B7F9-4006E3529397}", "", 10) \
  X(QorIWallOnEdge, QorBaseUnknown, "{AA8EAB0A-9EAD-4C30-9389-F4E54392075D}", "", 41 + 1) \
  X(QorIRolledWall, QorBaseUnknown, "{05E473A8-1F97-4CF9-B074-CAF3B91E5ACF}", "", 5 + 2) \
  X(QorIExtrude, QorBaseUnknown, "{BB3E9968-8E5F-4263-BCA8-FFC15E96572F}", "", 23) \
  X(QorIFlange, QorBaseUnknown, "{87B39C31-A9B9-48B9-9B65-C92C6D2BA643}", "", 22 + 2) \
  X(QorIFlangeSketchGenerator, QorBaseUnknown, "{6A2E41E0-BD47-4773-801C-D7C31D371803}", "", 18) \
  X(QorIShfPrism, QorBaseUnknown, "{C0386FBF-9C34-4BA8-B4E1-5AB25CD4628D}", "", 17 + 1) \
  X(QorIShfSketch, QorBaseUnknown, "{AB3E07DB-37B6-4D59-90CC-56654BCDE94C}", "", 8 + 1) \
  X(QorIShfSolid, QorBaseUnknown, "{1CC38BF7-82A2-4E02-BC9B-05DCCAE1C0F5}", "", 3) \
  X(QorIBend, QorBaseUnknown, "{DB60282B-8A9E-4C45-A67C-1B03B6FF4FBC}", "", 34 + 3) \
  X(QorIBendExtremity, QorBaseUnknown, "{EAA34215-29BF-4B63-B445-B9637C8B9952}", "", 7) \
  X(QorICornerRelief, QorBaseUnknown, "{8186F075-9C8D-4016-B7D2-C8F89FAB22A7}", "", 16 + 3) \
  X(QorIRecognizeGenerator, QorBaseUnknown, "{CF0A80EF-7AC0-49C4-A5B3-163086830A0A}", "", 1) \
  X(QorIStamp, QorBaseUnknown, "{2A65C29E-2A0C-11D3-BF82-0008C725CA7E}", "", 7) \
  X(QorIPunch, QorBaseUnknown, "{5BB9C81E-2A0C-11D3-BF82-0008C725CA7E}", "", 59 + 3) \
  X(QorIMatrix, QorBaseUnknown, "{6F4E8AEA-F048-11D3-A250-006094EB7FC1}", "", 21 + 3) \
  X(QorIRelief, QorBaseUnknown, "{EA42CEE6-D5F2-4CEA-B374-8667824BBDEA}", "", 10) \
  X(QorIABend, QorIABase, "{6B05D26D-A376-4F87-8D9D-71518CB81889}", "Bend", 3) \
  X(QorIASheetMetalFactory, QorIAFactory, "{832D624E-EE86-48C4-836A-2D452B15796E}", "SheetMetalFactory", 1) \
  X(QorIASheetMetalMfgEdge, QorIABase, "{748C2082-6967-4F81-9A7D-939D4784C44C}", "SheetMetalMfgEdge", 1) \
  X(QorIASheetMetalMfgFace, QorIABase, "{891E0A99-C06E-4A61-81E1-730FD6893EA1}", "SheetMetalMfgFace", 3) \
  X(QorIASheetMetalMfgLoop, QorIABase, "{ED38852B-FE6D-41B2-9CFE-85924298D90D}", "SheetMetalMfgLoop", 2) \
  X(QorIASheetMetalMfgSpine, QorIABase, "{9AE5D156-5E3D-41D9-BA37-52930EBC5FD6}", "SheetMetalMfgSpine", 2) \
  X(QorIASheetMetalParameters, QorIABase, "{792B4641-3C00-4C60-AE0B-EE7110F3B6FB}", "SheetMetalParameters", 1) \
  X(QorIASheetMetalPart, QorIABase, "{689F48C7-A6C6-43E2-B820-0EEAB3DF874B}", "SheetMetalPart", 1)
