#pragma once
// The inclusion check of plant-layout products: the command, its panel, its results window and the support
// class (highlighting, object paths, children lists).
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorPathElement.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorIntCollision/QorSiInInterfereModel.h"
#include "QorProductStructure/QorIProduct.h"

#include <memory>

class LayoutSpaceAnalysisUtils {
public:
  // The current editor's highlighted set (none without an editor).
  LayoutSpaceAnalysisUtils();
  ~LayoutSpaceAnalysisUtils();
  LayoutSpaceAnalysisUtils(const LayoutSpaceAnalysisUtils&) = delete;
  LayoutSpaceAnalysisUtils& operator=(const LayoutSpaceAnalysisUtils&) = delete;

  void EmptyTheHSO();
  // The product's representation (and its path in the highlighted set) highlighted, or no longer.
  void HighlightTheProduct(const QorIProduct_var& iProduct);
  void UnHighlightTheProduct(const QorIProduct_var& iProduct);
  // The path of a displayed product (one reference): iFatherPath and the product, else from its root
  // product up its fathers; null when the product has no display (neither QorI3DGeoVisu nor
  // QorIArrObjectVisu).
  QorPathElement* GetRepPath(const QorIProduct_var& iProduct, QorPathElement* iFatherPath = nullptr);
  // The product's children that are products, less grids, networks, lines loops and rectangles: a new
  // list (the caller deletes it), null when there is none; *oKept its size.
  QorListValQorBaseUnknown_var* GetKidsAndConnected(const QorIProduct_var& iProduct, int* oKept);
  // Appends each element of iList1 that iList2 does not hold yet.
  static void AppendList1ToList2(const QorListValQorBaseUnknown_var* iList1, QorListValQorBaseUnknown_var* ioList2);

private:
  QorCSO* _hso = nullptr;  // one reference
};

// The results of the checks: rows (parent, status, child); a selected row highlights its two products. It
// stays on screen after its command ended, until it is closed.
class QorHixInclusionResults : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorHixInclusionResults)
public:
  explicit QorHixInclusionResults(QorDialog* iParent);
  ~QorHixInclusionResults() override;
  QorString GetResourceFilename(int iIndex) override;

  QorDlgMultiList* GetList() const { return _list; }
  // Forgets the rows, the highlighted pair and the examined products.
  void Clear(const QorIProduct_var& iRoot);
  void AddRow(const QorUnicodeString& iParent, const QorUnicodeString& iStatus, const QorUnicodeString& iChild);
  QorListValQorBaseUnknown_var& Examined() { return _examined; }
  const QorIProduct_var& GetHighlighted(int i) const { return _highlighted[i == 0 ? 0 : 1]; }
  // The window lives on alone: closing it destroys it.
  void ReleaseToUser();

  void BrightListElems(QorCommand*, QorNotification*, void*);
  void ResultsCancel(QorCommand*, QorNotification*, void*);
  void UnBrightListElems();
  QorIProduct_var GetProductByName(const QorUnicodeString& iName) const;

private:
  QorDlgMultiList* _list = nullptr;
  QorIProduct_var _root;
  QorIProduct_var _highlighted[2];
  QorListValQorBaseUnknown_var _examined;
  LayoutSpaceAnalysisUtils _utils;
  bool _released = false;
};

class QorHixInclusionPanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorHixInclusionPanel)
public:
  QorHixInclusionPanel(QorDialog* iParent, const QorBaseUnknown_var& iRoot);
  ~QorHixInclusionPanel() override;
  QorString GetResourceFilename(int iIndex) override;

  void GetTypeInclusion(QorCommand*, QorNotification*, void*);
  void GetScopeInclusion(QorCommand*, QorNotification*, void*);
  void CheckInclusions(QorCommand*, QorNotification*, void*);
  void InclusionCancel(QorCommand*, QorNotification*, void*);

  // The check of the children of iParent (all levels: depth first); iParentPath: the parent's path when
  // known.
  void Do4dNavInclusion(const QorIProduct_var& iParent, QorPathElement* iParentPath = nullptr);
  // The status of one pair from its result codes ("Dont Report": no row).
  QorUnicodeString GetItfStatus(int iCount, const int* iKinds) const;
  void Init4dNavOutPutVars();
  void Delete4dNavResults();

  QorHixInclusionResults* GetResults() const { return _results; }
  QorDlgCombo* GetTypeCombo() const { return _type; }
  QorDlgCombo* GetScopeCombo() const { return _scope; }
  // 1 once a check ran for the last OK.
  int HasChecked() const { return _checked; }

private:
  QorUnicodeString Resource(const char* iKey) const;
  QorIProduct_var _root;
  QorDlgCombo* _type = nullptr;
  QorDlgCombo* _scope = nullptr;
  QorHixInclusionResults* _results = nullptr;
  QorUnicodeString _currentType, _currentScope;
  QorUnicodeString _inclusion, _inclusionNoContact, _oneLevel, _allLevels;
  LayoutSpaceAnalysisUtils _utils;
  std::unique_ptr<QorSiInInterfereModel> _model;
  // Outputs of the last computation.
  int _count = 0;
  QorPathElement** _paths = nullptr;
  int* _indices = nullptr;
  float* _points = nullptr;
  int* _kinds = nullptr;
  int _checked = 0;
};

class QorHixInclusionCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorHixInclusionCmd)
public:
  QorHixInclusionCmd();
  ~QorHixInclusionCmd() override;
  void BuildGraph() override;
  int Activate(QorCommand*, QorNotification*) override;
  int Cancel(QorCommand*, QorNotification*) override;
  bool CheckInclusions(void*);
  bool CancelDialog(void*);
  QorHixInclusionPanel* GetPanel() const { return _panel; }

private:
  QorHixInclusionPanel* _panel = nullptr;
  QorDialogAgent* _ok = nullptr;
  QorDialogAgent* _cancel = nullptr;
};
#pragma GCC visibility pop
