#pragma once
// qorhost's script lines played on a headless session (QorUISession): each line's action or check,
// with what the user would see printed on standard output (panels shown or changed, message windows,
// read-backs, "FAILED: <why>"). The lines are those QorHostParse reads.
#include "QorHostScript.h"

#include <string>
#include <vector>

class QorHostRunner {
public:
  QorHostRunner();
  ~QorHostRunner();
  QorHostRunner(const QorHostRunner&) = delete;
  QorHostRunner& operator=(const QorHostRunner&) = delete;

  // Runs the words of one line: 0 done, 1 refused, failed or leaving a feature in error that the line
  // does not expect; throws QorHostMalformed for wrong arguments.
  int Run(const std::vector<std::string>& iWords);

private:
  class Host;
  Host* _host;
};
