#pragma once
// The factory of the area property editor: an extension of the editor manager answering the editor name
// "QorLayoutAreaEditor" (Support) and making the editor (Create, asked for an interface by name); found by the
// editor manager through the factory interface QorILayoutAreaEditorFactory.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorPropertyEditors/QorPropertyEditors.h"

QOR_DECLARE_INTERFACE(QorILayoutAreaEditorFactory, QorIGenericFactory, QOR_NO_OPS)

class QorLayoutAreaEditorFactory : public QorEditorFactory {
  QOR_DECLARE_CLASS(QorLayoutAreaEditorFactory)
public:
  QorLayoutAreaEditorFactory();
  QorLayoutAreaEditorFactory(const QorLayoutAreaEditorFactory&);
  QorLayoutAreaEditorFactory& operator=(const QorLayoutAreaEditorFactory&);
  ~QorLayoutAreaEditorFactory() override;
  unsigned char Support(const QorUnicodeString& iName) override;
  QorBaseUnknown* Create(const QorUnicodeString& iInterfaceName) override;
};
#pragma GCC visibility pop
