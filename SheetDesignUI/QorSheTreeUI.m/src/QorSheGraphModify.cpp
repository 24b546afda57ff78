// The looks of the sheet-metal features in the specification tree: one node extension per feature type;
// flanges, corner reliefs and stamps choose their icon by kind and compute their own mask and mark.
#include "SheetDesignUI/QorSheTools.h"

#include "QorICornerRelief.h"
#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIPunch.h"
#include "QorIStamp.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorPartDesignUI/QorPrtNavigation.h"

// Gives features in the specification tree their icon, mask and current mark. The macro covers
// types with one fixed icon: it declares a node extension that passes the icon name to
// QorPrtGraphModify, registers it for the node type and ties it to QorINavigModify. The flange,
// corner relief and stamp classes override GetLook instead, read a kind number from the feature,
// pick the icon from a table and let MaskAndMark fill in the rest.
#define QOR_SHE_GRAPH_MODIFY(C, LateType, Icon)                                              \
  class C : public QorPrtGraphModify {                                                        \
    QOR_DECLARE_CLASS(C)                                                                      \
  public:                                                                                     \
    C() : QorPrtGraphModify(Icon) {}                                                          \
  };                                                                                          \
  QOR_IMPLEMENT_CLASS(C, QorPrtGraphModify, QorKindDataExtension, LateType, "SheetDesignUI") \
  QOR_TIE(QorINavigModify, C)

// A new plain feature type needs one line here with its class, node type and icon name.
QOR_SHE_GRAPH_MODIFY(QorSheWallGraphModify, "Wall_node", "I_Wall")
QOR_SHE_GRAPH_MODIFY(QorSheWallOnEdgeGraphModify, "WallOnEdge_node", "I_SketchPer")
QOR_SHE_GRAPH_MODIFY(QorSheRolledWallGraphModify, "RolledWall_node", "I_RolledWall")
QOR_SHE_GRAPH_MODIFY(QorSheExtrudeGraphModify, "EvolutiveExtrude_node", "I_Extrude")
QOR_SHE_GRAPH_MODIFY(QorSheBendGraphModify, "Bend_node", "I_Bend")
QOR_SHE_GRAPH_MODIFY(QorSheAutoBGraphModify, "BendCreator_node", "I_AutoBend")
QOR_SHE_GRAPH_MODIFY(QorSheAutoGraphModify, "Recognize_node", "I_Recognize")
QOR_SHE_GRAPH_MODIFY(QorShePocketGraphModify, "ShePocket_node", "I_Pocket")
QOR_SHE_GRAPH_MODIFY(QorSheRectPattGraphModify, "SheRectPatt_node", "I_RectangularPattern")
QOR_SHE_GRAPH_MODIFY(QorSheCircPattGraphModify, "SheCircPatt_node", "I_CircularPattern")
QOR_SHE_GRAPH_MODIFY(QorSheShePartGraphModify, "ShePart_node", "I_Parameter")

namespace {
const QorUnicodeString& MaskInactive()
{
  // The name is built at the first use and shared by later calls.
  static const QorUnicodeString mask("I_MaskInactive");
  return mask;
}
const QorUnicodeString& MaskUnresolved()
{
  static const QorUnicodeString mask("I_MaskUnresolved");
  return mask;
}

void InactiveMask(QorBaseUnknown* iFeature, QorUnicodeString& ioMask)
{
  // An active feature leaves the mask as it came in.
  QorIMechanicalProperties_var properties(iFeature);
  if (properties && properties->IsInactive()) ioMask = MaskInactive();
}

void UnresolvedMask(QorBaseUnknown* iFeature, QorUnicodeString& ioMask)
{
  // A mask already set is kept, so a feature that is both inactive and in error shows the inactive
  // mask.
  if (!ioMask.IsEmpty()) return;
  QorIUpdateError_var error(iFeature);
  if (error && error->IsInError()) ioMask = MaskUnresolved();
}

void CurrentMark(QorBaseUnknown* iFeature, int& ioMark)
{
  // The feature is compared by implementation with the current one of its own part. A match gives
  // 1 and an incoming -1 becomes 0, while another incoming value stays, even if the feature is not
  // the current one.
  QorIPrtPart_var part = SheetDesignUIServices(iFeature).Part();
  QorISpecObject_var current = part ? part->GetCurrentFeature() : QorISpecObject_var();
  if (current && current->GetImpl() == iFeature->GetImpl())
    ioMark = 1;
  else if (ioMark == -1)
    ioMark = 0;
}

// The masks and, when asked, the current mark of a feature whose icon goes by its kind.
void MaskAndMark(QorBaseUnknown* iFeature, QorUnicodeString& ioMask, int& ioMark, bool iMark)
{
  // The inactive mask has to come before the unresolved one, which gives way to a mask already
  // present.
  InactiveMask(iFeature, ioMask);
  if (iMark) CurrentMark(iFeature, ioMark);
  UnresolvedMask(iFeature, ioMask);
}
}  // namespace

class QorSheFlangeGraphModify : public QorPrtGraphModify {
  QOR_DECLARE_CLASS(QorSheFlangeGraphModify)
public:
  QorSheFlangeGraphModify() : QorPrtGraphModify("I_SheFlange") {}
  void GetLook(QorNavigInstance* iInstance, QorUnicodeString& oIcon, QorUnicodeString& oMask, int& ioMark) override
  {
    QorBaseUnknown* feature = iInstance ? iInstance->GetObject() : nullptr;
    if (!feature) return;
    // The constructor's icon is not used as a fallback: a flange whose profile gives no generator
    // ends up with an empty icon name.
    oIcon = QorUnicodeString();
    QorIFlange_var flange(feature);
    QorISpecObject_var profile;
    if (flange) flange->GetProfileSketch(profile);
    QorIFlangeSketchGenerator_var generator(static_cast<QorBaseUnknown*>(profile));
    if (generator) {
      // Type stays 0 if the generator does not set it, and 0 has an icon of its own in the table.
      int type = 0;
      generator->GetSketchGeneratorType(type);
      const char* const icons[] = {"I_SheUsrFlange", "I_SheFlange", "I_SheHem", "I_SheTearDrop"};
      // Kinds 1 to 3 take the entry of the same number, so 2 gives I_SheHem. Others, 4 for
      // instance, fall back to entry 0, which also keeps the index inside the table.
      oIcon = QorUnicodeString(type >= 1 && type <= 3 ? icons[type] : icons[0]);
    }
    // The masks are computed for any feature on the node, the current mark just for one that
    // really is a flange.
    MaskAndMark(feature, oMask, ioMark, bool(flange));
  }
};
QOR_IMPLEMENT_CLASS(QorSheFlangeGraphModify, QorPrtGraphModify, QorKindDataExtension, "Flange_node", "SheetDesignUI")
QOR_TIE(QorINavigModify, QorSheFlangeGraphModify)

class QorSheCornerReliefGraphModify : public QorPrtGraphModify {
  QOR_DECLARE_CLASS(QorSheCornerReliefGraphModify)
public:
  QorSheCornerReliefGraphModify() : QorPrtGraphModify("I_CornerRelief") {}
  void GetLook(QorNavigInstance* iInstance, QorUnicodeString& oIcon, QorUnicodeString& oMask, int& ioMark) override
  {
    QorBaseUnknown* feature = iInstance ? iInstance->GetObject() : nullptr;
    if (!feature) return;
    oIcon = QorUnicodeString();
    QorICornerRelief_var relief(feature);
    // Unlike the flange, an object that is no corner relief leaves here with an empty icon and
    // with its mask and mark untouched.
    if (!relief) return;
    int type = 0;
    relief->GetCornerReliefType(type);
    // Kind 1 and the fallback entry share the circular icon; kind 3 gives the triangular one.
    const char* const icons[] = {"I_CircularCornerGraph", "I_CircularCornerGraph", "I_RectangularCornerGraph",
                                 "I_TriangularCornerGraph"};
    oIcon = QorUnicodeString(type >= 1 && type <= 3 ? icons[type] : icons[0]);
    MaskAndMark(feature, oMask, ioMark, true);
  }
};
QOR_IMPLEMENT_CLASS(QorSheCornerReliefGraphModify, QorPrtGraphModify, QorKindDataExtension, "CornerRelief_node",
                    "SheetDesignUI")
QOR_TIE(QorINavigModify, QorSheCornerReliefGraphModify)

class QorSheStampGraphModify : public QorPrtGraphModify {
  QOR_DECLARE_CLASS(QorSheStampGraphModify)
public:
  void GetLook(QorNavigInstance* iInstance, QorUnicodeString& oIcon, QorUnicodeString& oMask, int& ioMark) override
  {
    QorBaseUnknown* feature = iInstance ? iInstance->GetObject() : nullptr;
    if (!feature) return;
    // The kind belongs to the punch, not to the stamp, so it is read through the stamp's punch.
    // With no stamp or no punch it stays 0.
    QorIStamp_var stamp(feature);
    QorISpecObject_var punchObject;
    if (stamp) stamp->GetPunch(punchObject);
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchObject));
    int type = 0;
    if (punch) punch->GetType(type);
    // The table is indexed by the punch's kind: 5 gives I_BridgeStamp. Entry 0, used for a missing
    // or unknown kind, and entry 4 both name the surface stamp. A new kind needs an entry here and
    // a higher limit in the test below.
    const char* const icons[] = {"I_SurfaceStamp",  "I_PointStamp", "I_PiAndExStamp",   "I_CurveStamp",
                                 "I_SurfaceStamp",  "I_BridgeStamp", "I_LouverStamp", "I_StiffnessStamp"};
    oIcon = QorUnicodeString(type >= 1 && type <= 7 ? icons[type] : icons[0]);
    MaskAndMark(feature, oMask, ioMark, bool(stamp));
  }
};
QOR_IMPLEMENT_CLASS(QorSheStampGraphModify, QorPrtGraphModify, QorKindDataExtension, "Stamp_node", "SheetDesignUI")
QOR_TIE(QorINavigModify, QorSheStampGraphModify)
