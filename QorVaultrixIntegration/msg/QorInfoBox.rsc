# Resources of the information box of the PDM integration.
InsertTitle = Insert
InsertText = Select the documents to insert in the PDM window first.
