# Sources compiled alone in unity builds (see qor_unity_alone in Qor.cmake), by target. A file is listed when
#  - it defines a file-local name (anonymous namespace, static) that another file of its batch defines too,
#    which in one translation unit would clash or overload: the names follow the file;
#  - or a class with linkage in it takes a base or member of an anonymous-namespace type (gtest's TEST_F on a
#    fixture in an anonymous namespace): -Wsubobject-linkage exempts only the main file of a translation unit,
#    which an included source no longer is ("linkage");
#  - or sharing a translation unit would change its library's exports ("visibility"): it declares an exported
#    class ahead of the class's public header, outside that header's default-visibility region (hiding the
#    class), or it includes a header whose default-visibility region stays open (exporting the next sources).
#    Compare the exported symbols (nm -D) of the libraries with those of a -DQOR_UNITY_BUILD=OFF build.
#  - or another file's "using namespace" makes a call ambiguous, or a name clashes with a header's definition.

qor_unity_alone(Automation
  Platform/Automation/QorAutomation.m/src/QorOutOfProcess.cpp  # ClsidText
)
qor_unity_alone(CabUnpack_tests
  CabUnpack/tests/MszipTest.cpp  # kCorpus
)
qor_unity_alone(FoldmapopsTests
  Platform/Foldmapops/tests/MappingTest.cpp  # linkage
)
qor_unity_alone(Kernbase
  Platform/Kernbase/QorSystem.m/src/QorSettingRepository.cpp  # linkage
  Platform/Kernbase/QorSystem.m/src/QorUnicodeString.cpp  # BuildNum
  Platform/Kernbase/QorText.m/src/QorMsgCatalog.cpp  # Trim
)
qor_unity_alone(KernbaseSystemTests
  Platform/Kernbase/tests/system/MsgCatalogTests.cpp  # linkage
  Platform/Kernbase/tests/system/SettingTests.cpp  # linkage
  Platform/Kernbase/tests/system/TraceTests.cpp  # linkage
)
qor_unity_alone(LayoutArea
  QorPlantArrangementUI/LayoutArea.m/src/QorLayoutAreaPanels.cpp  # StateOff StateOn
  QorPlantArrangementUI/LayoutArea.m/src/QorLayoutAreaEditor.cpp  # StateOn
  QorPlantArrangementUI/LayoutArea.m/src/QorArrCreationModeCmd.cpp  # Catalogue
)
qor_unity_alone(LayoutAreaTests
  QorPlantArrangementUI/tests/LayoutAreaCmdTest.cpp  # linkage
)
qor_unity_alone(LayoutSpaceAnalysisTests
  QorPlantArrangementUI/tests/AreaInterfereRepTest.cpp  # linkage
  QorPlantArrangementUI/tests/ClashIrrelevantTest.cpp  # linkage
  QorPlantArrangementUI/tests/InclusionTest.cpp  # linkage
)
qor_unity_alone(PdmCommands
  QorVaultrixIntegration/PdmCommands.m/src/QorVltWindFileType.cpp  # Trace
  QorVaultrixIntegration/PdmCommands.m/src/QorVltFileTypeSettings.cpp  # Trace
)
qor_unity_alone(QorApplicationFrameTests
  Platform/QorApplicationFrame/tests/FrameTest.cpp  # linkage
  Platform/QorApplicationFrame/tests/FrameWindowTest.cpp  # linkage
)
qor_unity_alone(QorGeometricObjectsTests
  Platform/QorGeometricObjects/tests/JournalTest.cpp  # linkage
  Platform/QorGeometricObjects/tests/TopologyTest.cpp  # linkage
)
qor_unity_alone(QorIntCollisionTests
  Platform/QorIntCollision/tests/InterfereModelTest.cpp  # linkage
)
qor_unity_alone(QorLiteralFeatures
  Platform/QorLiteralFeatures/QorKweLanguage.m/src/QorKweFormula.cpp  # linkage
  Platform/QorLiteralFeatures/QorKweLanguage.m/src/QorKweUnits.cpp  # Trim kPi
)
qor_unity_alone(QorLiteralFeaturesTests
  Platform/QorLiteralFeatures/tests/KweRelationTests.cpp  # kAllowance kDin kPi
  Platform/QorLiteralFeatures/tests/KweDesignTableTests.cpp  # kPi
  Platform/QorLiteralFeatures/tests/KweParameterTests.cpp  # kPi
)
qor_unity_alone(QorMechanicalModeler
  Platform/QorMechanicalModeler/QorMechanicalModeler.m/src/QorMfShapeFeature.cpp  # ObjOf
)
qor_unity_alone(QorMechanicalModelerPartDesignTests
  Platform/QorMechanicalModeler/tests/PartDesignCCPTests.cpp  # linkage
)
qor_unity_alone(QorMechanicalModelerTests
  Platform/QorMechanicalModeler/tests/PartModelerTests.cpp  # linkage
)
qor_unity_alone(QorPartDesignUITests
  Platform/QorPartDesignUI/tests/PartDesignUITest.cpp  # linkage
)
qor_unity_alone(QorProductStructureTests
  Platform/QorProductStructure/tests/AsmGraphicPropertiesTest.cpp  # linkage
  Platform/QorProductStructure/tests/ProductStructureTest.cpp  # linkage
)
qor_unity_alone(QorRoutableTests
  QorRoutable/tests/RouServicesTest.cpp  # linkage
)
qor_unity_alone(QorSketcherInterfacesTests
  Platform/QorSketcherInterfaces/tests/SketchObjectTests.cpp  # linkage
)
qor_unity_alone(QorTopologicalOperators
  Platform/QorTopologicalOperators/QorFillets.m/src/QorFilletOperators.cpp  # linkage
  Platform/QorTopologicalOperators/QorTopOperators.m/src/QorSweepOperators.cpp  # linkage
  Platform/QorTopologicalOperators/QorTopOperators.m/src/QorThickOperators.cpp  # Offset
)
qor_unity_alone(QorVisualizationTests
  Platform/QorVisualization/tests/ViewerTests.cpp  # KeptRepOf
)
qor_unity_alone(RoutableDisplay
  QorRoutable/RoutableDisplay.m/src/QorRouSegmentsStringVis.cpp  # traceDisplay1 traceDisplay2 traceDisplay3
)
qor_unity_alone(RoutableDisplayTests
  QorRoutable/tests/RouDisplayVisTest.cpp  # linkage
)
qor_unity_alone(RoutableItf
  QorRoutable/RoutableItf.m/src/QorRouSegmentsStringServices.cpp  # Finite
)
qor_unity_alone(RoutableModel
  QorRoutable/RoutableModel.m/src/QorRouTurnGeometry.cpp  # Finite
  QorRoutable/RoutableModel.m/src/QorRouSubObjects.cpp  # Vec
  QorRoutable/RoutableModel.m/src/QorRouIntSolids.cpp  # P (a function here, a macro in QorRouGeomImpl.cpp)
  QorRoutable/RoutableModel.m/src/QorRouSegmentsString.cpp  # Vec
  QorRoutable/RoutableModel.m/src/QorRouCatalog.cpp  # Link (QorRouTools::Link, by using namespace)
  QorRoutable/RoutableModel.m/src/QorRouEarlyData.cpp  # linkage
  QorRoutable/RoutableModel.m/src/QorRouStringTopology.cpp  # Same (QorRouTools::Same, by using namespace)
)
qor_unity_alone(RoutableModelTests
  QorRoutable/tests/RouAreaTest.cpp  # linkage
  QorRoutable/tests/RouConnectionTest.cpp  # linkage
  QorRoutable/tests/RouConnectorTest.cpp  # linkage
  QorRoutable/tests/RouEarlyDataTest.cpp  # linkage
  QorRoutable/tests/RouIntSolidTest.cpp  # linkage
  QorRoutable/tests/RouProductTest.cpp  # linkage
  QorRoutable/tests/RouSectionsTest.cpp  # linkage
  QorRoutable/tests/RouSegmentsStringTest.cpp  # linkage
  QorRoutable/tests/RouStringTest.cpp  # linkage
)
qor_unity_alone(ShapeWorkbenchTests
  ShapeWorkbench/tests/ContextualSubMenuTest.cpp  # linkage
  ShapeWorkbench/tests/ShapeWorkbenchTest.cpp  # linkage
)
qor_unity_alone(SheetDesignUI
  SheetDesignUI/QorSheBendUI.m/src/QorSheBendUI.cpp  # HasReliefLengths Parm kExtremityButtons
  SheetDesignUI/QorSheExtrudeUI.m/src/QorSheExtrudeUI.cpp  # EdgesOf
  SheetDesignUI/QorSheTools.m/src/QorSheSelector.cpp  # linkage
  SheetDesignUI/QorSheWallUI.m/src/QorSheWallUI.cpp  # visibility: QorSheWallOnEdgeUI.h leaves its region open
  SheetDesignUI/QorSheWallUI.m/src/QorSheWallOnEdgeUI.cpp  # visibility: QorSheWallOnEdgeUI.h leaves its region open
)
qor_unity_alone(SheetDesignUITests
  SheetDesignUI/tests/EdgeExtrudeTest.cpp  # linkage
  SheetDesignUI/tests/FlangeTest.cpp  # linkage
  SheetDesignUI/tests/PocketTest.cpp  # linkage
  SheetDesignUI/tests/ToolsTest.cpp  # linkage
  SheetDesignUI/tests/WallTest.cpp  # linkage
)
qor_unity_alone(SheetFeatures
  SheetFeatures/QorShfParameters.m/src/QorShfAutoParameters.cpp  # linkage
  SheetFeatures/QorShfPocket.m/src/QorShfBuildPocket.cpp  # linkage
  SheetFeatures/QorShfRecognize.m/src/QorShfRecognizeGenerator.cpp  # Keys Same
  SheetFeatures/QorShfCornerRelief.m/src/QorShfCornerRelief.cpp  # Keys
  SheetFeatures/QorShfMatrix.m/src/QorShfMatrix.cpp  # Keys
  SheetFeatures/QorShfCornerRelief.m/src/QorShfCornerReliefTools.cpp  # Fail Keys
  SheetFeatures/QorShfFlange.m/src/QorShfFlange.cpp  # Keys
  SheetFeatures/QorShfStamp.m/src/QorShfStamp.cpp  # Keys
  SheetFeatures/QorShfExtrude.m/src/QorShfExtrude_FD.cpp  # Keys
  SheetFeatures/QorShfRolledWall.m/src/QorShfRolledWall.cpp  # Keys
  SheetFeatures/QorShfExtrude.m/src/QorShfExtrude.cpp  # Keys
  SheetFeatures/QorShfWall.m/src/QorShfWall.cpp  # Keys
  SheetFeatures/QorShfTools.m/src/QorShfBreakSamples.cpp  # Keys
  SheetFeatures/QorShfWall.m/src/QorShfWall_FD.cpp  # FacesOf
  SheetFeatures/QorShfBend.m/src/QorShfBend.cpp  # Keys
  SheetFeatures/QorShfFactory.m/src/QorShfPatternsFactory.cpp  # Insert
  SheetFeatures/QorShfFactory.m/src/QorShfOtherFactories.cpp  # Keys
  SheetFeatures/QorShfFactory.m/src/QorShfWallFactories.cpp  # Keys
  SheetFeatures/QorShfFlange.m/src/QorShfFlangeBuilds.cpp  # QorShfSingleBody (QorShfFlangeParts.h, QorShfBuild.cpp)
)
qor_unity_alone(SheetFeaturesBendTests
  SheetFeatures/tests/BendBuildTests.cpp  # linkage
)
qor_unity_alone(SheetFeaturesPunchTests
  SheetFeatures/tests/StampTests.cpp  # linkage
)
qor_unity_alone(SheetFeaturesRecognizeTests
  SheetFeatures/tests/RecognizeTests.cpp  # linkage
)
qor_unity_alone(SheetFeaturesTests
  SheetFeatures/tests/ExtrudeBuildTests.cpp  # linkage
  SheetFeatures/tests/FlangeTests.cpp  # linkage
  SheetFeatures/tests/FrameTests.cpp  # linkage
  SheetFeatures/tests/RolledWallBuildTests.cpp  # linkage
  SheetFeatures/tests/ToolsTests.cpp  # linkage
  SheetFeatures/tests/WallTests.cpp  # linkage
)
qor_unity_alone(SheetFeaturesTrayTests
  SheetFeatures/tests/TrayTests.cpp  # linkage
)
qor_unity_alone(SheetMappingTests
  SheetModeler/tests/MapFlattenTests.cpp  # linkage
)
qor_unity_alone(SheetModeler
  SheetModeler/QorShmStartUp.m/src/QorShmFeatureFactories.cpp  # Framed Present
)
qor_unity_alone(SheetModelerTests
  SheetModeler/tests/AutomaticTests.cpp  # linkage
  SheetModeler/tests/ResultsTests.cpp  # linkage
  SheetModeler/tests/ViewTests.cpp  # linkage
)
qor_unity_alone(SheetOperators
  SheetModeler/QorShmAutoFeature.m/src/QorShmRecognition.cpp  # PlaneOf PointOf
  SheetModeler/QorShmTechnoOperators.m/src/QorShmTechnoPunchOperators.cpp  # EdgesOf
)
qor_unity_alone(ThreadKit
  ThreadKit/QorThrMessages.m/src/QorThrMessageQueue.cpp  # linkage
  ThreadKit/QorThrMessages.m/src/QorThrWire.cpp  # visibility: QorThrWire.h declares QorSockets first
)
qor_unity_alone(TpsBrowserUI
  TpsBrowserUI/QorTPSBrowser.m/src/QorTPSPropertyPages.cpp  # Message
  TpsBrowserUI/QorTPSBrowser.m/src/QorTPSFilter.cpp  # ImplOf
)
qor_unity_alone(TpsBrowserUITests
  TpsBrowserUI/tests/TpsFilterCommandTests.cpp  # linkage
  TpsBrowserUI/tests/TpsFilterTests.cpp  # linkage
  TpsBrowserUI/tests/TpsUpdateManagerTests.cpp  # linkage
  TpsBrowserUI/tests/TpsSelectionTests.cpp  # ElementOf
  TpsBrowserUI/tests/TpsViewsTests.cpp  # Bound
)
qor_unity_alone(TpsLegacyFeatures
  TpsLegacyFeatures/QorTPSLgvProcedural.m/src/QorTPSLgvQueries.cpp  # Decode Header ReadHeader
  TpsLegacyFeatures/QorTPSLgvVisu.m/src/QorTPS3DGeoVisu.cpp  # RepOf
  TpsLegacyFeatures/QorTPSLgvObjects.m/src/QorTPSImplement.cpp  # CopyOut
  TpsLegacyFeatures/QorTPSLgvProcedural.m/src/QorTPSLgvItems.cpp  # Classify
  TpsLegacyFeatures/QorTPSLgvVisu.m/src/QorTPS2DGeoVisu.cpp  # visibility: its header declares QorTPS2DBagRep first
)
qor_unity_alone(TpsLgvObjectsTests
  TpsLegacyFeatures/tests/TpsLgv2DTests.cpp  # linkage
  TpsLegacyFeatures/tests/TpsLgv3DTests.cpp  # linkage
  TpsLegacyFeatures/tests/TpsAdaptersTests.cpp  # Bound Elements
)
