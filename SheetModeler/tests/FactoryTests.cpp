// Feature families: catalogues, startups, instances, their references and components; refusals;
// families that cannot be finished leave no startup behind; layout upgrades.
#include "ShmTestFixture.h"

#include "QorIShmFeature.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"

// Exercises the feature factory on a part that the fixture binds: families of startups are made,
// instantiated, linked to their components, refused, rolled back and upgraded. Creating a feature
// first makes the startups its family lacks in the container, then an instance whose result
// attributes are linked to those of its components. The tests read that wiring back through Held
// and LinkOf, and identify errors by the key RaisedKey returns. Startups stay in the container
// between creations, so counts are compared with a baseline, and Bind moves a test to another
// document when it needs a fresh container.
TEST_F(ShmPartTest, WallFamilyOpensTheCataloguesOnceAndBindsItsResults)
{
  // Taken before the first wall, because the checks below rely on the difference: three more after
  // the first wall, still three after the second.
  const int before = OwnStartUpCount();
  QorISpecObject_var wall = CreateWall();
  ASSERT_TRUE(wall);
  QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(cont));
  QorListValQorUnicodeString open = cm->ListOpenCatalogs();
  std::vector<std::string> names;
  // The list counts from 1, so the loop includes Size() itself.
  for (int i = 1; i <= open.Size(); ++i) names.push_back(open[i].ToUtf8());
  // Comparing whole vectors fixes the order of opening as well as the content; a catalogue listed
  // twice would fail here too.
  EXPECT_EQ(names, (std::vector<std::string>{"MechMod.feat", "PartDesign.feat", "Literals.feat", "SheetModeler.feat"}));
  // The family's three startups; the internal ones come from the modeler's catalogue.
  EXPECT_EQ(OwnStartUpCount(), before + 3);
  for (const char* n : {"Wall", "Wall_FD", "Wall_FP", "ShmRoot", "ShmSubRoot", "ShmEvolutive", "ShmRelay", "ShmTool",
                        "ShmGenerator"})
    EXPECT_TRUE(StartUp(n)) << n;
  EXPECT_EQ(StartUp("Wall")->IsSubTypeOf("ShmRoot"), 1);
  EXPECT_EQ(StartUp("Wall_FP")->IsSubTypeOf("ShmSubRoot"), 1);

  QorISpecObject_var fd = Held(wall, "ShmComponentFD"), fp = Held(wall, "ShmComponentFP");
  ASSERT_TRUE(fd && fp);
  EXPECT_EQ(fd->GetType().ToUtf8(), "Wall_FD");
  EXPECT_EQ(QorShmFather(fd), wall);
  // Each row gives an attribute and the one it is linked to, as owner and attribute, with "self"
  // for the object's own. Read together, the rows trace a folded definition: the wall's ResultIN
  // feeds its ResultIN_ShmFD, then Wall_FD, whose output returns through the wall's
  // ResultOUT_ShmFD to ResultOUT. Wall_FD's output also enters Wall_FP as ResultIN_ShmDEF, so the
  // flat pattern depends on the folded result.
  struct Link {
    QorISpecObject_var object;
    const char* name;
    std::string source;
  } links[] = {{fd, "ResultIN_ShmFD", "Wall.ResultIN_ShmFD"},   {wall, "ResultIN_ShmFD", "self.ResultIN"},
               {wall, "ResultOUT", "self.ResultOUT_ShmFD"},      {wall, "ResultOUT_ShmFD", "Wall_FD.ResultOUT_ShmFD"},
               {fp, "ResultIN_ShmDEF", "Wall_FD.ResultOUT_ShmFD"}, {fp, "ResultIN_ShmFP", "Wall.ResultIN_ShmFP"},
               {wall, "ResultOUT_ShmFP", "Wall_FP.ResultOUT_ShmFP"}, {wall, "ResultOUT_ShmUMFD", "Wall_FP.ResultOUT_ShmUMFD"}};
  for (const Link& l : links) EXPECT_EQ(LinkOf(l.object, l.name), l.source) << l.name;
  EXPECT_EQ(QorShmAttr(wall, "FlattenedViewOnOff")->GetInteger(0), 0);

  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(wall));
  QorISpecObject_var component;
  // For a wall defined folded, component 1 is the flat one, not the folded one.
  EXPECT_EQ(shm->GetComponent(1, component), 1);
  EXPECT_EQ(component, fp);
  EXPECT_EQ(RaisedKey([&] { shm->GetComponent(2, component); }), "ShmIntErr1");
  // The variable still held the flat component from the call before, so a null here shows that the
  // refused index clears the output.
  EXPECT_FALSE(component);

  // A second wall reuses the family.
  QorISpecObject_var wall2 = CreateWall(1);
  EXPECT_EQ(OwnStartUpCount(), before + 3);
  EXPECT_EQ(QorShmAttr(wall2, "FlattenedViewOnOff")->GetInteger(0), 1);
  // Defined flat: the folded component starts from the flat result; unmerged results come from the folded one.
  QorISpecObject_var fd2 = Held(wall2, "ShmComponentFD");
  // ResultIN_ShmDEF belongs to the component that is not the defining one: Wall_FP for the first
  // wall, Wall_FD for this one. It brings in the defining component's result.
  EXPECT_EQ(LinkOf(fd2, "ResultIN_ShmDEF"), "Wall_FP.ResultOUT_ShmFP");
  EXPECT_EQ(LinkOf(wall2, "ResultOUT_ShmUMFD"), "Wall_FD.ResultOUT_ShmUMFD");
}

TEST_F(ShmPartTest, EvolutiveFamilyChainsGeneratorToolAndFeature)
{
  const int before = OwnStartUpCount();
  QorISpecObject_var feature = CreateAuto();
  ASSERT_TRUE(feature);
  // Only AutoBend and AutoBendGen are added; the tool is an instance of the internal startup
  // ShmTool.
  EXPECT_EQ(OwnStartUpCount(), before + 2);
  QorISpecObject_var generator = Held(feature, "ShmComponentFD");
  ASSERT_TRUE(generator);
  // The attribute exists but stays empty: an evolutive feature has no flat component.
  EXPECT_FALSE(QorShmAttr(feature, "ShmComponentFP")->IsValuated());
  QorISpecObject_var tool = Held(generator, "ShmGeneratedTool");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->GetType().ToUtf8(), "ShmTool");
  // The results run in a ring of three: the feature's input goes to the generator, the generator's
  // output to the tool, and the tool's output back to the feature.
  EXPECT_EQ(LinkOf(generator, "ResultIN_ShmFD"), "AutoBend.ResultIN_ShmFD");
  EXPECT_EQ(LinkOf(tool, "ResultIN_ShmFD"), "AutoBendGen.ResultOUT_ShmFD");
  EXPECT_EQ(LinkOf(tool, "ResultIN"), "AutoBendGen.ResultOUT");
  EXPECT_EQ(LinkOf(feature, "ResultOUT_ShmFD"), "ShmTool.ResultOUT_ShmFD");
  EXPECT_EQ(LinkOf(feature, "ResultOUT"), "ShmTool.ResultOUT");
  EXPECT_EQ(QorShmAttr(generator, "ResultOUT_ShmFD")->GetQuality(), 0);
  EXPECT_EQ(QorShmAttr(feature, "ResultOUT_ShmFP")->GetQuality(), 2);
  // One tool per feature.
  QorISpecObject_var second = CreateAuto();
  // The tool must differ while the startup count stays the same: instances are per feature,
  // startups are shared.
  EXPECT_NE(Held(Held(second, "ShmComponentFD"), "ShmGeneratedTool"), tool);
  EXPECT_EQ(OwnStartUpCount(), before + 2);
}

TEST_F(ShmPartTest, BadInputRaisesTheInternalErrorAndLeavesNothingBehind)
{
  // This map leads from the folded component's output to the flat component's input. That suits a
  // folded definition only; with definition view 1 the flat result comes first and the dependency
  // would run backwards.
  QorListValQorShmAttrMap foldedToFlat;
  foldedToFlat.Append(RefMap(1, "ResultOUT_ShmFD", 2, "ResultIN_ShmFP"));
  // The target is the flat component, which an evolutive feature does not have.
  QorListValQorShmAttrMap onFlat;
  onFlat.Append(RefMap(0, "ResultIN_ShmFD", 2, "ResultIN_ShmFP"));
  QorISpecObject_var out;
  struct Case {
    const char* what;
    // The lambdas capture by reference and run only in the loop below, so they write to the same
    // out that the loop presets and checks.
    std::function<HRESULT()> call;
  } cases[] = {
      {"null destination",
       [&] { return factory->CreateFeature(nullptr, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                                           Def("Wall_FP", "ShmSubRoot"), {}, out); }},
      {"None flat pattern",
       [&] { return factory->CreateFeature(part, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"), NoDef(), {}, out); }},
      {"equal component types",
       [&] { return factory->CreateFeature(part, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                                           QorShmObjDef("Wall_FP", "Wall_FD", "ShmSubRoot", "ShmSubRoot"), {}, out); }},
      {"map against the definition view",
       [&] { return factory->CreateFeature(part, 1, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                                           Def("Wall_FP", "ShmSubRoot"), foldedToFlat, out); }},
      {"evolutive map on the flat pattern",
       [&] { return factory->CreateEvolutiveFeature(part, Def("AutoBend", "ShmEvolutive"),
                                                    Def("AutoBendGen", "ShmGenerator"), onFlat, out); }},
      {"evolutive null destination",
       [&] { return factory->CreateEvolutiveFeature(nullptr, Def("AutoBend", "ShmEvolutive"),
                                                    Def("AutoBendGen", "ShmGenerator"), {}, out); }},
      {"adapted view 4", [&] { return factory->CreateAdaptedFeature(part, Def("CutOut", "Pocket"), 4, out); }},
  };
  for (const Case& c : cases) {
    // Preset to a non-null object; otherwise the null check after the call would pass even if the
    // factory left the output untouched.
    out = part;
    EXPECT_EQ(RaisedKey([&] { c.call(); }), "ShmIntErr1") << c.what;
    EXPECT_FALSE(out) << c.what;
  }
  // The map refused for a flat definition is fine for a folded one.
  EXPECT_TRUE(CreateWall(0, foldedToFlat));
  // The internal error and the first input error share their id, not their key.
  QorShmIntError internal(0x20001, "ShmIntErr1", "QorShmErrorMsg");
  QorShmInputError input(0x20001, "ShmInputErr1", "QorShmErrorMsg");
  EXPECT_EQ(internal.GetId(), input.GetId());
  // As the ids are equal, only the key tells the two errors apart, which is what RaisedKey
  // compares.
  EXPECT_STRNE(internal.GetMsgId(), input.GetMsgId());
}

TEST_F(ShmPartTest, FamilyThatCannotBeFinishedLeavesNoStartUp)
{
  // "Wall_FD" taken by a startup of another type: the family fails after "Wall" was made.
  QorISpecObject_var intruder = QorISpecObject_var(
      CreateStartUp("Wall_FD", "Other", "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
  QorISpecObject_var wall;
  EXPECT_NE(RaisedKey([&] {
              factory->CreateFeature(part, 0, Def("Wall", "ShmRoot"), Def("Wall_FD", "ShmSubRoot"),
                                     Def("Wall_FP", "ShmSubRoot"), {}, wall);
            }),
            "");
  // "Wall" had already been made when "Wall_FD" failed, so its absence shows that the family is
  // taken back as a whole.
  EXPECT_FALSE(StartUp("Wall"));
  EXPECT_FALSE(StartUp("Wall_FP"));
  // Once the name is free the family is made whole.
  ASSERT_EQ(QorSpecRemoveStartUp(intruder), S_OK);
  EXPECT_TRUE(CreateWall());
  EXPECT_TRUE(StartUp("Wall_FD"));

  // The evolutive startup stands or falls with its relay and tool (internal startups made in a
  // container without the modeler's catalogue).
  Bind(QorDocumentServices::New("QorPart"));
  // Occupies the name of the tool's startup with another type, so the evolutive group fails
  // partway.
  QorISpecObject_var tool = QorISpecObject_var(
      CreateStartUp("ShmTool", "Other", "QorISpecObject", cont, "", QorISpecObject_var()), QorAdopt);
  EXPECT_NE(RaisedKey([&] { startUps->CreateInternalStartUps(); }), "");
  // Only the evolutive group is taken back; ShmRoot, which does not depend on the tool, remains.
  EXPECT_TRUE(StartUp("ShmRoot"));
  EXPECT_FALSE(StartUp("ShmEvolutive"));
  EXPECT_FALSE(StartUp("ShmRelay"));
  ASSERT_EQ(QorSpecRemoveStartUp(tool), S_OK);
  // The second call meets startups left by the first, such as ShmRoot, and must accept them while
  // adding those that are absent.
  EXPECT_EQ(startUps->CreateInternalStartUps(), S_OK);
  QorISpecObject_var automatic = CreateAuto();
  ASSERT_TRUE(automatic);
  EXPECT_TRUE(Held(Held(automatic, "ShmComponentFD"), "ShmGeneratedTool"));
}

TEST_F(ShmPartTest, CataloguesOpenedOnceAndRetriedAfterAFailure)
{
  // Literals.feat is third of the four catalogues, so the failure falls in the middle of the
  // sequence.
  QorSpecHideCatalog("Literals.feat", 1);
  EXPECT_EQ(RaisedKey([&] { factory->OpenPrerequisiteCatalogs(); }), "ShmIntErr1");
  QorSpecHideCatalog("Literals.feat", 0);
  EXPECT_EQ(factory->OpenPrerequisiteCatalogs(), S_OK);
  QorICatalogManager_var cm(static_cast<QorBaseUnknown*>(cont));
  // The last catalogue in the order is open, so the retry went on past the one that had failed.
  EXPECT_EQ(cm->IsCatalogOpen("SheetModeler.feat"), 1);

  // Opened without the modeler's own catalogue, a container never opens it afterwards.
  QorDocument* other = QorDocumentServices::New("QorPart");
  Bind(other);
  // Makes the internal startups directly in the container, which lets the wall below be created
  // without the modeler's catalogue.
  EXPECT_EQ(startUps->CreateInternalStartUps(), S_OK);
  EXPECT_TRUE(CreateWall());
  EXPECT_EQ(QorICatalogManager_var(static_cast<QorBaseUnknown*>(cont))->IsCatalogOpen("SheetModeler.feat"), 0);
}

TEST_F(ShmPartTest, BaseFeatureOfAMissingAttributeRaises)
{
  // Created without maps, this wall has no "Wall1" attribute, so both reading and setting it
  // raise.
  QorISpecObject_var wall = CreateWall();
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(wall));
  QorISpecObject_var base = part;
  EXPECT_EQ(RaisedKey([&] { shm->GetBaseFeature("Wall1", base); }), "ShmIntErr1");
  EXPECT_FALSE(base);
  EXPECT_EQ(RaisedKey([&] { shm->SetBaseFeature("Wall1", wall); }), "ShmIntErr1");

  // With the attribute: direct link, read back, unset.
  QorListValQorShmAttrMap maps;
  // This map is what gives the Bend family its "Wall1" attribute.
  maps.Append(QorShmAttrMap(23, 23, 0, "Wall1", 1, 4, "", 0));
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateFeature(part, 0, Def("Bend", "ShmRoot"), Def("Bend_FD", "ShmSubRoot"),
                                   Def("Bend_FP", "ShmSubRoot"), maps, bend),
            S_OK);
  QorIShmFeature_var b(static_cast<QorBaseUnknown*>(bend));
  EXPECT_EQ(b->SetBaseFeature("Wall1", wall), S_OK);
  EXPECT_EQ(b->GetBaseFeature("Wall1", base), S_OK);
  EXPECT_EQ(base, wall);
  EXPECT_EQ(b->SetBaseFeature("Wall1", QorISpecObject_var()), S_OK);
  // An attribute that exists but is unset answers S_OK with a null object; only a missing
  // attribute raises.
  EXPECT_EQ(b->GetBaseFeature("Wall1", base), S_OK);
  EXPECT_FALSE(base);
}

TEST_F(ShmPartTest, StoredFeatureWithAnOlderLayoutIsUpgraded)
{
  QorListValQorShmAttrMap three;
  three.Append(QorShmAttrMap(23, 23, 0, "Sketch", 1, 4, "", 0));
  three.Append(QorShmAttrMap(28, 28, 0, "Length", 0, 1, "Length", 0));
  three.Append(QorShmAttrMap(28, 28, 0, "Angle", 0, 3, "Angle", 0));
  QorISpecObject_var wall = CreateWall(0, three);
  QorListValQorShmAttrMap four;
  // Radius goes in front, so every older map moves down one place: Sketch from 1 to 2, Angle from
  // 3 to 4.
  four.Append(QorShmAttrMap(7, 7, 0, "Radius", 0, 2, "Radius", 0));
  four.Append(three);
  // The answer is carried by the HRESULT: S_OK means an upgrade is needed, E_FAIL that the layout
  // is already current. E_FAIL is therefore not an error here.
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(three, wall), E_FAIL);
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(four, wall), S_OK);
  EXPECT_EQ(factory->UpgradeReference(four, wall), S_OK);
  // The upgrade also reaches the components: the flat one gets a Radius linked to the wall's new
  // attribute.
  EXPECT_EQ(LinkOf(Held(wall, "ShmComponentFP"), "Radius"), "Wall.Radius");
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(four, wall), E_FAIL);
  // A target linked elsewhere needs the upgrade again.
  QorShmAttr(Held(wall, "ShmComponentFD"), "Length")->Link(QorShmAttr(wall, "Angle"), 0);
  // All four attributes are present, but the folded component's Length now points to Angle, so the
  // check must compare link sources and not just presence.
  EXPECT_EQ(factory->ReferenceUpgradeNeeded(four, wall), S_OK);
  // An empty list is refused with the internal error instead of being answered with E_FAIL.
  EXPECT_EQ(RaisedKey([&] { factory->ReferenceUpgradeNeeded({}, wall); }), "ShmIntErr1");
}
