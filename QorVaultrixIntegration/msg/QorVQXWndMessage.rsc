# Resources of the PDM message window.
Title = Vaultrix
Text = Nothing is selected in the PDM window.
