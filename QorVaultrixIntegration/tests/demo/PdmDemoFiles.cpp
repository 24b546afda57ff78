// Writes the demo's documents into a folder: P.QorProduct with instances of A.QorProduct and B.QorProduct.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorProductStructure/QorProductStructure.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: PdmDemoFiles FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  QorUnicodeString message;
  QorDocument* p = QorDocumentServices::New("QorProduct");
  QorIProduct_var root(PrdGiveDocRootProduct(p), QorAdopt);
  for (const char* name : {"A", "B"}) {
    QorDocument* c = QorDocumentServices::New("QorProduct");
    std::string path = folder + "/" + name + ".QorProduct";
    if (QorDocumentServices::SaveAs(c, QorUnicodeString(path), &message) != S_OK) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), message.ToUtf8().c_str());
      return 1;
    }
    QorIProduct_var ref(PrdGiveDocRootProduct(c), QorAdopt);
    QorIProduct_var(root->AddProduct(ref, QorIContainer_var()), QorAdopt);
  }
  std::string path = folder + "/P.QorProduct";
  if (QorDocumentServices::SaveAs(p, QorUnicodeString(path), &message) != S_OK) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message.ToUtf8().c_str());
    return 1;
  }
  QorSession::GetPtrSession()->CloseAll();
  std::printf("wrote %s/P.QorProduct with A.QorProduct and B.QorProduct\n", folder.c_str());
  return 0;
}
