// Command headers of the shape-design workbench: the header class, the shared arguments and the
// headers made by version and environment.
#include "QorShapeWorkbenchInternal.h"

#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorShapeDesignUI.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorMetaClass.h"

#include <cstdint>
#include <iterator>

// A command header that looks up its resources in the workbench's own file before the platform's.
// The constructors only forward to the base class; the overrides below make the difference.
class QorShapeDesignCommandHeader : public QorCommandHeader {
  QOR_DECLARE_CLASS(QorShapeDesignCommandHeader)
public:
  QorShapeDesignCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                              void* iArgument, int iStateFlags)
      : QorCommandHeader(iName, iLibrary, iCommandClass, iArgument, iStateFlags)
  {
  }
  QorShapeDesignCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                              int iStateFlags)
      : QorCommandHeader(iName, iLibrary, iCommandClass, iStateFlags)
  {
  }
  QorShapeDesignCommandHeader(const QorString& iName, const QorString& iLibrary, int iStateFlags)
      : QorCommandHeader(iName, iLibrary, iStateFlags)
  {
  }
  ~QorShapeDesignCommandHeader() override = default;

  // The copy is made with this class's own type, so a cloned header keeps the resource lookup and
  // framework name defined here.
  QorCommandHeader* Clone() override { return new QorShapeDesignCommandHeader(*this); }
  // The workbench's resource file first, then the platform header's files.
  QorString GetResourceFile(int iIndex) override
  {
    // Index 0 gives the workbench file and higher indexes are shifted down by one for the base
    // class: 1 asks it for its file 0, 2 for its file 1.
    static const QorString file("QorShapeDesignCommandHeader");
    return iIndex > 0 ? QorCommandHeader::GetResourceFile(iIndex - 1) : file;
  }
  QorString GetFW() override { return "ShapeWorkbench"; }

protected:
  // Protected, so outside code copies a header through Clone and cannot slice it by accident.
  QorShapeDesignCommandHeader(const QorShapeDesignCommandHeader& iOther) = default;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorShapeDesignCommandHeader, QorCommandHeader, QorKindClass, "QorNull", "ShapeWorkbench")

namespace QorShapeWorkbench {
namespace {
// A return of 0 from the lookup means the variable was found. No value is asked for, so what the
// variable is set to makes no difference.
int EnvPresence(const char* iName) { return QorGetEnvValue(iName, nullptr) == 0 ? 1 : 0; }
}  // namespace

int IsTarvosenSet()
{
  // -1 means not looked up yet. The answer, 0 or 1, is then kept, so a later change of the
  // environment goes unnoticed.
  static int set = -1;
  if (set < 0) set = EnvPresence("TARVOSEN");
  return set;
}

int IsUserFeatureDemoSet()
{
  static int set = -1;
  if (set < 0) set = EnvPresence("USERFEATURE_DEMO");
  return set;
}

// Not cached, unlike the two environment checks, so each call sees the current setting. Version 3
// gives 0, version 4 gives 1.
int IsNewVersion() { return QorWsmUISettings::GetWsmUISettings()->GetShapeDesignVersion() >= 4; }

namespace {
// Arguments shared by the headers, made on first need and kept for the process.
QorWsmUIStateCmdInfo* gStateInfo = nullptr;
// Used by the Datum rows, 60 to 76. It is a separate object from gStateInfo, so the same command
// class can be started with either argument.
QorWsmUIStateCmdInfo* gDatumStateInfo = nullptr;
QorUdfCmdHeaderInfo* gTemplateInfo = nullptr;
QorUdfCmdHeaderInfo* gUserFeatureInfo = nullptr;
QorString* gCatalogCommand = nullptr;
// Passed by value inside the argument pointer, so it needs no storage.
const int gConnectCheckMode = 16;

// Returns the address of a static string chosen by the first letter: S, G, or anything else for
// "Draft". The address stays valid after the call, so a header can hold it. The strings are really
// const; the cast only fits them to the untyped argument, and nothing may write through it.
void* ConstantText(const char* iWhich)
{
  static const QorString shape("SHAPE"), gaussian("Gaussian"), draft("Draft");
  const QorString& s = iWhich[0] == 'S' ? shape : iWhich[0] == 'G' ? gaussian : draft;
  return const_cast<QorString*>(&s);
}

// The table names its arguments by tag because the shared objects do not exist yet when the table
// is initialised. Argument turns the tag into a pointer when a header is made.
enum Arg { None, State, Datum, Template, UserFeature, Catalog, Shape, Gaussian, Draft, Sixteen };

// Gives the pointer as it stands at the time of the call. A shared object that has not been made
// yet yields null, so its maker function must run before the rows that use it.
void* Argument(Arg iArg)
{
  switch (iArg) {
  case State: return gStateInfo;
  case Datum: return gDatumStateInfo;
  case Template: return gTemplateInfo;
  case UserFeature: return gUserFeatureInfo;
  case Catalog: return gCatalogCommand;
  case Shape: return ConstantText("SHAPE");
  case Gaussian: return ConstantText("Gaussian");
  case Draft: return ConstantText("Draft");
  // The pointer's bits are the number itself; a receiver must convert it back and never
  // dereference it.
  case Sixteen: return reinterpret_cast<void*>(static_cast<std::intptr_t>(gConnectCheckMode));
  case None: break;
  }
  return nullptr;
}

// One command header: its name, the library and class of its command, and the tag of its argument.
// Rows without library and class only supply a name or fill a number.
struct Row {
  const char* name;
  const char* library;
  const char* commandClass;
  Arg argument;
};

// The command headers by number (1-based); the check headers (48, 55, 56, 57) are made apart.
const Row kRows[] = {
    {nullptr, nullptr, nullptr, None},
    {"QorShapeDesignCreateBody", "QorGuiBodyManage", "QorGuiWsmToolInsert", None},
    {"QorShapeDesignChangeBody", "QorGuiBodyManage", "QorWsmChangeBody", None},
    {"QorShapeDesignRemoveBody", "QorGuiBodyManage", "QorWsmRemoveBody", None},
    {"QorShapeDesignPoint", "QorGuiPoint", "QorWsmUIPoint", State},
    {"QorShapeDesignLine", "QorGuiLine", "QorWsmUILine", State},
    {"QorShapeDesignPlane", "QorGuiPlane", "QorWsmUIPlane", State},
    {"QorShapeDesignCurve", "QorGuiCurve", "QorWsmUICurve", State},
    {"QorShapeDesignCircle", "QorGuiCircle", "QorWsmUICircle", State},
    {"QorShapeDesignBoundary", "QorGuiBoundary", "QorGuiBoundary", State},
    {"QorShapeDesignConnect", "QorGuiConnect", "QorWsmUIConnect", State},
    {"QorShapeDesignCorner", "QorGuiCorner", "QorWsmUICorner", State},
    {"QorShapeDesignIntersect", "QorGuiIntersect", "QorWsmUIIntersect", State},
    {"QorShapeDesignParallel", "QorGuiCurvePar", "QorWsmUICurvePar", State},
    {"QorShapeDesignProject", "QorGuiProject", "QorWsmUIProject", State},
    {"QorShapeDesignHelix", "QorGuiHelix", "QorWsmUIHelix", State},
    {"QorShapeDesignExtrude", "QorGuiExtrude", "QorWsmUIExtrude", State},
    {"QorShapeDesignRevol", "QorGuiRevol", "QorWsmUIRevol", State},
    {"QorShapeDesignOffset", "QorGuiOffset", "QorWsmUIOffset", State},
    {"QorShapeDesignFill", "QorGuiFill", "QorWsmUIFill", State},
    {"QorShapeDesignLoft", "QorGuiLoft", "QorWsmUILoft", State},
    {"QorShapeDesignSweep", "QorGuiSweep", "QorWsmUISweep", State},
    {"QorShapeDesignExtractSolide", "QorGuiExtractSolide", "QorGuiExtractSolide", State},
    {"QorShapeDesignAssemble", "QorGuiAssemble", "QorWsmUIAssemble", State},
    {"QorShapeDesignSplit", "QorGuiSplit", "QorWsmUISplit", State},
    {"QorShapeDesignTrim", "QorGuiTrim", "QorWsmUITrim", State},
    {"QorShapeDesignExtrapol", "QorGuiExtrapol", "QorWsmUIExtrapol", State},
    {"QorShapeDesignDuplicateBody", "QorUdfCommands", "QorUdfFeatureInstanciateSelect", None},
    {"QorShapeDesignTemplate1", "QorUdfCommands", "QorUdfDefineMainCmd", Template},
    {"QorShapeDesignTemplate2", "QorUdfCommands", "QorUdfFeatureInstanciateFile", Template},
    {"QorShapeDesignUdf3", "QorUdfCommands", "QorUdfFeatureSave", None},
    {"QorShapeDesignUdf4", "QorCuiBrowser", "QorCuiSelectionCmd", Catalog},
    {"QorShapeDesignDevelop", "QorGuiDevelop", "QorWsmUIDevelop", State},
    {"QorShapeDesignExtremum", "QorGuiExtremum", "QorWsmUIExtremum", State},
    {"QorShapeDesignUdf1", "QorUdfCommands", "QorUdfDefineMainCmd", UserFeature},
    {"QorShapeDesignUdf2", "QorUdfCommands", "QorUdfFeatureInstanciateFile", UserFeature},
    {"QorShapeDesignInverse", "QorGuiInverse", "QorGuiInverse", State},
    {"QorShapeDesignNear", "QorGuiNearest", "QorWsmUINear", State},
    {"QorShapeDesignFillet", "QorGuiFillet", "QorWsmUIFillet", State},
    {"QorShapeDesignAffinity", "QorGuiAffinity", "QorWsmUIAffinity", State},
    {"QorShapeDesignRotate", "QorGuiRotate", "QorWsmUIRotate", State},
    {"QorShapeDesignSymmetry", "QorGuiSymmetry", "QorWsmUISymmetry", State},
    {"QorShapeDesignScaling", "QorGuiScaling", "QorWsmUIScaling", State},
    {"QorShapeDesignTranslate", "QorGuiTranslate", "QorWsmUITranslate", State},
    {"QorShapeDesignFilletEdge", "QorPartDesignUI", "QorPrtCreateFilletCommand", Shape},
    {"QorShapeDesignFilletVar", "QorPartDesignUI", "QorPrtCreateVarFilletCommand", Shape},
    {"QorShapeDesignFilletFace", "QorPartDesignUI", "QorPrtCreateFaceFilletCommand", Shape},
    {"QorShapeDesignTriFillet", "QorPartDesignUI", "QorPrtCreateTriFilletCommand", Shape},
    {"QorShapeDesignAddGraph", nullptr, nullptr, None},
    {"QorShapeDesignVisuGroupCreate", "QorGuiBodyManage", "WsmVisuGroupCreate", None},
    {"QorShapeDesignVisuGroupEdit", "QorGuiBodyManage", "WsmVisuGroupCreate", None},
    {"QorShapeDesignVisuGroupExpand", "QorGuiBodyManage", "WsmVisuGroupSwap", None},
    {"QorShapeDesignVisuGroupCollapse", "QorGuiBodyManage", "WsmVisuGroupSwap", None},
    {"QorShapeDesignShow", "QorGuiEditor", "WsmShowHide", None},
    {"QorShapeDesignHide", "QorGuiEditor", "WsmShowHide", None},
    {"QorShapeDesignShowGrid", nullptr, nullptr, None},
    {"QorShapeDesignSnapGrid", nullptr, nullptr, None},
    {"QorShapeDesignDatumMode", nullptr, nullptr, None},
    {"QorShapeDesignMultiple", "QorGuiMultiple", "QorWsmUIMultiple", None},
    {"QorShapeDesignMultiplePoint", "QorGuiMultiple", "QorWsmUIMultiplePoint", None},
    {"QorWsdPointDatum", "QorGuiPoint", "QorWsmUIPoint", Datum},
    {"QorWsdLineDatum", "QorGuiLine", "QorWsmUILine", Datum},
    {"QorWsdPlaneDatum", "QorGuiPlane", "QorWsmUIPlane", Datum},
    {"QorWsdCircleDatum", "QorGuiCircle", "QorWsmUICircle", Datum},
    {"QorWsdBoundaryDatum", "QorGuiBoundary", "QorGuiBoundary", Datum},
    {"QorWsdParallelDatum", "QorGuiCurvePar", "QorWsmUICurvePar", Datum},
    {"QorWsdIntersectDatum", "QorGuiIntersect", "QorWsmUIIntersect", Datum},
    {"QorWsdCornerDatum", "QorGuiCorner", "QorWsmUICorner", Datum},
    {"QorWsdProjectDatum", "QorGuiProject", "QorWsmUIProject", Datum},
    {"QorWsdAssembleDatum", "QorGuiAssemble", "QorWsmUIAssemble", Datum},
    {"QorWsdSplitDatum", "QorGuiSplit", "QorWsmUISplit", Datum},
    {"QorWsdTrimDatum", "QorGuiTrim", "QorWsmUITrim", Datum},
    {"QorWsdAffinityDatum", "QorGuiAffinity", "QorWsmUIAffinity", Datum},
    {"QorWsdRotateDatum", "QorGuiRotate", "QorWsmUIRotate", Datum},
    {"QorWsdSymmetryDatum", "QorGuiSymmetry", "QorWsmUISymmetry", Datum},
    {"QorWsdScalingDatum", "QorGuiScaling", "QorWsmUIScaling", Datum},
    {"QorWsdTranslateDatum", "QorGuiTranslate", "QorWsmUITranslate", Datum},
    {nullptr, nullptr, nullptr, None},
    {nullptr, nullptr, nullptr, None},
    {"QorShapeDesignConnectChecker", "QorSacUIConnectChk", "QorStCmdConnectChecker", Sixteen},
    {"QorShapeDesignGaussCurvature", "QorSacUIGaussian", "QorStCmdAnaDraftGauss", Gaussian},
    {"QorShapeDesignDraftAnalysis", "QorSacUIGaussian", "QorStCmdAnaDraftGauss", Draft},
};

// The creation code refers to rows by literal number, so a row added or dropped in the middle
// would shift all the later ones. This catches a changed count, but not two rows swapped.
static_assert(std::size(kRows) == 82, "one row per header number");

// Creates the header of one row, resolving its argument at that moment. Pass only rows that have a
// library and a class: not 0, 48, 55 to 57, 77 or 78. The new header's pointer is not kept here.
void Make(int iRow)
{
  const Row& r = kRows[iRow];
  new QorShapeDesignCommandHeader(r.name, r.library, r.commandClass, Argument(r.argument), 1);
}

// Both ends are included: 28 to 30 makes three headers.
void MakeRange(int iFirst, int iLast)
{
  for (int i = iFirst; i <= iLast; ++i) Make(i);
}

// Does nothing when the object exists, so a second run hands the same pointer to its headers.
void MakeTemplateInfo()
{
  if (!gTemplateInfo) gTemplateInfo = new QorUdfCmdHeaderInfo;
}
void MakeUserFeatureInfo()
{
  // Constructed with 1, unlike the template object, which uses the default constructor.
  if (!gUserFeatureInfo) gUserFeatureInfo = new QorUdfCmdHeaderInfo(1);
}
void MakeCatalogCommand()
{
  // A library name and a class name joined by "!", passed as the argument of row 31.
  if (!gCatalogCommand) gCatalogCommand = new QorString("QorUdfCommands!QorUdfFeatureInstanciateCatalog");
}

// Templates, duplication and user features: their order and presence follow the version and the
// environment.
void MakeTemplatesAndUserFeatures()
{
  const int tarvosen = IsTarvosenSet(), demo = IsUserFeatureDemoSet();
  // The newer workbench makes 27 to 31 in every case, then adds 32 and 33 for TARVOSEN and 34 and
  // 35 for USERFEATURE_DEMO. With both set, the order is plainly 27 to 35.
  if (IsNewVersion()) {
    Make(27);
    // Needed before rows 28 and 29, which read the pointer as soon as they are made.
    MakeTemplateInfo();
    MakeRange(28, 30);
    MakeCatalogCommand();
    Make(31);
    if (tarvosen) MakeRange(32, 33);
    if (demo) {
      MakeUserFeatureInfo();
      MakeRange(34, 35);
    }
  } else if (tarvosen) {
    // Older workbench with TARVOSEN: the order is 32, 27, 33, 28, 29. USERFEATURE_DEMO appends 34,
    // 35, 30, 31, so here rows 30 and 31 depend on it.
    Make(32);
    Make(27);
    Make(33);
    MakeTemplateInfo();
    MakeRange(28, 29);
    if (demo) {
      MakeUserFeatureInfo();
      MakeRange(34, 35);
      Make(30);
      MakeCatalogCommand();
      Make(31);
    }
  } else if (demo) {
    // Older workbench with USERFEATURE_DEMO alone: 27, 28, 29, 34, 35, 30, 31, without 32 and 33.
    // When neither variable is set, none of the rows 27 to 35 is made.
    Make(27);
    MakeTemplateInfo();
    MakeRange(28, 29);
    MakeUserFeatureInfo();
    MakeRange(34, 35);
    Make(30);
    MakeCatalogCommand();
    Make(31);
  }
}

// Show-grid and snap-grid: toggles in the newer workbench, the on-support command before.
void MakeGridHeaders()
{
  if (IsNewVersion()) {
    new QorShapeDesignCheckHeader(kRows[55].name);
    new QorShapeDesignCheckHeader(kRows[56].name);
  } else {
    // The older workbench reuses the name of row 55 for an ordinary command, so the library and
    // class are given here and not in the table. It gets no snap-grid header.
    auto* grid = new QorShapeDesignCommandHeader("QorShapeDesignShowGrid", "QorGuiOnSupport", "QorWsmUIOnSupport",
                                                 nullptr, 1);
    grid->SetRepeatability(0);
  }
}
}  // namespace

// Creates the headers in a fixed sequence, with version-dependent rows left out by splitting the
// ranges. Each shared argument must be made before the first range that reads it.
void CreateCommands()
{
  // Rows 4 to 14 already take this object, so it has to exist before the first range.
  if (!gStateInfo) gStateInfo = new QorWsmUIStateCmdInfo;
  MakeRange(1, 14);
  // Row 15, the helix, exists only in the newer workbench; the ranges around it stop at 14 and
  // resume at 16.
  if (IsNewVersion()) Make(15);
  MakeRange(16, 26);
  MakeTemplatesAndUserFeatures();
  MakeRange(36, 47);
  // Rows 48 and 57 have no command library or class, so they become check headers built from the
  // name alone.
  new QorShapeDesignCheckHeader(kRows[48].name);
  MakeRange(49, 54);
  MakeGridHeaders();
  new QorGuiCheckHeader(kRows[57].name);
  if (IsNewVersion()) MakeRange(58, 59);
  // Must precede rows 60 to 76, which would otherwise be created with a null argument.
  if (!gDatumStateInfo) gDatumStateInfo = new QorWsmUIStateCmdInfo(1);
  MakeRange(60, 76);
  MakeGridHeaders();
  // Starts at 79 because rows 77 and 78 are empty placeholders that keep the numbering.
  if (IsNewVersion()) MakeRange(79, 81);
}
}  // namespace QorShapeWorkbench
