#pragma once
// The dialog trace channel of the PDM commands, "QorVlt_Dia" (title "Vaultrix (dialog traces)"), level 4.
#include <string>

void QorVltDiaTrace(const std::string& text);
