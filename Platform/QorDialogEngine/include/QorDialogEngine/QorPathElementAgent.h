#pragma once
// Agents valued by picks: a pick is a path; an agent matches it when an object of the path, searched
// from leaf to top, answers one of its element types (an interface or class name).
//
// The type "QorGraphicElementIntersection" never makes a match on its own: it rides along with a match
// on another type, and the intersection leaf stays in the value only for agents that list it.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorPathElement.h"
#include "QorDialogEngine/QorStateCommand.h"

#include <string>
#include <vector>

class QorPathElementAgent : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorPathElementAgent)
public:
  explicit QorPathElementAgent(const QorString& iName = "");
  ~QorPathElementAgent() override;

  void SetElementType(const char* iType);
  void AddElementType(const char* iType);
  // 1-based; null past the list.
  const char* GetElementType(int iIndex) const;
  int GetElementTypeCount() const { return int(_types.size()); }

  // The picked path (no reference added), null when not valued.
  QorPathElement* GetValue() override;
  // The object of the value that answers an element type, nearest the leaf (no reference added).
  QorBaseUnknown* GetElementValue();

  // Engine: the path the agent takes from a pick (one reference for the caller), null when it does
  // not match.
  QorPathElement* MatchPick(QorPathElement* iPath) const;
  // The object of a path that answers an element type, nearest the leaf (no reference added).
  QorBaseUnknown* FindTypedObject(QorPathElement* iPath) const;
  int ListsIntersection() const;

  std::string GetValueText() override;

private:
  std::vector<std::string> _types;
};

// A path agent that hands the picked element over as a feature (featurisation mode and context are
// recorded; picks of features and cells are taken as they are).
class QorFeatureImportAgent : public QorPathElementAgent {
  QOR_DECLARE_CLASS(QorFeatureImportAgent)
public:
  explicit QorFeatureImportAgent(const QorString& iName = "", const char* iElementType = nullptr, int iBehavior = 0,
                                 int iFeaturizeMode = 0, QorBaseUnknown* iContext = nullptr);
  ~QorFeatureImportAgent() override;
  void SetFeaturizeMode(int iMode) { _featurizeMode = iMode; }
  int GetFeaturizeMode() const { return _featurizeMode; }
  void SetContext(QorBaseUnknown* iContext);
  QorBaseUnknown* GetContext() const { return _context; }

private:
  int _featurizeMode = 0;
  QorBaseUnknown* _context = nullptr;  // one reference
};

// Runs a command of a library when its state is entered; the value that command returns
// (QorMultiDocumentCommand::SetReturnValue) values the agent when it answers the accepted type.
class QorOtherDocumentAgent : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorOtherDocumentAgent)
public:
  QorOtherDocumentAgent(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                        const char* iAcceptedType = "QorBaseUnknown", int iBehavior = 0);
  ~QorOtherDocumentAgent() override;

  const QorString& GetLibrary() const { return _library; }
  const QorString& GetCommandClass() const { return _class; }
  const char* GetAcceptedType() const { return _type.c_str(); }
  // The command it runs (null when none runs).
  QorCommand* GetRunningCommand() const { return _command; }

  // Engine: starts the command (on entering its state); ends it (the command finished).
  void StartCommand();
  void CommandEnded(QorCommand* iCommand, int iCancelled);
  void CancelCommand();

private:
  QorString _library;
  QorString _class;
  std::string _type;
  QorCommand* _command = nullptr;
  QorBaseUnknown* _editorAtStart = nullptr;
};

// A state command whose picks may lie in another document; its return value goes to the
// other-document agent that started it.
class QorMultiDocumentCommand : public QorStateCommand {
  QOR_DECLARE_CLASS(QorMultiDocumentCommand)
public:
  QorMultiDocumentCommand(const QorString& iName, QorCommandMode iMode = QorCommandModeUndefined);
  ~QorMultiDocumentCommand() override;
  // One reference kept.
  void SetReturnValue(QorBaseUnknown* iValue);
  QorBaseUnknown* GetReturnValue() const { return _return; }

private:
  QorBaseUnknown* _return = nullptr;
};
#pragma GCC visibility pop
