#pragma once
// The property editor of tolerances (reached by the white-box tests).
#include "Dlgpanel/QorDlgControls.h"
#include "Kernbase/QorDictionary.h"
#include "QorPropertyEditors/QorPropertyEditors.h"

class Qor2DRep;
class Qor2DViewer;

// The tolerance page: related-surface identifier, default-tolerance relation, flag-note text, limits and the
// picture of the tolerance's drafting annotation.
class QOR_VISIBLE_FOR_TESTS QorTPSProperties : public QorEditor {
  QOR_DECLARE_CLASS(QorTPSProperties)
public:
  QorTPSProperties() = default;
  ~QorTPSProperties() override;
  QorTPSProperties(const QorTPSProperties&) = delete;
  QorTPSProperties& operator=(const QorTPSProperties&) = delete;
  void FilterSelection(QorListValQorBaseUnknown_var& oFiltered, const QorListValQorBaseUnknown_var& iPaths);
  void BuildPage(QorDialog* iParent);
  void SetEditedObjects(const QorListValQorBaseUnknown_var& iPaths, QorBaseUnknown*);
  void CommitModification(const QorListValQorBaseUnknown_var&) override {}
  void CancelModification(const QorListValQorBaseUnknown_var&) {}
  void CloseWindowFromEditor() override;
  void GetTitle(QorUnicodeString& oTitle);

  Qor2DViewer* GetViewer() const { return _viewer; }
  Qor2DRep* GetShownRep() const { return _shown; }

private:
  void Clear();
  void Fill(QorBaseUnknown* iPath);
  void ForgetPicture();

  QorDialog* _page = nullptr;
  QorDialog *_global = nullptr, *_defTolFrame = nullptr, *_instLab = nullptr, *_refLab = nullptr;
  QorDialog *_flagFrame = nullptr, *_dimFrame = nullptr, *_repFrame = nullptr;
  QorDlgEditor *_instEd = nullptr, *_refEd = nullptr, *_typeEd = nullptr, *_ttrsEd = nullptr, *_flagEd = nullptr;
  QorDlgEditor* _dimEd = nullptr;
  QorDlgSelectorList* _dimList = nullptr;
  Qor2DViewer* _viewer = nullptr;  // one reference
  Qor2DRep* _shown = nullptr;      // the picture shown (owned), null when none
};
