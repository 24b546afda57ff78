# Resources of the file-type management dialog.
Title = File types
frm0.frm2.Label1.Title = Document type
frm0.frm2.Label2.Title = PDM file type
frm0.frm2.acceptbouton.Title = Accept
frm0.frm2.Removebouton.Title = Remove
