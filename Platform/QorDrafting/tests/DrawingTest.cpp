// Drawing documents: named views in order, names refused twice, views saved and loaded with the drawing.
#include "QorDrafting/QorIView.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks that named views keep their order in a drawing and survive saving and loading. Names
// collects the view names of a document in list order, so each check compares one vector. The test
// adds two views, tries names that must be refused, saves, closes, opens the file again and adds a
// third view to the loaded drawing.
std::vector<std::string> Names(QorDocument* iDrawing)
{
  QorListValQorIView_var views;
  QorDrwListViews(iDrawing, views);
  std::vector<std::string> r;
  for (int i = 1; i <= views.Size(); ++i) {
    QorUnicodeString name;
    EXPECT_EQ(views[i]->GetViewName(name), S_OK);
    r.push_back(name.ToUtf8());
  }
  return r;
}
}  // namespace

TEST(Drawing, ViewsByNameSavedAndLoaded)
{
  TempDir dir;
  QorDocument* drawing = QorDocumentServices::New("QorDrawing");
  ASSERT_TRUE(drawing);
  QorIView_var front, top, again;
  EXPECT_EQ(QorDrwAddView(drawing, "Front", front), S_OK);
  EXPECT_EQ(QorDrwAddView(drawing, "Top", top), S_OK);
  // A refused name must leave both the output handle empty and the list as it was, which the Names
  // check below confirms.
  EXPECT_EQ(QorDrwAddView(drawing, "Front", again), E_FAIL);
  EXPECT_FALSE(again);
  EXPECT_EQ(QorDrwAddView(drawing, "", again), E_FAIL);
  EXPECT_EQ(Names(drawing), (std::vector<std::string>{"Front", "Top"}));

  // A document that is no drawing has no views.
  QorDocument* product = QorDocumentServices::New("QorProduct");
  EXPECT_EQ(QorDrwAddView(product, "Front", again), E_FAIL);
  EXPECT_TRUE(Names(product).empty());

  const std::string file = dir.File("Plan.QorDrawing");
  ASSERT_EQ(QorDocumentServices::SaveAs(drawing, QorUnicodeString(file.c_str()), nullptr), S_OK);
  QorDocumentServices::Close(drawing);
  QorDocumentServices::Close(product);
  QorDocument* loaded = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(file.c_str()), loaded, nullptr), S_OK);
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Front", "Top"}));
  QorIView_var side;
  // Adding to the loaded drawing shows that its root and list can be extended and not only read.
  EXPECT_EQ(QorDrwAddView(loaded, "Side", side), S_OK);
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Front", "Top", "Side"}));
  QorDocumentServices::Close(loaded);
}
