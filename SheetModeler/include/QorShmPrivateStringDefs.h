#pragma once
// Keys of the modeler: attribute keys it stores on features, components, tools, relays and the part
// (a stored format: never change a text), type and interface names it passes, and its prerequisite
// catalogues in opening order.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

class QorShmPrivateStringDefs {
public:
  QorShmPrivateStringDefs& operator=(const QorShmPrivateStringDefs&) { return *this; }

  static const QorUnicodeString strISO;  // "QorISpecObject"
  static const QorUnicodeString strIATT;  // "QorISpecAttribute"
  static const QorUnicodeString ResultIN;  // "ResultIN"
  static const QorUnicodeString ResultOUT;  // "ResultOUT"
  static const QorUnicodeString FormFeature;  // "MechanicalFormFeature"
  static const QorUnicodeString MechTool;  // "MechanicalTool"
  static const QorUnicodeString strFtrList;  // "_FtrList"
  static const QorUnicodeString strCompFD;  // "ShmComponentFD"
  static const QorUnicodeString strCompFP;  // "ShmComponentFP"
  static const QorUnicodeString strRelays;  // "ShmRelays"
  static const QorUnicodeString strShmTool;  // "ShmTool"
  static const QorUnicodeString strShmRI_FD;  // "ResultIN_ShmFD"
  static const QorUnicodeString strShmRO_FD;  // "ResultOUT_ShmFD"
  static const QorUnicodeString strShmRI_FP;  // "ResultIN_ShmFP"
  static const QorUnicodeString strShmRO_FP;  // "ResultOUT_ShmFP"
  static const QorUnicodeString strShmRI_UMFD;  // "ResultIN_ShmUMFD"
  static const QorUnicodeString strShmRO_UMFD;  // "ResultOUT_ShmUMFD"
  static const QorUnicodeString strShmRI_UMFP;  // "ResultIN_ShmUMFP"
  static const QorUnicodeString strShmRO_UMFP;  // "ResultOUT_ShmUMFP"
  static const QorUnicodeString strShmRI_DEF;  // "ResultIN_ShmDEF"
  static const QorUnicodeString strShmGeneratedTool;  // "ShmGeneratedTool"
  static const QorUnicodeString VisuDefaultResult;  // "ShmDefaultResult"
  static const QorUnicodeString InOutPlugsKind;  // "ShmIOPlugsKind"
  static const QorUnicodeString strShmRelay;  // "ShmRelay"
  static const QorUnicodeString strThrough;  // "ShmThrough"
  static const QorUnicodeString strBase;  // "ShmBase"
  static const QorUnicodeString strShmFPViewOnOff;  // "FlattenedViewOnOff"
  static const QorUnicodeString strNone;  // "None"
  static const QorUnicodeString strShePart;  // "ShePart"
  static const QorUnicodeString strWallRef;  // "WallRef"
  static const QorUnicodeString OldCurrentFeatureFD;  // "ShmOldCurrFeatFD"
  static const QorUnicodeString OldCurrentFeatureFP;  // "ShmOldCurrFeatFP"
  static const QorUnicodeString CurrentView;  // "ShmCurrentView"
  static const QorUnicodeString strPrtAdd;  // "Add"
  static const QorUnicodeString strFDDefinedPrefix;  // "Flattenable"
  static const QorUnicodeString strFPDefinedPrefix;  // "Foldable"
  static const QorUnicodeString MMCatalog;  // "MechMod.feat"
  static const QorUnicodeString PDFCatalog;  // "PartDesign.feat"
  static const QorUnicodeString RWECatalog;  // "Literals.feat"
  static const QorUnicodeString SHMCatalog;  // "SheetModeler.feat"
};
#pragma GCC visibility pop
