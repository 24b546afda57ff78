#pragma once
// The 2D display of tolerancing sets: the block layout of a set and the command holding the block's handle.
#include <functional>

#include "Kernbase/QorDictionary.h"
#include "QorDialogEngine/QorCommand.h"

class QorTPS2DBagRep;
class QorManipulator;

// Rows, frame and title of a set block, then the block placed under the block of the set before it in the
// current document. iReorder lays a row out (QorTPS2DBagRep::Reorder when empty).
QOR_VISIBLE_FOR_TESTS void QorTPSLayOutSetBlock(QorTPS2DBagRep* ioBlock, QorBaseUnknown* iSet, int iRowSpacing,
                                                const std::function<void(QorTPS2DBagRep*)>& iReorder = {});

// The command of a set block's handle ("TPSSetDummyManipulator"); the block holds it (QorTPS2DBagRep::HoldCommand)
// and its manipulator goes with it.
class QOR_VISIBLE_FOR_TESTS QorTPSSetDummyCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorTPSSetDummyCommand)
public:
  explicit QorTPSSetDummyCommand(QorTPS2DBagRep* iBlock);
  ~QorTPSSetDummyCommand() override;
  QorTPSSetDummyCommand(const QorTPSSetDummyCommand&) = delete;
  QorTPSSetDummyCommand& operator=(const QorTPSSetDummyCommand&) = delete;
  void OnEdit(QorCommand*, QorNotification*, void*) {}

private:
  QorManipulator* _manipulator = nullptr;
};
